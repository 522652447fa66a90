#pragma once
// The rotated blit's per-pixel arithmetic, shared by its plain loops and its
// vector rows: the four-texel sample at a 16.16 source position and the
// rules that write a sample onto a memory pixel.
#include <cstddef>
#include <cstdint>

#include "engine/raster/PixelFormats.h"

namespace Jorl::Draw::detail {

// The four texels' alpha-weighted sums at one source position.
struct RotatedSample {
    uint32_t s;  // coverage: the sum of the four weights, 0 to 254
    uint32_t rb; // sum of (p & 0xFF00FF) x w: red's sum in the upper half, blue's in the lower
    uint32_t g;  // sum of (p & 0xFF00) x w: green's sum moved up by 8

    uint32_t R() const { return rb >> 16; }
    uint32_t G() const { return g >> 8; }
    uint32_t B() const { return rb & 0xFFFF; }
    // Each channel's sum >> 8, as 0x00RRGGBB.
    uint32_t Packed() const { return ((rb & 0xFF00FF00) | (g & 0xFF0000)) >> 8; }
};

// The part's texels: the source words, the index of the part's top-left
// and the row stride.
template <typename Words>
struct RotatedTexels {
    Words words;
    size_t origin;
    size_t stride;
};

// The weights of the four texels around (sx, sy): bilinear in the
// fractions, which are forced odd so that no product leaves 32 unsigned
// bits, times each texel's alpha; with Scaled each weight is scaled by the
// colour's alpha too.
template <bool Scaled, typename Words>
inline RotatedSample SampleAt(const RotatedTexels<Words>& t, int32_t sx, int32_t sy, uint32_t ca)
{
    const size_t i = t.origin + size_t(sy >> 16) * t.stride + size_t(sx >> 16);
    const uint32_t p00 = t.words[i], p01 = t.words[i + 1], p10 = t.words[i + t.stride],
                   p11 = t.words[i + t.stride + 1];
    const uint32_t fx = (uint32_t(sx) & 0xFFFE) + 1, fy = (uint32_t(sy) & 0xFFFE) + 1;
    const uint32_t gx = 65536 - fx, gy = 65536 - fy;
    uint32_t w00 = ((p00 >> 24) * ((gx * gy) >> 16)) >> 16;
    uint32_t w01 = ((p01 >> 24) * ((gy * fx) >> 16)) >> 16;
    uint32_t w10 = ((p10 >> 24) * ((gx * fy) >> 16)) >> 16;
    uint32_t w11 = ((p11 >> 24) * ((fx * fy) >> 16)) >> 16;
    if constexpr (Scaled) {
        w00 = (w00 * ca) >> 8;
        w01 = (w01 * ca) >> 8;
        w10 = (w10 * ca) >> 8;
        w11 = (w11 * ca) >> 8;
    }
    return RotatedSample{w00 + w01 + w10 + w11,
                         (p00 & 0xFF00FF) * w00 + (p01 & 0xFF00FF) * w01 + (p10 & 0xFF00FF) * w10 +
                             (p11 & 0xFF00FF) * w11,
                         (p00 & 0xFF00) * w00 + (p01 & 0xFF00) * w01 + (p10 & 0xFF00) * w10 + (p11 & 0xFF00) * w11};
}

// A colour mix over a memory pixel: stored opaque above coverage 250,
// else laid over the pixel with its own alpha taken into account.
inline uint32_t OverMemory(uint32_t D, uint32_t c, uint32_t s)
{
    if (s > 250)
        return Argb8888Layout::Opaque(c);
    Argb8888Layout::Over(&D, (c & 0xFF0000) << 8, (c & 0xFF00) << 8, (c & 0xFF) << 8, s);
    return D;
}

// A sample tinted by the colour's channels plus one (r, g, b up to 256).
inline uint32_t TintedPacked(const RotatedSample& t, uint32_t r, uint32_t g, uint32_t b)
{
    return (((t.R() * r) >> 16) << 16) | ((((t.G() >> 8) * g) >> 8) << 8) | (((t.B() >> 8) * b) >> 8);
}

// The rules a row is drawn by; the tinted ones read r, g, b (the colour's
// channels plus one for a tinted mix, its channels weighted by its alpha
// for a tinted sum). KeepAndAdd is the untinted mix onto a 32-bit surface
// in channel order: each channel kept by 256 - coverage, plus the sample,
// the top byte cleared.
enum class RotatedRule { Over, TintedOver, Add, TintedAdd, KeepAndAdd };

// One row of a rotated blit onto 32-bit pixels, from a part of straight
// texels: n pixels from dst, the first sampling (ux, uy), each next one
// (a, b) further on. Runs the pixels it can eight at a time with AVX2 and
// gives back how many it drew, a multiple of eight; the caller draws the
// rest. Only for a processor with AVX2; the additive rules saturate with a
// plain minimum, so they are for the plain byte clamp table only.
size_t RotatedRowAvx2(RotatedRule rule, const uint32_t* part, size_t stride, uint32_t* dst, size_t n, uint32_t ux,
                      uint32_t uy, int32_t a, int32_t b, uint32_t ca, uint32_t r, uint32_t g, uint32_t bl);

} // namespace Jorl::Draw::detail
