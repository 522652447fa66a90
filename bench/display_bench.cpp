// The Blt of a present: a 1024 x 768 frame copied 1:1, stretched onto a
// 1920 x 1080 display (the aspect-corrected full screen), and a keyed copy
// of a cursor-sized picture; in 32 bits and 5-6-5. Reported in Mpixel/s of
// destination.
#include <benchmark/benchmark.h>

#include "engine/platform/video/Surface.h"

namespace {

using namespace Jorl::Platform;

SurfacePtr Make(int w, int h, const PixelFormat& f)
{
    auto s = std::make_shared<Surface>(nullptr, w, h, f, DDSCAPS_OFFSCREENPLAIN, kNoWindow);
    SurfaceDesc d;
    s->Lock(nullptr, d, DDLOCK_WAIT);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < d.pitch; ++x)
            d.pixels[y * d.pitch + x] = uint8_t(x * 7 + y * 13);
    s->Unlock();
    return s;
}

const PixelFormat& FormatOf(int bits)
{
    return bits == 16 ? kFormatRGB565 : kFormatXRGB8888;
}

void Blt(benchmark::State& state, int dw, int dh, int sw, int sh, uint32_t flags)
{
    const PixelFormat& f = FormatOf(int(state.range(0)));
    SurfacePtr src = Make(sw, sh, f), dst = Make(dw, dh, f);
    const ColorKey key{0x1234, 0x1234};
    src->SetColorKey(DDCKEY_SRCBLT, &key);
    const WinRect d{0, 0, dw, dh}, s{0, 0, sw, sh};
    for (auto _ : state)
        benchmark::DoNotOptimize(dst->Blt(&d, src.get(), &s, flags, nullptr));
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(dw) * dh * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_CopyFrame(benchmark::State& state)
{
    Blt(state, 1024, 768, 1024, 768, DDBLT_WAIT);
}

void BM_StretchFrameToWideDisplay(benchmark::State& state)
{
    Blt(state, 1440, 1080, 1024, 768, DDBLT_WAIT);
}

void BM_KeyedCursor(benchmark::State& state)
{
    Blt(state, 450, 128, 450, 128, DDBLT_WAIT | DDBLT_KEYSRC);
}

BENCHMARK(BM_CopyFrame)->Arg(32)->Arg(16);
BENCHMARK(BM_StretchFrameToWideDisplay)->Arg(32)->Arg(16);
BENCHMARK(BM_KeyedCursor)->Arg(32)->Arg(16);

} // namespace
