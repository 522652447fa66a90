// Rotated and stretched blits of a 256 x 256 sprite (an opaque disc with a
// soft rim on a transparent ground) onto a 1024 x 768 picture, in Mpixel/s
// of destination area, each beside pixman's transformed composite of the
// same premultiplied picture onto the same pixels in the same run (OVER,
// no repeat, over the same destination rectangle):
// - rotated, bilinear: the rotated blit (its four-texel filter) beside
//   pixman's bilinear filter, onto memory (a8r8g8b8), 8-8-8 and 5-6-5;
// - rotated, nearest: the matrix blit unfiltered (the triangle rasteriser)
//   beside pixman's nearest filter; filtered beside bilinear;
// - stretched, quick: nearest texels, growing (to 400 x 300) and shrinking
//   (to 100 x 75), beside pixman's nearest scaling;
// - stretched, smooth: the two-pass filter into memory beside pixman's
//   bilinear scaling.
// The counters give both rates and their ratio (pixman's time over ours:
// above 1, ours is faster).
#include <pixman.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "DisplayChannels.h"
#include "Premultiplied.h"
#include "SideBySide.h"
#include "engine/draw/Rotated.h"
#include "engine/draw/Stretched.h"
#include "engine/image/MemoryImage.h"
#include "engine/image/NativeDisplay.h"
#include "engine/raster/SpanFillers.h"
#include "engine/util/Matrix3x3.h"

namespace {

using namespace Jorl;

constexpr int kWidth = 1024, kHeight = 768, kSprite = 256;
constexpr double kAngle = 0.5;

struct Target {
    uint32_t bits, r, g, b;
    pixman_format_code_t pixman;
    int32_t rasterFormat;
    bool memory; // a memory image's pixels rather than a surface
};

const Target kTargets[] = {
    {32, 0xFF0000, 0xFF00, 0xFF, PIXMAN_a8r8g8b8, 0x8888, true},
    {32, 0xFF0000, 0xFF00, 0xFF, PIXMAN_x8r8g8b8, 0x888, false},
    {16, 0xF800, 0x07E0, 0x001F, PIXMAN_r5g6b5, 0x565, false},
};

std::vector<uint32_t> SpritePixels()
{
    std::vector<uint32_t> out(size_t(kSprite) * kSprite);
    for (int y = 0; y < kSprite; ++y)
        for (int x = 0; x < kSprite; ++x) {
            const double r = std::hypot(x + 0.5 - kSprite / 2.0, y + 0.5 - kSprite / 2.0) / (kSprite / 2.0);
            const uint32_t a = r < 0.8 ? 255 : r < 1.0 ? uint32_t((1.0 - r) * 5 * 255) : 0;
            out[size_t(y) * kSprite + size_t(x)] =
                a << 24 | uint32_t(x * 255 / kSprite) << 16 | uint32_t(y * 255 / kSprite) << 8 | 0x60;
        }
    return out;
}

struct Fixture {
    const Target& target;
    std::vector<uint32_t> words;
    Draw::SurfaceView view;
    Draw::MemoryView memory;
    NativeDisplay display;
    Bench::ChannelTables tables;
    MemoryImage sprite{nullptr};
    std::vector<uint32_t> premultiplied;
    Draw::BlitSource colours, displayWords;
    pixman_image_t* destination;
    pixman_image_t* source;

    explicit Fixture(const Target& t) : target(t), words(size_t(kWidth) * kHeight, 0xFF406080), tables(t.r, t.g, t.b)
    {
        const int pitch = kWidth * int(t.bits / 8);
        view = Draw::SurfaceView{reinterpret_cast<uint8_t*>(words.data()), pitch, kWidth, kHeight, t.bits, t.r, t.g, t.b};
        memory = Draw::MemoryView{words.data(), kWidth, kHeight};
        display.SetPixelFormat(t.bits, t.r, t.g, t.b);
        const std::vector<uint32_t> pixels = SpritePixels();
        sprite.AssignPixels(pixels.data(), kSprite, kSprite, true);
        premultiplied = Bench::Premultiplied(pixels, kSprite, kSprite);
        colours = sprite.ColourForms(false);
        displayWords = sprite.DisplayForms(&display, false, false);
        destination = pixman_image_create_bits(t.pixman, kWidth, kHeight, words.data(), pitch);
        source = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSprite, kSprite, premultiplied.data(), kSprite * 4);
        pixman_image_set_repeat(source, PIXMAN_REPEAT_NONE);
    }
    ~Fixture()
    {
        pixman_image_unref(destination);
        pixman_image_unref(source);
    }

