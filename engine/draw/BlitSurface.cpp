// The blit onto a locked display surface: run-length, copy, dynamic and
// additive routes, plain and mirrored.
#include "engine/draw/Simd.h"

#include "engine/draw/BlitWalk.h"
#include "engine/draw/RowKernels.h"
#include "engine/draw/SurfacePixels.h"
#include "engine/draw/SurfaceRows.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace Jorl::Draw {

using namespace detail;

namespace {

// The keyed copy of straight rows of 32-bit words: a word whose alpha is
// not 0 is stored, the others leave the pixel under them. The whole
// rectangle in one call, by the kind of each vector of words: a vector
// that is all clear is skipped (the destination is neither read nor
// written), one with no clear word is stored whole, and only a mixed one,
// on a sprite's edge, stores its kept lanes through a mask. A small
// sprite's rows are each a vector or two, so the row's tail is a masked
// vector too rather than a loop.
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void KeyedRowsAvx2(uint8_t* d, ptrdiff_t pitch, const uint32_t* s, size_t stride,
                                                   int w, int h)
{
    const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u)), zero = _mm256_setzero_si256();
    const int tail = w & 7;
    const __m256i tailLanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(tail), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    // Lanes whose word is kept: alpha not 0.
    auto kept = [&](__m256i S) __attribute__((always_inline, target("avx2"))) {
        return _mm256_xor_si256(_mm256_cmpeq_epi32(_mm256_and_si256(S, alpha), zero), _mm256_set1_epi32(-1));
    };
    for (int j = 0; j < h; ++j, d += pitch, s += stride) {
        auto* row = reinterpret_cast<uint32_t*>(d);
        int i = 0;
        for (; i + 8 <= w; i += 8) {
            const __m256i S = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
            const __m256i keep = kept(S);
            const int lanes = _mm256_movemask_ps(_mm256_castsi256_ps(keep));
            if (lanes == 0xFF)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), S);
            else if (lanes != 0)
                _mm256_maskstore_epi32(reinterpret_cast<int*>(row + i), keep, S);
        }
        if (tail) {
            const __m256i S = _mm256_maskload_epi32(reinterpret_cast<const int*>(s + i), tailLanes);
            _mm256_maskstore_epi32(reinterpret_cast<int*>(row + i), _mm256_and_si256(tailLanes, kept(S)), S);
        }
    }
}

void KeyedRowsSse2(uint8_t* d, ptrdiff_t pitch, const uint32_t* s, size_t stride, int w, int h)
{
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u)), zero = _mm_setzero_si128();
    for (int j = 0; j < h; ++j, d += pitch, s += stride) {
        auto* row = reinterpret_cast<uint32_t*>(d);
        int i = 0;
        for (; i + 4 <= w; i += 4) {
            const __m128i S = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            const __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(S, alpha), zero);
            const int lanes = _mm_movemask_ps(_mm_castsi128_ps(clear));
            if (lanes == 0xF)
                continue;
            __m128i out = S;
            if (lanes != 0) {
                const __m128i D = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
                out = _mm_or_si128(_mm_and_si128(clear, D), _mm_andnot_si128(clear, S));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), out);
        }
        for (; i < w; ++i)
            if ((s[i] >> 24) != 0)
                row[i] = s[i];
    }
}

// True when it drew: the rows go right, the words are direct and lie
// apart from the destination, and the processor has vectors.
bool KeyedRows32(const SurfaceView& view, const BlitSource& source, const BlitPlace& p)
{
    const int w = p.source.mWidth, h = p.source.mHeight;
    const size_t stride = size_t(source.width);
    const uint32_t* s = source.display + size_t(p.source.mY) * stride + size_t(p.source.mX);
    auto* d = reinterpret_cast<uint8_t*>(reinterpret_cast<uint32_t*>(view.Row(p.y)) + p.x);
    const auto* from = reinterpret_cast<const uint8_t*>(s);
    const uint8_t* last = d + ptrdiff_t(h - 1) * view.pitch + ptrdiff_t(w) * 4;
    const bool overlaps = from < last && from + (size_t(h - 1) * stride + size_t(w)) * 4 > d;
    const int level = SimdLevel();
    if (p.mirrored || source.indices || overlaps || view.pitch <= 0 || level == 0)
        return false;
    if (level >= 2)
        KeyedRowsAvx2(d, view.pitch, s, stride, w, h);
    else
        KeyedRowsSse2(d, view.pitch, s, stride, w, h);
    return true;
}
#endif

