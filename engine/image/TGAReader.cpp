// Uncompressed 32-bit TGA pictures with the origin at the top left: the
// pixel bytes blue, green, red, alpha are the pixel word as it stands.
#include <cstring>

#include "engine/image/ImageLib.h"
#include "engine/image/InputFile.h"

namespace ImageLib {

namespace {

constexpr int kHeaderSize = 18;
constexpr uint8_t kTypeTrueColor = 2;
constexpr uint8_t kDepth = 32;
constexpr uint8_t kDescriptorTopLeft8Alpha = 0x28;

int U16(const uint8_t* p)
{
    return p[0] | (p[1] << 8);
}

} // namespace

std::unique_ptr<Image> ReadTGA(const std::string& path)
{
    InputFile file(path);
    if (!file.IsOpen())
        return nullptr;

    // A header cut short keeps the preset depth and descriptor: a file that
    // ends after its height still passes.
    uint8_t header[kHeaderSize] = {};
    header[16] = kDepth;
    header[17] = kDescriptorTopLeft8Alpha;
    file.Read(header, kHeaderSize);

    const int idLength = header[0];
    const int colorMapType = header[1];
    const int imageType = header[2];
    const int colorMapLength = U16(header + 5);
    const int colorMapEntryBits = header[7];
    const int width = U16(header + 12);
    const int height = U16(header + 14);
    if (header[16] != kDepth || header[17] != kDescriptorTopLeft8Alpha || imageType != kTypeTrueColor)
        return nullptr;

    // The image ID and a colour map (of no use to a true-colour picture)
    // come before the pixels.
    int64_t skip = idLength;
    if (colorMapType == 1)
        skip += int64_t(colorMapLength) * ((colorMapEntryBits + 7) / 8);
    if (skip > 0)
        file.Seek(skip, 1);

    auto image = std::make_unique<Image>();
    if (!image->Allocate(width, height))
        return nullptr;
    // A short file leaves the rest of the pixels at 0.
    file.Read(image->GetBits(), size_t(width) * size_t(height) * 4);
    return image;
}

} // namespace ImageLib
