#pragma once
// The small ARGB picture of the 3-D capability test: filled with a colour
// or a stripe pattern, drawn through the test's device as textured 64 x 64
// quads, and filled again from the device's render target so the test can
// measure what the device drew. Independent of the engine's image classes.
#include "engine/platform/video/RenderDevice.h"
#include "engine/platform/video/Surface.h"

#include <cstdint>
#include <memory>

namespace Jorl {

// Whether the test's textures are A8R8G8B8 (true) or A4R4G4B4 (false).
extern bool gD3DTestUse32BitTextures;

// The index of the highest set bit from bit 31 down to bit 1; 0 when no bit
// above bit 0 is set.
int HighestBit(uint32_t mask);

class D3DTestImage {
public:
    // 0xAARRGGBB, rows from the top, each exactly mWidth values.
    std::unique_ptr<uint32_t[]> mPixels;
    int mWidth = 0;
    int mHeight = 0;

    D3DTestImage() = default;
    D3DTestImage(int width, int height);
    virtual ~D3DTestImage();
    D3DTestImage(const D3DTestImage&) = delete;
    D3DTestImage& operator=(const D3DTestImage&) = delete;

    // Empty unless both sizes are above 0; the pixels are not cleared.
    void Create(int width, int height);
    void Free();
    uint32_t At(int x, int y) const { return mPixels[size_t(y) * size_t(mWidth) + size_t(x)]; }

    // The rectangle is clipped to the image.
    void FillRect(int x, int y, int w, int h, uint32_t color);
    // One-pixel vertical stripes: even columns black, odd columns white.
    void FillStripes();

    // Draws the picture in 64 x 64 pieces from its top-left corner, each
    // uploaded into the texture first. Device failures throw the test's
    // exception (D3DTester::TestException).
    void Draw(Platform::RenderDevice* device, Platform::DeviceTexture* texture, int x, int y, uint32_t color);
    void DrawPiece(Platform::RenderDevice* device, Platform::DeviceTexture* texture, float x, float y,
                   int sourceX, int sourceY, int w, int h, uint32_t color);
    // Copies the picture's rectangle into the texture's top-left corner; the
    // rest of the texture is zeroed when the rectangle is cut by the edge.
    void CopyToTexture32(Platform::DeviceTexture* texture, int x, int y, int w, int h);
    void CopyToTexture16(Platform::DeviceTexture* texture, int x, int y, int w, int h);

    // The farthest squared colour distance at which two pixels still count
    // as the same colour.
    static constexpr int kMatchThreshold = 768;

    // Squared distance of the red, green and blue bytes; alpha is ignored.
    static int ColourDistance(uint32_t a, uint32_t b);
    // Counts the pixels of the top-left w x h that lie farther than 768 from
    // the expected colour; true when all of them equal the pixel at (0, 0).
    bool Compare(uint32_t expected, int& mismatches, int w, int h) const;
    // Pixels of h rows of w from (x, y) farther than 768 from the stripes
    // (black at even column offsets, white at odd ones).
    int CountStripeMismatches(int w, int h, int x, int y) const;

    // Fill the image from a locked surface of 32 or 16 bits per pixel, each
    // channel moved to its 8-bit place by its mask; alpha becomes 0xFF.
    // Only the part that both cover is read.
    static void ReadSurface32(D3DTestImage& image, const Platform::SurfaceDesc& desc);
    static void ReadSurface16(D3DTestImage& image, const Platform::SurfaceDesc& desc);
};

} // namespace Jorl
