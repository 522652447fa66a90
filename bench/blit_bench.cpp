// Blits of 1024 x 768, 128 x 128 and 16 x 16 sprites onto a 1024 x 768
// screen, per route and destination format, in Mpixel/s of sprite drawn,
// each beside pixman (premultiplied 8888 OVER, ADD, OVER through a solid
// component mask for a tint), SDL_BlitSurface (blend, add) and memcpy of
// the same bytes, in the same run on the same buffers. Small sprites are
// drawn at many places per timed run so that the clock's cost stays out.
#include <SDL.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "DisplayChannels.h"
#include "Premultiplied.h"
#include "SideBySide.h"
#include "engine/draw/Blit.h"
#include "engine/image/MemoryImage.h"
#include "engine/image/NativeDisplay.h"

namespace {

using namespace Jorl;

constexpr int kWidth = 1024, kHeight = 768;

struct Target {
    uint32_t bits, r, g, b;
    pixman_format_code_t pixman;
    uint32_t sdl;
};

const Target kTargets[] = {
    {32, 0xFF0000, 0xFF00, 0xFF, PIXMAN_x8r8g8b8, SDL_PIXELFORMAT_XRGB8888},
    {16, 0xF800, 0x07E0, 0x001F, PIXMAN_r5g6b5, SDL_PIXELFORMAT_RGB565},
    {16, 0x7C00, 0x03E0, 0x001F, PIXMAN_x1r5g5b5, SDL_PIXELFORMAT_XRGB1555},
};

// A sprite: an opaque disc with a soft edge on a transparent ground, in
// colour gradients: opaque, transparent and partial runs as pictures have.
std::vector<uint32_t> SpritePixels(int w, int h)
{
    std::vector<uint32_t> out(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double dx = (x + 0.5) / w - 0.5, dy = (y + 0.5) / h - 0.5;
            const double r = std::sqrt(dx * dx + dy * dy);
            const int a = r < 0.35 ? 255 : (r > 0.5 ? 0 : int(255 * (0.5 - r) / 0.15));
            out[size_t(y) * size_t(w) + size_t(x)] =
                (uint32_t(a) << 24) | (uint32_t(x * 255 / w) << 16) | (uint32_t(y * 255 / h) << 8) | 0x60;
        }
    }
    return out;
}

struct Screen {
    const Target& target;
    std::vector<uint32_t> words;
    int pitch;
    Draw::SurfaceView view;
    pixman_image_t* pixman;
    SDL_Surface* sdl;
    NativeDisplay display;
    Bench::ChannelTables tables;
    const Draw::DisplayChannels& channels;

    explicit Screen(const Target& t)
        : target(t), words(size_t(kWidth) * kHeight, 0x00406080), pitch(kWidth * int(t.bits / 8)),
          tables(t.r, t.g, t.b), channels(tables.Get())
    {
        view = Draw::SurfaceView{reinterpret_cast<uint8_t*>(words.data()), pitch, kWidth, kHeight, t.bits, t.r, t.g, t.b};
        pixman = pixman_image_create_bits(t.pixman, kWidth, kHeight, words.data(), pitch);
        sdl = SDL_CreateRGBSurfaceWithFormatFrom(words.data(), kWidth, kHeight, int(t.bits), pitch, t.sdl);
        display.SetPixelFormat(t.bits, t.r, t.g, t.b);
    }
    ~Screen()
    {
        pixman_image_unref(pixman);
        SDL_FreeSurface(sdl);
    }
};

struct Sprite {
    int w, h;
    MemoryImage image{nullptr};
    std::vector<uint32_t> premultiplied; // for pixman: the 32-bit display words
    pixman_image_t* pixman;
    SDL_Surface* sdl;
    std::vector<Point> places;