template <typename Pixel>
DestRow<Pixel> RowOf(const SurfaceView& view, const BlitPlace& p, int j)
{
    Pixel* base = reinterpret_cast<Pixel*>(view.Row(p.y + j));
    return p.mirrored ? DestRow<Pixel>{base + p.x + p.source.mWidth - 1, -1} : DestRow<Pixel>{base + p.x, 1};
}

// The run walk with the three kinds of piece: opaque pieces take
// opaque(S) per pixel, transparent pieces are skipped, partial pieces take
// partial(D, S). `opaquePieces` false makes every visible piece partial (a
// colour alpha below 255). With the fast loops a straight piece runs as one
// vectorised row.
template <typename Pixel, typename Words, typename Opaque, typename Partial>
void RunsLoop(const SurfaceView& view, const BlitSource& s, const BlitPlace& p, Words words, bool opaquePieces,
              Opaque&& opaque, Partial&& partial, Loops loops)
{
    // Short straight rows of words going right (a glyph's, a small
    // sprite's): the whole rectangle by each pixel's own kind in one
    // branch-free vector pass. The runs group the pixels by the kind of
    // their alpha, so this is the piece walk's result without a call per
    // piece. Long rows keep the walk, which skips what is transparent.
    constexpr int kShortRow = 64;
    const size_t origin = size_t(p.source.mY) * size_t(s.width) + size_t(p.source.mX);
    if (loops == Loops::Fastest && p.source.mWidth < kShortRow && !p.mirrored &&
        view.pitch % ptrdiff_t(sizeof(Pixel)) == 0) {
        const uint32_t opaqueKind = opaquePieces ? 0xFFFFFFFFu : 0;
        auto byKind = [&](uint32_t D, uint32_t S) {
            const uint32_t a = S >> 24;
            const uint32_t leave = uint32_t(a == 0) * 0xFFFFFFFFu;
            const uint32_t whole = uint32_t(a == 255) * 0xFFFFFFFFu & opaqueKind;
            return (D & leave) | (((opaque(S) & whole) | (partial(D, S) & ~whole)) & ~leave);
        };
        Pixel* const corner = RowOf<Pixel>(view, p, 0).first;
        const ptrdiff_t pitch = view.pitch / ptrdiff_t(sizeof(Pixel));
        if (StraightBands(words, origin, s.width, p.source.mWidth, p.source.mHeight,
                          [&](const uint32_t* from, ptrdiff_t stride, int j0, int rows) {
                              RunRect(corner + j0 * pitch, pitch, from, stride, p.source.mWidth, rows,
                                      [&byKind](Pixel* d, const uint32_t* row, int n) { MapRow(d, row, n, byKind); });
                              return true;
                          }))
            return;
    }
    WalkRuns(s, p, [&](int j, size_t index, int i, int n) {
        const uint32_t a = words[index] >> 24;
        if (a == 0)
            return;
        const DestRow<Pixel> row = RowOf<Pixel>(view, p, j);
        const bool isOpaque = a == 255 && opaquePieces;
        if (loops == Loops::Fastest && row.step == 1 && words.Contiguous(index)) {
            if (isOpaque)
                MapRow(row.At(i), words.Contiguous(index), n, [&](uint32_t, uint32_t S) { return opaque(S); });
            else
                MapRow(row.At(i), words.Contiguous(index), n, partial);
            return;
        }
        for (int k = 0; k < n; ++k) {
            Pixel* d = row.At(i + k);
            const uint32_t S = words[index + size_t(k)];
            *d = Pixel(isOpaque ? opaque(S) : partial(uint32_t(*d), S));
        }
    });
}

