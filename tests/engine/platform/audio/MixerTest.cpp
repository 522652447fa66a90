// The mixer read back through the null output: volumes and pans in
// hundredths of a decibel, pitch, loops, the command words, streams, and
// freeing voices while another thread renders.
#include "AudioTestSupport.h"

#include "engine/platform/audio/AudioDevice.h"
#include "engine/platform/audio/Mixer.h"
#include "engine/platform/audio/NullAudioOutput.h"
#include "engine/platform/audio/StreamBuffer.h"
#include "engine/platform/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Jorl::Platform {
namespace {

using AudioTest::Attenuated;
using AudioTest::Sound16;
using AudioTest::Sound8;

// Each test gets its own mixer and a null output reading from it. mOutput is declared after
// mMixer, so it is built after the mixer that it binds to by reference and destroyed before it.
class MixerTest : public ::testing::Test {
protected:
    // Pulls the given number of frames as interleaved stereo, so out[i * 2] is frame i's left side
    // and out[i * 2 + 1] its right; Pull(2) gives four values.
    std::vector<int16_t> Pull(int frames) { return mOutput.Pull(frames); }

    std::shared_ptr<Mixer> mMixer = std::make_shared<Mixer>();
    NullAudioOutput mOutput{*mMixer};
};

// Volume lowers both sides; a positive pan lowers the left by its size, a negative one the right.
// Silence (-10000) is the floor: volume -600 with pan 10000 gives a left of -10000, not -10600.
// With volume -600 and pan -600 the right gets -1200, a gain of 10^(-1200/2000), about 0.25.
TEST_F(MixerTest, VolumeAndPanLowerEachSideByHundredthsOfADecibel)
{
    // pan > 0 lowers the left side, pan < 0 the right; -10000 is silence.
    struct Case {
        int volume, pan;
        int left, right; // attenuation of each side
    } cases[] = {
        {0, 0, 0, 0},           {-600, 0, -600, -600},    {-10000, 0, -10000, -10000},
        {0, -600, 0, -600},     {0, 600, -600, 0},        {-600, 10000, -10000, -600},
        {0, -10000, 0, -10000}, {-600, -600, -600, -1200},
    };
    // The 16-bit extremes 32767 and -32768 check that scaling holds at both ends of the range.
    const std::vector<int16_t> samples = {1000, -20000, 32767, -32768, 12345};
    for (const Case& c : cases) {
        // The voice is a local of the loop body, so each case starts on a fresh voice and the last
        // one is released before the next is made.
        Voice voice = mMixer->CreateVoice(Sound16(samples, 1));
        ASSERT_TRUE(voice.SetVolume(c.volume));
        ASSERT_TRUE(voice.SetPan(c.pan));
        voice.Play(false);
        // Exactly as many frames as the sound holds, so the one-shot voice covers every pulled
        // frame.
        std::vector<int16_t> out = Pull(int(samples.size()));
        for (size_t i = 0; i < samples.size(); ++i) {
            // A tolerance of 1 absorbs rounding between the mixer's arithmetic and Attenuated's,
            // e.g. -600 on 32767 gives about 16422.
            EXPECT_NEAR(out[i * 2], Attenuated(samples[i], c.left), 1) << c.volume << " " << c.pan << " @" << i;
            EXPECT_NEAR(out[i * 2 + 1], Attenuated(samples[i], c.right), 1) << c.volume << " " << c.pan;
        }
    }
}

// Ranges as the calls show: volume -10000..0, pan -10000..10000, frequency 100..200000. A refused
// setter returns false and the getter still reports the last accepted value.
TEST_F(MixerTest, SettingsOutsideTheirRangesAreRefusedAndKept)
{
    Voice voice = mMixer->CreateVoice(Sound16({100}, 1, 22050));
    EXPECT_EQ(voice.GetFrequency(), 22050u) << "a voice starts at its sound's rate";
    EXPECT_TRUE(voice.SetVolume(-300));
    EXPECT_FALSE(voice.SetVolume(1));
    EXPECT_FALSE(voice.SetVolume(-10001));
    EXPECT_EQ(voice.GetVolume(), -300);
    EXPECT_TRUE(voice.SetPan(-5000));
    EXPECT_FALSE(voice.SetPan(10001));
    EXPECT_FALSE(voice.SetPan(-10001));
    EXPECT_EQ(voice.GetPan(), -5000);
    EXPECT_TRUE(voice.SetFrequency(100));
    EXPECT_FALSE(voice.SetFrequency(99));
    EXPECT_FALSE(voice.SetFrequency(200001));
    EXPECT_EQ(voice.GetFrequency(), 100u);
}

TEST_F(MixerTest, EightBitStereoSamplesAreCentredAndKeepTheirSides)
{
    // Unsigned 8-bit is centred by subtracting 128 and widened by a shift of 8: 0 to -32768, 255
    // to 32512, 129 to 256, 200 to 18432, 56 to -18432. The pairs stay left/right, and the fourth
    // pulled frame is past the sound's three, so it is silent.
    Voice voice = mMixer->CreateVoice(Sound8({0, 255, 128, 129, 200, 56}, 2));
    voice.Play(false);
    std::vector<int16_t> out = Pull(4);
    EXPECT_EQ(out, (std::vector<int16_t>{-32768, 32512, 0, 256, 18432, -18432, 0, 0}));
}

TEST_F(MixerTest, PitchReadsTheSoundFasterOrSlowerWithLinearSteps)
{
    // A linear ramp makes interpolated values easy to predict: a position half-way between frames
    // k and k+1 reads 1000*k + 500.
    const std::vector<int16_t> ramp = {0, 1000, 2000, 3000, 4000, 5000, 6000, 7000};
    {
        // A 22050 Hz sound, or any sound at half the output rate: every
        // second output frame lies half-way between two of its frames.
        Voice voice = mMixer->CreateVoice(Sound16(ramp, 1, 22050));
        voice.Play(false);
        // At a step of 0.5 output frame i reads position i/2, giving 0, 500, 1000, ... 2500.
        std::vector<int16_t> out = Pull(6);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(out[size_t(i) * 2], 500 * i) << i;
    }
    {
        // Twice the output rate: every second frame.
        Voice voice = mMixer->CreateVoice(Sound16(ramp, 1, 44100));
        // 88200 against a 44100 sound is a step of 2: positions 0, 2, 4 and 6, then position 8
        // lies past the last frame and the voice ends.
        ASSERT_TRUE(voice.SetFrequency(88200));
        voice.Play(false);
        std::vector<int16_t> out = Pull(6);
        const int expected[] = {0, 2000, 4000, 6000, 0, 0};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(out[size_t(i) * 2], expected[i]) << i;
        EXPECT_FALSE(voice.IsPlaying()) << "it ran out after four frames";
    }
}

TEST_F(MixerTest, ALoopGoesOnAcrossTheEndAndAOneShotStops)
{
    // A three-frame loop read for eight frames wraps after frames 3 and 6.
    const std::vector<int16_t> samples = {100, 200, 300};
    Voice looping = mMixer->CreateVoice(Sound16(samples, 1));
    looping.Play(true);
    std::vector<int16_t> out = Pull(8);
    const int loop[] = {100, 200, 300, 100, 200, 300, 100, 200};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[size_t(i) * 2], loop[i]) << i;
    EXPECT_TRUE(looping.IsPlaying());

