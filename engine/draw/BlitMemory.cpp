// The blit onto a memory image's pixels: onto an opaque picture over the
// alpha runs, compositing with the destination's alpha, colourised, and
// additive.
#include <cstring>

#include "engine/draw/RowKernels.h"
#include "engine/draw/BlitWalk.h"

namespace Jorl::Draw {

using namespace detail;

namespace {

// a x 255 / t for 1 <= a <= t <= 255 as a multiply by a rounded-up
// reciprocal: with 24 fraction bits the error stays below one part in
// 2^24 / (255 x 255), so the quotient is exact (the tests try every pair).
struct Reciprocals {
    uint32_t of[256];
    Reciprocals()
    {
        of[0] = 0;
        for (uint32_t t = 1; t < 256; ++t)
            of[t] = ((1u << 24) + t - 1) / t;
    }
};

const Reciprocals& TheReciprocals()
{
    static const Reciprocals table;
    return table;
}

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
// destination's alpha, then the route's own channel mix.
template <typename Q, typename Words, typename Mix>
void CompositeLoop(const MemoryView& view, const BlitSource& s, const BlitPlace& p, Words words, Mix&& mix)
{
    WalkPixels(s, p, [&](int j, size_t index, int w) {
        uint32_t* dst = view.Row(p.y + j) + p.x;
        for (int i = 0; i < w; ++i) {
            const uint32_t P = words[index + size_t(i)];
            const uint32_t a = mix.Weight(P);
            if (a == 0)
                continue;
            const uint32_t D = dst[i];
            uint32_t weight;
            const uint32_t A = NewAlphaAndWeight<Q>(D >> 24, a, weight);
            dst[i] = (A << 24) | mix.Channels(D, P, weight);
        }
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

template <typename Q>
struct TintMix {
    uint32_t r, g, b, ca;
    bool grey;
    uint32_t Weight(uint32_t P) const { return Q::By255((P >> 24) * ca); }
    uint32_t Channels(uint32_t D, uint32_t P, uint32_t w) const
    {
        if (grey) {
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

uint32_t CompositeWeight(uint32_t a, uint32_t t)
{
    return (a * 255 * uint64_t(TheReciprocals().of[t & 0xFF])) >> 24;
}

void MemoryBlitRuns(const MemoryView& view, const BlitSource& source, const BlitPlace& place, Loops loops)
{
    BlitPlace p = place;
    p.mirrored = false;
    if (!source.runs || !Usable(view, source, p))
        return;
    WithColourWords(source, [&](auto words) {
        WalkRuns(source, p, [&](int j, size_t index, int i, int n) {
            const uint32_t a = words[index] >> 24;
            if (a == 0)
                return;
            uint32_t* dst = view.Row(p.y + j) + p.x + i;
            const uint32_t* src = words.Contiguous(index);
            if (a == 255) {
                if (src && loops == Loops::Fastest) {
                    std::memcpy(dst, src, size_t(n) * 4);
                } else {
                    for (int k = 0; k < n; ++k)
                        dst[k] = words[index + size_t(k)];
                }
                return;
            }
            if (src && loops == Loops::Fastest) {
                BlendOverOpaqueRow(dst, src, n);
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
            CompositeLoop<Quotients<true>>(view, source, p, words, WhiteMix{});
        else
            CompositeLoop<Quotients<false>>(view, source, p, words, WhiteMix{});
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
    WithColourWords(source, [&](auto words) {
        if (loops == Loops::Reference)
            CompositeLoop<Quotients<true>>(view, source, p, words,
                                           TintMix<Quotients<true>>{uint32_t(c.mRed), uint32_t(c.mGreen),
                                                                    uint32_t(c.mBlue), uint32_t(c.mAlpha), grey});
        else
            CompositeLoop<Quotients<false>>(view, source, p, words,
                                            TintMix<Quotients<false>>{uint32_t(c.mRed), uint32_t(c.mGreen),
                                                                      uint32_t(c.mBlue), uint32_t(c.mAlpha), grey});
    });
}

void MemoryBlitAdditive(const MemoryView& view, const uint8_t* clamp, const BlitSource& source,
                        const BlitPlace& place, const Color& color, bool sourceHasAlpha, Loops)
{
    BlitPlace p = place;
    p.mirrored = false;
    if (!clamp || !Usable(view, source, p))
        return;
    const Color c = Clamped(color);
    const uint32_t ca = uint32_t(c.mAlpha);
    const bool white = c == WhiteColor;
    const uint32_t cr = white ? 256 : uint32_t(c.mRed) * ca / 255;
    const uint32_t cg = white ? 256 : uint32_t(c.mGreen) * ca / 255;
    const uint32_t cb = white ? 256 : uint32_t(c.mBlue) * ca / 255;
    // Untinted, the channel is added whole; a weight of 256 then changes nothing.
    auto scaled = [&](uint32_t v, uint32_t factor, uint32_t a) {
        if (!white)
            v = (v * factor) >> 8;
        return sourceHasAlpha ? (v * a) >> 8 : v;
    };
    WithColourWords(source, [&](auto words) {
        WalkPixels(source, p, [&](int j, size_t index, int w) {
            uint32_t* dst = view.Row(p.y + j) + p.x;
            for (int i = 0; i < w; ++i) {
                const uint32_t P = words[index + size_t(i)], D = dst[i], a = P >> 24;
                const uint32_t red = clamp[((D & 0xFF0000) + scaled(P & 0xFF0000, cr, a)) >> 16];
                const uint32_t green = clamp[((D & 0xFF00) + scaled(P & 0xFF00, cg, a)) >> 8];
                const uint32_t blue = clamp[scaled(P & 0xFF, cb, a) + (D & 0xFF)];
                dst[i] = (D & 0xFF000000) | (red << 16) | (green << 8) | blue;
            }
        });
    });
}

} // namespace Jorl::Draw
