// The sound manager with a device: the null output renders what its
// instances play, so volumes, pans, pitches and slots are read back as
// samples.
#include "SoundTestSupport.h"

#include "engine/platform/audio/Mixer.h"
#include "engine/platform/audio/NullAudioOutput.h"
#include "engine/platform/audio/PcmBuffer.h"
#include "engine/platform/system/Time.h"
#include "engine/sound/DSoundManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace Jorl {
namespace {

using namespace SoundTest;

// A constant 16-bit mono sound at 44100 Hz.
std::string Constant(int16_t value, int frames) { return PcmWav(1, 16, 44100, Bytes16(std::vector<int16_t>(size_t(frames), value))); }

// Members are built in declaration order and destroyed in reverse. So the manager is made after
// mScope has installed the virtual clock, and it is destroyed before the clock scope and the
// temporary folder go away.
class DSoundManagerTest : public ::testing::Test {
protected:
    // Writes "<folder>/<name><extension>" and answers "<folder>/<name>".
    std::string File(const std::string& name, const std::string& extension, const std::string& bytes)
    {
        // The file is written with the extension, but the answer drops it. LoadSound is given the
        // bare name and finds the file by trying extensions, as the reader-order test shows.
        Platform::Testing::WriteWholeFile(mFolder / (name + extension), bytes);
        return mFolder / name;
    }
    // Pull answers two interleaved samples per frame, left then right. So Pull(4)[2] and [3] are
    // the second frame's channels, and Pull(100)[198] is the left sample of frame 99.
    std::vector<int16_t> Pull(int frames) { return mSound->GetDevice()->GetNullOutput()->Pull(frames); }

    Host mHost;
    Platform::Testing::TempFolder mFolder;
    Platform::VirtualClock mClock;
    Platform::ScopedClock mScope{mClock};
    std::unique_ptr<DSoundManager> mSound = std::make_unique<DSoundManager>(Platform::WindowHandle(1), false);
};

TEST_F(DSoundManagerTest, AWindowAndAHostGiveADeviceAndNoWindowNone)
{
    EXPECT_TRUE(mSound->IsInitialized());
    ASSERT_NE(mSound->GetDevice()->GetNullOutput(), nullptr);
    DSoundManager silent(Platform::kNoWindow, false);
    EXPECT_FALSE(silent.IsInitialized());
}

// Each case writes its files under one base name, and the rate of the loaded sound shows which
// file was read. The four-byte wav fails and the au after it loads at 8000 Hz. With the flag, the
// .mp3 file, which holds wav bytes at 11025 Hz, is taken before the 22050 Hz ogg.
TEST_F(DSoundManagerTest, TheReadersAreTriedInTheirOrder)
{
    const std::string wav = PcmWav(1, 8, 11025, "abcd");
    const std::string ogg = Ogg(Tone(2000, 1, 22050, 300, 5000), 1, 22050);
    const std::string au = Au(2, 8000, 1, "abcd");
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, std::string>> files;
        bool useFMod;
        uint32_t rate; // of the sound loaded; 0 when none is
    } cases[] = {
        {"wav before ogg", {{".wav", wav}, {".ogg", ogg}}, false, 11025},
        {"ogg before au", {{".ogg", ogg}, {".au", au}}, false, 22050},
        {"au alone", {{".au", au}}, false, 8000},
        {"a broken wav falls through", {{".wav", "RIFF"}, {".au", au}}, false, 8000},
        {"mp3 only with the flag", {{".mp3", wav}}, false, 0},
        {"mp3 with the flag", {{".mp3", wav}, {".ogg", ogg}}, true, 11025},
        {"an encoding no reader takes", {{".au", Au(3, 8000, 1, "abcd")}}, false, 0},
    };
    // n gives each case its own base name. All cases share one folder, so without it a file left
    // by an earlier case under another extension would be found.
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets a fresh manager, so id 7 starts empty and the useFMod flag can differ
        // from case to case.
        DSoundManager sound(Platform::WindowHandle(1), c.useFMod);
        std::string name;
        for (const auto& [extension, bytes] : c.files)
            name = File("case" + std::to_string(n), extension, bytes);
        ++n;
        EXPECT_EQ(sound.LoadSound(7, name), c.rate != 0) << c.what;
        EXPECT_EQ(sound.mFileNames[7], name) << c.what << ": the name is kept either way";
        if (c.rate != 0) {
            ASSERT_NE(sound.GetSound(7), nullptr) << c.what;
            EXPECT_EQ(sound.GetSound(7)->Format().rate, c.rate) << c.what;
            EXPECT_EQ(sound.mDataSizes[7], sound.GetSound(7)->ByteCount()) << c.what;
        } else {
            EXPECT_EQ(sound.CountLoadedSounds(), 0) << c.what;
        }
    }
}

