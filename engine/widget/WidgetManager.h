#pragma once
// The root of the widget tree, owned by the application. It turns the
// application's mouse and keyboard input into widget events (hover, capture
// by the pressed widget, keyboard focus, pop-up removal), keeps the modal
// stack that blocks the widgets below a modal dialog, runs the update walks
// and draws the dirty top-level widgets, then the game's cursor and the
// deferred overlays, into the screen image. Its space is the canvas.
#include "engine/image/DrawRecorder.h"
#include "engine/widget/Widget.h"

#include <climits>
#include <vector>

namespace Jorl {

class Image;
class WidgetHost;

inline constexpr int MOUSE_BIT_LEFT = 1;
inline constexpr int MOUSE_BIT_RIGHT = 2;
inline constexpr int MOUSE_BIT_MIDDLE = 4;

// The button bit of a mouse code.
int MouseCodeToBit(int code);

struct ModalStackEntry {
    Widget* mModalWidget = nullptr;
    Widget* mPreviousModalWidget = nullptr;
    Widget* mPreviousFocusWidget = nullptr;
    FlagChange mPreviousBelowModalChange;
};

struct DeferredOverlay {
    Widget* mWidget = nullptr;
    int mPriority = 0;
};

class WidgetManager : public WidgetContainer {
public:
    static constexpr int kKeyCount = 255;
    static constexpr int kNoOverlayPriority = INT_MAX;

    Widget* mDefaultTabWidget = nullptr;
    Graphics* mCurrentGraphics = nullptr;
    WidgetHost* mApplication = nullptr;
    // Set by the application after each display start, null while it is down.
    Image* mScreenImage = nullptr;
    Widget* mPopupWidget = nullptr;
    std::vector<DeferredOverlay> mDeferredOverlays;
    int mLowestOverlayPriority = kNoOverlayPriority;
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
    // Canvas coordinates; off the canvas until the first mouse event.
    int mLastMouseX = -1;
    int mLastMouseY = -1;
    // Buttons held since they went down through MouseDown, on a widget or not.
    int mPressedButtons = 0;
    // Buttons physically down.
    int mHeldButtons = 0;
    // Keys held, by virtual-key code; the application reads and clears entries.
    bool mKeyDown[kKeyCount] = {};
    int mWidgetFlags = WIDGET_FLAGS_DEFAULT;
    // Between the frame's drawing and the screen image.
    DrawRecorder mRecorder;

    explicit WidgetManager(WidgetHost* application);
    // Deletes no widget.
    ~WidgetManager() override;

    void DropWidgetInput(Widget* widget) override;
    void SetFocus(Widget* widget) override;

    // The canvas as the display shows it (destination) and the matching
    // rectangle of the window (source).
    void SetViewRects(const Rect& destination, const Rect& source);
    // Window client coordinates -> canvas coordinates; an empty source
    // (a minimised window) leaves the point alone.
    void RemapMouse(int& x, int& y) const;

    // One 10 ms update of the tree; whether the tree is dirty.
    bool UpdateFrame();
    bool UpdateFrameFraction(float fraction);
    // Draws the dirty top-level widgets; whether anything was drawn. A
    // frame whose drawing is the last frame's again draws nothing (see
    // DrawRecorder).
    bool DrawScreen();
    // Everything is drawn afresh in the next frame.
    void MarkAllDirty() override;
    // The screen image was drawn into besides DrawScreen: the next frame is
    // drawn whatever the last one was.
    void ScreenDrawnElsewhere();
    // The last DrawScreen drew only within `area` (what changed), and there
    // only within the rectangles it puts in `parts` when given; false when
    // it drew the whole screen or nothing.
    bool DrewInPart(Rect& area, std::vector<Rect>* parts = nullptr) const;
    // Queues a widget's overlay for this frame's draw.
    void DeferOverlay(Widget* widget, int priority);
    // Draws the waiting overlays of a priority below the limit, lowest first.
    void FlushDeferredOverlays(int limit);

    // The input entry points; positions are canvas coordinates.
    bool MouseMove(int x, int y);
    bool MouseDrag(int x, int y);
    bool MouseDown(int x, int y, int code);
    bool MouseUp(int x, int y, int code);
    bool MouseExit(int x, int y);
    void MouseWheel(int notches);
    bool KeyDown(int key);
    bool KeyUp(int key);
    bool KeyChar(uint16_t character);
    void AppGotFocus();
    void AppLostFocus();
    // Sends the pressed widget the ups of the buttons it holds and ends the capture.
    void ReleaseMouseButtons();

    void SetModalWidget(Widget* widget, const FlagChange& belowModal);
    void PushModalFlags(Widget* widget, const FlagChange& belowModal);
    // Mouse and focus blocked below the widget.
    void PushModal(Widget* widget);
    // Nothing unless the newest entry is the widget's.
    void PopModal(Widget* widget);
    void RemovePopups();

    int GetWidgetFlags() const;
    void InitModalFlags(ModalFlagState& state) const;
    Widget* GetAnyWidgetAt(int x, int y, int* localX, int* localY);
    // As GetAnyWidgetAt, but a disabled widget counts as none.
    Widget* GetWidgetAt(int x, int y, int* localX, int* localY);
    void SetMousePosition(int x, int y);
    // After a layout change: the widget under the pointer may have changed.
    void RecheckMouseOver();
    // A widget leaving the tree is forgotten by the modal stack's records.
    void ForgetInModalStack(Widget* widget);

private:
    void EnterWidget(Widget* widget);
    void LeaveWidget(Widget* widget);
    // Forgets the hover widget, then tells it.
    void DropHover();
    void SendMouseUps(Widget* widget, int buttons);
};

} // namespace Jorl
