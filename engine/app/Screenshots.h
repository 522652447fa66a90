#pragma once
// What the screenshot and the image dump compute, apart from the files.
#include "engine/platform/video/RenderDevice.h"

#include <cstdint>
#include <string>

namespace ImageLib {
class Image;
}

namespace Jorl {

class MemoryImage;

// The number of a screenshot file "image<N>.png"; -1 for another name.
int ScreenshotNumberOf(const std::string& name);
// "image<N>.png" with N one above the highest in the folder (ending in '/').
std::string NextScreenshotName(const std::string& folder);
// A file an image dump writes: "imagelist.html", "img<NNNN>.png",
// "thumb<NNNN>.jpg".
bool IsImageDumpFileName(const std::string& name);
// Decimal with ',' between groups of three digits.
std::string FormatByteCount(int64_t value);

// An image's memory by the forms it holds, in bytes.
struct ImageMemory {
    int64_t mBits = 0;
    int64_t mSurface = 0;
    int64_t mPalettised = 0;
    int64_t mNativeAlpha = 0;
    int64_t mRunLengthAlpha = 0;
    int64_t mRunLengthAdditive = 0;
    int64_t mTexture = 0;
    Platform::TextureFormat mTextureFormat = Platform::TEXTUREFORMAT_NONE;
    bool mHasTexture = false;
    int64_t mTotal = 0;
};
ImageMemory CountImageMemory(MemoryImage* image);

// A 64 x 64 sample of the picture: pixel (j, i) from source pixel
// (trunc(w (j + 0.5)) / 64, trunc(h (i + 0.5)) / 64).
bool MakeThumbnail(const uint32_t* pixels, int width, int height, ImageLib::Image& thumbnail);

} // namespace Jorl
