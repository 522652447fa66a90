// The sound manager without a device: ids, instance slots, attenuation.
#include "engine/platform/system/Time.h"
#include "engine/sound/DSoundManager.h"
#include "engine/sound/MusicInterface.h"

#include <gtest/gtest.h>

namespace Jorl {
namespace {

// Ids 0 to 1023 are accepted and 1024 is the first refused; without a device, loading still
// answers true for an accepted id but nothing counts as loaded.
TEST(SilentSoundTest, IdsAboveTheTableAreRefused)
{
    DSoundManager sound(Platform::kNoWindow, false);
    EXPECT_FALSE(sound.IsInitialized());
    EXPECT_TRUE(sound.LoadSound(1023, "data/sound/x"));
    EXPECT_FALSE(sound.LoadSound(1024, "data/sound/x"));
    EXPECT_TRUE(sound.SetBaseVolume(1023, 0.5));
    EXPECT_FALSE(sound.SetBaseVolume(1024, 0.5));
    EXPECT_FALSE(sound.SetBasePan(1024, 10));
    EXPECT_EQ(sound.CreateSoundInstance(1024), nullptr);
    EXPECT_EQ(sound.CountLoadedSounds(), 0) << "nothing is loaded without a device";
    EXPECT_EQ(sound.GetFreeSoundId(), 0);
}

TEST(SilentSoundTest, ThirtyTwoInstancesAtMostAndAReleasedSlotIsReusedAtOnce)
{
    // The scoped virtual clock stands in for the platform clock while the test runs, so instance
    // timing does not follow real time.
    Platform::VirtualClock clock;
    Platform::ScopedClock scope(clock);
    DSoundManager sound(Platform::kNoWindow, false);
    SoundInstance* instances[32];
    for (SoundInstance*& instance : instances) {
        instance = sound.CreateSoundInstance(3);
        ASSERT_NE(instance, nullptr);
        EXPECT_FALSE(instance->Play(false, false)) << "silent";
    }
    // A 33rd instance is refused until one of the 32 is released, and then the freed slot serves
    // the next request.
    EXPECT_EQ(sound.CreateSoundInstance(3), nullptr);
    instances[5]->Release();
    EXPECT_NE(sound.CreateSoundInstance(3), nullptr);
}

TEST(SilentSoundTest, FinishedAutoReleaseInstancesAreReclaimed)
{
    Platform::VirtualClock clock;
    Platform::ScopedClock scope(clock);
    DSoundManager sound(Platform::kNoWindow, false);
    for (int i = 0; i < 32; ++i)
        sound.CreateSoundInstance(1)->Play(false, true);
    EXPECT_NE(sound.CreateSoundInstance(1), nullptr) << "a stopped auto-release instance frees its slot";
}

TEST(SilentSoundTest, VolumesBecomeAttenuation)
{
    struct Case {
        double volume;
        int decibels;
    } cases[] = {{1.0, 0}, {0.85, -146}, {0.5, -605}, {0.1, -1682}, {0.05, -1956}, {0.044, -1994},
                 {0.043, -10000}, {0.0, -10000}};
    for (const Case& c : cases)
        EXPECT_EQ(DSoundManager::VolumeToDecibels(c.volume), c.decibels) << c.volume;
}

TEST(SilentSoundTest, TheSilentMusicInterfaceAnswersFalse)
{
    // The base interface does nothing: it loads nothing, and playing an id leaves it not playing.
    MusicInterface music;
    EXPECT_FALSE(music.LoadMusic(1, "data/music/a.ogg"));
    music.PlayMusic(1, 0, false);
    EXPECT_FALSE(music.IsPlaying(1));
}

} // namespace
} // namespace Jorl
