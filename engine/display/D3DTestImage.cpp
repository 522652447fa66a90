/*
 * Builds, draws and reads back the small ARGB picture that the 3-D capability test renders. A
 * picture is filled with FillRect or FillStripes, and Draw walks it in 64 x 64 pieces: DrawPiece
 * first copies each piece into the one texture, as 32-bit or 4-bit-per-channel texels depending on
 * gD3DTestUse32BitTextures, then draws it as a textured quad. After the scene, ReadSurface32 or
 * ReadSurface16 refills a picture from a surface description. Compare and CountStripeMismatches
 * then measure each pixel's squared RGB distance from what was expected.
 */
#include "engine/display/D3DTestImage.h"

#include "engine/display/D3DTester.h"

#include <algorithm>
#include <cstring>

namespace Jorl {

using namespace Platform;

// Read on every DrawPiece call; D3DTester::Init sets it from the device's texture formats before
// anything is drawn.
bool gD3DTestUse32BitTextures = true;

namespace {

// Every piece and texture is 64 x 64, and texture coordinates are fractions of this size.
constexpr int kTextureSize = 64;
// A pixel off by 16 in each of red, green and blue gives 16² × 3 = 768 and still matches; off by
// 17 in one channel alone (289) also matches.
constexpr int kMatchThreshold = 768;

// A channel moved so that its top bit lands on `target`; narrow channels
// keep their low bits 0. The mask's top bit is found once, not per pixel.
class ChannelPlacer {
public:
    // Example: the 5-6-5 red mask 0xF800 has its top bit at 15, so the shift is 23 − 15 = 8 and a
    // full red 0xF800 becomes 0xF80000. Green 0x07E0 shifts by 15 − 10 = 5 and blue 0x001F by 7 −
    // 4 = 3. A 32-bit mask 0xFF0000 gives a shift of 0.
    ChannelPlacer(uint32_t mask, int target) : mMask(mask), mShift(target - HighestBit(mask)) {}
    uint32_t operator()(uint32_t pixel) const
    {
        const uint32_t value = pixel & mMask;
        if (mShift > 0)
            return value << mShift;
        // A shift of 0 or below moves the channel down by −mShift places.
        return uint32_t(int32_t(value) >> -mShift);
    }

private:
    uint32_t mMask;
    int mShift;
};

// Word is the surface's pixel size; rows are stepped by the surface pitch and the picture by its
// own width.
template <typename Word>
void ReadSurface(D3DTestImage& image, const SurfaceDesc& desc)
{
    if (!image.mPixels || !desc.pixels)
        return;
    const int width = std::min(image.mWidth, desc.width);
    const int height = std::min(image.mHeight, desc.height);
    const PixelFormat& f = desc.format;
    const ChannelPlacer red(f.redMask, 23), green(f.greenMask, 15), blue(f.blueMask, 7);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = desc.pixels + size_t(y) * size_t(desc.pitch);
        uint32_t* out = image.mPixels.get() + size_t(y) * size_t(image.mWidth);
        for (int x = 0; x < width; ++x) {
            Word word;
            // memcpy reads the word whatever the row's alignment.
            std::memcpy(&word, row + size_t(x) * sizeof(Word), sizeof(Word));
            const uint32_t p = word;
            out[x] = 0xFF000000u | red(p) | green(p) | blue(p);
        }
    }
}

} // namespace

// The loop stops at bit 1, so the masks 0 and 1 both give 0.
int HighestBit(uint32_t mask)
{
    for (int bit = 31; bit >= 1; --bit)
        if (mask & (1u << bit))
            return bit;
    return 0;
}

D3DTestImage::D3DTestImage(int width, int height) { Create(width, height); }

D3DTestImage::~D3DTestImage() { Free(); }

// Freeing first means a size of 0 or below leaves an empty picture with both sizes 0, so the fill
// and draw loops do nothing.
void D3DTestImage::Create(int width, int height)
{
    Free();
    if (width <= 0 || height <= 0)
        return;
    mPixels = std::make_unique<uint32_t[]>(size_t(width) * size_t(height));
    mWidth = width;
    mHeight = height;
}

