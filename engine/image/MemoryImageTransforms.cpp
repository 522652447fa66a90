// The memory image's transformed blits: rotated and fractional-position
// blits, stretched blits in both qualities, and the matrix and triangle
// blits that hand their corners to the triangle rasteriser.
#include "engine/image/MemoryImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/draw/BlitWalk.h"
#include "engine/draw/Rotated.h"
#include "engine/draw/Stretched.h"
#include "engine/raster/RasterizeTriangles.h"
#include "engine/raster/SpanTypes.h"
#include "engine/util/Matrix3x3.h"

namespace Jorl {

namespace {

void MarkUsed(Image* source)
{
    if (source)
        source->mUsedAsSource = true;
}

// The texture of a matrix or triangle blit: the source's pixels with its
// alpha flags brought up to date. False when the source has no pixels to
// give (a display image that cannot read its surface back).
bool TextureOf(MemoryImage& source, RasterTexture& texture)
{
    source.ScanAlphaFlags();
    texture.pixels = source.GetPixels();
    texture.width = source.GetWidth();
    texture.height = source.GetHeight();
    texture.hasAlpha = source.mHasAlpha;
    texture.hasTransparency = source.mHasTransparency;
    return texture.pixels != nullptr;
}

} // namespace

Rect MemoryImage::InsideImage(const Rect& clipRect) const
{
    return clipRect.Intersection(Rect(0, 0, mWidth, mHeight));
}

void MemoryImage::BlitImageAtFloat(Image* source, float x, float y, const Rect& sourceRect, const Rect& clipRect,
                                   const Color& color, int drawMode)
{
    MarkUsed(source);
    BlitImageRotated(source, x, y, sourceRect, clipRect, color, drawMode, 0.0, 0.0f, 0.0f);
}

bool MemoryImage::SetUpRotatedBlit(float x, float y, const Rect& sourceRect, const Rect& clipRect, double angle,
                                   DoubleRect& area, float centreX, float centreY)
{
    return Draw::RotatedArea(Draw::RotatedPlace{sourceRect, x, y, angle, centreX, centreY}, clipRect, area);
}

void MemoryImage::BlitImageRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clipRect,
                                   const Color& color, int drawMode, double angle, float centreX, float centreY)
{
    MarkUsed(source);
    DoubleRect area;
    if (!SetUpRotatedBlit(x, y, sourceRect, InsideImage(clipRect), angle, area, centreX, centreY))
        return;
    auto* image = dynamic_cast<MemoryImage*>(source);
    if (!image)
        return;
    // The destination first: when it is the source too, its pixels are then
    // what both read.
    const Draw::MemoryView view = PixelView();
    // Every mode but normal adds.
    Draw::MemoryBlitRotated(view, AdditiveClamp(), image->ColourForms(false),
                            Draw::RotatedPlace{sourceRect, x, y, angle, centreX, centreY}, area, color,
                            drawMode != DRAWMODE_NORMAL);
    MarkBitsChanged();
}

namespace {

bool ClipStretchInto(const Rect& sourceRect, const Rect& clipRect, const Rect& destRect, bool mirrored,
                     DoubleRect& part, Rect& clipped)
{
    Draw::StretchPlace place;
    const bool any = Draw::ClipStretch(sourceRect, clipRect, destRect, mirrored, false, place);
    part = place.part;
    clipped = place.dest;
    return any;
}

} // namespace

bool MemoryImage::ClipStretchRects(const Rect& sourceRect, const Rect& clipRect, const Rect& destRect,
                                   DoubleRect& part, Rect& clipped)
{
    return ClipStretchInto(sourceRect, clipRect, destRect, false, part, clipped);
}

bool MemoryImage::ClipStretchRectsMirrored(const Rect& sourceRect, const Rect& clipRect, const Rect& destRect,
                                           DoubleRect& part, Rect& clipped)
{
    return ClipStretchInto(sourceRect, clipRect, destRect, true, part, clipped);
}

