#pragma once
// Per-pixel rules of drawing a premultiplied display-format word onto a
// surface pixel, shared by the surface loops (plain, mirrored and stretched
// blits): the spread form of 16-bit pixels, the tinted blend and the
// saturating additive sum, each over a destination format.
#include <cstdint>

#include "engine/draw/Blit.h"
#include "engine/draw/PixelFormats.h"

namespace Jorl::Draw::detail {

// A 16-bit pixel spread over a 32-bit word, green moved to the upper half
// and red and blue left in the lower, so that one multiplication weighs all
// three channels.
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

// A colour 0x00RRGGBB in the spread form of each layout: the top bits of
// each channel where Spread puts that channel.
inline uint32_t SpreadColour565(uint32_t c)
{
    return ((c & 0xFC00) << 11) + ((c >> 8) & 0xF800) + ((c >> 3) & 0x1F);
}
inline uint32_t SpreadColour555(uint32_t c)
{
    return ((c & 0xF800) << 10) + ((c >> 9) & 0x7C00) + ((c >> 3) & 0x1F);
}

// The untinted blend of a display word S whose alpha is a below 255: each
// channel of D weighted by 256 - a, plus the word.
template <typename Format>
uint32_t KeepAndAddWord(Format f, uint32_t D, uint32_t S)
{
    const uint32_t a = S >> 24;
    return KeepPart(D, f.R(), a, 0) + KeepPart(D, f.G(), a, 0) + KeepPart(D, f.B(), a, 0) + S;
}

// Sum over the channels of (((D & M) x keep + (S & M) x c) >> 8) & M: the
// tinted blend with each channel's own colour.
template <typename Format>
uint32_t TintBlend(Format f, uint32_t D, uint32_t S, uint32_t keep, uint32_t cr, uint32_t cg, uint32_t cb)
{
    return ((((D & f.R()) * keep + (S & f.R()) * cr) >> 8) & f.R()) +
           ((((D & f.G()) * keep + (S & f.G()) * cg) >> 8) & f.G()) +
           ((((D & f.B()) * keep + (S & f.B()) * cb) >> 8) & f.B());
}

// The colour's channels premultiplied by its alpha, as the tinted and
// additive surface rules weigh a word's channels.
struct TintTerms {
    uint32_t ca, cr, cg, cb;
    explicit TintTerms(const Color& clamped)
        : ca(uint32_t(clamped.mAlpha)), cr(uint32_t(clamped.mRed) * ca / 255),
          cg(uint32_t(clamped.mGreen) * ca / 255), cb(uint32_t(clamped.mBlue) * ca / 255)
    {
    }
    // 256 minus the word's alpha weighted by the colour's.
    uint32_t Keep(uint32_t S) const { return 256 - DivideBy255((S >> 24) * ca); }
};

// The saturating additive sum of a display word onto a pixel, channel by
// channel through the display's clamp tables (or, with `saturate`, a plain
// minimum where the tables are one); untinted the word's channels are added
// whole, tinted each is scaled by the premultiplied colour first.
template <typename Format>
struct AdditiveSum {
    Format f;
    const DisplayChannels& ch;
    bool white;
    TintTerms tint;

    // Inline in the row loops, so that they vectorise (called, it costs a
    // call a pixel).
    template <typename Saturate>
    [[gnu::always_inline]] uint32_t operator()(uint32_t D, uint32_t S, Saturate&& saturate) const
    {
        auto channel = [&](uint32_t M, const ChannelInfo& info, uint32_t cc) {
            const uint32_t v = white ? ((D & M) + (S & M)) >> info.shift
                                     : ((D & M) >> info.shift) + ((((S & M) >> info.shift) * cc) >> 8);
            return saturate(v, info) << info.shift;
        };
        return channel(f.R(), ch.red, tint.cr) | channel(f.G(), ch.green, tint.cg) | channel(f.B(), ch.blue, tint.cb);
    }
};

// The two saturations of AdditiveSum.
struct ByTable {
    uint32_t operator()(uint32_t v, const ChannelInfo& info) const { return uint32_t(info.clamp[v]); }
};
struct ByMinimum {
    uint32_t operator()(uint32_t v, const ChannelInfo& info) const
    {
        const uint32_t max = (1u << info.bits) - 1;
        return v < max ? v : max;
    }
};

} // namespace Jorl::Draw::detail