    Sprite(int width, int height) : w(width), h(height)
    {
        const std::vector<uint32_t> pixels = SpritePixels(w, h);
        image.AssignPixels(pixels.data(), w, h, true);
        premultiplied = Bench::Premultiplied(pixels, w, h);
        pixman = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, premultiplied.data(), w * 4);
        sdl = SDL_CreateRGBSurfaceWithFormatFrom(image.GetPixels(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
        // Enough places that each timed run draws about a quarter million pixels.
        const int count = std::max(1, (256 * 1024) / (w * h));
        for (int i = 0; i < count; ++i)
            places.push_back(Point(w >= kWidth ? 0 : (i * 37) % (kWidth - w), h >= kHeight ? 0 : (i * 53) % (kHeight - h)));
    }
    ~Sprite()
    {
        pixman_image_unref(pixman);
        SDL_FreeSurface(sdl);
    }
    double Pixels() const { return double(w) * h * double(places.size()); }
};

enum Route { kRuns, kTinted, kCopy, kDynamic, kAdditive, kMemoryRuns, kMemoryComposite, kMemoryTinted, kMemoryAdditive };

void Run(benchmark::State& state, Route route)
{
    Screen screen(kTargets[state.range(0)]);
    const int size = int(state.range(1));
    Sprite sprite(size, size == kWidth ? kHeight : size);
    const Rect whole(0, 0, sprite.w, sprite.h);
    const Color tint(255, 160, 64, 255);
    auto each = [&](auto&& draw) {
        return [&, draw] {
            for (const Point& p : sprite.places)
                draw(p);
        };
    };
    const Draw::BlitSource display = sprite.image.DisplayForms(&screen.display, route == kAdditive);
    const Draw::BlitSource colours = sprite.image.ColourForms(route == kMemoryRuns);
    // The memory routes draw onto a 32-bit ARGB picture over the same words.
    const Draw::MemoryView memory{screen.words.data(), kWidth, kHeight};
    std::function<void()> ours;
    switch (route) {
    case kRuns:
        ours = each([&](Point p) { Draw::SurfaceBlitRuns(screen.view, display, {p.mX, p.mY, whole}, WhiteColor); });
        break;
    case kTinted:
        ours = each([&](Point p) { Draw::SurfaceBlitRuns(screen.view, display, {p.mX, p.mY, whole}, tint); });
        break;
    case kCopy:
        ours = each([&](Point p) { Draw::SurfaceBlitCopy(screen.view, display, {p.mX, p.mY, whole}, true); });
        break;
    case kDynamic:
        ours = each([&](Point p) { Draw::SurfaceBlitDynamic(screen.view, colours, {p.mX, p.mY, whole}, true); });
        break;
    case kAdditive:
        ours = each([&](Point p) {
            Draw::SurfaceBlitAdditive(screen.view, screen.channels, display, {p.mX, p.mY, whole}, WhiteColor);
        });
        break;
    case kMemoryRuns:
        ours = each([&](Point p) { Draw::MemoryBlitRuns(memory, colours, {p.mX, p.mY, whole}); });
        break;
    case kMemoryComposite:
        ours = each([&](Point p) { Draw::MemoryBlitComposite(memory, colours, {p.mX, p.mY, whole}); });
        break;
    case kMemoryTinted:
        ours = each([&](Point p) { Draw::MemoryBlitColourised(memory, colours, {p.mX, p.mY, whole}, tint); });
        break;
    case kMemoryAdditive:
        ours = each([&](Point p) {
            Draw::MemoryBlitAdditive(memory, Draw::DefaultAdditiveClamp(), colours, {p.mX, p.mY, whole}, WhiteColor,
                                     true);
        });
        break;
    }
    const bool additive = route == kAdditive || route == kMemoryAdditive;
    const bool tinted = route == kTinted || route == kMemoryTinted;
    std::vector<Bench::Other> others;
    pixman_image_t* memoryPixman =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, screen.words.data(), kWidth * 4);
    pixman_image_t* destination = route >= kMemoryRuns ? memoryPixman : screen.pixman;
    const pixman_color_t tintColor{0xFFFF, 0xA0A0, 0x4040, 0xFFFF};
    pixman_image_t* mask = pixman_image_create_solid_fill(&tintColor);
    pixman_image_set_component_alpha(mask, true);
    others.push_back({additive ? "pixman ADD" : (tinted ? "pixman tint" : "pixman OVER"),
                      each([&, additive, tinted](Point p) {
                          pixman_image_composite32(additive ? PIXMAN_OP_ADD : PIXMAN_OP_OVER, sprite.pixman,
                                                   tinted ? mask : nullptr, destination, 0, 0, 0, 0, p.mX, p.mY,
                                                   sprite.w, sprite.h);
                      })});
    if (!tinted && route < kMemoryRuns) {
        SDL_SetSurfaceBlendMode(sprite.sdl, additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        others.push_back({additive ? "SDL add" : "SDL blend", each([&](Point p) {
                              SDL_Rect to{p.mX, p.mY, sprite.w, sprite.h};
                              SDL_BlitSurface(sprite.sdl, nullptr, screen.sdl, &to);
                          })});
    }
    const int bytes = route >= kMemoryRuns ? 4 : int(screen.target.bits / 8);
    others.push_back({"memcpy", each([&, bytes](Point p) {
                          for (int y = 0; y < sprite.h; ++y)
                              std::memcpy(reinterpret_cast<uint8_t*>(screen.words.data()) +
                                              size_t(p.mY + y) * size_t(kWidth * bytes) + size_t(p.mX * bytes),
                                          reinterpret_cast<const uint8_t*>(sprite.premultiplied.data()) +
                                              size_t(y) * size_t(sprite.w) * 4,
                                          size_t(sprite.w * bytes));
                      })});
    Bench::SideBySideMany(state, sprite.Pixels(), ours, others);
    pixman_image_unref(mask);
    pixman_image_unref(memoryPixman);
}

void AllFormats(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"format", "size"});
    for (int f = 0; f < 3; ++f)
        for (int size : {1024, 128, 16})
            b->Args({f, size});
}

