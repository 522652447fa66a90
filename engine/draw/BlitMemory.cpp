// The blit onto a memory image's pixels: onto an opaque picture over the
// alpha runs, compositing with the destination's alpha, colourised, and
// additive.
#include <type_traits>

#include "engine/draw/RowKernels.h"
#include "engine/draw/BlitWalk.h"

namespace Jorl::Draw {

using namespace detail;

namespace {

// The compositing rule's integer quotients: divided as written, or by the
// exact multiplications.
template <bool Divide>
struct Quotients {
    static uint32_t By255(uint32_t x) { return Divide ? x / 255 : DivideBy255(x); }
    static uint32_t Weight(uint32_t a, uint32_t t) { return Divide ? a * 255 / t : CompositeWeight(a, t); }
};

template <typename Q>
uint32_t NewAlphaAndWeight(uint32_t dA, uint32_t a, uint32_t& w)
{
    const uint32_t A = Q::By255((255 - dA) * a) + dA;
    w = Q::Weight(a, A);
    return A;
}

// Both routes that composite: a pixel's weight a (0 leaves it), the
// destination's alpha, then the route's own channel mix. Without branches,
// so that straight rows vectorise.
template <typename Q, typename Mix>
uint32_t Composite(uint32_t D, uint32_t P, const Mix& mix)
{
    const uint32_t a = mix.Weight(P);
    uint32_t weight;
    // a = 0 would divide by a new alpha of 0 when the pixel is transparent:
    // it is computed with 1 and then not used.
    const uint32_t A = NewAlphaAndWeight<Q>(D >> 24, a | (a == 0), weight);
    const uint32_t out = (A << 24) | mix.Channels(D, P, weight);
    // Selected by mask: a branch here would keep the loop from vectorising.
    const uint32_t keep = uint32_t(a == 0) * 0xFFFFFFFFu;
    return (D & keep) | (out & ~keep);
}

template <typename Q, typename Words, typename Mix>
void CompositeLoop(const MemoryView& view, const BlitSource& s, const BlitPlace& p, Words words, const Mix& mix,
                   Loops loops)
{
    WalkPixels(s, p, [&](int j, size_t index, int w) {
        uint32_t* dst = view.Row(p.y + j) + p.x;
        if (loops == Loops::Fastest && words.Contiguous(index)) {
            MapRow(dst, words.Contiguous(index), w, [&mix](uint32_t D, uint32_t P) { return Composite<Q>(D, P, mix); });
            return;
        }
        for (int i = 0; i < w; ++i)
            dst[i] = Composite<Q>(dst[i], words[index + size_t(i)], mix);
    });
}

struct WhiteMix {
    static uint32_t Weight(uint32_t P) { return P >> 24; }
    static uint32_t Channels(uint32_t D, uint32_t P, uint32_t w)
    {
        return (((((D & 0xFF00FF) * (256 - w)) >> 8) + (((P & 0xFF00FF) * w) >> 8)) & 0xFF00FF) |
               (((((D & 0xFF00) * (256 - w)) >> 8) + (((P & 0xFF00) * w) >> 8)) & 0xFF00);
    }
};

template <typename Q, bool Grey>
struct TintMix {
    uint32_t r, g, b, ca;
    uint32_t Weight(uint32_t P) const { return Q::By255((P >> 24) * ca); }
    uint32_t Channels(uint32_t D, uint32_t P, uint32_t w) const
    {
        if constexpr (Grey) {
            const uint32_t rb = ((((D & 0xFF00FF) * (256 - w)) >> 8) + ((((((P & 0xFF00FF) * r) >> 8) & 0xFF00FF) * w) >> 8)) &
                                0xFF00FF;
            const uint32_t gg = ((((D & 0xFF00) * (256 - w)) >> 8) + (((P & 0xFF00) * r * w) >> 16)) & 0xFF00;
            return rb | gg;
        }
        const uint32_t bb = ((((D & 0xFF) * (256 - w)) >> 8) + (((P & 0xFF) * w * b) >> 16)) & 0xFF;
        const uint32_t gg = ((((D & 0xFF00) * (256 - w)) >> 8) + (((P & 0xFF00) * w * g) >> 16)) & 0xFF00;
        const uint32_t rr = ((((D & 0xFF0000) * (256 - w)) >> 8) + (((((P & 0xFF0000) * w) >> 8) * r) >> 8)) & 0xFF0000;
        return rr | gg | bb;
    }
};

bool Usable(const MemoryView& view, const BlitSource& s, BlitPlace& p)
{
    return view.pixels && (s.pixels || (s.palette && s.indices)) &&
           ClipPlace(p, view.width, view.height, s.width, s.height);
}

} // namespace

// A single-precision quotient of numbers below 2^16 is correctly rounded to
// within 2^-24 of itself, while a quotient by t <= 255 that is not whole is
// at least 1/255 from the next whole number: truncating it is exact (the
// tests try every pair). Unlike an integer division it vectorises.
uint32_t CompositeWeight(uint32_t a, uint32_t t)
{
    // Through int, whose conversions vectorise; every operand is below 2^16.
    return uint32_t(int(float(int(a * 255)) / float(int(t))));
}

void MemoryBlitRuns(const MemoryView& view, const BlitSource& source, const BlitPlace& place, Loops loops)
{
    BlitPlace p = place;
    p.mirrored = false;
    if (!source.runs || !Usable(view, source, p))
        return;
    WithColourWords(source, [&](auto words) {
        // Straight rows: the whole row by each pixel's kind in one vector
        // pass, which outruns the piece walk.
        if (loops == Loops::Fastest && words.Contiguous(0)) {
            for (int j = 0; j < p.source.mHeight; ++j) {
                const size_t index = size_t(p.source.mY + j) * size_t(source.width) + size_t(p.source.mX);
                MapRow(view.Row(p.y + j) + p.x, words.Contiguous(index), p.source.mWidth, [](uint32_t D, uint32_t P) {
                    const uint32_t a = P >> 24;
                    const uint32_t leave = uint32_t(a == 0) * 0xFFFFFFFFu, copy = uint32_t(a == 255) * 0xFFFFFFFFu;
                    const uint32_t blended = BlendOverOpaque(D, P);
                    return (D & leave) | (P & copy) | (blended & ~(leave | copy));
                });
            }
            return;
        }
        WalkRuns(source, p, [&](int j, size_t index, int i, int n) {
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

void MemoryBlitComposite(const MemoryView& view, const BlitSource& source, const BlitPlace& place, Loops loops)
{
    BlitPlace p = place;
    p.mirrored = false;
    if (!Usable(view, source, p))
        return;
    WithColourWords(source, [&](auto words) {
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
    const Color c = Clamped(color);
    const bool grey = c.mRed == c.mGreen && c.mGreen == c.mBlue;
    const uint32_t r = uint32_t(c.mRed), g = uint32_t(c.mGreen), b = uint32_t(c.mBlue), ca = uint32_t(c.mAlpha);
    WithColourWords(source, [&](auto words) {
        auto run = [&](auto quotients, auto greyTag) {
            using Q = decltype(quotients);
            CompositeLoop<Q>(view, source, p, words, TintMix<Q, decltype(greyTag)::value>{r, g, b, ca}, loops);
        };
        if (loops == Loops::Reference) {
            grey ? run(Quotients<true>{}, std::true_type{}) : run(Quotients<true>{}, std::false_type{});
        } else {
            grey ? run(Quotients<false>{}, std::true_type{}) : run(Quotients<false>{}, std::false_type{});
        }
    });
}

void MemoryBlitAdditive(const MemoryView& view, const uint8_t* clamp, const BlitSource& source,
                        const BlitPlace& place, const Color& color, bool sourceHasAlpha, Loops loops)
{
    BlitPlace p = place;
    p.mirrored = false;
    if (!clamp || !Usable(view, source, p))
        return;
    const Color c = Clamped(color);
    const uint32_t ca = uint32_t(c.mAlpha);
    const bool white = c == WhiteColor;
    // A factor of 256 changes nothing: untinted, the channel is added whole,
    // and without the alpha flag the pixel's alpha is not consulted. The
    // products stay below 2^32 (a channel in place times 256).
    const uint32_t cr = white ? 256 : uint32_t(c.mRed) * ca / 255;
    const uint32_t cg = white ? 256 : uint32_t(c.mGreen) * ca / 255;
    const uint32_t cb = white ? 256 : uint32_t(c.mBlue) * ca / 255;
    const uint32_t alphaMask = sourceHasAlpha ? 0xFF : 0, noAlpha = sourceHasAlpha ? 0 : 256;
    auto scaled = [=](uint32_t v, uint32_t factor, uint32_t a) {
        return (((v * factor) >> 8) * ((a & alphaMask) | noAlpha)) >> 8;
    };
    auto add = [&](uint32_t D, uint32_t P, auto&& saturate) {
        const uint32_t a = P >> 24;
        const uint32_t red = saturate(((D & 0xFF0000) + scaled(P & 0xFF0000, cr, a)) >> 16);
        const uint32_t green = saturate(((D & 0xFF00) + scaled(P & 0xFF00, cg, a)) >> 8);
        const uint32_t blue = saturate(scaled(P & 0xFF, cb, a) + (D & 0xFF));
        return (D & 0xFF000000) | (red << 16) | (green << 8) | blue;
    };
    // The usual table is a minimum, which vectorises where a look-up does not.
    bool plain = loops == Loops::Fastest;
    for (int i = 0; plain && i < 512; ++i)
        plain = clamp[i] == (i < 255 ? i : 255);
    WithColourWords(source, [&](auto words) {
        WalkPixels(source, p, [&](int j, size_t index, int w) {
            uint32_t* dst = view.Row(p.y + j) + p.x;
            if (plain && words.Contiguous(index)) {
                MapRow(dst, words.Contiguous(index), w, [&](uint32_t D, uint32_t P) {
                    return add(D, P, [](uint32_t v) { return v < 255 ? v : 255u; });
                });
                return;
            }
            for (int i = 0; i < w; ++i)
                dst[i] = add(dst[i], words[index + size_t(i)], [clamp](uint32_t v) { return uint32_t(clamp[v]); });
        });
    });
}

} // namespace Jorl::Draw
