// The drawing context's image operations: each converts the position, does
// the clipping that belongs to it and calls one drawing operation of the
// destination. The destination's fast blits trust the rectangles they get,
// so every source rectangle handed on lies inside its source image.
#include <cmath>
#include <cstdint>

#include "engine/image/Graphics.h"
#include "engine/util/LazyTransform.h"
#include "engine/util/Matrix3x3.h"

namespace Jorl {

namespace {

Rect WholeImage(const Image* image)
{
    return Rect(0, 0, image->GetWidth(), image->GetHeight());
}

bool ReachesPastRightOrBottom(const Image* image, const Rect& s)
{
    // Summed in 64 bits so a rectangle near INT_MAX cannot wrap to a small value.
    return int64_t(s.mX) + s.mWidth > image->GetWidth() || int64_t(s.mY) + s.mHeight > image->GetHeight();
}

// For the draws that hand their source rectangle on unclipped.
bool SourceInside(const Image* image, const Rect& s)
{
    // Also rejects empty, negative and left- or top-overhanging rectangles.
    return s.mX >= 0 && s.mY >= 0 && s.mWidth >= 1 && s.mHeight >= 1 && !ReachesPastRightOrBottom(image, s);
}

// Held within the range of converted coordinates.
int ClampToInt(int64_t value)
{
    constexpr int64_t kLimit = int64_t(1) << 30;
    // Keeps to plus or minus 2^30, the range Truncate gives converted coordinates.
    return int(value > kLimit ? kLimit : value < -kLimit ? -kLimit : value);
}

// Cuts the columns and rows left of or above the source image off the
// source rectangle and moves the destination corner to match, so nothing
// outside the source is read. A mirrored part keeps its x: its cut-off
// columns would have landed on the right. False when nothing is left.
bool ClipSourceOrigin(Rect& s, int& X, int& Y, bool mirrored)
{
    if (s.mX < 0) {
        // mX -3, width 10 at X 50 becomes mX 0, width 7 at X 53; mirrored, X stays 50.
        const int64_t cut = -int64_t(s.mX);
        if (int64_t(s.mWidth) - cut < 1)
            return false;
        if (!mirrored)
            X = ClampToInt(X + cut);
        s.mWidth = int(s.mWidth - cut);
        s.mX = 0;
    }
    if (s.mY < 0) {
        const int64_t cut = -int64_t(s.mY);
        if (int64_t(s.mHeight) - cut < 1)
            return false;
        Y = ClampToInt(Y + cut);
        s.mHeight = int(s.mHeight - cut);
        s.mY = 0;
    }
    // Also rejects a rectangle whose width or height was below 1 from the start.
    return s.mWidth >= 1 && s.mHeight >= 1;
}

} // namespace

void Graphics::DrawImage(Image* image, int x, int y)
{
    if (!image)
        return;
    // Scaled draws go through DrawImagePart to share DrawScaledPart.
    if (mScaleX != 1.0f || mScaleY != 1.0f) {
        DrawImagePart(image, x, y, WholeImage(image));
        return;
    }
    const int X = ConvertX(x), Y = ConvertY(y);
    const Rect d = Rect(X, Y, image->GetWidth(), image->GetHeight()).Intersection(mClipRect);
    if (d.mWidth < 1 || d.mHeight < 1)
        return;
    // d.mX - X is what the clip cut from the left: X -5 with the clip from 0 starts the source at
    // column 5.
    mDestination->BlitImage(image, d.mX, d.mY, Rect(d.mX - X, d.mY - Y, d.mWidth, d.mHeight), ImageColor(),
                            mDrawMode);
}

void Graphics::DrawImagePart(Image* image, int x, int y, const Rect& sourceRect)
{
    // A rectangle past the right or bottom is dropped whole, while one past the left or top is
    // trimmed.
    if (!image || ReachesPastRightOrBottom(image, sourceRect))
        return;
    Rect s = sourceRect;
    int X = ConvertX(x), Y = ConvertY(y);
    if (!ClipSourceOrigin(s, X, Y, false))
        return;
    // The scale applies to the trimmed part at its converted corner.
    if (mScaleX != 1.0f || mScaleY != 1.0f) {
        DrawScaledPart(image, X, Y, s);
        return;
    }
    const Rect d = Rect(X, Y, s.mWidth, s.mHeight).Intersection(mClipRect);
    if (d.mWidth < 1 || d.mHeight < 1)
        return;
    mDestination->BlitImage(image, d.mX, d.mY, Rect(s.mX + d.mX - X, s.mY + d.mY - Y, d.mWidth, d.mHeight),
                            ImageColor(), mDrawMode);
}

void Graphics::DrawScaledPart(Image* image, int X, int Y, const Rect& s)
{
    // A point p maps to origin + scale * (p - origin); the corner is
    // rounded down and the size up, each product in single precision.
    const float sx = mScaleX, sy = mScaleY, ox = mScaleOriginX, oy = mScaleOriginY;
    const float w = std::ceil(sx * float(s.mWidth));
    const float h = std::ceil(sy * float(s.mHeight));
    // Scale 2, origin 100, X 110, width 16 give corner 120 and width 32; scale -1 gives corner 90
    // and width -16, normalised below to left 74, width 16.
    const float dx = std::floor(sx * (float(X) - ox)) + ox;
    const float dy = std::floor(sy * (float(Y) - oy)) + oy;
    const Rect dest(Truncate(dx), Truncate(dy), Truncate(w), Truncate(h));
    // A factor that makes either size zero draws nothing.
    if (dest.mWidth == 0 || dest.mHeight == 0)
        return;

    // A negative factor reaches from the corner towards smaller
    // coordinates and shows the part flipped.
    const int64_t left = dest.mWidth < 0 ? int64_t(dest.mX) + dest.mWidth : dest.mX;
    const int64_t top = dest.mHeight < 0 ? int64_t(dest.mY) + dest.mHeight : dest.mY;
    const int64_t width = dest.mWidth < 0 ? -int64_t(dest.mWidth) : dest.mWidth;
    const int64_t height = dest.mHeight < 0 ? -int64_t(dest.mHeight) : dest.mHeight;
    if (dest.mHeight < 0) {
        // Only the matrix draw can flip vertically.
        Matrix3x3 matrix;
        // Signed ratios of drawn to source size, so the negative height flips the part about the
        // centre passed on.
        matrix.m[0][0] = float(dest.mWidth) / float(s.mWidth);
        matrix.m[1][1] = float(dest.mHeight) / float(s.mHeight);
        mDestination->BlitImageMatrix(image, float(double(left) + double(width) / 2.0),
                                      float(double(top) + double(height) / 2.0), matrix, mClipRect, ImageColor(),
                                      mDrawMode, s, !mQuickStretch);
        return;
    }
    const Rect normalised(ClampToInt(left), ClampToInt(top), ClampToInt(width), ClampToInt(height));
    // A negative width alone flips horizontally, through the mirrored stretch.
    if (dest.mWidth < 0)
        mDestination->BlitImageStretchedMirrored(image, normalised, s, mClipRect, ImageColor(), mDrawMode,
                                                 mQuickStretch);
    else
        mDestination->BlitImageStretched(image, normalised, s, mClipRect, ImageColor(), mDrawMode, mQuickStretch);
}

void Graphics::DrawImageMirror(Image* image, int x, int y, const Rect& sourceRect, bool mirror)
{
    if (!mirror) {
        DrawImagePart(image, x, y, sourceRect);
        return;
    }
    if (!image || ReachesPastRightOrBottom(image, sourceRect))
        return;
    Rect s = sourceRect;
    int X = ConvertX(x), Y = ConvertY(y);
    if (!ClipSourceOrigin(s, X, Y, true))
        return;
    const Rect d = Rect(X, Y, s.mWidth, s.mHeight).Intersection(mClipRect);
    if (d.mWidth < 1 || d.mHeight < 1)
        return;
    // What the clip cuts off on the destination's right is skipped at the
    // source's left.
    const Rect source(s.mX + (s.mWidth - d.mWidth) - (d.mX - X), s.mY + d.mY - Y, d.mWidth, d.mHeight);
    mDestination->BlitImageMirrored(image, d.mX, d.mY, source, ImageColor(), mDrawMode);
}

void Graphics::DrawImageStretched(Image* image, int x, int y, int width, int height)
{
    if (!image)
        return;
    DrawImagePartStretched(image, Rect(x, y, width, height), WholeImage(image));
}

void Graphics::DrawImagePartStretched(Image* image, const Rect& destRect, const Rect& sourceRect)
{
    // The source goes on unclipped, so it must lie inside; the destination is clipped by the blit
    // through mClipRect.
    if (!image || !SourceInside(image, sourceRect))
        return;
    const Rect dest(ConvertX(destRect.mX), ConvertY(destRect.mY), destRect.mWidth, destRect.mHeight);
    mDestination->BlitImageStretched(image, dest, sourceRect, mClipRect, ImageColor(), mDrawMode, mQuickStretch);
}

void Graphics::DrawImageMirrorStretched(Image* image, const Rect& destRect, const Rect& sourceRect, bool mirror)
{
    if (!mirror) {
        DrawImagePartStretched(image, destRect, sourceRect);
        return;
    }
    if (!image || !SourceInside(image, sourceRect))
        return;
    const Rect dest(ConvertX(destRect.mX), ConvertY(destRect.mY), destRect.mWidth, destRect.mHeight);
    mDestination->BlitImageStretchedMirrored(image, dest, sourceRect, mClipRect, ImageColor(), mDrawMode,
                                             mQuickStretch);
}

void Graphics::DrawImageAtFloat(Image* image, float x, float y)
{
    if (!image)
        return;
    DrawImagePartAtFloat(image, x, y, WholeImage(image));
}

void Graphics::DrawImagePartAtFloat(Image* image, float x, float y, const Rect& sourceRect)
{
    if (!image || !SourceInside(image, sourceRect))
        return;
    // The fraction of the position is kept.
    mDestination->BlitImageAtFloat(image, x + mTranslationX, y + mTranslationY, sourceRect, mClipRect,
                                   ImageColor(), mDrawMode);
}

void Graphics::DrawImageRotated(Image* image, int x, int y, double angle, const Rect* sourceRect)
{
    if (!image)
        return;
    // Integer halves: a width of 5 rotates about column 2.
    const int centreX = sourceRect ? sourceRect->mWidth / 2 : image->GetWidth() / 2;
    const int centreY = sourceRect ? sourceRect->mHeight / 2 : image->GetHeight() / 2;
    DrawImageRotatedAboutAtFloat(image, float(x), float(y), angle, float(centreX), float(centreY), sourceRect);
}

void Graphics::DrawImageRotatedAbout(Image* image, int x, int y, double angle, int centreX, int centreY,
                                     const Rect* sourceRect)
{
    DrawImageRotatedAboutAtFloat(image, float(x), float(y), angle, float(centreX), float(centreY), sourceRect);
}

void Graphics::DrawImageRotatedAboutAtFloat(Image* image, float x, float y, double angle, float centreX,
                                            float centreY, const Rect* sourceRect)
{
    if (!image)
        return;
    const Rect source = sourceRect ? *sourceRect : WholeImage(image);
    if (!SourceInside(image, source))
        return;
    mDestination->BlitImageRotated(image, x + mTranslationX, y + mTranslationY, source, mClipRect, ImageColor(),
                                   mDrawMode, angle, centreX, centreY);
}

void Graphics::DrawImageMatrix(Image* image, const Matrix3x3& matrix, const Rect& sourceRect, float x, float y)
{
    if (!image || !SourceInside(image, sourceRect))
        return;
    // This draw filters by mSmoothFiltering, while DrawScaledPart's matrix draw filters unless
    // quick stretch is set.
    mDestination->BlitImageMatrix(image, x + mTranslationX, y + mTranslationY, matrix, mClipRect, ImageColor(),
                                  mDrawMode, sourceRect, mSmoothFiltering);
}

void Graphics::DrawImageWithTransform(Image* image, const LazyTransform& transform, const Rect& sourceRect,
                                      float x, float y, bool atFloat)
{
    if (!image)
        return;
    const LazyTransform& t = transform;
    if (t.mComplex || (atFloat && Is3DDrawTargetImage(mDestination))) {
        // The matrix is built on a copy; the caller's transform stays as given.
        LazyTransform built(t);
        DrawImageMatrix(image, built.GetMatrix(), sourceRect, x, y);
        return;
    }
    // Half sizes place the source centre at (x, y).
    const float hw = float(sourceRect.mWidth) / 2.0f;
    const float hh = float(sourceRect.mHeight) / 2.0f;
    if (t.mHasRotation) {
        const float dx = hw - t.mPreTransX;
        const float dy = hh - t.mPreTransY;
        // The 0.5 makes truncation round to nearest for positive positions: 10.7 gives 11.2, then
        // 11.
        const float px = x + t.mPostTransX - dx + 0.5f;
        const float py = y + t.mPostTransY - dy + 0.5f;
        if (atFloat)
            DrawImageRotatedAboutAtFloat(image, px, py, t.mRotation, dx, dy, &sourceRect);
        else
            DrawImageRotatedAbout(image, Truncate(px), Truncate(py), t.mRotation, Truncate(dx), Truncate(dy),
                                  &sourceRect);
        return;
    }
    if (t.mHasScale) {
        // A plain horizontal flip needs no stretch.
        if (t.mScaleX == -1.0f && t.mScaleY == 1.0f) {
            DrawImageMirror(image, Truncate(x + t.mPreTransX + t.mPostTransX - hw + 0.5f),
                            Truncate(y + t.mPreTransY + t.mPostTransY - hh + 0.5f), sourceRect, true);
            return;
        }
        const bool mirror = t.mScaleX < 0;
        const float sw = hw * std::fabs(t.mScaleX);
        const float sh = hh * t.mScaleY;
        // Width 32 with scale x -2 gives sw 32, a 64-wide destination and mirror true.
        const Rect dest(Truncate(x + t.mPostTransX - sw), Truncate(y + t.mPostTransY - sh), Truncate(2 * sw),
                        Truncate(2 * sh));
        DrawImageMirrorStretched(image, dest, sourceRect, mirror);
        return;
    }
    // Neither rotation nor scale: a plain offset.
    const float px = x + t.mPreTransX + t.mPostTransX - hw + 0.5f;
    const float py = y + t.mPreTransY + t.mPostTransY - hh + 0.5f;
    if (atFloat)
        DrawImagePartAtFloat(image, px, py, sourceRect);
    else
        DrawImagePart(image, Truncate(px), Truncate(py), sourceRect);
}

void Graphics::DrawImageTransformed(Image* image, const LazyTransform& transform, float x, float y)
{
    if (image)
        DrawImageWithTransform(image, transform, WholeImage(image), x, y, false);
}

void Graphics::DrawImageTransformedAtFloat(Image* image, const LazyTransform& transform, float x, float y)
{
    if (image)
        DrawImageWithTransform(image, transform, WholeImage(image), x, y, true);
}

void Graphics::DrawImagePartTransformed(Image* image, const LazyTransform& transform, const Rect& sourceRect,
                                        float x, float y)
{
    DrawImageWithTransform(image, transform, sourceRect, x, y, false);
}

void Graphics::DrawImagePartTransformedAtFloat(Image* image, const LazyTransform& transform,
                                               const Rect& sourceRect, float x, float y)
{
    DrawImageWithTransform(image, transform, sourceRect, x, y, true);
}

void Graphics::DrawImageBox(const Rect& destRect, Image* image)
{
    if (image)
        DrawImageBoxPart(WholeImage(image), destRect, image);
}

void Graphics::DrawImageBoxPart(const Rect& sourceRect, const Rect& destRect, Image* image)
{
    const Rect& s = sourceRect;
    const Rect& d = destRect;
    if (!image || s.mWidth <= 0 || s.mHeight <= 0)
        return;
    // A 10-pixel source gives corners of 3 and a middle of 4.
    const int cw = s.mWidth / 3, ch = s.mHeight / 3;
    const int mw = s.mWidth - 2 * cw, mh = s.mHeight - 2 * ch; // at least 1 each
    // Left edge of the right column and top of the bottom row of corners.
    const int right = d.mX + d.mWidth - cw;
    const int bottom = d.mY + d.mHeight - ch;

    DrawImagePart(image, d.mX, d.mY, Rect(s.mX, s.mY, cw, ch));
    DrawImagePart(image, right, d.mY, Rect(s.mX + cw + mw, s.mY, cw, ch));
    DrawImagePart(image, d.mX, bottom, Rect(s.mX, s.mY + ch + mh, cw, ch));
    DrawImagePart(image, right, bottom, Rect(s.mX + cw + mw, s.mY + ch + mh, cw, ch));

    // Whole tiles; the last one of a run is cut by the narrowed clip.
    const int columns = (d.mWidth - 2 * cw + mw - 1) / mw;
    const int rows = (d.mHeight - 2 * ch + mh - 1) / mh;

    // Copies narrow their own clips and start with empty stacks; this context's clip is untouched.
    Graphics edges(*this);
    edges.IntersectClipRect(d.mX + cw, d.mY, d.mWidth - 2 * cw, d.mHeight);
    for (int j = 0; j < columns; ++j) {
        const int tx = d.mX + cw + j * mw;
        edges.DrawImagePart(image, tx, d.mY, Rect(s.mX + cw, s.mY, mw, ch));
        edges.DrawImagePart(image, tx, bottom, Rect(s.mX + cw, s.mY + ch + mh, mw, ch));
    }

    Graphics sides(*this);
    sides.IntersectClipRect(d.mX, d.mY + ch, d.mWidth, d.mHeight - 2 * ch);
    for (int i = 0; i < rows; ++i) {
        const int ty = d.mY + ch + i * mh;
        sides.DrawImagePart(image, d.mX, ty, Rect(s.mX, s.mY + ch, cw, mh));
        sides.DrawImagePart(image, right, ty, Rect(s.mX + cw + mw, s.mY + ch, cw, mh));
    }

    Graphics centre(*this);
    centre.IntersectClipRect(d.mX + cw, d.mY + ch, d.mWidth - 2 * cw, d.mHeight - 2 * ch);
    for (int j = 0; j < columns; ++j)
        for (int i = 0; i < rows; ++i)
            centre.DrawImagePart(image, d.mX + cw + j * mw, d.mY + ch + i * mh,
                                 Rect(s.mX + cw, s.mY + ch, mw, mh));
}

void Graphics::DrawImageCel(Image* image, int x, int y, int cel)
{
    if (!image || image->mCelColumns < 1)
        return;
    // With 5 columns, cel 7 is column 2, row 1; a negative cel gives a negative column, rejected
    // below.
    DrawImageCelColRow(image, x, y, cel % image->mCelColumns, cel / image->mCelColumns);
}

void Graphics::DrawImageCelColRow(Image* image, int x, int y, int column, int row)
{
    if (!image || row < 0 || column < 0 || row >= image->mCelRows || column >= image->mCelColumns)
        return;
    // Integer division: with width 103 and 5 columns, cells are 20 wide and the last 3 columns are
    // never drawn.
    const int cellWidth = image->GetWidth() / image->mCelColumns;
    const int cellHeight = image->GetHeight() / image->mCelRows;
    DrawImagePart(image, x, y, Rect(column * cellWidth, row * cellHeight, cellWidth, cellHeight));
}

void Graphics::DrawImageAnim(Image* image, int x, int y, int time)
{
    if (image)
        DrawImageCel(image, x, y, image->CelAtTime(time));
}

} // namespace Jorl
