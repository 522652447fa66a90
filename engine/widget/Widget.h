#pragma once
// An on-screen element: visibility, enabled state, keyboard focus, mouse
// state, a colour table, and the operations through which the widget
// manager delivers input. Every screen, the front-end controller and every
// dialog is a widget.
#include "engine/util/Color.h"
#include "engine/util/Geometry.h"
#include "engine/widget/WidgetContainer.h"

#include <cstdint>
#include <vector>

namespace Jorl {

inline constexpr int MOUSE_CODE_LEFT = 1;
inline constexpr int MOUSE_CODE_LEFT_DOUBLE = 2;
inline constexpr int MOUSE_CODE_RIGHT = -1;
inline constexpr int MOUSE_CODE_RIGHT_DOUBLE = -2;
inline constexpr int MOUSE_CODE_MIDDLE = 3;
inline constexpr int MOUSE_BUTTON_LEFT = 0;
inline constexpr int MOUSE_BUTTON_RIGHT = 1;
inline constexpr int MOUSE_BUTTON_MIDDLE = 2;

// Mouse code -> (button index, click count).
void MouseCodeToButton(int code, int& button, int& clickCount);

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
    virtual void SetColor(int index, const Color& color);
    virtual Color GetColorOr(int index, const Color& fallback) const;
    virtual void SetDisabled(bool disabled);
    virtual void Resize(int x, int y, int width, int height);
    virtual void Move(int x, int y);
    virtual bool WantsFocus();
    virtual void GotFocus();
    virtual void LostFocus();
    virtual void KeyChar(uint16_t character);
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
    virtual bool HitTestPoint(int x, int y);
    virtual bool Contains(int x, int y) const;
    virtual Rect GetInsetRect() const;

    // Children first, input dropped, modal records cleared, manager cleared.
    void DetachFromManager();
};

} // namespace Jorl
