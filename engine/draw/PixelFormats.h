#pragma once
// Destination pixel formats as template arguments. A routine is written once
// over a format; the fixed formats make the masks constants the compiler
// folds, the mask formats read them from the surface. Both compute the same
// formula, so a fixed format must give exactly what the mask format gives
// with the same masks (the tests hold them to that).
#include <bit>
#include <cstdint>

#include "engine/draw/PixelViews.h"

namespace Jorl::Draw {

template <typename PixelT>
struct MaskFormat {
    using Pixel = PixelT;
    uint32_t r = 0, g = 0, b = 0;
    uint32_t R() const { return r; }
    uint32_t G() const { return g; }
    uint32_t B() const { return b; }
};

template <typename PixelT, uint32_t RM, uint32_t GM, uint32_t BM>
struct FixedFormat {
    using Pixel = PixelT;
    static constexpr uint32_t R() { return RM; }
    static constexpr uint32_t G() { return GM; }
    static constexpr uint32_t B() { return BM; }
};

using Generic16 = MaskFormat<uint16_t>;
using Generic32 = MaskFormat<uint32_t>;
using Xrgb8888 = FixedFormat<uint32_t, 0xFF0000, 0xFF00, 0xFF>;
using Rgb565 = FixedFormat<uint16_t, 0xF800, 0x07E0, 0x001F>;
using Rgb555 = FixedFormat<uint16_t, 0x7C00, 0x03E0, 0x001F>;

template <typename Format>
typename Format::Pixel* PixelRow(const SurfaceView& view, int y)
{
    return reinterpret_cast<typename Format::Pixel*>(view.Row(y));
}

// Calls fn(format) with the format that fits the surface: a fixed one when
// the masks are exactly those, else the mask format of its depth. False for
// depths other than 16 and 32 (nothing is drawn on them).
template <typename Fn>
bool WithSurfaceFormat(const SurfaceView& v, Fn&& fn)
{
    if (v.bitsPerPixel == 32) {
        if (v.redMask == Xrgb8888::R() && v.greenMask == Xrgb8888::G() && v.blueMask == Xrgb8888::B())
            fn(Xrgb8888{});
        else
            fn(Generic32{v.redMask, v.greenMask, v.blueMask});
        return true;
    }
    if (v.bitsPerPixel == 16) {
        if (v.redMask == Rgb565::R() && v.greenMask == Rgb565::G() && v.blueMask == Rgb565::B())
            fn(Rgb565{});
        else if (v.redMask == Rgb555::R() && v.greenMask == Rgb555::G() && v.blueMask == Rgb555::B())
            fn(Rgb555{});
        else
            fn(Generic16{v.redMask, v.greenMask, v.blueMask});
        return true;
    }
    return false;
}

// As WithSurfaceFormat, but always the mask format: the reference every
// fixed format is tested against.
template <typename Fn>
bool WithGenericFormat(const SurfaceView& v, Fn&& fn)
{
    if (v.bitsPerPixel == 32)
        fn(Generic32{v.redMask, v.greenMask, v.blueMask});
    else if (v.bitsPerPixel == 16)
        fn(Generic16{v.redMask, v.greenMask, v.blueMask});
    else
        return false;
    return true;
}

// A channel mask's width in bits and the place of its lowest bit.
constexpr uint32_t MaskBits(uint32_t mask)
{
    return uint32_t(std::popcount(mask));
}
constexpr uint32_t MaskShift(uint32_t mask)
{
    return mask ? uint32_t(std::countr_zero(mask)) : 0;
}

// Mask scaling with rounding term k: a channel value 0..255 into a mask.
constexpr uint32_t ScaleToMask(uint32_t c, uint32_t mask, uint32_t k)
{
    return ((c * mask + k) >> 8) & mask;
}

// The part of a destination channel kept under a source of alpha a.
constexpr uint32_t KeepPart(uint32_t d, uint32_t mask, uint32_t a, uint32_t k)
{
    return (((d & mask) * (256 - a) + k) >> 8) & mask;
}

// Which loops a routine runs: the fastest fitting ones, or the plain
// mask-and-shift loops that every faster loop must match bit for bit.
enum class Loops { Fastest, Reference };

template <typename Fn>
bool WithLoops(const SurfaceView& view, Loops loops, Fn&& fn)
{
    return loops == Loops::Reference ? WithGenericFormat(view, fn) : WithSurfaceFormat(view, fn);
}

// The display's channel data must describe the surface's channels, or a
// sum could index past a clamp table.
inline bool ChannelsFit(const SurfaceView& v, const DisplayChannels& ch)
{
    auto fits = [](uint32_t mask, const ChannelInfo& info) {
        return mask != 0 && uint32_t(__builtin_ctz(mask)) == info.shift &&
               (mask >> info.shift) <= uint32_t((1u << info.bits) - 1);
    };
    return ch.Usable() && fits(v.redMask, ch.red) && fits(v.greenMask, ch.green) && fits(v.blueMask, ch.blue);
}

// A colour channel weighted by alpha and reduced to the channel's width:
// what an additive surface routine adds to every pixel.
inline uint32_t AdditiveTerm(int value, uint32_t alpha, const ChannelInfo& info)
{
    const uint32_t weighted = uint32_t(value) * alpha / 255;
    return info.bits < 8 ? weighted >> (8 - info.bits) : weighted;
}

// Saturating per-channel sum of a surface pixel and three channel terms.
template <typename Format>
uint32_t AddSaturated(uint32_t d, Format f, const DisplayChannels& ch, uint32_t sr, uint32_t sg, uint32_t sb)
{
    return (uint32_t(ch.red.clamp[((d & f.R()) >> ch.red.shift) + sr]) << ch.red.shift) |
           (uint32_t(ch.green.clamp[((d & f.G()) >> ch.green.shift) + sg]) << ch.green.shift) |
           (uint32_t(ch.blue.clamp[((d & f.B()) >> ch.blue.shift) + sb]) << ch.blue.shift);
}

// The same for a memory pixel through the byte clamp table; the pixel keeps
// its own alpha, as under the additive blit.
inline uint32_t AddSaturatedMemory(uint32_t d, const uint8_t* clamp, uint32_t sr, uint32_t sg, uint32_t sb)
{
    return (d & 0xFF000000u) | (uint32_t(clamp[((d >> 16) & 0xFF) + sr]) << 16) |
           (uint32_t(clamp[((d >> 8) & 0xFF) + sg]) << 8) | clamp[(d & 0xFF) + sb];
}

} // namespace Jorl::Draw
