// The blit onto a locked display surface: run-length, copy, dynamic and
// additive routes, plain and mirrored.
#include <cstring>

#include "engine/draw/Simd.h"

#include "engine/draw/RowKernels.h"
#include "engine/draw/BlitWalk.h"

namespace Jorl::Draw {

using namespace detail;

namespace {

template <typename Pixel>
DestRow<Pixel> RowOf(const SurfaceView& view, const BlitPlace& p, int j)
{
    Pixel* base = reinterpret_cast<Pixel*>(view.Row(p.y + j));
    return p.mirrored ? DestRow<Pixel>{base + p.x + p.source.mWidth - 1, -1} : DestRow<Pixel>{base + p.x, 1};
}

// Rows up to this width are blended whole rather than piece by piece.
constexpr int kShortRow = 64;

constexpr uint32_t kSpread565 = 0x07E0F81F;
constexpr uint32_t kSpread555 = 0x03E07C1F;

template <uint32_t K>
uint32_t Spread(uint32_t x)
{
    return ((x & 0xFFFF) | (x << 16)) & K;
}

inline uint32_t Pack(uint32_t t)
{
    return (t >> 16) | t;
}

// A piece's formula over a straight row, as a plain loop the compiler
// vectorises: once for AVX2, once for the base instruction set. Integer
// lanes give exactly the scalar result.
template <typename Pixel, typename Op>
__attribute__((target("avx2"))) void MapRowAvx2(Pixel* d, const uint32_t* s, int n, const Op& op)
{
    for (int i = 0; i < n; ++i)
        d[i] = Pixel(op(uint32_t(d[i]), s[i]));
}

template <typename Pixel, typename Op>
void MapRowBase(Pixel* d, const uint32_t* s, int n, const Op& op)
{
    for (int i = 0; i < n; ++i)
        d[i] = Pixel(op(uint32_t(d[i]), s[i]));
}

template <typename Pixel, typename Op>
void MapRow(Pixel* d, const uint32_t* s, int n, const Op& op)
{
    if (SimdLevel() >= 2)
        MapRowAvx2(d, s, n, op);
    else
        MapRowBase(d, s, n, op);
}

// The run walk with the three kinds of piece: opaque pieces take
// opaque(S) per pixel, transparent pieces are skipped, partial pieces take
// partial(D, S). `opaquePieces` false makes every visible piece partial (a
// colour alpha below 255). `fastRow` may take a whole piece at once.
template <typename Pixel, typename Words, typename Opaque, typename Partial, typename FastPiece>
void RunsLoop(const SurfaceView& view, const BlitSource& s, const BlitPlace& p, Words words, bool opaquePieces,
              Opaque&& opaque, Partial&& partial, FastPiece&& fastPiece, Loops loops = Loops::Reference)
{
    WalkRuns(s, p, [&](int j, size_t index, int i, int n) {
        const uint32_t a = words[index] >> 24;
        if (a == 0)
            return;
        const DestRow<Pixel> row = RowOf<Pixel>(view, p, j);
        const bool isOpaque = a == 255 && opaquePieces;
        if (fastPiece(row, words, index, i, n, isOpaque))
            return;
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

struct NoFastPiece {
    template <typename Row, typename Words>
    bool operator()(const Row&, const Words&, size_t, int, int, bool) const
    {
        return false;
    }
};

// Sum over the channels of (((D & M) x (256 - a) + (S & M) x c) >> 8) & M:
// the colourised blend with each channel's own colour.
template <typename Format>
uint32_t TintBlend(Format f, uint32_t D, uint32_t S, uint32_t keep, uint32_t cr, uint32_t cg, uint32_t cb)
{
    return ((((D & f.R()) * keep + (S & f.R()) * cr) >> 8) & f.R()) +
           ((((D & f.G()) * keep + (S & f.G()) * cg) >> 8) & f.G()) +
           ((((D & f.B()) * keep + (S & f.B()) * cb) >> 8) & f.B());
}

template <typename Words>
void RunsWhite(const SurfaceView& view, const BlitSource& s, const BlitPlace& p, Words words, Loops loops)
{
    if (view.bitsPerPixel == 32) {
        auto opaque = [](uint32_t S) { return S; };
        auto partial = [](uint32_t D, uint32_t S) { return BlendWhite32(D, S); };
        if (loops == Loops::Reference) {
            RunsLoop<uint32_t>(view, s, p, words, true, opaque, partial, NoFastPiece{});
            return;
        }
        // Short rows of straight words going right: the whole row at once,
        // each pixel by its own kind, costs less than walking its pieces.
        if (!p.mirrored && p.source.mWidth <= kShortRow && words.Contiguous(0)) {
            for (int j = 0; j < p.source.mHeight; ++j) {
                const size_t index = size_t(p.source.mY + j) * size_t(s.width) + size_t(p.source.mX);
                BlendWhite32ByKindRow(RowOf<uint32_t>(view, p, j).first, words.Contiguous(index), p.source.mWidth);
            }
            return;
        }
        // Straight runs of words onto a row going right: whole pieces at once.
        RunsLoop<uint32_t>(view, s, p, words, true, opaque, partial,
                           [](const DestRow<uint32_t>& row, const Words& w, size_t index, int i, int n, bool isOpaque) {
                               const uint32_t* src = w.Contiguous(index);
                               if (!src || row.step != 1)
                                   return false;
                               uint32_t* dst = row.At(i);
                               if (isOpaque)
                                   std::memcpy(dst, src, size_t(n) * 4);
                               else
                                   BlendWhite32Row(dst, src, n);
                               return true;
                           });
        return;
    }
    // 16 bits: the green mask alone picks the spread loops.
    auto opaque = [](uint32_t S) { return S & 0xFFFF; };
    if (view.greenMask == 0x07E0) {
        RunsLoop<uint16_t>(view, s, p, words, true, opaque, [](uint32_t D, uint32_t S) {
            return Pack(((Spread<kSpread565>(D) * ((256 - (S >> 24)) >> 3)) >> 5) & kSpread565) + S;
        }, NoFastPiece{}, loops);
    } else if (view.greenMask == 0x03E0) {
        RunsLoop<uint16_t>(view, s, p, words, true, opaque, [](uint32_t D, uint32_t S) {
            return Pack(((Spread<kSpread555>(D) * ((256 - (S >> 24)) >> 3)) >> 5) & kSpread555) + S;
        }, NoFastPiece{}, loops);
    } else {
        const Generic16 f{view.redMask, view.greenMask, view.blueMask};
        RunsLoop<uint16_t>(view, s, p, words, true, opaque, [f](uint32_t D, uint32_t S) {
            const uint32_t keep = 256 - (S >> 24);
            return (((D & f.R()) * keep >> 8) & f.R()) + (((D & f.G()) * keep >> 8) & f.G()) +
                   (((D & f.B()) * keep >> 8) & f.B()) + S;
        }, NoFastPiece{}, loops);
    }
}

template <typename Words>
void RunsTinted(const SurfaceView& view, const BlitSource& s, const BlitPlace& p, Words words, const Color& c,
                Loops loops)
{
    const uint32_t ca = uint32_t(c.mAlpha);
    const uint32_t cr = uint32_t(c.mRed) * ca / 255, cg = uint32_t(c.mGreen) * ca / 255,
                   cb = uint32_t(c.mBlue) * ca / 255;
    const bool grey = cr == cg && cg == cb;
    const bool opaquePieces = ca == 255;
    auto keepOf = [ca](uint32_t S) { return 256 - DivideBy255((S >> 24) * ca); };
    if (view.bitsPerPixel == 16 && grey && (view.greenMask == 0x07E0 || view.greenMask == 0x03E0)) {
        const uint32_t k = cr >> 3;
        auto run = [&](auto spreadMask) {
            constexpr uint32_t K = decltype(spreadMask)::value;
            RunsLoop<uint16_t>(view, s, p, words, opaquePieces,
                               [k](uint32_t S) { return Pack((Spread<K>(S) * k >> 5) & K); },
                               [k, keepOf](uint32_t D, uint32_t S) {
                                   return Pack(((Spread<K>(D) * (keepOf(S) >> 3) + Spread<K>(S) * k) >> 5) & K);
                               },
                               NoFastPiece{}, loops);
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
                           NoFastPiece{}, loops);
        return;
    }
    // Any other colour or mask: the surface's own masks, channel by channel.
    auto generic = [&](auto format) {
        using Pixel = typename decltype(format)::Pixel;
        RunsLoop<Pixel>(view, s, p, words, opaquePieces,
                        [=](uint32_t S) { return TintBlend(format, 0, S, 0, cr, cg, cb); },
                        [=](uint32_t D, uint32_t S) { return TintBlend(format, D, S, keepOf(S), cr, cg, cb); },
                        NoFastPiece{}, loops);
    };
    WithLoops(view, loops, generic);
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
    WithDisplayWords(source, [&](auto words) {
        if (c == WhiteColor)
            RunsWhite(view, source, p, words, loops);
        else
            RunsTinted(view, source, p, words, c, loops);
    });
}

void SurfaceBlitCopy(const SurfaceView& view, const BlitSource& source, const BlitPlace& place, bool keyed)
{
    if ((view.bitsPerPixel != 16 && view.bitsPerPixel != 32) || !source.display)
        return;
    BlitPlace p = place;
    if (!ClipPlace(p, view.width, view.height, source.width, source.height))
        return;
    auto copy = [&](auto pixelTag, auto words) {
        using Pixel = decltype(pixelTag);
        WalkPixels(source, p, [&](int j, size_t index, int w) {
            const DestRow<Pixel> row = RowOf<Pixel>(view, p, j);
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
                    const uint32_t Q = ((P & 0xFC00) << 11) + ((P >> 8) & 0xF800) + ((P >> 3) & 0x1F);
                    const uint32_t E = Spread<kSpread565>(D);
                    return Pack(((((Q - E) * a5) >> 5) + E) & kSpread565);
                });
            } else if (channelOrdered && view.greenMask == 0x03E0) {
                loop(uint16_t{}, words, [](uint32_t D, uint32_t P) {
                    const uint32_t a5 = P >> 27;
                    const uint32_t Q = ((P & 0xF800) << 10) + ((P >> 9) & 0x7C00) + ((P >> 3) & 0x1F);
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
    const uint32_t ca = uint32_t(c.mAlpha);
    const uint32_t cr = uint32_t(c.mRed) * ca / 255, cg = uint32_t(c.mGreen) * ca / 255,
                   cb = uint32_t(c.mBlue) * ca / 255;
    const bool white = c == WhiteColor;
    const ChannelInfo& R = channels.red;
    const ChannelInfo& G = channels.green;
    const ChannelInfo& B = channels.blue;
    auto loop = [&](auto format, auto words) {
        using Pixel = typename decltype(format)::Pixel;
        auto channel = [&](uint32_t D, uint32_t S, uint32_t M, const ChannelInfo& info, uint32_t cc) {
            const uint32_t v = white ? ((D & M) + (S & M)) >> info.shift
                                     : ((D & M) >> info.shift) + ((((S & M) >> info.shift) * cc) >> 8);
            return uint32_t(info.clamp[v]) << info.shift;
        };
        WalkRuns(source, p, [&](int j, size_t index, int i, int n) {
            if ((words[index] & 0xFFFFFF) == 0)
                return; // black: nothing to add
            const DestRow<Pixel> row = RowOf<Pixel>(view, p, j);
            for (int k = 0; k < n; ++k) {
                Pixel* d = row.At(i + k);
                const uint32_t D = *d, S = words[index + size_t(k)];
                *d = Pixel(channel(D, S, format.R(), R, cr) | channel(D, S, format.G(), G, cg) |
                           channel(D, S, format.B(), B, cb));
            }
        });
    };
    WithDisplayWords(source, [&](auto words) { WithLoops(view, loops, [&](auto format) { loop(format, words); }); });
}

} // namespace Jorl::Draw
