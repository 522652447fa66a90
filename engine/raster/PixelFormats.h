#pragma once
// The four destination layouts as the span fillers write them: how a colour
// word (0xAARRGGBB) is written opaque and how it is combined with the pixel
// already there. Blends come in three source forms: straight (channels not
// yet weighted by the alpha), premultiplied (already weighted), and the
// interpolated vertex channels of the untextured fillers (16.16 values with
// the channel in bits 16..23). All arithmetic is unsigned 32-bit; weights
// are divided by 256 by shifts, never rounded.
#include <cstdint>

namespace Jorl {

// The colour word of three interpolated vertex channels.
inline uint32_t PackVertexChannels(uint32_t r, uint32_t g, uint32_t b)
{
    return (r & 0xFF0000u) | ((g >> 8) & 0xFF00u) | ((b >> 16) & 0xFFu);
}

// 32-bit destinations that keep their own alpha: the source is laid over
// the destination with the destination's alpha taken into account.
struct Argb8888Layout {
    using Pixel = uint32_t;

    static Pixel Opaque(uint32_t c) { return c | 0xFF000000u; }

    // The source terms are each channel times sa placed eight bits above the
    // channel's final position.
    static void Over(Pixel* p, uint32_t sR, uint32_t sG, uint32_t sB, uint32_t sa)
    {
        const uint32_t d = *p;
        const uint32_t da = d >> 24;
        const uint32_t k = 0x100u - (((0x100u - sa) * (0x100u - da)) >> 8);
        if (k == 0)
            return; // nothing over nothing: the pixel stays as it is
        const uint32_t dR = (((d & 0xFF0000u) * da) >> 8) & 0xFF0000u;
        const uint32_t dG = (((d & 0xFF00u) * da) >> 8) & 0xFF00u;
        const uint32_t dB = (((d & 0xFFu) * da) >> 8) & 0xFFu;
        const uint32_t rest = 0x100u - sa;
        *p = ((k - 1) << 24) | (((rest * dR + sR) / k) & 0xFF0000u) | (((rest * dG + sG) / k) & 0xFF00u) |
             (((rest * dB + sB) / k) & 0xFFu);
    }

    static void BlendStraight(Pixel* p, uint32_t c, uint32_t sa)
    {
        Over(p, ((c & 0xFF0000u) * sa) & 0xFF000000u, ((c & 0xFF00u) * sa) & 0xFF0000u, ((c & 0xFFu) * sa) & 0xFF00u,
             sa);
    }

    static void BlendPremultiplied(Pixel* p, uint32_t c, uint32_t sa)
    {
        Over(p, (c & 0xFF0000u) << 8, (c & 0xFF00u) << 8, (c & 0xFFu) << 8, sa);
    }

    static Pixel OpaqueVertex(uint32_t r, uint32_t g, uint32_t b) { return Opaque(PackVertexChannels(r, g, b)); }

    // The fraction bits of red take part in its product.
    static void BlendVertex(Pixel* p, uint32_t r, uint32_t g, uint32_t b, uint32_t sa)
    {
        Over(p, (r * sa) & 0xFF000000u, ((g >> 8) * sa) & 0xFF0000u, ((b >> 16) * sa) & 0xFF00u, sa);
    }
};

// The source part of a mix into an 8-8-8 pixel, straight form.
inline uint32_t ScaleRgb888(uint32_t c, uint32_t a)
{
    return ((((c & 0xFF00FFu) * a) >> 8) & 0xFF00FFu) | ((((c & 0xFF00u) * a) >> 8) & 0xFF00u);
}

// 32-bit destinations whose top byte means nothing: it is never read and
// always written as 0xFF. A mix weights the source by A and the destination
// by 255 - A, so it never quite reaches either colour.
inline uint32_t BlendRgb888(uint32_t d, uint32_t source, uint32_t a)
{
    return (source + ScaleRgb888(d, 0xFFu - a)) | 0xFF000000u;
}

struct Rgb888Layout {
    using Pixel = uint32_t;

