#pragma once
// One pixel drawn by one filler: a triangle covering pixel (0, 0) alone,
// with the same texture position and vertex colour at all three corners,
// so every attribute is exactly constant, over a uniform 4 x 4 texture.
#include "engine/raster/SpanFillers.h"

#include <cstdint>
#include <cstring>

namespace RasterTest {

enum class At {
    TexelCentre,   // u = v = 1.5 texels: a texel centre away from row and column 0
    BetweenFour,   // u = v = 2.0 texels: between four texels
    LastRowThreeQuarters,
};

struct PixelCase {
    int entry;
    uint32_t texel;
    uint32_t vertex;   // 0xAARRGGBB at all three corners
    uint32_t constant; // 0xAARRGGBB
    uint32_t before;
    uint32_t expected;
    At at = At::TexelCentre;
};

inline uint32_t DrawOnePixel(const PixelCase& c)
{
    uint32_t texels[16];
    for (uint32_t& t : texels)
        t = c.texel;
    const Jorl::SpanTexture texture{texels, 4, 16};
    const Jorl::SpanColor color{int32_t(c.constant >> 24), int32_t((c.constant >> 16) & 255),
                                int32_t((c.constant >> 8) & 255), int32_t(c.constant & 255)};
    const int32_t uv = c.at == At::TexelCentre ? 0x18000 : c.at == At::BetweenFour ? 0x20000 : 0x18000;
    const int32_t v = c.at == At::LastRowThreeQuarters ? 0x3C000 : uv;
    Jorl::SpanVertex corners[3];
    const int32_t xy[3][2] = {{0, 0}, {0x10000, 0}, {0, 0x10000}};
    for (int k = 0; k < 3; ++k) {
        corners[k].x = xy[k][0];
        corners[k].y = xy[k][1];
        corners[k].a = int32_t(c.vertex >> 24) << 16;
        corners[k].r = int32_t((c.vertex >> 16) & 255) << 16;
        corners[k].g = int32_t((c.vertex >> 8) & 255) << 16;
        corners[k].b = int32_t(c.vertex & 255) << 16;
        corners[k].u = uv;
        corners[k].v = v;
    }
    Jorl::InitSpanFillers();
    uint8_t pixel[4];
    std::memcpy(pixel, &c.before, 4);
    Jorl::SpanFillerTable[c.entry](corners, pixel, 4, &texture, &color);
    uint32_t after = 0;
    std::memcpy(&after, pixel, c.entry < 64 ? 4 : 2);
    return after;
}

} // namespace RasterTest