    // Pixman's source through a transform mapping destination pixels (of
    // the rectangle at `at`) to source pixels, with a filter.
    void SetTransform(const pixman_transform_t& t, pixman_filter_t filter)
    {
        pixman_image_set_transform(source, &t);
        pixman_image_set_filter(source, filter, nullptr, 0);
    }
    void Composite(const Rect& at)
    {
        pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, destination, 0, 0, 0, 0, at.mX, at.mY, at.mWidth,
                                 at.mHeight);
    }
};

// The destination pixel (x, y) of a rectangle drawn at `at` samples the
// source at the inverse of the turn about the sprite's middle, placed at
// the rectangle's middle.
pixman_transform_t TurnTransform(const Rect& at, double angle)
{
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    pixman_transform_translate(&t, nullptr, pixman_double_to_fixed(-at.mWidth / 2.0),
                               pixman_double_to_fixed(-at.mHeight / 2.0));
    pixman_transform_rotate(&t, nullptr, pixman_double_to_fixed(std::cos(-angle)), pixman_double_to_fixed(std::sin(-angle)));
    pixman_transform_translate(&t, nullptr, pixman_int_to_fixed(kSprite / 2), pixman_int_to_fixed(kSprite / 2));
    return t;
}

pixman_transform_t ScaleTransform(const Rect& at)
{
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(double(kSprite) / at.mWidth),
                                pixman_double_to_fixed(double(kSprite) / at.mHeight));
    return t;
}

// The turned sprite's area, centred on the picture.
Rect TurnedArea(DoubleRect& area, Draw::RotatedPlace& place)
{
    place = Draw::RotatedPlace{Rect(0, 0, kSprite, kSprite), float(kWidth / 2 - kSprite / 2),
                               float(kHeight / 2 - kSprite / 2), kAngle, kSprite / 2.0f, kSprite / 2.0f};
    Draw::RotatedArea(place, Rect(0, 0, kWidth, kHeight), area);
    return Rect(int(area.mX), int(area.mY), int(area.mWidth), int(area.mHeight));
}

void BM_RotatedBilinear(benchmark::State& state)
{
    Fixture f(kTargets[state.range(0)]);
    DoubleRect area;
    Draw::RotatedPlace place;
    const Rect at = TurnedArea(area, place);
    const Draw::DisplayChannels& channels = f.tables.Get();
    f.SetTransform(TurnTransform(at, kAngle), PIXMAN_FILTER_BILINEAR);
    Bench::SideBySide(
        state, double(at.mWidth) * at.mHeight,
        [&] {
            if (f.target.memory)
                Draw::MemoryBlitRotated(f.memory, Draw::DefaultAdditiveClamp(), f.colours, place, area, WhiteColor, false);
            else
                Draw::SurfaceBlitRotated(f.view, channels, f.colours, place, area, WhiteColor, false, true);
        },
        [&] { f.Composite(at); });
}

// The matrix blit: the sprite turned about its middle, through the rasteriser.
void RotatedMatrix(benchmark::State& state, bool smooth)
{
    InitSpanFillers();
    Fixture f(kTargets[state.range(0)]);
    DoubleRect area;
    Draw::RotatedPlace place;
    const Rect at = TurnedArea(area, place);
    Matrix3x3 matrix;
    matrix.RotateRadians(float(kAngle));
    f.SetTransform(TurnTransform(at, kAngle), smooth ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST);
    MemoryImage scratch(nullptr);
    Bench::SideBySide(
        state, double(at.mWidth) * at.mHeight,
        [&] {
            scratch.BitsBlitMatrix(&f.sprite, kWidth / 2.0f, kHeight / 2.0f, matrix, Rect(0, 0, kWidth, kHeight),
                                   WhiteColor, 0, Rect(0, 0, kSprite, kSprite), f.view.pixels, f.view.pitch,
                                   f.target.rasterFormat, smooth);
        },
        [&] { f.Composite(at); });
}

