// The window procedure of both windows. A few messages are answered at
// once; input and window-state changes are queued and handed to the widget
// manager one per loop step, between fixed updates, so that input never
// lands in the middle of an update and a recording sees it in the order
// and at the update it is applied.
#include "engine/app/AppBase.h"

#include "engine/platform/system/Time.h"
#include "engine/platform/window/VirtualKeys.h"
#include "engine/util/DebugOutput.h"
#include "engine/widget/WidgetManager.h"

#include <algorithm>

namespace Jorl {

namespace {

using namespace Platform;

// The tick count of the last monitor-power command.
uint32_t gMonitorPowerTick = 0;

bool IsQueuedMessage(uint32_t message)
{
    // Only the messages listed here are queued for HandleDeferredMessage; any other message goes
    // straight to default processing and is never seen by the widget manager.
    switch (message) {
    case WM_MOVE:
    case WM_SIZE:
    case WM_CLOSE:
    case WM_SYSCOLORCHANGE:
    case WM_DISPLAYCHANGE:
    case WM_ACTIVATEAPP:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_TIMER:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
        return true;
    default:
        return false;
    }
}

// This relies on the mouse message codes being contiguous from move to middle-button-up: any code
// in that range counts as a mouse message.
bool IsMouseMessage(uint32_t message) { return message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP; }

bool IsDisplaySettingsMessage(uint32_t message)
{
    // Both kinds are handled alike, by refreshing system colours and redrawing, so one pending
    // entry of either kind is enough.
    return message == WM_SYSCOLORCHANGE || message == WM_DISPLAYCHANGE;
}

// The filter in front of the window procedure while the program runs as a
// screen saver: input ends the saver, which then closes its window.
class ScreenSaverFilter {
public:
    // Returns true when the message is fully answered and result holds the reply; false lets
    // normal handling go on, even after End has run. Once mClosing is set, nothing is filtered any
    // more.
    bool Filter(JorlAppBase& app, WindowHandle window, uint32_t message, WParam wParam, LResult& result)
    {
        if (mClosing)
            return false;
        switch (message) {
        case WM_CREATE:
            // The cursor position at creation is the baseline that later moves are measured
            // against.
            if (!mStarted) {
                mStarted = true;
                mLastPosition = app.GetBackend().GetCursorPos();
            }
            return false;
        case WM_SYSCOMMAND:
            // These commands are answered with 0 and go no further, so they neither start another
            // saver nor close or switch windows; the saver ends only through End.
            if (wParam == SC_SCREENSAVE || wParam == SC_CLOSE || wParam == SC_NEXTWINDOW ||
                wParam == SC_PREVWINDOW) {
                result = 0;
                return true;
            }
            return false;
        case WM_MOUSEMOVE: {
            WinPoint p = app.GetBackend().GetCursorPos();
            // A move message with an unchanged position is ignored. The first three real moves are
            // swallowed, and the fourth ends the saver. mMoves is never reset, so three small
            // jitters are tolerated over the whole run.
            if (p == mLastPosition)
                return false;
            mLastPosition = p;
            if (++mMoves <= 3) {
                result = 0;
                return true;
            }
            End(app, window, message);
            return false;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_CLOSE:
            End(app, window, message);
            return false;
        case WM_ACTIVATE:
        case WM_NCACTIVATE:
        case WM_ACTIVATEAPP:
            // For these messages a wParam of 0 means the window or application is being
            // deactivated.
            if (wParam == 0)
                End(app, window, message);
            return false;
        default:
            return false;
        }
    }

private:
    void End(JorlAppBase& app, WindowHandle window, uint32_t message)
    {
        // Only the main window ends the saver. Lenient messages within a second of a monitor-power
        // command are ignored. For example, with a command at tick 10000, a move at 10600 gives
        // 600 < 1000 and is ignored, while one at 11200 ends the saver. Unsigned subtraction keeps
        // this right across tick wraparound.
        if (window != app.mMainWindow)
            return;
        bool lenient = message == WM_ACTIVATE || message == WM_NCACTIVATE || message == WM_ACTIVATEAPP ||
                       message == WM_CLOSE || message == WM_MOUSEMOVE;
        if (lenient && GetTickCount() - gMonitorPowerTick < 1000)
            return;
        // No password check exists here: the saver always ends.
        mClosing = true;
        // The close is posted rather than done here. When it returns through the window procedure,
        // mClosing makes Filter pass it on, so it is queued and reaches Shutdown like any other
        // close.
        app.GetBackend().PostMessage(window, WM_CLOSE, 0, 0);
    }

    bool mStarted = false;
    bool mClosing = false;
    int mMoves = 0;
    WinPoint mLastPosition;
};

ScreenSaverFilter gScreenSaverFilter;

} // namespace

LResult JorlAppBase::WndProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    // Without a registered application, every message is answered with 0.
    if (!gApp)
        return 0;
    // The owning application comes from the window's user data, which the destructor clears before
    // it destroys each window.
    auto* app = static_cast<JorlAppBase*>(gApp->mBackend->GetWindowUserData(window));
    if (!app) {
        // A window that has lost (or not yet got) its application.
        if (message == WM_DESTROY)
            return 0;
        return gApp->mBackend->DefWindowProc(window, message, wParam, lParam);
    }
    return app->HandleWindowMessage(window, message, wParam, lParam);
}

LResult JorlAppBase::DefaultProcessing(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    // A notify message registered with a non-zero id, sent to the main window, goes to
    // OnNotifyMessage. A zero id means none is registered.
    if (mNotifyMessage != 0 && message == mNotifyMessage && window == mMainWindow) {
        OnNotifyMessage(wParam, lParam);
        return 0;
    }
    return mBackend->DefWindowProc(window, message, wParam, lParam);
}

LResult JorlAppBase::HandleWindowMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    // The screen-saver filter sees every message first. Anything it does not answer still goes
    // through the normal handling below.
    if (mScreenSaverMode) {
        LResult result = 0;
        if (gScreenSaverFilter.Filter(*this, window, message, wParam, result))
            return result;
    }

