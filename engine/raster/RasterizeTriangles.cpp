#include "engine/raster/RasterizeTriangles.h"

#include "engine/raster/SpanFillers.h"
#include "engine/raster/TriangleClipper.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Jorl {

namespace {

// Truncated toward zero; what does not fit saturates.
int32_t ToFixed(double value)
{
    if (!(value > -2147483648.0))
        return std::numeric_limits<int32_t>::min();
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    return int32_t(value);
}

bool IsFinite(const TriVertex& v, bool textured)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && (!textured || (std::isfinite(v.u) && std::isfinite(v.v)));
}

struct ClipBox {
    float left, right, top, bottom;
    int32_t fixedLeft, fixedRight, fixedTop, fixedBottom;
};

// The strip clipped, in fixed point, each triangle of its fans handed to
// fill(vertices, textured, blended, modulated, spanTexture, spanColor).
template <class Fill>
void ClipAndFill(const TriVertex* vertices, int count, const RasterTexture* texture, const Color& colour,
                 const Rect& clip, bool vertexColours, bool filter, const Fill& fill)
{
    if (count < 3 || clip.mWidth <= 0 || clip.mHeight <= 0)
        return;

    // The rectangle's edges: the span walk fills the pixels whose centres
    // lie from an edge's ceiling up to, not including, the next edge's, so
    // right and bottom are one past the last column and row. (Cut at the
    // last column itself, a picture reaching the clip's right edge left
    // that column, and the bottom row, undrawn.)
    ClipBox box;
    box.left = float(clip.mX);
    box.top = float(clip.mY);
    box.right = float(int64_t(clip.mX) + clip.mWidth);
    box.bottom = float(int64_t(clip.mY) + clip.mHeight);
    box.fixedLeft = ToFixed(double(box.left) * 65536.0);
    box.fixedRight = ToFixed(double(box.right) * 65536.0);
    box.fixedTop = ToFixed(double(box.top) * 65536.0);
    box.fixedBottom = ToFixed(double(box.bottom) * 65536.0);

    const SpanColor spanColor{colour.mAlpha, colour.mRed, colour.mGreen, colour.mBlue};
    const bool modulated = colour != WhiteColor;
    const bool textured = texture != nullptr;
    const bool blended = textured && (texture->hasAlpha || texture->hasTransparency || filter);
    SpanTexture spanTexture;
    double uScale = 0, vScale = 0;
    if (textured && texture->pixels && texture->width > 0 && texture->height > 0) {
        spanTexture.pixels = texture->pixels;
        spanTexture.width = texture->width;
        spanTexture.texelCount =
            int32_t(std::min<int64_t>(int64_t(texture->width) * texture->height, std::numeric_limits<int32_t>::max()));
        uScale = double(texture->width) * 65536.0;
        vScale = double(texture->height) * 65536.0;
    }

    ClipVertexPool pool;
    SpanVertex polygon[kClipListSize];
    for (int i = 0; i + 3 <= count; ++i) {
        const TriVertex* a = &vertices[i];
        const TriVertex* b = &vertices[i + ((i & 1) ? 2 : 1)];
        const TriVertex* c = &vertices[i + ((i & 1) ? 1 : 2)];
        // A corner that is not a number or infinite has no place to clip.
        if (!IsFinite(*a, textured) || !IsFinite(*b, textured) || !IsFinite(*c, textured))
            continue;
        ClipVertexList triangle = {a, b, c, nullptr};
        ClipVertexList clipped;
        const int n = ClipTriangleToRect(pool, clipped, triangle, box.left, box.right, box.top, box.bottom);
        if (n == 0)
            continue;
        for (int k = 0; k < n; ++k) {
            const TriVertex& v = *clipped[k];
            SpanVertex& s = polygon[k];
            // Held to the clip rectangle: far-apart corners lose precision
            // in the intersections, and nothing may land outside.
            s.x = std::clamp(ToFixed(double(v.x) * 65536.0), box.fixedLeft, box.fixedRight);
            s.y = std::clamp(ToFixed(double(v.y) * 65536.0), box.fixedTop, box.fixedBottom);
            if (textured) {
                s.u = ToFixed(uScale * double(v.u));
                s.v = ToFixed(vScale * double(v.v));
            }
            if (vertexColours) {
                s.a = int32_t((v.color >> 24) & 0xFF) << 16;
                s.r = int32_t((v.color >> 16) & 0xFF) << 16;
                s.g = int32_t((v.color >> 8) & 0xFF) << 16;
                s.b = int32_t(v.color & 0xFF) << 16;
            }
        }
        SpanVertex fan[3] = {polygon[0], polygon[1], polygon[2]};
        fill(fan, textured, blended, modulated, spanTexture, spanColor);
        for (int m = 2; m + 1 < n; ++m) {
            fan[1] = polygon[m];
            fan[2] = polygon[m + 1];
            fill(fan, textured, blended, modulated, spanTexture, spanColor);
        }
    }
}

} // namespace

void RasterizeTriangles(const TriVertex* vertices, int count, const RasterTexture* texture, const Color& colour,
                        int /*drawMode*/, const Rect& clip, uint8_t* destination, int32_t pitch, int32_t format,
                        bool filter, bool vertexColours)
{
    if (SpanFormatGroup(format) < 0)
        return;
    ClipAndFill(vertices, count, texture, colour, clip, vertexColours, filter,
                [&](const SpanVertex* fan, bool textured, bool blended, bool modulated, const SpanTexture& spanTexture,
                    const SpanColor& spanColor) {
                    DispatchSpanFiller(textured, blended, vertexColours, modulated, fan, destination, pitch,
                                       &spanTexture, &spanColor, format, filter);
                });
}

void AddTriangles(const TriVertex* vertices, int count, const RasterTexture* texture, const Color& colour,
                  const Rect& clip, uint8_t* destination, int32_t pitch, bool filter, bool vertexColours)
{
    ClipAndFill(vertices, count, texture, colour, clip, vertexColours, filter,
                [&](const SpanVertex* fan, bool textured, bool blended, bool modulated, const SpanTexture& spanTexture,
                    const SpanColor& spanColor) {
                    DispatchAdditiveSpanFiller(textured, blended, vertexColours, modulated, fan, destination, pitch,
                                               &spanTexture, &spanColor, filter);
                });
}

} // namespace Jorl