void BM_RotatedNearest(benchmark::State& state) { RotatedMatrix(state, false); }
void BM_RotatedMatrixBilinear(benchmark::State& state) { RotatedMatrix(state, true); }

// Quick stretches to a grown and a shrunk rectangle at the picture's middle.
Rect StretchedRect(bool grow)
{
    const int w = grow ? 400 : 100, h = grow ? 300 : 75;
    return Rect(kWidth / 2 - w / 2, kHeight / 2 - h / 2, w, h);
}

void BM_StretchQuick(benchmark::State& state)
{
    Fixture f(kTargets[state.range(0)]);
    const Rect at = StretchedRect(state.range(1) != 0);
    Draw::StretchPlace place;
    Draw::ClipStretch(Rect(0, 0, kSprite, kSprite), Rect(0, 0, kWidth, kHeight), at, false, false, place);
    const Draw::DisplayChannels& channels = f.tables.Get();
    f.SetTransform(ScaleTransform(at), PIXMAN_FILTER_NEAREST);
    Bench::SideBySide(
        state, double(at.mWidth) * at.mHeight,
        [&] {
            if (f.target.memory)
                Draw::MemoryStretchQuick(f.memory, Draw::DefaultAdditiveClamp(), f.colours, place, WhiteColor, false);
            else
                Draw::SurfaceStretchQuick(f.view, channels, f.displayWords, place, WhiteColor, false);
        },
        [&] { f.Composite(at); });
}

// The smooth filter averages the source area under each pixel when it
// shrinks: beside pixman's bilinear scaling, and beside its separable box
// convolution, which averages as it does.
void BM_StretchSmooth(benchmark::State& state)
{
    Fixture f(kTargets[0]);
    const Rect at = StretchedRect(state.range(0) != 0);
    Draw::StretchPlace place;
    Draw::ClipStretch(Rect(0, 0, kSprite, kSprite), Rect(0, 0, kWidth, kHeight), at, false, false, place);
    const pixman_transform_t scale = ScaleTransform(at);
    int count = 0;
    pixman_fixed_t* box = pixman_filter_create_separable_convolution(
        &count, scale.matrix[0][0], scale.matrix[1][1], PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_BOX,
        PIXMAN_KERNEL_BOX, 1, 1);
    Bench::SideBySideMany(
        state, double(at.mWidth) * at.mHeight,
        [&] { Draw::MemoryStretchSmooth(f.memory, Draw::DefaultAdditiveClamp(), f.colours, place, WhiteColor, false); },
        {{"pixman bilinear",
          [&] {
              f.SetTransform(scale, PIXMAN_FILTER_BILINEAR);
              f.Composite(at);
          }},
         {"pixman box",
          [&] {
              pixman_image_set_transform(f.source, &scale);
              pixman_image_set_filter(f.source, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, box, count);
              f.Composite(at);
          }}});
    free(box);
}

void Targets(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"target"});
    for (int t = 0; t < 3; ++t)
        b->Args({t});
}

void TargetsAndSizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"target", "grow"});
    for (int t = 0; t < 3; ++t)
        for (int grow : {1, 0})
            b->Args({t, grow});
}

} // namespace

BENCHMARK(BM_RotatedBilinear)->Apply(Targets)->UseManualTime();
BENCHMARK(BM_RotatedNearest)->Apply(Targets)->UseManualTime();
BENCHMARK(BM_RotatedMatrixBilinear)->Apply(Targets)->UseManualTime();
BENCHMARK(BM_StretchQuick)->Apply(TargetsAndSizes)->UseManualTime();
BENCHMARK(BM_StretchSmooth)->ArgName("grow")->Arg(1)->Arg(0)->UseManualTime();
