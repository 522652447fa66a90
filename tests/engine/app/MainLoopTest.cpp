// The frame pacer on the virtual clock: update rate, catch-up cap, updates
// between draws, a screen at rest, refresh-locked pacing, the too-fast test,
// presents while loading, and the loop step's nesting.
#include "TestApp.h"

#include "engine/widget/WidgetManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Jorl {
namespace {

using Platform::ScopedClock;
using Platform::VirtualClock;
using Testing::CountingWidget;
using Testing::ScopedHomes;
using Testing::TestApp;

class MainLoopTest : public testing::Test {
protected:
    MainLoopTest() : mScope(mClock)
    {
        mApp.Init();
        mApp.mWidgetManager->AddWidget(&mWidget);
        mWidget.Resize(0, 0, 100, 100);
        mApp.ResetFrameTiming(false);
    }
    ~MainLoopTest() override { mApp.mWidgetManager->RemoveWidget(&mWidget); }

    uint32_t Now() const { return Platform::GetMultimediaTime(); }

    // Loop steps until the virtual clock has moved on by `ms`.
    void RunFor(uint32_t ms)
    {
        uint32_t end = Now() + ms;
        for (int guard = 0; int32_t(Now() - end) < 0 && guard < 1'000'000; ++guard)
            mApp.LoopStep(nullptr);
    }

    // The largest number of updates between two presents.
    int MostUpdatesBetweenPresents() const
    {
        int most = 0;
        for (size_t i = 1; i < mApp.mPresentUpdates.size(); ++i)
            most = std::max(most, mApp.mPresentUpdates[i] - mApp.mPresentUpdates[i - 1]);
        return most;
    }