template <typename Words>
void RunsWhite(const SurfaceView& view, const BlitSource& s, const BlitPlace& p, Words words, Loops loops)
{
    if (view.bitsPerPixel == 32) {
        auto opaque = [](uint32_t S) { return S; };
        auto partial = [](uint32_t D, uint32_t S) { return BlendWhite32(D, S); };
        // Straight rows of words going right: the whole row at once, each
        // pixel by its own kind, runs faster than walking its pieces (one
        // branch-free vector pass instead of a copy or a blend per piece).
        const size_t origin = size_t(p.source.mY) * size_t(s.width) + size_t(p.source.mX);
        uint32_t* const corner = RowOf<uint32_t>(view, p, 0).first;
        const ptrdiff_t pitch = view.pitch / 4;
        if (loops == Loops::Fastest && !p.mirrored && view.pitch % 4 == 0 &&
            StraightBands(words, origin, s.width, p.source.mWidth, p.source.mHeight,
                          [&](const uint32_t* from, ptrdiff_t stride, int j0, int rows) {
                              RunRect(corner + j0 * pitch, pitch, from, stride, p.source.mWidth, rows,
                                      [](uint32_t* d, const uint32_t* row, int n) { BlendWhite32ByKindRow(d, row, n); });
                              return true;
                          }))
            return;
        RunsLoop<uint32_t>(view, s, p, words, true, opaque, partial, loops);
        return;
    }
    // 16 bits: the green mask alone picks the spread loops.
    auto opaque = [](uint32_t S) { return S & 0xFFFF; };
    if (view.greenMask == 0x07E0) {
        RunsLoop<uint16_t>(view, s, p, words, true, opaque, [](uint32_t D, uint32_t S) {
            return Pack(((Spread<kSpread565>(D) * ((256 - (S >> 24)) >> 3)) >> 5) & kSpread565) + S;
        }, loops);
    } else if (view.greenMask == 0x03E0) {
        RunsLoop<uint16_t>(view, s, p, words, true, opaque, [](uint32_t D, uint32_t S) {
            return Pack(((Spread<kSpread555>(D) * ((256 - (S >> 24)) >> 3)) >> 5) & kSpread555) + S;
        }, loops);
    } else {
        const Generic16 f{view.redMask, view.greenMask, view.blueMask};
        RunsLoop<uint16_t>(view, s, p, words, true, opaque,
                           [f](uint32_t D, uint32_t S) { return KeepAndAddWord(f, D, S); }, loops);
    }
}

template <typename Words>
void RunsTinted(const SurfaceView& view, const BlitSource& s, const BlitPlace& p, Words words, const Color& c,
                Loops loops)
{
    const TintTerms tint(c);
    const uint32_t cr = tint.cr, cg = tint.cg, cb = tint.cb;
    const bool grey = cr == cg && cg == cb;
    const bool opaquePieces = tint.ca == 255;
    auto keepOf = [tint](uint32_t S) { return tint.Keep(S); };
    if (view.bitsPerPixel == 16 && grey && (view.greenMask == 0x07E0 || view.greenMask == 0x03E0)) {
        const uint32_t k = cr >> 3;
        auto run = [&](auto spreadMask) {
            constexpr uint32_t K = decltype(spreadMask)::value;
            RunsLoop<uint16_t>(view, s, p, words, opaquePieces,
                               [k](uint32_t S) { return Pack((Spread<K>(S) * k >> 5) & K); },
                               [k, keepOf](uint32_t D, uint32_t S) {
                                   return Pack(((Spread<K>(D) * (keepOf(S) >> 3) + Spread<K>(S) * k) >> 5) & K);
                               },
                               loops);
        };
        if (view.greenMask == 0x07E0)
            run(std::integral_constant<uint32_t, kSpread565>{});
        else
            run(std::integral_constant<uint32_t, kSpread555>{});
        return;
    }
    if (view.bitsPerPixel == 32 && grey) {
        RunsLoop<uint32_t>(view, s, p, words, opaquePieces,
                           [cr](uint32_t S) {
                               return (((S & 0xFF00FF) * cr >> 8) & 0xFF00FF) + (((S & 0xFF00) * cr >> 8) & 0xFF00);
                           },
                           [cr, keepOf](uint32_t D, uint32_t S) {
                               const uint32_t keep = keepOf(S);
                               return ((((D & 0xFF00FF) * keep + (S & 0xFF00FF) * cr) >> 8) & 0xFF00FF) +
                                      ((((D & 0xFF00) * keep + (S & 0xFF00) * cr) >> 8) & 0xFF00);
                           },
                           loops);
        return;
    }
    // Any other colour or mask: the surface's own masks, channel by channel.
    auto generic = [&](auto format) {
        using Pixel = typename decltype(format)::Pixel;
        RunsLoop<Pixel>(view, s, p, words, opaquePieces,
                        [=](uint32_t S) { return TintBlend(format, 0, S, 0, cr, cg, cb); },
                        [=](uint32_t D, uint32_t S) { return TintBlend(format, D, S, keepOf(S), cr, cg, cb); },
                        loops);
    };
    WithLoops(view, loops, generic);
}

