#pragma once
// A display object: the screen as the display device sees it. It holds the
// cooperative level (a window shared with the desktop, or exclusive full
// screen), the display mode set in full screen, and makes the surfaces: the
// primary (the window's client area in windowed mode, the display mode's
// size with one back buffer in full screen) and off-screen surfaces in the
// display's pixel format.
//
// In windowed mode the primary covers the window's client area, so its
// coordinates are the window's client coordinates; a full-screen primary's
// are the display mode's.
#include "engine/platform/video/DisplayDriver.h"
#include "engine/platform/video/Surface.h"

#include <memory>

namespace Jorl::Platform {

class DisplaySurfaces {
public:
    explicit DisplaySurfaces(std::shared_ptr<DriverState> state);
    ~DisplaySurfaces();
    DisplaySurfaces(const DisplaySurfaces&) = delete;
    DisplaySurfaces& operator=(const DisplaySurfaces&) = delete;

    // DDSCL_NORMAL, or DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN for a window.
    // Going back to normal forgets the display mode.
    Result SetCooperativeLevel(WindowHandle window, uint32_t flags);
    // Full screen only: the size and depth of the surfaces to come.
    Result SetDisplayMode(int width, int height, int bitsPerPixel);
    Result RestoreDisplayMode();
    Result CreateSurface(const SurfaceDesc& desc, SurfacePtr& out);
    Result CreateClipper(std::shared_ptr<Clipper>& out);
    // The display's refresh in Hz; 0 when the system does not know it.
    Result GetMonitorFrequency(uint32_t& hz);
    Result FlipToGDISurface() { return DD_OK; }
    // The video memory the display offers for surfaces of the caps, in
    // bytes: the configured figure (DisplayOptions), the same free and total.
    Result GetAvailableVidMem(uint32_t caps, uint32_t& total, uint32_t& free);
    // The display object's own idea of its adapter: the window system.
    Result GetDeviceIdentifier(AdapterIdentifier& out);

    // The desktop as the window system reported it when this object was
    // made or its cooperative level last set: surfaces are made on the
    // loading thread too, which must not ask the window system.
    DisplayMode GetDesktopMode() const { return mDesktop; }
    // The pixel format of the surfaces made now.
    PixelFormat GetDisplayFormat() const;
    bool IsExclusive() const { return mExclusive; }

private:
    Result Check(DisplayOp op) { return mState->Check(op); }

    void ReadDesktop();

    std::shared_ptr<DriverState> mState;
    DisplayMode mDesktop;
    PixelFormat mDesktopFormat;
    WindowHandle mWindow = kNoWindow;
    bool mExclusive = false;
    bool mModeSet = false;
    int mModeWidth = 0;
    int mModeHeight = 0;
    PixelFormat mModeFormat;
    std::weak_ptr<Surface> mPrimary;
};

} // namespace Jorl::Platform
