/*
 * Loads songs and whole samples onto the shared music output and drives their volume and fades. A
 * tracker song becomes a stream channel fed by the streaming worker. A sample is decoded from
 * "<name>.ogg", or read back from its cached WAV, and played as one voice. Insert files each
 * channel under its song id. Play, fade and stop then set the song's SongVolume fields and call
 * ApplyVolume, which multiplies the song's volume by the master volume set through SetVolume.
 */
#include "engine/sound/FModMusicInterface.h"

#include "engine/platform/audio/AudioDevice.h"
#include "engine/platform/audio/PcmBuffer.h"
#include "engine/platform/files/AtomicFile.h"
#include "engine/sound/MusicChannel.h"
#include "engine/sound/MusicDecoders.h"
#include "engine/sound/MusicStreamer.h"
#include "engine/sound/SoundFiles.h"
#include "engine/sound/SoundHost.h"
#include "engine/util/DebugOutput.h"
#include "engine/util/Folders.h"
#include "engine/util/Path.h"

#include <algorithm>

namespace Jorl {
namespace {

std::shared_ptr<const Platform::PcmBuffer> ReadSample(const std::string& path, SoundFiles::Reader reader)
{
    std::string error;
    auto sound = SoundFiles::LoadSoundFile(path, reader, error);
    // A failure that leaves the error empty, such as a cache file not written yet, logs nothing;
    // only a file that was read and refused is reported.
    if (!sound && !error.empty())
        OutputDebugString("Sample \"" + path + "\" refused: " + error + "\n");
    return sound;
}

// A plain WAV of the sample.
bool WriteCache(const std::string& path, const Platform::PcmBuffer& sound)
{
    // An empty header means the format cannot be written as a plain WAV, and nothing is written.
    const std::string header = SoundFiles::PcmWavHeader(sound.Format(), sound.ByteCount());
    Platform::AtomicFile file;
    return !header.empty() && file.Open(path) && file.Write(header) &&
           file.Write(sound.Bytes().data(), sound.ByteCount()) && file.Commit();
}

} // namespace

FModMusicInterface::FModMusicInterface(Platform::WindowHandle) {}

FModMusicInterface::~FModMusicInterface() = default;

std::string FModMusicInterface::CachePath(const std::string& name)
{
    return GetAppDataFolder() + "cached/" + GetFileNamePart(name, true) + ".wav";
}

std::shared_ptr<const Platform::PcmBuffer> FModMusicInterface::LoadCachedSample(const std::string& name)
{
    const std::string cache = CachePath(name);
    // The cache folder is made before the read so that a freshly decoded sample can be written
    // into it.
    MakeFolderPath(GetFolderPart(cache, true));
    if (auto cached = ReadSample(cache, &SoundFiles::ReadWav))
        return cached;
    auto sound = ReadSample(name + ".ogg", &SoundFiles::ReadOgg);
    // A cache that cannot be written leaves the sample usable for this run.
    if (sound && !WriteCache(cache, *sound))
        OutputDebugString("The sample cache \"" + cache + "\" cannot be written\n");
    return sound;
}

bool FModMusicInterface::Insert(int songId, std::unique_ptr<MusicChannel> channel, bool sample, bool loop)
{
    if (!channel)
        return false;
    // An id already taken keeps its song; the new one is let go.
    auto [it, inserted] = mSongs.try_emplace(songId);
    // A new entry starts at volume 0, so ApplyVolume leaves the channel silent until it is played
    // or faded in.
    if (inserted) {
        it->second.channel = std::move(channel);
        it->second.sample = sample;
        it->second.loop = loop;
        ApplyVolume(it->second);
    }
    // Also true when the id was already taken and the new channel was dropped.
    return true;
}

bool FModMusicInterface::LoadMusic(int songId, const std::string& fileName)
{
    // Without a device nothing can be loaded, so every loader fails early.
    if (!mOutput.device)
        return false;
    std::string error;
    std::unique_ptr<MusicDecoder> decoder = OpenModuleMusic(fileName, error);
    if (!decoder) {
        OutputDebugString("Song \"" + fileName + "\" not loaded: " + error + "\n");
        return false;
    }
    // Only tracker modules load here, marked as modules, so a start position is an order and not a
    // frame.
    return Insert(songId, MusicChannel::ForStream(*mOutput.device, *mOutput.streamer, std::move(decoder), true), false, false);
}

bool FModMusicInterface::LoadSample(int songId, const std::string& name, bool loop)
{
    if (!mOutput.device)
        return false;
    auto sound = LoadCachedSample(name);
    return sound && Insert(songId, MusicChannel::ForSample(*mOutput.device, sound), true, loop);
}

bool FModMusicInterface::LoadSampleWithIntro(int songId, const std::string& introName, const std::string& loopName,
                                             bool loop)
{
    if (!mOutput.device)
        return false;
    auto intro = LoadCachedSample(introName);
    auto body = LoadCachedSample(loopName);
    if (!intro || !body)
        return false;
    const Platform::PcmFormat& a = intro->Format();
    const Platform::PcmFormat& b = body->Format();
    // Raw bytes are only joined when both parts share rate, channel count and sample width.
    // Otherwise the joined buffer would play one part wrongly.
    if (a.rate != b.rate || a.channels != b.channels || a.bits != b.bits)
        return false;
    std::vector<uint8_t> joined(intro->Bytes());
    joined.insert(joined.end(), body->Bytes().begin(), body->Bytes().end());
    auto sound = Platform::PcmBuffer::Make(a, std::move(joined));
    // The loop restarts at the intro's frame count, which is the first frame of the loop part in
    // the joined buffer.
    return sound && Insert(songId, MusicChannel::ForSample(*mOutput.device, sound, intro->Frames()), true, loop);
}

void FModMusicInterface::ApplyVolume(FModMusicInfo& song)
{
    // Truncated to whole percent, then clamped. For example, master 0.5 times song 0.75 gives
    // 37.5, then 37, then amplitude 0.37.
    const int percent = int(mMasterVolume * song.volume * 100.0);
    song.channel->SetAmplitude(std::clamp(percent, 0, 100) / 100.0);
}

void FModMusicInterface::PlayMusic(int songId, int offset, bool noLoop)
{
    FModMusicInfo* song = Find(songId);
    if (!song)
        return;
    // A plain play jumps straight to full volume and cancels any fade.
    song->volume = song->volumeLimit;
    song->fadeStep = 0.0;
    if (song->sample) {
        // A sample always starts at its first frame with its own loop flag, so offset and noLoop
        // do not apply to it.
        song->channel->Start(0, song->loop);
    } else {
        ApplyVolume(*song);
        song->channel->Start(uint64_t(std::max(offset, 0)), !noLoop);
    }
    ApplyVolume(*song);
}

void FModMusicInterface::FadeIn(int songId, int offset, double speed, bool noLoop)
{
    FModMusicInfo* song = Find(songId);
    if (!song)
        return;
    // The volume is left as it is, so a fade continues from the current level, which is 0 after a
    // stop or a fresh load.
    song->fadeStep = speed;
    ApplyVolume(*song);
    if (song->sample) {
        if (!song->channel->IsPlaying())
            song->channel->Start(0, song->loop);
        return;
    }
    song->channel->SetLooping(!noLoop);
    if (!song->channel->IsPlaying())
        song->channel->Start(uint64_t(std::max(offset, 0)), !noLoop);
    else if (offset != -1)
        song->channel->Start(uint64_t(offset), !noLoop);
}

void FModMusicInterface::FadeOut(int songId, bool stopWhenFaded, double speed)
{
    if (FModMusicInfo* song = Find(songId)) {
        // Stored negative so that SongVolume::Step counts the volume down and reports the stop
        // once it passes 0.
        song->fadeStep = -speed;
        song->stopWhenFaded = stopWhenFaded;
    }
}

void FModMusicInterface::FadeOutAll(bool stopWhenFaded, double speed)
{
    for (auto& [id, song] : mSongs)
        FadeOut(id, stopWhenFaded, speed);
}

void FModMusicInterface::StopMusic(int songId)
{
    if (FModMusicInfo* song = Find(songId)) {
        // A volume of 0 makes a later FadeIn start from silence.
        song->volume = 0.0;
        song->channel->Stop();
    }
}

void FModMusicInterface::SetVolume(double volume)
{
    mMasterVolume = volume;
    ApplyVolumeToAll();
}

} // namespace Jorl
