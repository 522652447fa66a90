// The music interfaces on the null output: loading by extension, fades a
// step per update (volumes read from the voices), offsets, loops, pauses,
// tracker modules, and the alternative interface's sample cache.
#include "SoundTestSupport.h"

#include "engine/platform/audio/Mixer.h"
#include "engine/platform/audio/NullAudioOutput.h"
#include "engine/platform/system/Threads.h"
#include "engine/sound/BassMusicInterface.h"
#include "engine/sound/FModMusicInterface.h"
#include "engine/sound/MusicChannel.h"
#include "engine/sound/MusicDecoders.h"
#include "engine/util/DebugOutput.h"
#include "engine/util/Folders.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

namespace Jorl {
namespace {

using namespace SoundTest;

// A ProTracker module of one pattern: a looped square wave on the first
// channel, struck at row 0 of order 0 and again, louder, at order 1.
std::string TinyModule()
{
    std::string mod(20, '\0');
    auto u16be = [](uint32_t v) { return std::string{char(v >> 8), char(v & 0xFF)}; };
    // Sample 1: 64 bytes, volume 64, looped whole.
    mod += std::string(22, '\0') + u16be(32) + '\0' + char(64) + u16be(0) + u16be(32);
    for (int i = 1; i < 31; ++i)
        mod += std::string(22, '\0') + u16be(0) + '\0' + '\0' + u16be(0) + u16be(1);
    mod += char(2);   // two orders
    mod += char(127);
    std::string orders(128, '\0');
    orders[1] = 1;
    mod += orders + "M.K.";
    for (int pattern = 0; pattern < 2; ++pattern) {
        std::string cells(64 * 4 * 4, '\0');
        const int period = 428;
        cells[0] = char((1 & 0xF0) | (period >> 8));
        cells[1] = char(period & 0xFF);
        cells[2] = char((1 & 0x0F) << 4 | 0xC); // set volume
        cells[3] = char(pattern == 0 ? 16 : 64);
        mod += cells;
    }
    for (int i = 0; i < 64; ++i)
        mod += char(i < 32 ? 100 : -100);
    return mod;
}

class MusicTest : public ::testing::Test {
protected:
    MusicTest() { SetAppDataFolder(mFolder.Path() + "/"); }
    ~MusicTest() override { SetAppDataFolder(""); }

    std::string File(const std::string& name, const std::string& bytes)
    {
        Platform::Testing::WriteWholeFile(mFolder / name, bytes);
        return mFolder / name;
    }
    // A 16-bit mono ramp at 44100 Hz, streamed from a WAV file exactly.
    std::string Ramp(const std::string& name, int frames)
    {
        std::vector<int16_t> ramp;
        for (int i = 0; i < frames; ++i)
            ramp.push_back(int16_t(i));
        return File(name, PcmWav(1, 16, 44100, Bytes16(ramp)));
    }
    Platform::NullAudioOutput& Output(Platform::AudioDevice* device) { return *device->GetNullOutput(); }
    // Pulls frames until `done` holds or two seconds passed; the worker
    // decodes meanwhile.
    template <typename Done>
    std::vector<int16_t> PullUntil(Platform::AudioDevice* device, Done done)
    {
        std::vector<int16_t> all;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done(all) && std::chrono::steady_clock::now() < deadline) {
            std::vector<int16_t> more = Output(device).Pull(256);
            all.insert(all.end(), more.begin(), more.end());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return all;
    }

