// The memory image's transformed blits: rotated and fractional-position
// blits, stretched blits in both qualities, and the matrix and triangle
// blits that hand their corners to the triangle rasteriser.
#include "engine/image/MemoryImage.h"

#include "engine/draw/Rotated.h"
#include "engine/draw/Stretched.h"
#include "engine/raster/RasterizeTriangles.h"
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
    MarkUsed(source);
    // A negative size shows the source flipped along that axis.
    bool mirrored = false, flipped = false;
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
    RasterizeTriangles(strip, 4, &texture, color, drawMode, clipRect, pixels, pitch, formatCode, smooth, false);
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
        RasterizeTriangles(corners, 3, image ? &texture : nullptr, color, drawMode, clipRect, pixels, pitch,
                           formatCode, smooth, vertexColours);
    }
}

} // namespace Jorl
