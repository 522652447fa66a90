#pragma once
// Rows of pixel words (0xAARRGGBB) or palette indices converted into the
// texel formats of the 3-D device's textures, the hot part of uploading a
// picture. The 16-bit forms keep the top bits of each channel; every
// routine gives the same texels with or without SIMD.
#include "engine/platform/video/RenderDevice.h"

#include <cstdint>

namespace Jorl {

// One 16-bit texel of a pixel word: 5-6-5 drops alpha, 4-4-4-4 keeps the
// top four bits of every channel.
inline uint16_t PixelTo565(uint32_t argb)
{
    return uint16_t(((argb >> 8) & 0xF800u) | ((argb >> 5) & 0x07E0u) | ((argb >> 3) & 0x001Fu));
}
inline uint16_t PixelTo4444(uint32_t argb)
{
    return uint16_t(((argb >> 16) & 0xF000u) | ((argb >> 12) & 0x0F00u) | ((argb >> 8) & 0x00F0u) |
                    ((argb >> 4) & 0x000Fu));
}

// `count` pixel words into texels of the format (8-8-8-8, 5-6-5, 4-4-4-4).
void PixelsToTexels(const uint32_t* pixels, uint8_t* texels, int count, Platform::TextureFormat format);

// What a scan found of the alpha of the pixels it read: some alpha 0, some
// alpha 1 to 254 (each set once found, never cleared).
struct AlphaFound {
    bool transparent = false;
    bool partial = false;
};

// `count` pixel words as a texture of the format shows them, for a buffer
// of pixel words (DeviceTexture::LockWords): 8-8-8-8 as they are, 5-6-5
// with each channel's top bits repeated below them and alpha 255. With
// `alpha`, the pixels' alpha is scanned on the way.
void PixelsToTexelWords(const uint32_t* pixels, uint32_t* words, int count, Platform::TextureFormat format,
                        AlphaFound* alpha = nullptr);

// A palette form's indices into texels of the format: P8 keeps the
// indices, the others take each index's colour. `palette` has 256 entries.
class PaletteTexels {
public:
    PaletteTexels(const uint32_t* palette, Platform::TextureFormat format);
    void Convert(const uint8_t* indices, uint8_t* texels, int count) const;

private:
    const uint32_t* mPalette;
    Platform::TextureFormat mFormat;
    uint16_t mTexels16[256];
};

} // namespace Jorl