// The run route on 32 bits by the whole-rectangle kernels, each pixel by
// its own kind, where they serve the part: straight words (direct, or a
// palette's looked up) going right, untinted at any width; tinted (grey, or any colour on the two
// byte layouts) below a few hundred pixels, as text and small sprites are,
// or at any width under a translucent colour (a pulsing glow): longer rows
// under an opaque colour keep the run walk, whose opaque pieces take the
// cheaper rule. False, having drawn nothing, where they do not.
bool RunsRect32(const SurfaceView& view, const BlitSource& s, const BlitPlace& p, const Color& clamped)
{
    constexpr int kRectRow = 256;
    if (view.bitsPerPixel != 32 || p.mirrored || view.pitch <= 0 || view.pitch % 4 != 0)
        return false;
    uint32_t* const corner = RowOf<uint32_t>(view, p, 0).first;
    const ptrdiff_t pitch = view.pitch / 4;
    const size_t origin = size_t(p.source.mY) * size_t(s.width) + size_t(p.source.mX);
    const int w = p.source.mWidth, h = p.source.mHeight;
    const TintTerms tint(clamped);
    const bool white = clamped == WhiteColor, grey = tint.cr == tint.cg && tint.cg == tint.cb;
    const bool rgb = view.redMask == 0xFF0000 && view.blueMask == 0xFF;
    const bool bgr = view.redMask == 0xFF && view.blueMask == 0xFF0000;
    // Under a colour alpha below 255 every visible pixel is partial: long
    // rows have no opaque pieces for the walk to take cheaply.
    if (!white && ((w >= kRectRow && tint.ca == 255) || (!grey && !(view.greenMask == 0xFF00 && (rgb || bgr)))))
        return false;
    // A palette's words are looked up a band at a time.
    auto band = [&](const uint32_t* from, ptrdiff_t stride, int j0, int rows) {
        uint32_t* dst = corner + j0 * pitch;
        if (white)
            return BlendWhite32Rect(dst, pitch, from, stride, w, rows);
        if (grey)
            return TintGrey32Rect(dst, pitch, from, stride, w, rows, tint.cr, tint.ca);
        return TintColour32Rect(dst, pitch, from, stride, w, rows, rgb ? tint.cb : tint.cr, tint.cg,
                                rgb ? tint.cr : tint.cb, tint.ca);
    };
    return WithDisplayWords(s, [&](auto words) { return StraightBands(words, origin, s.width, w, h, band); });
}

} // namespace

void SurfaceBlitRuns(const SurfaceView& view, const BlitSource& source, const BlitPlace& place, const Color& color,
                     Loops loops)
{
    if ((view.bitsPerPixel != 16 && view.bitsPerPixel != 32) || !source.display || !source.runs)
        return;
    BlitPlace p = place;
    if (!ClipPlace(p, view.width, view.height, source.width, source.height))
        return;
    const Color c = Clamped(color);
    if (loops == Loops::Fastest && RunsRect32(view, source, p, c))
        return;
    WithDisplayWords(source, [&](auto words) {
        if (c == WhiteColor)
            RunsWhite(view, source, p, words, loops);
        else
            RunsTinted(view, source, p, words, c, loops);
    });
}

void SurfaceBlitRunParts(const SurfaceView& view, const BlitSource& source, const BlitPlace* parts, int count,
                         const Rect& clip, const Color& color)
{
    if ((view.bitsPerPixel != 16 && view.bitsPerPixel != 32) || !source.display || !source.runs)
        return;
    const Color c = Clamped(color);
    for (int i = 0; i < count; ++i) {
        BlitPlace p;
        if (!ClipPart(parts[i], clip, p, view.width, view.height, source.width, source.height))
            continue;
        if (!RunsRect32(view, source, p, c))
            SurfaceBlitRuns(view, source, p, color);
    }
}

