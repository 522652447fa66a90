// JPEG pictures through libjpeg-turbo. Grey files give grey opaque pixels,
// colour files opaque RGB, and CMYK files are converted to RGB. A file that ends
// early decodes to its end as if an end-of-image marker followed.
//
// libjpeg reports errors through a long jump back into the function that
// set the recovery point; those functions keep no object with a destructor
// of its own, what must be freed lives in a state record owned by the
// caller.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "engine/image/ImageLib.h"
#include "engine/image/InputFile.h"
#include "engine/platform/files/AtomicFile.h"
#include "engine/util/DebugOutput.h"

namespace ImageLib {

namespace {

// Few large reads: each is a call into the file layer and the system.
constexpr size_t kSourceBufferSize = 64 * 1024;
// Progressive files with more scans than this take unbounded time to no
// purpose; real encoders write a dozen or so.
constexpr int kMaxScans = 500;

struct JPEGErrorManager {
    jpeg_error_mgr pub;
    jmp_buf recovery;
};

void JPEGOutputMessage(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    Jorl::OutputDebugString(std::string("JPEG: ") + text + "\n");
}

[[noreturn]] void JPEGErrorExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<JPEGErrorManager*>(cinfo->err)->recovery, 1);
}

void JPEGEmitMessage(j_common_ptr, int) {} // warnings and traces are not reported

struct JPEGSource {
    jpeg_source_mgr pub;
    InputFile* file;
    JOCTET* buffer;
    bool startOfFile;
};

void JPEGInitSource(j_decompress_ptr cinfo)
{
    reinterpret_cast<JPEGSource*>(cinfo->src)->startOfFile = true;
}

boolean JPEGFillInputBuffer(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<JPEGSource*>(cinfo->src);
    size_t count = src->file->Read(src->buffer, kSourceBufferSize);
    if (count == 0) {
        if (src->startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        // A fake end-of-image marker lets a cut file decode to its end.
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        count = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = count;
    src->startOfFile = false;
    return TRUE;
}

void JPEGSkipInputData(j_decompress_ptr cinfo, long count)
{
    auto* src = reinterpret_cast<JPEGSource*>(cinfo->src);
    if (count <= 0)
        return;
    while (size_t(count) > src->pub.bytes_in_buffer) {
        count -= long(src->pub.bytes_in_buffer);
        JPEGFillInputBuffer(cinfo);
    }
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= size_t(count);
}

void JPEGTermSource(j_decompress_ptr) {}

void JPEGSourceManager(j_decompress_ptr cinfo, InputFile* file)
{
    if (!cinfo->src) {
        // From the permanent pool, so a reused decompressor keeps it.
        auto* src = static_cast<JPEGSource*>(
            (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(JPEGSource)));
        src->buffer = static_cast<JOCTET*>(
            (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kSourceBufferSize));
        cinfo->src = &src->pub;
    }
    auto* src = reinterpret_cast<JPEGSource*>(cinfo->src);
    src->pub.init_source = JPEGInitSource;
    src->pub.fill_input_buffer = JPEGFillInputBuffer;
    src->pub.skip_input_data = JPEGSkipInputData;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = JPEGTermSource;
    src->file = file;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
}

void JPEGProgress(j_common_ptr cinfo)
{
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans) {
        Jorl::OutputDebugString("JPEG: too many scans\n");
        std::longjmp(reinterpret_cast<JPEGErrorManager*>(cinfo->err)->recovery, 1);
    }
}

void SetErrorManager(JPEGErrorManager& err)
{
    jpeg_std_error(&err.pub);
    err.pub.error_exit = JPEGErrorExit;
    err.pub.output_message = JPEGOutputMessage;
    err.pub.emit_message = JPEGEmitMessage;
}

struct JPEGReadState {
    InputFile file;
    JPEGErrorManager err;
    jpeg_decompress_struct cinfo;
    jpeg_progress_mgr progress;
    std::unique_ptr<Image> image;

    JPEGReadState()
    {
        std::memset(&cinfo, 0, sizeof cinfo);
        std::memset(&progress, 0, sizeof progress);
    }
    ~JPEGReadState() { jpeg_destroy_decompress(&cinfo); }
};

uint32_t CMYKToPixel(const JSAMPLE* p, bool inverted)
{
    // Files with the Adobe marker store the inks inverted (0 = full ink).
    uint32_t c = p[0], m = p[1], y = p[2], k = p[3];
    if (!inverted) {
        c = 255 - c;
        m = 255 - m;
        y = 255 - y;
        k = 255 - k;
    }
    return 0xFF000000u | ((c * k / 255) << 16) | ((m * k / 255) << 8) | (y * k / 255);
}

bool DecodeJPEG(JPEGReadState& s)
{
    SetErrorManager(s.err);
    s.cinfo.err = &s.err.pub;
    if (setjmp(s.err.recovery))
        return false;

    jpeg_create_decompress(&s.cinfo);
    JPEGSourceManager(&s.cinfo, &s.file);
    s.progress.progress_monitor = JPEGProgress;
    s.cinfo.progress = &s.progress;
    jpeg_read_header(&s.cinfo, TRUE);
    if (int64_t(s.cinfo.image_width) * int64_t(s.cinfo.image_height) > GetMaxPixels())
        return false;
    const bool cmyk = s.cinfo.jpeg_color_space == JCS_CMYK || s.cinfo.jpeg_color_space == JCS_YCCK;
    // Grey and colour files are decoded by the library straight into the
    // pixel words (bytes blue, green, red, alpha with alpha 255); CMYK
    // files come out as inks and are converted here.
    s.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&s.cinfo);

    const int components = s.cinfo.output_components;
    if (cmyk ? components != 4 : components != 4 || s.cinfo.out_color_space != JCS_EXT_BGRA)
        return false;
    const int width = int(s.cinfo.output_width);
    const int height = int(s.cinfo.output_height);
    s.image = std::make_unique<Image>();
    // Every row is written below before the picture is handed out.
    if (!s.image->AllocateUncleared(width, height))
        return false;
    if (!cmyk) {
        // Several rows per call, as many as the library hands out at once.
        JSAMPROW rows[16];
        while (s.cinfo.output_scanline < s.cinfo.output_height) {
            const JDIMENSION first = s.cinfo.output_scanline;
            const JDIMENSION count = std::min<JDIMENSION>(16, s.cinfo.output_height - first);
            for (JDIMENSION i = 0; i < count; ++i)
                rows[i] = reinterpret_cast<JSAMPROW>(s.image->GetBits() + size_t(first + i) * size_t(width));
            if (jpeg_read_scanlines(&s.cinfo, rows, count) == 0)
                return false;
        }
        jpeg_finish_decompress(&s.cinfo);
        return true;
    }
    JSAMPARRAY row = (*s.cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&s.cinfo), JPOOL_IMAGE,
                                                  JDIMENSION(width) * JDIMENSION(components), 1);
    const bool inverted = s.cinfo.saw_Adobe_marker;
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
        uint32_t* out = s.image->GetBits() + size_t(s.cinfo.output_scanline) * size_t(width);
        if (jpeg_read_scanlines(&s.cinfo, row, 1) != 1)
            return false;
        const JSAMPLE* in = row[0];
        for (int x = 0; x < width; ++x, in += components)
            out[x] = CMYKToPixel(in, inverted);
    }
    jpeg_finish_decompress(&s.cinfo);
    return true;
}

