// The display device over SDL's dummy video driver: the screen image drawn
// and presented shows in the window, in 32 bits and on an emulated 16-bit
// display, windowed and full screen.
#include "DisplayTestHost.h"

#include "engine/platform/sdl/SdlBackend.h"
#include "engine/platform/sdl/SdlTestPixels.h"
#include "engine/util/DebugOutput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace Jorl;
using namespace Jorl::Platform;

namespace {

TEST(DisplaySdlSmokeTest, TheScreenImageShowsInTheWindow)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    SetDebugSink([](const std::string&) {});
    std::string error;
    std::unique_ptr<SdlBackend> backend = SdlBackend::Create(error);
    ASSERT_TRUE(backend) << error;

    struct Case {
        EmulatedDepth depth;
        bool windowed;
        uint32_t word; // a teal in the display's format
    };
    const Case cases[] = {
        {EmulatedDepth::None, true, 0x0000C0C0},
        {EmulatedDepth::Rgb565, true, (0xC0 >> 2) << 5 | (0xC0 >> 3)},
        {EmulatedDepth::None, false, 0x0000C0C0},
        {EmulatedDepth::Rgb555, false, (0xC0 >> 3) << 5 | (0xC0 >> 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.depth) * 10 + c.windowed);
        DisplayTest::TestHost host(*backend, {c.depth});
        // The canvas fits the dummy desktop so the window can be framed.
        host.mWidth = 640;
        host.mHeight = 480;
        const WindowHandle window = host.MakeWindow(c.windowed);
        ASSERT_EQ(host.Display().Init(window, c.windowed), DDInterface::RESULT_OK) << host.Display().mErrorText;

        DDImage* screen = host.Display().GetScreenImage();
        ASSERT_TRUE(screen->LockSurface());
        const Platform::SurfaceDesc& d = screen->mLockedDesc;
        for (int y = 100; y < 200; ++y)
            for (int x = 200; x < 300; ++x)
                std::memcpy(d.pixels + y * d.pitch + x * d.format.BytesPerPixel(), &c.word,
                            size_t(d.format.BytesPerPixel()));
        ASSERT_TRUE(screen->UnlockSurface());
        ASSERT_TRUE(host.Display().Redraw(nullptr)) << host.Display().mErrorText;

        std::vector<uint32_t> shown;
        int w = 0, h = 0;
        ASSERT_TRUE(SdlTestPixels::ReadWindow(*backend, window, shown, w, h));
        // A full-screen display mode of the canvas size is scaled onto the
        // desktop; the dummy desktop has the canvas's 4:3 aspect, so no bars.
        ASSERT_EQ(w * 3, h * 4);
        const auto at = [&](int x, int y) { return shown[size_t(y * h / 480) * size_t(w) + size_t(x * w / 640)]; };
        EXPECT_EQ(at(250, 150) & 0xF8F8F8, 0x00C0C0u) << w << " x " << h;
        EXPECT_EQ(at(150, 150), 0u);
        EXPECT_EQ(at(250, 250), 0u);
        host.Display().Cleanup();
        backend->DestroyWindow(window);
    }
    SetDebugSink({});
}

} // namespace