void D3DTestImage::Free()
{
    mPixels.reset();
    mWidth = 0;
    mHeight = 0;
}

// Example: x = −2 and w = 10 on a 64-wide picture give columns 0 to 7. A rectangle wholly outside
// gives a count clamped to 0.
void D3DTestImage::FillRect(int x, int y, int w, int h, uint32_t color)
{
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + w, mWidth);
    const int bottom = std::min(y + h, mHeight);
    for (int row = top; row < bottom; ++row)
        std::fill_n(mPixels.get() + size_t(row) * size_t(mWidth) + size_t(left), std::max(right - left, 0), color);
}

void D3DTestImage::FillStripes()
{
    for (int y = 0; y < mHeight; ++y)
        for (int x = 0; x < mWidth; ++x)
            mPixels[size_t(y) * size_t(mWidth) + size_t(x)] = (x & 1) ? 0xFFFFFFFFu : 0xFF000000u;
}

// Each piece asks for the full 64 x 64; CopyToTexture clips a piece that runs past the picture's
// edge. A 64 x 64 picture is one piece.
void D3DTestImage::Draw(RenderDevice* device, DeviceTexture* texture, int x, int y, uint32_t color)
{
    for (int py = 0; py < mHeight; py += kTextureSize)
        for (int px = 0; px < mWidth; px += kTextureSize)
            DrawPiece(device, texture, float(x + px), float(y + py), px, py, kTextureSize, kTextureSize, color);
}

void D3DTestImage::DrawPiece(RenderDevice* device, DeviceTexture* texture, float x, float y, int sourceX,
                             int sourceY, int w, int h, uint32_t color)
{
    // The fraction of the texture the piece fills: w = 64 gives 1.0, w = 32 gives 0.5.
    const float u = float(w) / float(kTextureSize);
    const float v = float(h) / float(kTextureSize);
    if (gD3DTestUse32BitTextures)
        CopyToTexture32(texture, sourceX, sourceY, w, h);
    else
        CopyToTexture16(texture, sourceX, sourceY, w, h);
    // Pixel centres lie on whole coordinates.
    x -= 0.5f;
    y -= 0.5f;
    const float fw = float(w);
    const float fh = float(h);
    // Top-left, bottom-left, top-right, bottom-right: as a triangle strip the four corners make
    // two triangles that cover the rectangle. The last two values of each vertex are the texture
    // coordinates.
    const ScreenVertex vertices[4] = {
        {x, y, 0, 1, color, 0, 0, 0},
        {x, y + fh, 0, 1, color, 0, 0, v},
        {x + fw, y, 0, 1, color, 0, u, 0},
        {x + fw, y + fh, 0, 1, color, 0, u, v},
    };
    D3DTester::CheckDX(device->SetTexture(texture), "SetTexture theTexture");
    D3DTester::CheckDX(device->DrawPrimitive(PrimitiveType::TriangleStrip, vertices, 4), "DrawPrimitive");
    // Unbinding leaves the device with no texture between pieces; each CheckDX throws on failure,
    // so a failed draw still leaves the texture bound.
    D3DTester::CheckDX(device->SetTexture(nullptr), "SetTexture NULL");
}

