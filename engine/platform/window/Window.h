#pragma once
// Window shapes, states and desktop facts that the backend's window calls
// take and give.
#include "engine/platform/window/Messages.h"

#include <string>

namespace Jorl::Platform {

// A rectangle on the screen or in a client area; right and bottom excluded.
struct WinRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const WinRect&) const = default;
};

// The smallest rectangle holding both; an empty one adds nothing.
inline WinRect Union(const WinRect& a, const WinRect& b)
{
    if (a.Width() <= 0 || a.Height() <= 0)
        return b;
    if (b.Width() <= 0 || b.Height() <= 0)
        return a;
    return {a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top, a.right > b.right ? a.right : b.right,
            a.bottom > b.bottom ? a.bottom : b.bottom};
}

struct WinPoint {
    int x = 0;
    int y = 0;
    bool operator==(const WinPoint&) const = default;
};

// The frame a window manager draws around a client area.
struct FrameInsets {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

enum class WindowKind {
    Framed,      // title bar and border, not resizable, client area of the given size
    FullScreen,  // borderless, covering the desktop at its own resolution
    MessageOnly, // never shown: only receives messages
};

// Centre the window on the desktop's work area.
inline constexpr int kCentredPosition = -0x8000;

struct WindowParams {
    WindowKind kind = WindowKind::Framed;
    std::wstring title;
    int clientWidth = 1024;
    int clientHeight = 768;
    // Outer top-left corner of a framed window on the screen.
    int x = kCentredPosition;
    int y = kCentredPosition;
    bool visible = false;
    WindowProc proc = nullptr;
};

enum class ShowCommand {
    Hide,
    Show,           // shown and activated
    ShowNoActivate, // shown, the active window stays active
    Minimise,
    Restore,
};

enum class ShowState { Hidden, Normal, Minimised, Maximised };

struct WindowPlacement {
    ShowState state = ShowState::Hidden;
    // The outer rectangle the window has when it is neither minimised nor maximised.
    WinRect normalRect;
};

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;
    int refreshRate = 0; // Hz; 0 when the system does not say
};

} // namespace Jorl::Platform
