// The window procedure: what it answers at once and what it queues, the
// queue's duplicate rules, one queued message per loop step, focus and
// minimising, keys, the mouse and the timer step.
#include "TestApp.h"

#include "engine/platform/system/Browser.h"
#include "engine/platform/window/VirtualKeys.h"
#include "engine/widget/WidgetManager.h"

#include <gtest/gtest.h>

namespace Jorl {
namespace {

using namespace Platform;
using Testing::InputWidget;
using Testing::ScopedHomes;
using Testing::TestApp;

// Fixture: one initialised application whose input widget holds the focus, with its window shown.
// The window system's start-up messages are pumped through the procedure and handed over, and the
// widget's log is cleared, so each test starts with an empty queue and sees only the events it
// caused.
class WindowProcTest : public testing::Test {
protected:
    WindowProcTest() : mScope(mClock)
    {
        mApp.Init();
        mApp.mWidgetManager->AddWidget(&mWidget);
        mApp.mWidgetManager->SetFocus(&mWidget);
        mApp.GetBackend().ShowWindow(mApp.mMainWindow, ShowCommand::Show);
        // Whatever showing the window posted goes through the procedure here, and the deferred
        // queue is then emptied, so no start-up message is left for a test to count.
        Pump();
        mApp.ProcessDeferredMessages(false);
        mApp.mInMainLoop = true;
        // Cleared last, after SetFocus and the start-up messages have logged their own events.
        mWidget.mEvents.clear();
    }
    ~WindowProcTest() override
    {
        // The widget belongs to the fixture, so it leaves the manager before either is destroyed.
        // The browser opener hook is global, so it is cleared to keep one test's hook from
        // reaching the next.
        mApp.mWidgetManager->RemoveWidget(&mWidget);
        SetBrowserOpenerForTesting(nullptr);
    }

    // Everything the window system has for the windows, through the procedure.
    void Pump()
    {
        // Drains every pending message and dispatches each to the window procedure; injected input
        // reaches the procedure only this way.
        Message message;
        while (mApp.GetBackend().PeekMessage(message))
            mApp.GetBackend().DispatchMessage(message);
    }

    // Calls the main window's procedure directly and returns its answer. Messages the procedure
    // defers wait in mDeferredMessages until ProcessDeferredMessages or LoopStep hands them over.
    LResult Send(uint32_t message, WParam wParam = 0, LParam lParam = 0)
    {
        return mApp.GetBackend().SendMessage(mApp.mMainWindow, message, wParam, lParam);
    }
    size_t Queued() const { return mApp.mDeferredMessages.size(); }

