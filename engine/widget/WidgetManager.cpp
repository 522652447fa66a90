#include "engine/widget/WidgetManager.h"

#include "engine/app/AppBase.h"
#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"

#include <algorithm>

namespace Jorl {

int MouseCodeToBit(int code)
{
    if (code == MOUSE_CODE_MIDDLE)
        return MOUSE_BIT_MIDDLE;
    return code < 0 ? MOUSE_BIT_RIGHT : MOUSE_BIT_LEFT;
}

WidgetManager::WidgetManager(JorlAppBase* application) : mApplication(application)
{
    mManager = this;
}

WidgetManager::~WidgetManager() = default;

void WidgetManager::DropWidgetInput(Widget* widget)
{
    if (widget == mHoverWidget) {
        mHoverWidget = nullptr;
        LeaveWidget(widget);
    }
    if (widget == mPressedWidget) {
        mPressedWidget = nullptr;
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
    mFocusWidget = widget && widget->mManager == this ? widget : nullptr;
    if (mFocusWidget && mApplicationHasFocus)
        mFocusWidget->GotFocus();
}

void WidgetManager::SetViewRects(const Rect& destination, const Rect& source)
{
    mWidth = destination.mWidth + 2 * destination.mX;
    mHeight = destination.mHeight + 2 * destination.mY;
    mViewDestination = destination;
    mViewSource = source;
}

void WidgetManager::RemapMouse(int& x, int& y) const
{
    // An empty source leaves the point alone rather than dividing by zero.
    if (mViewSource.mWidth == 0 || mViewSource.mHeight == 0)
        return;
    x = (x - mViewSource.mX) * mViewDestination.mWidth / mViewSource.mWidth + mViewDestination.mX;
    y = (y - mViewSource.mY) * mViewDestination.mHeight / mViewSource.mHeight + mViewDestination.mY;
}

int WidgetManager::GetWidgetFlags() const
{
    return mApplicationHasFocus ? mWidgetFlags : mLostFocusChange.Apply(mWidgetFlags);
}

void WidgetManager::InitModalFlags(ModalFlagState& state) const
{
    state.mIsOver = mModalWidget == nullptr;
    state.mOverFlags = GetWidgetFlags();
    state.mUnderFlags = mBelowModalChange.Apply(state.mOverFlags);
}

bool WidgetManager::UpdateFrame()
{
    ModalFlagState state;
    InitModalFlags(state);
    ++mUpdateCount;
    mLastManagerUpdate = mUpdateCount;
    UpdateTree(&state);
    return mDirty;
}

bool WidgetManager::UpdateFrameFraction(float fraction)
{
    ModalFlagState state;
    InitModalFlags(state);
    UpdateFractionTree(&state, fraction);
    return mDirty;
}

bool WidgetManager::DrawScreen()
{
    ModalFlagState state;
    InitModalFlags(state);
    bool drawn = false;
    int dirty = 0;
    for (Widget* widget : mChildren)
        dirty += widget->mDirty ? 1 : 0;

    Graphics screen(mScreenImage);
    mCurrentGraphics = &screen;
    // The surface is locked once around the frame, not per drawing.
    auto* surfaceImage = dynamic_cast<DDImage*>(mScreenImage);
    bool locked = surfaceImage && surfaceImage->LockSurface();
    if (dirty > 0) {
        Graphics base(screen);
        base.Translate(-mViewDestination.mX, -mViewDestination.mY);
        bool accelerated = mApplication && mApplication->Is3DAccelerated();
        for (Widget* widget : mChildren) {
            if (widget == mModalWidget)
                state.mIsOver = true;
            if (!widget->mDirty || !widget->mVisible)
                continue;
            Graphics g(base);
            g.SetQuickStretch(!accelerated);
            g.SetSmoothFiltering(accelerated);
            g.Translate(widget->mX, widget->mY);
            widget->DrawTree(&state, &g);
            drawn = true;
            widget->mDirty = false;
        }
    }
    if (locked)
        surfaceImage->UnlockSurface();
    mCurrentGraphics = nullptr;
    return drawn;
}

Widget* WidgetManager::FindAt(WidgetContainer* container, int x, int y, int* localX, int* localY, bool& blocked)
{
    for (auto it = container->mChildren.rbegin(); it != container->mChildren.rend(); ++it) {
        Widget* child = *it;
        if (child->mVisible) {
            if (Widget* inner = FindAt(child, x - child->mX, y - child->mY, localX, localY, blocked))
                return inner;
            if (blocked)
                return nullptr;
            Rect inset = child->GetInsetRect();
            if (child->mMouseVisible && inset.Contains(x, y) && child->HitTestPoint(x - child->mX, y - child->mY)) {
                if (localX)
                    *localX = x - child->mX;
                if (localY)
                    *localY = y - child->mY;
                return child;
            }
        }
        // Nothing below the modal widget takes the mouse.
        if (child == mModalWidget) {
            blocked = true;
            return nullptr;
        }
    }
    return nullptr;
}

Widget* WidgetManager::GetWidgetAt(int x, int y, int* localX, int* localY)
{
    bool blocked = false;
    Widget* widget = FindAt(this, x, y, localX, localY, blocked);
    return widget && !widget->mDisabled ? widget : nullptr;
}

void WidgetManager::EnterWidget(Widget* widget)
{
    widget->mIsOver = true;
    widget->MouseEnter();
}

void WidgetManager::LeaveWidget(Widget* widget)
{
    widget->mIsOver = false;
    widget->MouseLeave();
}

void WidgetManager::SetMousePosition(int x, int y)
{
    bool moved = x != mLastMouseX || y != mLastMouseY;
    mLastMouseX = x;
    mLastMouseY = y;
    int lx = 0;
    int ly = 0;
    Widget* widget = GetWidgetAt(x, y, &lx, &ly);
    if (widget == mHoverWidget) {
        if (moved && widget)
            widget->MouseMove(lx, ly);
        return;
    }
    Widget* old = mHoverWidget;
    mHoverWidget = nullptr;
    if (old)
        LeaveWidget(old);
    mHoverWidget = widget;
    if (widget) {
        EnterWidget(widget);
        widget->MouseMove(lx, ly);
    }
}

void WidgetManager::RecheckMouseOver()
{
    if (!mPressedWidget) {
        if (mMouseInWindow)
            SetMousePosition(mLastMouseX, mLastMouseY);
    } else if (mHoverWidget && GetWidgetAt(mLastMouseX, mLastMouseY, nullptr, nullptr) != mPressedWidget) {
        Widget* old = mHoverWidget;
        mHoverWidget = nullptr;
        LeaveWidget(old);
    }
}

bool WidgetManager::MouseMove(int x, int y)
{
    mMouseInWindow = true;
    if (mPressedButtons == 0) {
        SetMousePosition(x, y);
        return true;
    }
    mLastMouseX = x;
    mLastMouseY = y;
    if (mHoverWidget && mHoverWidget != mPressedWidget) {
        Widget* old = mHoverWidget;
        mHoverWidget = nullptr;
        LeaveWidget(old);
    }
    if (mPressedWidget) {
        Point p = mPressedWidget->GetAbsolutePosition();
        mPressedWidget->MouseDrag(x - p.mX, y - p.mY);
    }
    return true;
}

bool WidgetManager::MouseDown(int x, int y, int code)
{
    int bit = MouseCodeToBit(code);
    mHeldButtons |= bit;
    SetMousePosition(x, y);
    if (mPopupWidget && !mPopupWidget->Contains(x, y)) {
        Widget* popup = mPopupWidget;
        mPopupWidget = nullptr;
        RemoveWidget(popup);
    }
    int lx = 0;
    int ly = 0;
    Widget* target = nullptr;
    if (mPressedWidget) {
        target = mPressedWidget;
        Point p = target->GetAbsolutePosition();
        lx = x - p.mX;
        ly = y - p.mY;
    } else {
        target = GetWidgetAt(x, y, &lx, &ly);
    }
    mPressedButtons |= bit;
    mPressedWidget = target;
    if (target) {
        if (target->WantsFocus())
            SetFocus(target);
        target->mIsDown = true;
        target->MouseDownCode(lx, ly, code);
    }
    return true;
}

bool WidgetManager::MouseUp(int x, int y, int code)
{
    int bit = MouseCodeToBit(code);
    mHeldButtons &= ~bit;
    Widget* pressed = mPressedWidget;
    if (pressed && (mPressedButtons & bit)) {
        mPressedButtons &= ~bit;
        if (mPressedButtons == 0)
            mPressedWidget = nullptr;
        pressed->mIsDown = false;
        pressed->MouseUpCode(x - pressed->mX, y - pressed->mY, code);
    } else {
        mPressedButtons &= ~bit;
    }
    SetMousePosition(x, y);
    return true;
}

bool WidgetManager::MouseExit(int, int)
{
    mMouseInWindow = false;
    if (Widget* old = mHoverWidget) {
        mHoverWidget = nullptr;
        LeaveWidget(old);
    }
    return true;
}

void WidgetManager::MouseWheel(int notches)
{
    if (mFocusWidget)
        mFocusWidget->MouseWheel(notches);
}

bool WidgetManager::KeyDown(int key)
{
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
    if (key == 9 && mKeyDown[17])
        return true;
    if (mFocusWidget)
        mFocusWidget->KeyUp(key);
    return true;
}

bool WidgetManager::KeyChar(uint16_t character)
{
    if (character == 9 && mKeyDown[17]) {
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
    if (mFocusWidget)
        mFocusWidget->GotFocus();
}

void WidgetManager::AppLostFocus()
{
    if (!mApplicationHasFocus)
        return;
    mHeldButtons = 0;
    for (int key = 0; key < kKeyCount; ++key) {
        if (mKeyDown[key])
            KeyUp(key);
    }
    mApplicationHasFocus = false;
    if (mFocusWidget)
        mFocusWidget->LostFocus();
}

void WidgetManager::SendMouseUps(Widget* widget, int buttons)
{
    static const int kCodes[3][2] = {{MOUSE_BIT_LEFT, MOUSE_CODE_LEFT},
                                     {MOUSE_BIT_RIGHT, MOUSE_CODE_RIGHT},
                                     {MOUSE_BIT_MIDDLE, MOUSE_CODE_MIDDLE}};
    for (const auto& [bit, code] : kCodes) {
        if (buttons & bit) {
            widget->mIsDown = false;
            widget->MouseUpCode(mLastMouseX - widget->mX, mLastMouseY - widget->mY, code);
        }
    }
}

void WidgetManager::ReleaseMouseButtons()
{
    if (mPressedWidget && mPressedButtons)
        SendMouseUps(mPressedWidget, mPressedButtons);
    mPressedButtons = 0;
    mPressedWidget = nullptr;
}

void WidgetManager::PushModal(Widget* widget)
{
    mModalStack.push_back({widget, mModalWidget, mFocusWidget, mBelowModalChange});
    mModalWidget = widget;
    mBelowModalChange = mDefaultBelowModalChange;
    // The hover, pressed and focus widgets below it lose those states.
    if (mHoverWidget && mHoverWidget != widget && !widget->HasWidget(mHoverWidget)) {
        Widget* old = mHoverWidget;
        mHoverWidget = nullptr;
        LeaveWidget(old);
    }
    if (mPressedWidget && mPressedWidget != widget) {
        Widget* old = mPressedWidget;
        int buttons = mPressedButtons;
        mPressedButtons = 0;
        mPressedWidget = nullptr;
        SendMouseUps(old, buttons);
    }
    if (mFocusWidget && mFocusWidget != widget) {
        Widget* old = mFocusWidget;
        mFocusWidget = nullptr;
        old->LostFocus();
    }
}

void WidgetManager::PopModal(Widget* widget)
{
    if (mModalStack.empty() || mModalStack.back().mModalWidget != widget)
        return;
    for (;;) {
        ModalStackEntry entry = mModalStack.back();
        bool last = entry.mPreviousModalWidget != nullptr || mModalStack.size() == 1;
        mModalWidget = entry.mPreviousModalWidget;
        mBelowModalChange = entry.mPreviousBelowModalChange;
        if (!mFocusWidget && entry.mPreviousFocusWidget) {
            mFocusWidget = entry.mPreviousFocusWidget;
            mFocusWidget->GotFocus();
        }
        mModalStack.pop_back();
        if (last)
            break;
    }
}

void WidgetManager::ForgetInModalStack(Widget* widget)
{
    for (ModalStackEntry& entry : mModalStack) {
        if (entry.mPreviousModalWidget == widget)
            entry.mPreviousModalWidget = nullptr;
        if (entry.mPreviousFocusWidget == widget)
            entry.mPreviousFocusWidget = nullptr;
    }
}

} // namespace Jorl
