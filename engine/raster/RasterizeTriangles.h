#pragma once
// The one entry of the software triangle rasteriser. The image classes'
// software matrix and triangle blits hand it a triangle strip, an optional
// texture, the constant colour, a clip rectangle and the destination's raw
// pixels; each triangle is clipped to the rectangle, converted to 16.16
// fixed point and drawn as a fan by the span fillers of the destination's
// format (SpanFillers.h). InitSpanFillers must have run. Nothing is
// allocated and nothing is kept between calls (the clipped corners live in
// the call), so calls on different destinations may run on any thread.
#include "engine/raster/TriVertex.h"
#include "engine/util/Color.h"
#include "engine/util/Geometry.h"

#include <cstdint>

namespace Jorl {

// The texture as the caller found it: its 32-bit 0xAARRGGBB pixels, row
// after row with no gap, and its alpha flags, which the caller brings up to
// date (a scan of the image) before it hands them over.
struct RasterTexture {
    const uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    bool hasTransparency = false;
};

// vertices: a strip; triangle i is (i, i+1, i+2) for even i and (i, i+2,
// i+1) for odd i. u and v are fractions of the texture's width and height.
// texture: null draws untextured. colour: modulates unless opaque white.
// drawMode: accepted and not read; software triangles always draw alike.
// clip: destination pixels; its last column and row are never drawn, and
// the caller keeps it inside the destination. destination, pitch: the
// destination's pixel (0, 0) and the bytes from one row to the next
// (negative for rows going upwards). format: kFormatArgb8888, kFormatRgb888,
// kFormatRgb565 or kFormatRgb555; any other code draws nothing.
// filter: four-texel filtering (and blending). vertexColours: interpolate
// the vertices' colours.
void RasterizeTriangles(const TriVertex* vertices, int count, const RasterTexture* texture, const Color& colour,
                        int drawMode, const Rect& clip, uint8_t* destination, int32_t pitch, int32_t format,
                        bool filter, bool vertexColours);

// The same strip drawn additively onto 32-bit pixels (argb8888 or 8-8-8):
// each pixel the normal draw would make of a clear argb8888 pixel is added
// to the destination's, its channels weighted by that pixel's alpha (x a /
// 255, exact), each sum held to 255 and the destination's alpha kept. The
// result is that of drawing into a clear picture over the clip and adding
// the picture, without the picture.
void AddTriangles(const TriVertex* vertices, int count, const RasterTexture* texture, const Color& colour,
                  const Rect& clip, uint8_t* destination, int32_t pitch, bool filter, bool vertexColours);

} // namespace Jorl
