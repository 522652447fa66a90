// The display device started by the application base, and what each
// start-up result leads to: colour depth, refused full screen, a 3-D device
// that does not start, a display that does not start at all, and a lost
// display that comes back.
#include "TestApp.h"

#include "engine/display/DDImage.h"
#include "engine/display/DDInterface.h"
#include "engine/image/Graphics.h"
#include "engine/platform/system/DirectXCodes.h"
#include "engine/util/StringUtil.h"
#include "engine/widget/WidgetManager.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace Jorl {
namespace {

using namespace Platform;
using Testing::CountingWidget;
using Testing::ChildTempRoot;
using Testing::ScopedHomes;
using Testing::TestApp;

// Prints the fatal box's text so a death test can match it.
class PrintingApp : public TestApp {
public:
    // Writing to stderr instead of showing a box lets EXPECT_EXIT match the text; the exit itself
    // must come from the caller, since this returns.
    void ShowFatalErrorBox(const std::wstring& text) override
    {
        std::fprintf(stderr, "fatal: %s\n", WStringToUtf8(text).c_str());
    }
};

// Advances the virtual clock past a frame interval, then drains the queue until the frame timer's
// WM_TIMER for the main window shows up; other messages taken out on the way are dropped.
bool TimerRuns(TestApp& app, VirtualClock& clock)
{
    clock.AdvanceMilliseconds(20);
    Message message;
    while (app.GetBackend().PeekMessage(message)) {
        if (message.window == app.mMainWindow && message.message == WM_TIMER && message.wParam == kFrameTimerId)
            return true;
    }
    return false;
}

TEST(DisplayStartTest, InitStartsTheDisplayAndAFrameReachesTheWindow)
{
    VirtualClock clock;
    ScopedClock scope(clock);
    ScopedHomes homes;
    TestApp app;
    app.Init();
    ASSERT_NE(app.mDisplay, nullptr);
    EXPECT_TRUE(app.mDisplay->mInitialised);
    EXPECT_EQ(app.GetDisplay(), app.mDisplay);
    ASSERT_NE(app.mDisplay->GetScreenImage(), nullptr);
    EXPECT_EQ(app.mWidgetManager->mScreenImage, app.mDisplay->GetScreenImage());
    // The display's refresh rate is stored in the application as an int.
    EXPECT_EQ(app.mRefreshRate, int(app.mDisplay->mRefreshRate));
    EXPECT_EQ(app.mViewRect, Rect(0, 0, 1024, 768));
    EXPECT_TRUE(TimerRuns(app, clock));

    // A shared image is a display image now.
    SharedImageHandle handle = app.GetSharedImage("!pad", "", nullptr);
    EXPECT_NE(dynamic_cast<DDImage*>(handle.GetImage()), nullptr);

    CountingWidget widget;
    // Always dirty, so DrawFrame has something to draw and presents a frame.
    widget.mAlwaysDirty = true; // it draws
    widget.Resize(0, 0, 10, 10);
    app.mWidgetManager->AddWidget(&widget);
    // DrawFrame is driven here without the main loop, so the pending update is set by hand.
    app.mUpdatePending = true;
    EXPECT_TRUE(app.DrawFrame());
    HeadlessPresenter::Frame frame = app.Headless().GetHeadlessPresenter().GetFrame(app.mMainWindow);
    EXPECT_EQ(frame.width, 1024);
    EXPECT_EQ(frame.height, 768);
    EXPECT_GE(frame.presentCount, 1);
    app.mWidgetManager->RemoveWidget(&widget);
}

TEST(DisplayStartTest, DirtyWidgetsAreDrawnIntoTheScreenImageAndPresented)
{
    struct Square : Widget {
        int mDraws = 0;
        float mAtX = -1;
        float mAtY = -1;
        void Draw(Graphics* g) override
        {
            ++mDraws;
            mAtX = g->mTranslationX;
            mAtY = g->mTranslationY;
            g->SetColor(Color(255, 0, 0));
            g->FillRect(0, 0, 10, 10);
        }
    };
    ScopedHomes homes;
    TestApp app;
    app.Init();
    Square square;
    square.Resize(100, 50, 10, 10);
    app.mWidgetManager->AddWidget(&square);
    app.mUpdatePending = true;
    ASSERT_TRUE(app.DrawFrame());
    EXPECT_EQ(square.mDraws, 1);
    // The widget at 100,50 must be drawn with the graphics translated to its position.
    EXPECT_FLOAT_EQ(square.mAtX, 100.0f) << "drawn at its place on the canvas";
    EXPECT_FLOAT_EQ(square.mAtY, 50.0f);
    EXPECT_FALSE(square.mDirty);
    HeadlessPresenter::Frame frame = app.Headless().GetHeadlessPresenter().GetFrame(app.mMainWindow);
    EXPECT_EQ(frame.width, 1024);
    EXPECT_GE(frame.presentCount, 1);
    // Nothing dirty: nothing drawn again.
    app.mUpdatePending = true;
    app.DrawFrame();
    EXPECT_EQ(square.mDraws, 1);
    app.mWidgetManager->RemoveWidget(&square);
}

TEST(DisplayStartTest, AWindowOnADesktopOfTheWrongDepthGoesFullScreen)
{
    ScopedHomes homes;
    TestApp app;
    // A 24-bit desktop is expected to rule out a window, so the application is forced to full
    // screen.
    app.Headless().SetDesktopMode({1920, 1080, 24, 60});
    app.Init();
    EXPECT_TRUE(app.mForcedFullScreen);
    EXPECT_FALSE(app.mWindowIsWindowed);
    ASSERT_NE(app.mDisplay, nullptr);
    EXPECT_TRUE(app.mDisplay->mInitialised);
    EXPECT_EQ(app.GetBackend().GetWindowKind(app.mMainWindow), WindowKind::FullScreen);
}

TEST(DisplayStartTest, ARefusedFullScreenFallsBackToAWindow)
{
    ScopedHomes homes;
    TestApp app;
    app.mWindowed = false;
    // Setting the display mode fails, so the full-screen start must give way to a window.
    app.Driver().FailOperation(DisplayOp::SetDisplayMode, DDERR_UNSUPPORTEDMODE);
    app.Init();
    EXPECT_TRUE(app.mFullScreenFailed);
    EXPECT_TRUE(app.mWindowed);
    EXPECT_TRUE(app.mWindowIsWindowed);
    EXPECT_TRUE(app.mDisplay->mInitialised);
    EXPECT_TRUE(app.mInitialised);

    // Alt+Enter stays in the window from now on.
    app.GetBackend().SendMessage(app.mMainWindow, WM_SYSKEYDOWN, 0x0D, kKeyAltDownBit);
    app.ProcessDeferredMessages(false);
    EXPECT_TRUE(app.mWindowed);
}

TEST(DisplayStartDeathTest, NeitherModeStartingEndsWithTheColourDepthMessage)
{
    // Fast style forks the child at once, without re-running the test binary.
    GTEST_FLAG_SET(death_test_style, "fast");
    ChildTempRoot childTemp;
    EXPECT_EXIT(
        {
            ScopedHomes homes;
            PrintingApp app;
            app.Headless().SetDesktopMode({1920, 1080, 24, 60});
            app.Driver().FailOperation(DisplayOp::SetDisplayMode, DDERR_UNSUPPORTEDMODE);
            app.Init();
            std::_Exit(0);
        },
        testing::ExitedWithCode(1), "fatal: Please set your desktop color depth to 16 bit.");
}

TEST(DisplayStartDeathTest, ADisplayThatDoesNotStartIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    ChildTempRoot childTemp;
    EXPECT_EXIT(
        {
            ScopedHomes homes;
            PrintingApp app;
            app.Driver().FailOperation(DisplayOp::CreateSurface, DDERR_OUTOFVIDEOMEMORY);
            app.Init();
            std::_Exit(0);
        },
        testing::ExitedWithCode(1),
        "fatal: Failed to initialize DirectDraw: RESULT_SURFACE_FAIL CreateSurface Windowed Primary: "
        "DDERR_OUTOFVIDEOMEMORY");
}

TEST(DisplayStartTest, AThreeDDeviceThatDoesNotStartLeavesSoftwareDrawingWithTheTimerRunning)
{
    VirtualClock clock;
    ScopedClock scope(clock);
    ScopedHomes homes;
    TestApp app;
    app.Init();
    // No 3-D device on this display: asking for 3-D with a new window.
    app.SwitchScreenMode(false, true, false);
    EXPECT_FALSE(app.Is3DAccelerated());
    EXPECT_TRUE(app.mThreeDChanged);
    EXPECT_TRUE(app.mDisplay->mInitialised);
    EXPECT_FALSE(app.mWindowIsWindowed);
    // After the failed 3-D start the frame timer must still fire, and the widget manager must draw
    // into the new screen image.
    EXPECT_TRUE(TimerRuns(app, clock));
    EXPECT_EQ(app.mWidgetManager->mScreenImage, app.mDisplay->GetScreenImage());
}

TEST(DisplayStartTest, ALostDisplayIsRestartedOnTheNextPresent)
{
    VirtualClock clock;
    ScopedClock scope(clock);
    ScopedHomes homes;
    TestApp app;
    app.Init();
    // A shown window, an active application and a running main loop are the conditions under which
    // a lost display is restarted at once.
    app.GetBackend().ShowWindow(app.mMainWindow, ShowCommand::Show);
    app.mActive = true;
    app.mInMainLoop = true;
    // The failed Blt during Redraw marks the display as lost through the global gDisplayLost.
    app.Driver().FailOperation(DisplayOp::Blt, DDERR_SURFACELOST);
    app.Redraw(nullptr);
    EXPECT_TRUE(gDisplayLost);
    EXPECT_TRUE(app.mDisplay->mInitialised) << "restarted at once while active";
    EXPECT_EQ(app.mWidgetManager->mScreenImage, app.mDisplay->GetScreenImage());
    // The next Redraw succeeds on the restarted display and clears the lost flag.
    app.Redraw(nullptr);
    EXPECT_FALSE(gDisplayLost);
}

} // namespace
} // namespace Jorl