    // The same sound once: its frames, then silence, and it reports stopped.
    looping.Play(false);
    // Play starts again at the first frame, although the loop had stopped two frames into its
    // third pass.
    out = Pull(5);
    const int once[] = {100, 200, 300, 0, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(out[size_t(i) * 2], once[i]) << i;
    EXPECT_FALSE(looping.IsPlaying());
}

// Frames 1 and 2 play, the pause gives silence and keeps the place so resuming gives 3; Stop then
// Resume gives 1 again.
TEST_F(MixerTest, StopRewindsWhilePauseKeepsThePlace)
{
    Voice voice = mMixer->CreateVoice(Sound16({1, 2, 3, 4, 5, 6}, 1));
    voice.Play(false);
    Pull(2);
    voice.Pause();
    EXPECT_FALSE(voice.IsPlaying());
    EXPECT_EQ(Pull(1)[0], 0);
    voice.Resume();
    EXPECT_EQ(Pull(1)[0], 3);
    voice.Stop();
    voice.Resume();
    EXPECT_EQ(Pull(1)[0], 1) << "a stop rewinds";
    voice.Play(false);
    EXPECT_TRUE(voice.IsPlaying()) << "status follows the command at once, before any render";
    // Play starts over from the first frame, though the Resume just before had already played it.
    EXPECT_EQ(Pull(1)[0], 1);
}

// Two voices at 30000 sum to 60000 and clamp to 32767, -60000 clamps to -32768, and 100 + 100
// stays 200; the clamp is applied to the sum, not to each voice.
TEST_F(MixerTest, VoicesAddUpAndTheSumIsClampedAtTheEnd)
{
    Voice a = mMixer->CreateVoice(Sound16({30000, -30000, 100}, 1));
    Voice b = mMixer->CreateVoice(Sound16({30000, -30000, 100}, 1));
    a.Play(false);
    b.Play(false);
    std::vector<int16_t> out = Pull(3);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[2], -32768);
    EXPECT_EQ(out[4], 200);
    mMixer->SetMasterGain(0.5f);
    // Both one-shots ended after their three frames, so they are started again before the second
    // pull.
    a.Play(false);
    b.Play(false);
    // (100 + 100) * 0.5 = 100.
    EXPECT_EQ(Pull(3)[4], 100) << "the master gain scales the sum";
}

