#include "engine/draw/CoverageSpans.h"

#include <algorithm>

#include "engine/draw/Fill.h"

namespace Jorl::Draw {

namespace {

uint32_t SpanWeight(uint8_t coverage, uint32_t alpha)
{
    return ((uint32_t(coverage) + 1) * alpha) >> 8;
}

// Visits the pixels of each span that lie in the view with their coverage
// byte; the coverage position follows the pixel position.
template <typename Visit>
void ForEachCovered(int width, int height, const Span* spans, int count, const Coverage& coverage, Visit&& visit)
{
    for (int i = 0; i < count; ++i) {
        const Span& s = spans[i];
        if (s.mY < 0 || s.mY >= height)
            continue;
        const int left = std::max(s.mX, 0);
        const int right = int(std::min<int64_t>(int64_t(s.mX) + s.mWidth, width));
        const uint8_t* row = coverage.bytes + ptrdiff_t(s.mY - coverage.originY) * coverage.stride;
        for (int x = left; x < right; ++x)
            visit(x, s.mY, row[x - coverage.originX]);
    }
}

template <typename Format>
void FillSpans(const SurfaceView& view, const Span* spans, int count, const Color& c, const Coverage& coverage,
               Format f)
{
    using Pixel = typename Format::Pixel;
    const uint32_t alpha = uint32_t(c.mAlpha);
    const uint32_t pr = ScaleToMask(c.mRed, f.R(), 0), pg = ScaleToMask(c.mGreen, f.G(), 0),
                   pb = ScaleToMask(c.mBlue, f.B(), 0);
    ForEachCovered(view.width, view.height, spans, count, coverage, [&](int x, int y, uint8_t cover) {
        Pixel& p = PixelRow<Format>(view, y)[x];
        const uint32_t d = p, t = SpanWeight(cover, alpha), u = 256 - t;
        p = Pixel(((((d & f.R()) * u + pr * t) >> 8) & f.R()) | ((((d & f.G()) * u + pg * t) >> 8) & f.G()) |
                  ((((d & f.B()) * u + pb * t) >> 8) & f.B()));
    });
}

} // namespace

void SurfaceFillSpansWithCoverage(const SurfaceView& view, const Span* spans, int count, const Color& color,
                                  const Coverage& coverage, Loops loops)
{
    if (!spans || !coverage.bytes)
        return;
    const Color c = Clamped(color);
    WithLoops(view, loops, [&](auto format) { FillSpans(view, spans, count, c, coverage, format); });
}

void MemoryFillSpansWithCoverage(const MemoryView& view, const Span* spans, int count, const Color& color,
                                 const Coverage& coverage)
{
    if (!view.pixels || !spans || !coverage.bytes)
        return;
    const Color c = Clamped(color);
    const uint32_t alpha = uint32_t(c.mAlpha), packed = c.ToInt();
    ForEachCovered(view.width, view.height, spans, count, coverage, [&](int x, int y, uint8_t cover) {
        uint32_t& d = view.Row(y)[x];
        d = CompositeOver(d, packed, SpanWeight(cover, alpha));
    });
}

} // namespace Jorl::Draw
