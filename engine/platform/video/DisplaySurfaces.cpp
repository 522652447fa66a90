/*
 * Implements the display object, which tracks the cooperative level and a recorded full-screen
 * mode and builds primary and off-screen Surfaces sharing the driver's DriverState. The desktop
 * mode and its format are read from the backend only at construction and when the cooperative
 * level is set. GetDisplayFormat uses the mode's format only while exclusive with a mode set, and
 * the desktop's otherwise. Every operation except RestoreDisplayMode starts with Check, so tests
 * can count it and make it fail. A weak pointer to the primary lets a second primary be refused
 * only while the first is still alive.
 */
#include "engine/platform/video/DisplaySurfaces.h"

#include "engine/platform/video/Adapter.h"
#include "engine/platform/window/Backend.h"

#include <new>

namespace Jorl::Platform {

namespace {

// Larger surfaces than this are refused as out of memory rather than
// allocated: no display of this program needs one.
constexpr int kMaxSurfaceSide = 16384;
// The side limit alone would allow 16384 × 16384 × 4 = 1 GiB. The byte cap binds first: 16384 ×
// 8192 × 4 is exactly 512 MiB and passes, one more row does not.
constexpr size_t kMaxSurfaceBytes = size_t(512) << 20;

bool SizeAllowed(int width, int height, const PixelFormat& format)
{
    // Sides are bounded before multiplying, so the byte product cannot overflow.
    if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide)
        return false;
    return size_t(width) * size_t(height) * size_t(format.BytesPerPixel()) <= kMaxSurfaceBytes;
}

} // namespace

DisplaySurfaces::DisplaySurfaces(std::shared_ptr<DriverState> state) : mState(std::move(state))
{
    ReadDesktop();
}

DisplaySurfaces::~DisplaySurfaces() = default;

void DisplaySurfaces::ReadDesktop()
{
    std::lock_guard lock(mState->mutex);
    // With the backend gone, a default mode is used, and DesktopFormat still gives it a format.
    mDesktop = mState->backend ? mState->backend->GetDesktopMode() : DisplayMode{};
    mDesktopFormat = DesktopFormat(mDesktop.bitsPerPixel, mState->options);
}

PixelFormat DisplaySurfaces::GetDisplayFormat() const
{
    // Exclusive mode without a mode set draws in the desktop's format.
    return (mExclusive && mModeSet) ? mModeFormat : mDesktopFormat;
}

Result DisplaySurfaces::SetCooperativeLevel(WindowHandle window, uint32_t flags)
{
    if (Result r = Check(DisplayOp::SetCooperativeLevel); Failed(r))
        return r;
    const bool exclusive = (flags & DDSCL_EXCLUSIVE) != 0;
    const bool fullScreen = (flags & DDSCL_FULLSCREEN) != 0;
    const bool normal = (flags & DDSCL_NORMAL) != 0;
    // Only NORMAL alone, or EXCLUSIVE with FULLSCREEN and without NORMAL, is accepted. EXCLUSIVE
    // alone, all three flags, or no flags give DDERR_INVALIDPARAMS.
    if (exclusive != fullScreen || (normal && exclusive) || (!normal && !exclusive))
        return DDERR_INVALIDPARAMS;
    Backend* backend = mState->GetBackend();
    // Without a backend, only kNoWindow can be rejected.
    if (exclusive && (window == kNoWindow || (backend && !backend->IsWindow(window))))
        return DDERR_NOHWND;
    // Leaving exclusive mode drops the recorded mode. Setting exclusive again while already
    // exclusive keeps it.
    if (!exclusive)
        RestoreDisplayMode();
    // The desktop is re-read so later surfaces follow its current depth and size.
    ReadDesktop();
    mWindow = window;
    mExclusive = exclusive;
    return DD_OK;
}

Result DisplaySurfaces::SetDisplayMode(int width, int height, int bitsPerPixel)
{
    if (Result r = Check(DisplayOp::SetDisplayMode); Failed(r))
        return r;
    if (!mExclusive)
        return DDERR_NOEXCLUSIVEMODE;
    PixelFormat format;
    DisplayOptions options;
    {
        std::lock_guard lock(mState->mutex);
        // The options are copied under the lock and used after it is released.
        options = mState->options;
    }
    if (!DisplayModeFormat(bitsPerPixel, options, format) || !SizeAllowed(width, height, format))
        return DDERR_INVALIDMODE;
    // Only recorded; later primaries take this size and format.
    mModeSet = true;
    mModeWidth = width;
    mModeHeight = height;
    mModeFormat = format;
    return DD_OK;
}

Result DisplaySurfaces::RestoreDisplayMode()
{
    // Not passed through Check, so it is neither counted nor made to fail.
    mModeSet = false;
    return DD_OK;
}

