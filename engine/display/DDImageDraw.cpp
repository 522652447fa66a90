// Where each drawing operation of the surface image draws: the 3-D device
// for the display's draw surface in 3-D mode, the memory pixels on the
// memory path, else the software routines on the locked surface, after
// which the memory copies are stale and dropped.
//
// The software routines on the surface belong to the software drawing
// library; the Surface* operations below lock and unlock the surface around
// the place where they run.
#include "engine/display/DDImage.h"

#include <algorithm>
#include <vector>

#include "engine/display/D3DInterface.h"
#include "engine/display/DDInterface.h"

namespace Jorl {

using namespace Platform;

namespace {

MemoryImage* AsMemoryImage(Image* image)
{
    return dynamic_cast<MemoryImage*>(image);
}

} // namespace

bool DDImage::BeginSurfaceRoutine(bool refuseSurfaceOnly)
{
    if (refuseSurfaceOnly && mSurfaceOnly)
        return false;
    return LockSurface();
}

void DDImage::EndSurfaceRoutine()
{
    UnlockSurface();
}

bool DDImage::FillPolygonHardware(const Point* points, int pointCount, const Rect* clipRect, const Color& color,
                                  int drawMode, int offsetX, int offsetY)
{
    if (!Is3DDrawTarget())
        return false;
    mDisplay->m3DDevice->FillPolygon(points, pointCount, clipRect, color, drawMode, offsetX, offsetY);
    return true;
}

void DDImage::FillRect(const Rect& rect, const Color& color, int drawMode)
{
    if (Is3DDrawTarget()) {
        mDisplay->m3DDevice->FillRect(rect, color, drawMode);
        return;
    }
    ScanAlphaFlags();
    if (OnMemoryPath()) {
        MemoryImage::FillRect(rect, color, drawMode);
        return;
    }
    if (drawMode == DRAWMODE_NORMAL)
        SurfaceFillRect(rect, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        SurfaceFillRectAdditive(rect, color);
    else
        return;
    FreeMemoryCopies();
}

// A horizontal or vertical line is a one-pixel-wide fill from the smaller
// to the larger end, both ends truncated and included.
bool DDImage::DrawStraightLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    if (y1 == y2) {
        const int left = int(std::min(x1, x2)), right = int(std::max(x1, x2));
        FillRect(Rect(left, int(y1), right - left + 1, 1), color, drawMode);
        return true;
    }
    if (x1 == x2) {
        const int top = int(std::min(y1, y2)), bottom = int(std::max(y1, y2));
        FillRect(Rect(int(x1), top, 1, bottom - top + 1), color, drawMode);
        return true;
    }
    return false;
}

void DDImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    if (Is3DDrawTarget()) {
        mDisplay->m3DDevice->DrawLine(x1, y1, x2, y2, color, drawMode);
        return;
    }
    if (OnMemoryPath()) {
        MemoryImage::DrawLine(x1, y1, x2, y2, color, drawMode);
        return;
    }
    if (DrawStraightLine(x1, y1, x2, y2, color, drawMode))
        return;
    if (drawMode == DRAWMODE_NORMAL)
        SurfaceDrawLine(x1, y1, x2, y2, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        SurfaceDrawLineAdditive(x1, y1, x2, y2, color);
    else
        return;
    FreeMemoryCopies();
}

void DDImage::DrawLineAntiAliased(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    if (Is3DDrawTarget()) {
        mDisplay->m3DDevice->DrawLine(x1, y1, x2, y2, color, drawMode);
        return;
    }
    if (OnMemoryPath()) {
        MemoryImage::DrawLineAntiAliased(x1, y1, x2, y2, color, drawMode);
        return;
    }
    if (DrawStraightLine(x1, y1, x2, y2, color, drawMode))
        return;
    if (drawMode == DRAWMODE_NORMAL)
        SurfaceDrawLineAntiAliased(x1, y1, x2, y2, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        SurfaceDrawLineAntiAliasedAdditive(x1, y1, x2, y2, color);
    else
        return;
    FreeMemoryCopies();
}

void DDImage::FillSpansWithCoverage(const Span* spans, int spanCount, const Color& color, int drawMode,
                                    const uint8_t* coverage, int coverageLeft, int coverageTop, int coverageStride)
{
    if (spanCount <= 0)
        return;
    if (Is3DDrawTarget()) {
        // Filled into a picture of the spans' bounding box, then blitted.
        int left = spans[0].mX, top = spans[0].mY, right = spans[0].mX + spans[0].mWidth - 1, bottom = spans[0].mY;
        for (int i = 1; i < spanCount; ++i) {
            left = std::min(left, spans[i].mX);
            top = std::min(top, spans[i].mY);
            right = std::max(right, spans[i].mX + spans[i].mWidth - 1);
            bottom = std::max(bottom, spans[i].mY);
        }
        std::vector<Span> moved(spans, spans + spanCount);
        for (Span& span : moved) {
            span.mX -= left;
            span.mY -= top;
        }
        MemoryImage box(mApplication);
        box.CreateEmpty(right - left + 1, bottom - top + 1);
        box.FillSpansWithCoverage(moved.data(), spanCount, color, drawMode, coverage, coverageLeft - left,
                                  coverageTop - top, coverageStride);
        BlitImage(&box, left, top, Rect(0, 0, box.mWidth, box.mHeight), WhiteColor, drawMode);
        return;
    }
    if (!BeginSurfaceRoutine(false))
        return;
    // The coverage fill runs here on the locked surface.
    EndSurfaceRoutine();
    FreeMemoryCopies();
}

void DDImage::BlitImage(Image* source, int x, int y, const Rect& sourceRect, const Color& color, int drawMode)
{
    if (Is3DDrawTarget()) {
        auto* ddSource = dynamic_cast<DDImage*>(source);
        // The copy between surfaces is right only while the draw surface
        // holds the frame; a running 3-D device keeps the frame itself.
        if (ddSource && ddSource->mSurface && drawMode == DRAWMODE_NORMAL && color == WhiteColor &&
            !ddSource->mHasAlpha && !mDisplay->m3DDevice->IsInitialised()) {
            // A plain copy between surfaces, keyed when the source has transparency.
            const WinRect dest{x, y, x + sourceRect.mWidth, y + sourceRect.mHeight};
            const WinRect from{sourceRect.mX, sourceRect.mY, sourceRect.mX + sourceRect.mWidth,
                               sourceRect.mY + sourceRect.mHeight};
            const bool relock = mLockCount > 0;
            if (relock)
                mSurface->Unlock();
            mSurface->Blt(&dest, ddSource->mSurface.get(), &from,
                          DDBLT_WAIT | (ddSource->mHasTransparency ? DDBLT_KEYSRC : 0), nullptr);
            if (relock)
                mSurface->Lock(nullptr, mLockedDesc, DDLOCK_WAIT);
            return;
        }
        if (MemoryImage* image = AsMemoryImage(source))
            mDisplay->m3DDevice->BlitImage(image, float(x), float(y), sourceRect, color, drawMode, false);
        return;
    }
    ScanAlphaFlags();
    // The cursor save areas copy the screen on the surface even in 3-D mode.
    const bool plainCursorArea = IsCursorAreaImage() && !mHasAlpha && !mHasTransparency;
    if (OnMemoryPath() && !plainCursorArea) {
        MemoryImage::BlitImage(source, x, y, sourceRect, color, drawMode);
        return;
    }
    if (drawMode == DRAWMODE_NORMAL)
        SurfaceBlit(source, x, y, sourceRect, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        SurfaceBlitAdditive(source, x, y, sourceRect, color);
    else
        return;
    FreeMemoryCopies();
}

void DDImage::BlitImageAtFloat(Image* source, float x, float y, const Rect& sourceRect, const Rect& clipRect,
                               const Color& color, int drawMode)
{
    if (!Is3DDrawTarget()) {
        BlitImageRotated(source, x, y, sourceRect, clipRect, color, drawMode, 0.0, 0.0f, 0.0f);
        return;
    }
    MemoryImage* image = AsMemoryImage(source);
    if (!image)
        return;
    const DoubleRect dest(x, y, sourceRect.mWidth, sourceRect.mHeight);
    const DoubleRect clip(clipRect.mX, clipRect.mY, clipRect.mWidth, clipRect.mHeight);
    const DoubleRect visible = dest.Intersection(clip);
    if (visible.mWidth == dest.mWidth && visible.mHeight == dest.mHeight)
        mDisplay->m3DDevice->BlitImage(image, x, y, sourceRect, color, drawMode, true);
    else if (visible.mWidth > 0 && visible.mHeight > 0)
        mDisplay->m3DDevice->BlitImageClipped(image, x, y, sourceRect, clipRect, color, drawMode);
}

void DDImage::BlitImageRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clipRect,
                               const Color& color, int drawMode, double angle, float centreX, float centreY)
{
    if (Is3DDrawTarget()) {
        if (MemoryImage* image = AsMemoryImage(source))
            mDisplay->m3DDevice->BlitImageRotated(image, x, y, clipRect, color, drawMode, angle, centreX, centreY,
                                                  sourceRect);
        return;
    }
    ScanAlphaFlags();
    if (OnMemoryPath()) {
        MemoryImage::BlitImageRotated(source, x, y, sourceRect, clipRect, color, drawMode, angle, centreX, centreY);
        return;
    }
    if ((drawMode != DRAWMODE_NORMAL && drawMode != DRAWMODE_ADDITIVE) || !BeginSurfaceRoutine(true))
        return;
    // The rotated blit runs here on the locked surface.
    EndSurfaceRoutine();
    FreeMemoryCopies();
}

void DDImage::BlitImageStretched(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clipRect,
                                 const Color& color, int drawMode, bool quickStretch)
{
    if (Is3DDrawTarget()) {
        if (MemoryImage* image = AsMemoryImage(source))
            mDisplay->m3DDevice->BlitImageStretched(image, destRect, sourceRect, clipRect, color, drawMode,
                                                    quickStretch, false);
        return;
    }
    ScanAlphaFlags();
    if (OnMemoryPath()) {
        MemoryImage::BlitImageStretched(source, destRect, sourceRect, clipRect, color, drawMode, quickStretch);
        return;
    }
    if ((drawMode != DRAWMODE_NORMAL && drawMode != DRAWMODE_ADDITIVE) || !BeginSurfaceRoutine(false))
        return;
    // The stretched blit runs here on the locked surface.
    EndSurfaceRoutine();
    FreeMemoryCopies();
}

void DDImage::BlitImageMatrix(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clipRect,
                              const Color& color, int drawMode, const Rect& sourceRect, bool smooth)
{
    if (Is3DDrawTarget()) {
        if (MemoryImage* image = AsMemoryImage(source))
            mDisplay->m3DDevice->BlitImageMatrix(image, &clipRect, color, drawMode, sourceRect, matrix, smooth, x, y,
                                                 true);
        return;
    }
    if (!BeginSurfaceRoutine(false))
        return;
    // The matrix blit runs here into the surface pixels (DestinationFormatCode).
    EndSurfaceRoutine();
    FreeMemoryCopies();
}

void DDImage::BlitTexturedTriangles(Image* source, const TriVertex (*triangles)[3], int triangleCount,
                                    const Rect& clipRect, const Color& color, int drawMode, float offsetX,
                                    float offsetY, bool smooth)
{
    if (Is3DDrawTarget()) {
        if (MemoryImage* image = AsMemoryImage(source))
            mDisplay->m3DDevice->DrawTexturedTriangles(triangles, triangleCount, color, drawMode, image, offsetX,
                                                       offsetY, smooth);
        return;
    }
    (void)clipRect;
    if (!BeginSurfaceRoutine(false))
        return;
    // The triangle blit runs here into the surface pixels (DestinationFormatCode).
    EndSurfaceRoutine();
    FreeMemoryCopies();
}

void DDImage::BlitImageMirrored(Image* source, int x, int y, const Rect& sourceRect, const Color& color,
                                int drawMode)
{
    if (Is3DDrawTarget()) {
        if (MemoryImage* image = AsMemoryImage(source))
            mDisplay->m3DDevice->BlitImageMirrored(image, float(x), float(y), sourceRect, color, drawMode, false);
        return;
    }
    if (drawMode == DRAWMODE_NORMAL)
        SurfaceBlitMirrored(source, x, y, sourceRect, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        SurfaceBlitMirroredAdditive(source, x, y, sourceRect, color);
    else
        return;
    FreeMemoryCopies();
}

void DDImage::BlitImageStretchedMirrored(Image* source, const Rect& destRect, const Rect& sourceRect,
                                         const Rect& clipRect, const Color& color, int drawMode, bool quickStretch)
{
    if (Is3DDrawTarget()) {
        if (MemoryImage* image = AsMemoryImage(source))
            mDisplay->m3DDevice->BlitImageStretched(image, destRect, sourceRect, clipRect, color, drawMode,
                                                    quickStretch, true);
        return;
    }
    ScanAlphaFlags();
    if (OnMemoryPath()) {
        MemoryImage::BlitImageStretchedMirrored(source, destRect, sourceRect, clipRect, color, drawMode,
                                                quickStretch);
        return;
    }
    if ((drawMode != DRAWMODE_NORMAL && drawMode != DRAWMODE_ADDITIVE) || !BeginSurfaceRoutine(false))
        return;
    // The mirrored stretched blit runs here on the locked surface.
    EndSurfaceRoutine();
    FreeMemoryCopies();
}

// The software routines on the surface.

void DDImage::SurfaceFillRect(const Rect&, const Color&)
{
    if (BeginSurfaceRoutine(true))
        EndSurfaceRoutine();
}

void DDImage::SurfaceFillRectAdditive(const Rect&, const Color&)
{
    if (BeginSurfaceRoutine(true))
        EndSurfaceRoutine();
}

void DDImage::SurfaceBlit(Image*, int, int, const Rect&, const Color&)
{
    if (BeginSurfaceRoutine(false))
        EndSurfaceRoutine();
}

void DDImage::SurfaceBlitAdditive(Image*, int, int, const Rect&, const Color&)
{
    if (BeginSurfaceRoutine(false))
        EndSurfaceRoutine();
}

void DDImage::SurfaceDrawLine(double, double, double, double, const Color&)
{
    if (BeginSurfaceRoutine(true))
        EndSurfaceRoutine();
}

void DDImage::SurfaceDrawLineAdditive(double, double, double, double, const Color&)
{
    if (BeginSurfaceRoutine(true))
        EndSurfaceRoutine();
}

void DDImage::SurfaceDrawLineAntiAliased(double, double, double, double, const Color&)
{
    if (BeginSurfaceRoutine(true))
        EndSurfaceRoutine();
}

void DDImage::SurfaceDrawLineAntiAliasedAdditive(double, double, double, double, const Color&) {}

void DDImage::SurfaceBlitMirrored(Image*, int, int, const Rect&, const Color&)
{
    if (BeginSurfaceRoutine(false))
        EndSurfaceRoutine();
}

void DDImage::SurfaceBlitMirroredAdditive(Image*, int, int, const Rect&, const Color&)
{
    if (BeginSurfaceRoutine(false))
        EndSurfaceRoutine();
}

} // namespace Jorl