    static Pixel Opaque(uint32_t c) { return c | 0xFF000000u; }
    static void BlendStraight(Pixel* p, uint32_t c, uint32_t a) { *p = BlendRgb888(*p, ScaleRgb888(c, a), a); }
    static void BlendPremultiplied(Pixel* p, uint32_t c, uint32_t a) { *p = BlendRgb888(*p, c & 0xFFFFFFu, a); }
    static Pixel OpaqueVertex(uint32_t r, uint32_t g, uint32_t b) { return Opaque(PackVertexChannels(r, g, b)); }
    static void BlendVertex(Pixel* p, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
    {
        BlendStraight(p, PackVertexChannels(r, g, b), a);
    }
};

// The two 16-bit layouts differ only in where red and green sit and how
// wide green is; everything else is one template.
struct Fields565 {
    static constexpr uint32_t kRedBlue = 0xF81Fu;
    static constexpr uint32_t kGreen = 0x07E0u;
    static uint32_t Pack(uint32_t c) { return ((c >> 8) & 0xF800u) | ((c >> 5) & 0x07E0u) | ((c >> 3) & 0x001Fu); }
    // From red and blue scaled in 0xFF00FF and green in 0xFF00.
    static uint32_t PackScaled(uint32_t rb, uint32_t g)
    {
        return ((rb >> 8) & 0xF800u) | ((rb >> 3) & 0x001Fu) | ((g >> 5) & 0x07E0u);
    }
};

struct Fields555 {
    static constexpr uint32_t kRedBlue = 0x7C1Fu;
    static constexpr uint32_t kGreen = 0x03E0u;
    static uint32_t Pack(uint32_t c) { return ((c >> 9) & 0x7C00u) | ((c >> 6) & 0x03E0u) | ((c >> 3) & 0x001Fu); }
    static uint32_t PackScaled(uint32_t rb, uint32_t g)
    {
        return ((rb >> 9) & 0x7C00u) | ((rb >> 3) & 0x001Fu) | ((g >> 6) & 0x03E0u);
    }
};

template <class Fields>
struct Rgb16Layout {
    using Pixel = uint16_t;

    // The destination's share: (255 - A) >> 3 thirty-seconds of each field.
    static uint32_t Destination(uint32_t d, uint32_t a)
    {
        const uint32_t w = (255u - a) >> 3;
        return ((((d & Fields::kRedBlue) * w) >> 5) & Fields::kRedBlue) |
               ((((d & Fields::kGreen) * w) >> 5) & Fields::kGreen);
    }
    static uint32_t ScaledSource(uint32_t c, uint32_t a)
    {
        return Fields::PackScaled((((c & 0xFF00FFu) * a) >> 8) & 0xFF00FFu, (((c & 0xFF00u) * a) >> 8) & 0xFF00u);
    }
    static uint16_t BlendScaled(uint32_t d, uint32_t c, uint32_t a) { return uint16_t(ScaledSource(c, a) + Destination(d, a)); }
    static uint16_t BlendPremultipliedPixel(uint32_t d, uint32_t c, uint32_t a)
    {
        return uint16_t(Fields::Pack(c) + Destination(d, a));
    }

    static Pixel Opaque(uint32_t c) { return Pixel(Fields::Pack(c)); }
    static void BlendStraight(Pixel* p, uint32_t c, uint32_t a) { *p = BlendScaled(*p, c, a); }
    static void BlendPremultiplied(Pixel* p, uint32_t c, uint32_t a) { *p = BlendPremultipliedPixel(*p, c, a); }
    static Pixel OpaqueVertex(uint32_t r, uint32_t g, uint32_t b) { return Opaque(PackVertexChannels(r, g, b)); }
    static void BlendVertex(Pixel* p, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
    {
        BlendStraight(p, PackVertexChannels(r, g, b), a);
    }
};

using Rgb565Layout = Rgb16Layout<Fields565>;
using Rgb555Layout = Rgb16Layout<Fields555>;

inline uint16_t PackRgb565(uint32_t c) { return uint16_t(Fields565::Pack(c)); }
inline uint16_t PackRgb555(uint32_t c) { return uint16_t(Fields555::Pack(c)); }
// The blend of c over d with alpha A (0..240); premultiplied when the colour
// is already weighted by A.
inline uint16_t BlendRgb565(uint16_t d, uint32_t c, uint32_t a, bool premultiplied)
{
    return premultiplied ? Rgb565Layout::BlendPremultipliedPixel(d, c, a) : Rgb565Layout::BlendScaled(d, c, a);
}
inline uint16_t BlendRgb555(uint16_t d, uint32_t c, uint32_t a, bool premultiplied)
{
    return premultiplied ? Rgb555Layout::BlendPremultipliedPixel(d, c, a) : Rgb555Layout::BlendScaled(d, c, a);
}

} // namespace Jorl