// Fills every slot with handles to one shared sound. A handle converts to false when no slot was
// free, and destroying a handle gives its slot back.
TEST_F(MixerTest, TheVoiceTableHasALimitAndFreedVoicesComeBack)
{
    auto sound = Sound16({1, 2}, 1);
    std::vector<Voice> voices;
    for (int i = 0; i < Mixer::kMaxVoices; ++i) {
        voices.push_back(mMixer->CreateVoice(sound));
        ASSERT_TRUE(voices.back()) << i;
    }
    EXPECT_FALSE(mMixer->CreateVoice(sound));
    voices.pop_back();
    // The voice made here is a temporary, destroyed at the end of this statement.
    EXPECT_TRUE(mMixer->CreateVoice(sound)) << "no render was running: the slot is free at once";
    voices.clear();
    // Once every handle is gone the local sound is its only owner, so no slot keeps a reference.
    EXPECT_EQ(sound.use_count(), 1) << "the mixer let go of the shared sound";
}

TEST_F(MixerTest, VoicesComeAndGoWhileAnotherThreadRenders)
{
    // The sanitizers see a sound freed under a running render.
    std::atomic<bool> done{false};
    // Renders 256 stereo frames per pull in a loop until the main thread sets done.
    std::thread audio([&] {
        std::vector<int16_t> out(256 * 2);
        while (!done.load())
            mOutput.Pull(out.data(), 256);
    });
    for (int round = 0; round < 2000; ++round) {
        // Lengths run from 64 to 113 frames and every sample holds the round number, so sounds
        // differ in size from round to round.
        std::vector<int16_t> samples(64 + round % 50, int16_t(round));
        // Mono and stereo alternate.
        Voice voice = mMixer->CreateVoice(Sound16(samples, round % 2 + 1));
        ASSERT_TRUE(voice);
        // round % 21 runs 0..20, giving pans from -10000 to 10000 in steps of 1000, all inside the
        // accepted range.
        voice.SetPan((round % 21 - 10) * 1000);
        // Every third voice loops and every fifth is stopped; each voice is destroyed at the end
        // of its round while the other thread may be rendering it.
        voice.Play(round % 3 == 0);
        if (round % 5 == 0)
            voice.Stop();
    }
    done = true;
    audio.join();
    // After the render thread has joined, no voice of the 2000 rounds is still counted.
    EXPECT_EQ(mMixer->CountVoices(), 0);
}

