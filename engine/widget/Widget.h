#pragma once
// An on-screen element: visibility, enabled state, keyboard focus, mouse
// state, a colour table, mouse insets, tab links, the operations through
// which the widget manager delivers input, and drawing conveniences for
// text and numbers. Every screen, the front-end controller and every dialog
// is a widget.
#include "engine/util/Color.h"
#include "engine/util/Geometry.h"
#include "engine/widget/WidgetContainer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Jorl {

class Image;

inline constexpr int MOUSE_CODE_LEFT = 1;
inline constexpr int MOUSE_CODE_LEFT_DOUBLE = 2;
inline constexpr int MOUSE_CODE_RIGHT = -1;
inline constexpr int MOUSE_CODE_RIGHT_DOUBLE = -2;
inline constexpr int MOUSE_CODE_MIDDLE = 3;
inline constexpr int MOUSE_BUTTON_LEFT = 0;
inline constexpr int MOUSE_BUTTON_RIGHT = 1;
inline constexpr int MOUSE_BUTTON_MIDDLE = 2;

// Virtual-key codes the toolkit itself acts on.
inline constexpr int WIDGET_KEY_TAB = 9;
inline constexpr int WIDGET_KEY_SHIFT = 16;
inline constexpr int WIDGET_KEY_CTRL = 17;

// Mouse code -> (button index, click count).
void MouseCodeToButton(int code, int& button, int& clickCount);

// Whether the text conveniences let "^" start a colour code; on from the start.
extern bool WidgetTextColorCodes;

class Widget : public WidgetContainer {
public:
    bool mVisible = true;
    bool mMouseVisible = true;
    bool mDisabled = false;
    bool mHasFocus = false;
    bool mIsDown = false;
    bool mIsOver = false;
    bool mHasTransparencies = false;
    std::vector<Color> mColors;
    Insets mMouseInsets;
    bool mWantsHandCursor = false;
    bool mWantsFocus = false;
    Widget* mTabPrevious = nullptr;
    Widget* mTabNext = nullptr;

    Widget() = default;
    // Does not detach: take the widget out of its container first.
    ~Widget() override;

    virtual void ZOrderChanged();
    virtual void SetVisible(bool visible);
    // Rows of (red, green, blue, alpha); the table is emptied first.
    virtual void SetColors(const int (*colors)[4], int count);
    // Rows of (red, green, blue), opaque.
    virtual void SetColorsRGB(const int (*colors)[3], int count);
    // Grows the table with opaque black entries when it is shorter.
    virtual void SetColor(int index, const Color& color);
    virtual Color GetColorOr(int index, const Color& fallback) const;
    // Opaque black beyond the table.
    virtual const Color& GetColor(int index) const;
    virtual void SetDisabled(bool disabled);
    virtual void SetHandCursor(bool hand);
    virtual void ResizeRect(const Rect& rect);
    virtual void Resize(int x, int y, int width, int height);
    virtual void Move(int x, int y);
    virtual bool WantsFocus();
    virtual void DrawOverlayPriority(Graphics* graphics, int priority);
    virtual void DrawOverlay(Graphics* graphics);
    virtual void GotFocus();
    virtual void LostFocus();
    virtual void KeyChar(uint16_t character);
    // Tab moves the focus along the tab links (backward with Shift).
    virtual void KeyDown(int key);
    virtual void KeyUp(int key);
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void MouseMove(int x, int y);
    virtual void MouseDown(int x, int y, int button, int clickCount);
    virtual void MouseDownCode(int x, int y, int code);
    virtual void MouseUp(int x, int y, int button, int clickCount);
    virtual void MouseUpCode(int x, int y, int code);
    virtual void MouseUpAt(int x, int y);
    virtual void MouseDrag(int x, int y);
    virtual void MouseWheel(int notches);
    // False lets the hit test pass the point on to the widgets below.
    virtual bool HitTestPoint(int x, int y);

    // Text in the graphics' current font; y is the baseline. The results
    // are the rectangles covered.
    virtual Rect DrawCenteredTextShadow(Graphics* graphics, int y, const std::wstring& text, const Color& color,
                                        const Color& shadowColor, const Point& shadowOffset);
    virtual Rect DrawCenteredText(Graphics* graphics, int y, const std::wstring& text);
    // One line with colour codes; the width in pixels.
    virtual int DrawTextLine(Graphics* graphics, const std::wstring& text, int x, int y, int width, int justification,
                             bool draw, int firstCharacter, int length);
    // Word-wrapped with colour codes; the height used.
    virtual int DrawTextWrapped(Graphics* graphics, const Rect& rect, const std::wstring& text, int lineSpacing,
                                int justification);
    virtual int MeasureWrappedHeight(Graphics* graphics, int width, const std::wstring& text, int lineSpacing);
    // Decimal digits of the value; 1 below 10, negative values included.
    virtual int CountDigits(int64_t value);
    // A number of 0 or more from a strip of the digits 0 to 9 in equal cells.
    virtual void DrawNumber(Graphics* graphics, int number, int x, int y, Image* digits, int spacing);
    // A point in the parent's coordinates.
    virtual bool Contains(int x, int y) const;
    // The rectangle less the mouse insets, in the parent's coordinates.
    virtual Rect GetInsetRect() const;

    // Children first, input dropped, modal records cleared, the area under
    // it marked, manager cleared.
    void DetachFromManager();
};

} // namespace Jorl