void SurfaceBlitCopy(const SurfaceView& view, const BlitSource& source, const BlitPlace& place, bool keyed)
{
    if ((view.bitsPerPixel != 16 && view.bitsPerPixel != 32) || !source.display)
        return;
    BlitPlace p = place;
    if (!ClipPlace(p, view.width, view.height, source.width, source.height))
        return;
#if defined(__x86_64__) || defined(__i386__)
    if (keyed && view.bitsPerPixel == 32 && KeyedRows32(view, source, p))
        return;
#endif
    auto copy = [&](auto pixelTag, auto words) {
        using Pixel = decltype(pixelTag);
        WalkPixels(source, p, [&](int j, size_t index, int w) {
            const DestRow<Pixel> row = RowOf<Pixel>(view, p, j);
            if (row.step == 1 && words.Contiguous(index)) {
                // Straight rows: a plain copy, or a vector select of the words to keep.
                const uint32_t* from = words.Contiguous(index);
                if (!keyed && sizeof(Pixel) == 4)
                    std::memcpy(row.first, from, size_t(w) * 4);
                else if (!keyed)
                    MapRow(row.first, from, w, [](uint32_t, uint32_t S) { return S; });
                else
                    MapRow(row.first, from, w, [](uint32_t D, uint32_t S) { return (S >> 24) != 0 ? S : D; });
                return;
            }
            for (int i = 0; i < w; ++i) {
                const uint32_t S = words[index + size_t(i)];
                if (!keyed || (S >> 24) != 0)
                    *row.At(i) = Pixel(S);
            }
        });
    };
    WithDisplayWords(source, [&](auto words) {
        if (view.bitsPerPixel == 32)
            copy(uint32_t{}, words);
        else
            copy(uint16_t{}, words);
    });
}

void SurfaceBlitDynamic(const SurfaceView& view, const BlitSource& source, const BlitPlace& place,
                        bool channelOrdered, Loops loops)
{
    if ((view.bitsPerPixel != 16 && view.bitsPerPixel != 32) || !(source.pixels || (source.palette && source.indices)))
        return;
    BlitPlace p = place;
    if (!ClipPlace(p, view.width, view.height, source.width, source.height))
        return;
    auto loop = [&](auto pixelTag, auto words, auto blend) {
        using Pixel = decltype(pixelTag);
        WalkPixels(source, p, [&](int j, size_t index, int w) {
            const DestRow<Pixel> row = RowOf<Pixel>(view, p, j);
            if (loops == Loops::Fastest && row.step == 1 && words.Contiguous(index)) {
                MapRow(row.first, words.Contiguous(index), w, blend);
                return;
            }
            for (int i = 0; i < w; ++i) {
                Pixel* d = row.At(i);
                *d = Pixel(blend(uint32_t(*d), words[index + size_t(i)]));
            }
        });
    };
    // Per channel with rounding, for any masks.
    auto byChannel = [](auto format, bool premultiplyFirst) {
        return [format, premultiplyFirst](uint32_t D, uint32_t P) {
            const uint32_t a = P >> 24;
            auto part = [&](uint32_t pc, uint32_t M) {
                const uint32_t source = premultiplyFirst ? ((pc * a) >> 8) * M : (pc * a * M) >> 8;
                return ((source + (D & M) * (256 - a) + (M >> 1)) >> 8) & M;
            };
            return part((P >> 16) & 0xFF, format.R()) + part((P >> 8) & 0xFF, format.G()) +
                   part(P & 0xFF, format.B());
        };
    };
    WithColourWords(source, [&](auto words) {
        if (view.bitsPerPixel == 16) {
            if (channelOrdered && view.greenMask == 0x07E0) {
                loop(uint16_t{}, words, [](uint32_t D, uint32_t P) {
                    const uint32_t a5 = P >> 27;
                    const uint32_t Q = SpreadColour565(P);
                    const uint32_t E = Spread<kSpread565>(D);
                    return Pack(((((Q - E) * a5) >> 5) + E) & kSpread565);
                });
            } else if (channelOrdered && view.greenMask == 0x03E0) {
                loop(uint16_t{}, words, [](uint32_t D, uint32_t P) {
                    const uint32_t a5 = P >> 27;
                    const uint32_t Q = SpreadColour555(P);
                    const uint32_t E = Spread<kSpread555>(D);
                    return Pack(((((Q - E) * a5) >> 5) + E) & kSpread555);
                });
            } else {
                WithLoops(view, loops, [&](auto format) { loop(uint16_t{}, words, byChannel(format, false)); });
            }
            return;
        }
        if (channelOrdered) {
            loop(uint32_t{}, words, [](uint32_t D, uint32_t P) {
                const uint32_t a = P >> 24;
                return ((((((P & 0xFF00FF) - (D & 0xFF00FF)) * a) >> 8) + (D & 0xFF00FF)) & 0xFF00FF) |
                       ((((((P & 0xFF00) - (D & 0xFF00)) * a) >> 8) + (D & 0xFF00)) & 0xFF00);
            });
        } else {
            WithLoops(view, loops, [&](auto format) { loop(uint32_t{}, words, byChannel(format, true)); });
        }
    });
}

