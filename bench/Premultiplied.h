#pragma once
// A picture's premultiplied 8-8-8-8 words, as pixman takes its sources: the
// display-format words a memory image makes for a 32-bit display.
#include <vector>

#include "engine/image/MemoryImage.h"
#include "engine/image/NativeDisplay.h"

namespace Bench {

inline std::vector<uint32_t> Premultiplied(const std::vector<uint32_t>& pixels, int width, int height)
{
    Jorl::NativeDisplay argb;
    argb.SetPixelFormat(32, 0xFF0000, 0xFF00, 0xFF);
    Jorl::MemoryImage copy(nullptr);
    copy.AssignPixels(pixels.data(), width, height, true);
    const uint32_t* words = copy.GetDisplayAlphaData(&argb);
    return std::vector<uint32_t>(words, words + size_t(width) * size_t(height));
}

} // namespace Bench