    switch (message) {
    case WM_ERASEBKGND:
        // A non-zero reply tells the system the background is erased, so it never paints it over
        // the game's drawing.
        return 1;
    case WM_DESTROY:
        OutputDebugString("DESTROYED HWND: " + std::to_string(window) + "\r\n");
        return DefaultProcessing(window, message, wParam, lParam);
    case WM_ENDSESSION:
        // The flag is set before Shutdown, so the destructor later skips its hardware-acceleration
        // questions.
        mSessionEnding = true;
        Shutdown();
        return DefaultProcessing(window, message, wParam, lParam);
    case WM_ENABLE:
        mWindowDisabled = wParam == 0;
        return DefaultProcessing(window, message, wParam, lParam);
    case WM_PAINT:
        if (mInitialised && !mCrashing) {
            if (mInMainLoop)
                Redraw(nullptr);
            return 0;
        }
        return DefaultProcessing(window, message, wParam, lParam);
    case WM_QUERYOPEN:
        // Answering 0 keeps the minimised window from being restored while the window is disabled.
        if (!CanRestoreWindow())
            return 0;
        return DefaultProcessing(window, message, wParam, lParam);
    case WM_SETCURSOR:
        if (!mCrashing)
            UpdateCursor();
        return 1;
    case WM_NCLBUTTONDOWN: {
        // When the press starts a drag of the window, default processing returns only after the
        // drag ends. The timing reset therefore follows it.
        LResult result = DefaultProcessing(window, message, wParam, lParam);
        // The time spent dragging the window is not caught up.
        ResetFrameTiming(false);
        return result;
    }
    case WM_SYSCHAR:
        // Alt combinations that the application uses are answered here, so default processing
        // never sees them. Alt+Enter arrives as '\r' and is handled as a queued WM_SYSKEYDOWN.
        if (IsAltKeyUsed(wParam))
            return 0;
        return DefaultProcessing(window, message, wParam, lParam);
    case WM_SYSCOMMAND:
        if (wParam == SC_MONITORPOWER) {
            // This tick opens the screen-saver filter's one-second grace period. Before loading
            // completes, a monitor-power command is refused.
            gMonitorPowerTick = GetTickCount();
            if (!mLoadingCompleted)
                return 0;
        } else if (wParam == SC_SCREENSAVE) {
            // The system screen saver never starts over the full-screen game.
            if (!mLoadingCompleted || !mWindowIsWindowed)
                return 0;
        }
        return DefaultProcessing(window, message, wParam, lParam);
    case WM_ACTIVATEAPP:
        // mActive changes at once, not when the queued copy is handled, so the queued handler and
        // TimerStep already see the new state. During demo playback it is left alone.
        if (!mDemo.mPlaying && window == mMainWindow)
            mActive = wParam != 0;
        break;
    default:
        break;
    }

    // While a popup is open, no input is queued, so none of it reaches the widget manager.
    if (!IsQueuedMessage(message) || mPopupOpen)
        return DefaultProcessing(window, message, wParam, lParam);

