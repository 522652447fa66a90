// PNG pictures through libpng: every colour layout is brought to the pixel
// word (bytes blue, green, red, alpha), 16-bit channels are cut to 8 bits
// and interlaced files are put together by the library.
//
// libpng reports errors by a long jump back into the function that set the
// recovery point, skipping destructors on the way. Those functions keep no
// object with a destructor of its own: what must be freed lives in a state
// record owned by the caller.
#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <png.h>
#include <unordered_map>
#include <vector>

#include "engine/image/ImageLib.h"
#include "engine/image/InputFile.h"
#include "engine/platform/files/AtomicFile.h"
#include "engine/util/DebugOutput.h"

namespace ImageLib {

namespace {

// The most any one chunk other than the picture data may make the library
// allocate; the palette and transparency chunks need under a kilobyte.
constexpr png_alloc_size_t kMaxChunkBytes = 1 << 20;

void PNGError(png_structp png, png_const_charp message)
{
    Jorl::OutputDebugString(std::string("PNG error: ") + (message ? message : "") + "\n");
    png_longjmp(png, 1);
}

void PNGWarning(png_structp, png_const_charp) {}

void PNGReadCallback(png_structp png, png_bytep data, png_size_t length)
{
    auto* file = static_cast<InputFile*>(png_get_io_ptr(png));
    if (file->Read(data, length) != length)
        png_error(png, "Read Error");
}

struct PNGReadState {
    InputFile file;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::unique_ptr<Image> image;

    ~PNGReadState() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Opens the file and makes the library's read records.
bool OpenRead(PNGReadState& s, const std::string& path)
{
    if (!s.file.Open(path))
        return false;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PNGError, PNGWarning);
    if (s.png)
        s.info = png_create_info_struct(s.png);
    return s.info != nullptr;
}

// Reads the header and sets the transforms that bring every layout to the
// pixel word; false on a picture that is too large or a layout they miss.
// Runs under the caller's recovery point.
bool PrepareRead(PNGReadState& s, png_uint_32& width, png_uint_32& height, int& passes)
{
    png_set_read_fn(s.png, &s.file, PNGReadCallback);
    const png_uint_32 limit = png_uint_32(std::min<int64_t>(GetMaxPixels(), 0x7FFFFFFF));
    png_set_user_limits(s.png, limit, limit);
    // Only the pixels are wanted: every ancillary chunk but the transparency
    // is skipped unread, so a text or palette-suggestion chunk claiming
    // gigabytes costs nothing; and no chunk may ask for more than this.
    png_set_keep_unknown_chunks(s.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_chunk_malloc_max(s.png, kMaxChunkBytes);
    png_read_info(s.png, s.info);

    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(s.png, s.info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    if (int64_t(width) * int64_t(height) > GetMaxPixels())
        return false;

    png_set_expand(s.png);
    png_set_strip_16(s.png);
    png_set_filler(s.png, 0xFF, PNG_FILLER_AFTER);
    png_set_gray_to_rgb(s.png);
    png_set_bgr(s.png);
    passes = png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);
    // a layout the transforms did not bring to 4 bytes
    return png_get_rowbytes(s.png, s.info) == png_size_t(width) * 4;
}

// Reads every row, pass by pass, into a new picture. Runs under the
// caller's recovery point.
bool ReadWhole(PNGReadState& s, png_uint_32 width, png_uint_32 height, int passes)
{
    s.image = std::make_unique<Image>();
    // Every row is written (each pixel by the last pass it is in); a read
    // that stops early discards the picture.
    if (!s.image->AllocateUncleared(int(width), int(height)))
        return false;
    // Row by row, pass by pass: no table of row pointers, which for a tall
    // picture would outweigh the pixels themselves.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(s.png, reinterpret_cast<png_bytep>(s.image->GetBits() + size_t(y) * width), nullptr);
    png_read_end(s.png, nullptr);
    return true;
}

bool DecodePNG(PNGReadState& s)
{
    if (setjmp(png_jmpbuf(s.png)))
        return false;

    png_uint_32 width = 0, height = 0;
    int passes = 1;
    return PrepareRead(s, width, height, passes) && ReadWhole(s, width, height, passes);
}

// The plane read keeps what must be freed here too: the row and the plane
// survive a long jump.
struct PNGPlaneState : PNGReadState {
    std::unique_ptr<uint32_t[]> row;
    std::unique_ptr<uint8_t[]> plane;
    int width = 0;
    int height = 0;
};

bool DecodePNGPlane(PNGPlaneState& s)
{
    if (setjmp(png_jmpbuf(s.png)))
        return false;

    png_uint_32 width = 0, height = 0;
    int passes = 1;
    if (!PrepareRead(s, width, height, passes))
        return false;
    // The passes fill each row in turn: the whole picture is needed.
    if (passes != 1)
        return ReadWhole(s, width, height, passes);
    s.row.reset(new (std::nothrow) uint32_t[size_t(width) + 1]);
    s.plane.reset(new (std::nothrow) uint8_t[size_t(width) * size_t(height) + 1]);
    if (!s.row || !s.plane)
        return false;
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(s.png, reinterpret_cast<png_bytep>(s.row.get()), nullptr);
        uint8_t* out = s.plane.get() + size_t(y) * width;
        for (png_uint_32 x = 0; x < width; ++x)
            out[x] = uint8_t(s.row[x]);
    }
    png_read_end(s.png, nullptr);
    s.width = int(width);
    s.height = int(height);
    return true;
}

struct PNGWriteState {
    Jorl::Platform::AtomicFile file;
    png_structp png = nullptr;
    png_infop info = nullptr;

