#pragma once
// Picture files to plain 32-bit pixel arrays and back. Every reader returns
// pixels as 0xAARRGGBB words (in memory: blue, green, red, alpha), rows from
// the top without gaps; every writer takes them so. Readers open their files
// through the archive-aware file calls, so a picture may lie in an archive
// or loose on disk; writers write to the disk.
//
// Every read failure gives null and leaves no file open; nothing here shows
// a message. The readers may run on any thread.
#include "engine/platform/files/FileSystem.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ImageLib {

class Image {
public:
    int mWidth = 0;
    int mHeight = 0;
    // mWidth x mHeight words, and one more that a memory image taking the
    // array (TakeBits) uses for its guard word.
    std::unique_ptr<uint32_t[]> mBits;

    Image() = default;
    virtual ~Image();

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    uint32_t* GetBits() const { return mBits.get(); }

    // Sets the size and a zeroed pixel array; false (and 0 x 0) when the
    // size is negative, above the pixel limit or cannot be allocated.
    bool Allocate(int width, int height);
    // As Allocate, but the pixels are left as they come: for a reader that
    // writes every one of them before the picture is used.
    bool AllocateUncleared(int width, int height);
    // Hands the pixel array over (with its spare word); the picture is
    // 0 x 0 afterwards.
    std::unique_ptr<uint32_t[]> TakeBits();

private:
    bool Reserve(int width, int height, bool clear);
};

// Colour given to a picture that exists only as an alpha file.
constexpr uint32_t kDefaultAlphaComposeColor = 0x00FFFFFF;
// The colour the application's image loading passes on, for loads on this
// thread; whoever changes it puts the default back after its load.
extern thread_local uint32_t gAlphaComposeColor;

// Reads a picture. The extension picks the reader (".tga", ".jpg", ".png",
// ".gif", ".j2k", ".jp2", any case; the name opened always has the lower
// case); without one every reader is tried in that order. With
// lookForAlpha, a greyscale file "_name" beside the picture, or else
// "name_", supplies its alpha channel; only its colour bits of
// alphaComposeColor are used.
std::unique_ptr<Image> LoadImageFile(const std::string& path, bool lookForAlpha,
                                     uint32_t alphaComposeColor = kDefaultAlphaComposeColor);

// What lookForAlpha does to a picture read from path: the alpha file beside
// it, when there is one of the picture's size, replaces the picture's alpha.
// False (the picture untouched) without one.
bool MergeAlphaFile(const std::string& path, Image& image);

// The single readers, each given the full name.
std::unique_ptr<Image> ReadTGA(const std::string& path);
std::unique_ptr<Image> ReadGIF(const std::string& path);
std::unique_ptr<Image> ReadPNG(const std::string& path);
std::unique_ptr<Image> ReadJPEG(const std::string& path);
// A ".jp2" name is read as a JPEG 2000 file, any other as a bare codestream.
std::unique_ptr<Image> ReadJ2K(const std::string& path);
// What an alpha file gives: the blue byte of each pixel word (the grey level
// of a greyscale file), one byte a pixel, width x height of them. Fails where
// ReadPNG fails; needs a quarter of its memory (a few rows more for an
// interlaced file, which is read whole).
std::unique_ptr<uint8_t[]> ReadPNGPlane(const std::string& path, int& width, int& height);
// The blue byte of each pixel word of a picture, one byte a pixel; null when
// it cannot be allocated.
std::unique_ptr<uint8_t[]> BluePlane(const Image& image);

// Writers for screenshots and the image dump; the file appears whole or not
// at all, the user's alone unless `access` says otherwise. PNG keeps alpha;
// JPEG (quality 1-100) drops it.
//
// A PNG is written `Quick` as 8-bit RGBA with the library's default
// compression, or `Compact` for data the game reads again and again: in the
// narrowest layout that gives back every pixel word (a palette, grey, grey
// with alpha, RGB or RGBA), rows unfiltered and compressed hardest. Such a
// file is slower to write, about a fifth smaller, and read in under half
// the time.
enum class PNGForm { Quick, Compact };
bool WritePNG(const std::string& path, const Image& image, PNGForm form = PNGForm::Quick,
              Jorl::Platform::FileAccess access = Jorl::Platform::FileAccess::UserOnly);
bool WriteJPEG(const std::string& path, const Image& image, int quality = 80,
               Jorl::Platform::FileAccess access = Jorl::Platform::FileAccess::UserOnly);

// The JPEG 2000 codec is enabled by the application at start and disabled
// at shutdown; while it is disabled JPEG 2000 reads give null. Load returns
// whether the codec is usable.
bool LoadJ2KCodecLibrary();
void FreeJ2KCodecLibrary();

// Pictures above this many pixels are refused by every reader, before any
// pixel memory is taken. The default allows 8192 x 8192.
constexpr int64_t kDefaultMaxPixels = int64_t(1) << 26;
void SetMaxPixels(int64_t maxPixels);
int64_t GetMaxPixels();

} // namespace ImageLib