    const bool keyDown = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    const bool keyUp = message == WM_KEYUP || message == WM_SYSKEYUP;
    // Ctrl and Alt are tracked as messages arrive, not when they are handled, because
    // InterceptKeyDown needs them before queuing.
    if ((keyDown || keyUp) && wParam == VK_CONTROL)
        mCtrlDown = keyDown;
    if ((keyDown || keyUp) && wParam == VK_MENU)
        mAltDown = keyDown;
    if (keyDown && InterceptKeyDown(int(wParam), mCtrlDown, mAltDown))
        return 0;
    // During playback, live keys steer the playback and the debug keys. Their queued copies are
    // later dropped by ProcessDeferredMessages.
    if (mDemo.mPlaying) {
        if (message == WM_CHAR)
            DemoPlaybackKey(wParam);
        else if (message == WM_KEYDOWN)
            DebugKeyDown(int(wParam));
    }

    // Nothing is queued behind a pending close. A timer directly after a timer is merged into it.
    // Only one display-settings message may be pending. For example, a queue of [MOUSEMOVE, TIMER]
    // drops a new TIMER, but a queue of [TIMER, KEYDOWN] keeps it.
    bool queue = true;
    if (!mDeferredMessages.empty() && mDeferredMessages.back().message == WM_CLOSE)
        queue = false;
    else if (message == WM_TIMER && !mDeferredMessages.empty() && mDeferredMessages.back().message == WM_TIMER)
        queue = false;
    else if (IsDisplaySettingsMessage(message) &&
             std::any_of(mDeferredMessages.begin(), mDeferredMessages.end(),
                         [](const Message& m) { return IsDisplaySettingsMessage(m.message); }))
        queue = false;
    if (queue)
        mDeferredMessages.push_back({window, message, wParam, lParam});

    switch (message) {
    case WM_SIZE:
        // The drawing flag follows the size at once, while mMinimised changes only when the queued
        // copy is handled.
        mMinimisedForDrawing = wParam == SIZE_MINIMIZED;
        return DefaultProcessing(window, message, wParam, lParam);
    case WM_SYSKEYDOWN:
        // Alt+F4 alone reaches the system, which closes the window; Alt with
        // anything else never opens the system menu.
        if (wParam != VK_F4)
            return 0;
        return DefaultProcessing(window, message, wParam, lParam);
    case WM_CLOSE:
        // Closing goes through the queue; the window is not destroyed here.
        OnCloseRequested();
        return 0;
    default:
        return DefaultProcessing(window, message, wParam, lParam);
    }
}

// Messages leave the queue oldest first. With onlyOne, at most one is handled per call. The result
// says whether more remain.
bool JorlAppBase::ProcessDeferredMessages(bool onlyOne)
{
    while (!mDeferredMessages.empty()) {
        const Message message = mDeferredMessages.front();
        mDeferredMessages.pop_front();
        // Input, or a change of the window, ends a rest.
        if (message.message != WM_TIMER)
            mStillDraws = 0;
        if (mDemo.mRecording && !mClosing)
            RecordDeferredMessage(message);
        // During playback, queued messages are consumed but never applied. A close of the main or
        // invisible window still reaches Shutdown.
        if (!mDemo.mPlaying)
            HandleDeferredMessage(message);
        if (message.message == WM_CLOSE && (message.window == mMainWindow || message.window == mInvisibleWindow)) {
            mDemo.mClosing = true;
            Shutdown();
        }
        if (onlyOne)
            break;
    }
    return !mDeferredMessages.empty();
}

