#pragma once
// The display's pixel format: what the memory image's display-format forms
// and the software drawing routines need to know of the screen. The display
// device derives from it and fills it when it starts.
#include <cstdint>

namespace Jorl {

class NativeDisplay {
public:
    uint32_t mBitsPerPixel = 0; // 16 or 32 once the display has started
    uint32_t mRedMask = 0;
    uint32_t mGreenMask = 0;
    uint32_t mBlueMask = 0;
    uint32_t mRedBits = 0; // channel width, from its shift up to its highest set bit
    uint32_t mGreenBits = 0;
    uint32_t mBlueBits = 0;
    uint32_t mRedShift = 0; // position of the channel's lowest set bit
    uint32_t mGreenShift = 0;
    uint32_t mBlueShift = 0;

    NativeDisplay() = default;
    virtual ~NativeDisplay();

    // Stores the bit depth and masks and derives each channel's shift and
    // bit count from its mask.
    void SetPixelFormat(uint32_t bitsPerPixel, uint32_t redMask, uint32_t greenMask, uint32_t blueMask);

    static uint32_t MaskShift(uint32_t mask);
    static uint32_t MaskBits(uint32_t mask);
};

} // namespace Jorl
