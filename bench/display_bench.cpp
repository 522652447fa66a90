// The Blt of a present: a 1024 x 768 frame copied 1:1, stretched onto a
// 1920 x 1080 display (the aspect-corrected full screen), and a keyed copy
// of a cursor-sized picture; in 32 bits and 5-6-5. Reported in Mpixel/s of
// destination. The keyed copy stands beside SDL's keyed blit of the same
// pixels onto the same.
#include "bench/Harness.h"
#include "engine/platform/video/Surface.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace Jorl::Platform;

// The key range is a single value, used as both its low and high bound.
constexpr uint32_t kKey = 0x1234;

// The bytes form a diagonal ramp that wraps through uint8_t; for example, x = 40, y = 2 gives 306,
// stored as 50.
uint8_t PatternByte(int x, int y) { return uint8_t(x * 7 + y * 13); }

// Every byte of each row is filled, padding up to the pitch included, so the sides start from the
// same bytes at each row position.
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

// Any value other than 16 selects 32-bit XRGB, so Arg(32) picks kFormatXRGB8888.
const PixelFormat& FormatOf(int bits)
{
    return bits == 16 ? kFormatRGB565 : kFormatXRGB8888;
}

void Counters(benchmark::State& state, int dw, int dh)
{
    // This is destination pixels per iteration times iterations, in millions; kIsRate then divides
    // by seconds. A 1024 x 768 copy counts 0.786 Mpixel per iteration.
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(dw) * dh * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void Blt(benchmark::State& state, int dw, int dh, int sw, int sh, uint32_t flags)
{
    // Arg 32 or 16 chooses the format, and the source and destination share it; differing sizes
    // make the Blt stretch.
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
    // 768 scaled to 1080 is a factor of 1.40625, which turns 1024 into 1440: the 4:3 frame at full
    // height on a 1920 x 1080 display.
    Blt(state, 1440, 1080, 1024, 768, DDBLT_WAIT);
}

// Ours and SDL's keyed copies of the same picture onto the same pixels.
Bench::Work KeyedCursor(int bits)
{
    struct Sides {
        SurfacePtr src, dst;
        SDL_Surface* sdlSrc = nullptr;
        SDL_Surface* sdlDst = nullptr;
        std::vector<uint8_t> start;
        ~Sides()
        {
            // SDL_FreeSurface accepts null, so a failed creation needs no check here.
            SDL_FreeSurface(sdlSrc);
            SDL_FreeSurface(sdlDst);
        }
    };
    const PixelFormat& f = FormatOf(bits);
    auto s = std::make_shared<Sides>();
    s->src = Make(450, 128, f);
    s->dst = Make(450, 128, f);
    const ColorKey key{kKey, kKey};
    s->src->SetColorKey(DDCKEY_SRCBLT, &key);
    // SDL's RGB888 is a 32-bit layout with an unused top byte, matching kFormatXRGB8888.
    const Uint32 format = bits == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
    s->sdlSrc = SDL_CreateRGBSurfaceWithFormat(0, 450, 128, bits, format);
    s->sdlDst = SDL_CreateRGBSurfaceWithFormat(0, 450, 128, bits, format);
    // The SDL surfaces get the same pattern over their whole pitch, so both sides start from
    // matching bytes at each position.
    for (SDL_Surface* surface : {s->sdlSrc, s->sdlDst})
        for (int y = 0; y < surface->h; ++y)
            for (int x = 0; x < surface->pitch; ++x)
                static_cast<uint8_t*>(surface->pixels)[y * surface->pitch + x] = PatternByte(x, y);
    SDL_SetColorKey(s->sdlSrc, SDL_TRUE, kKey);
    Sides* x = s.get();
    Bench::Work w;
    w.ours = [x] {
        const WinRect r{0, 0, 450, 128};
        // DDBLT_KEYSRC makes this copy use the source key set above; pixels equal to kKey are
        // skipped.
        x->dst->Blt(&r, x->src.get(), &r, DDBLT_WAIT | DDBLT_KEYSRC, nullptr);
    };
    w.anchor = [x] {
        // SDL_BlitSurface may rewrite the destination rectangle, so it gets a copy of its own.
        SDL_Rect from{0, 0, 450, 128}, to = from;
        SDL_BlitSurface(x->sdlSrc, &from, x->sdlDst, &to);
    };
    auto picture = [bits](const uint8_t* pixels, int pitch) {
        return Bench::Picture{pixels, 450, 128, pitch, bits == 16 ? Bench::Layout::Rgb565 : Bench::Layout::Xrgb};
    };
    w.oursPicture = [x, picture] { return picture(x->dst->PixelData(), x->dst->GetPitch()); };
    w.anchorPicture = [x, picture] {
        return picture(static_cast<const uint8_t*>(x->sdlDst->pixels), x->sdlDst->pitch);
    };
    // Work is counted in pixels per copy, 57,600.
    w.units = 450.0 * 128;
    w.keep = s;
    return w;
}

BENCHMARK(BM_CopyFrame)->Arg(32)->Arg(16);
BENCHMARK(BM_StretchFrameToWideDisplay)->Arg(32)->Arg(16);
JORL_FIGURE({"KeyedCursor/565", "Colour-key copy, 5-6-5", "SDL", 1.0, [](bool) { return KeyedCursor(16); }});
JORL_FIGURE({"KeyedCursor/32", "Colour-key copy, 32-bit", "SDL", 1.0, [](bool) { return KeyedCursor(32); }});

} // namespace
