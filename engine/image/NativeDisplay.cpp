/*
 * Derives each channel's shift and bit count from its mask. SetPixelFormat fills the masks and the
 * derived fields together, so they agree only as of its last call.
 */
#include "engine/image/NativeDisplay.h"

namespace Jorl {

NativeDisplay::~NativeDisplay() = default;

uint32_t NativeDisplay::MaskShift(uint32_t mask)
{
    // A zero mask has no set bit for the loop below to stop on, so it gives shift 0.
    if (mask == 0)
        return 0;
    uint32_t shift = 0;
    while (!(mask & (1u << shift)))
        ++shift;
    return shift;
}

uint32_t NativeDisplay::MaskBits(uint32_t mask)
{
    const uint32_t shift = MaskShift(mask);
    uint32_t bits = 0;
    // Example 0xF800: the shift is 11 and the last non-zero shift is by 15, so the width is 5
    // bits.
    for (uint32_t n = 0; shift + n < 32; ++n) {
        if (mask >> (shift + n))
            bits = n + 1;
    }
    return bits;
}

void NativeDisplay::SetPixelFormat(uint32_t bitsPerPixel, uint32_t redMask, uint32_t greenMask,
                                   uint32_t blueMask)
{
    mBitsPerPixel = bitsPerPixel;
    mRedMask = redMask;
    mGreenMask = greenMask;
    mBlueMask = blueMask;
    mRedShift = MaskShift(redMask);
    mGreenShift = MaskShift(greenMask);
    mBlueShift = MaskShift(blueMask);
    mRedBits = MaskBits(redMask);
    mGreenBits = MaskBits(greenMask);
    mBlueBits = MaskBits(blueMask);
}

} // namespace Jorl