void SurfaceBlitAdditive(const SurfaceView& view, const DisplayChannels& channels, const BlitSource& source,
                         const BlitPlace& place, const Color& color, Loops loops)
{
    if (!source.display || !source.runs || !ChannelsFit(view, channels))
        return;
    BlitPlace p = place;
    if (!ClipPlace(p, view.width, view.height, source.width, source.height))
        return;
    const Color c = Clamped(color);
    const bool white = c == WhiteColor;
    const ChannelInfo& R = channels.red;
    const ChannelInfo& G = channels.green;
    const ChannelInfo& B = channels.blue;
    // Clamp tables that are plain minimums vectorise as such.
    auto plainTable = [](const ChannelInfo& info) {
        return info.plain || IsPlainClamp(info.clamp, info.clampSize, (1 << info.bits) - 1);
    };
    const bool plain = loops == Loops::Fastest && plainTable(R) && plainTable(G) && plainTable(B);
    auto loop = [&](auto format, auto words) {
        using Pixel = typename decltype(format)::Pixel;
        const AdditiveSum<decltype(format)> sum{format, channels, white, TintTerms(c)};
        WalkRuns(source, p, [&](int j, size_t index, int i, int n) {
            if ((words[index] & 0xFFFFFF) == 0)
                return; // black: nothing to add
            const DestRow<Pixel> row = RowOf<Pixel>(view, p, j);
            if (plain && row.step == 1 && words.Contiguous(index)) {
                MapRow(row.At(i), words.Contiguous(index), n,
                       [&](uint32_t D, uint32_t S) { return sum(D, S, ByMinimum{}); });
                return;
            }
            for (int k = 0; k < n; ++k) {
                Pixel* d = row.At(i + k);
                *d = Pixel(sum(*d, words[index + size_t(k)], ByTable{}));
            }
        });
    };
    WithDisplayWords(source, [&](auto words) {
        const bool rgb = view.redMask == 0xFF0000 && view.blueMask == 0xFF;
        const bool bgr = view.redMask == 0xFF && view.blueMask == 0xFF0000;
        if (plain && view.bitsPerPixel == 32 && R.bits == 8 && G.bits == 8 && B.bits == 8 &&
            view.greenMask == 0xFF00 && (rgb || bgr)) {
            // Each channel a saturating byte sum (of the channel scaled by
            // the tint first, when tinted), the top byte cleared. The runs
            // only tell black words from the others, which the words tell
            // themselves: straight rows go as one rectangle, with no walk
            // of the run table. Long rows are cut to the stretch between
            // their first and last lit words, so that a picture's clear
            // sides are not read at all.
            constexpr int kSpannedRow = 256;
            const size_t origin = size_t(p.source.mY) * size_t(source.width) + size_t(p.source.mX);
            const int32_t* spans = source.rowSpans && p.source.mWidth >= kSpannedRow
                                       ? source.rowSpans + 2 * ptrdiff_t(p.source.mY)
                                       : nullptr;
            if (!p.mirrored && words.Contiguous(origin) && view.pitch > 0 && view.pitch % 4 == 0) {
                uint32_t* const corner = reinterpret_cast<uint32_t*>(view.Row(p.y)) + p.x;
                const ptrdiff_t pitch = view.pitch / 4;
                const TintTerms tint(c);
                const bool drawn =
                    white ? AddLit32Rect(corner, pitch, words.Contiguous(origin), source.width, p.source.mWidth,
                                         p.source.mHeight, spans, p.source.mX)
                          : AddLitTinted32Rect(corner, pitch, words.Contiguous(origin), source.width, p.source.mWidth,
                                               p.source.mHeight, rgb ? tint.cb : tint.cr, tint.cg,
                                               rgb ? tint.cr : tint.cb, spans, p.source.mX);
                if (drawn)
                    return;
            }
            if (white) {
                WalkRuns(source, p, [&](int j, size_t index, int i, int n) {
                    if ((words[index] & 0xFFFFFF) == 0)
                        return;
                    const DestRow<uint32_t> row = RowOf<uint32_t>(view, p, j);
                    if (row.step == 1 && words.Contiguous(index)) {
                        SaturatingAdd32Row(row.At(i), words.Contiguous(index), n);
                        return;
                    }
                    for (int k = 0; k < n; ++k)
                        *row.At(i + k) = SaturatingAdd32(*row.At(i + k), words[index + size_t(k)]);
                });
                return;
            }
        }
        WithLoops(view, loops, [&](auto format) { loop(format, words); });
    });
}

} // namespace Jorl::Draw
