#pragma once
// The harness every side-by-side benchmark shares. A figure is our routine
// and the field's own library (the anchor) doing the same work, each onto a
// destination of its own. The harness times both in turns, in batches of
// about 20 ms of processor time of the measuring thread, over several runs
// (nine unless --runs=N says otherwise), and reports each side's median and
// range and the ratio (the anchor's time over ours: above 1 we are faster)
// with the range of the runs' ratios. After the timing both destinations are
// set back, each side draws once more, and the two pictures are compared:
// exactly where the operations are the same, within the figure's stated
// tolerance where only rounding differs. A picture that differs fails the
// figure and the program's exit status.
//
// --quick makes each figure at a small size, draws it once a side and only
// compares the pictures: the check CI runs, so that an anchor drawing
// something else cannot come back. --pictures=DIR writes both pictures of
// every figure there as PNG.
//
// A benchmark file states only its work:
//
//   JORL_FIGURE({"Menu/Frame", "Main menu frame", "pixman", 1.0, [](bool quick) {
//       Bench::Work w;  ... w.ours = ...; w.anchor = ...; w.oursPicture = ...;
//       return w;
//   }});
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Bench {

// How a picture's pixels are laid out.
enum class Layout {
    Argb,          // 0xAARRGGBB words, straight alpha (a memory image)
    Premultiplied, // 0xAARRGGBB words, colours premultiplied (pixman's a8r8g8b8)
    Xrgb,          // 0x??RRGGBB words, opaque (a 32-bit surface, x8r8g8b8)
    Rgb565,
    Rgb555,
};

// A picture to compare, as either side leaves it.
struct Picture {
    const void* pixels = nullptr;
    int width = 0, height = 0;
    ptrdiff_t pitch = 0; // bytes from a row to the next
    Layout layout = Layout::Argb;
};

// How far the anchor's picture may lie from ours. Pictures of one layout
// are compared channel by channel in their own steps; of two layouts, as
// premultiplied 8-bit channels.
struct Tolerance {
    int steps = 0;      // the largest difference of a channel
    double stray = 0;   // the share of pixels that may differ by more
    std::string reason; // why the pictures may differ at all
};

// What a figure draws. Every function refers to state that `keep` (or a
// static) holds for as long as the work lives.
struct Work {
    std::function<void()> ours, anchor;
    // Sets both destinations back to where a draw starts; empty when each
    // draw starts from scratch (a frame that first copies its background).
    std::function<void()> reset;
    // Sets ours back to the moment its work starts, untimed, before every
    // call of `ours` (and before the check); empty when a call leaves the
    // next where it found it. For work that moves on (a game's update).
    std::function<void()> rewind;
    std::function<Picture()> oursPicture, anchorPicture;
    // For work that leaves no picture: what the two sides' results say of
    // each other, empty when they agree; unset when they cannot be compared
    // (the anchor does other work than ours, as the figure's text says).
    std::function<std::string()> check;
    Tolerance tolerance;
    double units = 0;            // the work a draw does (pixels, glyphs, bytes)
    std::string unit = "Mpix/s"; // its rate's name
    double unitScale = 1e6;      // the rate is units / unitScale per second
    std::shared_ptr<void> keep;
};

struct Figure {
    std::string id;     // the benchmark's name; --benchmark_filter matches it
    std::string label;  // its line in the closing table
    std::string anchor; // the library beside it
    double target = 1.0;
    std::function<Work(bool quick)> make;
};

int Register(Figure figure);

// Processor time of the calling thread, in seconds.
double ThreadSeconds();

// Ours alone, where the field's library has nothing alike; register with
// ->UseManualTime(). The rate counts `units` a run, in millions a second.
template <typename Ours>
void Alone(benchmark::State& state, double units, Ours&& ours, const char* rate = "Mpix/s")
{
    double seconds = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        ours();
        const double t = ThreadSeconds() - t0;
        seconds += t;
        state.SetIterationTime(t);
    }
    state.counters[rate] = units * double(state.iterations()) / seconds / 1e6;
}

// A picture of 32-bit words.
inline Picture Words(const void* pixels, int width, int height, Layout layout, ptrdiff_t pitch = 0)
{
    return Picture{pixels, width, height, pitch ? pitch : ptrdiff_t(width) * 4, layout};
}

} // namespace Bench

#define JORL_FIGURE_JOIN2(a, b) a##b
#define JORL_FIGURE_JOIN(a, b) JORL_FIGURE_JOIN2(a, b)
#define JORL_FIGURE(...)                                                                                               \
    [[maybe_unused]] static const int JORL_FIGURE_JOIN(gFigure, __LINE__) = Bench::Register(Bench::Figure __VA_ARGS__)