struct JPEGWriteState {
    Jorl::Platform::AtomicFile file;
    JPEGErrorManager err;
    jpeg_compress_struct cinfo;
    std::unique_ptr<JSAMPLE[]> row;

    JPEGWriteState() { std::memset(&cinfo, 0, sizeof cinfo); }
    ~JPEGWriteState() { jpeg_destroy_compress(&cinfo); }
};

bool EncodeJPEG(JPEGWriteState& s, const Image& image, int quality)
{
    SetErrorManager(s.err);
    s.cinfo.err = &s.err.pub;
    if (setjmp(s.err.recovery))
        return false;

    jpeg_create_compress(&s.cinfo);
    s.cinfo.image_width = JDIMENSION(image.mWidth);
    s.cinfo.image_height = JDIMENSION(image.mHeight);
    s.cinfo.input_components = 3;
    s.cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&s.cinfo);
    jpeg_set_quality(&s.cinfo, std::clamp(quality, 1, 100), TRUE);
    // Huffman tables made for the picture: a smaller file, the same pixels.
    s.cinfo.optimize_coding = TRUE;
    jpeg_stdio_dest(&s.cinfo, s.file.Stream());
    jpeg_start_compress(&s.cinfo, TRUE);
    JSAMPROW rowPointer = s.row.get();
    for (int y = 0; y < image.mHeight; ++y) {
        const uint32_t* in = image.GetBits() + size_t(y) * size_t(image.mWidth);
        for (int x = 0; x < image.mWidth; ++x) {
            s.row[x * 3] = JSAMPLE((in[x] >> 16) & 0xFF);
            s.row[x * 3 + 1] = JSAMPLE((in[x] >> 8) & 0xFF);
            s.row[x * 3 + 2] = JSAMPLE(in[x] & 0xFF);
        }
        jpeg_write_scanlines(&s.cinfo, &rowPointer, 1);
    }
    jpeg_finish_compress(&s.cinfo);
    return true;
}

} // namespace

std::unique_ptr<Image> ReadJPEG(const std::string& path)
{
    auto s = std::make_unique<JPEGReadState>();
    if (!s->file.Open(path))
        return nullptr;
    if (!DecodeJPEG(*s))
        return nullptr;
    return std::move(s->image);
}

bool WriteJPEG(const std::string& path, const Image& image, int quality, Jorl::Platform::FileAccess access)
{
    if (image.mWidth <= 0 || image.mHeight <= 0 || !image.GetBits())
        return false;
    auto s = std::make_unique<JPEGWriteState>();
    s->row = std::make_unique<JSAMPLE[]>(size_t(image.mWidth) * 3);
    if (!s->file.Open(path, access) || !EncodeJPEG(*s, image, quality))
        return false;
    // A write that failed leaves the target as it was.
    return s->file.Commit();
}

} // namespace ImageLib