    Host mHost;
    Platform::Testing::TempFolder mFolder;
};

TEST_F(MusicTest, FilesAreLoadedByTheirExtension)
{
    BassMusicInterface music(Platform::WindowHandle(1));
    const std::string ogg = Ogg(Tone(4410, 1, 22050, 440, 8000), 1, 22050);
    EXPECT_TRUE(music.LoadMusic(1, File("a.ogg", ogg)));
    EXPECT_TRUE(music.LoadMusic(2, File("b.OGG", ogg))) << "the extension is lower-cased first";
    EXPECT_TRUE(music.LoadMusic(3, Ramp("c.wav", 100)));
    EXPECT_TRUE(music.LoadMusic(4, File("d.mod", TinyModule())));
    EXPECT_TRUE(music.GetSong(4)->channel->IsModule());
    EXPECT_FALSE(music.GetSong(1)->channel->IsModule());
    EXPECT_FALSE(music.LoadMusic(5, File("e.xm", ogg))) << "any other extension is a module, and this is none";
    EXPECT_FALSE(music.LoadMusic(6, File("f.mp3", ogg)));
    EXPECT_FALSE(music.LoadMusic(7, mFolder / "missing.ogg"));
    EXPECT_EQ(music.GetSong(5), nullptr);
    EXPECT_FALSE(music.IsPlaying(5));
    music.PlayMusic(5, 0, false); // an absent id is passed over

    // Loading an id again replaces its song and frees the old one.
    const MusicChannel* first = music.GetSong(1)->channel.get();
    const int voices = music.GetDevice()->GetMixer().CountVoices();
    EXPECT_TRUE(music.LoadMusic(1, File("g.ogg", ogg)));
    EXPECT_NE(music.GetSong(1)->channel.get(), first);
    EXPECT_EQ(music.GetDevice()->GetMixer().CountVoices(), voices);
}

// An Ogg song's headers are read when it is loaded, its decoder set up on
// the streaming worker when it first plays: a file cut in its headers is
// still refused at once, and the first thing the worker does with a song,
// a seek to its offset, finds the decoder ready.
TEST_F(MusicTest, AnOggSongIsSetUpWhenItFirstPlays)
{
    BassMusicInterface music(Platform::WindowHandle(1));
    Platform::AudioDevice* device = music.GetDevice();
    const int frames = 11025;
    const std::string ogg = Ogg(Tone(frames, 1, 22050, 440, 8000), 1, 22050);
    EXPECT_FALSE(music.LoadMusic(2, File("cut.ogg", ogg.substr(0, 60))));
    ASSERT_TRUE(music.LoadMusic(1, File("a.ogg", ogg)));
    auto sounding = [](const std::vector<int16_t>& all) {
        return size_t(std::count_if(all.begin(), all.end(), [](int16_t v) { return v != 0; }));
    };
    auto playFrom = [&](int offset) {
        music.PlayMusic(1, offset, true);
        return sounding(PullUntil(device, [&](const std::vector<int16_t>&) { return !music.IsPlaying(1); }));
    };
    // From its middle (a byte offset of 16-bit mono), then whole: about
    // half as much is heard, whatever rate the output runs at.
    const size_t half = playFrom(frames);
    EXPECT_FALSE(music.IsPlaying(1));
    const size_t whole = playFrom(0);
    ASSERT_GT(whole, 0u);
    EXPECT_NEAR(double(half) / double(whole), 0.5, 0.1);
}

// An Ogg page opening a stream of the serial with one packet.
std::string FirstOggPage(uint32_t serial, const std::string& packet)
{
    ogg_stream_state stream;
    ogg_stream_init(&stream, int(serial));
    ogg_packet op{};
    op.packet = reinterpret_cast<unsigned char*>(const_cast<char*>(packet.data()));
    op.bytes = long(packet.size());
    op.b_o_s = 1;
    ogg_stream_packetin(&stream, &op);
    ogg_page page;
    std::string bytes;
    if (ogg_stream_flush(&stream, &page))
        bytes = std::string(reinterpret_cast<char*>(page.header), size_t(page.header_len)) +
                std::string(reinterpret_cast<char*>(page.body), size_t(page.body_len));
    ogg_stream_clear(&stream);
    return bytes;
}

// The log's lines about music while it exists (the streaming worker writes
// some of them).
class MusicLog {
public:
    MusicLog()
    {
        SetDebugSink([this](const std::string& text) {
            std::lock_guard<std::mutex> lock(mMutex);
            if (text.rfind("Music ", 0) == 0)
                mLines.push_back(text);
        });
    }
    ~MusicLog() { SetDebugSink(nullptr); }
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLines;
    }

private:
    std::mutex mMutex;
    std::vector<std::string> mLines;
};

// A song whose stream cannot be set up when it first plays plays as
// silence, and the log says so once, beside the line a song that cannot be
// loaded gets. Here the file's first stream is whole, which is all loading
// reads, and a second one chained after it is begun twice with one serial.
// (Refused so, the library keeps no memory of its own, as it would for
// other broken chains.)
TEST_F(MusicTest, AnOggSongWhoseStreamCannotBeSetUpIsLogged)
{
    MusicLog log;
    BassMusicInterface music(Platform::WindowHandle(1));
    Platform::AudioDevice* device = music.GetDevice();
    const std::string missing = mFolder / "missing.ogg";
    EXPECT_FALSE(music.LoadMusic(2, missing));
    const std::string begun = FirstOggPage(AudioTools::kOggSerial + 1, "\x01" "other");
    ASSERT_FALSE(begun.empty());
    const std::string song = File("a.ogg", Ogg(Tone(4410, 1, 22050, 440, 8000), 1, 22050) + begun + begun);
    auto openFiles = [] {
        size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
            ++count;
        return count;
    };
    const size_t filesBefore = openFiles();
    ASSERT_TRUE(music.LoadMusic(1, song));

    for (int play = 0; play < 2; ++play) {
        music.PlayMusic(1, 0, true);
        const std::vector<int16_t> heard =
            PullUntil(device, [&](const std::vector<int16_t>&) { return !music.IsPlaying(1); });
        EXPECT_FALSE(music.IsPlaying(1));
        EXPECT_TRUE(std::all_of(heard.begin(), heard.end(), [](int16_t v) { return v == 0; }));
    }
    EXPECT_EQ(openFiles(), filesBefore) << "the song that cannot play keeps no file open";
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Music \"" + missing + "\" not loaded: the file cannot be opened\n");
    const std::string said = "Music \"" + song + "\" not played: its stream cannot be set up (error ";
    EXPECT_EQ(lines[1].substr(0, said.size()), said) << lines[1];
    EXPECT_EQ(lines[1].back(), '\n') << "one line, once however often it is played";
}

