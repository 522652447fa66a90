#pragma once
// The display layer's entry point, standing where the display library of
// the original platform stood: it makes display objects (DisplaySurfaces)
// over a backend's windows and presenter, chooses the emulated 16-bit
// display when the setting asks for one, and lets tests make any of the
// display calls fail with a chosen result code.
#include "engine/platform/system/ResultCodes.h"
#include "engine/platform/window/Window.h"

#include <array>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

namespace Jorl::Platform {

class Backend;
class DisplaySurfaces;
class Presenter;
class RenderDevice;
class Surface;
struct AdapterIdentifier;
struct PixelFormat;

// The calls that a test can make fail.
enum class DisplayOp {
    Create,
    SetCooperativeLevel,
    SetDisplayMode,
    CreateSurface,
    GetAttachedSurface,
    CreateClipper,
    SetClipperWindow,
    Lock,
    Blt,
    Flip,
    GetMonitorFrequency,
    CreateRenderDevice,
    GetAvailableVidMem,
    GetDeviceIdentifier, // the last: the call counts go up to it
};

// The display's depth: the desktop's own, or a 16-bit display emulated over
// any desktop (windowed and full screen alike) so that the 16-bit drawing
// paths run.
enum class EmulatedDepth { None, Rgb565, Rgb555 };

struct DisplayOptions {
    EmulatedDepth emulatedDepth = EmulatedDepth::None;
    // What the display reports as its free video memory, in bytes (the
    // desktop's own frame not counted).
    uint32_t videoMemory = 256u << 20;
    // 3-D devices on an adapter that draws in software. Off, such an
    // adapter offers none, as a machine without 3-D hardware, and the
    // engine draws in software itself: cheaper than a renderer that
    // blends in software frame after frame. Tests turn it on to walk the
    // 3-D path where no 3-D hardware is.
    bool software3D = false;
};

// "565" and "555" pick the emulated layouts; anything else (or nothing)
// keeps the desktop's depth.
EmulatedDepth ParseEmulatedDepth(std::string_view text);
// From the environment variables JORL_DISPLAY_FORMAT and JORL_SOFTWARE_3D
// ("1": 3-D devices on an adapter that draws in software).
DisplayOptions DisplayOptionsFromEnvironment();

// What the driver shares with every display object and surface it made; a
// surface may outlive the driver, which then leaves it unpresented.
struct DriverState {
    std::mutex mutex; // guards everything below: surfaces present from any thread
    Backend* backend = nullptr;
    Presenter* presenter = nullptr;
    DisplayOptions options;
    struct Failure {
        DisplayOp op;
        Result code;
        int skip;
    };
    std::vector<Failure> failures;
    // Tests: how often each operation was asked for.
    std::array<int, size_t(DisplayOp::GetDeviceIdentifier) + 1> calls{};

    // The injected failure due for this call of `op`, else DD_OK.
    Result Check(DisplayOp op);
    void Present(WindowHandle window, const Surface& primary, std::span<const WinRect> areas);
    bool SetPresentVSync(WindowHandle window, bool on);
    // False when there is no presenter or it cannot show the device's frame.
    bool PresentRenderTarget(WindowHandle window, const Surface& primary, RenderDevice& device, const WinRect& source,
                             const WinRect& dest);
    Backend* GetBackend();
};

class DisplayDriver {
public:
    // The backend (and its presenter) must outlive the driver.
    explicit DisplayDriver(Backend& backend, DisplayOptions options = {});
    ~DisplayDriver();
    DisplayDriver(const DisplayDriver&) = delete;
    DisplayDriver& operator=(const DisplayDriver&) = delete;

    // Makes a display object.
    Result DirectDrawCreate(std::unique_ptr<DisplaySurfaces>& out);
    // Whether the presenter can make 3-D devices.
    bool Supports3D();
    // Whether the adapter offers 3-D devices under the options: one that
    // draws in software only when they allow it.
    bool Offers3D(const AdapterIdentifier& adapter);
    // Whether a 3-D device could be made for the window at all: the
    // presenter makes them and the window's adapter offers them. Asked
    // before anything is built for one.
    bool Offers3D(WindowHandle window);
    // A 3-D device drawing a frame of the size for the window; DDERR_NO3D
    // where the window's adapter offers none.
    Result CreateRenderDevice(WindowHandle window, int width, int height, std::unique_ptr<RenderDevice>& out);
    // The adapter the window's 3-D devices draw with; false when the
    // presenter cannot say.
    bool QueryAdapterIdentifier(WindowHandle window, AdapterIdentifier& out);

    Backend& GetBackend() { return mBackend; }
    const DisplayOptions& GetOptions() const { return mState->options; }
    void SetOptions(const DisplayOptions& options);

    // Tests: the call of `op` that comes after `skip` more successful ones
    // fails once with `code`.
    void FailOperation(DisplayOp op, Result code, int skip = 0);
    void ClearFailures();
    // Tests: how often `op` was asked for, failed or not.
    int CallCount(DisplayOp op);

private:
    Backend& mBackend;
    std::shared_ptr<DriverState> mState;
};

// The pixel format of a display mode of the given depth under the options;
// false for a depth the display cannot show.
bool DisplayModeFormat(int bitsPerPixel, const DisplayOptions& options, PixelFormat& out);
// The format of a desktop of the given depth (any depth has one; only 16 and
// 32 bits can be drawn on).
PixelFormat DesktopFormat(int bitsPerPixel, const DisplayOptions& options);

} // namespace Jorl::Platform
