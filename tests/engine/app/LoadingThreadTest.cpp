// The loading and cursor threads: one run at a time, the hand-off of a
// finished run to the main thread, later runs, and a whole run of the main
// loop that the loading thread ends.
#include "TestApp.h"

#include "engine/util/DebugOutput.h"
#include "engine/widget/WidgetManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Jorl {
namespace {

using Testing::CountingWidget;
using Testing::ChildTempRoot;
using Testing::ScopedHomes;
using Testing::TestApp;

void WaitFor(const std::atomic<bool>& flag)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!flag && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(LoadingThreadTest, ARunStartsOnceAndIsHandedToTheMainThreadOnItsNextUpdate)
{
    ScopedHomes homes;
    TestApp app;
    app.Init();
    std::atomic<int> runs{0};
    std::atomic<bool> release{false};
    int madeOnTheLoadingThread = 0; // plain: published by loadingDone
    app.mLoadingWork = [&] {
        ++runs;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        madeOnTheLoadingThread = 42;
    };

    app.StartLoadingThread();
    app.StartLoadingThread();
    EXPECT_TRUE(app.mLoadingThreadStarted);
    EXPECT_TRUE(app.mLoadingRunning);
    release = true;
    WaitFor(app.mLoadingDone);
    ASSERT_TRUE(app.mLoadingDone);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(app.mLoadingCompleted) << "the main thread has not seen it yet";

    EXPECT_TRUE(app.TryUpdateFrame());
    EXPECT_TRUE(app.mLoadingCompleted);
    EXPECT_FALSE(app.mLoadingRunning);
    EXPECT_EQ(madeOnTheLoadingThread, 42);
    EXPECT_EQ(app.mUpdateCount, 1);
    int completed = app.LogIndex("OnLoadingCompleted");
    EXPECT_GE(completed, 0);
    app.TryUpdateFrame();
    EXPECT_EQ(app.LogIndex("OnLoadingCompleted"), completed) << "handled once per run";
    EXPECT_DOUBLE_EQ(app.GetLoadingProgress(), 1.0);

    // A later run, as the level manager starts one.
    app.mLoadingCompleted = false;
    app.mLoadingThreadStarted = false;
    app.mLoadingDone = false;
    EXPECT_DOUBLE_EQ(app.GetLoadingProgress(), 0.0);
    app.StartLoadingThread();
    WaitFor(app.mLoadingDone);
    EXPECT_EQ(runs, 2);
    app.TryUpdateFrame();
    EXPECT_TRUE(app.mLoadingCompleted);
}

TEST(LoadingThreadTest, AShutdownRequestedOnTheLoadingThreadEndsTheRunCleanly)
{
    Platform::VirtualClock clock;
    Platform::ScopedClock scope(clock);
    ScopedHomes homes;
    TestApp app;
    app.Init();
    CountingWidget widget;
    app.mWidgetManager->AddWidget(&widget);
    std::atomic<bool> windowVisibleAfterRequest{false};
    app.mLoadingWork = [&] {
        app.Shutdown();
        // Only a request: the window and the loop belong to the main thread.
        windowVisibleAfterRequest = !app.mClosing && app.mShutdownRequested;
    };
    app.Run();
    EXPECT_TRUE(windowVisibleAfterRequest);
    EXPECT_TRUE(app.mClosing);
    EXPECT_TRUE(app.mLoadingDone);
    EXPECT_FALSE(app.mCursorThreadAlive);
    EXPECT_FALSE(app.mInMainLoop);
    EXPECT_FALSE(app.Headless().GetWindowInfo(app.mMainWindow).visible);
    EXPECT_GE(app.LogIndex("OnShutdownStart"), 0);
    app.mWidgetManager->RemoveWidget(&widget);
}

// An application deleted while its loading thread works (a closed window
// in the middle of loading) stops the thread before anything it reads goes.
TEST(LoadingThreadTest, DeletingTheApplicationEndsTheLoadingThreadBeforeItsParts)
{
    ScopedHomes homes;
    std::atomic<bool> started{false};
    std::atomic<bool> partsThere{false};
    auto app = std::make_unique<TestApp>();
    app->Init();
    TestApp* raw = app.get();
    app->mLoadingWork = [&] {
        started = true;
        while (!raw->mClosing)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // A stop point is reached a while after the close.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        partsThere = raw->mWidgetManager != nullptr && raw->mSoundManager != nullptr;
    };
    app->StartLoadingThread();
    WaitFor(started);
    ASSERT_TRUE(started);
    app.reset();
    EXPECT_TRUE(partsThere);
}

TEST(LoadingThreadTest, RunShowsTheWindowAndUpdatesUntilAWidgetShutsDown)
{
    Platform::VirtualClock clock;
    Platform::ScopedClock scope(clock);
    ScopedHomes homes;
    TestApp app;
    app.Init();
    CountingWidget widget;
    app.mWidgetManager->AddWidget(&widget);
    bool sawWindow = false;
    widget.mOnUpdate = [&] {
        sawWindow = sawWindow || app.Headless().GetWindowInfo(app.mMainWindow).visible;
        if (widget.mUpdates == 300)
            app.Shutdown();
    };
    uint32_t start = Platform::GetMultimediaTime();
    std::string log;
    SetDebugSink([&](const std::string& text) { log += text; });
    app.Run();
    SetDebugSink({});
    EXPECT_TRUE(sawWindow);
    EXPECT_EQ(widget.mUpdates, 300);
    // The exit log's frame rate: the frames drawn over the run's time, 3 s
    // here, whatever a frame cost to draw.
    ASSERT_GT(app.mDrawCount.load(), 0);
    const std::string fps = "Avg FPS       = " + std::to_string(app.mDrawCount.load() * 1000 / 3000) + "\r\n";
    EXPECT_NE(log.find(fps), std::string::npos) << log;
    // Active once shown: the automatic mute is lifted.
    EXPECT_FALSE(app.IsMuted());
    EXPECT_NEAR(int(Platform::GetMultimediaTime() - start), 3000, 50);
    app.mWidgetManager->RemoveWidget(&widget);
}

// A system at its limit gives no thread: the loading runs on the thread
// that starts it and is handed over as a threaded run is, the main loop
// follows the mouse in the cursor thread's place, and a run of the program
// ends in order.
TEST(LoadingThreadTest, WithoutThreadsTheLoadingRunsOnTheMainThreadAndTheProgramEndsInOrder)
{
    Platform::VirtualClock clock;
    Platform::ScopedClock scope(clock);
    ScopedHomes homes;
    const uint32_t mainThread = Platform::CurrentThreadId();
    std::vector<uint32_t> loadedOn;
    std::string log;
    SetDebugSink([&](const std::string& text) { log += text; });
    Platform::SetThreadStartsRefusedForTests(true);
    {
        TestApp app;
        app.Init();
        app.mLoadingWork = [&] { loadedOn.push_back(Platform::CurrentThreadId()); };
        app.StartCursorThread();
        EXPECT_FALSE(app.mCursorThreadAlive);
        EXPECT_TRUE(app.mCursorOnMainLoop);
        app.StartLoadingThread();
        EXPECT_TRUE(app.mLoadingDone) << "done before the start returns";
        EXPECT_FALSE(app.mLoadingCompleted);
        EXPECT_TRUE(app.TryUpdateFrame());
        EXPECT_TRUE(app.mLoadingCompleted);
        EXPECT_FALSE(app.mLoadingRunning);
        // A later run, as the level manager starts one.
        app.mLoadingCompleted = false;
        app.mLoadingThreadStarted = false;
        app.mLoadingDone = false;
        app.StartLoadingThread();
        EXPECT_TRUE(app.mLoadingDone);
    }
    {
        // A whole run whose loading asks the program to close: on this
        // thread the request is the shutdown itself.
        TestApp app;
        app.Init();
        app.mLoadingWork = [&] {
            loadedOn.push_back(Platform::CurrentThreadId());
            app.Shutdown();
        };
        app.Run();
        EXPECT_TRUE(app.mClosing);
        EXPECT_TRUE(app.mLoadingDone);
        EXPECT_FALSE(app.mInMainLoop);
        EXPECT_GE(app.LogIndex("OnShutdownStart"), 0);
    }
    Platform::SetThreadStartsRefusedForTests(false);
    SetDebugSink({});
    EXPECT_EQ(loadedOn, std::vector<uint32_t>(3, mainThread));
    EXPECT_NE(log.find("No thread for loading: it runs on the main thread"), std::string::npos) << log;
    EXPECT_NE(log.find("No thread for the cursor"), std::string::npos) << log;
}

TEST(LoadingThreadDeathTest, ExitWithThreadsRunningStopsThemBeforeStaticDestructors)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    ChildTempRoot childTemp;
    EXPECT_EXIT(
        {
            ScopedHomes homes;
            auto* app = new TestApp();
            app->Init();
            std::atomic<bool> started{false};
            app->mLoadingWork = [&] {
                started = true;
                while (!app->mClosing)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            };
            app->StartCursorThread();
            app->StartLoadingThread();
            WaitFor(started);
            app->Exit(3);
        },
        testing::ExitedWithCode(3), "");
}

TEST(LoadingThreadDeathTest, ExitFromTheLoadingThreadEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    ChildTempRoot childTemp;
    EXPECT_EXIT(
        {
            ScopedHomes homes;
            auto* app = new TestApp();
            app->Init();
            app->mLoadingWork = [&] { app->Exit(4); };
            app->StartCursorThread();
            app->StartLoadingThread();
            for (;;)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        },
        testing::ExitedWithCode(4), "");
}

} // namespace
} // namespace Jorl
