/*
 * Provides the default behaviour of the image base class. Content stamps come from one atomic
 * counter, handed out in per-thread blocks. The copy constructor copies size and cels and
 * deep-copies the animation. Most drawing operations do nothing by default. Outlines and spans are
 * built from the virtual FillRect, so a derived class that fills rectangles also gets those. A
 * content change and destruction both notify DrawRecorder.
 */
#include "engine/image/Image.h"

#include <algorithm>
#include <atomic>

#include "engine/draw/PixelViews.h"
#include "engine/image/DrawRecorder.h"
#include "engine/util/Matrix3x3.h"

namespace Jorl {

namespace {

std::atomic<uint64_t> gNextContentStamp{1};

} // namespace

uint64_t Image::NewContentStamp()
{
    // Each thread takes the numbers in blocks: a locked add for every blit
    // (a glyph's too) costs more than the glyph's pixels.
    constexpr uint64_t kBlock = 4096;
    thread_local uint64_t next = 0, end = 0;
    // Both start at 0, so each thread's first call takes a block. For example, the first thread to
    // ask gets 1 to 4096 and the next gets 4097 to 8192. Stamps are unique, but across threads
    // they are not in call order, and relaxed ordering is enough for uniqueness alone.
    if (next == end) {
        next = gNextContentStamp.fetch_add(kBlock, std::memory_order_relaxed);
        end = next + kBlock;
    }
    return next++;
}

void Image::MarkContentChanged()
{
    // The recorder hears of the change while the old stamp is still set, so the calls it still
    // holds for this picture are matched against the content they were recorded with.
    DrawRecorder::NoteImageChanging(this);
    mContentStamp = NewContentStamp();
}

// Members not listed take their defaults, so the copy gets a fresh content stamp and is not marked
// as a blit source.
Image::Image(const Image& other)
    : mWidth(other.mWidth), mHeight(other.mHeight), mCelRows(other.mCelRows),
      mCelColumns(other.mCelColumns),
      mAnimation(other.mAnimation ? std::make_unique<CelAnimation>(*other.mAnimation) : nullptr)
{
}

Image::~Image()
{
    // The classes that own pixels tell a recorder before they go; this part
    // of a picture can no longer be drawn, only forgotten.
    DrawRecorder::NoteImageGone(this);
}

bool Image::FillPolygonHardware(const Point*, int, const Rect*, const Color&, int, int, int)
{
    return false;
}

void Image::FillRect(const Rect&, const Color&, int) {}

void Image::DrawRect(const Rect& rect, const Color& color, int drawMode)
{
    const int x = rect.mX, y = rect.mY, w = rect.mWidth, h = rect.mHeight;
    // Four fills without overlap: full-width top and bottom rows, and sides of height h - 1
    // between them. For example, Rect(10, 10, 4, 3) gives rows at y 10 and 13 for x 10 to 14, and
    // columns at x 10 and 14 for y 11 to 12.
    FillRect(Rect(x, y, w + 1, 1), color, drawMode);
    FillRect(Rect(x, y + h, w + 1, 1), color, drawMode);
    FillRect(Rect(x, y + 1, 1, h - 1), color, drawMode);
    FillRect(Rect(x + w, y + 1, 1, h - 1), color, drawMode);
}

void Image::ClearRect(const Rect&) {}

void Image::DrawLine(double, double, double, double, const Color&, int) {}

void Image::DrawLineAntiAliased(double, double, double, double, const Color&, int) {}

void Image::FillSpans(const Span* spans, int spanCount, const Color& color, int drawMode)
{
    // Each span is a one-pixel-high FillRect.
    for (int i = 0; i < spanCount; ++i)
        FillRect(Rect(spans[i].mX, spans[i].mY, spans[i].mWidth, 1), color, drawMode);
}

void Image::FillSpansWithCoverage(const Span*, int, const Color&, int, const uint8_t*, int, int, int) {}

void Image::BlitImage(Image*, int, int, const Rect&, const Color&, int) {}

void Image::BlitImageAtFloat(Image*, float, float, const Rect&, const Rect&, const Color&, int) {}

void Image::BlitImageRotated(Image*, float, float, const Rect&, const Rect&, const Color&, int, double, float,
                             float)
{
}

void Image::BlitImageStretched(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}

void Image::BlitImageMatrix(Image*, float, float, const Matrix3x3&, const Rect&, const Color&, int, const Rect&,
                            bool)
{
}

void Image::BlitTexturedTriangles(Image*, const TriVertex (*)[3], int, const Rect&, const Color&, int, float,
                                  float, bool)
{
}

void Image::BlitImageMirrored(Image*, int, int, const Rect&, const Color&, int) {}

void Image::BlitImageStretchedMirrored(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}

bool Image::ClipDrawing(const Rect*) { return false; }

bool Image::FillIfStraightLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    if (y2 == y1) {
        // Since y2 equals y1, the height works out to 1. For example, (2.7, 5) to (0.2, 5) gives
        // left 0 and right 2, which fills Rect(0, 5, 3, 1).
        const int left = Draw::Trunc(std::min(x1, x2)), right = Draw::Trunc(std::max(x1, x2));
        FillRect(Rect(left, Draw::Trunc(y1), right - left + 1, Draw::Trunc(y2 - y1 + 1.0)), color, drawMode);
        return true;
    }
    if (x2 == x1) {
        const int top = Draw::Trunc(std::min(y1, y2)), bottom = Draw::Trunc(std::max(y1, y2));
        FillRect(Rect(Draw::Trunc(x1), top, Draw::Trunc(x2 - x1 + 1.0), bottom - top + 1), color, drawMode);
        return true;
    }
    return false;
}

int Image::CelAtTime(int time) const
{
    return mAnimation ? mAnimation->CelAtTime(time) : 0;
}

void Image::CopyCelsAndAnimation(const Image& other)
{
    mCelRows = other.mCelRows;
    mCelColumns = other.mCelColumns;
    mAnimation = other.mAnimation ? std::make_unique<CelAnimation>(*other.mAnimation) : nullptr;
}

} // namespace Jorl
