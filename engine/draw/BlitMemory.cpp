// The blit onto a memory image's pixels: onto an opaque picture over the
// alpha runs, compositing with the destination's alpha, colourised, and
// additive.
#include "engine/draw/BlitWalk.h"
#include "engine/draw/MemoryPixels.h"
#include "engine/draw/RowKernels.h"

namespace Jorl::Draw {

using namespace detail;

namespace {

// Composites the clipped source rectangle onto a memory view through `mix`, reading each
// destination alpha. `Q` selects the `Quotients` form used by the mixed-alpha kernel
// `CompositeRow<Q>` and by the per-pixel `Composite<Q>` fallback.
template <typename Q, typename Words, typename Mix>
void CompositeLoop(const MemoryView& view, const BlitSource& s, const BlitPlace& p, Words words, const Mix& mix,
                   Loops loops)
{
    // Index of the clipped rectangle's top-left word in the row-major source. For example, source
    // width 100 with mX 3 and mY 2 gives 2*100+3 = 203. The casts make the product in size_t
    // rather than int.
    const size_t origin = size_t(p.source.mY) * size_t(s.width) + size_t(p.source.mX);
    const int w = p.source.mWidth, h = p.source.mHeight;
    // Top-left destination pixel of the placed rectangle. Each band starts j0 rows of view.width
    // words below it.
    uint32_t* const corner = view.Row(p.y) + p.x;
    // The destination's alphas looked over once: all opaque (most pictures
    // drawn on) or all clear (a picture being made) take a form without
    // quotients over the whole rectangle, which gives the same pixels
    // there; mixed rows choose row by row.
    auto rect = [&](const uint32_t* from, ptrdiff_t stride, int j0, int rows) {
        uint32_t* dst = corner + ptrdiff_t(j0) * view.width;
        // `all` starts with every bit set and `any` with none, so after the AND/OR scan all's top
        // byte is 0xFF only when every destination alpha is 255, and any's top byte is 0 only when
        // every alpha is 0. For example, alphas 0xFF and 0x80 give all's top byte 0x80 and any's
        // 0xFF, so the band is mixed and goes to RunRect.
        uint32_t all = 0xFFFFFFFFu, any = 0;
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < w; ++i) {
                const uint32_t D = dst[ptrdiff_t(j) * view.width + i];
                all &= D, any |= D;
            }
        if ((all >> 24) == 0xFF)
            MapRect(dst, view.width, from, stride, w, rows,
                    [&mix](uint32_t D, uint32_t P) { return CompositeOverOpaque(D, P, mix); });
        else if ((any >> 24) == 0)
            MapRect(dst, view.width, from, stride, w, rows,
                    [&mix](uint32_t D, uint32_t P) { return CompositeOverClear(D, P, mix); });
        else
            RunRect(dst, view.width, from, stride, w, rows,
                    [&mix](uint32_t* d, const uint32_t* row, int n) { CompositeRow<Q>(d, row, n, mix); });
        // The band callback never declines.
        return true;
    };
    // When StraightBands does not report success, or loops is not Fastest, the per-pixel walk
    // below draws the rectangle instead.
    if (loops == Loops::Fastest && StraightBands(words, origin, s.width, w, h, rect))
        return;
    WalkPixels(s, p, [&](int j, size_t index, int n) {
        // Each row is addressed from p.x; the piece's words are read from `index` onward.
        uint32_t* dst = view.Row(p.y + j) + p.x;
        for (int i = 0; i < n; ++i)
            dst[i] = Composite<Q>(dst[i], words[index + size_t(i)], mix);
    });
}

// Whether the source rectangle's rows share words with the destination's:
// a picture drawn onto itself is read as it is written, which a form made
// before the blit cannot follow.
bool SharesWords(const MemoryView& view, const BlitPlace& p, const uint32_t* from, int stride)
{
    // Top-left destination word; the test treats each rectangle as one address span from its first
    // row's start to its last row's end.
    const uint32_t* dst = view.Row(p.y) + p.x;
    const ptrdiff_t last = ptrdiff_t(p.source.mHeight - 1);
    // Two half-open spans intersect exactly when each begins before the other ends. With height 1
    // and width 4, the spans are [dst, dst+4) and [from, from+4).
    return from < dst + last * view.width + p.source.mWidth && dst < from + last * stride + p.source.mWidth;
}

// Takes p by reference: ClipPlace narrows it in place, so callers pass their own copy. Because of
// short-circuiting, clipping runs only once both a destination and a source (direct pixels, or
// palette plus indices) exist.
bool Usable(const MemoryView& view, const BlitSource& s, BlitPlace& p)
{
    return view.pixels && (s.pixels || (s.palette && s.indices)) &&
           ClipPlace(p, view.width, view.height, s.width, s.height);
}

} // namespace