namespace {

// Locks the texture for writing, copies the clipped rectangle with `convert`
// into the top-left corner and unlocks.
template <typename Texel, typename Convert>
void CopyToTexture(const D3DTestImage& image, DeviceTexture* texture, int x, int y, int w, int h, Convert convert)
{
    uint8_t* bits = nullptr;
    int pitch = 0;
    D3DTester::CheckDX(texture->Lock(LockMode::Write, &bits, &pitch), "Lock Texture");
    // Example: on a 64-wide picture, x = 32 and w = 64 give cw = 32. That is short of w, so the
    // whole texture is zeroed first and only its left half gets picture pixels.
    const int cw = w < image.mWidth - x ? w : image.mWidth - x;
    const int ch = h < image.mHeight - y ? h : image.mHeight - y;
    if (cw < w || ch < h)
        std::memset(bits, 0, size_t(pitch) * size_t(texture->Height()));
    // The texture holds no more than its own size.
    const int columns = std::min(cw, texture->Width());
    const int rows = std::min(ch, texture->Height());
    // cw or ch is 0 or negative when the rectangle starts at or past the picture's edge; then only
    // the zeroed texture is uploaded.
    if (columns > 0 && rows > 0) {
        for (int row = 0; row < rows; ++row) {
            const uint32_t* in = image.mPixels.get() + size_t(y + row) * size_t(image.mWidth) + size_t(x);
            uint8_t* out = bits + size_t(row) * size_t(pitch);
            for (int col = 0; col < columns; ++col) {
                const Texel texel = convert(in[col]);
                std::memcpy(out + size_t(col) * sizeof(Texel), &texel, sizeof(Texel));
            }
        }
    }
    D3DTester::CheckDX(texture->Unlock(), "Texture Unlock");
}

} // namespace

void D3DTestImage::CopyToTexture32(DeviceTexture* texture, int x, int y, int w, int h)
{
    CopyToTexture<uint32_t>(*this, texture, x, y, w, h, [](uint32_t p) { return p; });
}

void D3DTestImage::CopyToTexture16(DeviceTexture* texture, int x, int y, int w, int h)
{
    // Keeps the top four bits of alpha, red, green and blue in that order: 0x80FF0000 becomes
    // 0x8F00.
    CopyToTexture<uint16_t>(*this, texture, x, y, w, h, [](uint32_t p) {
        return uint16_t(((p >> 16) & 0xF000) | ((p >> 12) & 0x0F00) | ((p >> 8) & 0x00F0) | ((p >> 4) & 0x000F));
    });
}

int D3DTestImage::ColourDistance(uint32_t a, uint32_t b)
{
    // Example: 0x7F007F against 0x88007A gives 9² + 0 + 5² = 106.
    const int dr = int((a >> 16) & 255) - int((b >> 16) & 255);
    const int dg = int((a >> 8) & 255) - int((b >> 8) & 255);
    const int db = int(a & 255) - int(b & 255);
    return dr * dr + dg * dg + db * db;
}

bool D3DTestImage::Compare(uint32_t expected, int& mismatches, int w, int h) const
{
    mismatches = 0;
    // The area is clamped to the picture; the uniform check compares exactly, while mismatches use
    // the threshold.
    w = std::min(w, mWidth);
    h = std::min(h, mHeight);
    bool uniform = true;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t p = At(x, y);
            if (ColourDistance(p, expected) > kMatchThreshold)
                ++mismatches;
            if (p != At(0, 0))
                uniform = false;
        }
    }
    return uniform;
}

int D3DTestImage::CountStripeMismatches(int w, int h, int x, int y) const
{
    int count = 0;
    for (int row = 0; row < h; ++row) {
        if (y + row < 0 || y + row >= mHeight)
            continue;
        for (int j = 0; j < w; ++j) {
            if (x + j < 0 || x + j >= mWidth)
                continue;
            // The colour depends on the offset j from x, not on the picture column. The expected
            // values carry no alpha, which ColourDistance ignores.
            const uint32_t expected = (j & 1) ? 0xFFFFFFu : 0u;
            if (ColourDistance(At(x + j, y + row), expected) > kMatchThreshold)
                ++count;
        }
    }
    return count;
}

void D3DTestImage::ReadSurface32(D3DTestImage& image, const SurfaceDesc& desc)
{
    ReadSurface<uint32_t>(image, desc);
}

void D3DTestImage::ReadSurface16(D3DTestImage& image, const SurfaceDesc& desc)
{
    ReadSurface<uint16_t>(image, desc);
}

} // namespace Jorl
