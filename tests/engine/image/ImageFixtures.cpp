/*
 * Builds and reads image files for the image tests. TempFolder makes a private directory and
 * deletes it on destruction, and WriteBytes and ReadBytes move raw bytes to and from disk. TGA and
 * GIF files are assembled byte by byte: MakeGIF writes the GIF blocks, sizes its colour tables
 * with TableSizeField, and gets its pixel data from GifLzw, whose codes BitWriter packs low bit
 * first into length-prefixed sub-blocks. PNG, JPEG and JPEG 2000 files are written through libpng,
 * libjpeg and OpenJPEG, and DecodeJPEGToBGRA reads a JPEG back into 32-bit pixels. Writers throw
 * std::runtime_error when their file cannot be opened.
 */
#include "ImageFixtures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <utility>

#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>

#include "engine/platform/files/FileSystem.h"

namespace ImageTest {

// Uses TMPDIR when it is set and non-empty, otherwise /tmp. mkdtemp fills in the six X's in place,
// which is why the pattern lives in a writable string, and a failure throws.
TempFolder::TempFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/jorl-image-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    mPath = pattern;
}

// Removes the folder together with everything the test wrote into it.
TempFolder::~TempFolder()
{
    Jorl::Platform::DeleteTree(mPath);
}

// Creates or truncates the file; for an empty byte list the file is left empty and fwrite is not
// called.
void WriteBytes(const std::string& path, const Bytes& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A file that cannot be opened gives an empty result, just as an empty file does; otherwise bytes
// are read one at a time until EOF.
Bytes ReadBytes(const std::string& path)
{
    Bytes bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        bytes.push_back(uint8_t(c));
    std::fclose(f);
    return bytes;
}

namespace {

// Writes a 16-bit value low byte first, the order that TGA and GIF headers use; bits above 16 are
// dropped.
void Put16(Bytes& out, int value)
{
    out.push_back(uint8_t(value & 0xFF));
    out.push_back(uint8_t((value >> 8) & 0xFF));
}

// Packs codes low bit first: each code is shifted above the bits already held, and full bytes are
// taken from the bottom. For example, 4 in 3 bits followed by 5 in 3 bits leaves 4 | 5 << 3 = 44
// held in 6 bits, with no byte written yet.
class BitWriter {
public:
    // The code must fit in its bit count; with codes of at most 12 bits and at most 7 bits held
    // over, the 32-bit accumulator never runs out of room.
    void Write(int code, int bits)
    {
        mAccumulator |= uint32_t(code) << mBitCount;
        mBitCount += bits;
        while (mBitCount >= 8) {
            mBytes.push_back(uint8_t(mAccumulator & 0xFF));
            mAccumulator >>= 8;
            mBitCount -= 8;
        }
    }
    // The last partial byte is padded with zero bits. The bytes are then cut into sub-blocks, each
    // led by its length of at most 255, and a zero byte ends the data: 300 bytes become a block of
    // 255, a block of 45, then 0.
    Bytes Finish()
    {
        if (mBitCount > 0)
            mBytes.push_back(uint8_t(mAccumulator & 0xFF));
        Bytes out;
        for (size_t i = 0; i < mBytes.size(); i += 255) {
            const size_t n = std::min<size_t>(255, mBytes.size() - i);
            out.push_back(uint8_t(n));
            out.insert(out.end(), mBytes.begin() + long(i), mBytes.begin() + long(i + n));
        }
        out.push_back(0);
        return out;
    }

private:
    Bytes mBytes;
    uint32_t mAccumulator = 0;
    int mBitCount = 0;
};

// Returns the smallest field for which 2 << field reaches count: 2 colours give 0, 3 give 1 (4
// entries) and 5 give 2 (8 entries); 0 or 1 colours also give 0.
int TableSizeField(size_t count)
{
    int field = 0;
    while ((size_t(2) << field) < count)
        ++field;
    return field;
}

// Writes 2 << field entries of red, green and blue taken from 0xRRGGBB values, padding the table
// with zero entries past the given colours.
void PutColorTable(Bytes& out, const std::vector<uint32_t>& colors)
{
    const size_t entries = size_t(2) << TableSizeField(colors.size());
    for (size_t i = 0; i < entries; ++i) {
        const uint32_t c = i < colors.size() ? colors[i] : 0;
        out.push_back(uint8_t(c >> 16));
        out.push_back(uint8_t(c >> 8));
        out.push_back(uint8_t(c));
    }
}

} // namespace

// Builds the 18-byte header: ID length 0, no colour map, the image type, nine zero bytes for the
// colour map fields and origin, then width, height, depth and descriptor. Every pixel is then
// written as its four bytes, low byte first, whatever depth says.
Bytes MakeTGA(int width, int height, const std::vector<uint32_t>& pixels, uint8_t depth, uint8_t descriptor,
              uint8_t imageType)
{
    Bytes out = {0, 0, imageType, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(out, width);
    Put16(out, height);
    out.push_back(depth);
    out.push_back(descriptor);
    for (uint32_t p : pixels)
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(p >> (8 * i)));
    return out;
}

// LZW coder: the clear code is 1 << minCodeSize, the end code follows it, new codes start at clear
// + 2, and codes begin minCodeSize + 1 bits wide, growing to at most 12. The table maps (prefix
// code, next index) to a code.
Bytes GifLzw(const std::vector<uint8_t>& indices, int minCodeSize, bool clearWhenFull)
{
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    int next = clear + 2;
    int bits = minCodeSize + 1;
    std::map<std::pair<int, int>, int> table;
    BitWriter out;

    // The width check runs after a code is written but before this step's new entry is added, so
    // the width grows once next has already reached 1 << bits.
    auto emit = [&](int code) {
        out.Write(code, bits);
        if (next >= (1 << bits) && bits < 12)
            ++bits;
    };
    auto reset = [&] {
        table.clear();
        next = clear + 2;
        bits = minCodeSize + 1;
    };

    // The stream always opens with a clear code; empty input is just the clear and end codes.
    out.Write(clear, bits);
    if (indices.empty()) {
        out.Write(end, bits);
        return out.Finish();
    }
    // w holds the code of the longest string matched so far; each index below clear is its own
    // code.
    int w = indices[0];
    for (size_t i = 1; i < indices.size(); ++i) {
        const int k = indices[i];
        auto found = table.find({w, k});
        if (found != table.end()) {
            w = found->second;
            continue;
        }
        emit(w);
        // The table stops at code 4095. When it is full, either a clear code is written and the
        // table and width reset, or coding goes on with the table frozen.
        if (next < 4096) {
            table[{w, k}] = next++;
        } else if (clearWhenFull) {
            out.Write(clear, bits);
            reset();
        }
        w = k;
    }
    // Writes the code for the last pending string, then the end code.
    emit(w);
    out.Write(end, bits);
    return out.Finish();
}

// Row order of a GIF interlaced image: every 8th row from 0, every 8th row from 4, every 4th row
// from 2, then every odd row. For height 5 this gives 0, 4, 2, 1, 3.
std::vector<int> InterlacedRowOrder(int height)
{
    std::vector<int> order;
    const int starts[4] = {0, 4, 2, 1};
    const int steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int row = starts[pass]; row < height; row += steps[pass])
            order.push_back(row);
    return order;
}

