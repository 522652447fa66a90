/*
 * Implements the base widget. It covers a colour table, visibility, disabling and geometry changes
 * that mark the right area dirty and make the manager recheck the hover, empty input handlers, Tab
 * focus moves, and text and digit drawing helpers. Mouse codes are split into button and click
 * count before the MouseDown and MouseUp hooks run. DrawTextLine and DrawTextWrapped apply the
 * process-wide colour-markup switch only for the length of their call. Detaching handles the
 * children first and clears the manager's references before mManager is dropped.
 */
#include "engine/widget/Widget.h"

#include "engine/font/Font.h"
#include "engine/image/Graphics.h"
#include "engine/image/Image.h"
#include "engine/widget/WidgetHost.h"
#include "engine/widget/WidgetManager.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>

namespace Jorl {

// Applied to the graphics' colour-markup switch around each DrawTextLine and DrawTextWrapped call.
bool WidgetTextColorCodes = true;

namespace {

// Opaque black; returned for indexes outside the table and used to fill the gap when a high index
// is set.
const Color kNoColor(0, 0, 0, 255);

// The graphics' colour-markup switch set to the process-wide setting for
// the life of the object.
class ScopedColorCodes {
public:
    // Saves the graphics' own setting so that the destructor restores it on every exit path.
    explicit ScopedColorCodes(Graphics* graphics) : mGraphics(graphics), mSaved(graphics->mColorCodes)
    {
        graphics->mColorCodes = WidgetTextColorCodes;
    }
    ~ScopedColorCodes() { mGraphics->mColorCodes = mSaved; }
    ScopedColorCodes(const ScopedColorCodes&) = delete;
    ScopedColorCodes& operator=(const ScopedColorCodes&) = delete;

private:
    Graphics* mGraphics;
    bool mSaved;
};

} // namespace

// The middle button has its own code. Negative codes are right-button clicks counted by magnitude,
// and all others are left clicks: e.g. -2 gives a right double-click and 1 a left single click.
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
    // Hiding uncovers what lay under the widget.
    if (visible)
        MarkDirty();
    else
        MarkDirtyDeep();
    // Makes the manager move the hover onto or off the widget.
    if (mManager)
        mManager->RecheckMouseOver();
}

void Widget::SetColors(const int (*colors)[4], int count)
{
    // Clearing first means the new table holds exactly count colours; each SetColor also marks the
    // widget dirty.
    mColors.clear();
    for (int i = 0; i < count; ++i)
        SetColor(i, Color(colors[i][0], colors[i][1], colors[i][2], colors[i][3]));
    MarkDirty();
}

void Widget::SetColorsRGB(const int (*colors)[3], int count)
{
    mColors.clear();
    for (int i = 0; i < count; ++i)
        SetColor(i, Color(colors[i][0], colors[i][1], colors[i][2], 255));
    MarkDirty();
}

void Widget::SetColor(int index, const Color& color)
{
    if (index < 0)
        return;
    // Growing the table fills new slots with the default, e.g. setting index 3 on an empty table
    // leaves 0 to 2 opaque black. Negative indexes are ignored.
    if (size_t(index) >= mColors.size())
        mColors.resize(size_t(index) + 1, kNoColor);
    mColors[size_t(index)] = color;
    MarkDirty();
}

Color Widget::GetColorOr(int index, const Color& fallback) const
{
    // Returns a copy and uses the caller's fallback where GetColor would use the shared default.
    return index >= 0 && size_t(index) < mColors.size() ? mColors[size_t(index)] : fallback;
}

const Color& Widget::GetColor(int index) const
{
    return index >= 0 && size_t(index) < mColors.size() ? mColors[size_t(index)] : kNoColor;
}

void Widget::SetDisabled(bool disabled)
{
    if (mDisabled == disabled)
        return;
    mDisabled = disabled;
    // Disabling makes the manager drop this widget's input state.
    if (disabled && mManager)
        mManager->DropWidgetInput(this);
    MarkDirty();
    // A widget enabled under the pointer is hovered at once.
    if (!disabled && mManager && Contains(mManager->mLastMouseX, mManager->mLastMouseY))
        mManager->SetMousePosition(mManager->mLastMouseX, mManager->mLastMouseY);
}

void Widget::SetHandCursor(bool hand)
{
    if (mManager && mManager->mApplication)
        mManager->mApplication->SetCursor(hand ? 1 : 0);
}

void Widget::ResizeRect(const Rect& rect) { Resize(rect.mX, rect.mY, rect.mWidth, rect.mHeight); }

void Widget::Resize(int x, int y, int width, int height)
{
    // An unchanged rectangle returns without marking anything.
    if (mX == x && mY == y && mWidth == width && mHeight == height)
        return;
    MarkDirtyDeep(); // the old place
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
    MarkDirty(); // the new place
    if (mManager)
        mManager->RecheckMouseOver();
}

void Widget::Move(int x, int y) { Resize(x, y, mWidth, mHeight); }

bool Widget::WantsFocus() { return mWantsFocus; }

void Widget::DrawOverlayPriority(Graphics* graphics, int) { DrawOverlay(graphics); }

void Widget::DrawOverlay(Graphics*) {}

void Widget::GotFocus() { mHasFocus = true; }

void Widget::LostFocus() { mHasFocus = false; }

void Widget::KeyChar(uint16_t) {}

