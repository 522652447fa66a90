#include "tools/mkdata/PictureFile.h"

#include "engine/platform/files/AtomicFile.h"
#include "engine/platform/files/FileSystem.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

namespace MkData {

namespace {

// The game may be run by any user of the machine it is installed on.
constexpr Jorl::Platform::FileAccess kAccess = Jorl::Platform::FileAccess::Everyone;

std::string Extension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot);
}

void PutU16(std::string& out, int value)
{
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
}

// LZW codes of a GIF image: codes of 9 bits, with a clear code before the
// table would need a tenth, so every code stays a plain literal.
std::string LzwLiterals(const std::vector<uint8_t>& indices)
{
    constexpr int kClear = 256, kEnd = 257, kBits = 9;
    // 2^9 - 258 new entries fit before the width grows; clear earlier.
    constexpr int kRun = 250;
    std::string bytes;
    uint32_t buffer = 0;
    int filled = 0;
    auto put = [&](int code) {
        buffer |= uint32_t(code) << filled;
        filled += kBits;
        while (filled >= 8) {
            bytes += char(buffer & 0xFF);
            buffer >>= 8;
            filled -= 8;
        }
    };
    put(kClear);
    int run = 0;
    for (uint8_t index : indices) {
        if (run == kRun) {
            put(kClear);
            run = 0;
        }
        put(index);
        ++run;
    }
    put(kEnd);
    if (filled > 0)
        bytes += char(buffer & 0xFF);
    return bytes;
}

// The picture with each wholly clear black pixel given the colour of the
// nearest coloured one along its row, so the JPEG's blocks do not ring
// between the shape and black at its edge (and cost less). A clear pixel
// that has a colour (a backdrop whose alpha marks only a sign) keeps it.
std::unique_ptr<ImageLib::Image> BledIntoClear(const ImageLib::Image& image)
{
    auto out = std::make_unique<ImageLib::Image>();
    const int width = image.GetWidth(), height = image.GetHeight();
    if (!out->Allocate(width, height))
        return nullptr;
    for (int y = 0; y < height; ++y) {
        const uint32_t* from = image.GetBits() + size_t(y) * size_t(width);
        uint32_t* to = out->GetBits() + size_t(y) * size_t(width);
        int last = -1;
        for (int x = 0; x < width; ++x) {
            to[x] = from[x];
            if (from[x] == 0)
                continue;
            // The gap before this pixel, split between its two sides.
            for (int gap = last + 1; gap < x; ++gap)
                to[gap] = (last >= 0 && gap - last <= x - gap ? from[last] : from[x]) & 0xFFFFFFu;
            last = x;
        }
        for (int gap = last + 1; last >= 0 && gap < width; ++gap)
            to[gap] = from[last] & 0xFFFFFFu;
    }
    return out;
}

} // namespace

std::string PictureFileName(const std::string& path)
{
    const std::string ext = Extension(path);
    return ext == ".jpg" || ext == ".tga" || ext == ".gif" || ext == ".png" ? path : path + ".png";
}

std::string EncodeTGA(const ImageLib::Image& image)
{
    std::string out(18, '\0');
    out[2] = 2; // true colour
    out[12] = char(image.GetWidth() & 0xFF);
    out[13] = char(image.GetWidth() >> 8);
    out[14] = char(image.GetHeight() & 0xFF);
    out[15] = char(image.GetHeight() >> 8);
    out[16] = 32;
    out[17] = 0x28; // top-left origin, 8 alpha bits
    const size_t count = size_t(image.GetWidth()) * size_t(image.GetHeight());
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = image.GetBits()[i];
        out += char(p & 0xFF);
        out += char((p >> 8) & 0xFF);
        out += char((p >> 16) & 0xFF);
        out += char(p >> 24);
    }
    return out;
}

std::string EncodeGIF(const ImageLib::Image& image)
{
    // Index 0 is the clear one; a pixel under half alpha is clear.
    std::map<uint32_t, uint8_t> palette;
    std::vector<uint32_t> colours = {0};
    const size_t count = size_t(image.GetWidth()) * size_t(image.GetHeight());
    std::vector<uint8_t> indices(count);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = image.GetBits()[i];
        if ((p >> 24) < 0x80)
            continue;
        auto [it, added] = palette.emplace(p & 0xFFFFFF, uint8_t(colours.size()));
        if (added) {
            if (colours.size() == 256)
                return {};
            colours.push_back(p & 0xFFFFFF);
        }
        indices[i] = it->second;
    }
    colours.resize(256, 0);

    std::string out = "GIF89a";
    PutU16(out, image.GetWidth());
    PutU16(out, image.GetHeight());
    out += char(0xF7); // a global table of 256 colours
    out += '\0';
    out += '\0';
    for (uint32_t c : colours) {
        out += char((c >> 16) & 0xFF);
        out += char((c >> 8) & 0xFF);
        out += char(c & 0xFF);
    }
    // Graphic control: index 0 is transparent.
    out += "\x21\xF9\x04\x01";
    out += std::string(3, '\0');
    out += '\0';
    out += ',';
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, image.GetWidth());
    PutU16(out, image.GetHeight());
    out += '\0';
    out += char(8); // minimum code size
    const std::string data = LzwLiterals(indices);
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        out += char(n);
        out += data.substr(at, n);
    }
    out += '\0';
    out += ';';
    return out;
}