// Writes the header (version, screen size, global table flag and size, background and aspect 0),
// the global table, an optional graphic control extension, an image descriptor at (0, 0) spanning
// the screen, its interlace and local table flags, the local table, the minimum code size, the LZW
// data, and the 0x3B trailer.
Bytes MakeGIF(const GifSpec& spec)
{
    // Copies exactly six bytes from spec.version, so it must hold at least six.
    Bytes out(spec.version, spec.version + 6);
    Put16(out, spec.width);
    Put16(out, spec.height);
    out.push_back(spec.globalColors.empty() ? 0 : uint8_t(0x80 | TableSizeField(spec.globalColors.size())));
    out.push_back(0);
    out.push_back(0);
    if (!spec.globalColors.empty())
        PutColorTable(out, spec.globalColors);
    if (spec.transparentIndex >= 0) {
        // Graphic control extension: block size 4, flags 1 to mark the index as transparent, delay
        // 0, the index, then the block terminator.
        const Bytes gce = {0x21, 0xF9, 4, 1, 0, 0, uint8_t(spec.transparentIndex), 0};
        out.insert(out.end(), gce.begin(), gce.end());
    }
    out.push_back(0x2C);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, spec.width);
    Put16(out, spec.height);
    uint8_t packed = spec.interlaced ? 0x40 : 0;
    if (!spec.localColors.empty())
        packed |= uint8_t(0x80 | TableSizeField(spec.localColors.size()));
    out.push_back(packed);
    if (!spec.localColors.empty())
        PutColorTable(out, spec.localColors);
    out.push_back(uint8_t(spec.minCodeSize));
    const Bytes data = GifLzw(spec.indices, spec.minCodeSize, spec.clearWhenFull);
    out.insert(out.end(), data.begin(), data.end());
    out.push_back(0x3B);
    return out;
}