    // Declaration order is construction order: the clock and its scope come first, then the
    // private homes, so the application reads the virtual clock and a private data home from its
    // start.
    VirtualClock mClock;
    ScopedClock mScope;
    ScopedHomes mHomes;
    TestApp mApp;
    InputWidget mWidget;
};

TEST_F(WindowProcTest, InputAndWindowStateAreQueuedTheRestIsAnsweredAtOnce)
{
    struct Case {
        uint32_t message;
        bool queued;
    } cases[] = {
        {WM_MOVE, true},          {WM_SIZE, true},          {WM_SYSCOLORCHANGE, true}, {WM_ACTIVATEAPP, true},
        {WM_KEYDOWN, true},       {WM_KEYUP, true},         {WM_CHAR, true},           {WM_SYSKEYDOWN, true},
        {WM_SYSKEYUP, true},      {WM_TIMER, true},         {WM_MOUSEMOVE, true},      {WM_LBUTTONDOWN, true},
        {WM_LBUTTONUP, true},     {WM_LBUTTONDBLCLK, true}, {WM_RBUTTONDOWN, true},    {WM_RBUTTONUP, true},
        {WM_RBUTTONDBLCLK, true}, {WM_MBUTTONDOWN, true},   {WM_MBUTTONUP, true},      {WM_MOUSEWHEEL, true},
        {WM_MBUTTONDBLCLK, false}, {WM_PAINT, false},       {WM_ERASEBKGND, false},    {WM_SYSCHAR, false},
        {WM_ENABLE, false},       {WM_SETCURSOR, false},    {WM_NCLBUTTONDOWN, false}, {WM_USER, false},
    };
    // Each message is sent alone on an emptied queue. WM_ENABLE gets wParam 1 here because 0
    // disables the window, which is checked separately below.
    for (const Case& c : cases) {
        mApp.mDeferredMessages.clear();
        Send(c.message, c.message == WM_ENABLE ? 1 : 0);
        EXPECT_EQ(Queued(), c.queued ? 1u : 0u) << std::hex << c.message;
    }
    mApp.mDeferredMessages.clear();
    // Answered at once: erasing the background and setting the cursor return 1, and a system
    // character returns 0.
    EXPECT_EQ(Send(WM_ERASEBKGND), 1);
    EXPECT_EQ(Send(WM_SETCURSOR), 1);
    EXPECT_EQ(Send(WM_SYSCHAR, '\r'), 0);
    // wParam 0 disables the window, and a disabled window cannot be restored.
    Send(WM_ENABLE, 0);
    EXPECT_TRUE(mApp.mWindowDisabled);
    EXPECT_FALSE(mApp.CanRestoreWindow());
}

TEST_F(WindowProcTest, TheQueueDropsRepeatsAndNothingGoesBehindAClose)
{
    // Five frame-timer messages in a row collapse into one entry.
    for (int i = 0; i < 5; ++i)
        Send(WM_TIMER, kFrameTimerId);
    EXPECT_EQ(Queued(), 1u) << "a burst of timer messages leaves one";
    // Trace: timer 1, display change 2, key 3. The second display change and the colour change are
    // both dropped while the first display change is still queued, so the count stays 3.
    Send(WM_DISPLAYCHANGE);
    Send(WM_KEYDOWN, 'A');
    Send(WM_DISPLAYCHANGE);
    Send(WM_SYSCOLORCHANGE);
    EXPECT_EQ(Queued(), 3u) << "one display or colour change at a time";
    // Only a timer directly behind another timer collapses. This one follows the key, so it is
    // queued as entry 4.
    Send(WM_TIMER, kFrameTimerId);
    EXPECT_EQ(Queued(), 4u) << "a timer after another message is queued";
    // The close returns 0 and calls OnCloseRequested at once, but it is also queued as entry 5.
    // The key and mouse messages sent after it are dropped, so the count stays 5.
    EXPECT_EQ(Send(WM_CLOSE), 0);
    EXPECT_GE(mApp.LogIndex("OnCloseRequested"), 0);
    EXPECT_TRUE(mApp.GetBackend().IsWindow(mApp.mMainWindow)) << "not destroyed by the procedure";
    Send(WM_KEYDOWN, 'B');
    Send(WM_MOUSEMOVE, 0, MakeLParam(5, 5));
    EXPECT_EQ(Queued(), 5u) << "nothing behind a close at the back";
}

TEST_F(WindowProcTest, EachLoopStepHandsOverOneQueuedMessage)
{
    Send(WM_KEYDOWN, 'A');
    Send(WM_KEYDOWN, 'B');
    Send(WM_CHAR, 'b');
    // The pacing state is reset to 0 before every step. Each LoopStep then hands over exactly one
    // queued message, oldest first: 'A' (65), 'B' (66), then 'b' (98).
    mApp.mPacingState = 0;
    for (const char* expected : {"down 65", "down 66", "char 98"}) {
        size_t before = mWidget.mEvents.size();
        mApp.LoopStep(nullptr);
        ASSERT_EQ(mWidget.mEvents.size(), before + 1);
        EXPECT_EQ(mWidget.Last(), expected);
        mApp.mPacingState = 0;
    }
    EXPECT_EQ(Queued(), 0u);
}

TEST_F(WindowProcTest, NothingIsQueuedWhileASystemBoxIsOpen)
{
    // While mPopupOpen is set, input is dropped rather than queued.
    mApp.mPopupOpen = true;
    Send(WM_KEYDOWN, 'A');
    Send(WM_MOUSEMOVE);
    EXPECT_EQ(Queued(), 0u);
}

TEST_F(WindowProcTest, AltWithAKeyIsSwallowedButAltF4ClosesTheWindowThroughTheQueue)
{
    // Alt held (kKeyAltDownBit in lParam) with an ordinary key returns 0 and reaches no widget.
    EXPECT_EQ(Send(WM_SYSKEYDOWN, 'X', kKeyAltDownBit), 0);
    mApp.mDeferredMessages.clear();
    // Injected events go through the backend's translation, so Alt is tracked in mAltDown, and F4
    // pressed while Alt is down leaves a WM_CLOSE at the back of the queue.
    mApp.Headless().Inject(mApp.mMainWindow, InputEvent::KeyDown(VK_LMENU));
    mApp.Headless().Inject(mApp.mMainWindow, InputEvent::KeyDown(VK_F4));
    Pump();
    ASSERT_FALSE(mApp.mDeferredMessages.empty());
    EXPECT_EQ(mApp.mDeferredMessages.back().message, WM_CLOSE);
    EXPECT_TRUE(mApp.mAltDown);
    // Handing over the close sets mClosing both on the application and on its demo recorder.
    mApp.ProcessDeferredMessages(false);
    EXPECT_TRUE(mApp.mClosing);
    EXPECT_TRUE(mApp.mDemo.mClosing);
}

TEST_F(WindowProcTest, FocusAndMinimisingFollowTheQueuedMessages)
{
    struct Step {
        uint32_t message;
        WParam wParam;
        bool active;
        bool minimised;
        bool hasFocus;
        int muteCount;
        const char* lastEvent;
    } steps[] = {
        {WM_ACTIVATEAPP, 0, false, false, false, 1, "unfocus"},
        {WM_ACTIVATEAPP, 1, true, false, true, 0, "focus"},
        {WM_SIZE, SIZE_MINIMIZED, true, true, false, 2, "unfocus"},
        {WM_ACTIVATEAPP, 0, false, true, false, 2, "unfocus"},
        {WM_SIZE, SIZE_RESTORED, false, false, false, 1, "unfocus"},
        {WM_ACTIVATEAPP, 1, true, false, true, 0, "focus"},
    };
    // Mute counts, traced: losing activation gives 1 and regaining it gives 0. Minimising gives 2,
    // deactivating while minimised leaves 2, restoring gives 1, and activating again gives 0.
    // mMuteCount and mAutoMuteCount move together throughout.
    for (const Step& step : steps) {
        Send(step.message, step.wParam);
        mApp.ProcessDeferredMessages(false);
        EXPECT_EQ(mApp.mActive, step.active) << step.message << " " << step.wParam;
        EXPECT_EQ(mApp.mMinimised, step.minimised) << step.message << " " << step.wParam;
        EXPECT_EQ(mApp.mHasFocus, step.hasFocus) << step.message << " " << step.wParam;
        EXPECT_EQ(mApp.mMuteCount, step.muteCount) << step.message << " " << step.wParam;
        EXPECT_EQ(mApp.mAutoMuteCount, step.muteCount);
        EXPECT_EQ(mWidget.Last(), step.lastEvent);
    }
    EXPECT_EQ(mApp.mLog.back(), "OnGotFocus");
}

TEST_F(WindowProcTest, KeysReachTheFocusWidgetAndTheKeyTable)
{
    Send(WM_KEYDOWN, VK_SHIFT);
    Send(WM_KEYDOWN, 'Q');
    Send(WM_CHAR, 'Q');
    Send(WM_KEYUP, 'Q');
    mApp.ProcessDeferredMessages(false);
    EXPECT_EQ(mWidget.mEvents, (std::vector<std::string>{"down 16", "down 81", "char 81", "up 81"}));
    // Shift was never released, so it stays in the key table; Q's key-up cleared its entry.
    // ClearKeysDown clears whatever remains.
    EXPECT_TRUE(mApp.mWidgetManager->mKeyDown[VK_SHIFT]);
    EXPECT_FALSE(mApp.mWidgetManager->mKeyDown[size_t('Q')]);
    mApp.ClearKeysDown();
    EXPECT_FALSE(mApp.mWidgetManager->mKeyDown[VK_SHIFT]);
}

TEST_F(WindowProcTest, CtrlAltDTogglesTheDeveloperKeys)
{
    // Each full Ctrl+Alt+D press and release flips mDebugKeysEnabled: on after the first pass, off
    // after the second.
    for (bool expected : {true, false}) {
        Send(WM_KEYDOWN, VK_CONTROL);
        Send(WM_KEYDOWN, VK_MENU);
        Send(WM_KEYDOWN, 'D');
        Send(WM_KEYUP, 'D');
        Send(WM_KEYUP, VK_MENU);
        Send(WM_KEYUP, VK_CONTROL);
        mApp.ProcessDeferredMessages(false);
        EXPECT_EQ(mApp.mDebugKeysEnabled, expected);
    }
}

TEST_F(WindowProcTest, AltEnterTogglesFullScreenUnlessTheModeWasForced)
{
    // Alt+Enter switches to full screen and swallows the Enter, and a second Alt+Enter switches
    // back.
    Send(WM_SYSKEYDOWN, VK_RETURN, kKeyAltDownBit);
    mApp.ProcessDeferredMessages(false);
    EXPECT_FALSE(mApp.mWindowed);
    EXPECT_FALSE(mApp.mWindowIsWindowed);
    EXPECT_TRUE(mWidget.mEvents.empty()) << "the Enter key goes no further";

    Send(WM_SYSKEYDOWN, VK_RETURN, kKeyAltDownBit);
    mApp.ProcessDeferredMessages(false);
    EXPECT_TRUE(mApp.mWindowed);

    // Once mFullScreenFailed is set, Alt+Enter leaves the window mode unchanged.
    mApp.mFullScreenFailed = true;
    Send(WM_SYSKEYDOWN, VK_RETURN, kKeyAltDownBit);
    mApp.ProcessDeferredMessages(false);
    EXPECT_TRUE(mApp.mWindowed);
}

TEST_F(WindowProcTest, MaximisingTheWindowSwitchesToFullScreen)
{
    // A maximise request becomes a full-screen switch; the backend then reports the window as full
    // screen.
    Send(WM_SIZE, SIZE_MAXIMIZED);
    mApp.ProcessDeferredMessages(false);
    EXPECT_FALSE(mApp.mWindowed);
    EXPECT_EQ(mApp.GetBackend().GetWindowKind(mApp.mMainWindow), WindowKind::FullScreen);
}

TEST_F(WindowProcTest, WheelStepsBecomeNotches)
{
    struct Case {
        int delta;
        const char* expected;
    } cases[] = {{120, "wheel 1"}, {-240, "wheel -2"}, {60, "wheel 0"}, {-120, "wheel -1"}};
    // The wheel delta becomes whole notches of 120, truncated toward zero: 120 gives 1, -240 gives
    // -2, 60 gives 0.
    for (const Case& c : cases) {
        Send(WM_MOUSEWHEEL, MakeWheelWParam(c.delta, 0));
        mApp.ProcessDeferredMessages(false);
        EXPECT_EQ(mWidget.Last(), c.expected) << c.delta;
    }
}

TEST_F(WindowProcTest, ButtonsReachTheWidgetsWithTheirCodesAndCaptureTheMouse)
{
    Send(WM_MOUSEMOVE, 0, MakeLParam(10, 20));
    // A left press reaches the widget with code 1 and captures the mouse to the main window.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(10, 20));
    mApp.ProcessDeferredMessages(false);
    EXPECT_EQ(mWidget.Last(), "press 1 10,20");
    EXPECT_EQ(mApp.GetBackend().GetCapture(), mApp.mMainWindow);
    EXPECT_TRUE(mApp.mMouseInWindow);
    EXPECT_EQ(mApp.mMouseX, 10);

    // Capture lasts while any button is held. Releasing left with right still down keeps it, and
    // releasing right (code -1) gives it up.
    Send(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, MakeLParam(11, 20));
    Send(WM_LBUTTONUP, MK_RBUTTON, MakeLParam(11, 20));
    mApp.ProcessDeferredMessages(false);
    EXPECT_EQ(mWidget.Last(), "release 1 11,20");
    EXPECT_EQ(mApp.GetBackend().GetCapture(), mApp.mMainWindow) << "the right button is still held";
    Send(WM_RBUTTONUP, 0, MakeLParam(11, 20));
    mApp.ProcessDeferredMessages(false);
    EXPECT_EQ(mWidget.Last(), "release -1 11,20");
    EXPECT_EQ(mApp.GetBackend().GetCapture(), kNoWindow);

    const struct {
        uint32_t message;
        const char* expected;
    } codes[] = {{WM_LBUTTONDBLCLK, "press 2 3,4"}, {WM_RBUTTONDBLCLK, "press -2 3,4"},
                 {WM_MBUTTONDOWN, "press 3 3,4"}, {WM_MBUTTONUP, "release 3 3,4"}};
    // Remaining codes: left double click 2, right double click -2, middle button 3 for both press
    // and release.
    for (const auto& c : codes) {
        Send(c.message, 0, MakeLParam(3, 4));
        mApp.ProcessDeferredMessages(false);
        EXPECT_EQ(mWidget.Last(), c.expected);
    }
}

TEST_F(WindowProcTest, ADragOutsideTheWindowReachesTheWidgetsUnclampedAndIsRecordedClamped)
{
    // Turns on demo recording, with its file under the private home.
    mApp.mDemo.mRecording = true;
    mApp.mDemo.mFileName = mHomes.Path() + "/drag.dmo";
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(10, 10));
    mApp.ProcessDeferredMessages(false);
    // The write position is saved before the drag, so only the drag's record is read back below.
    const int before = mApp.mDemo.mBuffer.GetWriteBitPos();
    // A desktop wider than the recordable range: the pointer must not stick.
    Send(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(-40, 5000));
    mApp.ProcessDeferredMessages(false);
    EXPECT_EQ(mWidget.Last(), "drag -40,5000");
    EXPECT_EQ(mApp.mMouseX, -40);
    EXPECT_EQ(mApp.mMouseY, 5000);