// The expected level is VolumeToDecibels of the product of the base, instance and manager volumes.
// A positive pan lowers only the left channel by its value, and a negative pan lowers only the
// right. Base -600 with pan 600 sums to 0, so both channels are at full level. Base 5000 with pan
// 6000 sums to 11000, which is out of range, so the left channel drops by 5000.
TEST_F(DSoundManagerTest, InstancesPlayAtTheirVolumeAndPanInHundredthsOfADecibel)
{
    const std::string name = File("tone", ".wav", Constant(10000, 64));
    ASSERT_TRUE(mSound->LoadSound(3, name));
    struct Case {
        double baseVolume, volume, effect;
        int basePan, pan;
    } cases[] = {
        {1.0, 1.0, 1.0, 0, 0},    {1.0, 0.5, 1.0, 0, 0},       {0.5, 0.5, 1.0, 0, 0},     {1.0, 0.5, 0.5, 0, 0},
        {1.0, 0.0, 1.0, 0, 0},    {1.0, 1.0, 1.0, -600, 0},    {1.0, 1.0, 1.0, -600, 600}, {1.0, 1.0, 1.0, 0, 10000},
        {1.0, 0.7, 1.0, 0, -2500}, {1.0, 1.0, 1.0, 5000, 6000}, // out of range: the base pan stays
    };
    for (const Case& c : cases) {
        mSound->SetVolume(c.effect);
        mSound->SetBaseVolume(3, c.baseVolume);
        mSound->SetBasePan(3, c.basePan);
        SoundInstance* instance = mSound->CreateSoundInstance(3);
        ASSERT_NE(instance, nullptr);
        instance->SetVolume(c.volume);
        instance->SetPan(c.pan);
        ASSERT_TRUE(instance->Play(false, false));
        EXPECT_TRUE(instance->IsPlaying());
        std::vector<int16_t> out = Pull(4);
        const int volume = DSoundManager::VolumeToDecibels(c.baseVolume * c.volume * c.effect);
        // A pan out of range is refused; the last one taken stays.
        int pan = c.basePan + c.pan;
        if (pan < -10000 || pan > 10000)
            pan = c.basePan;
        const int left = volume - (pan > 0 ? pan : 0);
        const int right = volume + (pan < 0 ? pan : 0);
        EXPECT_NEAR(out[2], AudioTest::Attenuated(10000, left), 1) << c.volume << " " << c.pan;
        EXPECT_NEAR(out[3], AudioTest::Attenuated(10000, right), 1) << c.volume << " " << c.pan;
        // The release is needed because the 64-frame sound is only 4 frames in. A kept instance
        // would still be playing and would add to the next case's samples.
        instance->Release();
    }
}

// The frequency is the sound's 44100 Hz times 2^(steps/12), truncated and held within 100 to
// 100000 Hz. One step gives 46722; -120 steps would be about 43 and reads 100; 100 steps reads
// 100000.
TEST_F(DSoundManagerTest, PitchIsInSemitonesFromTheSoundsOwnRate)
{
    std::vector<int16_t> ramp;
    for (int i = 0; i < 16; ++i)
        ramp.push_back(int16_t(i * 1000));
    ASSERT_TRUE(mSound->LoadSound(1, File("ramp", ".wav", PcmWav(1, 16, 44100, Bytes16(ramp)))));
    auto* instance = static_cast<DSoundInstance*>(mSound->CreateSoundInstance(1));
    ASSERT_NE(instance, nullptr);
    struct Case {
        double steps;
        uint32_t hz;
    } cases[] = {
        {12, 88200}, {-12, 22049}, {-12, 22049}, // truncated, and never added up
        {0, 44100},  {1, 46722},   {-120, 100},  {100, 100000},
    };
    for (const Case& c : cases) {
        instance->SetPitch(c.steps);
        EXPECT_EQ(instance->GetVoice().GetFrequency(), c.hz) << c.steps;
    }
    // Half the rate: every second output frame lies between two of the sound's.
    instance->SetPitch(-12);
    instance->Play(false, false);
    std::vector<int16_t> out = Pull(5);
    // At output frame i the voice reads position i/2 of the ramp. So frame 3 lies halfway between
    // 1000 and 2000 and reads about 1500.
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(out[size_t(i) * 2], 500 * i, 2);
}

