// Full-screen (1024 x 768) fills and lines per destination format, in
// Mpixel/s. Fills run beside pixman's fill of the same rectangle (OVER for
// a translucent colour, SRC for an opaque one, ADD for an additive one) on
// a buffer of the same format and contents.
#include <pixman.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/DisplayChannels.h"
#include "bench/Harness.h"
#include "bench/PixmanForms.h"
#include "engine/draw/Fill.h"
#include "engine/draw/Lines.h"

namespace {

using namespace Jorl;

constexpr int kWidth = 1024, kHeight = 768;

// Each target pairs our bit depth and channel masks with the pixman format and picture layout that
// describe the same pixels.
struct Target {
    const char* name;
    uint32_t bits, r, g, b;
    pixman_format_code_t pixman;
    Bench::Layout layout;
};

// BM_Lines and Formats index this array by position, and Formats counts 3 entries.
const Target kTargets[] = {
    {"xrgb8888", 32, 0xFF0000, 0xFF00, 0xFF, PIXMAN_x8r8g8b8, Bench::Layout::Xrgb},
    {"rgb565", 16, 0xF800, 0x07E0, 0x001F, PIXMAN_r5g6b5, Bench::Layout::Rgb565},
    {"rgb555", 16, 0x7C00, 0x03E0, 0x001F, PIXMAN_x1r5g5b5, Bench::Layout::Rgb555},
};

// Ours and pixman's words apart, from the same start.
struct Screen {
    const Target& target;
    std::vector<uint32_t> ours, theirs;
    Draw::SurfaceView view;
    pixman_image_t* image;
    Bench::ChannelTables tables;

