#pragma once
// Presentation for tests: each window's picture is kept in memory as
// 0x00RRGGBB words (channels widened from the primary's format with their
// low bits 0), so tests read what the window would show.
#include "engine/platform/video/Adapter.h"
#include "engine/platform/video/Presenter.h"
#include "engine/platform/headless/RecordingRenderDevice.h"
#include "engine/platform/video/Surface.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace Jorl::Platform {

class HeadlessPresenter final : public Presenter {
public:
    struct Frame {
        int width = 0; // the primary's size
        int height = 0;
        PixelFormat format;
        std::vector<uint32_t> pixels;
        int presentCount = 0;
        WinRect lastArea; // around the last present's areas
        bool vsync = false; // presents wait for the vertical blank (EnableVSync)

        uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    };

    bool Present(WindowHandle window, const Surface& primary, std::span<const WinRect> areas) override;
    // A recording device's target is shown as the window would show it
    // copied into the primary (its channels cut to the primary's), without
    // a read-back call on the device.
    bool PresentRenderTarget(WindowHandle window, const Surface& primary, RenderDevice& device, const WinRect& source,
                             const WinRect& dest) override;
    void ReleaseWindow(WindowHandle window) override;

    // Tests: with vertical-blank waits on, a window's presents may be made
    // to wait (its frame records the wish); off, the wish is refused.
    void EnableVSync(bool on) { mVSync = on; }
    bool SetPresentVSync(WindowHandle window, bool on) override;
    // Tests: with 3-D on, windows get recording 3-D devices (they draw
    // nothing; Clear alone fills their frame).
    void Enable3D(bool on) { m3D = on; }
    bool Supports3D() const override { return m3D; }
    Result CreateRenderDevice(WindowHandle window, int width, int height,
                              std::unique_ptr<RenderDevice>& out) override;
    // The device made last; it belongs to whoever asked for it.
    RecordingRenderDevice* GetLastRenderDevice() const { return mLastDevice; }
    // Runs on every device made from now on, before it is handed out.
    void SetNewDeviceHook(std::function<void(RecordingRenderDevice&)> hook) { mNewDeviceHook = std::move(hook); }
    // With 3-D on, the adapter reported for every window: "recording" and
    // no driver file unless a test sets another.
    bool GetAdapterIdentifier(WindowHandle window, AdapterIdentifier& out) override;
    void SetAdapterIdentifier(const AdapterIdentifier& identifier) { mAdapter = identifier; }

    // A copy of what the window shows: an empty frame before any present.
    Frame GetFrame(WindowHandle window) const;

private:
    mutable std::mutex mMutex; // the cursor thread may present
    std::map<WindowHandle, Frame> mFrames;
    bool m3D = false;
    bool mVSync = false;
    RecordingRenderDevice* mLastDevice = nullptr;
    std::function<void(RecordingRenderDevice&)> mNewDeviceHook;
    AdapterIdentifier mAdapter = DefaultAdapter();

    static AdapterIdentifier DefaultAdapter();
};

} // namespace Jorl::Platform