void JorlAppBase::HandleDeferredMessage(const Message& message)
{
    const WParam wParam = message.wParam;
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        // The input time is the last timer step's tick, not the clock, so it moves only as timers
        // are handled.
        mLastInputTime = mLastTimerTick;
        // Alt+Enter toggles windowed mode unless full screen is forced or has failed. The toggle
        // then clears every key-down flag and the Ctrl and Alt state, and the key never reaches
        // the widgets.
        if (message.message == WM_SYSKEYDOWN && wParam == VK_RETURN && !mForcedFullScreen && !mFullScreenFailed) {
            SetWindowedMode(!mWindowed);
            ClearKeysDown();
            return;
        }
        // Ctrl+Alt+D toggles the debug keys, using the widget manager's flags for the Ctrl and Alt
        // key-downs it has already received. With the keys just enabled, D itself is then offered
        // to DebugKeyDown.
        if (wParam == 'D' && mWidgetManager->mKeyDown[VK_CONTROL] && mWidgetManager->mKeyDown[VK_MENU])
            mDebugKeysEnabled = !mDebugKeysEnabled;
        if (mDebugKeysEnabled && DebugKeyDown(int(wParam)))
            return;
        mWidgetManager->KeyDown(int(wParam));
        return;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
        mLastInputTime = mLastTimerTick;
        mWidgetManager->KeyUp(int(wParam));
        return;
    case WM_CHAR:
        mLastInputTime = mLastTimerTick;
        // Only the low 16 bits of the character are passed on.
        mWidgetManager->KeyChar(uint16_t(wParam & 0xFFFF));
        return;
    case WM_MOVE:
        // The preferred position is saved only for a normal, windowed main window, so minimising
        // or maximising never overwrites it.
        if (message.window == mMainWindow && mWindowed) {
            WindowPlacement placement = mBackend->GetWindowPlacement(mMainWindow);
            if (placement.state == ShowState::Normal) {
                mPreferredX = placement.normalRect.left;
                mPreferredY = placement.normalRect.top;
            }
        }
        return;
    case WM_SIZE:
        if (message.window == mMainWindow) {
            bool minimised = wParam == SIZE_MINIMIZED;
            // Muting and redrawing happen only when the minimised state actually changes, and
            // never while closing.
            if (!mClosing && minimised != mMinimised) {
                mMinimised = minimised;
                if (minimised) {
                    if (mMuteWhenMinimised)
                        Mute(true);
                } else {
                    if (mMuteWhenMinimised)
                        Unmute(true);
                    mWidgetManager->MarkAllDirty();
                }
            }
            UpdateFocus();
            // Maximising the window switches to full screen.
            if (wParam == SIZE_MAXIMIZED)
                SetWindowedMode(false);
        }
        return;
    case WM_SYSCOLORCHANGE:
    case WM_DISPLAYCHANGE:
        mWidgetManager->SystemColorsChangedTree();
        mWidgetManager->MarkAllDirty();
        return;
    case WM_ACTIVATEAPP:
        if (message.window == mMainWindow && !mCrashing && !mClosing) {
            UpdateFocus();
            // Regaining activation in full screen redraws everything.
            if (mActive && !mWindowed)
                mWidgetManager->MarkAllDirty();
            // Losing activation while a link is opening counts as the browser having opened it.
            if (mUrlOpenPending && !mActive)
                OnOpenUrlSucceeded(mOpenedUrl);
        }
        return;
    case WM_TIMER:
        if (mInMainLoop && !mCrashing)
            TimerStep();
        return;
    case WM_MOUSEWHEEL:
        // The delta is turned into whole notches that round toward zero. With the usual
        // WHEEL_DELTA of 120, a delta of 240 gives 2 and 60 gives 0; the int8_t cast keeps the
        // result within -128..127.
        mWidgetManager->MouseWheel(int(int8_t(WheelDelta(wParam) / WHEEL_DELTA)));
        return;
    default:
        break;
    }

    if (!IsMouseMessage(message.message) || mCrashing)
        return;
    int x = LParamX(message.lParam);
    int y = LParamY(message.lParam);
    // RemapMouse changes x and y in place, so mMouseX and mMouseY hold the remapped coordinates.
    mWidgetManager->RemapMouse(x, y);
    mLastInputTime = mLastTimerTick;
    mWidgetManager->MouseMove(x, y);
    mMouseX = x;
    mMouseY = y;
    // The cursor thread waits for the pointer to move.
    if (!mCursorMoved.exchange(true))
        WakeCursorThread();
    // Entering the window is noticed here at the first mouse message, while leaving it is noticed
    // in TimerStep.
    if (!mMouseInWindow) {
        if (mDemo.mRecording)
            RecordMouseInWindow(true);
        mMouseInWindow = true;
        UpdateCursor();
    }
    // The held buttons are read before the release is handled. Capture is released only when no
    // other button is held. For example, if left and right are held and left is released, the
    // right bit remains, so capture stays.
    const int held = mWidgetManager->mHeldButtons;
    switch (message.message) {
    case WM_LBUTTONDOWN:
        // Capturing on a press lets the matching release arrive even if the cursor is outside the
        // window.
        mBackend->SetCapture(message.window);
        mWidgetManager->MouseDown(x, y, MOUSE_CODE_LEFT);
        break;
    case WM_LBUTTONDBLCLK:
        mBackend->SetCapture(message.window);
        mWidgetManager->MouseDown(x, y, MOUSE_CODE_LEFT_DOUBLE);
        break;
    case WM_RBUTTONDOWN:
        mBackend->SetCapture(message.window);
        mWidgetManager->MouseDown(x, y, MOUSE_CODE_RIGHT);
        break;
    case WM_RBUTTONDBLCLK:
        mBackend->SetCapture(message.window);
        mWidgetManager->MouseDown(x, y, MOUSE_CODE_RIGHT_DOUBLE);
        break;
    case WM_MBUTTONDOWN:
        mBackend->SetCapture(message.window);
        mWidgetManager->MouseDown(x, y, MOUSE_CODE_MIDDLE);
        break;
    case WM_LBUTTONUP:
        if ((held & ~MOUSE_BIT_LEFT) == 0)
            mBackend->ReleaseCapture();
        mWidgetManager->MouseUp(x, y, MOUSE_CODE_LEFT);
        break;
    case WM_RBUTTONUP:
        if ((held & ~MOUSE_BIT_RIGHT) == 0)
            mBackend->ReleaseCapture();
        mWidgetManager->MouseUp(x, y, MOUSE_CODE_RIGHT);
        break;
    case WM_MBUTTONUP:
        if ((held & ~MOUSE_BIT_MIDDLE) == 0)
            mBackend->ReleaseCapture();
        mWidgetManager->MouseUp(x, y, MOUSE_CODE_MIDDLE);
        break;
    default:
        break;
    }
}

