// Decoding a 1024 x 768 picture from PNG, JPEG and JPEG 2000 files through
// LoadImageFile, reported in Mpixel/s; the JPEG beside libjpeg-turbo
// decoding the same file into 32-bit BGRA rows itself (the same pixels, or
// the figure fails), into a new array each time as ours makes a new
// picture, several rows a call, from reads of the same size as ours. Both
// sides' decoding is libjpeg-turbo's own: the ratio can only show what
// ours adds around it. The JPEG 2000 decoder may use its own worker
// threads, so the figures alone are wall time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "ImageFixtures.h"
#include "bench/Harness.h"
#include "engine/image/ImageLib.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// A painted-looking picture: smooth gradients with some texture, so the
// encoders see neither noise nor flat colour.
ImageTest::Bytes PictureSamples()
{
    ImageTest::Bytes rgb;
    rgb.reserve(size_t(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double wave = std::sin(x * 0.03) * std::cos(y * 0.045) * 40.0;
            const int grain = int((unsigned(x * 7919 + y * 104729) >> 3) & 7);
            rgb.push_back(uint8_t(std::clamp(int(x * 200 / kWidth + wave) + grain, 0, 255)));
            rgb.push_back(uint8_t(std::clamp(int(y * 220 / kHeight - wave) + grain, 0, 255)));
            rgb.push_back(uint8_t(std::clamp(int(128 + wave * 2) + grain, 0, 255)));
        }
    return rgb;
}

class Pictures {
public:
    Pictures()
    {
        const ImageTest::Bytes rgb = PictureSamples();
        ImageLib::Image image;
        image.Allocate(kWidth, kHeight);
        for (size_t i = 0; i < size_t(kWidth) * kHeight; ++i)
            image.GetBits()[i] =
                0xFF000000u | (uint32_t(rgb[i * 3]) << 16) | (uint32_t(rgb[i * 3 + 1]) << 8) | rgb[i * 3 + 2];
        ImageLib::WritePNG(mFolder.File("picture.png"), image);
        ImageLib::WriteJPEG(mFolder.File("picture.jpg"), image);
        ImageTest::WriteRawJ2K(mFolder.File("picture.j2k"), false, kWidth, kHeight, 3, rgb);
        ImageLib::LoadJ2KCodecLibrary();
    }
    std::string Path(const char* name) const { return mFolder.File(name); }

private:
    ImageTest::TempFolder mFolder;
};

const Pictures& GetPictures()
{
    static const Pictures pictures;
    return pictures;
}

void Decode(benchmark::State& state, const char* name)
{
    const std::string path = GetPictures().Path(name);
    for (auto _ : state) {
        auto image = ImageLib::LoadImageFile(path, false);
        if (!image || image->GetWidth() != kWidth) {
            state.SkipWithError("decoding failed");
            break;
        }
        benchmark::DoNotOptimize(image->GetBits());
    }
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(kWidth) * kHeight * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_DecodePNG(benchmark::State& state) { Decode(state, "picture.png"); }
void BM_DecodeJPEG2000(benchmark::State& state) { Decode(state, "picture.j2k"); }

// The JPEG through LoadImageFile beside libjpeg-turbo on its own: the same
// file through its stdio source, each pixel written as blue, green, red,
// alpha into rows it already has.
Bench::Work DecodeJPEGBeside()
{
    struct Sides {
        std::string path = GetPictures().Path("picture.jpg");
        std::unique_ptr<ImageLib::Image> ours;
        std::unique_ptr<uint32_t[]> theirs;
        size_t theirCount = 0;
    };
    auto s = std::make_shared<Sides>();
    Sides* x = s.get();
    Bench::Work w;
    w.ours = [x] { x->ours = ImageLib::LoadImageFile(x->path, false); };
    w.anchor = [x] { x->theirs = ImageTest::DecodeJPEGToBGRA(x->path, &x->theirCount); };
    w.oursPicture = [x] {
        return x->ours ? Bench::Words(x->ours->GetBits(), x->ours->GetWidth(), kHeight, Bench::Layout::Argb)
                       : Bench::Picture{};
    };
    w.anchorPicture = [x] {
        return x->theirCount == size_t(kWidth) * kHeight
                   ? Bench::Words(x->theirs.get(), kWidth, kHeight, Bench::Layout::Argb)
                   : Bench::Picture{};
    };
    w.units = double(kWidth) * kHeight;
    w.keep = s;
    return w;
}

} // namespace

BENCHMARK(BM_DecodePNG)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeJPEG2000)->Unit(benchmark::kMillisecond)->UseRealTime();

JORL_FIGURE({"DecodeJPEG", "JPEG decode, 1024 x 768 to 32-bit rows", "libjpeg-turbo", 1.0,
             [](bool) { return DecodeJPEGBeside(); }});