void WriteRawPNG(const std::string& path, const PngSpec& spec)
{
    // Everything with a destructor is made before the recovery point.
    std::vector<png_color> palette;
    for (uint32_t c : spec.palette)
        palette.push_back(png_color{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    std::vector<png_bytep> rows;
    for (const Bytes& row : spec.rows)
        rows.push_back(const_cast<png_bytep>(row.data()));
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by longjmp back to this point, which skips the destructors of anything
    // made later; that is why the vectors above are built first.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::abort(); // a fixture the library refuses is a fault in the test
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(spec.width), png_uint_32(spec.height), spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    // tRNS gives one alpha value per palette entry, starting from the first entry.
    if (!spec.paletteAlpha.empty())
        png_set_tRNS(png, info, spec.paletteAlpha.data(), int(spec.paletteAlpha.size()), nullptr);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// Returns null, leaving count untouched, when the file cannot be opened. libjpeg's extended BGRA
// output fills one uint32_t per pixel, and errors go through the library's standard error handler.
std::unique_ptr<uint32_t[]> DecodeJPEGToBGRA(const std::string& path, size_t* count)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    // Reads of 64 KB, as the engine's own source makes them.
    std::setvbuf(file, nullptr, _IOFBF, 64 * 1024);
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    const size_t width = cinfo.output_width;
    *count = width * cinfo.output_height;
    std::unique_ptr<uint32_t[]> pixels(new uint32_t[*count]);
    // Decodes up to 16 rows per call, pointing each row slot at row first + i of the pixel buffer.
    JSAMPROW rows[16];
    while (cinfo.output_scanline < cinfo.output_height) {
        const JDIMENSION first = cinfo.output_scanline;
        const JDIMENSION n = std::min<JDIMENSION>(16, cinfo.output_height - first);
        for (JDIMENSION i = 0; i < n; ++i)
            rows[i] = reinterpret_cast<JSAMPROW>(pixels.get() + width * (first + i));
        jpeg_read_scanlines(&cinfo, rows, n);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    return pixels;
}

// One component is written as grayscale, three as RGB and any other count as CMYK. Samples are
// row-major and interleaved, width x components bytes per row, and jpeg_set_quality forces
// baseline tables.
void WriteRawJPEG(const std::string& path, int width, int height, int components, const Bytes& samples,
                  int quality)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Each row starts at next_scanline x width x components; const_cast is needed because
        // libjpeg takes a non-const row.
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(cinfo.next_scanline) * width * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(f);
}

// Writes 8-bit unsigned, interleaved samples as a JP2 file or a raw codestream, chosen by jp2File,
// using sRGB for three or more components and gray otherwise. A tileSize of 0 or less writes a
// single tile.
void WriteRawJ2K(const std::string& path, bool jp2File, int width, int height, int components,
                 const Bytes& samples, int tileSize)
{
    std::vector<opj_image_cmptparm_t> params(static_cast<size_t>(components));
    for (auto& p : params) {
        std::memset(&p, 0, sizeof p);
        p.dx = p.dy = 1;
        p.w = OPJ_UINT32(width);
        p.h = OPJ_UINT32(height);
        p.prec = 8;
        p.sgnd = 0;
    }
    opj_image_t* image = opj_image_create(OPJ_UINT32(components), params.data(),
                                          components >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
    image->x1 = OPJ_UINT32(width);
    image->y1 = OPJ_UINT32(height);
    // Splits the interleaved samples into one plane per component.
    for (int c = 0; c < components; ++c)
        for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
            image->comps[c].data[i] = samples[i * size_t(components) + size_t(c)];

    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    parameters.tcp_rates[0] = 0; // lossless
    parameters.cp_disto_alloc = 1;
    // The colour transform is used only when there are at least three components.
    parameters.tcp_mct = components >= 3 ? 1 : 0;
    if (tileSize > 0) {
        parameters.tile_size_on = OPJ_TRUE;
        parameters.cp_tdx = parameters.cp_tdy = tileSize;
    }
    // Each resolution level halves the picture (or tile); small fixtures have few.
    const int side = std::min({width, height, tileSize > 0 ? tileSize : width});
    // Resolutions grow while 2 to that power fits the smallest side, up to 6: a side of 16 gives
    // 5, and a side of 1 gives 1.
    parameters.numresolution = 1;
    while (parameters.numresolution < 6 && (1 << parameters.numresolution) <= side)
        ++parameters.numresolution;
    opj_codec_t* codec = opj_create_compress(jp2File ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    opj_setup_encoder(codec, &parameters, image);
    opj_stream_t* stream = opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE);
    // The && chain skips the remaining steps after the first failure; the stream, codec and image
    // are still freed before the failure throws.
    const bool ok = stream && opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                    opj_end_compress(codec, stream);
    if (stream)
        opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    if (!ok)
        throw std::runtime_error("j2k write failed");
}

} // namespace ImageTest
