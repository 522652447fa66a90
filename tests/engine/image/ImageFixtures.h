#pragma once
// Fixtures for the image tests: a temporary folder, byte-built picture files
// and a fake application registry with a fake display.
#include <cstdint>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "engine/image/ImageRegistry.h"
#include "engine/image/NativeDisplay.h"

namespace ImageTest {

using Bytes = std::vector<uint8_t>;

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return mPath; }
    std::string File(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

void WriteBytes(const std::string& path, const Bytes& bytes);
Bytes ReadBytes(const std::string& path);

// 18-byte TGA header followed by raw pixel words.
Bytes MakeTGA(int width, int height, const std::vector<uint32_t>& pixels, uint8_t depth = 32,
              uint8_t descriptor = 0x28, uint8_t imageType = 2);

// LZW-compresses colour indices into GIF data sub-blocks (without the
// minimum-code-size byte). With clearWhenFull false the encoder keeps
// emitting codes once the table is full instead of clearing it.
Bytes GifLzw(const std::vector<uint8_t>& indices, int minCodeSize, bool clearWhenFull = true);

struct GifSpec {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> globalColors; // 0xRRGGBB; empty: no global table
    std::vector<uint32_t> localColors;  // empty: no local table
    int transparentIndex = -1;          // graphic control extension when >= 0
    bool interlaced = false;
    int minCodeSize = 8;
    std::vector<uint8_t> indices; // in file row order (already interlaced when interlaced)
    const char* version = "GIF89a";
    bool clearWhenFull = true;
};
Bytes MakeGIF(const GifSpec& spec);
// Row order of an interlaced GIF of the given height.
std::vector<int> InterlacedRowOrder(int height);

// Raw PNG through the library: rows of packed samples as the file stores
// them (big-endian for 16-bit).
struct PngSpec {
    int width = 0;
    int height = 0;
    int bitDepth = 8;
    int colorType = 6;
    bool interlaced = false;
    std::vector<Bytes> rows;
    std::vector<uint32_t> palette; // 0xRRGGBB
    Bytes paletteAlpha;            // tRNS for palette images
};
void WriteRawPNG(const std::string& path, const PngSpec& spec);

// JPEG through the library from interleaved samples of 1, 3 or 4 channels.
// A JPEG file decoded by libjpeg-turbo on its own into a new array of its
// pixel count (as a loader that keeps each picture makes one), each pixel
// written as blue, green, red, alpha: the pixel words; several rows a call,
// as many as the library hands out. Null when it cannot be opened.
std::unique_ptr<uint32_t[]> DecodeJPEGToBGRA(const std::string& path, size_t* count);

void WriteRawJPEG(const std::string& path, int width, int height, int components, const Bytes& samples,
                  int quality = 95);

// A lossless JPEG 2000 codestream or file from interleaved 8-bit samples,
// in one tile or in square tiles of `tileSize`.
void WriteRawJ2K(const std::string& path, bool jp2File, int width, int height, int components,
                 const Bytes& samples, int tileSize = 0);

class FakeDisplay : public Jorl::NativeDisplay {
public:
    static FakeDisplay Rgb888() { return FakeDisplay(32, 0xFF0000, 0x00FF00, 0x0000FF); }
    static FakeDisplay Rgb565() { return FakeDisplay(16, 0xF800, 0x07E0, 0x001F); }
    static FakeDisplay Rgb555() { return FakeDisplay(16, 0x7C00, 0x03E0, 0x001F); }
    FakeDisplay(uint32_t bpp, uint32_t r, uint32_t g, uint32_t b) { SetPixelFormat(bpp, r, g, b); }
};

class FakeRegistry : public Jorl::ImageRegistry {
public:
    std::set<Jorl::MemoryImage*> mImages;
    int mTextureReleases = 0;
    int mCleanupRequests = 0;
    bool m3D = false;
    Jorl::NativeDisplay* mDisplay = nullptr;

    void AddMemoryImage(Jorl::MemoryImage* image) override { mImages.insert(image); }
    void RemoveMemoryImage(Jorl::MemoryImage* image) override
    {
        mImages.erase(image);
        ReleaseImageTextures(image);
    }
    void ReleaseImageTextures(Jorl::MemoryImage*) override { ++mTextureReleases; }
    bool Is3DAccelerated() override { return m3D; }
    Jorl::NativeDisplay* GetNativeDisplay() override { return mDisplay; }
    bool ReadTextureIntoBits(Jorl::MemoryImage*) override { return false; }
    void SetSharedImageCleanupDue() override { ++mCleanupRequests; }
};

// Publishes a registry for the life of the scope.
class ScopedRegistry {
public:
    explicit ScopedRegistry(Jorl::ImageRegistry* registry) { Jorl::SetImageRegistry(registry); }
    ~ScopedRegistry() { Jorl::SetImageRegistry(nullptr); }
};

} // namespace ImageTest
