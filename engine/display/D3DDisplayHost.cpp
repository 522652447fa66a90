// The 3-D device over the display device: the display's window, frame size
// and lock, the platform's render device for the window, and the copy of a
// finished frame into the draw surface for those who read the screen.
#include "engine/display/D3DInterface.h"

#include "engine/display/DDInterface.h"
#include "engine/display/DisplayHost.h"
#include "engine/platform/window/Backend.h"
#include "engine/platform/video/DisplayDriver.h"
#include "engine/platform/video/Surface.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Jorl {

using namespace Platform;

namespace {

// Adapts a DDInterface to the D3DHost questions, answering from the display's own fields and from
// the display driver of its application; it holds the display by raw pointer and owns nothing, so
// the display must outlive it.
class DisplayD3DHost final : public D3DHost {
public:
    explicit DisplayD3DHost(DDInterface* display) : mDisplay(display) {}

    int GetDrawWidth() override { return mDisplay->mDrawWidth; }
    int GetDrawHeight() override { return mDisplay->mDrawHeight; }
    bool HasDrawSurface() override { return mDisplay->mDrawSurface != nullptr; }

    // Without an application there is no driver, and the answer is false rather than a null call.
    bool Supports3D() override
    {
        DisplayDriver* driver = Driver();
        return driver && driver->Supports3D();
    }

    Result CreateRenderDevice(int width, int height, std::unique_ptr<RenderDevice>& out) override
    {
        DisplayDriver* driver = Driver();
        if (!driver)
            return DDERR_NO3D;
        return driver->CreateRenderDevice(mDisplay->mWindow, width, height, out);
    }

    // Without a driver the frame size stands in for the window; with one, the backend's client
    // rectangle is turned into an origin-zero size, so left 10 and right 650 give a width of 640.
    Rect GetClientRect() override
    {
        DisplayDriver* driver = Driver();
        if (!driver)
            return Rect(0, 0, mDisplay->mDrawWidth, mDisplay->mDrawHeight);
        const WinRect r = driver->GetBackend().GetClientRect(mDisplay->mWindow);
        return Rect(0, 0, r.right - r.left, r.bottom - r.top);
    }

    // With no driver the window counts as not minimised, so drawing is not held back.
    bool IsMinimised() override
    {
        DisplayDriver* driver = Driver();
        return driver && driver->GetBackend().IsWindowMinimised(mDisplay->mWindow);
    }

    // Through the application's settings layer, which keeps it only while
    // the application has a registry key.
    void StoreRuntimeError(const std::string& text) override
    {
        if (mDisplay->mApplication)
            mDisplay->mApplication->WriteSettingString("Test3D\\RuntimeError", text);
    }

    // The same lock ReadBackFrame takes, so the copy of a frame and changes to the texture set
    // never overlap.
    CriticalSection& GetDisplayLock() override { return mDisplay->mDisplayLock; }

    // The frame stays with the device until someone reads the screen.
    void FrameFinished(RenderDevice&) override { mDisplay->mFrameInDevice = true; }

private:
    // Null whenever the display has no application; every caller above checks for that before
    // using the driver.
    DisplayDriver* Driver() { return mDisplay->mApplication ? mDisplay->mApplication->GetDisplayDriver() : nullptr; }

    DDInterface* mDisplay;
};

} // namespace

// Copies the device's last finished frame into the draw surface under the display lock, only while
// 3-D is on, a frame is pending, and both the surface and the device exist.
void DDInterface::ReadBackFrame()
{
    SectionLock lock(mDisplayLock);
    Surface* surface = mDrawSurface.get();
    RenderDevice* device = m3DDevice ? m3DDevice->GetDevice() : nullptr;
    if (!m3DOn || !mFrameInDevice || !surface || !device)
        return;
    // The pending flag is dropped before reading, so a failed read or lock leaves the surface as
    // it was, and that frame is not tried again; the next FrameFinished sets the flag anew.
    mFrameInDevice = false;
    // Only the overlap is copied: a surface of 800x600 over a 640x480 target copies 640x480.
    const int width = std::min(surface->GetWidth(), device->TargetWidth());
    const int height = std::min(surface->GetHeight(), device->TargetHeight());
    if (width <= 0 || height <= 0)
        return;
    // One packed row of `width` pixels per line, with the row length passed as the pitch; the loop
    // below reads red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7.
    std::vector<uint32_t> frame(size_t(width) * size_t(height));
    if (Failed(device->ReadPixels(0, 0, width, height, frame.data(), width)))
        return;
    SurfaceDesc desc;
    if (Failed(surface->Lock(nullptr, desc, DDLOCK_WAIT | DDLOCK_WRITEONLY)))
        return;
    const PixelFormat& f = desc.format;
    const int bytes = f.BytesPerPixel();
    // Keeps the top `bits` bits of an 8-bit value, at most 8, and moves them to `shift`; with
    // shift 11 and bits 5, 200 (0xC8) becomes 25 << 11 = 0xC800, and a channel of 0 bits yields 0.
    struct Channel {
        uint32_t shift, bits;
        uint32_t operator()(uint32_t v) const { return bits ? ((v >> (8 - std::min(bits, 8u))) << shift) : 0; }
    };
    const Channel red{NativeDisplay::MaskShift(f.redMask), NativeDisplay::MaskBits(f.redMask)};
    const Channel green{NativeDisplay::MaskShift(f.greenMask), NativeDisplay::MaskBits(f.greenMask)};
    const Channel blue{NativeDisplay::MaskShift(f.blueMask), NativeDisplay::MaskBits(f.blueMask)};
    for (int y = 0; y < height; ++y) {
        const uint32_t* in = frame.data() + size_t(y) * size_t(width);
        uint8_t* out = desc.pixels + size_t(y) * size_t(desc.pitch);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = in[x];
            // Each channel is masked again, so bits of one channel can never reach another's
            // place.
            const uint32_t word = (red((p >> 16) & 255) & f.redMask) | (green((p >> 8) & 255) & f.greenMask) |
                                  (blue(p & 255) & f.blueMask);
            // Only 4- and 2-byte pixels are written, through memcpy in host byte order; any other
            // size leaves the locked rows untouched.
            if (bytes == 4) {
                std::memcpy(out + x * 4, &word, 4);
            } else if (bytes == 2) {
                const uint16_t half = uint16_t(word);
                std::memcpy(out + x * 2, &half, 2);
            }
        }
    }
    surface->Unlock();
}

// The adapter is kept in mDisplayHost so that the host pointer handed on stays valid for as long
// as this interface lives.
bool D3DInterface::Init(DDInterface* display)
{
    mDisplayHost = std::make_unique<DisplayD3DHost>(display);
    return Init(mDisplayHost.get());
}

bool D3DInterface::CanStart(DDInterface* display, WindowHandle window)
{
    // The texts are those of the start's own calls (InitDevice, and the
    // driver's refusal of the device).
    DisplayDriver* driver = display->mApplication ? display->mApplication->GetDisplayDriver() : nullptr;
    // A host on the stack, used only so Record can store the text in the settings; nothing keeps
    // it after the return.
    DisplayD3DHost host(display);
    // Record returns true when it stored a failure, so these return false then, with the texts
    // InitDevice uses for the same refusals.
    if (!driver || !driver->Supports3D())
        return !Record(&host, DDERR_NO3D, "QueryInterface IID_IDirect3D7");
    if (!driver->Offers3D(window))
        return !Record(&host, DDERR_NO3D, "CreateDevice IID_IDirect3DHALDevice");
    return true;
}

} // namespace Jorl