Result DisplaySurfaces::CreateSurface(const SurfaceDesc& desc, SurfacePtr& out)
{
    out.reset();
    if (Result r = Check(DisplayOp::CreateSurface); Failed(r))
        return r;
    // Caps are ignored unless DDSD_CAPS says they are filled in.
    uint32_t caps = (desc.flags & DDSD_CAPS) ? desc.caps : 0;
    const PixelFormat displayFormat = GetDisplayFormat();
    try {
        if (caps & DDSCAPS_PRIMARYSURFACE) {
            // Once every owner of the last primary lets it go, the weak pointer expires and a new
            // primary can be made.
            if (!mPrimary.expired())
                return DDERR_PRIMARYSURFACEALREADYEXISTS;
            // A primary's size and format come from the display, so describing them is an error.
            if (desc.flags & (DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT))
                return DDERR_INVALIDPARAMS;
            int width, height;
            if (mExclusive && mModeSet) {
                width = mModeWidth;
                height = mModeHeight;
            } else {
                const DisplayMode desktop = GetDesktopMode();
                width = desktop.width;
                height = desktop.height;
                Backend* backend = mState->GetBackend();
                // Windowed with a live window, the primary takes the client area's size, for
                // example 800×600 on a 1920×1080 desktop. Exclusive with no mode set takes the
                // desktop's size.
                if (!mExclusive && backend && mWindow != kNoWindow && backend->IsWindow(mWindow)) {
                    const WinRect client = backend->GetClientRect(mWindow);
                    width = client.Width();
                    height = client.Height();
                }
            }
            if (!SizeAllowed(width, height, displayFormat))
                return DDERR_INVALIDMODE;
            const bool flipping = (caps & DDSCAPS_FLIP) != 0;
            if (flipping) {
                if (!mExclusive)
                    return DDERR_NOEXCLUSIVEMODE;
                // A flipping primary needs COMPLEX and exactly one back buffer.
                if (!(caps & DDSCAPS_COMPLEX) || !(desc.flags & DDSD_BACKBUFFERCOUNT) || desc.backBufferCount != 1)
                    return DDERR_INVALIDCAPS;
            }
            auto primary = std::make_shared<Surface>(mState, width, height, displayFormat,
                                                     caps | (flipping ? DDSCAPS_FRONTBUFFER : 0), mWindow);
            if (flipping) {
                // The back buffer keeps the remaining caps, gains BACKBUFFER, and gets no window
                // of its own.
                const uint32_t backCaps = (caps & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER)) | DDSCAPS_BACKBUFFER;
                primary->mBackBuffer =
                    std::make_shared<Surface>(mState, width, height, displayFormat, backCaps, kNoWindow);
            }
            // Recorded only once both surfaces exist; a bad_alloc before this leaves no primary
            // registered.
            mPrimary = primary;
            out = std::move(primary);
            return DD_OK;
        }
        // Off-screen surfaces need an explicit size; flip and back-buffer caps belong to primaries
        // only.
        if (!(desc.flags & DDSD_WIDTH) || !(desc.flags & DDSD_HEIGHT) || (caps & (DDSCAPS_FLIP | DDSCAPS_BACKBUFFER)))
            return DDERR_INVALIDPARAMS;
        const PixelFormat format = (desc.flags & DDSD_PIXELFORMAT) ? desc.format : displayFormat;
        // An explicit format must be 1 to 4 bytes per pixel, so 24 bits passes.
        if (format.BytesPerPixel() < 1 || format.BytesPerPixel() > 4)
            return DDERR_INVALIDPIXELFORMAT;
        if (!SizeAllowed(desc.width, desc.height, format))
            return (desc.width <= 0 || desc.height <= 0) ? DDERR_INVALIDPARAMS : DDERR_OUTOFMEMORY;
        if (!(caps & (DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY)))
            caps |= DDSCAPS_VIDEOMEMORY;
        auto surface = std::make_shared<Surface>(mState, desc.width, desc.height, format, caps, kNoWindow);
        if (desc.flags & DDSD_CKSRCBLT)
            surface->SetColorKey(DDCKEY_SRCBLT, &desc.srcBltKey);
        out = std::move(surface);
        return DD_OK;
    } catch (const std::bad_alloc&) {
        // Catches allocation failure from building either surface, so the caller sees
        // DDERR_OUTOFMEMORY with null.
        out.reset();
        return DDERR_OUTOFMEMORY;
    }
}

Result DisplaySurfaces::CreateClipper(std::shared_ptr<Clipper>& out)
{
    out.reset();
    if (Result r = Check(DisplayOp::CreateClipper); Failed(r))
        return r;
    out = std::make_shared<Clipper>(mState);
    return DD_OK;
}

Result DisplaySurfaces::GetAvailableVidMem(uint32_t, uint32_t& total, uint32_t& free)
{
    // Zeroed first, so an injected failure reports no memory. The caps argument has no effect.
    total = free = 0;
    if (Result r = Check(DisplayOp::GetAvailableVidMem); Failed(r))
        return r;
    std::lock_guard lock(mState->mutex);
    total = free = mState->options.videoMemory;
    return DD_OK;
}

Result DisplaySurfaces::GetDeviceIdentifier(AdapterIdentifier& out)
{
    out = AdapterIdentifier();
    if (Result r = Check(DisplayOp::GetDeviceIdentifier); Failed(r))
        return r;
    std::lock_guard lock(mState->mutex);
    // Reads "<backend name> display", or "no display" without a backend. The guid is then filled
    // from that text.
    out.description = std::string(mState->backend ? mState->backend->Name() : "no") + " display";
    AdapterGuidFromText(out.description, out.guid);
    return DD_OK;
}

Result DisplaySurfaces::GetMonitorFrequency(uint32_t& hz)
{
    hz = 0;
    if (Result r = Check(DisplayOp::GetMonitorFrequency); Failed(r))
        return r;
    // Uses the desktop cached at the last ReadDesktop, so a rate that is unknown or not positive
    // gives 0.
    hz = mDesktop.refreshRate > 0 ? uint32_t(mDesktop.refreshRate) : 0;
    return DD_OK;
}

} // namespace Jorl::Platform
