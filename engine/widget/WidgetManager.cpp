/*
 * Acts as the root container of the widget tree and turns the host's mouse, key and focus events
 * into calls on widgets. It tracks one hover widget, one pressed widget that captures the mouse
 * until its last button is released, one focus widget, a popup, and a modal widget saved on a
 * stack with the previous focus. Each frame UpdateFrame, UpdateFrameFraction and DrawScreen start
 * the tree walks with a ModalFlagState built by InitModalFlags. DrawScreen draws only dirty
 * top-level widgets through a frame recorder and drains the overlay queue that widgets fill during
 * the frame. The host pointer lives in a process-wide global.
 */
#include "engine/widget/WidgetManager.h"

#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"
#include "engine/widget/WidgetHost.h"

#include <algorithm>

namespace Jorl {

namespace {

WidgetHost* gWidgetHost = nullptr;

} // namespace

WidgetHost* GetWidgetHost() { return gWidgetHost; }

void SetWidgetHost(WidgetHost* host) { gWidgetHost = host; }

// Negative codes, single or double, map to the right button; middle maps to middle; every other
// code maps to left. A right double click, -2, gives MOUSE_BIT_RIGHT.
int MouseCodeToBit(int code)
{
    if (code == MOUSE_CODE_MIDDLE)
        return MOUSE_BIT_MIDDLE;
    return code < 0 ? MOUSE_BIT_RIGHT : MOUSE_BIT_LEFT;
}

// Being its own manager lets AddWidget hand children this pointer and keeps UpdateTree from
// returning early at the root.
WidgetManager::WidgetManager(WidgetHost* application) : mApplication(application) { mManager = this; }

WidgetManager::~WidgetManager() = default;

// --- Hover, capture and focus ---

void WidgetManager::EnterWidget(Widget* widget)
{
    // The flag is set before MouseEnter, so the callback already sees the widget as hovered.
    widget->mIsOver = true;
    widget->MouseEnter();
    if (widget->mWantsHandCursor)
        widget->SetHandCursor(true);
}

void WidgetManager::LeaveWidget(Widget* widget)
{
    widget->mIsOver = false;
    widget->MouseLeave();
    if (widget->mWantsHandCursor)
        widget->SetHandCursor(false);
}

void WidgetManager::DropHover()
{
    Widget* old = mHoverWidget;
    // Cleared before MouseLeave, so the callback, or any re-entry into hover handling, sees no
    // hover widget.
    mHoverWidget = nullptr;
    if (old)
        LeaveWidget(old);
}

void WidgetManager::DropWidgetInput(Widget* widget)
{
    // Each reference is cleared before the widget's callback, so a callback that reaches the
    // manager again finds nothing pointing at the widget.
    if (widget == mHoverWidget)
        DropHover();
    if (widget == mPressedWidget) {
        mPressedWidget = nullptr;
        // Every button still held gets a mouse-up, so the widget never stays pressed.
        SendMouseUps(widget, mPressedButtons);
        mPressedButtons = 0;
    }
    if (widget == mFocusWidget) {
        mFocusWidget = nullptr;
        widget->LostFocus();
    }
    if (widget == mModalWidget)
        mModalWidget = nullptr;
}

void WidgetManager::SetFocus(Widget* widget)
{
    if (widget == mFocusWidget)
        return;
    if (mFocusWidget)
        mFocusWidget->LostFocus();
    // A widget belonging to another manager, or null, leaves nothing focused.
    mFocusWidget = widget && widget->mManager == this ? widget : nullptr;
    // While the application is unfocused, GotFocus waits for AppGotFocus.
    if (mFocusWidget && mApplicationHasFocus)
        mFocusWidget->GotFocus();
}

// --- View ---

void WidgetManager::SetViewRects(const Rect& destination, const Rect& source)
{
    // The destination's offset is counted on both sides. A destination of (80,0,864,768) gives a
    // size of 1024x768.
    mWidth = destination.mWidth + 2 * destination.mX;
    mHeight = destination.mHeight + 2 * destination.mY;
    mViewDestination = destination;
    mViewSource = source;
}

void WidgetManager::RemapMouse(int& x, int& y) const
{
    // An empty source leaves the point as it is instead of dividing by zero.
    if (mViewSource.mWidth == 0 || mViewSource.mHeight == 0)
        return;
    // A linear map from source to destination with integer truncation. A source 1280 wide and a
    // destination 1024 wide turn x=640 into 512.
    x = (x - mViewSource.mX) * mViewDestination.mWidth / mViewSource.mWidth + mViewDestination.mX;
    y = (y - mViewSource.mY) * mViewDestination.mHeight / mViewSource.mHeight + mViewDestination.mY;
}

// --- Flags and hit testing ---

int WidgetManager::GetWidgetFlags() const
{
    // While the application is unfocused, mLostFocusChange is applied to the word.
    return mApplicationHasFocus ? mWidgetFlags : mLostFocusChange.Apply(mWidgetFlags);
}

void WidgetManager::InitModalFlags(ModalFlagState& state) const
{
    // With no modal widget the walk starts over, so every widget gets the full word.
    state.mIsOver = mModalWidget == nullptr;
    state.mOverFlags = GetWidgetFlags();
    state.mUnderFlags = mBelowModalChange.Apply(state.mOverFlags);
}

Widget* WidgetManager::GetAnyWidgetAt(int x, int y, int* localX, int* localY)
{
    return GetWidgetAtFlags(x, y, GetWidgetFlags(), nullptr, localX, localY);
}

Widget* WidgetManager::GetWidgetAt(int x, int y, int* localX, int* localY)
{
    // A disabled widget hides what lies below it without taking the input.
    Widget* widget = GetAnyWidgetAt(x, y, localX, localY);
    // The point is in the manager's coordinates.
    return widget && !widget->mDisabled ? widget : nullptr;
}

// --- Updates ---

bool WidgetManager::UpdateFrame()
{
    ModalFlagState state;
    InitModalFlags(state);
    ++mUpdateCount;
    // The manager's own count is marked as done, so UpdateTree does not run Update on the root
    // itself.
    mLastManagerUpdate = mUpdateCount;
    UpdateTree(&state);
    // True when a widget marked itself dirty, since marks climb to the root's flag.
    return mDirty;
}

bool WidgetManager::UpdateFrameFraction(float fraction)
{
    ModalFlagState state;
    InitModalFlags(state);
    UpdateFractionTree(&state, fraction);
    return mDirty;
}

// --- Drawing ---

bool WidgetManager::DrawScreen()
{
    ModalFlagState state;
    InitModalFlags(state);
    bool drawn = false;
    const int dirty = int(std::count_if(mChildren.begin(), mChildren.end(), [](Widget* w) { return w->mDirty; }));
    mLowestOverlayPriority = kNoOverlayPriority;
    // Overlays are queued afresh each frame; priorities start at kNoOverlayPriority.
    mDeferredOverlays.clear();

    // The frame goes through the recorder, which draws nothing when the
    // frame is the last one again.
    if (mScreenImage)
        mRecorder.BeginFrame(mScreenImage);
    Graphics screen(mScreenImage ? static_cast<Image*>(&mRecorder) : nullptr);
    // FlushDeferredOverlays draws only while this points at a live frame. It is cleared before
    // returning because screen lives on this stack.
    mCurrentGraphics = &screen;
    // The surface is locked once around the frame, not per drawing; the
    // 3-D draw target refuses the lock and draws without it.
    auto* surfaceImage = dynamic_cast<DDImage*>(mScreenImage);
    const bool locked = surfaceImage && surfaceImage->LockSurface();
    if (dirty > 0) {
        Graphics canvas(screen);
        // Widget coordinates are shifted by the destination's offset, so a widget at x=80 with a
        // destination x of 80 draws at column 0.
        canvas.Translate(-mViewDestination.mX, -mViewDestination.mY);
        const bool accelerated = mApplication && mApplication->Is3DAccelerated();
        for (Widget* widget : mChildren) {
            // Checked before the dirty skip, so a clean modal widget still switches the widgets
            // after it to the over word.
            if (widget == mModalWidget)
                state.mIsOver = true;
            if (!widget->mDirty || !widget->mVisible)
                continue;
            Graphics g(canvas);
            // Quick stretching without the 3-D device, smooth filtering with it.
            g.SetQuickStretch(!accelerated);
            g.SetSmoothFiltering(accelerated);
            g.Translate(widget->mX, widget->mY);
            widget->DrawTree(&state, &g);
            drawn = true;
            widget->mDirty = false;
        }
        // The cursor goes on top of all widgets, and only when something was dirty.
        if (mApplication)
            mApplication->DrawCursor(&canvas);
    }
    // kNoOverlayPriority as the limit drains the queue, since every other queued priority is
    // lower.
    FlushDeferredOverlays(kNoOverlayPriority);
    if (mScreenImage)
        drawn = mRecorder.EndFrame();
    if (locked)
        surfaceImage->UnlockSurface();
    mCurrentGraphics = nullptr;
    return drawn;
}

void WidgetManager::MarkAllDirty()
{
    // Invalidated first, so the recorder cannot skip the next frame as a repeat of the last one.
    mRecorder.Invalidate();
    WidgetContainer::MarkAllDirty();
}

void WidgetManager::ScreenDrawnElsewhere()
{
    // The same invalidation when something else has drawn over the screen.
    mRecorder.Invalidate();
}

bool WidgetManager::DrewInPart(Rect& area, std::vector<Rect>* parts) const
{
    if (!mRecorder.LastFrameDrawnInPart())
        return false;
    area = mRecorder.LastFrameArea();
    // parts is optional; area is written whenever the recorder reports a partial frame.
    if (parts)
        *parts = mRecorder.LastFrameParts();
    return true;
}

void WidgetManager::DeferOverlay(Widget* widget, int priority)
{
    mDeferredOverlays.push_back({widget, priority});
    // The queue's lowest priority is what FlushDeferredOverlays draws first.
    mLowestOverlayPriority = std::min(mLowestOverlayPriority, priority);
}

void WidgetManager::FlushDeferredOverlays(int limit)
{
    // Outside DrawScreen there is nothing to draw on, so queued overlays wait.
    if (!mCurrentGraphics)
        return;
    for (;;) {
        int lowest = kNoOverlayPriority;
        // An overlay's draw may queue more; index, as the array can grow.
        for (size_t i = 0; i < mDeferredOverlays.size(); ++i) {
            Widget* widget = mDeferredOverlays[i].mWidget;
            if (!widget)
                continue;
            const int priority = mDeferredOverlays[i].mPriority;
            // Each pass draws only entries at the current lowest and records the next lowest among
            // the rest. With priorities [2,5,2] and limit 4, one pass draws both 2s, the next
            // lowest becomes 5, and 4 <= 5 returns with the 5 still queued.
            if (priority != mLowestOverlayPriority) {
                lowest = std::min(lowest, priority);
                continue;
            }
            Graphics g(*mCurrentGraphics);
            g.Translate(-mViewDestination.mX, -mViewDestination.mY);
            // Only the widget's own offset is added, after the same canvas shift as DrawScreen.
            g.Translate(widget->mX, widget->mY);
            const bool accelerated = mApplication && mApplication->Is3DAccelerated();
            g.SetQuickStretch(!accelerated);
            g.SetSmoothFiltering(accelerated);
            // The slot is emptied before drawing, so a nested flush from inside the overlay cannot
            // draw it twice.
            mDeferredOverlays[i].mWidget = nullptr;
            widget->DrawOverlayPriority(&g, priority);
        }
        mLowestOverlayPriority = lowest;
        if (lowest == kNoOverlayPriority) {
            // Emptied slots stay in the array until every priority has been drawn.
            mDeferredOverlays.clear();
            return;
        }
        if (limit <= lowest)
            return;
    }
}

// --- Mouse ---

void WidgetManager::SetMousePosition(int x, int y)
{
    const bool moved = x != mLastMouseX || y != mLastMouseY;
    mLastMouseX = x;
    mLastMouseY = y;
    int lx = 0;
    int ly = 0;
    // Disabled widgets are never hovered, as GetWidgetAt drops them.
    Widget* widget = GetWidgetAt(x, y, &lx, &ly);
    if (widget == mHoverWidget) {
        // MouseMove reaches the same widget only when the pointer really moved.
        if (moved && widget)
            widget->MouseMove(lx, ly);
        return;
    }
    DropHover();
    mHoverWidget = widget;
    if (widget) {
        EnterWidget(widget);
        // A newly hovered widget always gets a MouseMove with its local point, even without
        // movement.
        widget->MouseMove(lx, ly);
    }
}

void WidgetManager::RecheckMouseOver()
{
    // With no press, hover is recomputed at the last pointer position, but only while the pointer
    // is in the window.
    if (!mPressedWidget) {
        if (mMouseInWindow)
            SetMousePosition(mLastMouseX, mLastMouseY);
    } else if (mHoverWidget && GetWidgetAt(mLastMouseX, mLastMouseY, nullptr, nullptr) != mPressedWidget) {
        DropHover();
    }
}

bool WidgetManager::MouseMove(int x, int y)
{
    // Any held button routes moves to MouseDrag.
    if (mPressedButtons != 0)
        return MouseDrag(x, y);
    mMouseInWindow = true;
    SetMousePosition(x, y);
    return true;
}

bool WidgetManager::MouseDrag(int x, int y)
{
    mMouseInWindow = true;
    mLastMouseX = x;
    mLastMouseY = y;
    // While buttons are held only the pressed widget hears of the pointer.
    if (mHoverWidget && mHoverWidget != mPressedWidget)
        DropHover();
    if (Widget* pressed = mPressedWidget) {
        // The captured widget may not be under the pointer, so its local point comes from its
        // absolute position.
        const Point p = pressed->GetAbsolutePosition();
        pressed->MouseDrag(x - p.mX, y - p.mY);
        // The drag may have dropped or re-pressed the widget.
        if (pressed == mPressedWidget) {
            // Hover returns to the pressed widget when the pointer comes back over it.
            if (GetWidgetAt(x, y, nullptr, nullptr) == pressed) {
                if (!mHoverWidget) {
                    mHoverWidget = pressed;
                    EnterWidget(pressed);
                }
            } else {
                DropHover();
            }
        }
    }
    return true;
}

bool WidgetManager::MouseDown(int x, int y, int code)
{
    const int bit = MouseCodeToBit(code);
    // Held buttons are tracked apart from those tied to a pressed widget; AppLostFocus clears
    // them.
    mHeldButtons |= bit;
    // Hover is brought up to date before the press is delivered.
    SetMousePosition(x, y);
    // Contains takes the popup's parent's coordinates; a press outside it closes the popup.
    if (mPopupWidget && !mPopupWidget->Contains(x, y))
        RemovePopups();
    int lx = 0;
    int ly = 0;
    Widget* target = nullptr;
    if (mPressedWidget) {
        // A further button goes to the widget that holds the capture.
        target = mPressedWidget;
        const Point p = target->GetAbsolutePosition();
        lx = x - p.mX;
        ly = y - p.mY;
    } else {
        target = GetWidgetAt(x, y, &lx, &ly);
    }
    // The bit is recorded even when nothing was hit, so moves until the release go through
    // MouseDrag and no widget gets hover.
    mPressedButtons |= bit;
    mPressedWidget = target;
    if (target) {
        // Focus moves only to widgets that ask for it; the press is delivered either way.
        if (target->WantsFocus())
            SetFocus(target);
        target->mIsDown = true;
        target->MouseDownCode(lx, ly, code);
    }
    return true;
}

bool WidgetManager::MouseUp(int x, int y, int code)
{
    const int bit = MouseCodeToBit(code);
    mHeldButtons &= ~bit;
    Widget* pressed = mPressedWidget;
    if (pressed && (mPressedButtons & bit)) {
        mPressedButtons &= ~bit;
        // The capture ends only with the last held button, so releasing one of two buttons keeps
        // it.
        if (mPressedButtons == 0)
            mPressedWidget = nullptr;
        pressed->mIsDown = false;
        // In the widget's own coordinates, as the press and the drags were.
        const Point p = pressed->GetAbsolutePosition();
        pressed->MouseUpCode(x - p.mX, y - p.mY, code);
    } else {
        // A button not tied to the pressed widget is only cleared.
        mPressedButtons &= ~bit;
    }
    // After the release the capture may be gone, so hover is computed again.
    SetMousePosition(x, y);
    return true;
}

void WidgetManager::SendMouseUps(Widget* widget, int buttons)
{
    // Each button bit paired with the single-click code for that button.
    static const int kCodes[3][2] = {
        {MOUSE_BIT_LEFT, MOUSE_CODE_LEFT}, {MOUSE_BIT_RIGHT, MOUSE_CODE_RIGHT}, {MOUSE_BIT_MIDDLE, MOUSE_CODE_MIDDLE}};
    for (const auto& [bit, code] : kCodes) {
        if (buttons & bit) {
            widget->mIsDown = false;
            const Point p = widget->GetAbsolutePosition();
            // The last known pointer position is used, in the widget's own coordinates.
            widget->MouseUpCode(mLastMouseX - p.mX, mLastMouseY - p.mY, code);
        }
    }
}

void WidgetManager::ReleaseMouseButtons()
{
    // The widget is still recorded as pressed while its mouse-ups run; the fields are cleared
    // afterwards.
    if (mPressedWidget && mPressedButtons)
        SendMouseUps(mPressedWidget, mPressedButtons);
    mPressedButtons = 0;
    mPressedWidget = nullptr;
}

bool WidgetManager::MouseExit(int, int)
{
    mMouseInWindow = false;
    // Leaving the window ends hover but keeps the press and its capture.
    if (Widget* old = mHoverWidget) {
        LeaveWidget(old);
        mHoverWidget = nullptr;
    }
    return true;
}

void WidgetManager::MouseWheel(int notches)
{
    // The wheel goes to the focus widget, not the hovered one.
    if (mFocusWidget)
        mFocusWidget->MouseWheel(notches);
}

// --- Keys ---

bool WidgetManager::KeyDown(int key)
{
    // Keys outside the table are still forwarded but not recorded.
    if (key >= 0 && key < kKeyCount)
        mKeyDown[key] = true;
    if (mFocusWidget)
        mFocusWidget->KeyDown(key);
    return true;
}

bool WidgetManager::KeyUp(int key)
{
    if (key >= 0 && key < kKeyCount)
        mKeyDown[key] = false;
    // A Tab release with Ctrl down is swallowed, pairing with KeyChar, which sends Ctrl+Tab away
    // from the focus widget.
    if (key == WIDGET_KEY_TAB && mKeyDown[WIDGET_KEY_CTRL])
        return true;
    if (mFocusWidget)
        mFocusWidget->KeyUp(key);
    return true;
}

bool WidgetManager::KeyChar(uint16_t character)
{
    // Ctrl+Tab goes to mDefaultTabWidget, and is dropped when there is none.
    if (character == WIDGET_KEY_TAB && mKeyDown[WIDGET_KEY_CTRL]) {
        if (mDefaultTabWidget)
            mDefaultTabWidget->KeyChar(character);
        return true;
    }
    if (mFocusWidget)
        mFocusWidget->KeyChar(character);
    return true;
}

void WidgetManager::AppGotFocus()
{
    if (mApplicationHasFocus)
        return;
    mApplicationHasFocus = true;
    // Delivers the GotFocus that SetFocus held back while the application was unfocused.
    if (mFocusWidget)
        mFocusWidget->GotFocus();
}

void WidgetManager::AppLostFocus()
{
    if (!mApplicationHasFocus)
        return;
    // Only held buttons are cleared; a pressed widget keeps its capture.
    mHeldButtons = 0;
    for (int key = 0; key < kKeyCount; ++key) {
        // A key-up for every key still down, before LostFocus, so widgets see no key stuck after
        // focus returns.
        if (mKeyDown[key])
            KeyUp(key);
    }
    mApplicationHasFocus = false;
    if (mFocusWidget)
        mFocusWidget->LostFocus();
}

// --- Modal stack and pop-ups ---

void WidgetManager::SetModalWidget(Widget* widget, const FlagChange& belowModal)
{
    mModalWidget = widget;
    mBelowModalChange = belowModal;
    // The widget itself counts as below: it loses these states too, the
    // widgets inside it and above it keep theirs.
    if (belowModal.mRemove & WIDGET_FLAG_MOUSE) {
        // IsBelow with a null widget is true for any widget in the tree, so clearing the modal
        // widget with such a change drops every hover, press and focus.
        if (mHoverWidget && IsBelow(mHoverWidget, widget))
            DropHover();
        if (mPressedWidget && IsBelow(mPressedWidget, widget)) {
            Widget* old = mPressedWidget;
            const int buttons = mPressedButtons;
            // The fields are cleared before the mouse-ups, so the callbacks see no press.
            mPressedButtons = 0;
            mPressedWidget = nullptr;
            SendMouseUps(old, buttons);
        }
    }
    if ((belowModal.mRemove & WIDGET_FLAG_FOCUS) && mFocusWidget && IsBelow(mFocusWidget, widget)) {
        Widget* old = mFocusWidget;
        mFocusWidget = nullptr;
        old->LostFocus();
    }
}

void WidgetManager::PushModalFlags(Widget* widget, const FlagChange& belowModal)
{
    // The entry keeps the modal widget, focus and change as they were, for PopModal to restore.
    mModalStack.push_back({widget, mModalWidget, mFocusWidget, mBelowModalChange});
    SetModalWidget(widget, belowModal);
}

void WidgetManager::PushModal(Widget* widget) { PushModalFlags(widget, mDefaultBelowModalChange); }

void WidgetManager::PopModal(Widget* widget)
{
    // Only the modal widget on top can pop; any other call does nothing.
    if (mModalStack.empty() || mModalStack.back().mModalWidget != widget)
        return;
    // Entries whose previous modal widget has left the tree go with the one
    // above them.
    for (;;) {
        const ModalStackEntry entry = mModalStack.back();
        // A null previous widget, set by ForgetInModalStack, makes the loop pop the next entry
        // too. With [A (previous null), B (previous A)] and A forgotten, PopModal(B) pops both
        // entries.
        const bool last = entry.mPreviousModalWidget != nullptr || mModalStack.size() == 1;
        SetModalWidget(entry.mPreviousModalWidget, entry.mPreviousBelowModalChange);
        // Focus is restored only when SetModalWidget left none.
        if (!mFocusWidget) {
            mFocusWidget = entry.mPreviousFocusWidget;
            if (mFocusWidget)
                mFocusWidget->GotFocus();
        }
        mModalStack.pop_back();
        if (last)
            break;
    }
}

void WidgetManager::RemovePopups()
{
    if (Widget* popup = mPopupWidget) {
        // Cleared before RemoveWidget, so the removal's callbacks see no popup.
        mPopupWidget = nullptr;
        RemoveWidget(popup);
    }
}

void WidgetManager::ForgetInModalStack(Widget* widget)
{
    // Nulled entries make PopModal skip past the forgotten widget rather than restore it.
    for (ModalStackEntry& entry : mModalStack) {
        if (entry.mPreviousModalWidget == widget)
            entry.mPreviousModalWidget = nullptr;
        if (entry.mPreviousFocusWidget == widget)
            entry.mPreviousFocusWidget = nullptr;
    }
}

} // namespace Jorl