// Each of the 32 looping instances adds 100, so the first frame sums to 3200. After slot 5 is
// released, its replacement has not been played yet, which leaves 31 sounding and gives 3100.
TEST_F(DSoundManagerTest, ThirtyTwoInstancesPlayTogetherAndTheThirtyThirdIsRefused)
{
    ASSERT_TRUE(mSound->LoadSound(2, File("hum", ".wav", Constant(100, 1000))));
    SoundInstance* instances[32];
    for (SoundInstance*& instance : instances) {
        instance = mSound->CreateSoundInstance(2);
        ASSERT_NE(instance, nullptr);
        instance->Play(true, false);
    }
    EXPECT_EQ(Pull(1)[0], 3200) << "all 32 sound at once";
    EXPECT_EQ(mSound->CreateSoundInstance(2), nullptr);
    instances[5]->Release();
    SoundInstance* again = mSound->CreateSoundInstance(2);
    ASSERT_NE(again, nullptr) << "a released slot is taken at once, without the timed sweep";
    EXPECT_EQ(mSound->mInstances[5], again);
    EXPECT_EQ(Pull(1)[0], 3100);
}

// The 10-frame sound ends within the 20 pulled frames, yet the table stays full until the clock
// moves on by over a second. The next CreateSoundInstance then frees the 31 finished auto-release
// slots. That leaves the kept instance in slot 0 plus the new one.
TEST_F(DSoundManagerTest, FinishedAutoReleaseInstancesAreReclaimedAndOthersStay)
{
    ASSERT_TRUE(mSound->LoadSound(4, File("blip", ".wav", Constant(100, 10))));
    SoundInstance* kept = mSound->CreateSoundInstance(4);
    kept->Play(false, false);
    for (int i = 1; i < 32; ++i)
        mSound->CreateSoundInstance(4)->Play(false, true);
    EXPECT_EQ(mSound->CreateSoundInstance(4), nullptr) << "all still playing";
    Pull(20);
    EXPECT_FALSE(kept->IsPlaying());

    // The timed sweep deletes every finished auto-release instance; the one
    // played without auto-release waits for its owner.
    mClock.AdvanceMilliseconds(1001);
    ASSERT_NE(mSound->CreateSoundInstance(4), nullptr);
    int occupied = 0;
    for (SoundInstance* instance : mSound->mInstances)
        occupied += instance ? 1 : 0;
    EXPECT_EQ(occupied, 2);
    EXPECT_EQ(mSound->mInstances[0], kept);
}

// Both loops stop and the output falls silent. The auto-release flag set by Play survives the
// stop, so that instance ends up released while the owned one does not.
TEST_F(DSoundManagerTest, StopAllSoundsKeepsEachAutoReleaseFlag)
{
    ASSERT_TRUE(mSound->LoadSound(4, File("loop", ".wav", Constant(100, 10))));
    auto* once = static_cast<DSoundInstance*>(mSound->CreateSoundInstance(4));
    auto* owned = static_cast<DSoundInstance*>(mSound->CreateSoundInstance(4));
    once->Play(true, true);
    owned->Play(true, false);
    mSound->StopAllSounds();
    EXPECT_FALSE(once->IsPlaying());
    EXPECT_FALSE(owned->IsPlaying());
    EXPECT_EQ(Pull(1)[0], 0);
    EXPECT_TRUE(once->mAutoRelease);
    EXPECT_TRUE(once->IsReleased()) << "reclaimed afterwards";
    EXPECT_FALSE(owned->IsReleased());
}