// A song's file emptied, cut or overwritten between its loading and its
// first play: setting its decoder up then fails, said once in the log, and
// the song is silence. (The decoder's library, given such a file, searched
// it for ever for the headers it had read, and the streaming worker never
// came back.)
TEST_F(MusicTest, AnOggSongWhoseFileChangedSinceItWasLoadedIsNotPlayed)
{
    const std::string ogg = Ogg(Tone(22050, 1, 22050, 440, 8000), 1, 22050);
    struct Change {
        const char* what;
        std::string bytes;
    };
    const Change changes[] = {
        {"emptied", ""},
        {"cut inside its first page", ogg.substr(0, 40)},
        {"cut after its headers", ogg.substr(0, ogg.size() / 2)},
        {"overwritten with zeros", std::string(ogg.size(), '\0')},
        {"overwritten with a longer song", ogg + ogg},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        MusicLog log;
        const std::string path = File("a.ogg", ogg);
        std::string error;
        std::unique_ptr<MusicDecoder> song = OpenOggMusic(path, error);
        ASSERT_TRUE(song) << error;
        // In place, as an editor saving over it would.
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(change.bytes.data(), 1, change.bytes.size(), file);
        std::fclose(file);

        int16_t frames[512 * 2];
        EXPECT_EQ(song->Decode(frames, 512), 0u);
        song->Seek(0);
        EXPECT_EQ(song->Decode(frames, 512), 0u);
        EXPECT_EQ(log.Lines(), std::vector<std::string>{"Music \"" + path +
                                                        "\" not played: its file changed since it was loaded\n"});
    }
    // The same song left alone plays.
    std::string error;
    std::unique_ptr<MusicDecoder> song = OpenOggMusic(File("b.ogg", ogg), error);
    ASSERT_TRUE(song) << error;
    int16_t frames[512 * 2];
    EXPECT_EQ(song->Decode(frames, 512), 512u);
}