void MemoryImage::BlitImageStretched(Image* source, const Rect& destRect, const Rect& sourceRect,
                                     const Rect& clipRect, const Color& color, int drawMode, bool quickStretch)
{
    StretchInto(source, destRect, sourceRect, clipRect, color, drawMode, quickStretch, false);
}

void MemoryImage::BlitImageStretchedMirrored(Image* source, const Rect& destRect, const Rect& sourceRect,
                                             const Rect& clipRect, const Color& color, int drawMode,
                                             bool quickStretch)
{
    StretchInto(source, destRect, sourceRect, clipRect, color, drawMode, quickStretch, true);
}

void MemoryImage::StretchInto(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clipRect,
                              const Color& color, int drawMode, bool quickStretch, bool mirrored)
{
    MarkUsed(source);
    // A negative size shows the source flipped along that axis.
    bool flipped = false;
    const Rect dest = Draw::UnflipRect(destRect, mirrored, flipped);
    Draw::StretchPlace place;
    if (!Draw::ClipStretch(sourceRect, InsideImage(clipRect), dest, mirrored, flipped, place))
        return;
    if (quickStretch)
        BitsBlitStretchedFast(source, place.dest, place.part, color, drawMode, mirrored, flipped);
    else
        BitsBlitStretchedSmooth(source, place.dest, place.part, color, drawMode, mirrored, flipped);
}

void MemoryImage::BitsBlitStretchedFast(Image* source, const Rect& clipped, const DoubleRect& part,
                                        const Color& color, int drawMode, bool mirrored, bool flipped)
{
    if (auto* image = dynamic_cast<MemoryImage*>(source)) {
        const Draw::MemoryView view = PixelView();
        Draw::MemoryStretchQuick(view, AdditiveClamp(), image->ColourForms(false),
                                 Draw::StretchPlace{clipped, part, mirrored, flipped}, color,
                                 drawMode != DRAWMODE_NORMAL);
    }
    MarkBitsChanged();
}

void MemoryImage::BitsBlitStretchedSmooth(Image* source, const Rect& clipped, const DoubleRect& part,
                                          const Color& color, int drawMode, bool mirrored, bool flipped)
{
    auto* image = dynamic_cast<MemoryImage*>(source);
    if (!image)
        return;
    const Draw::MemoryView view = PixelView();
    if (Draw::MemoryStretchSmooth(view, AdditiveClamp(), image->ColourForms(false),
                                  Draw::StretchPlace{clipped, part, mirrored, flipped}, color,
                                  drawMode != DRAWMODE_NORMAL))
        MarkBitsChanged();
}

int MemoryImage::MemoryFormatCode() const
{
    return (mExplicitAlphaMode && !mHasAlpha && !mHasTransparency) ? 0x888 : 0x8888;
}

void MemoryImage::BlitImageMatrix(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clipRect,
                                  const Color& color, int drawMode, const Rect& sourceRect, bool smooth)
{
    MarkUsed(source);
    uint32_t* pixels = GetPixels();
    if (pixels)
        BitsBlitMatrix(source, x, y, matrix, InsideImage(clipRect), color, drawMode, sourceRect,
                       reinterpret_cast<uint8_t*>(pixels), mWidth * 4, MemoryFormatCode(), smooth);
    MarkBitsChanged();
}

void MemoryImage::BlitTexturedTriangles(Image* source, const TriVertex (*triangles)[3], int triangleCount,
                                        const Rect& clipRect, const Color& color, int drawMode, float offsetX,
                                        float offsetY, bool smooth)
{
    MarkUsed(source);
    uint32_t* pixels = GetPixels();
    if (pixels)
        BitsBlitTriangles(source, triangles, triangleCount, InsideImage(clipRect), color, drawMode,
                          reinterpret_cast<uint8_t*>(pixels), mWidth * 4, MemoryFormatCode(), offsetX, offsetY,
                          smooth);
    MarkBitsChanged();
}