// The looping instance keeps playing after its sound is released. Frame 99 lies past the 50-frame
// sound, so the 300 read there comes from the loop's second pass.
TEST_F(DSoundManagerTest, AReleasedSoundPlaysOnInItsInstances)
{
    ASSERT_TRUE(mSound->LoadSound(9, File("drone", ".wav", Constant(300, 50))));
    SoundInstance* instance = mSound->CreateSoundInstance(9);
    instance->Play(true, false);
    mSound->ReleaseSound(9);
    EXPECT_EQ(mSound->CountLoadedSounds(), 0);
    EXPECT_EQ(mSound->GetFreeSoundId(), 0);
    EXPECT_TRUE(mSound->mFileNames[9].empty());
    EXPECT_EQ(mSound->CreateSoundInstance(9), nullptr) << "an id without a sound makes no instance";
    EXPECT_EQ(Pull(100)[198], 300) << "the instance keeps its share of the samples";
}

// FindOrLoadSound takes ids from 1023 downwards and matches by file name. A missing file answers
// -1, but its name stays in 1021, so asking again finds that id. Id 1024 is past the range:
// loading, base volume, base pan and new instances all refuse it.
TEST_F(DSoundManagerTest, IdsFindingAndReplacing)
{
    const std::string a = File("a", ".wav", Constant(1, 4));
    const std::string b = File("b", ".au", Au(2, 8000, 1, "abcd"));
    EXPECT_EQ(mSound->FindOrLoadSound(a), 1023);
    EXPECT_EQ(mSound->FindOrLoadSound(a), 1023) << "found by name, not loaded again";
    EXPECT_EQ(mSound->FindOrLoadSound(b), 1022);
    EXPECT_EQ(mSound->CountLoadedSounds(), 2);
    EXPECT_EQ(mSound->FindOrLoadSound(mFolder / "missing"), -1);
    EXPECT_EQ(mSound->FindOrLoadSound(mFolder / "missing"), 1021) << "a failed load keeps its name";

    ASSERT_TRUE(mSound->LoadSound(1023, b));
    EXPECT_EQ(mSound->GetSound(1023)->Format().rate, 8000u) << "loading into a used id replaces the sound";
    EXPECT_FALSE(mSound->LoadSound(1024, a));
    EXPECT_TRUE(mSound->SetBaseVolume(1023, 0.5));
    EXPECT_FALSE(mSound->SetBaseVolume(1024, 0.5));
    EXPECT_TRUE(mSound->SetBasePan(1023, 100));
    EXPECT_FALSE(mSound->SetBasePan(1024, 100));
    EXPECT_NE(mSound->CreateSoundInstance(1023), nullptr);
    EXPECT_EQ(mSound->CreateSoundInstance(1024), nullptr);
}

// Half the master volume halves the 10000 sample to 5000. The getter gives back only about 0.5,
// while 1.0 reads back exactly.
TEST_F(DSoundManagerTest, TheMasterVolumeIsTheWholeOutputsVolume)
{
    ASSERT_TRUE(mSound->LoadSound(0, File("m", ".wav", Constant(10000, 8))));
    mSound->SetMasterVolume(0.5);
    EXPECT_NEAR(mSound->GetMasterVolume(), 0.5, 1e-4);
    mSound->CreateSoundInstance(0)->Play(false, true);
    EXPECT_NEAR(Pull(1)[0], 5000, 1);
    mSound->SetMasterVolume(1.0);
    EXPECT_DOUBLE_EQ(mSound->GetMasterVolume(), 1.0);
}

TEST(DSoundManagerDeathTest, RunningOutOfVoicesEndsTheProgramWithAFailureCode)
{
    Host host;
    Platform::Testing::TempFolder folder;
    Platform::Testing::WriteWholeFile(folder / "s.wav", Constant(1, 4));
    auto exhaust = [&] {
        // Every manager shares the one device; together they want more
        // voices than the mixer has.
        std::vector<std::unique_ptr<DSoundManager>> managers;
        // The loop goes on while m * kMaxInstances is at most kMaxVoices, so the managers built
        // ask for more voices in all than the mixer has. The process must then end with
        // EXIT_FAILURE and print the matched message.
        for (int m = 0; m * SoundManager::kMaxInstances <= Platform::Mixer::kMaxVoices; ++m) {
            managers.push_back(std::make_unique<DSoundManager>(Platform::WindowHandle(1), false));
            managers.back()->LoadSound(0, folder / "s");
            for (int i = 0; i < SoundManager::kMaxInstances; ++i)
                managers.back()->CreateSoundInstance(0);
        }
    };
    EXPECT_EXIT(exhaust(), ::testing::ExitedWithCode(EXIT_FAILURE), "Hey: DSERR_OUTOFMEMORY");
}

} // namespace
} // namespace Jorl
