// A turned sprite drawn in software matches the 3-D path (the SDL software
// renderer behind the 3-D device) within the 3-D capability test's colour
// tolerance, away from the edges where the two fill rules may differ.
#include "RasterFixtures.h"

#include "engine/platform/sdl/SdlRenderDevice.h"
#include "engine/raster/RasterizeTriangles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Jorl;
using namespace Jorl::Platform;

namespace {

constexpr int kSize = 64;
constexpr int kTexture = 16;
constexpr int kMatchThreshold = 768; // the 3-D test's squared colour distance

int Distance(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int shift : {0, 8, 16}) {
        const int c = int((a >> shift) & 255) - int((b >> shift) & 255);
        d += c * c;
    }
    return d;
}

TEST(ThreeDPathTest, ATurnedSpriteMatchesThe3DDeviceWithinItsTolerance)
{
    InitSpanFillers();
    std::string error;
    std::unique_ptr<SdlRenderDevice> device = SdlRenderDevice::CreateSoftware(kSize, kSize, error);
    ASSERT_TRUE(device) << error;

    // A smooth picture, so a texel picked one over by rounding stays close.
    std::vector<uint32_t> texels(kTexture * kTexture);
    for (int y = 0; y < kTexture; ++y)
        for (int x = 0; x < kTexture; ++x)
            texels[size_t(y * kTexture + x)] = 0xFF000000u | uint32_t(x * 12) << 16 | uint32_t(y * 12) << 8 | 0x60;
    std::unique_ptr<DeviceTexture> texture;
    ASSERT_EQ(device->CreateTexture(kTexture, kTexture, TEXTUREFORMAT_A8R8G8B8, texture), D3D_OK);
    uint8_t* bits = nullptr;
    int pitch = 0;
    ASSERT_EQ(texture->Lock(LockMode::Write, &bits, &pitch), D3D_OK);
    for (int y = 0; y < kTexture; ++y)
        std::memcpy(bits + y * pitch, &texels[size_t(y * kTexture)], kTexture * 4);
    ASSERT_EQ(texture->Unlock(), D3D_OK);

    for (int run = 0; run < 8; ++run) {
        const double angles[] = {0.0, 0.4, 1.2, 2.9};
        const double angle = angles[run % 4];
        const bool smooth = run >= 4;
        SCOPED_TRACE(testing::Message() << "angle " << angle << " smooth " << smooth);
        // The matrix blit's four corners: a 40 x 30 picture turned about
        // the middle of the destination.
        const double c = std::cos(angle), s = std::sin(angle);
        const double corners[4][4] = {{-20, -15, 0, 0}, {20, -15, 1, 0}, {-20, 15, 0, 1}, {20, 15, 1, 1}};
        TriVertex strip[4];
        ScreenVertex screen[4];
        for (int k = 0; k < 4; ++k) {
            const float x = float(c * corners[k][0] - s * corners[k][1] + 32 - 0.5);
            const float y = float(s * corners[k][0] + c * corners[k][1] + 32 - 0.5);
            strip[k] = TriVertex{x, y, float(corners[k][2]), float(corners[k][3]), 0};
            screen[k] = ScreenVertex{x, y, 0, 1, 0xFFFFFFFF, 0, float(corners[k][2]), float(corners[k][3])};
        }

        ASSERT_EQ(device->BeginScene(), D3D_OK);
        ASSERT_EQ(device->Clear(0xFF000000u), D3D_OK);
        ASSERT_EQ(device->SetBlendMode(BlendMode::Normal), D3D_OK);
        ASSERT_EQ(device->SetFilter(smooth ? TextureFilter::Linear : TextureFilter::Point), D3D_OK);
        ASSERT_EQ(device->SetTexture(texture.get()), D3D_OK);
        ASSERT_EQ(device->DrawPrimitive(PrimitiveType::TriangleStrip, screen, 4), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
        std::vector<uint32_t> threeD(kSize * kSize);
        ASSERT_EQ(device->ReadPixels(0, 0, kSize, kSize, threeD.data(), kSize), D3D_OK);

        RasterTest::GuardedSurface software(kSize, kSize, 4), coverage(kSize, kSize, 4);
        software.Fill(0xFF000000u);
        const RasterTexture source{texels.data(), kTexture, kTexture, false, false};
        RasterizeTriangles(strip, 4, &source, WhiteColor, 0, Rect(0, 0, kSize, kSize), software.Origin(),
                           software.Pitch(), kFormatRgb888, smooth, false);
        RasterizeTriangles(strip, 4, nullptr, WhiteColor, 0, Rect(0, 0, kSize, kSize), coverage.Origin(),
                           coverage.Pitch(), kFormatArgb8888, false, false);
        for (TriVertex& v : strip)
            v.color = 0xFFFFFFFF;
        RasterizeTriangles(strip, 4, nullptr, WhiteColor, 0, Rect(0, 0, kSize, kSize), coverage.Origin(),
                           coverage.Pitch(), kFormatArgb8888, false, true);

        // The texel under a pixel centre, from the exact inverse mapping.
        auto texturePosition = [&](int x, int y) {
            const double dx = x - 31.5, dy = y - 31.5;
            return std::pair((c * dx + s * dy + 20) / 40 * kTexture, (-s * dx + c * dy + 15) / 30 * kTexture);
        };
        auto exactTexel = [&](int x, int y) {
            const auto [u, v] = texturePosition(x, y);
            const int tu = std::clamp(int(std::floor(u)), 0, kTexture - 1), tv = std::clamp(int(std::floor(v)), 0, kTexture - 1);
            return texels[size_t(tv * kTexture + tu)];
        };
        int compared = 0, apart = 0;
        for (int y = 1; y < kSize - 1; ++y)
            for (int x = 1; x < kSize - 1; ++x) {
                bool interior = true;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        interior = interior && coverage.Get32(x + dx, y + dy) != 0;
                // Filtered, the renderers differ in how they address texels
                // beyond the border; away from it they must agree.
                const auto [u, v] = texturePosition(x, y);
                if (smooth && (u < 1 || v < 1 || u > kTexture - 1 || v > kTexture - 1))
                    interior = false;
                if (!interior)
                    continue;
                ++compared;
                const uint32_t ours = software.Get32(x, y), theirs = threeD[size_t(y * kSize + x)];
                // Where the two differ, the renderer's own rounding is the
                // one off: ours is the texel under the pixel's centre.
                if (Distance(ours, theirs) > kMatchThreshold) {
                    ASSERT_FALSE(smooth) << x << "," << y << std::hex << " software " << ours << " 3-D " << theirs;
                    ++apart;
                    EXPECT_LE(Distance(ours, exactTexel(x, y)), kMatchThreshold)
                        << x << "," << y << std::hex << " software " << ours << " 3-D " << theirs;
                }
            }
        EXPECT_LE(apart * 100, compared) << apart << " of " << compared << " pixels apart";
        EXPECT_GT(compared, smooth ? 500 : 900);
    }
}

} // namespace
