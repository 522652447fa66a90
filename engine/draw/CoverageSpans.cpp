/*
 * Draws spans of one colour onto a display surface or a 32-bit memory image, each pixel blended by
 * a weight made from its coverage byte and the colour's alpha. Both entry points skip null inputs
 * and clamp the colour first. The surface path picks the pixel format through WithLoops. It then
 * either blends pixel by pixel through ForEachCovered (reference loops) or blends each cut span as
 * one row, using the AVX2 or base loop that SimdLevel selects. The memory path always goes pixel
 * by pixel through CompositeOver.
 */
#include "engine/draw/CoverageSpans.h"

#include <algorithm>

#include "engine/draw/Fill.h"
#include "engine/draw/Simd.h"

namespace Jorl::Draw {

namespace {

// Coverage 255 with alpha 255 gives (256 x 255) >> 8 = 255, and coverage 0 gives 255 >> 8 = 0.
// Coverage 127 with alpha 200 gives (128 x 200) >> 8 = 100.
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
        // Rows outside the view are dropped whole, and columns are cut to [0, width) with a 64-bit
        // sum so that mX + mWidth cannot overflow. The coverage buffer must hold a byte for every
        // pixel kept.
        if (s.mY < 0 || s.mY >= height)
            continue;
        const int left = std::max(s.mX, 0);
        const int right = int(std::min<int64_t>(int64_t(s.mX) + s.mWidth, width));
        const uint8_t* row = coverage.bytes + ptrdiff_t(s.mY - coverage.originY) * coverage.stride;
        for (int x = left; x < right; ++x)
            visit(x, s.mY, row[x - coverage.originX]);
    }
}

// A span's pixels each blended by their coverage byte, as a plain loop the
// compiler vectorises: once for AVX2, once for the base instruction set.
template <typename Pixel, typename Blend>
__attribute__((target("avx2"))) void CoverRowAvx2(Pixel* d, const uint8_t* cover, int n, const Blend& blend)
{
    for (int i = 0; i < n; ++i)
        d[i] = blend(d[i], cover[i]);
}

template <typename Pixel, typename Blend>
void CoverRowBase(Pixel* d, const uint8_t* cover, int n, const Blend& blend)
{
    for (int i = 0; i < n; ++i)
        d[i] = blend(d[i], cover[i]);
}

template <typename Format>
void FillSpans(const SurfaceView& view, const Span* spans, int count, const Color& c, const Coverage& coverage,
               Format f, Loops loops)
{
    using Pixel = typename Format::Pixel;
    const uint32_t alpha = uint32_t(c.mAlpha);
    // The colour's channels are moved into the format's mask positions once, outside the per-pixel
    // blend.
    const uint32_t pr = ScaleToMask(c.mRed, f.R(), 0), pg = ScaleToMask(c.mGreen, f.G(), 0),
                   pb = ScaleToMask(c.mBlue, f.B(), 0);
    // Every product stays below 2^32 (a channel in place times 256), so
    // 32-bit lanes give the scalar result exactly.
    auto blend = [f, alpha, pr, pg, pb](Pixel p, uint8_t cover) {
        // The >> 8 returns each weighted sum to its channel's place, and the mask drops the
        // fraction that falls into lower bits. A weight of 0 gives u = 256, which leaves the pixel
        // unchanged.
        const uint32_t d = p, t = SpanWeight(cover, alpha), u = 256 - t;
        return Pixel(((((d & f.R()) * u + pr * t) >> 8) & f.R()) | ((((d & f.G()) * u + pg * t) >> 8) & f.G()) |
                     ((((d & f.B()) * u + pb * t) >> 8) & f.B()));
    };
    // Reference loops use the same blend one pixel at a time, so the per-pixel result matches the
    // row path below.
    if (loops == Loops::Reference) {
        ForEachCovered(view.width, view.height, spans, count, coverage, [&](int x, int y, uint8_t cover) {
            Pixel& p = PixelRow<Format>(view, y)[x];
            p = blend(p, cover);
        });
        return;
    }
    // The processor level is read once, not once per span.
    const bool avx2 = SimdLevel() >= 2;
    for (int i = 0; i < count; ++i) {
        const Span& s = spans[i];
        if (s.mY < 0 || s.mY >= view.height)
            continue;
        const int left = std::max(s.mX, 0);
        const int right = int(std::min<int64_t>(int64_t(s.mX) + s.mWidth, view.width));
        // Spans that are empty after cutting are skipped before any row or coverage pointer is
        // formed.
        if (left >= right)
            continue;
        Pixel* row = PixelRow<Format>(view, s.mY) + left;
        const uint8_t* cover = coverage.bytes + ptrdiff_t(s.mY - coverage.originY) * coverage.stride +
                               (left - coverage.originX);
        if (avx2)
            CoverRowAvx2(row, cover, right - left, blend);
        else
            CoverRowBase(row, cover, right - left, blend);
    }
}

} // namespace

void SurfaceFillSpansWithCoverage(const SurfaceView& view, const Span* spans, int count, const Color& color,
                                  const Coverage& coverage, Loops loops)
{
    // With null spans or coverage nothing is drawn, and a count of zero or less draws nothing
    // because the loops never run.
    if (!spans || !coverage.bytes)
        return;
    const Color c = Clamped(color);
    WithLoops(view, loops, [&](auto format) { FillSpans(view, spans, count, c, coverage, format, loops); });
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
