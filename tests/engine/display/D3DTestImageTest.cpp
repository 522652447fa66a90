// The 3-D test's picture: its sizes, the colour distance and its
// threshold, the stripe check, the pieces it draws and uploads, and reading
// a locked surface through its channel masks.
#include "engine/display/D3DTestImage.h"
#include "engine/display/D3DTester.h"
#include "engine/platform/headless/RecordingRenderDevice.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Jorl;
using namespace Jorl::Platform;

namespace {

// A width or height of zero or below leaves no pixels and a 0 x 0 size. This holds for the
// constructor and for Create on an image that already had pixels.
TEST(D3DTestImage, CreateNeedsBothSizesAboveZero)
{
    for (auto [w, h] : {std::pair{0, 10}, std::pair{10, 0}, std::pair{-1, 5}}) {
        D3DTestImage image(w, h);
        EXPECT_EQ(image.mPixels, nullptr);
        EXPECT_EQ(image.mWidth, 0);
        EXPECT_EQ(image.mHeight, 0);
        image.Free();
    }
    D3DTestImage image(3, 2);
    EXPECT_EQ(image.mWidth, 3);
    image.Create(0, 4);
    EXPECT_EQ(image.mPixels, nullptr);
    EXPECT_EQ(image.mWidth, 0);
}

// ColourDistance sums the squared differences of red, green and blue, so 0x000000 against 0x010203
// gives 1 + 4 + 9. Compare counts a mismatch only when that distance exceeds 768.
TEST(D3DTestImage, ColourDistanceIgnoresAlphaAndTheThresholdIs768)
{
    EXPECT_EQ(D3DTestImage::ColourDistance(0x00123456, 0xFF123456), 0);
    EXPECT_EQ(D3DTestImage::ColourDistance(0x000000, 0x010203), 1 + 4 + 9);
    struct Case {
        uint32_t pixel;
        int mismatches;
    };
    const Case cases[] = {
        {0xFF808080, 0},                // the expected colour itself
        {0xFF808080 - 27, 0},           // blue off by 27: 729
        {0xFF808080 - 28, 1},           // off by 28: 784
        {0xFF909090, 0},                // three channels off by 16: 768
        {0xFF918F90, 1},                // 17, -17, 16: 834
    };
    for (const Case& c : cases) {
        D3DTestImage image(4, 4);
        image.FillRect(0, 0, 4, 4, 0xFF808080);
        // Index 5 of a 4-wide picture is the pixel at (1, 1).
        image.mPixels[5] = c.pixel;
        int mismatches = -1;
        image.Compare(0x808080, mismatches, 4, 4);
        EXPECT_EQ(mismatches, c.mismatches) << std::hex << c.pixel;
    }
}

// Compare looks only at the top-left width x height corner. It returns true only when every pixel
// there equals the first one bit for bit, and it counts mismatches against the expected colour
// separately.
TEST(D3DTestImage, CompareIsUniformOnlyWhenEveryPixelEqualsTheFirst)
{
    D3DTestImage image(20, 20);
    image.FillRect(0, 0, 20, 20, 0xFF7F007F);
    int mismatches = -1;
    EXPECT_TRUE(image.Compare(0x7F007F, mismatches, 10, 10));
    EXPECT_EQ(mismatches, 0);
    // Outside the compared corner nothing counts.
    image.FillRect(10, 10, 10, 10, 0xFF000000);
    EXPECT_TRUE(image.Compare(0x7F007F, mismatches, 10, 10));
    // Alpha is part of "equal", not of the distance.
    image.mPixels[3] = 0x007F007F;
    EXPECT_FALSE(image.Compare(0x7F007F, mismatches, 10, 10));
    EXPECT_EQ(mismatches, 0);
    // A black bottom row in the 10 x 10 corner gives ten mismatches and a non-uniform result.
    image.FillRect(0, 9, 10, 1, 0xFF000000);
    EXPECT_FALSE(image.Compare(0x7F007F, mismatches, 10, 10));
    EXPECT_EQ(mismatches, 10);
}

// Even columns are black and odd ones white on every row. Starting the count at column 1 flips the
// expected pattern, so all 4 x 2 pixels mismatch.
TEST(D3DTestImage, StripesAndTheirMismatches)
{
    D3DTestImage image(8, 3);
    image.FillStripes();
    EXPECT_EQ(image.At(0, 0), 0xFF000000u);
    EXPECT_EQ(image.At(1, 2), 0xFFFFFFFFu);
    EXPECT_EQ(image.CountStripeMismatches(8, 3, 0, 0), 0);
    // Started on an odd column the pattern is the other way round.
    EXPECT_EQ(image.CountStripeMismatches(4, 2, 1, 0), 8);
    image.mPixels[2] = 0xFF202020; // 3 x 32 squared: off
    image.mPixels[4] = 0xFF101010; // 3 x 16 squared: within
    EXPECT_EQ(image.CountStripeMismatches(8, 3, 0, 0), 1);
}

// Returns the index of the highest set bit, so 0 and 1 both give 0.
TEST(D3DTestImage, HighestBit)
{
    EXPECT_EQ(HighestBit(0), 0);
    EXPECT_EQ(HighestBit(1), 0);
    EXPECT_EQ(HighestBit(0x001F), 4);
    EXPECT_EQ(HighestBit(0xF800), 15);
    EXPECT_EQ(HighestBit(0x80000000u), 31);
}

// Each channel is taken through its mask and placed at the top of its byte, with the low bits zero
// and alpha set to FF, so 565 white reads as F8, FC, F8. In the 32-bit surface red is the low
// byte, so 0x00332211 reads as 0xFF112233. The 12-byte pitch skips each row's third word.
TEST(D3DTestImage, ReadsSurfacesThroughTheirMasks)
{
    // R5G6B5: white and pure red.
    uint16_t words565[2] = {0xFFFF, 0xF800};
    SurfaceDesc desc;
    desc.width = 2;
    desc.height = 1;
    desc.pitch = 4;
    desc.format = kFormatRGB565;
    desc.pixels = reinterpret_cast<uint8_t*>(words565);
    D3DTestImage image(2, 1);
    D3DTestImage::ReadSurface16(image, desc);
    EXPECT_EQ(image.At(0, 0), 0xFFF8FCF8u);
    EXPECT_EQ(image.At(1, 0), 0xFFF80000u);

    // 32 bits with blue and red swapped, a row pitch wider than the row.
    uint32_t words[2][3] = {{0x00332211, 0x00FFFFFF, 0xDEAD}, {0x000000FF, 0, 0xDEAD}};
    desc.width = 2;
    desc.height = 2;
    desc.pitch = 12;
    desc.format = PixelFormat{32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0};
    desc.pixels = reinterpret_cast<uint8_t*>(words);
    image.Create(2, 2);
    D3DTestImage::ReadSurface32(image, desc);
    EXPECT_EQ(image.At(0, 0), 0xFF112233u);
    EXPECT_EQ(image.At(1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(image.At(0, 1), 0xFFFF0000u);

    // A surface smaller than the picture is read only where it reaches.
    D3DTestImage larger(4, 4);
    larger.FillRect(0, 0, 4, 4, 0x12345678);
    D3DTestImage::ReadSurface32(larger, desc);
    EXPECT_EQ(larger.At(3, 3), 0x12345678u);
}

// SetUp and TearDown both restore the global 32-bit flag, so a test that clears it cannot affect
// the next. Make creates a 64 x 64 texture and begins a scene.
class D3DTestImageDrawTest : public ::testing::Test {
protected:
    RecordingRenderDevice device{100, 100};
    std::unique_ptr<DeviceTexture> texture;

    void SetUp() override { gD3DTestUse32BitTextures = true; }
    void TearDown() override { gD3DTestUse32BitTextures = true; }

    void Make(TextureFormat format)
    {
        ASSERT_EQ(device.CreateTexture(64, 64, format, texture), D3D_OK);
        ASSERT_EQ(device.BeginScene(), D3D_OK);
    }
};

// The 100 x 100 picture goes through the single 64 x 64 texture in four pieces, row by row, each
// drawn as a full 64 x 64 quad with u and v reaching 1. The texture ends holding the last piece:
// 100 - 64 = 36 pixels each way, with the rest zeroed.
TEST_F(D3DTestImageDrawTest, AHundredSquarePictureIsDrawnInFourPieces)
{
    Make(TEXTUREFORMAT_A8R8G8B8);
    D3DTestImage image(100, 100);
    image.FillRect(0, 0, 100, 100, 0xFF00FF00);
    image.mPixels[99 * 100 + 99] = 0xFF123456;
    image.Draw(&device, texture.get(), 0, 0, 0x80FFFFFF);

    auto draws = device.CallsOf(RecordingRenderDevice::CallKind::DrawPrimitive);
    ASSERT_EQ(draws.size(), 4u);
    const float corners[4][2] = {{-0.5f, -0.5f}, {63.5f, -0.5f}, {-0.5f, 63.5f}, {63.5f, 63.5f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(draws[size_t(i)].vertices[0].x, corners[i][0]);
        EXPECT_EQ(draws[size_t(i)].vertices[0].y, corners[i][1]);
        EXPECT_EQ(draws[size_t(i)].vertices[3].x, corners[i][0] + 64);
        EXPECT_EQ(draws[size_t(i)].vertices[1], (ScreenVertex{corners[i][0], corners[i][1] + 64, 0, 1, 0x80FFFFFF,
                                                              0, 0, 1}));
        EXPECT_EQ(draws[size_t(i)].vertices[2].u, 1.0f);
    }
    // Each piece sets the texture and takes it away again.
    auto textures = device.CallsOf(RecordingRenderDevice::CallKind::SetTexture);
    // Four pieces, each with one bind and one unbind.
    ASSERT_EQ(textures.size(), 8u);
    EXPECT_NE(textures[0].texture, 0);
    EXPECT_EQ(textures[1].texture, 0);

    // The last piece holds 36 x 36 pixels; the rest of the texture is zero.
    const uint32_t* texels = reinterpret_cast<const uint32_t*>(texture->Texels());
    EXPECT_EQ(texels[0], 0xFF00FF00u);
    EXPECT_EQ(texels[35 * 64 + 35], 0xFF123456u);
    EXPECT_EQ(texels[35 * 64 + 36], 0u);
    EXPECT_EQ(texels[36 * 64], 0u);
    EXPECT_EQ(texels[63 * 64 + 63], 0u);
}

// Each channel keeps its top four bits, so 0x80FF8040 becomes 0x8F84. With the flag cleared, Draw
// writes the same 16-bit value at the last texel, which the single 64 x 64 piece reaches.
TEST_F(D3DTestImageDrawTest, SixteenBitTexturesTakeTheTopFourBitsOfEachChannel)
{
    Make(TEXTUREFORMAT_A4R4G4B4);
    D3DTestImage image(64, 64);
    image.FillRect(0, 0, 64, 64, 0x80FF8040);
    image.CopyToTexture16(texture.get(), 0, 0, 64, 64);
    uint16_t texel;
    std::memcpy(&texel, texture->Texels(), 2);
    EXPECT_EQ(texel, 0x8F84);

    gD3DTestUse32BitTextures = false;
    image.Draw(&device, texture.get(), 0, 0, 0xFFFFFFFF);
    std::memcpy(&texel, texture->Texels() + 2 * (63 * 64 + 63), 2);
    EXPECT_EQ(texel, 0x8F84);
}

// A failed device call surfaces as D3DTester::TestException, whose message joins DXError, the call
// name and the error name. A copy keeps the message, and CheckDX with D3D_OK throws nothing.
TEST_F(D3DTestImageDrawTest, DeviceFailuresThrowTheTestsException)
{
    Make(TEXTUREFORMAT_A8R8G8B8);
    D3DTestImage image(64, 64);
    image.FillRect(0, 0, 64, 64, 0xFFFFFFFF);
    device.FailNext(RecordingRenderDevice::CallKind::DrawPrimitive, DDERR_SURFACELOST);
    try {
        image.Draw(&device, texture.get(), 0, 0, 0xFFFFFFFF);
        FAIL() << "no exception";
    } catch (const D3DTester::TestException& e) {
        D3DTester::TestException copy = e;
        EXPECT_STREQ(copy.what(), "DXError - DrawPrimitive: DDERR_SURFACELOST");
    }
    EXPECT_NO_THROW(D3DTester::CheckDX(D3D_OK, "anything"));
}

} // namespace
