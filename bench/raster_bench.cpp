// The rasteriser against pixman's transformed composite, on the same
// picture in the same run:
// - a textured sprite quad (two triangles, turned by 30 degrees, texels
//   with alpha) of 16, 64 and 512 pixels: triangles/s and Mpixel/s;
// - fill rate per filler class (vertex colours, textured, blended,
//   filtered) into each destination layout, a 512-pixel quad.
// Pixman composites the sprite's bounding box with the turned picture as
// source (nearest or bilinear, OVER; SRC for the opaque textured class; a
// linear gradient for the vertex colours) into a8r8g8b8 or r5g6b5; its
// Mpixel/s count the same covered pixels as ours. At the end a table gives, for each
// pair, pixman's time over ours (above 1: ours is faster).
#include "engine/raster/RasterizeTriangles.h"
#include "engine/raster/SpanFillers.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Jorl;

constexpr double kAngle = 0.5235987755982988; // 30 degrees
constexpr int kTexture = 64;

const std::vector<uint32_t>& Texels()
{
    static const std::vector<uint32_t> texels = [] {
        std::vector<uint32_t> t(kTexture * kTexture);
        for (int y = 0; y < kTexture; ++y)
            for (int x = 0; x < kTexture; ++x) {
                // An opaque disc that fades out at its rim, transparent corners.
                const double r = std::hypot(x - 31.5, y - 31.5) / 32.0;
                const uint32_t a = r < 0.8 ? 255 : r < 1.0 ? uint32_t((1.0 - r) * 5 * 255) : 0;
                t[size_t(y * kTexture + x)] = a << 24 | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | 0x80;
            }
        return t;
    }();
    return texels;
}

// Pixman wants its source premultiplied.
const std::vector<uint32_t>& PremultipliedTexels()
{
    static const std::vector<uint32_t> texels = [] {
        std::vector<uint32_t> t = Texels();
        for (uint32_t& p : t) {
            const uint32_t a = p >> 24;
            p = a << 24 | (((p >> 16) & 255) * a / 255) << 16 | (((p >> 8) & 255) * a / 255) << 8 | ((p & 255) * a / 255);
        }
        return t;
    }();
    return texels;
}

struct Scene {
    int size;      // the sprite's edge in pixels
    int canvas;    // destination edge
    std::vector<TriVertex> quad;
};

Scene MakeScene(int size)
{
    Scene s;
    s.size = size;
    s.canvas = int(std::ceil(size * 1.5)) + 4;
    const double c = std::cos(kAngle), sn = std::sin(kAngle), h = size / 2.0, mid = s.canvas / 2.0;
    const double corners[4][4] = {{-h, -h, 0, 0}, {h, -h, 1, 0}, {-h, h, 0, 1}, {h, h, 1, 1}};
    for (const auto& k : corners)
        s.quad.push_back(TriVertex{float(c * k[0] - sn * k[1] + mid), float(sn * k[0] + c * k[1] + mid), float(k[2]),
                                   float(k[3]), 0xFFFFFFFFu});
    return s;
}

int BytesOf(int32_t format) { return format == kFormatRgb565 || format == kFormatRgb555 ? 2 : 4; }

// The pixels the quad covers, counted by drawing it once.
double CoveredPixels(const Scene& s)
{
    std::vector<uint32_t> pixels(size_t(s.canvas) * size_t(s.canvas), 0);
    RasterizeTriangles(s.quad.data(), 4, nullptr, WhiteColor, 0, Rect(0, 0, s.canvas, s.canvas),
                       reinterpret_cast<uint8_t*>(pixels.data()), s.canvas * 4, kFormatArgb8888, false, true);
    double n = 0;
    for (uint32_t p : pixels)
        n += p != 0;
    return n;
}

enum class Kind { VertexColours, Textured, Blended, Filtered };

