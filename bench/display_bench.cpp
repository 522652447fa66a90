// The Blt of a present: a 1024 x 768 frame copied 1:1, stretched onto a
// 1920 x 1080 display (the aspect-corrected full screen), and a keyed copy
// of a cursor-sized picture; in 32 bits and 5-6-5. Reported in Mpixel/s of
// destination. The keyed copy stands beside SDL's keyed blit of the same
// pixels.
#include "bench/Anchors.h"
#include "engine/platform/video/Surface.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>

namespace {

using namespace Jorl::Platform;

constexpr uint32_t kKey = 0x1234;

uint8_t PatternByte(int x, int y) { return uint8_t(x * 7 + y * 13); }

SurfacePtr Make(int w, int h, const PixelFormat& f)
{
    auto s = std::make_shared<Surface>(nullptr, w, h, f, DDSCAPS_OFFSCREENPLAIN, kNoWindow);
    SurfaceDesc d;
    s->Lock(nullptr, d, DDLOCK_WAIT);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < d.pitch; ++x)
            d.pixels[y * d.pitch + x] = PatternByte(x, y);
    s->Unlock();
    return s;
}

const PixelFormat& FormatOf(int bits)
{
    return bits == 16 ? kFormatRGB565 : kFormatXRGB8888;
}

void Counters(benchmark::State& state, int dw, int dh)
{
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(dw) * dh * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void Blt(benchmark::State& state, int dw, int dh, int sw, int sh, uint32_t flags)
{
    const PixelFormat& f = FormatOf(int(state.range(0)));
    SurfacePtr src = Make(sw, sh, f), dst = Make(dw, dh, f);
    const ColorKey key{kKey, kKey};
    src->SetColorKey(DDCKEY_SRCBLT, &key);
    const WinRect d{0, 0, dw, dh}, s{0, 0, sw, sh};
    for (auto _ : state)
        benchmark::DoNotOptimize(dst->Blt(&d, src.get(), &s, flags, nullptr));
    Counters(state, dw, dh);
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

// SDL's blit of the same pixels with the same colour key.
void BM_SdlKeyedCursor(benchmark::State& state)
{
    const bool sixteen = state.range(0) == 16;
    const Uint32 format = sixteen ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, 450, 128, sixteen ? 16 : 32, format);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, 450, 128, sixteen ? 16 : 32, format);
    if (!src || !dst) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    for (SDL_Surface* surface : {src, dst})
        for (int y = 0; y < surface->h; ++y)
            for (int x = 0; x < surface->pitch; ++x)
                static_cast<uint8_t*>(surface->pixels)[y * surface->pitch + x] = PatternByte(x, y);
    SDL_SetColorKey(src, SDL_TRUE, kKey);
    SDL_Rect rect{0, 0, 450, 128};
    for (auto _ : state) {
        SDL_Rect to = rect;
        benchmark::DoNotOptimize(SDL_BlitSurface(src, &rect, dst, &to));
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
    Counters(state, 450, 128);
}

BENCHMARK(BM_CopyFrame)->Arg(32)->Arg(16);
BENCHMARK(BM_StretchFrameToWideDisplay)->Arg(32)->Arg(16);
BENCHMARK(BM_KeyedCursor)->Arg(32)->Arg(16);
BENCHMARK(BM_SdlKeyedCursor)->Arg(32)->Arg(16);

JORL_COMPARE("Colour-key copy, 5-6-5", "BM_KeyedCursor/16", "BM_SdlKeyedCursor/16", 1.0);
JORL_COMPARE("Colour-key copy, 32-bit", "BM_KeyedCursor/32", "BM_SdlKeyedCursor/32", 1.0);

} // namespace
