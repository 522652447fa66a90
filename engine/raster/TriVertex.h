#pragma once
// One corner of a textured triangle handed to the triangle drawing: the
// destination position in pixels, the texture position as fractions of the
// texture's width and height, and a colour read only when vertex colours
// are in use.
#include <cstdint>

namespace Jorl {

struct TriVertex {
    float x = 0;
    float y = 0;
    float u = 0;
    float v = 0;
    uint32_t color = 0; // 0xAARRGGBB
};

} // namespace Jorl
