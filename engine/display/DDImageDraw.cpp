// Where each drawing operation of the surface image draws: the 3-D device
// for the display's draw surface in 3-D mode, the memory pixels on the
// memory path, else the software drawing routines on the locked surface,
// after which the memory copies are stale and dropped.
#include "engine/display/DDImage.h"

#include <algorithm>
#include <vector>

#include "engine/display/D3DInterface.h"
#include "engine/display/DDInterface.h"
#include "engine/draw/Blit.h"
#include "engine/draw/CoverageSpans.h"
#include "engine/draw/Fill.h"
#include "engine/draw/Lines.h"
#include "engine/draw/Rotated.h"
#include "engine/draw/Stretched.h"

namespace Jorl {

using namespace Platform;

namespace {

// Null for a null image or one that is not a MemoryImage; each 3-D route below then draws nothing
// for that source.
MemoryImage* AsMemoryImage(Image* image)
{
    return dynamic_cast<MemoryImage*>(image);
}

// Flags the source as read by a draw; a null source is passed over.
void MarkUsed(Image* source)
{
    if (source)
        source->mUsedAsSource = true;
}

// Turns position and size into exclusive edges: Rect(10, 20, 30, 40) becomes left 10, top 20,
// right 40, bottom 60.
WinRect ToWinRect(const Rect& r)
{
    return WinRect{r.mX, r.mY, r.mX + r.mWidth, r.mY + r.mHeight};
}

} // namespace

// Fails without locking for a surface-only image when refuseSurfaceOnly is set, and also when
// there is no surface or the lock is refused. A true result leaves the surface locked until
// EndSurfaceRoutine.
bool DDImage::BeginSurfaceRoutine(bool refuseSurfaceOnly)
{
    if (refuseSurfaceOnly && mSurfaceOnly)
        return false;
    return GetSurface() && LockSurface();
}

// Pairs with a BeginSurfaceRoutine that returned true.
void DDImage::EndSurfaceRoutine()
{
    UnlockSurface();
}

// Copies the from rectangle of source into dest with the surfaces' own Blt, skipping the source's
// key colour when keyed. Nothing happens without either surface. If this image holds a lock
// (mLockCount above zero), the lock is dropped for the copy and taken again into mLockedDesc.
// Pixel pointers read from the earlier lock may therefore be out of date after the call.
void DDImage::CopyBetweenSurfaces(Surface* source, const WinRect& dest, const WinRect& from, bool keyed)
{
    Surface* surface = GetSurface();
    if (!surface || !source)
        return;
    const bool relock = mLockCount > 0;
    if (relock)
        surface->Unlock();
    // Its result is not needed: a refused copy leaves the picture as it was.
    surface->Blt(&dest, source, &from, DDBLT_WAIT | (keyed ? DDBLT_KEYSRC : 0), nullptr);
    if (relock)
        surface->Lock(nullptr, mLockedDesc, DDLOCK_WAIT);
}

// Draws only when this image is the display's 3-D draw target. Otherwise it reports false and
// leaves the polygon to the caller's other route.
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
    // The flags are refreshed before the memory-path test, so that choice is made on scanned
    // flags; DrawLine makes its choice before scanning.
    ScanAlphaFlags();
    if (FullFormMemoryPath()) {
        MemoryImage::FillRect(rect, color, drawMode);
        return;
    }
    // A draw mode other than normal or additive fills nothing on the surface.
    if (drawMode == DRAWMODE_NORMAL)
        SurfaceFillRect(rect, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        SurfaceFillRectAdditive(rect, color);
    // Dropped on every surface outcome, including a refused lock and a mode that drew nothing.
    FreeMemoryCopies();
}

void DDImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    if (Is3DDrawTarget()) {
        mDisplay->m3DDevice->DrawLine(x1, y1, x2, y2, color, drawMode);
        return;
    }
    // The flags as they stand: lines make no scan first.
    if (ShortFormMemoryPath()) {
        MemoryImage::DrawLine(x1, y1, x2, y2, color, drawMode);
        return;
    }
    // When FillIfStraightLine reports the line handled, the scan, the surface routine and the
    // freeing here are all skipped.
    if (FillIfStraightLine(x1, y1, x2, y2, color, drawMode))
        return;
    // Scanned only once the line is bound for the surface routines.
    ScanAlphaFlags();
    if (drawMode == DRAWMODE_NORMAL)
        SurfaceDrawLine(x1, y1, x2, y2, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        SurfaceDrawLineAdditive(x1, y1, x2, y2, color);
    FreeMemoryCopies();
}

// Follows DrawLine's order. In 3-D mode it ends in the same device call as a plain line, so the
// device draws both kinds alike.
void DDImage::DrawLineAntiAliased(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    if (Is3DDrawTarget()) {
        mDisplay->m3DDevice->DrawLine(x1, y1, x2, y2, color, drawMode);
        return;
    }
    if (ShortFormMemoryPath()) {
        MemoryImage::DrawLineAntiAliased(x1, y1, x2, y2, color, drawMode);
        return;
    }
    if (FillIfStraightLine(x1, y1, x2, y2, color, drawMode))
        return;
    ScanAlphaFlags();
    if (drawMode == DRAWMODE_NORMAL)
        SurfaceDrawLineAntiAliased(x1, y1, x2, y2, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        SurfaceDrawLineAntiAliasedAdditive(x1, y1, x2, y2, color);
    FreeMemoryCopies();
}

void DDImage::FillSpansWithCoverage(const Span* spans, int spanCount, const Color& color, int drawMode,
                                    const uint8_t* coverage, int coverageLeft, int coverageTop, int coverageStride)
{
    // The bounding box below is seeded from spans[0], so an empty or negative count must stop
    // here.
    if (spanCount <= 0)
        return;
    if (Is3DDrawTarget()) {
        // Filled into a picture of the spans' bounding box, then blitted.
        // The caller's spans stay as they were: the box-relative ones are a copy.
        int left = spans[0].mX, top = spans[0].mY, right = spans[0].mX + spans[0].mWidth - 1, bottom = spans[0].mY;
        // Each span covers columns mX to mX + mWidth - 1 of row mY, so the box edges are
        // inclusive. Spans (5, 10, width 4) and (3, 11, width 2) give left 3, top 10, right 8,
        // bottom 11.
        for (int i = 1; i < spanCount; ++i) {
            left = std::min(left, spans[i].mX);
            top = std::min(top, spans[i].mY);
            right = std::max(right, spans[i].mX + spans[i].mWidth - 1);
            bottom = std::max(bottom, spans[i].mY);
        }
        // Shifted by the box corner: the example's spans become (2, 0, width 4) and (0, 1, width
        // 2).
        std::vector<Span> moved(spans, spans + spanCount);
        for (Span& span : moved) {
            span.mX -= left;
            span.mY -= top;
        }
        MemoryImage box(mApplication);
        // Inclusive edges plus one: the example gives a 6 by 2 picture.
        box.CreateEmpty(right - left + 1, bottom - top + 1);
        // The coverage origin moves by the same offset, so each span still reads the coverage
        // bytes it would read in place.
        box.FillSpansWithCoverage(moved.data(), spanCount, color, drawMode, coverage, coverageLeft - left,
                                  coverageTop - top, coverageStride);
        // Placed back at the box corner through the 3-D route of BlitImage. The colour is already
        // in the filled pixels, hence WhiteColor.
        BlitImage(&box, left, top, Rect(0, 0, box.mWidth, box.mHeight), WhiteColor, drawMode);
        return;
    }
    // No memory path and no surface-only test here; a refused lock keeps
    // the memory copies.
    if (!BeginSurfaceRoutine(false))
        return;
    // On the surface, the caller's own spans and coverage origin are used as they are.
    Draw::SurfaceFillSpansWithCoverage(LockedView(), spans, spanCount, color,
                                       Draw::Coverage{coverage, coverageLeft, coverageTop, coverageStride});
    EndSurfaceRoutine();
    FreeMemoryCopies();
}

void DDImage::BlitImage(Image* source, int x, int y, const Rect& sourceRect, const Color& color, int drawMode)
{
    MarkUsed(source);
    // This image's flags are scanned before any route, the 3-D one included.
    ScanAlphaFlags();
    if (Is3DDrawTarget()) {
        // The quick surface copy needs a DDImage source with its own surface, no pushed transform,
        // normal mode, white colour, no source alpha and a device not yet initialised. The
        // source's transparency then chooses a keyed copy.
        auto* ddSource = dynamic_cast<DDImage*>(source);
        // The copy between surfaces is right only while the draw surface
        // holds the frame; a running 3-D device keeps the frame itself.
        if (ddSource && ddSource->mSurface && !mDisplay->m3DDevice->IsTransformPushed() &&
            drawMode == DRAWMODE_NORMAL && color == WhiteColor && !ddSource->mHasAlpha &&
            !mDisplay->m3DDevice->IsInitialised()) {
            // The destination keeps the source rectangle's size: Rect(4, 4, 16, 8) drawn at (100,
            // 50) fills Rect(100, 50, 16, 8).
            const Rect dest(x, y, sourceRect.mWidth, sourceRect.mHeight);
            CopyBetweenSurfaces(ddSource->mSurface.get(), ToWinRect(dest), ToWinRect(sourceRect),
                                ddSource->mHasTransparency);
            return;
        }
        // Any other MemoryImage source goes to the device; a source of another kind draws nothing.
        if (MemoryImage* image = AsMemoryImage(source))
            mDisplay->m3DDevice->BlitImage(image, float(x), float(y), sourceRect, color, drawMode, false);
        return;
    }
    // The cursor save areas copy the screen on the surface even in 3-D mode.
    const bool cursorArea = IsCursorAreaImage() && !FullFormMemoryPath(false);
    if (!FullFormMemoryPath() || cursorArea) {
        if (drawMode == DRAWMODE_NORMAL)
            SurfaceBlit(source, x, y, sourceRect, color);
        else if (drawMode == DRAWMODE_ADDITIVE)
            SurfaceBlitAdditive(source, x, y, sourceRect, color);
        // Surface drawing leaves the memory copies stale.
        FreeMemoryCopies();
        return;
    }
    // The memory path keeps the memory copies; nothing is freed.
    MemoryImage::BlitImage(source, x, y, sourceRect, color, drawMode);
}

void DDImage::BlitImageAtFloat(Image* source, float x, float y, const Rect& sourceRect, const Rect& clipRect,
                               const Color& color, int drawMode)
{
    MarkUsed(source);
    // Off the 3-D target, the blit becomes a rotated one with angle 0 about (0, 0), which takes
    // the float position as it is.
    if (!Is3DDrawTarget()) {
        BlitImageRotated(source, x, y, sourceRect, clipRect, color, drawMode, 0.0, 0.0f, 0.0f);
        return;
    }
    MemoryImage* image = AsMemoryImage(source);
    if (!image)
        return;
    // Compared as doubles. Dest (10.5, 0, 20, 20) against clip (0, 0, 25, 100) leaves 14.5 by 20
    // visible, so the clipped device call is made. A fully contained dest uses the plain call, and
    // a zero width or height draws nothing.
    const DoubleRect dest(x, y, sourceRect.mWidth, sourceRect.mHeight);
    const DoubleRect clip(clipRect.mX, clipRect.mY, clipRect.mWidth, clipRect.mHeight);
    const DoubleRect visible = dest.Intersection(clip);
    if (visible.mWidth == dest.mWidth && visible.mHeight == dest.mHeight)
        mDisplay->m3DDevice->BlitImage(image, x, y, sourceRect, color, drawMode, true);
    else if (visible.mWidth != 0 && visible.mHeight != 0)
        mDisplay->m3DDevice->BlitImageClipped(image, x, y, sourceRect, clipRect, color, drawMode);
}

void DDImage::BlitImageRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clipRect,
                               const Color& color, int drawMode, double angle, float centreX, float centreY)
{
    MarkUsed(source);
    // A surface-only image draws no rotated blit at all, not even through the 3-D device.
    if (mSurfaceOnly)
        return;
    ScanAlphaFlags();
    if (Is3DDrawTarget()) {
        if (MemoryImage* image = AsMemoryImage(source))
            mDisplay->m3DDevice->BlitImageRotated(image, x, y, clipRect, color, drawMode, angle, centreX, centreY,
                                                  sourceRect);
        return;
    }
    // The full form without the cursor areas' exception.
    if (FullFormMemoryPath()) {
        MemoryImage::BlitImageRotated(source, x, y, sourceRect, clipRect, color, drawMode, angle, centreX, centreY);
        return;
    }
    MemoryImage* image = AsMemoryImage(source);
    if (!image) {
        FreeMemoryCopies();
        return;
    }
    SurfaceBlitRotated(image, x, y, sourceRect, clipRect, color, drawMode, angle, centreX, centreY);
}

void DDImage::SurfaceBlitRotated(MemoryImage* source, float x, float y, const Rect& sourceRect, const Rect& clipRect,
                                 const Color& color, int drawMode, double angle, float centreX, float centreY)
{
    DoubleRect area;
    // SetUpRotatedBlit fills area or returns false to draw nothing. It runs before the lock, so
    // that case takes no lock and keeps the memory copies.
    if (!SetUpRotatedBlit(x, y, sourceRect, InsideImage(clipRect), angle, area, centreX, centreY))
        return;
    // The source's flags are refreshed before its colour forms are taken, outside the lock.
    source->ScanAlphaFlags();
    const Draw::BlitSource texels = source->ColourForms(false);
    if (!BeginSurfaceRoutine(false))
        return;
    // Every mode but normal adds.
    Draw::SurfaceBlitRotated(LockedView(), mDisplay->GetChannels(), texels,
                             Draw::RotatedPlace{sourceRect, x, y, angle, centreX, centreY}, area, color,
                             drawMode != DRAWMODE_NORMAL, gDisplayRGBOrdered);
    EndSurfaceRoutine();
    // Reached only after drawing; every early return above keeps the memory copies.
    FreeMemoryCopies();
}

void DDImage::BlitImageStretched(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clipRect,
                                 const Color& color, int drawMode, bool quickStretch)
{
    MarkUsed(source);
    ScanAlphaFlags();
    if (Is3DDrawTarget()) {
        if (MemoryImage* image = AsMemoryImage(source))
            mDisplay->m3DDevice->BlitImageStretched(image, destRect, sourceRect, clipRect, color, drawMode,
                                                    quickStretch, false);
        return;
    }
    // A negative size shows the source flipped along that axis, as on the 3-D path.
    bool mirrored = false, flipped = false;
    // UnflipRect gives the rectangle with positive size and records the reversed axes in mirrored
    // and flipped.
    const Rect dest = Draw::UnflipRect(destRect, mirrored, flipped);
    Draw::StretchPlace place;
    // ClipStretch fills place with the clipped destination and the matching fractional part of the
    // source, or returns false to draw nothing.
    if (!Draw::ClipStretch(sourceRect, InsideImage(clipRect), dest, mirrored, flipped, place))
        return;
    const Rect& clipped = place.dest;
    const DoubleRect& part = place.part;
    if (quickStretch) {
        auto* ddSource = dynamic_cast<DDImage*>(source);
        // The surfaces' own stretch is used only for a DDImage source that has a surface and is
        // drawn unflipped, white, in normal mode and without alpha.
        if (ddSource && !mirrored && !flipped && color == WhiteColor && drawMode == DRAWMODE_NORMAL &&
            !ddSource->mHasAlpha && ddSource->GetSurface()) {
            // The surfaces stretch it themselves (nearest pixel).
            const WinRect from{Draw::Trunc(part.mX), Draw::Trunc(part.mY), Draw::Trunc(part.mX + part.mWidth),
                               Draw::Trunc(part.mY + part.mHeight)};
            Surface* surface = GetSurface();
            if (!surface)
                return;
            // As in CopyBetweenSurfaces, a held lock is dropped around the Blt and taken again.
            const bool relock = mLockCount > 0;
            if (relock)
                surface->Unlock();
            const WinRect to = ToWinRect(clipped);
            surface->Blt(&to, ddSource->mSurface.get(), &from,
                         DDBLT_WAIT | (ddSource->mHasTransparency ? DDBLT_KEYSRC : 0), nullptr);
            // A refused relock returns before FreeMemoryCopies, so the copies stay.
            if (relock && Failed(surface->Lock(nullptr, mLockedDesc, DDLOCK_WAIT)))
                return;
            FreeMemoryCopies();
            return;
        }
        if (MemoryImage* image = AsMemoryImage(source)) {
            // False means the lock was refused: nothing was drawn and the memory copies stay.
            if (!SurfaceStretchQuick(image, place, color, drawMode))
                return;
        }
        FreeMemoryCopies();
        return;
    }
    // Here a colour key does not keep a transparent image on the surface.
    if (mForceMemory || mHasAlpha || mHasTransparency || !mDisplay || mDisplay->m3DOn) {
        MemoryImage::BlitImageStretched(source, destRect, sourceRect, clipRect, color, drawMode, quickStretch);
        return;
    }
    // Smoothly, with the colour and the draw mode, onto a copy of the pixels
    // underneath, as the memory path draws, and the copy back onto the
    // surface. (Filtered into a transparent scratch picture and blitted from
    // there, the colours were weighted by their alpha twice: the soft edges
    // of a picture came out as a dark rim.)
    std::vector<uint32_t> under;
    // The surface pixels under the clipped destination are read first; if they cannot be read,
    // nothing is drawn.
    if (!ReadSurfaceRect(clipped, under))
        return;
    MemoryImage scratch(mApplication);
    // The scratch picture is the size of the clipped destination, so the stretch draws at (0, 0)
    // while part keeps source coordinates.
    scratch.AssignPixels(under.data(), clipped.mWidth, clipped.mHeight, true);
    scratch.BitsBlitStretchedSmooth(source, Rect(0, 0, clipped.mWidth, clipped.mHeight), part, color, drawMode,
                                    mirrored, flipped);
    // Copied back opaque, in white and normal mode, since colour and mode were already applied in
    // the scratch picture.
    BlitImage(&scratch, clipped.mX, clipped.mY, Rect(0, 0, clipped.mWidth, clipped.mHeight), WhiteColor,
              DRAWMODE_NORMAL);
    FreeMemoryCopies();
}

void DDImage::BlitImageStretchedMirrored(Image* source, const Rect& destRect, const Rect& sourceRect,
                                         const Rect& clipRect, const Color& color, int drawMode, bool quickStretch)
{
    MarkUsed(source);
    ScanAlphaFlags();
    if (Is3DDrawTarget()) {
        if (MemoryImage* image = AsMemoryImage(source))
            mDisplay->m3DDevice->BlitImageStretched(image, destRect, sourceRect, clipRect, color, drawMode,
                                                    quickStretch, true);
        return;
    }
    // Starts mirrored. Unlike BlitImageStretched, the software path never asks quickStretch and
    // never uses the surfaces' own stretch.
    bool mirrored = true, flipped = false;
    const Rect dest = Draw::UnflipRect(destRect, mirrored, flipped);
    Draw::StretchPlace place;
    if (!Draw::ClipStretch(sourceRect, InsideImage(clipRect), dest, mirrored, flipped, place))
        return;
    // Always the quick quality onto the surface.
    if (MemoryImage* image = AsMemoryImage(source)) {
        if (!SurfaceStretchQuick(image, place, color, drawMode))
            return;
    }
    FreeMemoryCopies();
}

// Returns false only when the lock is refused. The source's display forms are built before the
// lock is taken.
bool DDImage::SurfaceStretchQuick(MemoryImage* source, const Draw::StretchPlace& place, const Color& color,
                                  int drawMode)
{
    source->ScanAlphaFlags();
    const Draw::BlitSource words = source->DisplayForms(mDisplay, false, false);
    // The surface-only flag is not asked here.
    if (!BeginSurfaceRoutine(false))
        return false;
    // Every mode but normal adds.
    Draw::SurfaceStretchQuick(LockedView(), mDisplay->GetChannels(), words, place, color,
                              drawMode != DRAWMODE_NORMAL);
    EndSurfaceRoutine();
    return true;
}

// The 3-D device takes the clip as given; the software route narrows it to the locked surface.
void DDImage::BlitImageMatrix(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clipRect,
                              const Color& color, int drawMode, const Rect& sourceRect, bool smooth)
{
    MarkUsed(source);
    if (Is3DDrawTarget()) {
        if (MemoryImage* image = AsMemoryImage(source))
            mDisplay->m3DDevice->BlitImageMatrix(image, &clipRect, color, drawMode, sourceRect, matrix, smooth, x, y,
                                                 true);
        return;
    }
    // Always on the surface: no memory path, no surface-only test.
    if (!BeginSurfaceRoutine(false))
        return;
    const Draw::SurfaceView view = LockedView();
    // The clip is cut to the locked surface: a clip of (-10, -10, 50, 50) on a 32 by 32 surface
    // becomes (0, 0, 32, 32).
    BitsBlitMatrix(source, x, y, matrix, clipRect.Intersection(Rect(0, 0, view.width, view.height)), color, drawMode,
                   sourceRect, view.pixels, view.pitch, DestinationFormatCode(), smooth);
    EndSurfaceRoutine();
    FreeMemoryCopies();
}

void DDImage::BlitTexturedTriangles(Image* source, const TriVertex (*triangles)[3], int triangleCount,
                                    const Rect& clipRect, const Color& color, int drawMode, float offsetX,
                                    float offsetY, bool smooth)
{
    MarkUsed(source);
    if (Is3DDrawTarget()) {
        if (MemoryImage* image = AsMemoryImage(source))
            mDisplay->m3DDevice->DrawTexturedTriangles(triangles, triangleCount, color, drawMode, image, offsetX,
                                                       offsetY, smooth);
        return;
    }
    // Like BlitImageMatrix, this goes straight to the locked surface with the clip cut to its
    // size, whatever FullFormMemoryPath or mSurfaceOnly say.
    if (!BeginSurfaceRoutine(false))
        return;
    const Draw::SurfaceView view = LockedView();
    BitsBlitTriangles(source, triangles, triangleCount, clipRect.Intersection(Rect(0, 0, view.width, view.height)),
                      color, drawMode, view.pixels, view.pitch, DestinationFormatCode(), offsetX, offsetY, smooth);
    EndSurfaceRoutine();
    FreeMemoryCopies();
}

// On the surface, the source is marked as used by the mirrored routines themselves.
void DDImage::BlitImageMirrored(Image* source, int x, int y, const Rect& sourceRect, const Color& color,
                                int drawMode)
{
    ScanAlphaFlags();
    if (Is3DDrawTarget()) {
        if (MemoryImage* image = AsMemoryImage(source))
            mDisplay->m3DDevice->BlitImageMirrored(image, float(x), float(y), sourceRect, color, drawMode, false);
        return;
    }
    // Always on the surface: a memory image has no mirrored blit.
    if (drawMode == DRAWMODE_NORMAL)
        SurfaceBlitMirrored(source, x, y, sourceRect, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        SurfaceBlitMirroredAdditive(source, x, y, sourceRect, color);
    FreeMemoryCopies();
}

// The software routines on the surface.

void DDImage::SurfaceFillRect(const Rect& rect, const Color& color)
{
    // Refuses surface-only images, as the other fills and the plain lines do.
    if (!BeginSurfaceRoutine(true))
        return;
    Draw::SurfaceFillRect(LockedView(), rect, color);
    EndSurfaceRoutine();
}

void DDImage::SurfaceFillRectAdditive(const Rect& rect, const Color& color)
{
    if (!BeginSurfaceRoutine(true))
        return;
    // Adds using the display's channel bits, shifts and clamp tables.
    Draw::SurfaceFillRectAdditive(LockedView(), mDisplay->GetChannels(), rect, color);
    EndSurfaceRoutine();
}

void DDImage::SurfaceDrawLine(double x1, double y1, double x2, double y2, const Color& color)
{
    if (!BeginSurfaceRoutine(true))
        return;
    Draw::SurfaceDrawLine(LockedView(), x1, y1, x2, y2, color);
    EndSurfaceRoutine();
}

void DDImage::SurfaceDrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color)
{
    if (!BeginSurfaceRoutine(true))
        return;
    Draw::SurfaceDrawLineAdditive(LockedView(), mDisplay->GetChannels(), x1, y1, x2, y2, color);
    EndSurfaceRoutine();
}

void DDImage::SurfaceDrawLineAntiAliased(double x1, double y1, double x2, double y2, const Color& color)
{
    // Unlike the other line routines this one never asked about surface-only.
    if (!BeginSurfaceRoutine(false))
        return;
    Draw::SurfaceDrawLineAntiAliased(LockedView(), x1, y1, x2, y2, color);
    EndSurfaceRoutine();
}

void DDImage::SurfaceDrawLineAntiAliasedAdditive(double, double, double, double, const Color&) {}

// The blit routes on the surface. Each software route locks around its
// loops and draws nothing into a surface-only image.

void DDImage::SurfaceBlit(Image* source, int x, int y, const Rect& sourceRect, const Color& color)
{
    // Picks one of four ways. A dynamic source uses its raw colour forms; an opaque white blit
    // uses a surface-to-surface copy or a plain copy; everything else uses the run route, which
    // takes the tint. An opaque source without a surface drawn white takes the plain copy, while
    // the same source tinted red takes the run route.
    MarkUsed(source);
    auto* image = AsMemoryImage(source);
    if (!image)
        return;
    image->ScanAlphaFlags();
    auto* ddSource = dynamic_cast<DDImage*>(image);
    const bool white = color == WhiteColor;
    const Draw::BlitPlace place{x, y, sourceRect, false};
    // A surface-only target never takes this route. It falls to the checks below, where only the
    // surface copy ignores mSurfaceOnly.
    if (image->mDynamic && !(ddSource && ddSource->mSurface) && !mSurfaceOnly && white) {
        // Pixels that change often are read as they are, with no other form built.
        const Draw::BlitSource forms = image->ColourForms(false);
        if (!BeginSurfaceRoutine(true))
            return;
        Draw::SurfaceBlitDynamic(LockedView(), forms, place, gDisplayRGBOrdered);
        EndSurfaceRoutine();
        return;
    }
    if (!image->mHasAlpha && white) {
        // Skipped when the source wishes for video memory and this image does not.
        if (ddSource && ddSource->mSurface && !(!mWantVideoMemory && ddSource->mWantVideoMemory)) {
            // Surface to surface, even into a surface-only image.
            const Rect dest(x, y, sourceRect.mWidth, sourceRect.mHeight);
            CopyBetweenSurfaces(ddSource->mSurface.get(), ToWinRect(dest), ToWinRect(sourceRect),
                                ddSource->mHasTransparency);
            return;
        }
        if (!BeginSurfaceRoutine(true))
            return;
        // The copy reads the display words alone: no run data is built.
        const Draw::BlitSource forms = image->DisplayForms(mDisplay, false, false);
        Draw::SurfaceBlitCopy(LockedView(), forms, place, image->mHasTransparency);
        EndSurfaceRoutine();
        return;
    }
    // Alpha, or a tint other than white, always ends here.
    if (!BeginSurfaceRoutine(true))
        return;
    Draw::SurfaceBlitRuns(LockedView(), image->DisplayForms(mDisplay, false), place, color);
    EndSurfaceRoutine();
}

// Returns false, having drawn nothing, whenever a single BlitImage would not take the run route,
// so a false result leaves every part undrawn. True means the parts were taken on, even if the
// lock was refused, and the memory copies are dropped either way.
bool DDImage::BlitImageParts(MemoryImage* source, const Draw::BlitPlace* parts, int count, const Rect& clip,
                             const Color& color)
{
    // The choices BlitImage and SurfaceBlit make, once for all the parts.
    ScanAlphaFlags();
    // A source drawn into itself, the 3-D target, the memory path and the cursor areas are left to
    // the single-blit routes.
    if (!source || source == this || Is3DDrawTarget() || FullFormMemoryPath() || IsCursorAreaImage())
        return false;
    source->ScanAlphaFlags();
    auto* ddSource = dynamic_cast<DDImage*>(source);
    const bool white = color == WhiteColor;
    // These are the dynamic and opaque-white cases that SurfaceBlit draws without runs.
    if ((source->mDynamic && !(ddSource && ddSource->mSurface) && !mSurfaceOnly && white) ||
        (!source->mHasAlpha && white))
        return false;
    MarkUsed(source);
    if (BeginSurfaceRoutine(true)) {
        Draw::SurfaceBlitRunParts(LockedView(), source->StraightForms(source->DisplayForms(mDisplay, false)), parts,
                                  count, clip, color);
        EndSurfaceRoutine();
    }
    FreeMemoryCopies();
    return true;
}

void DDImage::SurfaceBlitAdditive(Image* source, int x, int y, const Rect& sourceRect, const Color& color)
{
    MarkUsed(source);
    DrawAdditiveBlit(source, Draw::BlitPlace{x, y, sourceRect, false}, color);
}

void DDImage::SurfaceBlitMirrored(Image* source, int x, int y, const Rect& sourceRect, const Color& color)
{
    MarkUsed(source);
    auto* image = AsMemoryImage(source);
    if (!image)
        return;
    image->ScanAlphaFlags();
    // Only the run-length route exists mirrored, whatever the source is.
    if (!BeginSurfaceRoutine(true))
        return;
    Draw::SurfaceBlitRuns(LockedView(), image->DisplayForms(mDisplay, false), Draw::BlitPlace{x, y, sourceRect, true},
                          color);
    EndSurfaceRoutine();
}

void DDImage::SurfaceBlitMirroredAdditive(Image* source, int x, int y, const Rect& sourceRect, const Color& color)
{
    MarkUsed(source);
    DrawAdditiveBlit(source, Draw::BlitPlace{x, y, sourceRect, true}, color);
}

// Refuses surface-only targets, sources that are not a MemoryImage, and a refused lock. Under the
// lock, GetDisplayAlphaData and ScanAlphaFlags run on the source before its additive display forms
// (DisplayForms with true) are taken.
void DDImage::DrawAdditiveBlit(Image* source, const Draw::BlitPlace& place, const Color& color)
{
    auto* image = AsMemoryImage(source);
    if (mSurfaceOnly || !image || !BeginSurfaceRoutine(true))
        return;
    image->GetDisplayAlphaData(mDisplay);
    image->ScanAlphaFlags();
    Draw::SurfaceBlitAdditive(LockedView(), mDisplay->GetChannels(), image->DisplayForms(mDisplay, true), place,
                              color);
    EndSurfaceRoutine();
}

} // namespace Jorl