TEST_F(MusicTest, FadesMoveTheVolumeOneStepPerUpdate)
{
    BassMusicInterface music(Platform::WindowHandle(1));
    ASSERT_TRUE(music.LoadMusic(1, Ramp("a.wav", 44100)));
    const BassMusicInfo* song = music.GetSong(1);
    music.FadeIn(1, 0, 0.05, false);
    EXPECT_TRUE(music.IsPlaying(1));
    for (int update = 1; update <= 20; ++update) {
        music.Update();
        // Whole percents reach the voice.
        EXPECT_FLOAT_EQ(song->channel->GetAmplitude(), float(int(song->volume * 100.0)) / 100.0f) << update;
    }
    EXPECT_NEAR(song->volume, 1.0, 1e-9);
    EXPECT_EQ(song->fadeStep, 0.0) << "stopped at the limit";

    music.SetVolume(0.5);
    EXPECT_FLOAT_EQ(song->channel->GetAmplitude(), 0.5f) << "the overall volume scales every song";
    music.SetVolume(1.0);

    // 1.0, 0.5, 0.0: silent, but a song stops only once a step goes below 0.
    music.FadeOut(1, true, 0.5);
    music.Update();
    music.Update();
    EXPECT_EQ(song->volume, 0.0);
    EXPECT_TRUE(music.IsPlaying(1));
    music.Update();
    EXPECT_FALSE(music.IsPlaying(1)) << "faded out with the stop flag";

    // Without the stop flag it plays on, silent.
    music.PlayMusic(1, 0, false);
    EXPECT_FLOAT_EQ(song->channel->GetAmplitude(), 1.0f) << "a play starts at the limit";
    music.SetSongVolumeLimit(1, 0.4);
    EXPECT_DOUBLE_EQ(song->volume, 0.4);
    music.FadeOut(1, false, 0.25);
    music.Update();
    music.Update();
    EXPECT_EQ(song->volume, 0.0);
    EXPECT_TRUE(music.IsPlaying(1));
}

TEST_F(MusicTest, AFadeOutOfASilentSongIsIgnoredUnlessItIsFadingIn)
{
    BassMusicInterface music(Platform::WindowHandle(1));
    ASSERT_TRUE(music.LoadMusic(1, Ramp("a.wav", 44100)));
    ASSERT_TRUE(music.LoadMusic(2, Ramp("b.wav", 44100)));
    // Silenced by a fade-out without the stop flag: a second fade-out with
    // the flag changes nothing, it plays on silently.
    music.PlayMusic(1, 0, false);
    music.SetSongVolume(1, 0.0);
    music.FadeOut(1, true, 0.05);
    music.Update();
    EXPECT_TRUE(music.IsPlaying(1));

    // Just started fading in, still at 0: the fade-out takes it away, so two
    // songs never end up playing together.
    music.FadeIn(2, 0, 0.05, true);
    music.FadeOut(2, true, 0.05);
    music.Update();
    EXPECT_EQ(music.GetSong(2)->volume, 0.0);
    EXPECT_FALSE(music.IsPlaying(2));
}

