// A turned and scaled sprite drawn by the matrix blit in software (into a
// memory image) matches what the screen image draws through the 3-D device
// (SDL's software renderer under the dummy video driver, chosen for 3-D),
// within the 3-D capability test's colour tolerance, away from the edges
// where the two fill rules may differ.
#include "DisplayTestHost.h"

#include "engine/display/D3DInterface.h"
#include "engine/display/D3DTestImage.h"
#include "engine/platform/sdl/SdlBackend.h"
#include "engine/raster/SpanFillers.h"
#include "engine/util/DebugOutput.h"
#include "engine/util/Matrix3x3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace Jorl;
using namespace Jorl::Platform;

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kTexture = 16;

TEST(SoftwareMatches3DTest, AMatrixBlitInSoftwareMatchesThe3DDevice)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    SetDebugSink([](const std::string&) {});
    InitSpanFillers();
    std::string error;
    std::unique_ptr<SdlBackend> backend = SdlBackend::Create(error);
    ASSERT_TRUE(backend) << error;
    DisplayTest::TestHost host(*backend, {.software3D = true});
    host.mWidth = kWidth;
    host.mHeight = kHeight;
    const WindowHandle window = host.MakeWindow(true);
    host.Display().m3DOn = true;
    ASSERT_EQ(host.Display().Init(window, true), DDInterface::RESULT_OK) << host.Display().mErrorText;
    DDImage* screen = host.Display().GetScreenImage();
    ASSERT_TRUE(screen->Is3DDrawTarget());

    // A smooth picture without black, so that a texel picked one over by
    // rounding stays close and every drawn pixel shows.
    std::vector<uint32_t> texels(kTexture * kTexture);
    for (int y = 0; y < kTexture; ++y)
        for (int x = 0; x < kTexture; ++x)
            texels[size_t(y * kTexture + x)] = 0xFF000000u | uint32_t(0x20 + x * 12) << 16 | uint32_t(0x20 + y * 12) << 8 | 0x60;
    DDImage sprite(&host.Display());
    sprite.AssignPixels(texels.data(), kTexture, kTexture, true);
    MemoryImage software(&host);

    const double angles[] = {0.0, 0.4, 1.2, 2.9};
    for (int run = 0; run < 8; ++run) {
        const double angle = angles[run % 4];
        const bool smooth = run >= 4;
        SCOPED_TRACE(testing::Message() << "angle " << angle << " smooth " << smooth);
        // The picture 2.5 times as wide and 2 times as high, turned about
        // its middle, which lands in the middle of the frame.
        Matrix3x3 matrix;
        matrix.Scale(2.5f, 2.0f);
        matrix.RotateRadians(float(angle));
        const Rect clip(0, 0, kWidth, kHeight);
        screen->FillRect(clip, Color(0, 0, 0), 0);
        screen->BlitImageMatrix(&sprite, 320.0f, 240.0f, matrix, clip, WhiteColor, 0, Rect(0, 0, kTexture, kTexture),
                                smooth);
        ASSERT_TRUE(host.Display().Redraw(nullptr)) << host.Display().mErrorText;
        host.Display().ReadBackFrame();
        const std::vector<uint32_t> threeD = DisplayTest::ReadSurface(*host.Display().mDrawSurface);
        ASSERT_EQ(threeD.size(), size_t(kWidth * kHeight));

        software.AssignPixels(nullptr, kWidth, kHeight, false);
        software.SetAlphaMode(false, false);
        software.BlitImageMatrix(&sprite, 320.0f, 240.0f, matrix, clip, WhiteColor, 0, Rect(0, 0, kTexture, kTexture),
                                 smooth);
        const uint32_t* ours = software.GetPixels();

        // Where a pixel's centre falls in the texture, from the exact
        // inverse: the picture's middle lands on (319.5, 239.5).
        const double c = std::cos(angle), s = std::sin(angle);
        auto texturePosition = [&](int x, int y) {
            const double dx = x + 0.5 - 319.5, dy = y + 0.5 - 239.5;
            return std::pair((c * dx - s * dy) / 2.5 + kTexture / 2.0, (s * dx + c * dy) / 2.0 + kTexture / 2.0);
        };
        int compared = 0, apart = 0;
        for (int y = 200; y < 280; ++y)
            for (int x = 280; x < 360; ++x) {
                bool interior = true;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const size_t i = size_t((y + dy) * kWidth + x + dx);
                        interior = interior && (ours[i] & 0xFFFFFF) != 0 && (threeD[i] & 0xFFFFFF) != 0;
                    }
                // Filtered, the renderers address the texels beyond the
                // border differently; away from it they must agree.
                const auto [u, v] = texturePosition(x, y);
                if (smooth && (u < 1 || v < 1 || u > kTexture - 1 || v > kTexture - 1))
                    interior = false;
                if (!interior)
                    continue;
                ++compared;
                const uint32_t mine = ours[size_t(y * kWidth + x)], theirs = threeD[size_t(y * kWidth + x)];
                if (D3DTestImage::ColourDistance(mine, theirs) > D3DTestImage::kMatchThreshold) {
                    EXPECT_FALSE(smooth) << x << "," << y << std::hex << " software " << mine << " 3-D " << theirs;
                    ++apart;
                }
            }
        // Nearest texels differ now and then where a pixel's centre lies on
        // a texel edge and the two round it apart.
        EXPECT_LE(apart * 100, compared) << apart << " of " << compared << " pixels apart";
        EXPECT_GT(compared, 800);
    }
    host.Display().Cleanup();
    backend->DestroyWindow(window);
    SetDebugSink({});
}

} // namespace
