// JPEG 2000 pictures through OpenJPEG, fed through the same file calls as
// every other reader. ".jp2" names are read as JPEG 2000 files, others as
// bare codestreams. The pictures always come out opaque.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

#include <openjpeg.h>

#include "engine/image/ImageLib.h"
#include "engine/image/InputFile.h"
#include "engine/image/J2KLayout.h"
#include "engine/util/DebugOutput.h"
#include "engine/util/StringUtil.h"

namespace ImageLib {

namespace {

// Set by LoadJ2KCodecLibrary when the major version matches and cleared by FreeJ2KCodecLibrary;
// atomic because readers may run on other threads.
std::atomic<bool> gCodecEnabled{false};
constexpr OPJ_SIZE_T kStreamChunkSize = 64 * 1024;
// Files of at least this many bytes decode with worker threads; smaller ones stay on the calling
// thread.
constexpr int64_t kThreadedFileSize = 64 * 1024;

// OpenJPEG takes (OPJ_SIZE_T)-1 as the end of the stream, so a read that yields no bytes is
// reported as that rather than 0.
OPJ_SIZE_T J2KReadCallback(void* buffer, OPJ_SIZE_T count, void* user)
{
    const size_t read = static_cast<InputFile*>(user)->Read(buffer, count);
    return read > 0 ? read : OPJ_SIZE_T(-1);
}

// Skipping is a seek from the current position; the count skipped is returned, or -1.
OPJ_OFF_T J2KSkipCallback(OPJ_OFF_T count, void* user)
{
    return static_cast<InputFile*>(user)->Seek(count, 1) ? count : -1;
}

OPJ_BOOL J2KSeekCallback(OPJ_OFF_T offset, void* user)
{
    return static_cast<InputFile*>(user)->Seek(offset, 0) ? OPJ_TRUE : OPJ_FALSE;
}

// Info and warning messages are dropped; only errors reach the debug output.
void J2KQuiet(const char*, void*) {}

void J2KError(const char* message, void*)
{
    Jorl::OutputDebugString(std::string("JPEG 2000: ") + (message ? message : "\n"));
}

// These deleters let every early return free the stream, codec and decoded picture.
struct CodecDeleter {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageDeleter {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};

// One component's sample for an image pixel, as an 8-bit value.
class ComponentReader {
public:
    // Precision is held to 1..31 so the shifts fit in 64 bits; signed samples are lifted by half
    // the range, e.g. 12-bit signed gives offset 2048 and maximum 4095, so -2048 maps to 0.
    ComponentReader(const opj_image_comp_t& comp, int width, int height)
        : mComp(comp), mWidth(width), mHeight(height)
    {
        const int prec = std::clamp<int>(int(comp.prec), 1, 31);
        mOffset = comp.sgnd ? (int64_t(1) << (prec - 1)) : 0;
        mMax = (int64_t(1) << prec) - 1;
    }

    bool Valid() const { return mComp.data && mComp.w > 0 && mComp.h > 0; }

    // Indexes by proportion: a component of 50 columns for 100 pixels reads column 49 for x = 99.
    int At(int x, int y) const
    {
        // Scaled, so subsampled components cover the whole picture.
        const size_t cx = size_t(int64_t(x) * mComp.w / mWidth);
        const size_t cy = size_t(int64_t(y) * mComp.h / mHeight);
        // The lifted sample is clamped into 0..mMax and rescaled to 0..255: 2048 of 4095 gives
        // 127.
        const int64_t v = std::clamp<int64_t>(int64_t(mComp.data[cy * mComp.w + cx]) + mOffset, 0, mMax);
        return int(v * 255 / mMax);
    }

private:
    const opj_image_comp_t& mComp;
    int mWidth, mHeight;
    int64_t mOffset = 0;
    int64_t mMax = 255;
};

uint32_t Pack(int r, int g, int b)
{
    return 0xFF000000u | (uint32_t(std::clamp(r, 0, 255)) << 16) | (uint32_t(std::clamp(g, 0, 255)) << 8) |
           uint32_t(std::clamp(b, 0, 255));
}

bool ConvertPixels(const opj_image_t& j2k, Image& image)
{
    const int width = image.mWidth, height = image.mHeight;
    uint32_t* out = image.GetBits();
    // With one or two components only the first is read, as grey.
    if (j2k.numcomps < 3) {
        const ComponentReader grey(j2k.comps[0], width, height);
        if (!grey.Valid())
            return false;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int v = grey.At(x, y);
                *out++ = Pack(v, v, v);
            }
        return true;
    }
    // With three or more, the first three are read and any further ones ignored.
    const ComponentReader c0(j2k.comps[0], width, height), c1(j2k.comps[1], width, height),
        c2(j2k.comps[2], width, height);
    if (!c0.Valid() || !c1.Valid() || !c2.Valid())
        return false;
    // Only sYCC is converted; every other colour space is taken as RGB.
    const bool ycc = j2k.color_space == OPJ_CLRSPC_SYCC;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int a = c0.At(x, y), b = c1.At(x, y), c = c2.At(x, y);
            if (!ycc) {
                *out++ = Pack(a, b, c);
                continue;
            }
            // Chroma is centred on 128 and each channel rounded by adding 0.5: Y 100 with Cb and
            // Cr at 128 gives grey 100.
            const double cb = b - 128.0, cr = c - 128.0;
            *out++ = Pack(int(a + 1.402 * cr + 0.5), int(a - 0.344136 * cb - 0.714136 * cr + 0.5),
                          int(a + 1.772 * cb + 0.5));
        }
    return true;
}

bool HasJP2Extension(const std::string& path)
{
    // The extension is compared in lower case, so ".JP2" also selects the JP2 container.
    return path.size() >= 4 && Jorl::StringToLower(path.substr(path.size() - 4)) == ".jp2";
}

} // namespace