void Widget::KeyDown(int key)
{
    if (key != WIDGET_KEY_TAB || !mManager)
        return;
    // Both directions go through the manager, which tells the widgets.
    Widget* target = mManager->mKeyDown[WIDGET_KEY_SHIFT] ? mTabPrevious : mTabNext;
    if (target)
        mManager->SetFocus(target);
}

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
    // MouseUpAt runs before the button-specific hook.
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

Rect Widget::DrawCenteredTextShadow(Graphics* graphics, int y, const std::wstring& text, const Color& color,
                                    const Color& shadowColor, const Point& shadowOffset)
{
    Font* font = graphics->GetFont();
    const int w = font->StringWidth(text);
    const int x = (mWidth - w) / 2;
    graphics->SetColor(shadowColor);
    graphics->DrawString(text, x + shadowOffset.mX, y + shadowOffset.mY);
    graphics->SetColor(color);
    graphics->DrawString(text, x, y);
    // Covers both the text and its shadow: an offset of (2, 2) widens and heightens the box by 2
    // without moving its corner, while (-2, -2) also moves the corner 2 up and left. y is the
    // baseline, so the top is one ascent above it.
    return Rect(x + std::min(shadowOffset.mX, 0), y - font->GetAscent() + std::min(shadowOffset.mY, 0),
                w + std::abs(shadowOffset.mX), font->GetHeight() + std::abs(shadowOffset.mY));
}

Rect Widget::DrawCenteredText(Graphics* graphics, int y, const std::wstring& text)
{
    Font* font = graphics->GetFont();
    const int w = font->StringWidth(text);
    const int x = (mWidth - w) / 2;
    graphics->DrawString(text, x, y);
    // y is the baseline, and the returned box starts one ascent above it.
    return Rect(x, y - font->GetAscent(), w, font->GetHeight());
}

int Widget::DrawTextLine(Graphics* graphics, const std::wstring& text, int x, int y, int width, int justification,
                         bool draw, int firstCharacter, int length)
{
    ScopedColorCodes codes(graphics);
    return graphics->WriteString(text, x, y, width, justification, draw, firstCharacter, length, -1);
}

int Widget::DrawTextWrapped(Graphics* graphics, const Rect& rect, const std::wstring& text, int lineSpacing,
                            int justification)
{
    ScopedColorCodes codes(graphics);
    return graphics->WriteWordWrapped(rect, text, lineSpacing, justification, nullptr, -1, nullptr);
}

int Widget::MeasureWrappedHeight(Graphics* graphics, int width, const std::wstring& text, int lineSpacing)
{
    return graphics->GetWordWrappedHeight(width, text, lineSpacing, nullptr);
}

int Widget::CountDigits(int64_t value)
{
    // Counts the decimal digits of a non-negative value; 0 and negatives give 1, 999 gives 3 and
    // 1000 gives 4.
    int digits = 1;
    for (int64_t power = 10; power <= value; power *= 10) {
        ++digits;
        // Stops before power*10 could overflow int64.
        if (power > INT64_MAX / 10)
            break;
    }
    return digits;
}

void Widget::DrawNumber(Graphics* graphics, int number, int x, int y, Image* digits, int spacing)
{
    // digits is a strip of ten equal cells, 0 to 9 from left to right. Each digit is drawn by
    // clipping to its cell and offsetting the strip so the wanted cell lands there: with cells 10
    // wide, digit 7 at cellX 20 draws the strip from -50.
    const int cellWidth = digits->GetWidth() / 10;
    const int cellHeight = digits->GetHeight();
    const int count = CountDigits(number);
    int64_t divisor = 1;
    // The divisor starts at 10 to the power count-1, e.g. 1000 for four digits, so the first
    // division yields the leading digit.
    for (int i = 1; i < count; ++i)
        divisor *= 10;
    for (int i = 0; i < count; ++i, divisor /= 10) {
        const int digit = int((int64_t(number) / divisor) % 10);
        const int cellX = x + i * (cellWidth + spacing);
        std::unique_ptr<Graphics> copy(graphics->CreateCopy());
        copy->IntersectClipRect(cellX, y, cellWidth, cellHeight);
        copy->DrawImage(digits, cellX - digit * cellWidth, y);
    }
}

// The right and bottom edges are excluded: x 0 with width 10 contains 0 to 9.
bool Widget::Contains(int x, int y) const { return x >= mX && x < mX + mWidth && y >= mY && y < mY + mHeight; }

Rect Widget::GetInsetRect() const
{
    // The bounds shrunk by the mouse insets on each side.
    return Rect(mX + mMouseInsets.mLeft, mY + mMouseInsets.mTop, mWidth - mMouseInsets.mLeft - mMouseInsets.mRight,
                mHeight - mMouseInsets.mTop - mMouseInsets.mBottom);
}

void Widget::DetachFromManager()
{
    WidgetManager* manager = mManager;
    if (!manager)
        return;
    // Children detach first; then the manager forgets this widget's input and modal-stack entries
    // before RemovedFromManager runs.
    for (Widget* child : mChildren)
        child->DetachFromManager();
    manager->DropWidgetInput(this);
    manager->ForgetInModalStack(this);
    RemovedFromManager(manager);
    // Marked through the parent, which it still has: what lay under it is redrawn.
    MarkChildDirtyDeep(this);
    mManager = nullptr;
}

} // namespace Jorl