// Draws onto a destination taken as opaque. A word with alpha 0 leaves the pixel, alpha 255 is
// copied, and any other alpha goes through BlendOverOpaque.
void MemoryBlitRuns(const MemoryView& view, const BlitSource& source, const BlitPlace& place, Loops loops)
{
    BlitPlace p = place;
    // Mirroring is dropped, so every memory blit here draws the source left to right.
    p.mirrored = false;
    if (!Usable(view, source, p))
        return;
    // `words` reads the source as 32-bit colours, whether they are direct or looked up through the
    // palette.
    WithColourWords(source, [&](auto words) {
        // Straight rows: the whole row by each pixel's kind in one vector
        // pass, which outruns the piece walk and needs no run data.
        const size_t origin = size_t(p.source.mY) * size_t(source.width) + size_t(p.source.mX);
        const int w = p.source.mWidth;
        uint32_t* const corner = view.Row(p.y) + p.x;
        if (loops == Loops::Fastest &&
            StraightBands(words, origin, source.width, w, p.source.mHeight,
                          [&](const uint32_t* from, ptrdiff_t stride, int j0, int rows) {
                              uint32_t* dst = corner + ptrdiff_t(j0) * view.width;
                              // When the vector kernel declines, MapRect gives the same per-kind
                              // result word by word.
                              if (!BlendByKind32Rect(dst, view.width, from, stride, w, rows))
                                  MapRect(dst, view.width, from, stride, w, rows, [](uint32_t D, uint32_t P) {
                                      const uint32_t a = P >> 24;
                                      // Branch-free selection. `leave` is all ones only for alpha
                                      // 0 and `copy` only for alpha 255, so alpha 0x80 leaves both
                                      // zero and takes `blended`.
                                      const uint32_t leave = uint32_t(a == 0) * 0xFFFFFFFFu;
                                      const uint32_t copy = uint32_t(a == 255) * 0xFFFFFFFFu;
                                      const uint32_t blended = BlendOverOpaque(D, P);
                                      return (D & leave) | (P & copy) | (blended & ~(leave | copy));
                                  });
                              // Accepting every band means a Fastest call returns at this point
                              // whenever StraightBands succeeds.
                              return true;
                          }))
            return;
        // The piece walk needs run data; without it nothing is drawn once the straight path has
        // not applied.
        if (!source.runs)
            return;
        WalkRuns(source, p, [&](int j, size_t index, int i, int n) {
            // The alpha of a piece's first word decides the handling of the whole piece of n
            // words.
            const uint32_t a = words[index] >> 24;
            if (a == 0)
                return;
            uint32_t* dst = view.Row(p.y + j) + p.x + i;
            if (a == 255) {
                for (int k = 0; k < n; ++k)
                    dst[k] = words[index + size_t(k)];
                return;
            }
            for (int k = 0; k < n; ++k)
                dst[k] = BlendOverOpaque(dst[k], words[index + size_t(k)]);
        });
    });
}

// Composites untinted with WhiteMix over the destination's own alpha. Under Fastest, a failed
// rectangle kernel falls to CompositeLoop, which tries StraightBands again with its own per-band
// alpha check.
void MemoryBlitComposite(const MemoryView& view, const BlitSource& source, const BlitPlace& place, Loops loops)
{
    BlitPlace p = place;
    p.mirrored = false;
    if (!Usable(view, source, p))
        return;
    WithColourWords(source, [&](auto words) {
        const size_t origin = size_t(p.source.mY) * size_t(source.width) + size_t(p.source.mX);
        uint32_t* const corner = view.Row(p.y) + p.x;
        if (loops == Loops::Fastest &&
            StraightBands(words, origin, source.width, p.source.mWidth, p.source.mHeight,
                          [&](const uint32_t* from, ptrdiff_t stride, int j0, int rows) {
                              return CompositeWhite32Rect(corner + ptrdiff_t(j0) * view.width, view.width, from,
                                                          stride, p.source.mWidth, rows);
                          }))
            return;
        // Reference loops take `Quotients<true>`; all other loop settings take `Quotients<false>`.
        if (loops == Loops::Reference)
            CompositeLoop<Quotients<true>>(view, source, p, words, WhiteMix{}, loops);
        else
            CompositeLoop<Quotients<false>>(view, source, p, words, WhiteMix{}, loops);
    });
}

