#include "engine/image/ImageLib.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <new>

#include "engine/util/StringUtil.h"

namespace ImageLib {

thread_local uint32_t gAlphaComposeColor = kDefaultAlphaComposeColor;

// The TGA reader and the PNG transforms lay pixel bytes out as words.
static_assert(std::endian::native == std::endian::little, "pixel words are little-endian");

namespace {

std::atomic<int64_t> gMaxPixels{kDefaultMaxPixels};

using Reader = std::unique_ptr<Image> (*)(const std::string&);

struct ReaderEntry {
    const char* literal;
    Reader reader;
};

// Tried in this order; the order decides which file wins when a name
// without extension matches several.
const ReaderEntry kReaders[] = {
    {".tga", ReadTGA}, {".jpg", ReadJPEG}, {".png", ReadPNG},
    {".gif", ReadGIF}, {".j2k", ReadJ2K},  {".jp2", ReadJ2K},
};

// The name without its extension, and the extension in lower case (empty
// when the name has none: a dot before the last separator is no extension).
void SplitExtension(const std::string& path, std::string& base, std::string& extension)
{
    const auto dot = path.rfind('.');
    const auto slash = path.find_last_of("\\/");
    extension.clear();
    base = path;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        extension = Jorl::StringToLower(path.substr(dot));
        base = path.substr(0, dot);
    }
}

std::unique_ptr<Image> LoadByExtension(const std::string& path)
{
    std::string base, extension;
    SplitExtension(path, base, extension);
    for (const ReaderEntry& entry : kReaders) {
        if (!extension.empty() && extension != entry.literal)
            continue;
        if (auto image = entry.reader(base + entry.literal))
            return image;
    }
    return nullptr;
}

// As LoadByExtension, for an alpha file: only the blue byte of each pixel
// (width x height of them) is kept, and a PNG file, the usual kind, is read
// a row at a time into that plane rather than whole.
std::unique_ptr<uint8_t[]> LoadPlaneByExtension(const std::string& path, int& width, int& height)
{
    std::string base, extension;
    SplitExtension(path, base, extension);
    for (const ReaderEntry& entry : kReaders) {
        if (!extension.empty() && extension != entry.literal)
            continue;
        if (entry.reader == ReadPNG) {
            if (auto plane = ReadPNGPlane(base + entry.literal, width, height))
                return plane;
            continue;
        }
        if (auto image = entry.reader(base + entry.literal)) {
            width = image->mWidth;
            height = image->mHeight;
            return BluePlane(*image);
        }
    }
    return nullptr;
}

} // namespace

Image::~Image() = default;

bool Image::Allocate(int width, int height) { return Reserve(width, height, true); }

bool Image::AllocateUncleared(int width, int height) { return Reserve(width, height, false); }

bool Image::Reserve(int width, int height, bool clear)
{
    mWidth = 0;
    mHeight = 0;
    mBits.reset();
    if (width < 0 || height < 0 || int64_t(width) * int64_t(height) > GetMaxPixels())
        return false;
    const size_t count = size_t(width) * size_t(height) + 1;
    mBits.reset(clear ? new (std::nothrow) uint32_t[count]() : new (std::nothrow) uint32_t[count]);
    if (!mBits)
        return false;
    mWidth = width;
    mHeight = height;
    return true;
}

std::unique_ptr<uint32_t[]> Image::TakeBits()
{
    mWidth = 0;
    mHeight = 0;
    return std::move(mBits);
}

std::unique_ptr<uint8_t[]> BluePlane(const Image& image)
{
    const size_t count = size_t(image.mWidth) * size_t(image.mHeight);
    std::unique_ptr<uint8_t[]> plane(new (std::nothrow) uint8_t[count + 1]);
    if (plane)
        for (size_t i = 0; i < count; ++i)
            plane[i] = uint8_t(image.mBits[i]);
    return plane;
}

void SetMaxPixels(int64_t maxPixels)
{
    gMaxPixels.store(maxPixels > 0 ? maxPixels : 0);
}

int64_t GetMaxPixels()
{
    return gMaxPixels.load();
}

namespace {

// Where a picture's alpha file may lie: "_name" beside it, else "name_".
struct AlphaFileNames {
    std::string first, second;

    explicit AlphaFileNames(const std::string& path) : second(path + "_")
    {
        const auto slash = path.find_last_of("\\/");
        const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
        first = path.substr(0, nameStart) + "_" + path.substr(nameStart);
    }
};

} // namespace

std::unique_ptr<Image> LoadImageFile(const std::string& path, bool lookForAlpha, uint32_t alphaComposeColor)
{
    std::unique_ptr<Image> image = LoadByExtension(path);
    if (!lookForAlpha)
        return image;

    if (!image) {
        // Only the alpha file exists: its grey level over a plain colour.
        const AlphaFileNames names(path);
        std::unique_ptr<Image> alpha = LoadByExtension(names.first);
        if (!alpha)
            alpha = LoadByExtension(names.second);
        if (!alpha)
            return nullptr;
        const uint32_t color = alphaComposeColor & 0x00FFFFFF;
        uint32_t* bits = alpha->GetBits();
        const size_t count = size_t(alpha->mWidth) * size_t(alpha->mHeight);
        for (size_t i = 0; i < count; ++i)
            bits[i] = ((bits[i] & 0xFF) << 24) | color;
        return alpha;
    }

    MergeAlphaFile(path, *image);
    return image;
}

bool MergeAlphaFile(const std::string& path, Image& image)
{
    const AlphaFileNames names(path);
    int width = 0, height = 0;
    std::unique_ptr<uint8_t[]> alpha = LoadPlaneByExtension(names.first, width, height);
    if (!alpha)
        alpha = LoadPlaneByExtension(names.second, width, height);
    if (!alpha || width != image.mWidth || height != image.mHeight)
        return false;
    // The blue byte is the grey level of a greyscale alpha file.
    uint32_t* bits = image.GetBits();
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i)
        bits[i] = (uint32_t(alpha[i]) << 24) | (bits[i] & 0x00FFFFFF);
    return true;
}

} // namespace ImageLib