namespace {

// An additive draw adds the shape as drawn into a transparent picture over
// its bounds, the picture's colours weighted by their alpha, each channel
// saturating, as the 3-D device adds them. (Drawn straight, an additive
// shape came out as a normal one.) 32-bit pixels take it in one pass; the
// 16-bit ones draw the picture first.
void Rasterize(const TriVertex* vertices, int count, const RasterTexture* texture, const Color& colour, int drawMode,
               const Rect& clip, uint8_t* destination, int32_t pitch, int32_t format, bool filter, bool vertexColours)
{
    if (drawMode != DRAWMODE_ADDITIVE) {
        RasterizeTriangles(vertices, count, texture, colour, drawMode, clip, destination, pitch, format, filter,
                           vertexColours);
        return;
    }
    // The callers hand over one triangle or a strip of four corners.
    constexpr int kMaxCorners = 4;
    const bool known = format == kFormatArgb8888 || format == kFormatRgb888 || format == kFormatRgb565 ||
                       format == kFormatRgb555;
    if (count < 3 || count > kMaxCorners || !known)
        return;
    float left = vertices[0].x, top = vertices[0].y, right = left, bottom = top;
    for (int i = 1; i < count; ++i) {
        left = std::min(left, vertices[i].x);
        right = std::max(right, vertices[i].x);
        top = std::min(top, vertices[i].y);
        bottom = std::max(bottom, vertices[i].y);
    }
    if (!(std::isfinite(left) && std::isfinite(right) && std::isfinite(top) && std::isfinite(bottom)))
        return;
    // A margin of two pixels; the clip bounds it, and it is no larger than
    // the destination.
    auto at = [](float v) { return int(std::clamp(std::floor(v), -float(1 << 30), float(1 << 30))); };
    const int x0 = std::max(clip.mX, at(left) - 2), y0 = std::max(clip.mY, at(top) - 2);
    const int x1 = std::min(clip.mX + clip.mWidth, at(right) + 3);
    const int y1 = std::min(clip.mY + clip.mHeight, at(bottom) + 3);
    if (x0 >= x1 || y0 >= y1)
        return;
    const int w = x1 - x0, h = y1 - y0;
    TriVertex moved[kMaxCorners];
    for (int i = 0; i < count; ++i) {
        moved[i] = vertices[i];
        moved[i].x -= float(x0);
        moved[i].y -= float(y0);
    }
    // On 32-bit pixels the rasteriser adds each pixel of the shape as it
    // draws it, with the same result and without the picture.
    if (format == kFormatArgb8888 || format == kFormatRgb888) {
        AddTriangles(moved, count, texture, colour, Rect(0, 0, w, h),
                     destination + ptrdiff_t(y0) * pitch + ptrdiff_t(x0) * 4, pitch, filter, vertexColours);
        return;
    }
    // Kept from draw to draw, and grown well ahead, so that a frame of
    // additive sprites turning and growing allocates nothing.
    thread_local std::vector<uint32_t> shape;
    const size_t needed = size_t(w) * size_t(h);
    if (shape.capacity() < needed)
        shape.reserve(std::max({needed, 2 * shape.capacity(), size_t(256 * 256)}));
    shape.assign(needed, 0);
    // The picture's last column and row are never drawn, as the clip's are
    // not: either they are the clip's own or they lie in the margin.
    RasterizeTriangles(moved, count, texture, colour, DRAWMODE_NORMAL, Rect(0, 0, w, h),
                       reinterpret_cast<uint8_t*>(shape.data()), w * 4, kFormatArgb8888, filter, vertexColours);
    auto add = [](uint32_t d, uint32_t s, int bits) { return std::min(d + (s >> (8 - bits)), (1u << bits) - 1); };
    // Each channel weighted by the alpha; x / 255 exactly, without dividing.
    auto weighted = [](uint32_t p, int shift) { return Draw::DivideBy255(((p >> shift) & 0xFF) * (p >> 24)); };
    // Branch-free, so that the rows vectorise: a pixel of alpha 0 adds 0.
    for (int y = 0; y < h; ++y) {
        uint8_t* row = destination + ptrdiff_t(y0 + y) * pitch;
        const uint32_t* from = shape.data() + size_t(y) * size_t(w);
        if (format == kFormatArgb8888 || format == kFormatRgb888) {
            Draw::detail::MapRow(reinterpret_cast<uint32_t*>(row) + x0, from, w, [&](uint32_t v, uint32_t p) {
                return (v & 0xFF000000u) | add((v >> 16) & 0xFF, weighted(p, 16), 8) << 16 |
                       add((v >> 8) & 0xFF, weighted(p, 8), 8) << 8 | add(v & 0xFF, weighted(p, 0), 8);
            });
        } else if (format == kFormatRgb565) {
            Draw::detail::MapRow(reinterpret_cast<uint16_t*>(row) + x0, from, w, [&](uint32_t v, uint32_t p) {
                return add(v >> 11, weighted(p, 16), 5) << 11 | add((v >> 5) & 0x3F, weighted(p, 8), 6) << 5 |
                       add(v & 0x1F, weighted(p, 0), 5);
            });
        } else {
            Draw::detail::MapRow(reinterpret_cast<uint16_t*>(row) + x0, from, w, [&](uint32_t v, uint32_t p) {
                return add((v >> 10) & 0x1F, weighted(p, 16), 5) << 10 | add((v >> 5) & 0x1F, weighted(p, 8), 5) << 5 |
                       add(v & 0x1F, weighted(p, 0), 5);
            });
        }
    }
}

} // namespace