    ~PNGWriteState() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

bool EncodePNG(PNGWriteState& s, const Image& image)
{
    if (setjmp(png_jmpbuf(s.png)))
        return false;

    png_init_io(s.png, s.file.Stream());
    png_color_8 significant = {};
    significant.red = significant.green = significant.blue = significant.alpha = 8;
    png_set_sBIT(s.png, s.info, &significant);
    png_set_bgr(s.png);
    png_set_IHDR(s.png, s.info, png_uint_32(image.mWidth), png_uint_32(image.mHeight), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(s.png, s.info);
    for (int y = 0; y < image.mHeight; ++y) {
        png_bytep row = reinterpret_cast<png_bytep>(image.GetBits() + size_t(y) * size_t(image.mWidth));
        png_write_rows(s.png, &row, 1);
    }
    png_write_end(s.png, s.info);
    return true;
}

// The narrowest layout that the reader's transforms bring back to the very
// same pixel words, and for a palette its colours and each one's index.
struct CompactLayout {
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    std::vector<uint32_t> palette; // translucent colours first: the transparency chunk stops at the last
    size_t translucent = 0;
    std::unordered_map<uint32_t, uint8_t> index;
};

// Row bytes of the layout for one row of pixel words; `out` holds a row.
void PackRow(const CompactLayout& layout, const uint32_t* row, int width, uint8_t* out)
{
    switch (layout.colorType) {
    case PNG_COLOR_TYPE_PALETTE: {
        const int depth = layout.bitDepth;
        std::memset(out, 0, (size_t(width) * size_t(depth) + 7) / 8);
        uint32_t last = row[0];
        uint8_t lastIndex = layout.index.at(last);
        for (int x = 0; x < width; ++x) {
            if (row[x] != last) {
                last = row[x];
                lastIndex = layout.index.at(last);
            }
            const size_t bit = size_t(x) * size_t(depth);
            out[bit / 8] |= uint8_t(lastIndex << (8 - depth - int(bit % 8)));
        }
        return;
    }
    case PNG_COLOR_TYPE_GRAY:
        for (int x = 0; x < width; ++x)
            out[x] = uint8_t(row[x]);
        return;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        for (int x = 0; x < width; ++x) {
            out[x * 2] = uint8_t(row[x]);
            out[x * 2 + 1] = uint8_t(row[x] >> 24);
        }
        return;
    case PNG_COLOR_TYPE_RGB:
        for (int x = 0; x < width; ++x) {
            out[x * 3] = uint8_t(row[x] >> 16);
            out[x * 3 + 1] = uint8_t(row[x] >> 8);
            out[x * 3 + 2] = uint8_t(row[x]);
        }
        return;
    default:
        for (int x = 0; x < width; ++x) {
            out[x * 4] = uint8_t(row[x] >> 16);
            out[x * 4 + 1] = uint8_t(row[x] >> 8);
            out[x * 4 + 2] = uint8_t(row[x]);
            out[x * 4 + 3] = uint8_t(row[x] >> 24);
        }
    }
}

CompactLayout ChooseLayout(const Image& image)
{
    CompactLayout layout;
    bool opaque = true, grey = true, fewColours = true;
    const size_t count = size_t(image.mWidth) * size_t(image.mHeight);
    const uint32_t* bits = image.GetBits();
    uint32_t last = ~bits[0];
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = bits[i];
        if (p == last)
            continue;
        last = p;
        opaque = opaque && (p >> 24) == 0xFF;
        grey = grey && uint8_t(p >> 16) == uint8_t(p) && uint8_t(p >> 8) == uint8_t(p);
        if (fewColours && layout.index.emplace(p, 0).second && layout.index.size() > 256)
            fewColours = false;
    }
    const size_t colours = layout.index.size();
    // A palette of 16 colours or fewer packs several pixels a byte; a grey
    // byte needs no look-up.
    if (fewColours && (colours <= 16 || !(grey && opaque))) {
        layout.colorType = PNG_COLOR_TYPE_PALETTE;
        layout.bitDepth = colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
        for (const auto& [colour, unused] : layout.index)
            layout.palette.push_back(colour);
        // Sorted, so that the same picture always gives the same bytes.
        std::sort(layout.palette.begin(), layout.palette.end(), [](uint32_t a, uint32_t b) {
            const bool aOpaque = (a >> 24) == 0xFF, bOpaque = (b >> 24) == 0xFF;
            return aOpaque != bOpaque ? bOpaque : a < b;
        });
        for (size_t i = 0; i < layout.palette.size(); ++i) {
            layout.index[layout.palette[i]] = uint8_t(i);
            if ((layout.palette[i] >> 24) != 0xFF)
                layout.translucent = i + 1;
        }
        return layout;
    }
    layout.index.clear();
    if (grey)
        layout.colorType = opaque ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_GRAY_ALPHA;
    else if (opaque)
        layout.colorType = PNG_COLOR_TYPE_RGB;
    return layout;
}

// The row buffer and the palette's chunks survive a long jump in the state.
struct PNGCompactWriteState : PNGWriteState {
    std::vector<uint8_t> row;
    std::vector<png_color> colours;
    std::vector<png_byte> alphas;
};

bool EncodeCompactPNG(PNGCompactWriteState& s, const Image& image, const CompactLayout& layout)
{
    if (setjmp(png_jmpbuf(s.png)))
        return false;

    png_init_io(s.png, s.file.Stream());
    png_set_IHDR(s.png, s.info, png_uint_32(image.mWidth), png_uint_32(image.mHeight), layout.bitDepth,
                 layout.colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!s.colours.empty())
        png_set_PLTE(s.png, s.info, s.colours.data(), int(s.colours.size()));
    if (!s.alphas.empty())
        png_set_tRNS(s.png, s.info, s.alphas.data(), int(s.alphas.size()), nullptr);
    // Unfiltered rows cost the reader nothing to undo, and the strongest
    // compression leaves inflate the fewest codes; the palette and the
    // narrow layouts more than make up for what filters would save.
    png_set_filter(s.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(s.png, 9);
    png_write_info(s.png, s.info);
    for (int y = 0; y < image.mHeight; ++y) {
        PackRow(layout, image.GetBits() + size_t(y) * size_t(image.mWidth), image.mWidth, s.row.data());
        png_write_row(s.png, s.row.data());
    }
    png_write_end(s.png, s.info);
    return true;
}

} // namespace

std::unique_ptr<Image> ReadPNG(const std::string& path)
{
    PNGReadState s;
    if (!OpenRead(s, path) || !DecodePNG(s))
        return nullptr;
    return std::move(s.image);
}

std::unique_ptr<uint8_t[]> ReadPNGPlane(const std::string& path, int& width, int& height)
{
    PNGPlaneState s;
    if (!OpenRead(s, path) || !DecodePNGPlane(s))
        return nullptr;
    if (s.image) {
        // An interlaced file, read whole.
        width = s.image->mWidth;
        height = s.image->mHeight;
        return BluePlane(*s.image);
    }
    width = s.width;
    height = s.height;
    return std::move(s.plane);
}

bool WritePNG(const std::string& path, const Image& image, PNGForm form, Jorl::Platform::FileAccess access)
{
    if (image.mWidth <= 0 || image.mHeight <= 0 || !image.GetBits())
        return false;
    PNGCompactWriteState s;
    if (!s.file.Open(path, access))
        return false;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PNGError, PNGWarning);
    if (!s.png)
        return false;
    s.info = png_create_info_struct(s.png);
    if (!s.info)
        return false;
    if (form == PNGForm::Compact) {
        const CompactLayout layout = ChooseLayout(image);
        s.row.resize(size_t(image.mWidth) * 4);
        for (size_t i = 0; i < layout.palette.size(); ++i) {
            const uint32_t c = layout.palette[i];
            s.colours.push_back(png_color{png_byte(c >> 16), png_byte(c >> 8), png_byte(c)});
            if (i < layout.translucent)
                s.alphas.push_back(png_byte(c >> 24));
        }
        if (!EncodeCompactPNG(s, image, layout))
            return false;
    } else if (!EncodePNG(s, image)) {
        return false;
    }
    // A write that failed leaves the target as it was.
    return s.file.Commit();
}

} // namespace ImageLib
