#pragma once
// The window system's side of the display: puts a primary surface's pixels
// into a window. Each backend has one; the display layer calls it whenever
// a primary surface is written, the backend releases a window's share before
// the window goes.
#include "engine/platform/system/ResultCodes.h"
#include "engine/platform/window/Window.h"

#include <memory>
#include <span>

namespace Jorl::Platform {

struct AdapterIdentifier;
class RenderDevice;
class Surface;

class Presenter {
public:
    virtual ~Presenter() = default;
    // Shows the primary in the window's client area; `areas` (in the
    // surface's pixels, inside it) are the parts that changed, the rest is
    // as last shown. No areas: nothing changed, the window is shown what it
    // holds again (the primary is read only where the window system kept
    // nothing of it). A primary whose size differs from the client area is
    // scaled to it, keeping its aspect. May be called from any thread;
    // false when nothing could be shown.
    virtual bool Present(WindowHandle window, const Surface& primary, std::span<const WinRect> areas) = 0;
    // Shows the frame of a 3-D device made for the window (CreateRenderDevice)
    // as the primary would show it: the device target's `source` rectangle
    // scaled into `dest` of the primary's area, the rest black. The frame
    // goes from the device to the window without coming back. False when
    // this window system cannot show that device's frame so: the caller
    // reads the frame back and presents the primary instead.
    virtual bool PresentRenderTarget(WindowHandle /*window*/, const Surface& /*primary*/, RenderDevice& /*device*/,
                                     const WinRect& /*source*/, const WinRect& /*dest*/)
    {
        return false;
    }
    // Forgets everything kept for the window.
    virtual void ReleaseWindow(WindowHandle window) = 0;
    // The window's presents wait for the display's vertical blank (on) or
    // not; false when this window system cannot make them wait.
    virtual bool SetPresentVSync(WindowHandle /*window*/, bool /*on*/) { return false; }

    // Whether this window system can make 3-D devices at all.
    virtual bool Supports3D() const { return false; }
    // A 3-D device drawing a frame of the size for the window; main thread.
    // A device made here stops drawing (its calls fail) once its window is
    // released.
    virtual Result CreateRenderDevice(WindowHandle /*window*/, int /*width*/, int /*height*/,
                                      std::unique_ptr<RenderDevice>& /*out*/)
    {
        return DDERR_NO3D;
    }
    // The adapter the window's 3-D devices draw with; main thread. False
    // when this window system cannot say.
    virtual bool GetAdapterIdentifier(WindowHandle /*window*/, AdapterIdentifier& /*out*/) { return false; }
};

} // namespace Jorl::Platform