void ThirtyTwo(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"format", "size"});
    for (int size : {1024, 128, 16})
        b->Args({0, size});
}

void BM_SurfaceAlpha(benchmark::State& s) { Run(s, kRuns); }
void BM_SurfaceTinted(benchmark::State& s) { Run(s, kTinted); }
void BM_SurfaceCopy(benchmark::State& s) { Run(s, kCopy); }
void BM_SurfaceDynamic(benchmark::State& s) { Run(s, kDynamic); }
void BM_SurfaceAdditive(benchmark::State& s) { Run(s, kAdditive); }
void BM_MemoryOntoOpaque(benchmark::State& s) { Run(s, kMemoryRuns); }
void BM_MemoryComposite(benchmark::State& s) { Run(s, kMemoryComposite); }
void BM_MemoryTinted(benchmark::State& s) { Run(s, kMemoryTinted); }
void BM_MemoryAdditive(benchmark::State& s) { Run(s, kMemoryAdditive); }

} // namespace

BENCHMARK(BM_SurfaceAlpha)->Apply(AllFormats)->UseManualTime();
BENCHMARK(BM_SurfaceTinted)->Apply(AllFormats)->UseManualTime();
BENCHMARK(BM_SurfaceCopy)->Apply(AllFormats)->UseManualTime();
BENCHMARK(BM_SurfaceDynamic)->Apply(AllFormats)->UseManualTime();
BENCHMARK(BM_SurfaceAdditive)->Apply(AllFormats)->UseManualTime();
BENCHMARK(BM_MemoryOntoOpaque)->Apply(ThirtyTwo)->UseManualTime();
BENCHMARK(BM_MemoryComposite)->Apply(ThirtyTwo)->UseManualTime();
BENCHMARK(BM_MemoryTinted)->Apply(ThirtyTwo)->UseManualTime();
BENCHMARK(BM_MemoryAdditive)->Apply(ThirtyTwo)->UseManualTime();
