// Feeds arbitrary bytes to LoadImageFile as a file of one picture format.
// Pictures are capped at 2^20 pixels, as the libraries' own fuzzers cap
// them, so that time goes into the parsers rather than into big buffers.
#include "FuzzInputFile.h"

#include "engine/image/ImageLib.h"
#include "engine/platform/system/Sanitizers.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#if JORL_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#define IMAGE_FUZZ_CHECKS_REGIONS 1
#endif

namespace {

const char* FileName(const uint8_t* data, size_t size)
{
#if defined(IMAGE_FUZZ_FORMAT_tga)
    (void)data, (void)size;
    return "picture.tga";
#elif defined(IMAGE_FUZZ_FORMAT_gif)
    (void)data, (void)size;
    return "picture.gif";
#elif defined(IMAGE_FUZZ_FORMAT_png)
    (void)data, (void)size;
    return "picture.png";
#elif defined(IMAGE_FUZZ_FORMAT_jpeg)
    (void)data, (void)size;
    return "picture.jpg";
#else
    // A JPEG 2000 file starts with its signature box; anything else is read
    // as a bare codestream.
    static const uint8_t kSignature[4] = {0, 0, 0, 0x0C};
    return size >= 4 && std::memcmp(data, kSignature, 4) == 0 ? "picture.jp2" : "picture.j2k";
#endif
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ImageLib::SetMaxPixels(int64_t(1) << 20);
    ImageLib::LoadJ2KCodecLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FuzzInput::Write(FileName(data, size), data, size);
#if defined(IMAGE_FUZZ_FORMAT_png)
    // The same bytes as an alpha file, read a row at a time into its plane:
    // it succeeds exactly when the whole read does, and its plane is whole.
    int planeWidth = 0, planeHeight = 0;
    auto plane = ImageLib::ReadPNGPlane(path, planeWidth, planeHeight);
#endif
    auto image = ImageLib::LoadImageFile(path, false);
#if defined(IMAGE_FUZZ_FORMAT_png)
    if ((plane != nullptr) != (image != nullptr))
        std::abort();
    if (plane && (planeWidth != image->GetWidth() || planeHeight != image->GetHeight()))
        std::abort();
    if (plane && planeWidth > 0 && planeHeight > 0) {
        const size_t count = size_t(planeWidth) * size_t(planeHeight);
        for (size_t i = 0; i < count; ++i)
            if (plane[i] != uint8_t(image->GetBits()[i]))
                std::abort();
    }
#endif
    if (image && image->GetWidth() > 0 && image->GetHeight() > 0) {
        // Every pixel the picture claims lies in its buffer: a short buffer
        // shows up. Asked of the checker in one call; a loop here would
        // cost more than the reading.
        const size_t bytes = size_t(image->GetWidth()) * size_t(image->GetHeight()) * sizeof(uint32_t);
#if IMAGE_FUZZ_CHECKS_REGIONS
        if (__asan_region_is_poisoned(image->GetBits(), bytes))
            std::abort();
#else
        volatile uint8_t last = reinterpret_cast<const uint8_t*>(image->GetBits())[bytes - 1];
        (void)last;
#endif
    }
    return 0;
}
