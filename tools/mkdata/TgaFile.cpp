/*
 * Stores an ImageLib image as an 18-byte TGA header followed by raw 32-bit pixels.
 */
#include "tools/mkdata/TgaFile.h"

#include <cstdint>
#include <fstream>
#include <vector>

namespace MkData {

bool WriteTGA(const std::string& path, const ImageLib::Image& image)
{
    const int width = image.GetWidth(), height = image.GetHeight();
    // TGA keeps width and height in 16-bit fields, so larger or empty images are refused.
    if (width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF)
        return false;
    std::vector<uint8_t> bytes(18 + size_t(width) * size_t(height) * 4);
    bytes[2] = 2; // true colour, uncompressed
    bytes[12] = uint8_t(width), bytes[13] = uint8_t(width >> 8);
    bytes[14] = uint8_t(height), bytes[15] = uint8_t(height >> 8);
    bytes[16] = 32;
    // The low four bits give 8 alpha bits and bit 5 puts the origin at the top left, so rows are
    // written in the image's own order.
    bytes[17] = 0x28; // 8 alpha bits, top-left origin
    uint8_t* out = bytes.data() + 18;
    const uint32_t* bits = image.GetBits();
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i, out += 4) {
        // Blue, green, red, alpha.
        out[0] = uint8_t(bits[i]), out[1] = uint8_t(bits[i] >> 8);
        out[2] = uint8_t(bits[i] >> 16), out[3] = uint8_t(bits[i] >> 24);
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // False when the file could not be opened or written, since the stream's failed state carries
    // through to flush.
    return bool(file.flush());
}

} // namespace MkData