TEST_F(MusicTest, StreamsPlayFromTheirOffsetAndLoopOrEnd)
{
    BassMusicInterface music(Platform::WindowHandle(1));
    Platform::AudioDevice* device = music.GetDevice();
    ASSERT_TRUE(music.LoadMusic(1, Ramp("a.wav", 3000)));
    // The test pulls faster than real time, so the worker may fall behind
    // and leave gaps of silence: only the ramp's own values count.
    auto sounding = [](const std::vector<int16_t>& frames) {
        std::vector<int16_t> left;
        for (size_t i = 0; i < frames.size(); i += 2)
            if (frames[i] != 0)
                left.push_back(frames[i]);
        return left;
    };

    // Byte 2000 of 16-bit mono is frame 1000.
    music.PlayMusic(1, 2000, true);
    std::vector<int16_t> heard =
        sounding(PullUntil(device, [&](const std::vector<int16_t>&) { return !music.IsPlaying(1); }));
    EXPECT_FALSE(music.IsPlaying(1)) << "a song without a loop ends";
    ASSERT_EQ(heard.size(), 2000u);
    EXPECT_EQ(heard.front(), 1000);
    EXPECT_EQ(heard.back(), 2999);

    // Looping: more than its length plays, and it is still playing. Frame 0
    // of the ramp is silence, so each round is heard as 1 to 2999.
    music.PlayMusic(1, 0, false);
    heard = sounding(PullUntil(device, [&](const std::vector<int16_t>& all) { return sounding(all).size() > 7000; }));
    EXPECT_TRUE(music.IsPlaying(1));
    ASSERT_GT(heard.size(), 7000u);
    EXPECT_EQ(heard[0], 1);
    EXPECT_EQ(heard[2998], 2999);
    EXPECT_EQ(heard[2999], 1) << "round again";

    // Offset -1 plays on from where it stopped.
    music.StopMusic(1);
    EXPECT_FALSE(music.IsPlaying(1));
    music.SetSongVolume(1, 1.0);
    EXPECT_EQ(sounding(Output(device).Pull(64)).size(), 0u);
    music.PlayMusic(1, -1, false);
    heard = sounding(PullUntil(device, [&](const std::vector<int16_t>& all) { return !sounding(all).empty(); }));
    ASSERT_FALSE(heard.empty());
    EXPECT_GT(heard[0], 1) << "not from the start";
}

// A system at its limit gives no thread for the streaming worker: a song is
// served where it starts and at each update, so with an update before each
// stretch pulled a looping ramp plays through its rounds without a gap.
TEST_F(MusicTest, WithoutAWorkerThreadTheUpdatesServeTheSongs)
{
    Platform::SetThreadStartsRefusedForTests(true);
    BassMusicInterface music(Platform::WindowHandle(1));
    Platform::SetThreadStartsRefusedForTests(false);
    Platform::AudioDevice* device = music.GetDevice();
    ASSERT_TRUE(music.LoadMusic(1, Ramp("a.wav", 3000)));
    music.PlayMusic(1, 0, false);
    std::vector<int16_t> left;
    for (int pull = 0; pull < 40; ++pull) {
        music.Update();
        const std::vector<int16_t> frames = Output(device).Pull(256);
        for (size_t i = 0; i < frames.size(); i += 2)
            left.push_back(frames[i]);
    }
    ASSERT_EQ(left.size(), 40u * 256u);
    // From the ramp's first value on (the voice starts a few frames in),
    // every frame follows the one before, round after round.
    const auto first = std::find(left.begin(), left.end(), int16_t(1));
    ASSERT_LT(first - left.begin(), 16);
    for (auto at = first; at != left.end(); ++at)
        ASSERT_EQ(*at, int16_t((at - first + 1) % 3000)) << (at - left.begin());
    EXPECT_TRUE(music.IsPlaying(1));
}

TEST_F(MusicTest, PausedSongsAreTheOnlyOnesResumed)
{
    BassMusicInterface music(Platform::WindowHandle(1));
    ASSERT_TRUE(music.LoadMusic(1, Ramp("a.wav", 44100)));
    ASSERT_TRUE(music.LoadMusic(2, Ramp("b.wav", 44100)));
    ASSERT_TRUE(music.LoadMusic(3, Ramp("c.wav", 44100)));
    music.PlayMusic(1, 0, false);
    music.PlayMusic(2, 0, false);
    music.StopMusic(2);
    music.PauseAllMusic();
    EXPECT_EQ(music.GetSong(1)->channel->GetActivity(), MusicChannel::kPaused);
    EXPECT_EQ(music.GetSong(2)->channel->GetActivity(), MusicChannel::kStopped);
    music.ResumeAllMusic();
    EXPECT_TRUE(music.IsPlaying(1));
    EXPECT_FALSE(music.IsPlaying(2));
    EXPECT_FALSE(music.IsPlaying(3));
    music.UnloadMusic(1);
    EXPECT_EQ(music.GetSong(1), nullptr);
    music.UnloadAllMusic();
    EXPECT_EQ(music.GetDevice()->GetMixer().CountVoices(), 0);
}