void MemoryImage::BitsBlitMatrix(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clipRect,
                                 const Color& color, int drawMode, const Rect& sourceRect, uint8_t* pixels, int pitch,
                                 int formatCode, bool smooth)
{
    auto* image = dynamic_cast<MemoryImage*>(source);
    RasterTexture texture;
    if (!image || !TextureOf(*image, texture) || texture.width <= 0 || texture.height <= 0)
        return;
    // The source rectangle as a strip of four corners centred on the
    // origin, through the matrix's first two rows, then moved.
    const float hw = float(sourceRect.mWidth) / 2.0f, hh = float(sourceRect.mHeight) / 2.0f;
    const float width = float(texture.width), height = float(texture.height);
    const float uL = float(sourceRect.mX) / width, uR = float(sourceRect.mX + sourceRect.mWidth) / width;
    const float vT = float(sourceRect.mY) / height, vB = float(sourceRect.mY + sourceRect.mHeight) / height;
    const float corners[4][4] = {{-hw, -hh, uL, vT}, {hw, -hh, uR, vT}, {-hw, hh, uL, vB}, {hw, hh, uR, vB}};
    const auto& m = matrix.m;
    TriVertex strip[4];
    for (int k = 0; k < 4; ++k) {
        const float px = corners[k][0], py = corners[k][1];
        strip[k].x = m[0][0] * px + m[0][1] * py + m[0][2] + x - 0.5f;
        strip[k].y = m[1][0] * px + m[1][1] * py + m[1][2] + y - 0.5f;
        strip[k].u = corners[k][2];
        strip[k].v = corners[k][3];
        strip[k].color = 0xFFFFFFFF;
    }
    Rasterize(strip, 4, &texture, color, drawMode, clipRect, pixels, pitch, formatCode, smooth, false);
}

void MemoryImage::BitsBlitTriangles(Image* source, const TriVertex (*triangles)[3], int triangleCount,
                                    const Rect& clipRect, const Color& color, int drawMode, uint8_t* pixels, int pitch,
                                    int formatCode, float offsetX, float offsetY, bool smooth)
{
    if (!triangles || triangleCount <= 0)
        return;
    // Without a source the triangles are drawn in the colour alone.
    auto* image = dynamic_cast<MemoryImage*>(source);
    RasterTexture texture;
    if (image && !TextureOf(*image, texture))
        return;
    for (int i = 0; i < triangleCount; ++i) {
        TriVertex corners[3];
        bool vertexColours = false;
        for (int k = 0; k < 3; ++k) {
            corners[k] = triangles[i][k];
            corners[k].x += offsetX;
            corners[k].y += offsetY;
            vertexColours = vertexColours || corners[k].color != 0;
        }
        Rasterize(corners, 3, image ? &texture : nullptr, color, drawMode, clipRect, pixels, pitch, formatCode, smooth,
                  vertexColours);
    }
}

} // namespace Jorl
