#pragma once
// What the software drawing routines are given instead of image objects:
// plain views of the destination pixels and the display's channel data. The
// image classes build these views and call the routines, so the routines
// know nothing of images, surfaces or locks.
//
// The routines do no clipping of their own beyond keeping every write
// inside the view: callers (the drawing context) clip first.
#include <cstddef>
#include <cstdint>

#include "engine/util/Color.h"

namespace Jorl::Draw {

// A locked display surface: rows `pitch` bytes apart, 16 or 32 bits per
// pixel with the given channel masks. Other depths are drawn on by nothing.
struct SurfaceView {
    uint8_t* pixels = nullptr;
    int pitch = 0; // bytes from one row to the next
    int width = 0;
    int height = 0;
    uint32_t bitsPerPixel = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;

    uint8_t* Row(int y) const { return pixels + ptrdiff_t(y) * ptrdiff_t(pitch); }
};

// A memory image's pixels: 0xAARRGGBB words, rows of exactly `width`.
struct MemoryView {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;

    uint32_t* Row(int y) const { return pixels + ptrdiff_t(y) * ptrdiff_t(width); }
};

// The display's per-channel facts for additive drawing: bit count, shift of
// the lowest mask bit and a clamp table of 2 x max + 1 entries, entry i =
// min(i, max), max = 2^bits - 1.
struct ChannelInfo {
    uint32_t bits = 0;
    uint32_t shift = 0;
    const int* clamp = nullptr;
    int clampSize = 0;
    // Set by whoever built the table as min(i, max): the saturating sums
    // may then take a minimum without reading it or looking it over.
    bool plain = false;

    // A table that a saturating sum of two channel values can index.
    bool Usable() const { return clamp && bits > 0 && bits <= 16 && clampSize >= 2 * ((1 << bits) - 1) + 1; }
};

struct DisplayChannels {
    ChannelInfo red, green, blue;

    bool Usable() const { return red.Usable() && green.Usable() && blue.Usable(); }
};

// Entry i = min(i, 255): a byte plus an added term of at most 510 saturates
// through it. The application owns the one the memory images use; this is
// the same table for images that belong to no application.
const uint8_t* DefaultAdditiveClamp();

// Every channel held to 0..255, so that no table is indexed outside.
constexpr Color Clamped(const Color& c)
{
    auto clamp = [](int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); };
    return Color(clamp(c.mRed), clamp(c.mGreen), clamp(c.mBlue), clamp(c.mAlpha));
}

// Conversion toward zero as the x86 instruction does it: values outside
// the int range and NaN give INT32_MIN instead of undefined behaviour.
inline int Trunc(double value)
{
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return INT32_MIN;
    return int(value);
}

} // namespace Jorl::Draw
