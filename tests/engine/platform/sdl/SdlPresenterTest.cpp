// Presentation through SDL on its dummy video driver: what a primary
// surface receives shows in the window, in 32 bits and the emulated 16-bit
// layouts.
#include "engine/platform/video/Adapter.h"
#include "engine/platform/video/DisplayDriver.h"
#include "engine/platform/video/DisplaySurfaces.h"
#include "engine/platform/video/RenderDevice.h"
#include "engine/platform/sdl/SdlBackend.h"
#include "engine/platform/sdl/SdlTestPixels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

namespace Jorl::Platform {
namespace {

// A window procedure that ignores every message: presentation needs a window but no input.
LResult NoProc(WindowHandle, uint32_t, WParam, LParam)
{
    return 0;
}

class SdlPresenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        std::string error;
        backend = SdlBackend::Create(error);
        ASSERT_TRUE(backend) << error;
        WindowParams p;
        p.clientWidth = 160;
        p.clientHeight = 120;
        p.visible = true;
        p.proc = NoProc;
        // A visible client area of 160 x 120, the same size as the frame surface made in Start.
        window = backend->CreateWindow(p);
        ASSERT_NE(window, kNoWindow);
    }

    // A windowed primary with its clipper, and an off-screen surface of one
    // colour (in the display's own format).
    void Start(EmulatedDepth depth, uint32_t word)
    {
        // Builds a new driver for each call; callers run TearDown first so the previous surfaces
        // and driver are gone before it.
        driver = std::make_unique<DisplayDriver>(*backend, DisplayOptions{depth});
        ASSERT_EQ(driver->DirectDrawCreate(dd), DD_OK);
        ASSERT_EQ(dd->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
        SurfaceDesc desc;
        desc.flags = DDSD_CAPS;
        desc.caps = DDSCAPS_PRIMARYSURFACE;
        ASSERT_EQ(dd->CreateSurface(desc, primary), DD_OK);
        std::shared_ptr<Clipper> clipper;
        ASSERT_EQ(dd->CreateClipper(clipper), DD_OK);
        // The clipper ties the primary to the window, so a blt to the primary lands in that
        // window's client area.
        ASSERT_EQ(clipper->SetHWnd(0, window), DD_OK);
        primary->SetClipper(clipper);
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.caps = DDSCAPS_OFFSCREENPLAIN;
        desc.width = 160;
        desc.height = 120;
        ASSERT_EQ(dd->CreateSurface(desc, frame), DD_OK);
        SurfaceDesc locked;
        ASSERT_EQ(frame->Lock(nullptr, locked, DDLOCK_WAIT), DD_OK);
        // Each pixel takes the first BytesPerPixel bytes of word, so a case's word must already be
        // in the display's layout; rows advance by the locked pitch, not by the width.
        const int bytes = locked.format.BytesPerPixel();
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
                std::memcpy(locked.pixels + y * locked.pitch + x * bytes, &word, size_t(bytes));
        frame->Unlock();
    }

    // When the window cannot be read, or the point lies outside it, returns a value no case
    // expects, so the check fails instead of indexing past the vector.
    uint32_t Shown(int x, int y)
    {
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        if (!SdlTestPixels::ReadWindow(*backend, window, pixels, w, h) || x >= w || y >= h)
            return 0xDEADBEEF;
        return pixels[size_t(y) * size_t(w) + size_t(x)];
    }

    std::unique_ptr<SdlBackend> backend;
    WindowHandle window = kNoWindow;
    std::unique_ptr<DisplayDriver> driver;
    std::unique_ptr<DisplaySurfaces> dd;
    SurfacePtr primary, frame;

    // Releases the surfaces before their DisplaySurfaces and driver. Resetting empty pointers does
    // nothing, so the loop below can call this between cases.
    void TearDown() override
    {
        frame.reset();
        primary.reset();
        dd.reset();
        driver.reset();
    }
};

TEST_F(SdlPresenterTest, ABltToThePrimaryShowsInTheWindowInEachFormat)
{
    struct Case {
        EmulatedDepth depth;
        uint32_t word;  // orange in the display's format
        uint32_t shown; // with the low bits the format drops
    };
    // The 16-bit words pack orange's top bits. For 5-6-5: 0xFF >> 3 = 31 at bit 11, 0x80 >> 2 = 32
    // at bit 5, 0x40 >> 3 = 8 at bit 0. For 5-5-5, green also loses 3 bits and red sits at bit 10.
    const Case cases[] = {
        {EmulatedDepth::None, 0x00FF8040, 0xFF8040},
        {EmulatedDepth::Rgb565, (0xFF >> 3) << 11 | (0x80 >> 2) << 5 | (0x40 >> 3), 0xFF8042},
        {EmulatedDepth::Rgb555, (0xFF >> 3) << 10 | (0x80 >> 3) << 5 | (0x40 >> 3), 0xFF8442},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.depth));
        // Drops the previous case's driver and surfaces before Start builds new ones at the new
        // depth.
        TearDown();
        Start(c.depth, c.word);
        // Null rects copy the whole frame. The check then keeps only the top five bits of each
        // channel, which every format carries, so 6-bit green shown as 0x82 and 5-bit green shown
        // as 0x84 both match 0x80.
        ASSERT_EQ(primary->Blt(nullptr, frame.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
        // SDL widens 5- and 6-bit channels by repeating their top bits.
        EXPECT_EQ(Shown(80, 60) & 0xF8F8F8, c.shown & 0xF8F8F8) << SdlTestPixels::RendererName(*backend, window);
    }
}

TEST_F(SdlPresenterTest, APresentFromAnotherThreadShowsWithTheNextOneOnTheMainThread)
{
    Start(EmulatedDepth::None, 0x0000FF00);
    const WinRect left{0, 0, 80, 120}, right{80, 0, 160, 120};
    // The left half presented on another thread must not reach the window by itself; it shows with
    // the main thread's next present, after which both halves are green.
    std::thread other([&] { primary->Blt(&left, frame.get(), &left, DDBLT_WAIT, nullptr); });
    other.join();
    EXPECT_NE(Shown(10, 10), 0x00FF00u);
    ASSERT_EQ(primary->Blt(&right, frame.get(), &right, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(Shown(10, 10), 0x00FF00u);
    EXPECT_EQ(Shown(150, 10), 0x00FF00u);
}

// The dummy driver's renderer is SDL's software renderer: the adapter says
// it draws in software and offers a 3-D device only where that is chosen.
TEST_F(SdlPresenterTest, TheSoftwareRendererOffersA3DDeviceOnlyWhenChosen)
{
    // software3D decides only whether CreateRenderDevice succeeds; the adapter reports software
    // either way.
    for (bool chosen : {false, true}) {
        SCOPED_TRACE(chosen);
        DisplayDriver sdl(*backend, {.software3D = chosen});
        AdapterIdentifier adapter;
        ASSERT_TRUE(sdl.QueryAdapterIdentifier(window, adapter));
        EXPECT_EQ(adapter.description, "sdl software");
        EXPECT_TRUE(adapter.software);
        std::unique_ptr<RenderDevice> device;
        EXPECT_EQ(sdl.CreateRenderDevice(window, 64, 64, device), chosen ? D3D_OK : DDERR_NO3D);
        EXPECT_EQ(device != nullptr, chosen);
    }
}

} // namespace
} // namespace Jorl::Platform
