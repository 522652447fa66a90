#pragma once
// An application as the display device sees it, over any backend: the
// canvas, the steering flags, an image registry under the display lock and
// the restart the application base performs (drop the images' display data,
// start the display, reapply the images' compaction).
#include "engine/display/DDImage.h"
#include "engine/display/DDInterface.h"
#include "engine/display/DisplayHost.h"
#include "engine/platform/window/Backend.h"
#include "engine/platform/video/DisplayDriver.h"

#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace DisplayTest {

class TestHost final : public Jorl::DisplayHost {
public:
    int mWidth = 1024;
    int mHeight = 768;
    int mFullScreenBitDepth = 32;
    bool mPageFlipping = true;
    bool mPopupOpen = false;
    int mVSyncBrokenCount = 0;
    std::set<Jorl::MemoryImage*> mImages;

    explicit TestHost(Jorl::Platform::Backend& backend, Jorl::Platform::DisplayOptions options = {});
    ~TestHost();

    Jorl::Platform::DisplayDriver& Driver() { return *mDriver; }
    Jorl::DDInterface& Display() { return *mDisplay; }
    // A main window of the canvas size (framed) or of the desktop (full screen).
    Jorl::Platform::WindowHandle MakeWindow(bool windowed);
    // The application base's display restart.
    int Restart(Jorl::Platform::WindowHandle window, bool windowed);

    void AddMemoryImage(Jorl::MemoryImage* image) override;
    void RemoveMemoryImage(Jorl::MemoryImage* image) override;
    void ReleaseImageTextures(Jorl::MemoryImage* image) override;
    bool Is3DAccelerated() override;
    Jorl::NativeDisplay* GetNativeDisplay() override;
    bool ReadTextureIntoBits(Jorl::MemoryImage* image) override;
    void SetSharedImageCleanupDue() override {}

    Jorl::Platform::DisplayDriver* GetDisplayDriver() override { return mDriver.get(); }
    Jorl::DDInterface* GetDisplay() override { return mDisplay.get(); }
    int GetWidth() override { return mWidth; }
    int GetHeight() override { return mHeight; }
    Jorl::Ratio GetAspectRatio() override { return Jorl::Ratio(4, 3); }
    int GetFullScreenBitDepth() override { return mFullScreenBitDepth; }
    bool IsPageFlipping() override { return mPageFlipping; }
    bool IsPopupOpen() override { return mPopupOpen; }
    void SetVSyncBroken() override { ++mVSyncBrokenCount; }

private:
    Jorl::Platform::Backend& mBackend;
    std::unique_ptr<Jorl::Platform::DisplayDriver> mDriver;
    std::unique_ptr<Jorl::DDInterface> mDisplay;
};

// Surface words through a lock (16- or 32-bit), row by row.
std::vector<uint32_t> ReadSurface(Jorl::Platform::Surface& surface);
void FillSurface(Jorl::Platform::Surface& surface, uint32_t word);
void FillSurfaceRect(Jorl::Platform::Surface& surface, const Jorl::Platform::WinRect& rect, uint32_t word);
uint32_t SurfaceAt(Jorl::Platform::Surface& surface, int x, int y);

} // namespace DisplayTest
