#pragma once
// The root of the image classes: size, file path, the division into cels and
// an optional cel animation, and the drawing interface through which the
// drawing context and the engine draw into an image. This class draws
// nothing itself; outlines and spans are expressed through its own FillRect.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/draw/Span.h"
#include "engine/image/CelAnimation.h"
#include "engine/raster/TriVertex.h"
#include "engine/util/Color.h"
#include "engine/util/Geometry.h"

namespace Jorl {

class Matrix3x3;


enum DrawMode : int {
    DRAWMODE_NORMAL = 0,   // alpha blending
    DRAWMODE_ADDITIVE = 1,
};

class Image {
public:
    std::string mFilePath; // where the image was loaded from; diagnostics only
    int mWidth = 0;
    int mHeight = 0;
    int mCelRows = 1;
    int mCelColumns = 1;
    std::unique_ptr<CelAnimation> mAnimation;
    // Set on the source of every blit, also one that then draws nothing.
    bool mUsedAsSource = false;
    // Names what the picture holds: a number no other picture and no other
    // content of this one ever had (MarkContentChanged gives a new one).
    // What a frame drew is known again by its calls and these numbers.
    uint64_t mContentStamp = NewContentStamp();
    // The frame of a DrawRecorder that holds a call drawing this picture.
    uint32_t mRecordedFrame = 0;

    Image() = default;
    // Copies size, cels and a deep copy of the animation; not the path.
    Image(const Image& other);
    Image& operator=(const Image&) = delete;

    // The drawing operations, in their fixed order; derived classes and the
    // drawing context rely on this order and these signatures.
    virtual ~Image();
    // True when the 3-D device filled the polygon; false asks the caller to
    // fill it in software.
    virtual bool FillPolygonHardware(const Point* points, int pointCount, const Rect* clipRect,
                                     const Color& color, int drawMode, int offsetX, int offsetY);
    virtual void FillRect(const Rect& rect, const Color& color, int drawMode);
    // Covers (w + 1) x (h + 1) pixels: the right column and bottom row are
    // part of the outline.
    virtual void DrawRect(const Rect& rect, const Color& color, int drawMode);
    virtual void ClearRect(const Rect& rect);
    virtual void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode);
    virtual void DrawLineAntiAliased(double x1, double y1, double x2, double y2, const Color& color,
                                     int drawMode);
    virtual void FillSpans(const Span* spans, int spanCount, const Color& color, int drawMode);
    // The colour's alpha of pixel (x, y) is scaled by the coverage byte at
    // (x - coverageLeft) + (y - coverageTop) * coverageStride.
    virtual void FillSpansWithCoverage(const Span* spans, int spanCount, const Color& color, int drawMode,
                                       const uint8_t* coverage, int coverageLeft, int coverageTop,
                                       int coverageStride);
    virtual void BlitImage(Image* source, int x, int y, const Rect& sourceRect, const Color& color,
                           int drawMode);
    virtual void BlitImageAtFloat(Image* source, float x, float y, const Rect& sourceRect,
                                  const Rect& clipRect, const Color& color, int drawMode);
    // The centre is relative to the source rectangle and lands at
    // (x + centreX, y + centreY).
    virtual void BlitImageRotated(Image* source, float x, float y, const Rect& sourceRect,
                                  const Rect& clipRect, const Color& color, int drawMode, double angle,
                                  float centreX, float centreY);
    // quickStretch picks nearest-pixel instead of filtered scaling.
    virtual void BlitImageStretched(Image* source, const Rect& destRect, const Rect& sourceRect,
                                    const Rect& clipRect, const Color& color, int drawMode,
                                    bool quickStretch);
    // The source rectangle, centred on the origin, through the matrix, then
    // moved by (x, y).
    virtual void BlitImageMatrix(Image* source, float x, float y, const Matrix3x3& matrix,
                                 const Rect& clipRect, const Color& color, int drawMode,
                                 const Rect& sourceRect, bool smooth);
    virtual void BlitTexturedTriangles(Image* source, const TriVertex (*triangles)[3], int triangleCount,
                                       const Rect& clipRect, const Color& color, int drawMode,
                                       float offsetX, float offsetY, bool smooth);
    virtual void BlitImageMirrored(Image* source, int x, int y, const Rect& sourceRect, const Color& color,
                                   int drawMode);
    virtual void BlitImageStretchedMirrored(Image* source, const Rect& destRect, const Rect& sourceRect,
                                            const Rect& clipRect, const Color& color, int drawMode,
                                            bool quickStretch);
    // Keeps every drawing into this image inside the rectangle, pixel for
    // pixel as drawn without it, until called with null; false when the
    // image cannot (nothing changes then).
    virtual bool ClipDrawing(const Rect* clip);
    // A drawing call cut to a rectangle (ClipDrawing, else a smaller clip of
    // its own) draws inside it what the call draws whole, for the calls a
    // recorder cuts: a frame can be drawn in parts.
    virtual bool DrawsInParts() const { return true; }

    // A new content stamp for whatever changed the picture. A recorder
    // holding calls that draw it not yet drawn draws them first, when it is
    // told before the change; after, the calls see the new picture.
    void MarkContentChanged();
    // What besides the pixels changes how the picture draws (texture form,
    // transparency), as bits a recorder compares.
    virtual uint32_t DrawAttributes() const { return 0; }
    static uint64_t NewContentStamp();

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    // The animation's cel at a time, or 0 without an animation.
    int CelAtTime(int time) const;
    // Takes the other's cel grid and a deep copy of its animation (none when
    // it has none).
    void CopyCelsAndAnimation(const Image& other);

protected:
    // A horizontal or vertical line as the FillRect (virtual) of the
    // rectangle from the smaller to the larger end, both ends truncated and
    // included; false, with nothing drawn, for any other line. The
    // horizontal test comes first: equal end points are a 1 x 1 fill.
    bool FillIfStraightLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode);
};

} // namespace Jorl
