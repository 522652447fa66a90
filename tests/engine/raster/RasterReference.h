#pragma once
// A plain reference of the span fillers for the differential tests: the
// span walk and each family's pixel step written out step by step as they
// are described, with run-time branches instead of templates and no shared
// code with the rasteriser beyond its records. The mended behaviour is
// included: interpolated colour channels are held to 0..255.99, spans stay
// inside the vertices' x range, a negative pitch goes upwards, and an
// "over" of nothing over nothing leaves the pixel.
#include "engine/raster/SpanTypes.h"
#include "engine/raster/TriVertex.h"

#include <cstdint>
#include <functional>

namespace RasterReference {

uint32_t FetchTexel(const Jorl::SpanTexture& texture, int32_t u, int32_t v);
uint32_t FetchTexelFiltered(const Jorl::SpanTexture& texture, int32_t u, int32_t v);

// Attributes at a pixel, in SpanVertex field order: a, r, g, b, u, v.
struct Attributes {
    int32_t a, r, g, b, u, v;
};

// Calls visit for every covered pixel, rows top down, left to right.
void Walk(const Jorl::SpanVertex* vertices, const std::function<void(int x, int y, const Attributes&)>& visit);

// One pixel of the filler at a table index (0..127).
void Pixel32(int index, uint32_t& pixel, const Attributes& q, const Jorl::SpanTexture& texture,
             const Jorl::SpanColor& color);
void Pixel16(int index, uint16_t& pixel, const Attributes& q, const Jorl::SpanTexture& texture,
             const Jorl::SpanColor& color);

// The whole filler of a table index: colour set-up, walk and pixel step.
void Fill(int index, const Jorl::SpanVertex* vertices, uint8_t* destination, int32_t pitch,
          const Jorl::SpanTexture& texture, const Jorl::SpanColor& color);

// A strip drawn without clipping (every vertex inside the clip rectangle,
// which the caller checks): conversion to fixed point and the fan of each
// triangle, with the flags the entry works out.
void DrawStrip(const Jorl::TriVertex* vertices, int count, const uint32_t* texels, int width, int height,
               bool textureHasAlpha, uint32_t color, uint8_t* destination, int32_t pitch, int32_t format,
               bool filter, bool vertexColours);

} // namespace RasterReference