    Buffer& s = mApp.mDemo.mBuffer;
    // Reading the drag's record: 4 bits are skipped, then a 0 bit, the 5-bit type
    // DEMO_MOUSE_POSITION, and 12-bit x and y clamped to 0..4095. So -40 is stored as 0 and 5000
    // as 4095, while the widget and mMouseX/mMouseY got the unclamped values.
    s.SetReadBitPos(before);
    s.ReadBits(4, false);
    EXPECT_EQ(s.ReadBits(1, false), 0);
    EXPECT_EQ(s.ReadBits(5, false), DEMO_MOUSE_POSITION);
    EXPECT_EQ(s.ReadBits(12, false), 0);
    EXPECT_EQ(s.ReadBits(12, false), 4095);
    mApp.mDemo.mRecording = false;
}

TEST_F(WindowProcTest, TheTimerStepNoticesThePointerEnteringAndLeaving)
{
    mApp.SetCursor(1);
    HeadlessBackend& backend = mApp.Headless();
    backend.Inject(mApp.mMainWindow, InputEvent::Of(InputEvent::Type::MouseEnter));
    backend.Inject(mApp.mMainWindow, InputEvent::MouseMove(100, 100));
    mApp.mDeferredMessages.clear();
    mWidget.mEvents.clear();
    // With mMouseInWindow forced false, UpdateCursor shows the arrow even though SetCursor(1) was
    // called.
    mApp.mMouseInWindow = false;
    mApp.UpdateCursor();
    EXPECT_EQ(backend.CurrentCursor(), CursorShape::Arrow);

    // The frame-timer step finds the pointer inside the window and switches to the cursor that was
    // set, shown as the hand.
    Send(WM_TIMER, kFrameTimerId);
    mApp.ProcessDeferredMessages(false);
    EXPECT_TRUE(mApp.mMouseInWindow);
    EXPECT_EQ(backend.CurrentCursor(), CursorShape::Hand);

    backend.Inject(mApp.mMainWindow, InputEvent::Of(InputEvent::Type::MouseLeave));
    mApp.mDeferredMessages.clear();
    mClock.AdvanceMilliseconds(10);
    Send(WM_TIMER, kFrameTimerId);
    mApp.ProcessDeferredMessages(false);
    EXPECT_FALSE(mApp.mMouseInWindow);
    EXPECT_EQ(backend.CurrentCursor(), CursorShape::Arrow);
    EXPECT_FALSE(mApp.mWidgetManager->mMouseInWindow);
}

TEST_F(WindowProcTest, AWebPageOpenedWhileTheGameLosesFocusCountsAsOpened)
{
    std::vector<std::string> opened;
    SetBrowserOpenerForTesting([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    struct Case {
        const char* url;
        bool accepted;
    } cases[] = {{"http://example.org/a", true},  {"HTTPS://example.org/b", true}, {"file:///etc/passwd", false},
                 {"javascript:alert(1)", false},   {"-x http://a", false},          {"http://a b", false},
                 {"https://", false}};
    // Only the http and https addresses are accepted and passed to the opener. Another scheme, a
    // leading option, a space or an empty host returns false without opening anything.
    for (const Case& c : cases) {
        mApp.mUrlOpenPending = false;
        EXPECT_EQ(mApp.OpenUrl(c.url, false), c.accepted) << c.url;
    }
    EXPECT_EQ(opened.size(), 2u);

    opened.clear();
    // Repeating the pending address returns true without opening it again. A different address is
    // opened and becomes mOpenedUrl.
    EXPECT_TRUE(mApp.OpenUrl("http://example.org/c", true));
    EXPECT_TRUE(mApp.OpenUrl("http://example.org/c", true));
    EXPECT_EQ(opened.size(), 1u) << "a pending address is not opened twice";
    EXPECT_TRUE(mApp.OpenUrl("http://example.org/d", true));
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(mApp.mOpenedUrl, "http://example.org/d");

    // The browser takes the focus: opened, and the run ends as asked.
    Send(WM_ACTIVATEAPP, 0);
    // Handing over the deactivation clears the pending flag and sets mClosing.
    mApp.ProcessDeferredMessages(false);
    EXPECT_FALSE(mApp.mUrlOpenPending);
    EXPECT_TRUE(mApp.mClosing);
}

TEST_F(WindowProcTest, AWebPageThatNeverTakesTheFocusTimesOut)
{
    SetBrowserOpenerForTesting([](const std::string&) { return true; });
    // Both timer ticks start at the current tick, so the timer steps below measure from now.
    mApp.mTimerResumeTick = GetTickCount();
    mApp.mLastTimerTick = GetTickCount();
    EXPECT_TRUE(mApp.OpenUrl("https://example.org/", false));
    // Frame-timer steps every 250 ms, for about 12 s at most. The pending flag clears only once at
    // least 12000 ms have passed since mUrlOpenTime, and the application does not close.
    for (int ms = 0; ms <= 12000; ms += 250) {
        mClock.AdvanceMilliseconds(250);
        Send(WM_TIMER, kFrameTimerId);
        mApp.ProcessDeferredMessages(false);
        if (!mApp.mUrlOpenPending)
            break;
    }
    EXPECT_FALSE(mApp.mUrlOpenPending);
    EXPECT_FALSE(mApp.mClosing);
    EXPECT_GE(GetTickCount() - mApp.mUrlOpenTime, 12000u);
}

TEST_F(WindowProcTest, TheEndOfTheSessionShutsDownAtOnce)
{
    // Handled inside the send, not through the queue: the application closes and the window is
    // hidden at once.
    Send(WM_ENDSESSION, 1);
    EXPECT_TRUE(mApp.mClosing);
    EXPECT_FALSE(mApp.Headless().GetWindowInfo(mApp.mMainWindow).visible);
}

TEST_F(WindowProcTest, ThePaintMessagePresentsTheLastFrame)
{
    size_t before = mApp.mPresentTimes.size();
    // WM_PAINT presents at once, which TestApp::Redraw records as one more present time.
    Send(WM_PAINT);
    EXPECT_EQ(mApp.mPresentTimes.size(), before + 1);
}

} // namespace
} // namespace Jorl
