#pragma once
// Writes a test's picture (0xAARRGGBB words, rows without gaps) as an
// opaque PNG for a person to look at; the folders are made on the way.
#include "engine/image/ImageLib.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace JorlTest {

inline bool WritePixelsPng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height)
{
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    ImageLib::Image picture;
    if (pixels.size() != size_t(width) * size_t(height) || !picture.Allocate(width, height))
        return false;
    std::transform(pixels.begin(), pixels.end(), picture.GetBits(), [](uint32_t p) { return p | 0xFF000000u; });
    return ImageLib::WritePNG(path, picture);
}

} // namespace JorlTest