TEST_F(MixerTest, AStreamPlaysWhatItsProducerWroteAndStopsAtItsEnd)
{
    // The stream hands frames from a producer to the mixer: a start is asked for, served under an
    // epoch, then filled by Write.
    auto stream = std::make_shared<StreamBuffer>(44100, 16);
    Voice voice = mMixer->CreateVoice(stream);
    voice.Play(false);
    // Before RequestRestart the voice reads nothing, so playing it only gives silence.
    EXPECT_EQ(Pull(2), std::vector<int16_t>(4, 0)) << "silent until a start was asked for and served";
    EXPECT_FALSE(stream->IsLive()) << "never started: its producer may sleep";

    // The handshake runs in order: RequestRestart, PendingRestart to learn the epoch and start
    // frame, BeginEpoch with that epoch, then Write.
    stream->RequestRestart(0);
    EXPECT_TRUE(stream->IsLive()) << "a start waits to be served";
    uint32_t epoch;
    uint64_t frame;
    ASSERT_TRUE(stream->PendingRestart(epoch, frame));
    EXPECT_EQ(frame, 0u);
    stream->BeginEpoch(epoch);
    const int16_t first[] = {10, -10, 20, -20, 30, -30};
    EXPECT_EQ(stream->Write(first, 3), 3u);
    EXPECT_EQ(stream->BufferedFrames(), 3u);
    EXPECT_TRUE(stream->IsLive());
    // Of the three written frames the first two come out after two silent frames; the third, (30,
    // -30), stays buffered because the reader trails by two.
    std::vector<int16_t> out = Pull(4);
    // The reader runs two frames behind, so that it can blend.
    EXPECT_EQ(out, (std::vector<int16_t>{0, 0, 0, 0, 10, -10, 20, -20}));
    EXPECT_TRUE(voice.IsPlaying()) << "a producer that lags leaves a gap, not an end";

    // A restart: what was buffered before it is dropped, and nothing plays
    // until the producer has served it.
    const int16_t stale[] = {99, 99, 99, 99};
    // Two frames written before the restart, so they belong to the old epoch.
    stream->Write(stale, 2);
    stream->RequestRestart(500);
    // The restart is asked for but not yet served, so the reader gives silence.
    EXPECT_EQ(Pull(2), std::vector<int16_t>(4, 0));
    ASSERT_TRUE(stream->PendingRestart(epoch, frame));
    // The start frame given to RequestRestart reaches the producer unchanged.
    EXPECT_EQ(frame, 500u);
    stream->BeginEpoch(epoch);
    const int16_t second[] = {7, 8};
    // One stereo frame, (7, 8).
    stream->Write(second, 1);
    stream->MarkEnded();
    EXPECT_FALSE(stream->IsLive()) << "ended: nothing more to decode until the next start";
    // Two frames of lag, the one frame of the new epoch, then silence; neither the 99s nor the
    // leftover (30, -30) appear.
    out = Pull(4);
    EXPECT_EQ(out, (std::vector<int16_t>{0, 0, 0, 0, 7, 8, 0, 0})) << "the stale frames are never heard";
    EXPECT_FALSE(voice.IsPlaying()) << "ended once everything of the epoch was heard";
}

TEST_F(MixerTest, AFullStreamTakesNoMoreThanItsCapacity)
{
    // The asked-for size is rounded up: 100 gives a capacity of 128.
    StreamBuffer stream(44100, 100);
    EXPECT_EQ(stream.Capacity(), 128u);
    std::vector<int16_t> frames(300 * 2, 1);
    stream.RequestRestart(0);
    uint32_t epoch;
    uint64_t frame;
    stream.PendingRestart(epoch, frame);
    stream.BeginEpoch(epoch);
    // Write accepts only what fits and returns that count: 128 of 300.
    EXPECT_EQ(stream.Write(frames.data(), 300), 128u);
    EXPECT_EQ(stream.FreeFrames(), 0u);
    EXPECT_FALSE(stream.WantsData());
}

TEST(AudioSystemTest, TheDeviceIsSharedWhileOpenAndCarriesTheOutputVolume)
{
    HeadlessBackend backend;
    AudioSystem audio(backend);
    // Set before any device exists; 32767 of the 65535 range gives a master gain of about 0.5 when
    // the device opens.
    audio.SetOutputVolume(32767);
    std::shared_ptr<AudioDevice> first = audio.OpenDevice();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->GetNullOutput(), nullptr) << "the headless backend's output is the null one";
    EXPECT_NEAR(first->GetMixer().GetMasterGain(), 0.5f, 1e-4);
    // While a device is held, another open returns the same one.
    EXPECT_EQ(audio.OpenDevice(), first);
    // 70000 is clamped to 65535, giving a gain of 1.0 on the device already open.
    audio.SetOutputVolume(70000);
    EXPECT_EQ(audio.GetOutputVolume(), 65535u);
    EXPECT_FLOAT_EQ(first->GetMixer().GetMasterGain(), 1.0f);
    // A weak reference shows whether anything still owns the mixer once the last device pointer is
    // dropped.
    std::weak_ptr<Mixer> mixer = first->SharedMixer();
    first.reset();
    EXPECT_TRUE(mixer.expired()) << "the last holder closed the device";
    // After the close, a new open succeeds.
    EXPECT_NE(audio.OpenDevice(), nullptr);
}

} // namespace
} // namespace Jorl::Platform
