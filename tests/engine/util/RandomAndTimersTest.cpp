/*
 * Tests the random generator against the standard library's Mersenne twister, its range helpers
 * and the seeded global shortcuts. It then tests the performance timer and the profiler. Both of
 * these are timed on a virtual clock that a scoped clock installs for the test's length, so every
 * elapsed millisecond is exact.
 */
#include "engine/platform/system/Time.h"
#include "engine/util/MersenneTwister.h"
#include "engine/util/PerfTimer.h"
#include "engine/util/Profiler.h"

#include <gtest/gtest.h>

#include <random>

using namespace Jorl;

TEST(RandomTest, MatchesReferenceWithTopBitCleared)
{
    for (uint32_t seed : {4357u, 1u, 5489u, 0xDEADBEEFu}) {
        MersenneTwister ours(seed);
        std::mt19937 reference(seed);
        for (int i = 0; i < 2000; ++i) // crosses several regenerations
            ASSERT_EQ(ours.Next(), uint32_t(reference()) & 0x7FFFFFFFu) << "seed " << seed << " draw " << i;
    }
    MersenneTwister zero(0), def;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(zero.Next(), def.Next()); // seed 0 means 4357
}

TEST(RandomTest, RangesAndShortcuts)
{
    MersenneTwister m(7);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_LE(m.Next(), 2147483647u);
        // NextInt(1) can only give 0, and NextFloat(2) stays within 0..2 inclusive.
        EXPECT_EQ(m.NextInt(1), 0u);
        float f = m.NextFloat(2.0f);
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 2.0f);
    }
    // Reseeding the shared generator with the same value repeats the same draw, and RandomInt(0)
    // gives 0.
    SeedRandom(99);
    int a = RandomInt(1000);
    SeedRandom(99);
    EXPECT_EQ(RandomInt(1000), a);
    EXPECT_EQ(RandomInt(0), 0);
}

TEST(PerfTimerTest, MeasuresOnTheVirtualClock)
{
    Platform::VirtualClock clock;
    Platform::ScopedClock scoped(clock);
    PerfTimer t;
    EXPECT_EQ(t.GetDuration(), 0.0); // never started
    t.Start();
    clock.AdvanceMilliseconds(25);
    EXPECT_DOUBLE_EQ(t.GetDuration(), 25.0);
    clock.AdvanceNanoseconds(500'000);
    // After Stop the duration is frozen at 25 ms plus 500000 ns, that is 25.5 ms; the later 100 ms
    // is not counted.
    t.Stop();
    clock.AdvanceMilliseconds(100);
    EXPECT_DOUBLE_EQ(t.GetDuration(), 25.5);
    EXPECT_FALSE(t.IsRunning());
}

// Nested begins of one section count only from the outermost begin to its matching end: 10 + 10 +
// 10 = 30 ms of the 40 ms total, 75%. The nested begin still adds a call, so the average is 30 / 2
// = 15 while the longest is the whole 30.
TEST(ProfilerTest, NestedSectionsCountOutermostTime)
{
    Platform::VirtualClock clock;
    Platform::ScopedClock scoped(clock);
    ProfilerStart(false);
    EXPECT_TRUE(ProfilerIsEnabled());
    ProfilerAddEvent("Draw", true);
    clock.AdvanceMilliseconds(10);
    ProfilerAddEvent("draw", true); // same section, ASCII case ignored
    clock.AdvanceMilliseconds(10);
    ProfilerAddEvent("Draw", false);
    clock.AdvanceMilliseconds(10);
    ProfilerAddEvent("Draw", false);
    ProfilerAddEvent("Unknown", false); // an end without a begin is ignored
    ProfilerAddEvent("Open", true);     // still open at the stop: no time
    clock.AdvanceMilliseconds(10);
    ProfilerStop();
    EXPECT_FALSE(ProfilerIsEnabled());
    EXPECT_EQ(ProfilerGetResults(), "Total Time: 40.00\n"
                                    "Draw (2 calls, %75.00 time): 30.00 (15.00 avg, 30.00 longest)\n"
                                    "Open (1 calls, %0.00 time): 0.00 (0.00 avg, 0.00 longest)\n");

    // Starting with true leaves the profiler disabled, so the report holds only the total time.
    ProfilerStart(true);
    EXPECT_FALSE(ProfilerIsEnabled());
    clock.AdvanceMilliseconds(5);
    ProfilerStop();
    EXPECT_EQ(ProfilerGetResults(), "Total Time: 5.00\n");

    // ProfilerExclude(false) returns false here and raises the count to 1; two calls with true
    // bring it to 0, not below.
    EXPECT_FALSE(ProfilerExclude(false));
    EXPECT_EQ(ProfilerExclusionCount(), 1);
    ProfilerExclude(true);
    ProfilerExclude(true);
    EXPECT_EQ(ProfilerExclusionCount(), 0);
}
