// Shutdown from the main thread and from another thread, the teardown, and
// the services the crash report asks of the application.
#include "TestApp.h"

#include "engine/crash/CrashApp.h"
#include "engine/platform/system/Threads.h"
#include "engine/util/Format.h"
#include "engine/widget/Dialog.h"
#include "engine/widget/WidgetManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace Jorl {
namespace {

using namespace Platform;
using Testing::ScopedHomes;
using Testing::TestApp;

// On the main thread Shutdown acts at once: loops are told to exit, the cursor thread ends, music
// stops, the window is hidden, and OnShutdownStart is the last entry logged.
TEST(ShutdownTest, OnTheMainThreadItRunsItsStepsOnce)
{
    ScopedHomes homes;
    TestApp app;
    app.Init();
    app.GetBackend().ShowWindow(app.mMainWindow, ShowCommand::Show);
    // Started so the test can see Shutdown end it.
    app.StartCursorThread();
    EXPECT_TRUE(app.mCursorThreadAlive);

    app.Shutdown();
    EXPECT_TRUE(app.mClosing);
    EXPECT_TRUE(app.mExitLoops);
    EXPECT_FALSE(app.mCursorThreadAlive) << "the cursor thread has ended";
    EXPECT_EQ(app.Music()->mStops, 1);
    EXPECT_FALSE(app.Headless().GetWindowInfo(app.mMainWindow).visible);
    EXPECT_EQ(app.LogIndex("OnShutdownStart"), int(app.mLog.size()) - 1);

    // A second call finds the app already closing and repeats nothing: music is stopped once and
    // the hook logged once.
    app.Shutdown();
    EXPECT_EQ(app.Music()->mStops, 1);
    EXPECT_EQ(std::count(app.mLog.begin(), app.mLog.end(), "OnShutdownStart"), 1);
    // With mExitLoops set, a loop step returns false.
    EXPECT_FALSE(app.LoopStep(nullptr)) << "every loop ends";
}

TEST(ShutdownTest, FromAnotherThreadItIsOnlyRequested)
{
    ScopedHomes homes;
    TestApp app;
    app.Init();
    app.GetBackend().ShowWindow(app.mMainWindow, ShowCommand::Show);
    // Off the main thread Shutdown only sets mShutdownRequested; the window stays shown until the
    // main thread's next timed step carries the request out.
    std::thread([&] { app.Shutdown(); }).join();
    EXPECT_TRUE(app.mShutdownRequested);
    EXPECT_FALSE(app.mClosing);
    EXPECT_TRUE(app.Headless().GetWindowInfo(app.mMainWindow).visible);
    app.ProcessTimedStep(true);
    EXPECT_TRUE(app.mClosing);
    EXPECT_FALSE(app.Headless().GetWindowInfo(app.mMainWindow).visible);
}

TEST(ShutdownTest, APlayingDemoPutsBackTheVolumesItsSoundToggleTookAway)
{
    ScopedHomes homes;
    TestApp app;
    app.Init();
    app.mMuteCount = 0;
    app.mDemo.mPlaying = true;
    // The volumes saved when playback muted the sound; Shutdown writes them back in place of the 0
    // set below.
    app.mDemo.mSavedMusicVolume = 0.3;
    app.mDemo.mSavedSfxVolume = 0.4;
    app.SetMusicVolume(0.0);
    app.Shutdown();
    EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.3);
    EXPECT_DOUBLE_EQ(app.GetSfxVolume(), 0.4);
}

TEST(ShutdownTest, TeardownReleasesEverythingAndUnpublishesTheApplication)
{
    ScopedHomes homes;
    int dialogsDeleted = 0;
    // Each Tracked dialog bumps the counter when deleted, so the count after the block shows that
    // the app's destructor deleted both.
    struct Tracked : Dialog {
        int* mCount;
        Tracked(int id, int* count) : Dialog(nullptr, nullptr, id, false, L"", L"", L"", 0), mCount(count) {}
        ~Tracked() override { ++*mCount; }
    };
    {
        TestApp app;
        app.Init();
        app.AddDialog(new Tracked(1, &dialogsDeleted));
        app.AddDialog(new Tracked(2, &dialogsDeleted));
        // An empty loading job, so teardown runs with a loading thread that was started.
        app.mLoadingWork = [] {};
        app.StartLoadingThread();
        EXPECT_EQ(GetCrashApp(), static_cast<CrashApp*>(&app));
    }
    // Destroying the app also clears the global app pointer, the image registry and the crash app
    // it published.
    EXPECT_EQ(dialogsDeleted, 2);
    EXPECT_EQ(gApp, nullptr);
    EXPECT_EQ(GetImageRegistry(), nullptr);
    EXPECT_EQ(GetCrashApp(), nullptr);
}

TEST(ShutdownTest, TheCrashReportGetsTheApplicationsLines)
{
    VirtualClock clock;
    ScopedClock scope(clock);
    ScopedHomes homes;
    TestApp app;
    app.mProductVersion = "v1.2";
    app.Init();
    clock.AdvanceMilliseconds(3'725'000); // 1 h 2 min 5 s
    // Lines end in CR LF, and the thread id is written in uppercase hexadecimal.
    std::string expected = "Product: AppTest\r\nVersion: v1.2\r\nTime Loaded: 01:02:05\r\nFullscreen: No\r\n"
                           "Primary ThreadId: " +
                           FormatString("%X", unsigned(CurrentThreadId())) + "\r\n";
    EXPECT_EQ(app.GetCrashInfoText(), expected);
    EXPECT_EQ(app.GetProductName(), "AppTest");
    EXPECT_EQ(static_cast<CrashApp&>(app).GetProductVersion(), "v1.2");
    EXPECT_EQ(app.GetCrashUploadFile(), "");

    app.GetBackend().ShowWindow(app.mMainWindow, ShowCommand::Show);
    // With the mouse in the window and cursor 11 set, the switch to a shown arrow cursor is
    // observable.
    app.mMouseInWindow = true;
    app.SetCursor(11);
    // This marks the app as crashing, hides the window, shows the arrow cursor and makes 0 the
    // last music volume set.
    app.PrepareForCrashReport();
    EXPECT_TRUE(app.mCrashing);
    EXPECT_FALSE(app.Headless().GetWindowInfo(app.mMainWindow).visible);
    EXPECT_TRUE(app.Headless().IsCursorShown());
    EXPECT_EQ(app.Headless().CurrentCursor(), CursorShape::Arrow);
    EXPECT_DOUBLE_EQ(app.mMusicVolumes.back(), 0.0);
}

TEST(ShutdownTest, AWholeFileIsReadIntoABuffer)
{
    ScopedHomes homes;
    TestApp app;
    std::string path = homes.Path() + "/blob.bin";
    std::ofstream(path, std::ios::binary) << std::string("\x01\x02\x00\x04", 4);
    Buffer buffer;
    ASSERT_TRUE(app.ReadBufferFromFile(path, buffer, true));
    EXPECT_EQ(buffer.GetDataLen(), 4);
    // ReadLong takes the bytes in little-endian order: 01 02 00 04 gives 0x04000201.
    EXPECT_EQ(buffer.ReadLong(), 0x04000201);
    // A missing file makes the read return false.
    EXPECT_FALSE(app.ReadBufferFromFile(homes.Path() + "/missing", buffer, true));
}

} // namespace
} // namespace Jorl