void MemoryBlitColourised(const MemoryView& view, const BlitSource& source, const BlitPlace& place,
                          const Color& color, Loops loops)
{
    BlitPlace p = place;
    p.mirrored = false;
    if (!Usable(view, source, p))
        return;
    WithColourWords(source, [&](auto words) {
        const size_t origin = size_t(p.source.mY) * size_t(source.width) + size_t(p.source.mX);
        // The clamped channels go to the rectangle kernel as unsigned terms.
        const Color c = Clamped(color);
        uint32_t* const corner = view.Row(p.y) + p.x;
        if (loops == Loops::Fastest &&
            StraightBands(words, origin, source.width, p.source.mWidth, p.source.mHeight,
                          [&](const uint32_t* from, ptrdiff_t stride, int j0, int rows) {
                              return CompositeTint32Rect(corner + ptrdiff_t(j0) * view.width, view.width, from,
                                                         stride, p.source.mWidth, rows, uint32_t(c.mRed),
                                                         uint32_t(c.mGreen), uint32_t(c.mBlue), uint32_t(c.mAlpha));
                          }))
            return;
        // WithTintMix picks both the quotient form and the mix from the colour and loops. The type
        // of `quotients` becomes CompositeLoop's Q.
        WithTintMix(c, loops, [&](auto quotients, const auto& mix) {
            CompositeLoop<decltype(quotients)>(view, source, p, words, mix, loops);
        });
    });
}

// Draws `count` parts of one source with one colour. Each part is clipped first, then tried on the
// whole-rectangle kernels, then handed to a single blit.
void MemoryBlitParts(const MemoryView& view, const BlitSource& source, const BlitPlace* parts, int count,
                     const Rect& clip, const Color& color, bool opaque)
{
    if (!view.pixels)
        return;
    enum class Route { Runs, Composite, Colourised };
    // Any colour other than white goes Colourised; white goes to Runs when `opaque` is set and to
    // Composite otherwise. For example, white with opaque false gives Composite.
    const Route route = !(color == WhiteColor) ? Route::Colourised : opaque ? Route::Runs : Route::Composite;
    const Color c = Clamped(color);
    for (int i = 0; i < count; ++i) {
        BlitPlace p;
        // ClipPart writes into p the part clipped by `clip` and by the view and source bounds. A
        // part left with nothing to draw is skipped.
        if (!ClipPart(parts[i], clip, p, view.width, view.height, source.width, source.height))
            continue;
        // Straight rows go to the whole-rectangle kernels directly (a
        // palette's looked up first); the single blits take what those
        // leave (no AVX2, overlap).
        uint32_t* const corner = view.Row(p.y) + p.x;
        const int w = p.source.mWidth;
        auto kernel = [&](const uint32_t* from, ptrdiff_t stride, int j0, int rows) {
            uint32_t* dst = corner + ptrdiff_t(j0) * view.width;
            // Each kernel returns false when it cannot draw, and that result is what StraightBands
            // receives.
            return route == Route::Runs        ? BlendByKind32Rect(dst, view.width, from, stride, w, rows)
                   : route == Route::Composite ? CompositeWhite32Rect(dst, view.width, from, stride, w, rows)
                                               : CompositeTint32Rect(dst, view.width, from, stride, w, rows,
                                                                     uint32_t(c.mRed), uint32_t(c.mGreen),
                                                                     uint32_t(c.mBlue), uint32_t(c.mAlpha));
        };
        const size_t origin = size_t(p.source.mY) * size_t(source.width) + size_t(p.source.mX);
        // Usable is not run on this path, so the source buffers are checked before WithColourWords
        // reads them. StraightBands' result passes back out through WithColourWords.
        const bool drawn = (source.pixels || (source.palette && source.indices)) &&
                           WithColourWords(source, [&](auto words) {
                               return StraightBands(words, origin, source.width, w, p.source.mHeight, kernel);
                           });
        if (drawn)
            continue;
        // p is already clipped; the single blit clips it again and repeats the buffer checks
        // skipped above.
        if (route == Route::Runs)
            MemoryBlitRuns(view, source, p);
        else if (route == Route::Composite)
            MemoryBlitComposite(view, source, p);
        else
            MemoryBlitColourised(view, source, p, color);
    }
}

