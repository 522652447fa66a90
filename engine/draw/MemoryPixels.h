#pragma once
// Per-pixel rules of drawing a source word onto a memory pixel, shared by
// every loop that draws onto memory images (plain and stretched blits):
// compositing with the destination's own alpha, untinted or tinted, and
// the saturating additive sum. Each rule is branch-free so that straight
// rows vectorise.
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/draw/Blit.h"
#include "engine/draw/BlitWalk.h"
#include "engine/draw/RowKernels.h"

namespace Jorl::Draw::detail {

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

// Both rules that composite: a pixel's weight a (0 leaves it), the
// destination's alpha, then the rule's own channel mix. Without branches,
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

// The same over an opaque pixel: the new alpha is 255 and the weight the
// pixel's own, so no quotient is needed and the result is the same.
template <typename Mix>
uint32_t CompositeOverOpaque(uint32_t D, uint32_t P, const Mix& mix)
{
    const uint32_t a = mix.Weight(P);
    const uint32_t out = 0xFF000000u | mix.Channels(D, P, a);
    const uint32_t keep = uint32_t(a == 0) * 0xFFFFFFFFu;
    return (D & keep) | (out & ~keep);
}

// The same over a clear pixel: the new alpha is the pixel's weight and the
// mixing weight 255 (a x 255 / a), so no quotient is needed either.
template <typename Mix>
uint32_t CompositeOverClear(uint32_t D, uint32_t P, const Mix& mix)
{
    const uint32_t a = mix.Weight(P);
    const uint32_t out = (a << 24) | mix.Channels(D, P, 255);
    const uint32_t keep = uint32_t(a == 0) * 0xFFFFFFFFu;
    return (D & keep) | (out & ~keep);
}

// A straight row composited, vectorised; a row of opaque pixels (most
// pictures drawn on) or of clear ones (a picture being made) takes a form
// without quotients.
template <typename Q, typename Mix>
void CompositeRow(uint32_t* dst, const uint32_t* src, int n, const Mix& mix)
{
    if (AllOpaque(dst, n))
        MapRow(dst, src, n, [&mix](uint32_t D, uint32_t P) { return CompositeOverOpaque(D, P, mix); });
    else if (AllClear(dst, n))
        MapRow(dst, src, n, [&mix](uint32_t D, uint32_t P) { return CompositeOverClear(D, P, mix); });
    else
        MapRow(dst, src, n, [&mix](uint32_t D, uint32_t P) { return Composite<Q>(D, P, mix); });
}

struct WhiteMix {
    static uint32_t Weight(uint32_t P) { return P >> 24; }
    static uint32_t Channels(uint32_t D, uint32_t P, uint32_t w)
    {
        return (((((D & 0xFF00FF) * (256 - w)) >> 8) + (((P & 0xFF00FF) * w) >> 8)) & 0xFF00FF) |
               (((((D & 0xFF00) * (256 - w)) >> 8) + (((P & 0xFF00) * w) >> 8)) & 0xFF00);
    }
};

// Tinted: the weight is the pixel's alpha times the colour's, and each
// channel is scaled by the colour's.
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

// Calls fn(quotients, mix) with the tinted mix of the colour: grey or not,
// quotients divided (the reference loops) or multiplied.
template <typename Fn>
void WithTintMix(const Color& clamped, Loops loops, Fn&& fn)
{
    const Color& c = clamped;
    const bool grey = c.mRed == c.mGreen && c.mGreen == c.mBlue;
    const uint32_t r = uint32_t(c.mRed), g = uint32_t(c.mGreen), b = uint32_t(c.mBlue), ca = uint32_t(c.mAlpha);
    auto run = [&](auto quotients, auto greyTag) {
        using Q = decltype(quotients);
        fn(quotients, TintMix<Q, decltype(greyTag)::value>{r, g, b, ca});
    };
    if (loops == Loops::Reference) {
        grey ? run(Quotients<true>{}, std::true_type{}) : run(Quotients<true>{}, std::false_type{});
    } else {
        grey ? run(Quotients<false>{}, std::true_type{}) : run(Quotients<false>{}, std::false_type{});
    }
}

// The saturating additive sum: each channel plus the pixel's, scaled by the
// colour (premultiplied by its alpha) and, with `weighByAlpha`, by the
// pixel's own alpha; the destination's alpha stays.
class AdditiveMix {
public:
    AdditiveMix(const Color& clamped, bool weighByAlpha)
    {
        const Color& c = clamped;
        const uint32_t ca = uint32_t(c.mAlpha);
        const bool white = c == WhiteColor;
        // A factor of 256 changes nothing: untinted, the channel is added whole,
        // and without the alpha flag the pixel's alpha is not consulted. The
        // products stay below 2^32 (a channel in place times 256).
        mRed = white ? 256 : uint32_t(c.mRed) * ca / 255;
        mGreen = white ? 256 : uint32_t(c.mGreen) * ca / 255;
        mBlue = white ? 256 : uint32_t(c.mBlue) * ca / 255;
        mAlphaMask = weighByAlpha ? 0xFF : 0;
        mNoAlpha = weighByAlpha ? 0 : 256;
    }

    // saturate(v) holds a channel sum (at most 510) to 255.
    template <typename Saturate>
    uint32_t operator()(uint32_t D, uint32_t P, Saturate&& saturate) const
    {
        const uint32_t a = P >> 24;
        const uint32_t red = saturate(((D & 0xFF0000) + Scaled(P & 0xFF0000, mRed, a)) >> 16);
        const uint32_t green = saturate(((D & 0xFF00) + Scaled(P & 0xFF00, mGreen, a)) >> 8);
        const uint32_t blue = saturate(Scaled(P & 0xFF, mBlue, a) + (D & 0xFF));
        return (D & 0xFF000000) | (red << 16) | (green << 8) | blue;
    }

private:
    uint32_t Scaled(uint32_t v, uint32_t factor, uint32_t a) const
    {
        return (((v * factor) >> 8) * ((a & mAlphaMask) | mNoAlpha)) >> 8;
    }

    uint32_t mRed, mGreen, mBlue, mAlphaMask, mNoAlpha;
};

// Whether the byte clamp table is min(i, 255): then a plain minimum, which
// vectorises where a look-up does not, stands for it.
inline bool IsPlainByteClamp(const uint8_t* clamp)
{
    // Against the table that is: the look comes with every blit.
    const uint8_t* plain = DefaultAdditiveClamp();
    return clamp == plain || std::memcmp(clamp, plain, 512) == 0;
}

} // namespace Jorl::Draw::detail
