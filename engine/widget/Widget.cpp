#include "engine/widget/Widget.h"

#include "engine/widget/WidgetManager.h"

#include <cstddef>

namespace Jorl {

void MouseCodeToButton(int code, int& button, int& clickCount)
{
    if (code == MOUSE_CODE_MIDDLE) {
        button = MOUSE_BUTTON_MIDDLE;
        clickCount = 1;
    } else if (code < 0) {
        button = MOUSE_BUTTON_RIGHT;
        clickCount = -code;
    } else {
        button = MOUSE_BUTTON_LEFT;
        clickCount = code;
    }
}

Widget::~Widget() = default;

void Widget::ZOrderChanged() {}

void Widget::SetVisible(bool visible)
{
    if (mVisible == visible)
        return;
    mVisible = visible;
    if (visible)
        MarkDirty();
    else
        MarkDirtyDeep();
    if (mManager)
        mManager->RecheckMouseOver();
}

void Widget::SetColor(int index, const Color& color)
{
    if (index < 0)
        return;
    if (size_t(index) >= mColors.size())
        mColors.resize(size_t(index) + 1, Color(0, 0, 0, 255));
    mColors[size_t(index)] = color;
    MarkDirty();
}

Color Widget::GetColorOr(int index, const Color& fallback) const
{
    return index >= 0 && size_t(index) < mColors.size() ? mColors[size_t(index)] : fallback;
}

void Widget::SetDisabled(bool disabled)
{
    if (mDisabled == disabled)
        return;
    mDisabled = disabled;
    if (disabled && mManager)
        mManager->DropWidgetInput(this);
    MarkDirty();
}

void Widget::Resize(int x, int y, int width, int height)
{
    if (mX == x && mY == y && mWidth == width && mHeight == height)
        return;
    MarkDirtyDeep();
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
    MarkDirty();
    if (mManager)
        mManager->RecheckMouseOver();
}

void Widget::Move(int x, int y) { Resize(x, y, mWidth, mHeight); }

bool Widget::WantsFocus() { return mWantsFocus; }

void Widget::GotFocus() { mHasFocus = true; }

void Widget::LostFocus() { mHasFocus = false; }

void Widget::KeyChar(uint16_t) {}

void Widget::KeyDown(int) {}

void Widget::KeyUp(int) {}

void Widget::MouseEnter() {}

void Widget::MouseLeave() {}

void Widget::MouseMove(int, int) {}

void Widget::MouseDown(int, int, int, int) {}

void Widget::MouseDownCode(int x, int y, int code)
{
    int button = 0;
    int count = 0;
    MouseCodeToButton(code, button, count);
    MouseDown(x, y, button, count);
}

void Widget::MouseUp(int, int, int, int) {}

void Widget::MouseUpCode(int x, int y, int code)
{
    MouseUpAt(x, y);
    int button = 0;
    int count = 0;
    MouseCodeToButton(code, button, count);
    MouseUp(x, y, button, count);
}

void Widget::MouseUpAt(int, int) {}

void Widget::MouseDrag(int, int) {}

void Widget::MouseWheel(int) {}

bool Widget::HitTestPoint(int, int) { return true; }

bool Widget::Contains(int x, int y) const { return x >= mX && x < mX + mWidth && y >= mY && y < mY + mHeight; }

Rect Widget::GetInsetRect() const
{
    return Rect(mX + mMouseInsets.mLeft, mY + mMouseInsets.mTop, mWidth - mMouseInsets.mLeft - mMouseInsets.mRight,
                mHeight - mMouseInsets.mTop - mMouseInsets.mBottom);
}

void Widget::DetachFromManager()
{
    WidgetManager* manager = mManager;
    if (!manager)
        return;
    for (Widget* child : mChildren)
        child->DetachFromManager();
    manager->DropWidgetInput(this);
    manager->ForgetInModalStack(this);
    RemovedFromManager(manager);
    if (mParent)
        mParent->MarkDirty();
    mManager = nullptr;
}

} // namespace Jorl
