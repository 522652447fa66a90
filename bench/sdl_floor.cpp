// The floor for the game's own figures (bench/game-figures): a bare SDL
// program that opens the window the game opens, in the same way, and shows
// one frame at a given rate, doing nothing else. What it costs is what this
// machine and its window system ask of any program that shows that frame at
// that rate.
//
//   sdl_floor FRAME RATE SECONDS [fullscreen] [software]
//
// FRAME is a picture of the canvas (a PNG the game wrote; "-" for a plain
// gradient), RATE the presents a second, SECONDS how long to show it after a
// second of settling (0: end after the first frame); "software" shows it
// through SDL's software renderer, as the game does where OpenGL draws in
// software, instead of the renderer SDL offers first. It prints, as the
// game's run probe does:
//   FLOOR first-frame <wall ns since 1970> <process cpu ns>
//   FLOOR tally <presents> <wall ns> <cpu ns>      (once settled, and at the end)
#include "engine/image/ImageLib.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

long long WallNanoseconds()
{
    return (long long)std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

long long CpuNanoseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (long long)t.tv_sec * 1'000'000'000ll + t.tv_nsec;
}

long long MonotonicNanoseconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1'000'000'000ll + t.tv_nsec;
}

void SleepUntil(long long monotonic)
{
    timespec t{};
    t.tv_sec = time_t(monotonic / 1'000'000'000ll);
    t.tv_nsec = long(monotonic % 1'000'000'000ll);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != 0) {
    }
}

std::vector<uint32_t> LoadFrame(const std::string& path)
{
    std::vector<uint32_t> frame(size_t(kWidth) * kHeight);
    if (path != "-") {
        std::unique_ptr<ImageLib::Image> picture = ImageLib::LoadImageFile(path, false);
        if (picture && picture->GetWidth() == kWidth && picture->GetHeight() == kHeight) {
            std::copy(picture->GetBits(), picture->GetBits() + frame.size(), frame.begin());
            return frame;
        }
        std::fprintf(stderr, "sdl_floor: %s is no %d x %d picture; a gradient instead\n", path.c_str(), kWidth,
                     kHeight);
    }
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            frame[size_t(y) * kWidth + size_t(x)] = 0xFF000000u | uint32_t(x / 4) << 16 | uint32_t(y / 3) << 8 | 0x40;
    return frame;
}

void PumpEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: sdl_floor FRAME RATE SECONDS [fullscreen] [software]\n");
        return 2;
    }
    const std::vector<uint32_t> pixels = LoadFrame(argv[1]);
    const double rate = std::atof(argv[2]);
    const double seconds = std::atof(argv[3]);
    bool fullScreen = false;
    bool software = false;
    for (int i = 4; i < argc; ++i) {
        fullScreen = fullScreen || std::string(argv[i]) == "fullscreen";
        software = software || std::string(argv[i]) == "software";
    }
    if (rate <= 0 || seconds < 0) {
        std::fprintf(stderr, "sdl_floor: the rate must be above 0, the seconds 0 or more\n");
        return 2;
    }

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "sdl_floor: %s\n", SDL_GetError());
        return 1;
    }
    // As the game's window system layer makes its window and renderer.
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (fullScreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
    SDL_Window* window = SDL_CreateWindow("floor", 64, 64, kWidth, kHeight, flags);
    if (software)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, software ? SDL_RENDERER_SOFTWARE : 0) : nullptr;
    if (window && !renderer)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    SDL_Texture* texture =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kWidth, kHeight)
                 : nullptr;
    if (!texture) {
        std::fprintf(stderr, "sdl_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_UpdateTexture(texture, nullptr, pixels.data(), kWidth * 4);
    SDL_RenderSetLogicalSize(renderer, kWidth, kHeight);

    long long presents = 0;
    auto present = [&] {
        PumpEvents();
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        ++presents;
    };
    present();
    std::printf("FLOOR first-frame %lld %lld\n", WallNanoseconds(), CpuNanoseconds());
    std::fflush(stdout);

    if (seconds > 0) {
        const long long period = (long long)(1e9 / rate);
        const long long start = MonotonicNanoseconds();
        const long long settled = start + 1'000'000'000ll;
        const long long end = settled + (long long)(seconds * 1e9);
        long long next = start + period;
        for (; next < settled; next += period) {
            SleepUntil(next);
            present();
        }
        SleepUntil(settled);
        std::printf("FLOOR tally %lld %lld %lld\n", presents, WallNanoseconds(), CpuNanoseconds());
        for (; next < end; next += period) {
            SleepUntil(next);
            present();
        }
        SleepUntil(end);
        std::printf("FLOOR tally %lld %lld %lld\n", presents, WallNanoseconds(), CpuNanoseconds());
    }

    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
