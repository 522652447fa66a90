/*
 * Builds the shared DriverState that every display object and surface holds, reads display options
 * from the environment, and maps display depths to pixel formats. DisplayDriver fills the state
 * with the backend, the backend's presenter and the options. Because surfaces keep the state alive
 * through shared pointers, the destructor only clears the backend and presenter under the mutex.
 * Each guarded operation first calls Check, which counts the call and fires a failure queued by
 * FailOperation. DriverState's present calls hold the mutex across the presenter call. The
 * driver's 3-D queries copy the presenter pointer under the lock and call it after releasing the
 * lock.
 */
#include "engine/platform/video/DisplayDriver.h"

#include "engine/platform/video/Adapter.h"
#include "engine/platform/window/Backend.h"
#include "engine/platform/video/DisplaySurfaces.h"
#include "engine/platform/video/Presenter.h"
#include "engine/platform/video/RenderDevice.h"
#include "engine/platform/video/Surface.h"

#include <cstdlib>

namespace Jorl::Platform {

EmulatedDepth ParseEmulatedDepth(std::string_view text)
{
    // Only an exact match counts, so " 565" or "0565" keeps the desktop's depth.
    if (text == "565")
        return EmulatedDepth::Rgb565;
    if (text == "555")
        return EmulatedDepth::Rgb555;
    return EmulatedDepth::None;
}

DisplayOptions DisplayOptionsFromEnvironment()
{
    // An unset variable leaves that field at its DisplayOptions default.
    DisplayOptions options;
    if (const char* value = std::getenv("JORL_DISPLAY_FORMAT"))
        options.emulatedDepth = ParseEmulatedDepth(value);
    // Any value but exactly "1" turns software 3-D off, including "true" or "yes".
    if (const char* value = std::getenv("JORL_SOFTWARE_3D"))
        options.software3D = std::string_view(value) == "1";
    return options;
}

bool DisplayModeFormat(int bitsPerPixel, const DisplayOptions& options, PixelFormat& out)
{
    // The depth is checked before the emulation, so 24 bits is refused even when a 16-bit layout
    // is emulated.
    if (bitsPerPixel != 16 && bitsPerPixel != 32)
        return false;
    // An emulated layout overrides the requested depth: asking for 32 bits under Rgb555 yields
    // kFormatRGB555.
    switch (options.emulatedDepth) {
    case EmulatedDepth::Rgb565: out = kFormatRGB565; return true;
    case EmulatedDepth::Rgb555: out = kFormatRGB555; return true;
    case EmulatedDepth::None: break;
    }
    out = bitsPerPixel == 16 ? kFormatRGB565 : kFormatXRGB8888;
    return true;
}

// Unlike DisplayModeFormat, this never fails; the emulated layout again wins over the actual
// depth.
PixelFormat DesktopFormat(int bitsPerPixel, const DisplayOptions& options)
{
    switch (options.emulatedDepth) {
    case EmulatedDepth::Rgb565: return kFormatRGB565;
    case EmulatedDepth::Rgb555: return kFormatRGB555;
    case EmulatedDepth::None: break;
    }
    if (bitsPerPixel == 32)
        return kFormatXRGB8888;
    if (bitsPerPixel == 16)
        return kFormatRGB565;
    // Packed 24-bit RGB with no alpha mask; any other depth falls through to a maskless format,
    // with negatives reported as 0 bits.
    if (bitsPerPixel == 24)
        return {24, 0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    // A depth nothing can draw on; it still has a format to report.
    return {uint32_t(bitsPerPixel > 0 ? bitsPerPixel : 0), 0, 0, 0, 0};
}

Result DriverState::Check(DisplayOp op)
{
    std::lock_guard lock(mutex);
    // Ops past the array are still checked for failures but not counted.
    if (size_t(op) < calls.size())
        ++calls[size_t(op)];
    // Entries are scanned in the order they were queued. A matching entry that is still skipping
    // is decremented, and the scan goes on, so a later entry for the same op can fire on this
    // call. For example, FailOperation(Flip, X, 2) lets calls 1 and 2 succeed and makes call 3
    // return X. The entry is then gone, so call 4 succeeds.
    for (auto it = failures.begin(); it != failures.end(); ++it) {
        if (it->op != op)
            continue;
        if (it->skip > 0) {
            --it->skip;
            continue;
        }
        const Result code = it->code;
        // Returning right after erase keeps the invalidated iterator from being used.
        failures.erase(it);
        return code;
    }
    return DD_OK;
}

void DriverState::Present(WindowHandle window, const Surface& primary, std::span<const WinRect> areas)
{
    std::lock_guard lock(mutex);
    // The lock is held across the presenter call, so the driver's destructor cannot clear the
    // presenter in the middle of a present. With no presenter, nothing is shown and nothing is
    // reported.
    if (presenter)
        presenter->Present(window, primary, areas);
}

bool DriverState::SetPresentVSync(WindowHandle window, bool on)
{
    std::lock_guard lock(mutex);
    return presenter && presenter->SetPresentVSync(window, on);
}

bool DriverState::PresentRenderTarget(WindowHandle window, const Surface& primary, RenderDevice& device,
                                      const WinRect& source, const WinRect& dest)
{
    std::lock_guard lock(mutex);
    return presenter && presenter->PresentRenderTarget(window, primary, device, source, dest);
}

Backend* DriverState::GetBackend()
{
    std::lock_guard lock(mutex);
    return backend;
}

DisplayDriver::DisplayDriver(Backend& backend, DisplayOptions options)
    : mBackend(backend), mState(std::make_shared<DriverState>())
{
    mState->backend = &backend;
    // The presenter is fetched once, here, and kept in the state.
    mState->presenter = backend.GetPresenter();
    mState->options = options;
}

DisplayDriver::~DisplayDriver()
{
    // Surfaces that outlive the driver stay usable in memory but show nowhere.
    std::lock_guard lock(mState->mutex);
    // Taking the mutex makes the destructor wait for any present still running on another thread.
    mState->backend = nullptr;
    mState->presenter = nullptr;
}

Result DisplayDriver::DirectDrawCreate(std::unique_ptr<DisplaySurfaces>& out)
{
    // Cleared first, so an injected failure leaves the caller holding null.
    out.reset();
    if (Result r = mState->Check(DisplayOp::Create); Failed(r))
        return r;
    out = std::make_unique<DisplaySurfaces>(mState);
    return DD_OK;
}

bool DisplayDriver::Supports3D()
{
    std::lock_guard lock(mState->mutex);
    return mState->presenter && mState->presenter->Supports3D();
}

Result DisplayDriver::CreateRenderDevice(WindowHandle window, int width, int height,
                                         std::unique_ptr<RenderDevice>& out)
{
    out.reset();
    // The call is counted even when the window turns out to offer no 3-D.
    if (Result r = mState->Check(DisplayOp::CreateRenderDevice); Failed(r))
        return r;
    if (!Offers3D(window))
        return DDERR_NO3D;
    Presenter* presenter = nullptr;
    {
        std::lock_guard lock(mState->mutex);
        presenter = mState->presenter;
    }
    // The presenter is read again, so a driver torn down since Offers3D gives DDERR_NO3D.
    return presenter ? presenter->CreateRenderDevice(window, width, height, out) : DDERR_NO3D;
}

bool DisplayDriver::Offers3D(WindowHandle window)
{
    Presenter* presenter = nullptr;
    {
        std::lock_guard lock(mState->mutex);
        presenter = mState->presenter;
    }
    if (!presenter || !presenter->Supports3D())
        return false;
    AdapterIdentifier adapter;
    // An adapter the presenter cannot identify is taken as offering 3-D. Only an identified
    // software adapter is refused, and only while software3D is off.
    return !presenter->GetAdapterIdentifier(window, adapter) || Offers3D(adapter);
}

bool DisplayDriver::Offers3D(const AdapterIdentifier& adapter)
{
    std::lock_guard lock(mState->mutex);
    return !adapter.software || mState->options.software3D;
}

bool DisplayDriver::QueryAdapterIdentifier(WindowHandle window, AdapterIdentifier& out)
{
    Presenter* presenter = nullptr;
    {
        std::lock_guard lock(mState->mutex);
        presenter = mState->presenter;
    }
    return presenter && presenter->GetAdapterIdentifier(window, out);
}

void DisplayDriver::SetOptions(const DisplayOptions& options)
{
    std::lock_guard lock(mState->mutex);
    mState->options = options;
}

void DisplayDriver::FailOperation(DisplayOp op, Result code, int skip)
{
    std::lock_guard lock(mState->mutex);
    // Entries accumulate until they fire or ClearFailures runs, and several can be queued for one
    // op.
    mState->failures.push_back({op, code, skip});
}

int DisplayDriver::CallCount(DisplayOp op)
{
    std::lock_guard lock(mState->mutex);
    return size_t(op) < mState->calls.size() ? mState->calls[size_t(op)] : 0;
}

void DisplayDriver::ClearFailures()
{
    std::lock_guard lock(mState->mutex);
    // Call counts are kept; only pending failures go.
    mState->failures.clear();
}

} // namespace Jorl::Platform