    VirtualClock mClock;
    ScopedClock mScope;
    ScopedHomes mHomes;
    TestApp mApp;
    CountingWidget mWidget;
};

TEST_F(MainLoopTest, OneSimulatedSecondGivesOneHundredUpdates)
{
    mApp.mLoadingCompleted = true;
    RunFor(1000);
    // Nothing is drawn, so the screen soon rests: its updates run nine at
    // a time, and a second may end with up to eight of them still due.
    EXPECT_NEAR(mApp.mUpdateCount, 100, 8);
    EXPECT_EQ(mWidget.mUpdates, mApp.mUpdateCount);
}

TEST_F(MainLoopTest, HalfAndDoubleSpeedScaleTheUpdateRate)
{
    mApp.mLoadingCompleted = true;
    // Drawn at every update: no rest leaves updates due across the edge
    // of a second.
    mWidget.mAlwaysDirty = true;
    struct Case {
        double speed;
        int expected;
    } cases[] = {{0.5, 50}, {2.0, 200}};
    for (const Case& c : cases) {
        mApp.mSpeedFactor = c.speed;
        int before = mApp.mUpdateCount;
        RunFor(1000);
        EXPECT_NEAR(mApp.mUpdateCount - before, c.expected, 4) << c.speed;
    }
}

TEST_F(MainLoopTest, AStallIsCaughtUpByAtMostTwoHundredMilliseconds)
{
    mApp.UpdateTimeAccumulator();
    mApp.mTimeAccumulator = 0;
    mClock.AdvanceMilliseconds(500);
    mApp.UpdateTimeAccumulator();
    EXPECT_DOUBLE_EQ(mApp.mTimeAccumulator, 200.0);
}

TEST_F(MainLoopTest, OnceLoadedAtMostNineUpdatesRunBetweenTwoDraws)
{
    mWidget.mAlwaysDirty = true;
    struct Case {
        bool loadingCompleted;
        int expectedMost;
    } cases[] = {{true, 9}, {false, 20}};
    for (const Case& c : cases) {
        mApp.mLoadingCompleted = c.loadingCompleted;
        RunFor(50);
        mApp.mPresentUpdates = {mApp.mUpdateCount};
        // A stall: 200 ms of updates are due at once.
        mClock.AdvanceMilliseconds(500);
        RunFor(30);
        EXPECT_EQ(MostUpdatesBetweenPresents(), c.expectedMost) << c.loadingCompleted;
    }
}

TEST_F(MainLoopTest, NothingToDrawStillPresentsOnceASecond)
{
    mApp.mLoadingCompleted = true;
    RunFor(100);
    mApp.mPresentTimes.clear();
    RunFor(3500);
    ASSERT_GE(mApp.mPresentTimes.size(), 3u);
    EXPECT_LE(mApp.mPresentTimes.size(), 4u);
    for (size_t i = 1; i < mApp.mPresentTimes.size(); ++i)
        EXPECT_NEAR(int(mApp.mPresentTimes[i] - mApp.mPresentTimes[i - 1]), 1000, 10);
}

// A screen at rest (nothing drawn, no input) lets nine updates fall due
// before the loop wakes: the game keeps its time and its once-a-second
// present. Input, or anything drawn, wakes the loop for every update again.
TEST_F(MainLoopTest, AScreenAtRestWakesTheLoopOnceForNineUpdates)
{
    mApp.mLoadingCompleted = true;
    RunFor(300);
    int sleeps = mApp.mSleepCount;
    int updates = mApp.mUpdateCount;
    mApp.mPresentTimes.clear();
    RunFor(2000);
    EXPECT_NEAR(mApp.mUpdateCount - updates, 200, 9);
    // Eleven wakes of nine a second, and one more for the present.
    EXPECT_GE(mApp.mSleepCount - sleeps, 22);
    EXPECT_LE(mApp.mSleepCount - sleeps, 26);
    ASSERT_EQ(mApp.mPresentTimes.size(), 2u);
    EXPECT_NEAR(int(mApp.mPresentTimes[1] - mApp.mPresentTimes[0]), 1000, 10);

    // The first update after the input answers it, and each one after it
    // wakes the loop until the screen has rested again.
    mApp.Headless().Inject(mApp.mMainWindow, Platform::InputEvent::MouseMove(10, 10));
    sleeps = mApp.mSleepCount;
    RunFor(60);
    EXPECT_GE(mApp.mSleepCount - sleeps, 5);

    mWidget.mAlwaysDirty = true;
    RunFor(300);
    sleeps = mApp.mSleepCount;
    RunFor(1000);
    EXPECT_GE(mApp.mSleepCount - sleeps, 95) << "a screen that moves wakes the loop for every update";
}

// Input that comes while the loop rests ends the rest: wherever in the
// rest it falls, the first update that sees it comes within an update's
// time of it, not with the next wake.
TEST_F(MainLoopTest, InputEndsARestWithinOneUpdate)
{
    mApp.mLoadingCompleted = true;
    int x = 10;
    uint32_t seenAt = 0;
    mWidget.mOnUpdate = [&] {
        if (seenAt == 0 && mApp.mWidgetManager->mLastMouseX == x)
            seenAt = Now();
    };
    for (uint32_t offset : {1u, 9u, 23u, 46u, 71u, 88u}) {
        RunFor(500);
        ASSERT_GE(mApp.mStillDraws, 10) << "at rest";
        ++x;
        seenAt = 0;
        const uint32_t at = Now() + offset;
        mApp.Headless().InjectAt(at, mApp.mMainWindow, Platform::InputEvent::MouseMove(x, 10));
        RunFor(offset + 200);
        ASSERT_NE(seenAt, 0u) << offset;
        EXPECT_LE(int(seenAt - at), 10) << offset;
    }
}

// A loading screen that stays the same rests as well; the end of loading
// ends the rest, and its result is taken over at once.
TEST_F(MainLoopTest, AStillLoadingScreenRestsUntilTheLoadingEnds)
{
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    mApp.mLoadingWork = [&] {
        std::unique_lock<std::mutex> hold(mutex);
        released.wait(hold, [&] { return release; });
    };
    mApp.StartLoadingThread();
    RunFor(300);
    const int sleeps = mApp.mSleepCount;
    RunFor(1000);
    EXPECT_LE(mApp.mSleepCount - sleeps, 13);
    EXPECT_FALSE(mApp.mLoadingCompleted);

    {
        std::lock_guard<std::mutex> hold(mutex);
        release = true;
    }
    released.notify_all();
    while (!mApp.mLoadingDone.load())
        std::this_thread::yield();
    const uint32_t done = Now();
    for (int guard = 0; !mApp.mLoadingCompleted && guard < 1000; ++guard)
        mApp.LoopStep(nullptr);
    EXPECT_TRUE(mApp.mLoadingCompleted);
    EXPECT_LE(int(Now() - done), 10);
}

TEST_F(MainLoopTest, RefreshLockedPacingAtSixtyHertzRunsOneOrTwoUpdatesPerPresent)
{
    mApp.SwitchScreenMode(false, false, false); // pacing by the refresh needs full screen
    mApp.Headless().GetHeadlessPresenter().EnableVSync(true);
    mApp.mRefreshLockedUpdates = true;
    mApp.mRefreshRate = 60;
    mApp.mLoadingCompleted = true;
    mApp.mVBlankClock = &mClock;
    mWidget.mAlwaysDirty = true;
    RunFor(200);
    mApp.mPresentUpdates.clear();
    RunFor(1000);
    ASSERT_GE(mApp.mPresentUpdates.size(), 59u);
    int twos = 0;
    int total = 0;
    for (size_t i = 1; i < mApp.mPresentUpdates.size(); ++i) {
        int n = mApp.mPresentUpdates[i] - mApp.mPresentUpdates[i - 1];
        EXPECT_TRUE(n == 1 || n == 2) << i << ": " << n;
        twos += n == 2;
        total += n;
    }
    EXPECT_NEAR(total, 100, 3);
    EXPECT_NEAR(double(twos) / double(mApp.mPresentUpdates.size() - 1), 2.0 / 3.0, 0.05);
    EXPECT_FALSE(mApp.mVsyncBroken);
    EXPECT_TRUE(mApp.Headless().GetHeadlessPresenter().GetFrame(mApp.mMainWindow).vsync)
        << "the window's presents wait for the vertical blank";
}

TEST_F(MainLoopTest, RefreshLockedPacingThatRunsTooFastIsGivenUp)
{
    // Presents that do not wait for the refresh let updates race.
    mApp.SwitchScreenMode(false, false, false);
    mApp.Headless().GetHeadlessPresenter().EnableVSync(true);
    mApp.mRefreshLockedUpdates = true;
    mApp.mRefreshRate = 60;
    mApp.mLoadingCompleted = true;
    mWidget.mAlwaysDirty = true;
    for (int i = 0; i < 5000 && !mApp.mVsyncBroken; ++i)
        mApp.LoopStep(nullptr);
    EXPECT_TRUE(mApp.mVsyncBroken);
    EXPECT_EQ(mApp.mVsyncFastRuns, 3);
    // From then on real time paces the game again, and the presents no
    // longer wait.
    int before = mApp.mUpdateCount;
    RunFor(1000);
    EXPECT_NEAR(mApp.mUpdateCount - before, 100, 3);
    EXPECT_FALSE(mApp.Headless().GetHeadlessPresenter().GetFrame(mApp.mMainWindow).vsync);
}

TEST_F(MainLoopTest, WhileLoadingPresentsAreAtLeastFiftyMillisecondsApart)
{
    mWidget.mAlwaysDirty = true;
    mApp.mLoadingThreadStarted = true;
    mApp.mLoadingRunning = true;
    RunFor(100);
    mApp.mPresentTimes.clear();
    RunFor(1000);
    ASSERT_GE(mApp.mPresentTimes.size(), 10u);
    for (size_t i = 1; i < mApp.mPresentTimes.size(); ++i)
        EXPECT_GE(int(mApp.mPresentTimes[i] - mApp.mPresentTimes[i - 1]), 50) << i;
    // Updates go on at full rate meanwhile.
    EXPECT_GT(mApp.mUpdateCount, 90);
}

TEST_F(MainLoopTest, SingleStepModeRunsOneUpdateAndOneDrawPerRequest)
{
    mApp.mLoadingCompleted = true;
    mWidget.mAlwaysDirty = true;
    RunFor(50);
    for (int press = 0; press < 3; ++press) {
        mApp.mStepMode = 1;
        int updates = mApp.mUpdateCount;
        size_t presents = mApp.mPresentUpdates.size();
        RunFor(100);
        EXPECT_EQ(mApp.mUpdateCount, updates + 1);
        EXPECT_EQ(mApp.mPresentUpdates.size(), presents + 1);
    }
}

TEST_F(MainLoopTest, DeferredDeletionWaitsForTheLoopDepthItWasQueuedAt)
{
    struct Deleted : Widget {
        int* mFlag;
        explicit Deleted(int* flag) : mFlag(flag) {}
        ~Deleted() override { *mFlag = 1; }
    };
    int outer = 0;
    int inner = 0;
    mApp.mLoopDepth = 1;
    mApp.DeferWidgetDeletion(new Deleted(&outer));
    mApp.mLoopDepth = 2; // a nested loop step
    mApp.DeferWidgetDeletion(new Deleted(&inner));
    mApp.ProcessTimedDeletions();
    EXPECT_EQ(inner, 1) << "a depth-2 entry goes at a depth-2 step";
    EXPECT_EQ(outer, 0) << "a depth-1 entry survives a depth-2 step";
    mApp.mLoopDepth = 1;
    mApp.ProcessTimedDeletions();
    EXPECT_EQ(outer, 1);
    mApp.mLoopDepth = 0;
}

} // namespace
} // namespace Jorl
