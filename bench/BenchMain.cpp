// The benchmarks' main and the side-by-side harness (Harness.h): the
// figures' timing in turns, their picture comparison, the closing table,
// and the quick mode that only compares.
#include "bench/Harness.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

namespace Bench {

namespace {

// The figures JORL_FIGURE registers before main, in registration order; a function-local static is
// built on first use, so registration from other files' static initialisers finds it ready
// whatever order those run in.
std::vector<Figure>& Figures()
{
    static std::vector<Figure> list;
    return list;
}

// The harness's options as ReadOptions sets them; batchSeconds is the processor time BatchSize
// aims each batch at.
struct Options {
    bool quick = false;
    std::string filter = ".*"; // the figures the quick check draws
    int runs = 9;
    double batchSeconds = 0.02;
    std::string pictures; // folder for the PNG files, or empty
};

// A function-local static for the same reason as Figures.
Options& Settings()
{
    static Options options;
    return options;
}

// --- Pictures ---

// A pixel's channels (red, green, blue, alpha) in the picture's own steps,
// or as premultiplied 8-bit channels.
void NativeChannels(const Picture& p, int x, int y, int out[4])
{
    // pitch counts bytes, so the row is found through a byte pointer before being read as 16- or
    // 32-bit words.
    const uint8_t* row = static_cast<const uint8_t*>(p.pixels) + ptrdiff_t(y) * p.pitch;
    // The 16-bit layouts keep their channels in their own 5- or 6-bit steps and have no alpha, so
    // alpha reads 255; a 565 value of 0xF800 gives red 31, green 0, blue 0.
    if (p.layout == Layout::Rgb565 || p.layout == Layout::Rgb555) {
        const uint32_t v = reinterpret_cast<const uint16_t*>(row)[x];
        const bool six = p.layout == Layout::Rgb565;
        out[0] = int(six ? v >> 11 : (v >> 10) & 31);
        out[1] = int(six ? (v >> 5) & 63 : (v >> 5) & 31);
        out[2] = int(v & 31);
        out[3] = 255;
        return;
    }
    // 32-bit words read as 0xAARRGGBB; Xrgb's top byte is ignored and read as opaque.
    const uint32_t v = reinterpret_cast<const uint32_t*>(row)[x];
    out[0] = int(v >> 16 & 255), out[1] = int(v >> 8 & 255), out[2] = int(v & 255);
    out[3] = p.layout == Layout::Xrgb ? 255 : int(v >> 24);
}

// Brings any layout to premultiplied 8-bit channels so that pictures of two layouts can be
// compared; Premultiplied and Xrgb pass as NativeChannels reads them.
void PremultipliedChannels(const Picture& p, int x, int y, int out[4])
{
    NativeChannels(p, x, y, out);
    switch (p.layout) {
    case Layout::Argb:
        // Rounded to nearest: channel 200 at alpha 128 gives (25600 + 127) / 255 = 100.
        for (int c = 0; c < 3; ++c)
            out[c] = (out[c] * out[3] + 127) / 255;
        break;
    case Layout::Rgb565:
        // Repeating the top bits maps 0 to 0 and the top step to 255: 31 gives 248 | 7 = 255, 63
        // gives 252 | 3 = 255.
        out[0] = out[0] << 3 | out[0] >> 2, out[1] = out[1] << 2 | out[1] >> 4, out[2] = out[2] << 3 | out[2] >> 2;
        break;
    case Layout::Rgb555:
        for (int c = 0; c < 3; ++c)
            out[c] = out[c] << 3 | out[c] >> 2;
        break;
    default:
        break;
    }
}

// The pixel as alpha/red/green/blue in hex, in its native steps, for the difference message.
std::string Hex(const Picture& p, int x, int y)
{
    int c[4];
    NativeChannels(p, x, y, c);
    char text[32];
    std::snprintf(text, sizeof text, "%02x/%02x/%02x/%02x", c[3], c[0], c[1], c[2]);
    return text;
}

// Empty when the pictures agree within the tolerance, else what differs.
std::string Compare(const Picture& ours, const Picture& anchor, const Tolerance& t)
{
    // A side that leaves no pixels fails the comparison rather than passing it.
    if (!ours.pixels || !anchor.pixels)
        return "a side left no picture";
    if (ours.width != anchor.width || ours.height != anchor.height)
        return "the pictures' sizes differ: " + std::to_string(ours.width) + "x" + std::to_string(ours.height) +
               " and " + std::to_string(anchor.width) + "x" + std::to_string(anchor.height);
    // One layout: compared in native steps, so for Rgb555 a tolerance of 1 step is one 5-bit step;
    // two layouts go through premultiplied 8-bit channels.
    const bool native = ours.layout == anchor.layout;
    long long beyond = 0;
    int largest = 0, lx = 0, ly = 0;
    for (int y = 0; y < ours.height; ++y)
        for (int x = 0; x < ours.width; ++x) {
            int a[4], b[4];
            if (native)
                NativeChannels(ours, x, y, a), NativeChannels(anchor, x, y, b);
            else
                PremultipliedChannels(ours, x, y, a), PremultipliedChannels(anchor, x, y, b);
            // A pixel's difference is its largest channel difference, alpha included.
            int d = 0;
            for (int c = 0; c < 4; ++c)
                d = std::max(d, std::abs(a[c] - b[c]));
            if (d > t.steps)
                ++beyond;
            // Scanning row by row, only the first pixel reaching the largest difference is kept
            // for the message.
            if (d > largest)
                largest = d, lx = x, ly = y;
        }
    const double pixels = double(ours.width) * double(ours.height);
    // stray is a share of all pixels: at 100x100 with stray 0.001, up to 10 pixels may exceed
    // steps and the pictures still agree.
    if (beyond == 0 || double(beyond) <= t.stray * pixels)
        return {};
    char text[256];
    std::snprintf(text, sizeof text,
                  "%lld of %.0f pixels differ by more than %d (%.0f allowed); the largest, %d, at (%d, %d): ours %s, "
                  "anchor %s",
                  beyond, pixels, t.steps, std::floor(t.stray * pixels), largest, lx, ly, Hex(ours, lx, ly).c_str(),
                  Hex(anchor, lx, ly).c_str());
    return text;
}

// Each character other than a letter or digit becomes an underscore: "Menu/Frame" gives
// "Menu_Frame".
std::string FileName(const std::string& id)
{
    std::string name;
    for (char c : id)
        name += (std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    return name;
}

// An opaque PNG of a picture's pixels, for looking at.
template <typename Pixel>
void WritePng(int width, int height, const std::string& path, Pixel&& pixel)
{
    // A file that cannot be opened writes nothing; the comparison does not depend on the PNGs.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by longjmp back to this setjmp, which then returns nonzero and skips
    // straight to the cleanup.
    if (png && info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        // 8-bit RGB without alpha: the pixel function fills three channels, clamped to 0..255
        // below.
        png_set_IHDR(png, info, uint32_t(width), uint32_t(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<uint8_t> row(size_t(width) * 3);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                int c[3];
                pixel(x, y, c);
                for (int k = 0; k < 3; ++k)
                    row[size_t(x) * 3 + size_t(k)] = uint8_t(std::clamp(c[k], 0, 255));
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// Both sides drawn once from the start; empty when the results agree.
std::string CheckResults(const Figure& f, const Work& w)
{
    // reset sets both destinations back and rewind sets ours to its start, so the check compares
    // one draw each from the start rather than what the timed runs left.
    if (w.reset)
        w.reset();
    if (w.rewind)
        w.rewind();
    w.ours();
    w.anchor();
    // Work with its own check returns that verdict and writes no pictures.
    if (w.check)
        return w.check();
    // Neither a check nor both pictures: nothing to compare, which counts as agreeing.
    if (!w.oursPicture || !w.anchorPicture)
        return {};
    const Picture ours = w.oursPicture(), anchor = w.anchorPicture();
    if (!Settings().pictures.empty() && ours.pixels && anchor.pixels) {
        // Each side's colours over black, and their difference eight times over.
        const std::string base = Settings().pictures + "/" + FileName(f.id);
        for (const Picture* p : {&ours, &anchor})
            WritePng(p->width, p->height, base + (p == &ours ? ".ours.png" : ".anchor.png"),
                     [p](int x, int y, int* c) {
                         int k[4];
                         PremultipliedChannels(*p, x, y, k);
                         std::copy_n(k, 3, c);
                     });
        if (ours.width == anchor.width && ours.height == anchor.height)
            WritePng(ours.width, ours.height, base + ".difference.png", [&](int x, int y, int* c) {
                int a[4], b[4];
                PremultipliedChannels(ours, x, y, a);
                PremultipliedChannels(anchor, x, y, b);
                for (int k = 0; k < 3; ++k)
                    c[k] = std::max(std::abs(a[k] - b[k]), std::abs(a[3] - b[3])) * 8;
            });
    }
    return Compare(ours, anchor, w.tolerance);
}

// --- Timing ---

struct Spread {
    double median = 0, low = 0, high = 0;
};

// Taken by value so sorting leaves the caller's vector in its order; needs at least one value. {3,
// 1, 2, 4} gives median 2.5, low 1, high 4.
Spread SpreadOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return Spread{n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, v.front(), v.back()};
}

// One row of the closing table, pushed by RunFigure for each figure that runs.
struct Result {
    std::string id, label, anchor;
    double target = 1;
    Spread ours, theirs, ratio;
    std::string failure;
    Tolerance tolerance;
};

std::vector<Result>& Results()
{
    static std::vector<Result> list;
    return list;
}

// Seconds a call of fn takes, over a batch of n calls; with a rewind, each
// call is timed alone after its untimed rewind.
double Batch(const std::function<void()>& fn, long n, const std::function<void()>& rewind = {})
{
    // With a rewind only fn's own time is summed, keeping the rewind's cost out of the figure.
    if (rewind) {
        double seconds = 0;
        for (long i = 0; i < n; ++i) {
            rewind();
            const double t0 = ThreadSeconds();
            fn();
            seconds += ThreadSeconds() - t0;
        }
        return seconds / double(n);
    }
    // Without one the whole batch is timed at once, spreading the clock's two reads over n calls.
    const double t0 = ThreadSeconds();
    for (long i = 0; i < n; ++i)
        fn();
    return (ThreadSeconds() - t0) / double(n);
}

long BatchSize(const std::function<void()>& fn, const std::function<void()>& rewind = {})
{
    if (rewind)
        rewind();
    fn(); // caches, pools and lazily made forms, out of the timing
    // Floored at 0.1 microseconds so a call too quick to measure does not divide by zero; a 0.5 ms
    // call gives ceil(0.02 / 0.0005) = 40 calls a batch, clamped to between 1 and ten million.
    const double once = std::max(Batch(fn, 1, rewind), 1e-7);
    return std::clamp(long(std::ceil(Settings().batchSeconds / once)), 1L, 10000000L);
}

void RunFigure(benchmark::State& state, const Figure& f)
{
    // Full size; the Work's keep holds the state its functions use until this returns.
    const Work w = f.make(false);
    Result r{f.id, f.label, f.anchor, f.target, {}, {}, {}, {}, w.tolerance};
    std::vector<double> ours, theirs, ratios;
    // Registered with Iterations(1), so this body runs once; SetIterationTime hands the library
    // the median of our batches as its time.
    for (auto _ : state) {
        // Sized separately, the anchor without a rewind since only ours has one.
        const long n = BatchSize(w.ours, w.rewind), m = BatchSize(w.anchor);
        // In turns, each side first every other run, so that a busy machine
        // weighs on both alike.
        for (int run = 0; run < Settings().runs; ++run) {
            double a, b;
            if (run % 2 == 0)
                a = Batch(w.ours, n, w.rewind), b = Batch(w.anchor, m);
            else
                b = Batch(w.anchor, m), a = Batch(w.ours, n, w.rewind);
            ours.push_back(a);
            theirs.push_back(b);
            // Each run's ratio is the anchor over ours: anchor 2 ms against ours 1 ms gives 2,
            // ours twice as fast.
            ratios.push_back(b / a);
        }
        r.ours = SpreadOf(ours);
        state.SetIterationTime(r.ours.median);
    }
    r.theirs = SpreadOf(theirs);
    r.ratio = SpreadOf(ratios);
    state.counters[f.anchor + " ms"] = r.theirs.median * 1e3;
    state.counters["ratio"] = r.ratio.median;
    // Rates only when the figure states its work: 1e6 pixels a draw in 2 ms is 1e6 / 0.002 / 1e6 =
    // 500 Mpix/s.
    if (w.units > 0) {
        state.counters[w.unit] = w.units / r.ours.median / w.unitScale;
        state.counters[f.anchor + " " + w.unit] = w.units / r.theirs.median / w.unitScale;
    }
    // After the timing, so CheckResults resets what the timed runs left before drawing each side
    // once.
    r.failure = CheckResults(f, w);
    if (!r.failure.empty())
        state.SkipWithError(("the pictures differ: " + r.failure).c_str());
    Results().push_back(r);
}

// Milliseconds from 1 ms up, microseconds below: 0.0025 s prints "2.500 ms", 0.0000425 s prints
// "42.50 us".
std::string Time(double seconds)
{
    char text[32];
    if (seconds >= 1e-3)
        std::snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
    else
        std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
    return text;
}

void PrintTable()
{
    if (Results().empty())
        return;
    std::printf("\n%-46s %-12s %-24s %-12s %-24s %-18s %s\n", "Figure", "ours", "(range)", "anchor", "(range)",
                "ratio (range)", "target");
    for (const Result& r : Results()) {
        const std::string oursRange = Time(r.ours.low) + " - " + Time(r.ours.high);
        const std::string theirsRange = Time(r.theirs.low) + " - " + Time(r.theirs.high);
        char ratio[64];
        std::snprintf(ratio, sizeof ratio, "%.2f (%.2f-%.2f)", r.ratio.median, r.ratio.low, r.ratio.high);
        // A picture difference outranks speed; otherwise met when the median ratio reaches the
        // target.
        std::printf("%-46s %-12s %-24s %-12s %-24s %-18s %.2f %s\n", r.label.c_str(), Time(r.ours.median).c_str(),
                    oursRange.c_str(), (Time(r.theirs.median)).c_str(), theirsRange.c_str(), ratio, r.target,
                    !r.failure.empty() ? "PICTURES DIFFER" : r.ratio.median >= r.target ? "met" : "BELOW");
    }
    // Beside the figures, what their pictures were compared within and why
    // they may differ at all; a figure not named here is equal exactly.
    bool first = true;
    for (const Result& r : Results()) {
        const Tolerance& t = r.tolerance;
        // Figures with no tolerance are compared exactly and left out of this list.
        if (t.steps == 0 && t.stray == 0)
            continue;
        if (first)
            std::printf("\nCompared within:\n");
        first = false;
        std::printf("  %s: %d steps", r.label.c_str(), t.steps);
        // stray as a percentage: 0.001 prints 0.1 %.
        if (t.stray > 0)
            std::printf(", %g %% of pixels beyond", t.stray * 100);
        std::printf("%s%s\n", t.reason.empty() ? "" : ": ", t.reason.c_str());
    }
}

// The quick check: every figure small, drawn once a side, compared.
int RunQuick()
{
    int failed = 0, checked = 0;
    // regex_search matches anywhere in the id, so "Menu" picks every id containing it; the default
    // ".*" picks all.
    const std::regex filter(Settings().filter);
    for (const Figure& f : Figures()) {
        if (!std::regex_search(f.id, filter))
            continue;
        ++checked;
        // true asks the figure for its small size.
        const Work w = f.make(true);
        const std::string failure = CheckResults(f, w);
        const char* agreed = w.check ? "the results agree"
                             : w.oursPicture ? "the pictures agree"
                                             : "other work than ours: nothing to compare";
        std::printf("%-40s %s\n", f.id.c_str(), failure.empty() ? agreed : failure.c_str());
        failed += !failure.empty();
    }
    std::printf("%d of %d figures differ from their anchors\n", failed, checked);
    // Exit status 1 when any checked figure differs.
    return failed ? 1 : 0;
}

// Takes the harness's own options out of the arguments.
void ReadOptions(int& argc, char** argv)
{
    // argv is rebuilt in place from index 1, keeping only what the harness does not own, for
    // benchmark::Initialize to read.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--quick")
            Settings().quick = true;
        else if (a.rfind("--runs=", 0) == 0)
            Settings().runs = std::max(1, std::atoi(a.c_str() + 7));
        else if (a.rfind("--pictures=", 0) == 0)
            Settings().pictures = a.substr(11);
        else {
            // The filter picks the figures of a quick check as well.
            if (a.rfind("--benchmark_filter=", 0) == 0)
                Settings().filter = a.substr(19);
            // The filter is both read here and passed on, so the library applies it to the timed
            // run too.
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    // main's argv[argc] is null, and kept never exceeds argc, so the shortened list ends the same
    // way.
    argv[argc] = nullptr;
}

} // namespace

// This thread's processor time only, so time spent waiting or in other threads is not counted.
double ThreadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The count lets JORL_FIGURE hold the result in a static int, which runs the registration during
// static initialisation.
int Register(Figure figure)
{
    Figures().push_back(std::move(figure));
    return int(Figures().size());
}

} // namespace Bench

int main(int argc, char** argv)
{
    // The harness's own flags are removed before the library sees argv.
    Bench::ReadOptions(argc, argv);
    if (Bench::Settings().quick)
        return Bench::RunQuick();
    // Each lambda refers to an element of Figures(), which must not grow while the benchmarks run.
    for (const Bench::Figure& f : Bench::Figures())
        benchmark::RegisterBenchmark(f.id.c_str(), [&f](benchmark::State& state) { Bench::RunFigure(state, f); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Bench::PrintTable();
    // Exit status 1 when any figure's pictures differed, after the table has printed.
    for (const Bench::Result& r : Bench::Results())
        if (!r.failure.empty())
            return 1;
    return 0;
}
