// Full-screen (1024 x 768) translucent fills and lines per destination
// format, in Mpixel/s. Fills run beside pixman's OVER fill of the same
// rectangle on the same buffer.
#include <pixman.h>

#include <vector>

#include "DisplayChannels.h"
#include "SideBySide.h"
#include "engine/draw/Fill.h"
#include "engine/draw/Lines.h"

namespace {

using namespace Jorl;

constexpr int kWidth = 1024, kHeight = 768;

struct Target {
    uint32_t bits, r, g, b;
    pixman_format_code_t pixman;
};

const Target kTargets[] = {
    {32, 0xFF0000, 0xFF00, 0xFF, PIXMAN_x8r8g8b8},
    {16, 0xF800, 0x07E0, 0x001F, PIXMAN_r5g6b5},
    {16, 0x7C00, 0x03E0, 0x001F, PIXMAN_x1r5g5b5},
};

struct Screen {
    std::vector<uint32_t> words;
    Draw::SurfaceView view;
    pixman_image_t* image;
    Bench::ChannelTables tables;
    const Draw::DisplayChannels& channels;

    explicit Screen(const Target& t)
        : words(size_t(kWidth) * kHeight, 0x00406080), tables(t.r, t.g, t.b), channels(tables.Get())
    {
        const int pitch = kWidth * int(t.bits / 8);
        view = Draw::SurfaceView{reinterpret_cast<uint8_t*>(words.data()), pitch, kWidth, kHeight, t.bits,
                                 t.r, t.g, t.b};
        image = pixman_image_create_bits(t.pixman, kWidth, kHeight, words.data(), pitch);
    }
    ~Screen() { pixman_image_unref(image); }
};

void BM_TranslucentFill(benchmark::State& state)
{
    Screen s(kTargets[state.range(0)]);
    const Color color(200, 100, 50, 128);
    // pixman takes the colour premultiplied, 16 bits a channel.
    const pixman_color_t premultiplied{uint16_t(200 * 128 * 257 / 255), uint16_t(100 * 128 * 257 / 255),
                                       uint16_t(50 * 128 * 257 / 255), uint16_t(128 * 257)};
    const pixman_rectangle16_t rect{0, 0, kWidth, kHeight};
    Bench::SideBySide(
        state, double(kWidth) * kHeight, [&] { Draw::SurfaceFillRect(s.view, Rect(0, 0, kWidth, kHeight), color); },
        [&] { pixman_image_fill_rectangles(PIXMAN_OP_OVER, s.image, &premultiplied, 1, &rect); });
}

void BM_OpaqueFill(benchmark::State& state)
{
    Screen s(kTargets[state.range(0)]);
    const pixman_color_t opaque{0xC8C8, 0x6464, 0x3232, 0xFFFF};
    const pixman_rectangle16_t rect{0, 0, kWidth, kHeight};
    Bench::SideBySide(
        state, double(kWidth) * kHeight,
        [&] { Draw::SurfaceFillRect(s.view, Rect(0, 0, kWidth, kHeight), Color(200, 100, 50)); },
        [&] { pixman_image_fill_rectangles(PIXMAN_OP_SRC, s.image, &opaque, 1, &rect); });
}

void BM_AdditiveFill(benchmark::State& state)
{
    Screen s(kTargets[state.range(0)]);
    const pixman_color_t premultiplied{0x0C0C, 0x0606, 0x0303, 0x8080};
    const pixman_rectangle16_t rect{0, 0, kWidth, kHeight};
    Bench::SideBySide(
        state, double(kWidth) * kHeight,
        [&] {
            Draw::SurfaceFillRectAdditive(s.view, s.channels, Rect(0, 0, kWidth, kHeight), Color(24, 12, 6, 128));
        },
        [&] { pixman_image_fill_rectangles(PIXMAN_OP_ADD, s.image, &premultiplied, 1, &rect); });
}

// A fan of lines from the centre to every tenth pixel of the border; the
// rate counts plotted pixels.
template <bool Translucent>
void BM_Lines(benchmark::State& state)
{
    Screen s(kTargets[state.range(0)]);
    const Color color = Translucent ? Color(200, 100, 50, 128) : Color(200, 100, 50);
    double pixels = 0;
    std::vector<std::pair<double, double>> ends;
    for (int x = 0; x < kWidth; x += 10)
        ends.push_back({x, 0}), ends.push_back({x, kHeight - 1});
    for (int y = 0; y < kHeight; y += 10)
        ends.push_back({0, y}), ends.push_back({kWidth - 1, y});
    for (auto [x, y] : ends)
        pixels += std::max(std::abs(x - kWidth / 2), std::abs(y - kHeight / 2)) + 1;
    Bench::Alone(state, pixels, [&] {
        for (auto [x, y] : ends)
            Draw::SurfaceDrawLine(s.view, kWidth / 2 + 0.25, kHeight / 2 + 0.5, x, y, color);
        benchmark::DoNotOptimize(s.words.data());
    });
}


void Formats(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"format"});
    for (int i = 0; i < 3; ++i)
        b->Arg(i);
}

} // namespace

BENCHMARK(BM_TranslucentFill)->Apply(Formats)->UseManualTime();
BENCHMARK(BM_OpaqueFill)->Apply(Formats)->UseManualTime();
BENCHMARK(BM_AdditiveFill)->Apply(Formats)->UseManualTime();
BENCHMARK(BM_Lines<false>)->Apply(Formats)->UseManualTime();
BENCHMARK(BM_Lines<true>)->Apply(Formats)->UseManualTime();
