#pragma once
// The root of the widget tree, owned by the application base. It turns the
// application's mouse and keyboard input into widget events (hover, the
// pressed widget, keyboard focus), keeps the modal stack that blocks the
// widgets below a modal dialog, runs the update walks and draws the dirty
// top-level widgets into the screen image.
#include "engine/widget/Widget.h"

#include <vector>

namespace Jorl {

class Image;
class JorlAppBase;

inline constexpr int MOUSE_BIT_LEFT = 1;
inline constexpr int MOUSE_BIT_RIGHT = 2;
inline constexpr int MOUSE_BIT_MIDDLE = 4;

// The held-button bit of a mouse code.
int MouseCodeToBit(int code);

struct ModalStackEntry {
    Widget* mModalWidget = nullptr;
    Widget* mPreviousModalWidget = nullptr;
    Widget* mPreviousFocusWidget = nullptr;
    FlagChange mPreviousBelowModalChange;
};

class WidgetManager : public WidgetContainer {
public:
    static constexpr int kKeyCount = 255;

    Widget* mDefaultTabWidget = nullptr;
    Graphics* mCurrentGraphics = nullptr;
    JorlAppBase* mApplication = nullptr;
    // Set by the application after each display start, null while it is down.
    Image* mScreenImage = nullptr;
    Widget* mPopupWidget = nullptr;
    bool mApplicationHasFocus = true;
    Widget* mFocusWidget = nullptr;
    Widget* mPressedWidget = nullptr;
    Widget* mHoverWidget = nullptr;
    Widget* mModalWidget = nullptr;
    FlagChange mLostFocusChange;
    FlagChange mBelowModalChange;
    FlagChange mDefaultBelowModalChange{0, WIDGET_FLAGS_BLOCKED_BY_MODAL};
    std::vector<ModalStackEntry> mModalStack;
    Rect mViewDestination;
    Rect mViewSource;
    bool mMouseInWindow = false;
    int mLastMouseX = 0;
    int mLastMouseY = 0;
    int mPressedButtons = 0;
    int mHeldButtons = 0;
    bool mKeyDown[kKeyCount] = {};
    int mWidgetFlags = WIDGET_FLAGS_DEFAULT;

    explicit WidgetManager(JorlAppBase* application);
    ~WidgetManager() override;

    void DropWidgetInput(Widget* widget) override;
    void SetFocus(Widget* widget) override;

    void SetViewRects(const Rect& destination, const Rect& source);
    // Window client coordinates -> canvas coordinates.
    void RemapMouse(int& x, int& y) const;

    // One logic update of the tree; whether anything became dirty.
    bool UpdateFrame();
    bool UpdateFrameFraction(float fraction);
    // Draws the dirty top-level widgets; whether anything was drawn.
    bool DrawScreen();

    bool MouseMove(int x, int y);
    bool MouseDown(int x, int y, int code);
    bool MouseUp(int x, int y, int code);
    bool MouseExit(int x, int y);
    void MouseWheel(int notches);
    bool KeyDown(int key);
    bool KeyUp(int key);
    bool KeyChar(uint16_t character);
    void AppGotFocus();
    void AppLostFocus();
    void ReleaseMouseButtons();
    void PushModal(Widget* widget);
    void PopModal(Widget* widget);

    int GetWidgetFlags() const;
    void InitModalFlags(ModalFlagState& state) const;
    // The enabled widget under a point of the canvas, or null.
    Widget* GetWidgetAt(int x, int y, int* localX, int* localY);
    void SetMousePosition(int x, int y);
    void RecheckMouseOver();
    // A widget leaving the tree is forgotten by the modal stack's records.
    void ForgetInModalStack(Widget* widget);

private:
    Widget* FindAt(WidgetContainer* container, int x, int y, int* localX, int* localY, bool& blocked);
    void EnterWidget(Widget* widget);
    void LeaveWidget(Widget* widget);
    void SendMouseUps(Widget* widget, int buttons);
};

} // namespace Jorl
