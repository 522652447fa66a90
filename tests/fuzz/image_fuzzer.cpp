// Feeds arbitrary bytes to LoadImageFile as a file of one picture format.
// Pictures are capped at 2^20 pixels, as the libraries' own fuzzers cap
// them, so that time goes into the parsers rather than into big buffers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "engine/image/ImageLib.h"

namespace {

std::string gFolder;
std::string gPath;

void RemoveFiles()
{
    unlink(gPath.c_str());
    rmdir(gFolder.c_str());
}

const char* Extension(const uint8_t* data, size_t size)
{
#if defined(IMAGE_FUZZ_FORMAT_tga)
    (void)data, (void)size;
    return ".tga";
#elif defined(IMAGE_FUZZ_FORMAT_gif)
    (void)data, (void)size;
    return ".gif";
#elif defined(IMAGE_FUZZ_FORMAT_png)
    (void)data, (void)size;
    return ".png";
#elif defined(IMAGE_FUZZ_FORMAT_jpeg)
    (void)data, (void)size;
    return ".jpg";
#else
    // A JPEG 2000 file starts with its signature box; anything else is read
    // as a bare codestream.
    static const uint8_t kSignature[4] = {0, 0, 0, 0x0C};
    return size >= 4 && std::memcmp(data, kSignature, 4) == 0 ? ".jp2" : ".j2k";
#endif
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/jorl-image-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data()))
        std::abort();
    gFolder = pattern;
    std::atexit(RemoveFiles);
    ImageLib::SetMaxPixels(int64_t(1) << 20);
    ImageLib::LoadJ2KCodecLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    unlink(gPath.c_str());
    gPath = gFolder + "/picture" + Extension(data, size);
    FILE* file = std::fopen(gPath.c_str(), "wb");
    if (!file)
        std::abort();
    if (size > 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);

    auto image = ImageLib::LoadImageFile(gPath, false);
    if (image && image->GetWidth() > 0 && image->GetHeight() > 0) {
        // Touch every pixel so that a short buffer shows up.
        volatile uint32_t sum = 0;
        const size_t count = size_t(image->GetWidth()) * size_t(image->GetHeight());
        for (size_t i = 0; i < count; ++i)
            sum = sum + image->GetBits()[i];
    }
    return 0;
}
