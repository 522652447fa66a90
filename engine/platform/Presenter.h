#pragma once
// The window system's side of the display: puts a primary surface's pixels
// into a window. Each backend has one; the display layer calls it whenever
// a primary surface is written, the backend releases a window's share before
// the window goes.
#include "engine/platform/Window.h"

namespace Jorl::Platform {

class Surface;

class Presenter {
public:
    virtual ~Presenter() = default;
    // Shows the primary in the window's client area; `area` (in the
    // surface's pixels) is the part that changed. A primary whose size
    // differs from the client area is scaled to it, keeping its aspect.
    // May be called from any thread; false when nothing could be shown.
    virtual bool Present(WindowHandle window, const Surface& primary, const WinRect& area) = 0;
    // Forgets everything kept for the window.
    virtual void ReleaseWindow(WindowHandle window) = 0;
};

} // namespace Jorl::Platform