void Ours(benchmark::State& state, int size, Kind kind, int32_t format)
{
    InitSpanFillers();
    const Scene s = MakeScene(size);
    std::vector<uint8_t> destination(size_t(s.canvas) * size_t(s.canvas) * size_t(BytesOf(format)), 0x40);
    const std::vector<uint32_t>& texels = Texels();
    const RasterTexture texture{texels.data(), kTexture, kTexture, kind != Kind::Textured, false};
    const bool textured = kind != Kind::VertexColours;
    for (auto _ : state) {
        RasterizeTriangles(s.quad.data(), 4, textured ? &texture : nullptr, WhiteColor, 0,
                           Rect(0, 0, s.canvas, s.canvas), destination.data(), s.canvas * BytesOf(format), format,
                           kind == Kind::Filtered, !textured);
        benchmark::DoNotOptimize(destination.data());
    }
    const double pixels = CoveredPixels(s);
    state.counters["triangles/s"] = benchmark::Counter(2.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["Mpixel/s"] = benchmark::Counter(pixels * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void Pixman(benchmark::State& state, int size, Kind kind, int32_t format)
{
    const Scene s = MakeScene(size);
    const bool wide = BytesOf(format) == 4;
    const int stride = s.canvas * (wide ? 4 : 2);
    std::vector<uint32_t> destination(size_t(stride) * size_t(s.canvas) / 4 + 1, 0x40404040);
    pixman_image_t* dst = pixman_image_create_bits(wide ? PIXMAN_a8r8g8b8 : PIXMAN_r5g6b5, s.canvas, s.canvas,
                                                   destination.data(), stride);
    pixman_image_t* src;
    std::vector<uint32_t> texels = PremultipliedTexels();
    if (kind == Kind::VertexColours) {
        // Colours that change across the picture: a linear gradient.
        const pixman_gradient_stop_t stops[2] = {{0, {0xFFFF, 0, 0, 0xFFFF}}, {pixman_int_to_fixed(1), {0, 0, 0xFFFF, 0xFFFF}}};
        const pixman_point_fixed_t from = {0, 0}, to = {pixman_int_to_fixed(s.canvas), pixman_int_to_fixed(s.canvas)};
        src = pixman_image_create_linear_gradient(&from, &to, stops, 2);
    } else {
        src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kTexture, kTexture, texels.data(), kTexture * 4);
        // Destination pixel -> texel: turn back, scale to the texture.
        const double scale = double(kTexture) / size, mid = s.canvas / 2.0;
        pixman_transform_t t;
        pixman_transform_init_identity(&t);
        pixman_transform_translate(&t, nullptr, pixman_double_to_fixed(-mid), pixman_double_to_fixed(-mid));
        pixman_transform_rotate(&t, nullptr, pixman_double_to_fixed(std::cos(-kAngle)),
                                pixman_double_to_fixed(std::sin(-kAngle)));
        pixman_transform_scale(&t, nullptr, pixman_double_to_fixed(scale), pixman_double_to_fixed(scale));
        pixman_transform_translate(&t, nullptr, pixman_int_to_fixed(kTexture / 2), pixman_int_to_fixed(kTexture / 2));
        pixman_image_set_transform(src, &t);
        pixman_image_set_filter(src, kind == Kind::Filtered ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr,
                                0);
        pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
    }
    const pixman_op_t op = kind == Kind::Textured ? PIXMAN_OP_SRC : PIXMAN_OP_OVER;
    for (auto _ : state) {
        pixman_image_composite32(op, src, nullptr, dst, 0, 0, 0, 0, 0, 0, s.canvas, s.canvas);
        benchmark::DoNotOptimize(destination.data());
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    const double pixels = CoveredPixels(s);
    state.counters["triangles/s"] = benchmark::Counter(2.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["Mpixel/s"] = benchmark::Counter(pixels * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

const char* KindName(Kind k)
{
    switch (k) {
    case Kind::VertexColours:
        return "vertexcolours";
    case Kind::Textured:
        return "textured";
    case Kind::Blended:
        return "blended";
    case Kind::Filtered:
        return "filtered";
    }
    return "";
}

const char* FormatName(int32_t f)
{
    return f == kFormatArgb8888 ? "8888" : f == kFormatRgb888 ? "888" : f == kFormatRgb565 ? "565" : "555";
}

// Our benchmark name -> pixman's for the same picture.
std::vector<std::pair<std::string, std::string>>& Pairs()
{
    static std::vector<std::pair<std::string, std::string>> pairs;
    return pairs;
}

void Register()
{
    for (int size : {16, 64, 512}) {
        const std::string ours = "SpriteQuad/ours/" + std::to_string(size);
        const std::string theirs = "SpriteQuad/pixman/" + std::to_string(size);
        benchmark::RegisterBenchmark(ours.c_str(), [size](benchmark::State& st) {
            Ours(st, size, Kind::Blended, kFormatArgb8888);
        });
        benchmark::RegisterBenchmark(theirs.c_str(), [size](benchmark::State& st) {
            Pixman(st, size, Kind::Blended, kFormatArgb8888);
        });
        Pairs().push_back({ours, theirs});
    }
    for (Kind kind : {Kind::VertexColours, Kind::Textured, Kind::Blended, Kind::Filtered}) {
        for (int32_t format : {kFormatArgb8888, kFormatRgb888, kFormatRgb565, kFormatRgb555}) {
            const std::string ours = std::string("FillRate/ours/") + KindName(kind) + "/" + FormatName(format);
            benchmark::RegisterBenchmark(ours.c_str(), [kind, format](benchmark::State& st) {
                Ours(st, 512, kind, format);
            });
            // Pixman has no 5-5-5 fast paths of note; 5-6-5 stands for both.
            const int32_t pixmanFormat = format == kFormatRgb555 ? kFormatRgb565 : format;
            const std::string theirs = std::string("FillRate/pixman/") + KindName(kind) + "/" +
                                       (BytesOf(format) == 4 ? "8888" : "565");
            if (format == kFormatArgb8888 || format == kFormatRgb565)
                benchmark::RegisterBenchmark(theirs.c_str(), [kind, pixmanFormat](benchmark::State& st) {
                    Pixman(st, 512, kind, pixmanFormat);
                });
            Pairs().push_back({ours, theirs});
        }
    }
}

// Keeps each benchmark's time per iteration for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                mTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-40s %-34s %s\n", "ours", "pixman", "pixman time / ours");
        for (const auto& [ours, theirs] : Pairs()) {
            const auto a = mTimes.find(ours), b = mTimes.find(theirs);
            if (a != mTimes.end() && b != mTimes.end())
                std::printf("%-40s %-34s %.2f\n", ours.c_str(), theirs.c_str(), b->second / a->second);
        }
    }

private:
    std::map<std::string, double> mTimes;
};

} // namespace

int main(int argc, char** argv)
{
    Register();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
