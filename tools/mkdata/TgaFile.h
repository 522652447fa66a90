#pragma once
// Writes a picture as an uncompressed 32-bit TGA with its origin at the top
// left, the form the game's TGA reader takes.
#include "engine/image/ImageLib.h"

#include <string>

namespace MkData {

bool WriteTGA(const std::string& path, const ImageLib::Image& image);

} // namespace MkData