// Adds the colour-scaled source onto the destination. The routes are tried in order: the stored
// weighted form, weighted vector rows, plain saturation, then the per-channel clamp-table walk.
void MemoryBlitAdditive(const MemoryView& view, const uint8_t* clamp, const BlitSource& source,
                        const BlitPlace& place, const Color& color, bool sourceHasAlpha, Loops loops)
{
    BlitPlace p = place;
    p.mirrored = false;
    // The final walk indexes `clamp` with every channel sum, so without a table nothing is drawn.
    if (!clamp || !Usable(view, source, p))
        return;
    const AdditiveMix add(Clamped(color), sourceHasAlpha);
    // Only a table that IsPlainByteClamp accepts may be replaced by min(v, 255), and only under
    // Fastest.
    const bool plain = loops == Loops::Fastest && IsPlainByteClamp(clamp);
    WithColourWords(source, [&](auto words) {
        const size_t origin = size_t(p.source.mY) * size_t(source.width) + size_t(p.source.mX);
        // The stored weighted form is used for white with source alpha when it exists, the rows
        // are contiguous, and the destination does not share words with them.
        if (plain && sourceHasAlpha && Clamped(color) == WhiteColor && source.alphaWeighted &&
            words.Contiguous(origin) && !SharesWords(view, p, words.Contiguous(origin), source.width)) {
            // The picture's weighted form, made once: only the sums are left.
            // Long rows add only between their first and last lit words.
            constexpr int kSpannedRow = 256;
            uint32_t* dst = view.Row(p.y) + p.x;
            // Inside this block `add` names the stored weighted words. They start at origin, with
            // the source width as stride.
            const uint32_t* add = source.alphaWeighted + origin;
            // Two int32 entries per source row, so the clipped rectangle's first row at mY 10
            // starts at entry 20. mX is passed so the kernel can relate the spans to the clipped
            // columns.
            const int32_t* spans = source.alphaWeightedSpans && p.source.mWidth >= kSpannedRow
                                       ? source.alphaWeightedSpans + 2 * ptrdiff_t(p.source.mY)
                                       : nullptr;
            if (!AddBytes32Rect(dst, view.width, add, source.width, p.source.mWidth, p.source.mHeight, spans,
                                p.source.mX))
                RunRect(dst, view.width, add, source.width, p.source.mWidth, p.source.mHeight,
                        [](uint32_t* d, const uint32_t* s, int n) { AddBytes32Row(d, s, n); });
            return;
        }
        // The same white case without a stored form: each word is weighted by its alpha as it is
        // added.
        if (plain && sourceHasAlpha && Clamped(color) == WhiteColor && words.Contiguous(origin)) {
            // The common case in its own vector rows: bytes weighted by their alpha, added saturating.
            if (AddWeighted32Rect(view.Row(p.y) + p.x, view.width, words.Contiguous(origin), source.width,
                                  p.source.mWidth, p.source.mHeight))
                return;
            RunRect(view.Row(p.y) + p.x, view.width, words.Contiguous(origin), source.width, p.source.mWidth,
                    p.source.mHeight, [](uint32_t* d, const uint32_t* s, int n) { AddWeighted32Row(d, s, n); });
            return;
        }
        if (plain && words.Contiguous(origin)) {
            MapRect(view.Row(p.y) + p.x, view.width, words.Contiguous(origin), source.width, p.source.mWidth,
                    p.source.mHeight, [&](uint32_t D, uint32_t P) {
                        // Saturating clamp: a channel sum of 300 becomes 255.
                        return add(D, P, [](uint32_t v) { return v < 255 ? v : 255u; });
                    });
            return;
        }
        // General route: every other case, including palette sources and non-Fastest loops, with
        // sums looked up in `clamp`.
        WalkPixels(source, p, [&](int j, size_t index, int w) {
            uint32_t* dst = view.Row(p.y + j) + p.x;
            for (int i = 0; i < w; ++i)
                dst[i] = add(dst[i], words[index + size_t(i)], [clamp](uint32_t v) { return uint32_t(clamp[v]); });
        });
    });
}

void WeighByAlpha(const uint32_t* pixels, size_t count, uint32_t* out)
{
    // The kernel takes the output first; the call writes `count` weighted words into `out`.
    WeighByAlpha32Row(out, pixels, count);
}

} // namespace Jorl::Draw
