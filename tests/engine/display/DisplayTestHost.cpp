/*
 * Implements the test host and the surface helpers. The constructor makes the driver, registers
 * the host as the image registry and then makes the display. The destructor undoes this in reverse
 * and clears the last 3-D error text. Restart drops each registered image's display data, starts
 * the display, then reapplies each image's compaction. The helpers lock a surface and move pixels
 * one word at a time, using the format's bytes per pixel.
 */
#include "DisplayTestHost.h"

#include "engine/display/D3DInterface.h"
#include "engine/image/ImageRegistry.h"
#include "engine/util/CriticalSection.h"

namespace DisplayTest {

using namespace Jorl;
using namespace Jorl::Platform;

namespace {

LResult NoProc(WindowHandle, uint32_t, WParam, LParam)
{
    return 0;
}

} // namespace

TestHost::TestHost(Backend& backend, DisplayOptions options)
    : mBackend(backend), mDriver(std::make_unique<DisplayDriver>(backend, options))
{
    // The registry is set before the display exists, so while the display is null,
    // Add/RemoveMemoryImage take no lock.
    SetImageRegistry(this);
    mDisplay = std::make_unique<DDInterface>(this);
}

TestHost::~TestHost()
{
    // The display is destroyed while this host is still the image registry; only then is the
    // registry cleared.
    mDisplay.reset();
    SetImageRegistry(nullptr);
    D3DInterface::SetLastErrorText("");
}

WindowHandle TestHost::MakeWindow(bool windowed)
{
    WindowParams p;
    p.kind = windowed ? WindowKind::Framed : WindowKind::FullScreen;
    p.clientWidth = mWidth;
    p.clientHeight = mHeight;
    p.visible = true;
    p.proc = NoProc;
    return mBackend.CreateWindow(p);
}

int TestHost::Restart(WindowHandle window, bool windowed)
{
    // A copy of the set is walked, so images added or removed during these calls cannot invalidate
    // the loop.
    for (MemoryImage* image : std::set<MemoryImage*>(mImages))
        image->FreeDisplayData();
    const int result = mDisplay->Init(window, windowed);
    for (MemoryImage* image : std::set<MemoryImage*>(mImages))
        image->ReapplyCompaction();
    return result;
}

void TestHost::AddMemoryImage(MemoryImage* image)
{
    // Without a display there is no lock to take, as before the constructor makes it.
    if (mDisplay) {
        SectionLock lock(mDisplay->mDisplayLock);
        mImages.insert(image);
    } else {
        mImages.insert(image);
    }
}

void TestHost::RemoveMemoryImage(MemoryImage* image)
{
    if (mDisplay) {
        SectionLock lock(mDisplay->mDisplayLock);
        mImages.erase(image);
    } else {
        mImages.erase(image);
    }
    // This runs after the lock is released, and does nothing when there is no display.
    ReleaseImageTextures(image);
}

void TestHost::ReleaseImageTextures(MemoryImage* image)
{
    if (mDisplay)
        mDisplay->ReleaseImageTextures(image);
}

bool TestHost::Is3DAccelerated()
{
    return mDisplay && mDisplay->m3DOn;
}

NativeDisplay* TestHost::GetNativeDisplay()
{
    return mDisplay.get();
}

bool TestHost::ReadTextureIntoBits(MemoryImage* image)
{
    return mDisplay && mDisplay->m3DDevice->ReadTextureIntoBits(image);
}

std::vector<uint32_t> ReadSurface(Surface& surface)
{
    SurfaceDesc d;
    std::vector<uint32_t> out;
    // A failed lock gives an empty vector.
    if (surface.Lock(nullptr, d, DDLOCK_READONLY) != DD_OK)
        return out;
    const int bytes = d.format.BytesPerPixel();
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            uint32_t v = 0;
            // Only BytesPerPixel bytes are copied, so for a 16-bit surface the word's other bytes
            // stay zero.
            std::memcpy(&v, d.pixels + size_t(y) * size_t(d.pitch) + size_t(x) * size_t(bytes), size_t(bytes));
            out.push_back(v);
        }
    surface.Unlock();
    return out;
}

void FillSurfaceRect(Surface& surface, const WinRect& rect, uint32_t word)
{
    SurfaceDesc d;
    if (surface.Lock(nullptr, d, DDLOCK_WAIT) != DD_OK)
        return;
    const int bytes = d.format.BytesPerPixel();
    // The rectangle is half-open: its right column and bottom row are not filled.
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            std::memcpy(d.pixels + size_t(y) * size_t(d.pitch) + size_t(x) * size_t(bytes), &word, size_t(bytes));
    surface.Unlock();
}

void FillSurface(Surface& surface, uint32_t word)
{
    FillSurfaceRect(surface, surface.Bounds(), word);
}

uint32_t SurfaceAt(Surface& surface, int x, int y)
{
    // Each call reads the whole surface, then indexes it row by row with the surface's width.
    return ReadSurface(surface)[size_t(y) * size_t(surface.GetWidth()) + size_t(x)];
}

} // namespace DisplayTest
