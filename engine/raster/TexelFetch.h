#pragma once
// Reading the texture at a 16.16 texel position: the nearest texel, or the
// four texels around the point weighted by position and by their alpha.
// Nothing wraps or clamps; an index outside the texel array reads 0.
#include "engine/raster/SpanTypes.h"

namespace Jorl {

// The whole-texel base of a coordinate for the four-texel filter. At 0 and
// below it is one texel further down than the floor: 0 gives -1.0.
constexpr int32_t FilterTexelBase(int32_t v)
{
    const int32_t whole = int32_t(uint32_t(v) & 0xFFFF0000u);
    return v > 0 ? whole : int32_t(uint32_t(whole) - 0x10000u);
}

inline uint32_t TexelAt(const SpanTexture& texture, uint32_t index)
{
    return index < uint32_t(texture.texelCount) ? texture.pixels[index] : 0u;
}

inline uint32_t FetchTexel(const SpanTexture& texture, int32_t u, int32_t v)
{
    const uint32_t index = uint32_t(texture.width) * (uint32_t(v) >> 16) + (uint32_t(u) >> 16);
    return TexelAt(texture, index);
}

// The result's colour is already multiplied by its alpha, which is the
// alpha-weighted coverage of the four texels (0..254).
inline uint32_t FetchTexelFiltered(const SpanTexture& texture, int32_t u, int32_t v)
{
    const int32_t us = int32_t(uint32_t(u) - 0x8000u);
    const int32_t vs = int32_t(uint32_t(v) - 0x8000u);
    const int32_t bu = FilterTexelBase(us);
    const int32_t bv = FilterTexelBase(vs);
    const uint32_t width = uint32_t(texture.width);
    const uint32_t i = width * uint32_t(bv >> 16) + uint32_t(bu >> 16);
    const uint32_t t00 = TexelAt(texture, i);
    const uint32_t t10 = TexelAt(texture, i + 1);
    const uint32_t t01 = TexelAt(texture, i + width);
    const uint32_t t11 = TexelAt(texture, i + width + 1);
    const uint32_t fu = ((uint32_t(us) - uint32_t(bu)) & 0xFFFEu) + 1;
    const uint32_t fv = ((uint32_t(vs) - uint32_t(bv)) & 0xFFFEu) + 1;
    const uint32_t w00 = ((t00 >> 24) * (((0x10000u - fu) * (0x10000u - fv)) >> 16)) >> 16;
    const uint32_t w10 = ((t10 >> 24) * ((fu * (0x10000u - fv)) >> 16)) >> 16;
    const uint32_t w01 = ((t01 >> 24) * (((0x10000u - fu) * fv) >> 16)) >> 16;
    const uint32_t w11 = ((t11 >> 24) * ((fu * fv) >> 16)) >> 16;
    // Red and blue share their products: the weights sum to at most 254,
    // so blue's sum stays below bit 16 and red's never carries out.
    auto weighted = [&](uint32_t mask) {
        return (((t00 & mask) * w00 + (t10 & mask) * w10 + (t01 & mask) * w01 + (t11 & mask) * w11) >> 8) & mask;
    };
    return ((w00 + w10 + w01 + w11) << 24) | weighted(0xFF00FFu) | weighted(0xFF00u);
}

} // namespace Jorl
