#pragma once
// The span fillers' rows eight pixels at a time with AVX2: the textured
// ones on the 32-bit layouts, nearest or four-texel, and no vertex colours,
// each texel fetched by a gather that reads 0 outside the texture as the
// stage does; the Gouraud ones on every layout. The pixel stages' integer
// formulas (PixelStages.h) lane by lane, products that fit taken as 16-bit
// multiplies.
#include "engine/raster/SpanTypes.h"

#include <cstdint>

namespace Jorl {

// Which stage a row is drawn by.
struct SpanRowKind {
    bool argb8888; // the layout that keeps alpha; else 8-8-8
    bool blended;  // the texel's alpha is used
    bool modulated;
    bool filtered; // the four-texel filter
    bool added = false; // drawn onto a clear argb8888 pixel and added (AdditiveStage)
};

// Draws the row's n pixels from p, their texel positions (u, v) stepping
// by (du, dv), and gives back n; draws nothing and gives back 0 without
// AVX2 (or when the wider forms are turned off).
int64_t TexturedRowAvx2(const SpanRowKind& kind, uint32_t* p, int64_t n, int32_t u, int32_t v, int32_t du,
                        int32_t dv, const SpanTexture& texture, const SpanColor& color);

// The Gouraud rows of the untextured fillers on the 32-bit layouts (argb8888
// or 8-8-8): the vertex colour stage's formulas lane by lane, the channels
// a, r, g, b at q stepping by dq. Gives back n, or 0 without AVX2.
int64_t VertexColourRowAvx2(bool argb8888, uint32_t* p, int64_t n, const int32_t* q, const int32_t* dq);

// The same on the 16-bit layouts (5-6-5 or 5-5-5): whole groups of eight
// pixels only; gives back how many were drawn (a multiple of eight).
int64_t VertexColourRow16Avx2(bool rgb565, uint16_t* p, int64_t n, const int32_t* q, const int32_t* dq);

} // namespace Jorl