TEST_F(MusicTest, ATrackerModulePlaysFromAnOrder)
{
    BassMusicInterface music(Platform::WindowHandle(1));
    Platform::AudioDevice* device = music.GetDevice();
    ASSERT_TRUE(music.LoadMusic(1, File("tune.mod", TinyModule())));
    auto loudest = [&](int order) {
        music.PlayMusic(1, order, false);
        std::vector<int16_t> out =
            PullUntil(device, [](const std::vector<int16_t>& all) { return all.size() > 44100; });
        int peak = 0;
        for (int16_t v : out)
            peak = std::max(peak, std::abs(int(v)));
        return peak;
    };
    const int fromStart = loudest(0);
    const int fromSecond = loudest(1);
    EXPECT_GT(fromStart, 0);
    EXPECT_GT(fromSecond, fromStart) << "order 1 strikes louder";
    music.SetSongAmplification(1, 0.0);
    music.StopMusic(1);
}

TEST_F(MusicTest, WithoutADeviceNothingLoads)
{
    SetSoundHost(nullptr);
    BassMusicInterface bass(Platform::WindowHandle(1));
    FModMusicInterface fmod(Platform::WindowHandle(1));
    EXPECT_FALSE(bass.LoadMusic(1, Ramp("a.wav", 10)));
    EXPECT_FALSE(fmod.LoadSample(1, mFolder / "a", false));
    SetSoundHost(&mHost);
}

TEST_F(MusicTest, TheAlternativeInterfaceCachesDecodedSamples)
{
    const std::string name = mFolder / "theme";
    File("theme.ogg", Ogg(Tone(2205, 1, 22050, 440, 8000), 1, 22050));
    {
        FModMusicInterface music(Platform::WindowHandle(1));
        ASSERT_TRUE(music.LoadSample(1, name, true));
    }
    const std::string cache = FModMusicInterface::CachePath(name);
    EXPECT_EQ(cache, mFolder.Path() + "/cached/theme.wav");
    std::string cached = Platform::Testing::ReadWholeFile(cache);
    ASSERT_EQ(cached.size(), 44u + 2205u * 2u);
    EXPECT_EQ(cached.substr(0, 4), "RIFF");
    EXPECT_EQ(cached.substr(36, 4), "data");

    // A later run finds the cache and does not need the Ogg file.
    Platform::DeleteFile(name + ".ogg");
    FModMusicInterface music(Platform::WindowHandle(1));
    EXPECT_TRUE(music.LoadSample(1, name, true));
    EXPECT_FALSE(music.LoadSample(2, mFolder / "nothing", true));
}

TEST_F(MusicTest, AnIntroAndALoopJoinIntoOneSampleThatRepeatsTheLoop)
{
    Platform::MakeFolder(mFolder / "cached");
    // Cached WAVs are read first, so these exact samples are what is joined.
    File("cached/intro.wav", PcmWav(1, 16, 44100, Bytes16({11, 12, 13})));
    File("cached/body.wav", PcmWav(1, 16, 44100, Bytes16({21, 22})));
    File("cached/fast.wav", PcmWav(1, 16, 22050, Bytes16({1, 2})));
    FModMusicInterface music(Platform::WindowHandle(1));
    EXPECT_FALSE(music.LoadSampleWithIntro(2, mFolder / "fast", mFolder / "body", true)) << "rates differ";
    ASSERT_TRUE(music.LoadSampleWithIntro(1, mFolder / "intro", mFolder / "body", true));
    music.PlayMusic(1, 0, false);
    EXPECT_TRUE(music.IsPlaying(1)) << "a sample answers for itself";
    std::vector<int16_t> out = Output(music.GetDevice()).Pull(8);
    const int expected[] = {11, 12, 13, 21, 22, 21, 22, 21};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[size_t(i) * 2], expected[i]) << i;

    // A fade-out of a silent sample with the stop flag stops it at once.
    music.SetSongVolume(1, 0.0);
    music.FadeOut(1, true, 0.1);
    music.Update();
    EXPECT_FALSE(music.IsPlaying(1));
}

} // namespace
} // namespace Jorl
