#pragma once
// The records that the triangle rasteriser passes from its entry to the span
// fillers, the destination format codes and the feature bits of a filler.
// Every fixed-point value is a signed 32-bit 16.16 number.
#include <cstdint>

namespace Jorl {

// One corner of a triangle as the span fillers see it. The colour channels
// hold 0..255 in their integer part and are set only with vertex colours;
// u and v are texel positions, set only for textured triangles.
struct SpanVertex {
    int32_t x = 0;
    int32_t y = 0;
    int32_t a = 0;
    int32_t r = 0;
    int32_t g = 0;
    int32_t b = 0;
    int32_t u = 0;
    int32_t v = 0;
};

// The texture: 0xAARRGGBB texels row after row with no gap. Texel indices
// at or beyond the count (compared unsigned) read as 0.
struct SpanTexture {
    const uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t texelCount = 0;
};

// The constant colour, each channel 0..255.
struct SpanColor {
    int32_t a = 255;
    int32_t r = 255;
    int32_t g = 255;
    int32_t b = 255;
};

using SpanFiller = void (*)(const SpanVertex* vertices, uint8_t* destination, int32_t pitch,
                            const SpanTexture* texture, const SpanColor* color);

// Destination format codes: the hexadecimal digits are the channel widths.
inline constexpr int32_t kFormatArgb8888 = 0x8888; // 32-bit, alpha kept and composed
inline constexpr int32_t kFormatRgb888 = 0x888;    // 32-bit, alpha byte written as 0xFF
inline constexpr int32_t kFormatRgb565 = 0x565;
inline constexpr int32_t kFormatRgb555 = 0x555;

// Feature bits of a table index; bits 5 and 6 hold the format group.
inline constexpr unsigned kSpanFiltered = 1;      // F: four-texel filter
inline constexpr unsigned kSpanModulated = 2;     // M: constant colour is not opaque white
inline constexpr unsigned kSpanVertexColours = 4; // G
inline constexpr unsigned kSpanBlended = 8;       // B: the texel alpha is used
inline constexpr unsigned kSpanTextured = 16;     // T

inline constexpr int kSpanGroupArgb8888 = 0;
inline constexpr int kSpanGroupRgb888 = 1;
inline constexpr int kSpanGroupRgb565 = 2;
inline constexpr int kSpanGroupRgb555 = 3;

} // namespace Jorl