bool LoadJ2KCodecLibrary()
{
    // The library must be the major version the reader was built against.
    const bool usable = std::atoi(opj_version()) == OPJ_VERSION_MAJOR;
    gCodecEnabled.store(usable);
    return usable;
}

void FreeJ2KCodecLibrary()
{
    gCodecEnabled.store(false);
}

std::unique_ptr<Image> ReadJ2K(const std::string& path)
{
    if (!gCodecEnabled.load())
        return nullptr;
    InputFile file(path);
    if (!file.IsOpen())
        return nullptr;
    // The length is the stream's declared size and decides threading; an empty file fails here.
    const int64_t length = file.Length();
    if (length <= 0)
        return nullptr;

    // Refused before the codec reads the header, which sets up every tile:
    // a picture too big, or cut into too many tiles or into tiles far
    // smaller than itself, costs nothing.
    const bool jp2 = HasJP2Extension(path);
    J2KLayout layout;
    // ReadJ2KLayout guarantees a positive height and at least one component, so the divisions are
    // safe and test products without overflow; three components allow up to 5461 tiles. The layout
    // read moved the file, so it is rewound for the codec.
    if (!ReadJ2KLayout(file, jp2, layout) || layout.width > GetMaxPixels() / layout.height ||
        layout.tiles > kMaxJ2KTileComponents / layout.components || layout.tiles > layout.maxTiles ||
        !file.Seek(0, 0))
        return nullptr;

    std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_create(kStreamChunkSize, OPJ_TRUE));
    std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    if (!stream || !codec)
        return nullptr;
    // No free function: the stream and codec are declared after the file, so they are destroyed
    // before it.
    opj_stream_set_user_data(stream.get(), &file, nullptr);
    opj_stream_set_user_data_length(stream.get(), OPJ_UINT64(length));
    opj_stream_set_read_function(stream.get(), J2KReadCallback);
    opj_stream_set_skip_function(stream.get(), J2KSkipCallback);
    opj_stream_set_seek_function(stream.get(), J2KSeekCallback);

    opj_set_info_handler(codec.get(), J2KQuiet, nullptr);
    opj_set_warning_handler(codec.get(), J2KQuiet, nullptr);
    opj_set_error_handler(codec.get(), J2KError, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters))
        return nullptr;
    // Starting worker threads costs more than a small picture takes to decode.
    if (length >= kThreadedFileSize && opj_has_thread_support())
        opj_codec_set_threads(codec.get(), int(std::max(1u, std::thread::hardware_concurrency())));

    // The header picture is owned at once, so it is freed even when reading failed.
    opj_image_t* header = nullptr;
    const bool headerRead = opj_read_header(stream.get(), codec.get(), &header);
    std::unique_ptr<opj_image_t, ImageDeleter> j2k(header);
    if (!headerRead || !j2k || j2k->numcomps < 1 || j2k->x1 <= j2k->x0 || j2k->y1 <= j2k->y0)
        return nullptr;
    const int64_t width = int64_t(j2k->x1) - j2k->x0;
    const int64_t height = int64_t(j2k->y1) - j2k->y0;
    // The codec's own reading of the size, held to the cap before decoding.
    if (width > GetMaxPixels() / height)
        return nullptr;
    if (!opj_decode(codec.get(), stream.get(), j2k.get()) || !opj_end_decompress(codec.get(), stream.get()))
        return nullptr;

    auto image = std::make_unique<Image>();
    // Allocate also applies the pixel limit; conversion fails when a needed component has no
    // samples.
    if (!image->Allocate(int(width), int(height)) || !ConvertPixels(*j2k, *image))
        return nullptr;
    return image;
}

} // namespace ImageLib