namespace {

// The grain hides the JPEG's losses at this quality; the data is held to a
// budget.
constexpr int kJpegQuality = 72;

bool WriteOneForm(const std::string& folder, const std::string& path, const ImageLib::Image& image,
                  ImageLib::PNGForm pngForm = ImageLib::PNGForm::Compact)
{
    const std::string file = folder + PictureFileName(path);
    const std::string ext = Extension(file);
    if (!Jorl::Platform::MakeFolderTree(file.substr(0, file.rfind('/')), kAccess)) {
        std::fprintf(stderr, "mkdata: cannot make the folder of %s\n", file.c_str());
        return false;
    }
    bool ok = false;
    if (ext == ".png") {
        ok = ImageLib::WritePNG(file, image, pngForm, kAccess);
    } else if (ext == ".jpg") {
        // The alpha goes into a greyscale file that the loader finds
        // beside the picture.
        ImageLib::Image alpha;
        const std::unique_ptr<ImageLib::Image> bled = BledIntoClear(image);
        ok = bled && ImageLib::WriteJPEG(file, *bled, kJpegQuality, kAccess) && alpha.Allocate(image.GetWidth(), image.GetHeight());
        if (ok) {
            const size_t count = size_t(image.GetWidth()) * size_t(image.GetHeight());
            for (size_t i = 0; i < count; ++i) {
                const uint32_t a = image.GetBits()[i] >> 24;
                alpha.GetBits()[i] = 0xFF000000u | (a << 16) | (a << 8) | a;
            }
            const size_t slash = file.rfind('/');
            const std::string stem = file.substr(slash + 1, file.size() - slash - 1 - ext.size());
            ok = ImageLib::WritePNG(file.substr(0, slash + 1) + "_" + stem + ".png", alpha, pngForm, kAccess);
        }
    } else if (ext == ".tga") {
        ok = Jorl::Platform::WriteFileAtomically(file, EncodeTGA(image), kAccess);
    } else if (ext == ".gif") {
        const std::string bytes = EncodeGIF(image);
        if (bytes.empty()) {
            std::fprintf(stderr, "mkdata: %s has too many colours for a GIF file\n", file.c_str());
            return false;
        }
        ok = Jorl::Platform::WriteFileAtomically(file, bytes, kAccess);
    }
    if (!ok)
        std::fprintf(stderr, "mkdata: cannot write %s\n", file.c_str());
    return ok;
}

uintmax_t SizeOf(const std::string& file)
{
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(file, error);
    return error ? 0 : size;
}

} // namespace

bool WritePictureFile(const std::string& folder, const std::string& path, const ImageLib::Image& image,
                      bool mayBePhoto)
{
    if (PictureFileName(path) != path + ".png")
        return WriteOneForm(folder, path, image);
    // Only one form may stand under the name: the loader tries the JPEG
    // first, so one left from an earlier build would win.
    const size_t slash = path.rfind('/');
    const std::string png = folder + path + ".png", jpg = folder + path + ".jpg",
                      alpha = folder + path.substr(0, slash + 1) + "_" + path.substr(slash + 1) + ".png";
    std::error_code ignored;
    if (!mayBePhoto) {
        std::filesystem::remove(jpg, ignored);
        std::filesystem::remove(alpha, ignored);
        return WriteOneForm(folder, path, image);
    }
    // The sizes weighed are those of the quick PNG form: the compact one
    // would tip the choice for a few pictures, and a picture that moves to
    // or from JPEG changes its pixels.
    constexpr ImageLib::PNGForm kWeighed = ImageLib::PNGForm::Quick;
    if (!WriteOneForm(folder, path, image, kWeighed) || !WriteOneForm(folder, path + ".jpg", image, kWeighed))
        return false;
    // The JPEG loses a little, so it is kept only where it saves a good
    // share of the file.
    if ((SizeOf(jpg) + SizeOf(alpha)) * 4 < SizeOf(png) * 3) {
        std::filesystem::remove(png, ignored);
        return WriteOneForm(folder, path + ".jpg", image);
    }
    std::filesystem::remove(jpg, ignored);
    std::filesystem::remove(alpha, ignored);
    return WriteOneForm(folder, path, image);
}

} // namespace MkData