    // Both buffers hold 1024 x 768 words whatever the depth; at 16 bits only the first half is in
    // use, and each word of the start colour covers two pixels.
    explicit Screen(const Target& t)
        : target(t), ours(size_t(kWidth) * kHeight, 0x00406080), theirs(ours), tables(t.r, t.g, t.b)
    {
        // The pitch is 4096 bytes for 32 bits and 2048 bytes for 16.
        const int pitch = kWidth * int(t.bits / 8);
        view = Draw::SurfaceView{reinterpret_cast<uint8_t*>(ours.data()), pitch, kWidth, kHeight, t.bits,
                                 t.r, t.g, t.b};
        // pixman writes straight into `theirs`, with the same pitch as `ours`.
        image = pixman_image_create_bits(t.pixman, kWidth, kHeight, theirs.data(), pitch);
    }
    ~Screen() { pixman_image_unref(image); }
    Bench::Picture Picture(const std::vector<uint32_t>& words) const
    {
        // Both pictures use the view's pitch, so ours and pixman's are read the same way.
        return Bench::Picture{words.data(), kWidth, kHeight, view.pitch, target.layout};
    }
};

// A full-screen fill of ours beside pixman's fill of the same rectangle.
Bench::Work Fill(const Target& t, const std::function<void(Screen&)>& ours, pixman_op_t op,
                 const pixman_color_t& colour, const Bench::Tolerance& tolerance)
{
    auto s = std::make_shared<Screen>(t);
    Screen* x = s.get();
    Bench::Work w;
    w.ours = [x, ours] { ours(*x); };
    w.anchor = [x, op, colour] {
        const pixman_rectangle16_t rect{0, 0, kWidth, kHeight};
        pixman_image_fill_rectangles(op, x->image, &colour, 1, &rect);
    };
    // OVER and ADD depend on what the buffer held, so both buffers go back to the start colour
    // between runs; otherwise repeated fills would pile up and the results would drift apart.
    w.reset = [x] {
        std::fill(x->ours.begin(), x->ours.end(), 0x00406080u);
        std::fill(x->theirs.begin(), x->theirs.end(), 0x00406080u);
    };
    w.oursPicture = [x] { return x->Picture(x->ours); };
    w.anchorPicture = [x] { return x->Picture(x->theirs); };
    w.tolerance = tolerance;
    w.units = double(kWidth) * kHeight;
    w.keep = s;
    return w;
}

// Both fills may differ by up to 2 in a channel.
const Bench::Tolerance kRounding{2, 0, "rounding (ours shifts by 256 where pixman divides by 255; on 32 bits an "
                                       "opaque 255 is stored as 254)"};

// The registration runs at static initialisation; the value is never used.
const int kFills = [] {
    for (const Target& target : kTargets) {
        // A pointer into the static array stays valid for the registered lambdas to capture.
        const Target* t = &target;
        const std::string name = t->name;
        // pixman takes its colours premultiplied, 16 bits a channel.
        Bench::Register({"TranslucentFill/" + name, std::string("Translucent fill, ") + t->name, "pixman", 1.0,
                         [t](bool) {
                             return Fill(
                                 *t,
                                 [](Screen& s) {
                                     Draw::SurfaceFillRect(s.view, Rect(0, 0, kWidth, kHeight), Color(200, 100, 50, 128));
                                 },
                                 PIXMAN_OP_OVER, Bench::PremultipliedColor(Color(200, 100, 50, 128)), kRounding);
                         }});
        Bench::Register({"OpaqueFill/" + name, std::string("Opaque fill, ") + t->name, "pixman", 1.0, [t](bool) {
                             return Fill(
                                 *t,
                                 [](Screen& s) {
                                     Draw::SurfaceFillRect(s.view, Rect(0, 0, kWidth, kHeight), Color(200, 100, 50));
                                 },
                                 PIXMAN_OP_SRC, Bench::PremultipliedColor(Color(200, 100, 50)), kRounding);
                         }});
        Bench::Register({"AdditiveFill/" + name, std::string("Additive fill, ") + t->name, "pixman", 1.0, [t](bool) {
                             return Fill(
                                 *t,
                                 [](Screen& s) {
                                     // The additive fill reads channel tables built from the
                                     // target's masks.
                                     Draw::SurfaceFillRectAdditive(s.view, s.tables.Get(), Rect(0, 0, kWidth, kHeight),
                                                                   Color(24, 12, 6, 128));
                                 },
                                 PIXMAN_OP_ADD, Bench::PremultipliedColor(Color(24, 12, 6, 128)), kRounding);
                         }});
    }
    return 0;
}();

// A fan of lines from the centre to every tenth pixel of the border; the
// rate counts plotted pixels.
template <bool Translucent>
void BM_Lines(benchmark::State& state)
{
    // The format index chooses the target.
    Screen s(kTargets[state.range(0)]);
    const Color color = Translucent ? Color(200, 100, 50, 128) : Color(200, 100, 50);
    double pixels = 0;
    std::vector<std::pair<double, double>> ends;
    // There are 103 ends on each of the top and bottom (0 to 1020 in steps of 10) and 77 on each
    // side (0 to 760), 360 lines in all.
    for (int x = 0; x < kWidth; x += 10)
        ends.push_back({x, 0}), ends.push_back({x, kHeight - 1});
    for (int y = 0; y < kHeight; y += 10)
        ends.push_back({0, y}), ends.push_back({kWidth - 1, y});
    for (auto [x, y] : ends)
        pixels += std::max(std::abs(x - kWidth / 2), std::abs(y - kHeight / 2)) + 1;
    Bench::Alone(state, pixels, [&] {
        for (auto [x, y] : ends)
            Draw::SurfaceDrawLine(s.view, kWidth / 2 + 0.25, kHeight / 2 + 0.5, x, y, color);
        // DoNotOptimize keeps the drawn pixels live.
        benchmark::DoNotOptimize(s.ours.data());
    });
}


// Arguments 0, 1 and 2 name the three targets in order.
void Formats(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"format"});
    for (int i = 0; i < 3; ++i)
        b->Arg(i);
}

} // namespace

// With manual time, the time reported comes from what the benchmark itself measures, not the wall
// clock around each iteration.
BENCHMARK(BM_Lines<false>)->Apply(Formats)->UseManualTime();
BENCHMARK(BM_Lines<true>)->Apply(Formats)->UseManualTime();