void JorlAppBase::TimerStep()
{
    uint32_t now = GetTickCount();
    // A gap over 500 ms between steps means the loop was blocked. The link checks then wait 5 s
    // from the resume before judging.
    if (now - mLastTimerTick > 500)
        mTimerResumeTick = now; // the loop was blocked
    mLastTimerTick = now;

    if (mUrlOpenPending && now - mTimerResumeTick > 5000) {
        // With the application inactive after 8 s, the link counts as opened. Still active after
        // 12 s, it counts as failed. Between 8 and 12 s while active, it keeps waiting.
        if (now - mUrlOpenTime > 8000 && !mActive)
            OnOpenUrlSucceeded(mOpenedUrl); // the browser took the focus
        else if (now - mUrlOpenTime > 12000 && mActive)
            OnOpenUrlFailed(mOpenedUrl);
    }

    WinPoint p = mBackend->GetCursorPos();
    // Inside means within the client area and also within the display's width and height.
    bool inside = mBackend->IsCursorInClient(mMainWindow) && p.x >= 0 && p.y >= 0 && p.x < DisplayWidth() &&
                  p.y < DisplayHeight();
    if (inside != mMouseInWindow) {
        if (mDemo.mRecording && !mClosing)
            RecordMouseInWindow(inside);
        if (!inside) {
            int x = p.x;
            int y = p.y;
            mWidgetManager->RemapMouse(x, y);
            mWidgetManager->MouseExit(x, y);
        }
        mMouseInWindow = inside;
        UpdateCursor();
    }
}

void JorlAppBase::UpdateFocus()
{
    // Focus means active and not minimised, and it acts only on a change. Losing focus releases
    // capture and every held button, so no button stays down.
    bool focus = mActive && !mMinimised;
    if (focus == mHasFocus)
        return;
    mHasFocus = focus;
    if (focus) {
        if (mMuteWhenMinimised)
            Unmute(true);
        mWidgetManager->AppGotFocus();
        OnGotFocus();
    } else {
        if (mMuteWhenMinimised)
            Mute(true);
        mWidgetManager->AppLostFocus();
        OnLostFocus();
        mBackend->ReleaseCapture();
        mWidgetManager->ReleaseMouseButtons();
    }
}

void JorlAppBase::ClearKeysDown()
{
    // Every widget key flag is cleared along with the Ctrl and Alt tracking used for interception.
    std::fill(std::begin(mWidgetManager->mKeyDown), std::end(mWidgetManager->mKeyDown), false);
    mCtrlDown = false;
    mAltDown = false;
}

bool JorlAppBase::CanRestoreWindow() { return !mWindowDisabled; }

// '\r' is Alt+Enter, which toggles windowed mode. 'r' and 'R' are also swallowed.
bool JorlAppBase::IsAltKeyUsed(WParam character) { return character == '\r' || character == 'r' || character == 'R'; }

// Returning true would swallow the key-down before it is queued; this default never does.
bool JorlAppBase::InterceptKeyDown(int, bool, bool) { return false; }

void JorlAppBase::OnNotifyMessage(WParam wParam, LParam)
{
    // Only a wParam of 0 acts. It restores the main window if minimised and brings it to the
    // foreground.
    if (wParam != 0 || mMainWindow == kNoWindow)
        return;
    if (mBackend->IsWindowMinimised(mMainWindow))
        mBackend->ShowWindow(mMainWindow, ShowCommand::Restore);
    mBackend->SetForegroundWindow(mMainWindow);
}

} // namespace Jorl
