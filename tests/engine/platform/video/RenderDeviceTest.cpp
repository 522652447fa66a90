// The 3-D device interface's shared parts and the recording device.
#include "engine/platform/headless/RecordingRenderDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Jorl::Platform;
using Kind = RecordingRenderDevice::CallKind;

namespace {

// The four texture formats round-trip through their pixel descriptions; descriptions in the cases
// that match none of them give TEXTUREFORMAT_NONE, while the P8 one stays P8 whatever its mask
// fields hold.
TEST(RenderDeviceFormats, PixelFormatsMapBothWays)
{
    for (TextureFormat f : {TEXTUREFORMAT_A8R8G8B8, TEXTUREFORMAT_A4R4G4B4, TEXTUREFORMAT_R5G6B5, TEXTUREFORMAT_P8})
        EXPECT_EQ(TextureFormatOfPixelFormat(PixelFormatForTexture(f)), f) << f;

    struct Case {
        const char* name;
        TexturePixelFormat format;
        TextureFormat expected;
    } cases[] = {
        {"x8r8g8b8 lacks alpha", {0x40, 32, 0, 0xFF0000, 0xFF00, 0xFF}, TEXTUREFORMAT_NONE},
        {"a8b8g8r8 swaps channels", {0x41, 32, 0xFF000000u, 0xFF, 0xFF00, 0xFF0000}, TEXTUREFORMAT_NONE},
        {"x1r5g5b5", {0x40, 16, 0, 0x7C00, 0x03E0, 0x001F}, TEXTUREFORMAT_NONE},
        {"a1r5g5b5", {0x41, 16, 0x8000, 0x7C00, 0x03E0, 0x001F}, TEXTUREFORMAT_NONE},
        {"p8 with stray masks", {0x60, 8, 1, 2, 3, 4}, TEXTUREFORMAT_P8},
        {"p8 with alpha flag", {0x61, 8, 0, 0, 0, 0}, TEXTUREFORMAT_NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextureFormatOfPixelFormat(c.format), c.expected) << c.name;
}

TEST(RenderDeviceFormats, TexelsWidenToArgb)
{
    struct Case {
        TextureFormat format;
        uint32_t texel;
        uint32_t argb;
    } cases[] = {
        {TEXTUREFORMAT_A8R8G8B8, 0x80123456u, 0x80123456u},
        {TEXTUREFORMAT_A4R4G4B4, 0xF0F0u, 0xFF00FF00u},
        {TEXTUREFORMAT_A4R4G4B4, 0x8A51u, 0x88AA5511u},
        {TEXTUREFORMAT_R5G6B5, 0xFFFFu, 0xFFFFFFFFu},
        {TEXTUREFORMAT_R5G6B5, 0xF800u, 0xFFFF0000u},
        {TEXTUREFORMAT_R5G6B5, 0x0841u, 0xFF080808u},
    };
    // Each texel goes into the byte buffer in host order, four bytes or two for the 16-bit
    // formats; for example A4R4G4B4 0x8A51 repeats each nibble into 0x88AA5511, and R5G6B5 0x0841
    // has r=1, g=2, b=1, which widen to 8, 8, 8 for 0xFF080808.
    for (const Case& c : cases) {
        uint8_t bytes[4];
        if (BytesPerTexel(c.format) == 4) {
            std::memcpy(bytes, &c.texel, 4);
        } else {
            uint16_t t = uint16_t(c.texel);
            std::memcpy(bytes, &t, 2);
        }
        uint32_t out = 0;
        TexelsToArgb(bytes, c.format, nullptr, 1, &out);
        EXPECT_EQ(out, c.argb) << std::hex << c.texel;
    }
    uint32_t entries[256] = {};
    entries[7] = 0x7F010203u;
    DevicePalette palette(entries);
    const uint8_t indices[2] = {7, 0};
    uint32_t out[2];
    // P8 indexes the palette, keeping its alpha: index 7 gives entries[7] with alpha 0x7F, index 0
    // the zeroed entry 0.
    TexelsToArgb(indices, TEXTUREFORMAT_P8, &palette, 2, out);
    EXPECT_EQ(out[0], 0x7F010203u);
    EXPECT_EQ(out[1], 0u);
}

// The 5-6-5 widening runs as a wide vector loop where the processor has one:
// every texel value, in one call long enough for the vector body and an odd
// tail, gives what each channel's top bits repeated give.
TEST(RenderDeviceFormats, EveryRgb565TexelWidensByRepeatingTopBits)
{
    // The seven extra texels past 65536 make the count odd, so the call also runs a tail after any
    // vector body.
    std::vector<uint16_t> texels(65536 + 7);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = uint16_t(i * 40503u); // odd multiplier: every value once in the first 65536
    std::vector<uint32_t> out(texels.size());
    TexelsToArgb(reinterpret_cast<const uint8_t*>(texels.data()), TEXTUREFORMAT_R5G6B5, nullptr, int(texels.size()),
                 out.data());
    for (size_t i = 0; i < texels.size(); ++i) {
        const uint32_t r = texels[i] >> 11, g = (texels[i] >> 5) & 63, b = texels[i] & 31;
        // For example 0xF800 gives r=31, and 31<<3 | 31>>2 = 248 | 7 = 255, so full-scale channels
        // widen to 0xFF.
        const uint32_t want = 0xFF000000u | (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
        ASSERT_EQ(out[i], want) << std::hex << texels[i];
    }
}

TEST(RecordingRenderDevice, RecordsCallsWithTheirArguments)
{
    RecordingRenderDevice device(8, 4);
    std::unique_ptr<DeviceTexture> texture;
    ASSERT_EQ(device.CreateTexture(4, 2, TEXTUREFORMAT_R5G6B5, texture), D3D_OK);
    ASSERT_EQ(device.SetRenderTarget(), D3D_OK);
    ASSERT_EQ(device.BeginScene(), D3D_OK);
    ASSERT_EQ(device.SetBlendMode(BlendMode::Additive), D3D_OK);
    ASSERT_EQ(device.SetTexture(texture.get()), D3D_OK);
    const ScreenVertex v[3] = {{0, 0, 0, 1, 0xFF00FF00u, 0, 0.25f, 0.5f},
                               {1, 0, 0, 1, 0xFF00FF00u, 0, 1, 0},
                               {0, 1, 0, 1, 0xFF00FF00u, 0, 0, 1}};
    ASSERT_EQ(device.DrawPrimitive(PrimitiveType::TriangleFan, v, 3), D3D_OK);
    ASSERT_EQ(device.EndScene(), D3D_OK);
    // The first texture created gets id 1, which SetTexture prints again; vertices show position,
    // colour and texture coordinates.
    EXPECT_EQ(device.Transcript(), "CreateTexture 1: 4x2 format 4\n"
                                   "SetRenderTarget\n"
                                   "BeginScene\n"
                                   "SetBlendMode additive\n"
                                   "SetTexture 1\n"
                                   "DrawPrimitive fan (0,0 ff00ff00 0.25,0.5) (1,0 ff00ff00 1,0) (0,1 ff00ff00 0,1)\n"
                                   "EndScene\n");
    auto draws = device.CallsOf(Kind::DrawPrimitive);
    ASSERT_EQ(draws.size(), 1u);
    // CallsOf keeps the vertices of each draw, equal to what was passed in.
    EXPECT_EQ(draws[0].vertices, std::vector<ScreenVertex>(v, v + 3));
}

TEST(RecordingRenderDevice, InjectedFailuresAndOutOfOrderCalls)
{
    RecordingRenderDevice device(4, 4);
    // A count of 2 fails the next two calls of that kind; the third succeeds.
    device.FailNext(Kind::SetRenderTarget, DDERR_SURFACELOST, 2);
    EXPECT_EQ(device.SetRenderTarget(), DDERR_SURFACELOST);
    EXPECT_EQ(device.SetRenderTarget(), DDERR_SURFACELOST);
    EXPECT_EQ(device.SetRenderTarget(), D3D_OK);

    const ScreenVertex v{};
    // Drawing or ending a scene outside BeginScene is refused, as is a second BeginScene.
    EXPECT_EQ(device.DrawPrimitive(PrimitiveType::LineStrip, &v, 1), D3DERR_SCENE_NOT_IN_SCENE);
    EXPECT_EQ(device.EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
    ASSERT_EQ(device.BeginScene(), D3D_OK);
    EXPECT_EQ(device.BeginScene(), D3DERR_SCENE_IN_SCENE);

    std::unique_ptr<DeviceTexture> texture;
    EXPECT_EQ(device.CreateTexture(2048, 4, TEXTUREFORMAT_A8R8G8B8, texture), DDERR_INVALIDPARAMS);
    EXPECT_EQ(device.CreateTexture(4, 4, TEXTUREFORMAT_P8, texture), DDERR_INVALIDPIXELFORMAT);
    // Without a count, only the next call fails, and the failed creation leaves the pointer null.
    device.FailNext(Kind::CreateTexture, DDERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(device.CreateTexture(4, 4, TEXTUREFORMAT_A8R8G8B8, texture), DDERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(texture, nullptr);
    ASSERT_EQ(device.CreateTexture(4, 4, TEXTUREFORMAT_A8R8G8B8, texture), D3D_OK);
    // Only successful creations take an id, so the refusals above leave this texture with 1.
    EXPECT_EQ(RecordingRenderDevice::IdOf(texture.get()), 1);

    uint8_t* bits;
    int pitch;
    device.FailNext(Kind::LockTexture, D3DERR_TEXTURE_LOCK_FAILED);
    EXPECT_EQ(texture->Lock(LockMode::Write, &bits, &pitch), D3DERR_TEXTURE_LOCK_FAILED);
    // A failed lock leaves the texture unlocked.
    EXPECT_FALSE(texture->IsLocked());
}

TEST(RecordingRenderDevice, ClearFillsTheViewportAndReadsBackOpaque)
{
    RecordingRenderDevice device(4, 3);
    // The viewport is cut to the 4x3 target, so Clear fills from (1,1) to the far corner: pixel 5
    // is row 1 column 1, pixel 11 row 2 column 3, and pixel 0 stays outside.
    ASSERT_EQ(device.SetViewport({1, 1, 10, 10}), D3D_OK);
    ASSERT_EQ(device.Clear(0x00112233u), D3D_OK);
    uint32_t pixels[12];
    ASSERT_EQ(device.ReadPixels(0, 0, 4, 3, pixels, 4), D3D_OK);
    // Readback is opaque: untouched pixels read black with full alpha, and the cleared ones have
    // alpha forced to 0xFF.
    EXPECT_EQ(pixels[0], 0xFF000000u);
    EXPECT_EQ(pixels[5], 0xFF112233u);
    EXPECT_EQ(pixels[11], 0xFF112233u);
    // A rectangle from x=1 four pixels wide runs past the 4-pixel width.
    EXPECT_EQ(device.ReadPixels(1, 0, 4, 1, pixels, 4), DDERR_INVALIDRECT);
}

TEST(DeviceTexture, LocksHandOutTheCopyAndPairUp)
{
    RecordingRenderDevice device(4, 4);
    std::unique_ptr<DeviceTexture> texture;
    ASSERT_EQ(device.CreateTexture(3, 2, TEXTUREFORMAT_A4R4G4B4, texture), D3D_OK);
    // Three 2-byte A4R4G4B4 texels give a 6-byte pitch, and two rows make the 12 bytes checked
    // below.
    EXPECT_EQ(texture->Pitch(), 6);
    uint8_t* bits;
    int pitch;
    ASSERT_EQ(texture->Lock(LockMode::Write, &bits, &pitch), D3D_OK);
    EXPECT_EQ(pitch, 6);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(bits[i], 0) << "texels start as zero";
    bits[11] = 0xAB;
    // Locks pair up: a second Lock while locked and a second Unlock are both refused.
    EXPECT_EQ(texture->Lock(LockMode::Read, &bits, &pitch), D3DERR_TEXTURE_LOCKED);
    ASSERT_EQ(texture->Unlock(), D3D_OK);
    EXPECT_EQ(texture->Unlock(), D3DERR_TEXTURE_NOT_LOCKED);
    ASSERT_EQ(texture->Lock(LockMode::Read, &bits, &pitch), D3D_OK);
    EXPECT_EQ(bits[11], 0xAB);
    ASSERT_EQ(texture->Unlock(), D3D_OK);
    // A palette cannot be set on this A4R4G4B4 texture.
    EXPECT_EQ(texture->SetPalette(nullptr), D3DERR_CONFLICTINGTEXTUREPALETTE);
}

TEST(DeviceTexture, OutlivesItsDevice)
{
    auto device = std::make_unique<RecordingRenderDevice>(4, 4);
    std::unique_ptr<DeviceTexture> kept, dropped;
    ASSERT_EQ(device->CreateTexture(2, 2, TEXTUREFORMAT_A8R8G8B8, kept), D3D_OK);
    ASSERT_EQ(device->CreateTexture(2, 2, TEXTUREFORMAT_A8R8G8B8, dropped), D3D_OK);
    // TextureCount tracks the live textures, dropping as one is destroyed.
    EXPECT_EQ(device->TextureCount(), 2);
    dropped.reset();
    EXPECT_EQ(device->TextureCount(), 1);
    device.reset();
    uint8_t* bits;
    int pitch;
    // After the device is gone, the kept texture can still be locked and unlocked.
    ASSERT_EQ(kept->Lock(LockMode::Write, &bits, &pitch), D3D_OK);
    EXPECT_EQ(kept->Unlock(), D3D_OK);
}

} // namespace
