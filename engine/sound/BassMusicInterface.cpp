/*
 * Keeps one MusicChannel per song id on the shared device and turns the game's music calls into
 * channel calls. When a song is loaded, its extension picks the decoder. A song's amplitude is its
 * own volume, in whole percents, times the global percent, and it is set again whenever either
 * changes. The fade calls only set fadeStep and stopWhenFaded; nothing here steps the volume.
 */
#include "engine/sound/BassMusicInterface.h"

#include "engine/platform/audio/AudioDevice.h"
#include "engine/platform/audio/PcmBuffer.h"
#include "engine/sound/MusicChannel.h"
#include "engine/sound/MusicDecoders.h"
#include "engine/sound/MusicStreamer.h"
#include "engine/sound/SoundFiles.h"
#include "engine/sound/SoundHost.h"
#include "engine/util/DebugOutput.h"

#include <algorithm>
#include <cctype>

namespace Jorl {
namespace {

std::string LowerExtension(const std::string& fileName)
{
    // The text after the last dot, lowercased: "Theme.OGG" gives "ogg". A name with no dot gives
    // an empty extension, which LoadMusic opens as a module.
    size_t dot = fileName.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// A WAV file decoded whole and streamed from memory.
std::unique_ptr<MusicDecoder> OpenWavMusic(const std::string& fileName, std::string& error)
{
    std::unique_ptr<MusicDecoder> decoder = OpenPcmMusic(SoundFiles::LoadSoundFile(fileName, &SoundFiles::ReadWav, error));
    if (!decoder && error.empty())
        error = "the file cannot be opened";
    return decoder;
}

} // namespace

BassMusicInterface::BassMusicInterface(Platform::WindowHandle) {}

BassMusicInterface::~BassMusicInterface() = default;

bool BassMusicInterface::LoadMusic(int songId, const std::string& fileName)
{
    if (!mOutput.device)
        return false;
    const std::string extension = LowerExtension(fileName);
    // stream holds for the decoded formats, so ForStream's last argument is true only for module
    // files. An MP3 never loads and reports why.
    const bool stream = extension == "wav" || extension == "ogg" || extension == "mp3";
    std::string error;
    std::unique_ptr<MusicDecoder> decoder;
    if (extension == "ogg")
        decoder = OpenOggMusic(fileName, error);
    else if (extension == "wav")
        decoder = OpenWavMusic(fileName, error);
    else if (extension == "mp3")
        error = "there is no MP3 decoder";
    else
        decoder = OpenModuleMusic(fileName, error);
    std::unique_ptr<MusicChannel> channel;
    if (decoder)
        channel = MusicChannel::ForStream(*mOutput.device, *mOutput.streamer, std::move(decoder), !stream);
    // An empty error here means the decoder opened and only the channel failed, hence the voice
    // message.
    if (!channel) {
        OutputDebugString("Music \"" + fileName + "\" not loaded: " + (error.empty() ? "no voice left" : error) + "\n");
        return false;
    }
    // Loading an id again replaces its song; the old one is freed, never
    // left behind.
    BassMusicInfo& song = mSongs[songId];
    song = BassMusicInfo();
    song.channel = std::move(channel);
    ApplyVolume(song);
    return true;
}

void BassMusicInterface::ApplyVolume(BassMusicInfo& song)
{
    // Example: volume 0.755 gives 75 percent, and with a global 80 the amplitude is 0.75 * 80 /
    // 100 = 0.6. A volume above 1 clamps to 100 percent.
    const int percent = int(song.volume * 100.0);
    song.channel->SetAmplitude(std::clamp(percent, 0, 100) / 100.0 * mGlobalVolume / 100.0);
}

void BassMusicInterface::Start(BassMusicInfo& song, int offset, bool noLoop)
{
    MusicChannel& channel = *song.channel;
    // A negative offset, -1 included, starts a module at order 0, and the loop flag follows
    // noLoop.
    if (channel.IsModule()) {
        // A module plays from an order.
        channel.Start(uint64_t(std::max(offset, 0)), !noLoop);
        return;
    }
    channel.SetLooping(!noLoop);
    // -1 resumes a stream where its channel left off; any other offset below 1 starts it from
    // frame 0.
    if (offset == -1) {
        channel.Continue();
        return;
    }
    // Offsets of streams are bytes of the decoded sound.
    uint64_t frame = offset >= 1 ? uint64_t(offset) / uint64_t(channel.FileBytesPerFrame()) : 0;
    // Example: with 4 bytes per frame, offset 44100 starts at frame 11025.
    channel.Start(frame, !noLoop);
}

void BassMusicInterface::PlayMusic(int songId, int offset, bool noLoop)
{
    BassMusicInfo* song = Find(songId);
    if (!song)
        return;
    // A play jumps straight to the song's limit and cancels any fade. The song is stopped before
    // it starts, so it begins from the offset.
    song->volume = song->volumeLimit;
    song->fadeStep = 0.0;
    song->stopWhenFaded = noLoop;
    ApplyVolume(*song);
    song->channel->Stop();
    Start(*song, offset, noLoop);
}

void BassMusicInterface::FadeIn(int songId, int offset, double speed, bool noLoop)
{
    BassMusicInfo* song = Find(songId);
    if (!song)
        return;
    // The volume is left as it is, so a song last stopped by StopMusic, which zeroes it, fades in
    // from silence.
    song->fadeStep = speed;
    song->stopWhenFaded = noLoop;
    song->channel->Stop();
    ApplyVolume(*song);
    if (song->channel->IsModule() && offset == -1)
        song->channel->Start(0, song->channel->IsLooping()); // from its start, as it was set to loop
    else
        Start(*song, offset, noLoop);
}

void BassMusicInterface::FadeOut(int songId, bool stopWhenFaded, double speed)
{
    BassMusicInfo* song = Find(songId);
    if (!song)
        return;
    // The flag is stored even when no fade starts.
    song->stopWhenFaded = stopWhenFaded;
    // A song still silent but fading in is faded out too; one that is
    // simply silent stays as it is.
    if (song->volume != 0.0 || song->fadeStep > 0.0)
        song->fadeStep = -speed;
}

void BassMusicInterface::FadeOutAll(bool stopWhenFaded, double speed)
{
    for (auto& [id, song] : mSongs) {
        // Unlike FadeOut, every song gets the step, silent or not.
        song.fadeStep = -speed;
        song.stopWhenFaded = stopWhenFaded;
    }
}

void BassMusicInterface::StopMusic(int songId)
{
    if (BassMusicInfo* song = Find(songId)) {
        song->volume = 0.0;
        ApplyVolume(*song);
        song->channel->Stop();
    }
}

void BassMusicInterface::UnloadMusic(int songId)
{
    // Both calls do nothing for an id that was never loaded.
    StopMusic(songId);
    mSongs.erase(songId);
}

void BassMusicInterface::UnloadAllMusic()
{
    StopAllMusic();
    mSongs.clear();
}

void BassMusicInterface::PauseAllMusic()
{
    // Only playing songs are paused and only paused ones continued, so a stopped song stays
    // stopped across a pause and a resume.
    for (auto& [id, song] : mSongs) {
        if (song.channel->GetActivity() == MusicChannel::kPlaying)
            song.channel->Pause();
    }
}

void BassMusicInterface::ResumeAllMusic()
{
    for (auto& [id, song] : mSongs) {
        if (song.channel->GetActivity() == MusicChannel::kPaused)
            song.channel->Continue();
    }
}

void BassMusicInterface::SetSongVolumeLimit(int songId, double limit)
{
    if (BassMusicInfo* song = Find(songId)) {
        song->volumeLimit = limit;
        // Lowering the limit lowers a louder song at once; raising it leaves the volume where it
        // is.
        song->volume = std::min(song->volume, limit);
        ApplyVolume(*song);
    }
}

void BassMusicInterface::SetVolume(double volume)
{
    // Example: 0.5 gives 50 percent; 1.2 clamps to 100.
    mGlobalVolume = std::clamp(int(volume * 100.0), 0, 100);
    ApplyVolumeToAll();
}

void BassMusicInterface::SetSongAmplification(int songId, double amplification)
{
    // Passed on in percent, truncated: 1.5 gives 150.
    if (BassMusicInfo* song = Find(songId))
        song->channel->SetAmplification(int(amplification * 100.0));
}

} // namespace Jorl
