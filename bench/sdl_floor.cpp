// The floor for the game's own figures (bench/game-figures): a bare SDL
// program that opens the window the game opens, in the same way, and shows
// one frame at a given rate, doing nothing else. What it costs is what this
// machine and its window system ask of any program that shows that frame at
// that rate.
//
//   sdl_floor FRAME RATE SECONDS [fullscreen] [software] [pointer] [nudge=N,MS]
//
// FRAME is a picture of the canvas (a PNG the game wrote; "-" for a plain
// gradient), RATE the presents a second, SECONDS how long to show it after a
// second of settling (0: end after the first frame); "software" shows it
// through SDL's software renderer, as the game does where OpenGL draws in
// software, instead of the renderer SDL offers first. With "pointer" the
// program waits for its events between presents (SDL_WaitEventTimeout)
// rather than sleeping, and says when it sees the pointer move: the time
// the window system takes from input to a program waiting for it. With
// "nudge=N,MS" a thread of its own puts N pointer moves into SDL's queue,
// MS milliseconds apart (the dummy driver has no pointer to move from
// outside). It prints, as the game's run probe does:
//   FLOOR first-frame <wall ns since 1970> <process cpu ns>
//   FLOOR tally <presents> <wall ns> <cpu ns> <main thread cpu ns>
//                                                  (once settled, and at the end)
//   FLOOR nudge <n> <wall ns>                      (a move put into the queue)
//   FLOOR pointer <wall ns>                        (a move seen)
#include "engine/image/ImageLib.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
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

long long CpuNanoseconds(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID)
{
    timespec t{};
    clock_gettime(clock, &t);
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

void SeePointer(const SDL_Event& event)
{
    if (event.type == SDL_MOUSEMOTION) {
        std::printf("FLOOR pointer %lld\n", WallNanoseconds());
        std::fflush(stdout);
    }
}

void PumpEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        SeePointer(event);
}

// Until the monotonic time, either asleep or waiting for events.
void WaitUntil(long long monotonic, bool events)
{
    if (!events) {
        SleepUntil(monotonic);
        return;
    }
    for (;;) {
        const long long left = monotonic - MonotonicNanoseconds();
        if (left <= 0)
            return;
        const int ms = int(left / 1'000'000);
        if (ms <= 0) {
            SleepUntil(monotonic);
            return;
        }
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, ms))
            SeePointer(event);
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
    bool events = false;
    int nudges = 0;
    int nudgeGap = 0;
    for (int i = 4; i < argc; ++i) {
        const std::string option = argv[i];
        fullScreen = fullScreen || option == "fullscreen";
        software = software || option == "software";
        events = events || option == "pointer";
        if (option.rfind("nudge=", 0) == 0 && std::sscanf(option.c_str() + 6, "%d,%d", &nudges, &nudgeGap) != 2)
            nudges = 0;
    }
    if (nudges < 0 || nudgeGap <= 0)
        nudges = 0;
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

    std::thread nudger;
    if (nudges > 0) {
        const Uint32 windowId = SDL_GetWindowID(window);
        nudger = std::thread([=] {
            for (int n = 1; n <= nudges; ++n) {
                std::this_thread::sleep_for(std::chrono::milliseconds(nudgeGap));
                SDL_Event event{};
                event.type = SDL_MOUSEMOTION;
                event.motion.windowID = windowId;
                event.motion.x = kWidth / 2 + (n % 2 == 1 ? 8 : -8);
                event.motion.y = kHeight / 2;
                std::printf("FLOOR nudge %d %lld\n", n, WallNanoseconds());
                std::fflush(stdout);
                SDL_PushEvent(&event);
            }
        });
    }

    if (seconds > 0) {
        const long long period = (long long)(1e9 / rate);
        const long long start = MonotonicNanoseconds();
        const long long settled = start + 1'000'000'000ll;
        const long long end = settled + (long long)(seconds * 1e9);
        long long next = start + period;
        for (; next < settled; next += period) {
            WaitUntil(next, events);
            present();
        }
        WaitUntil(settled, events);
        std::printf("FLOOR tally %lld %lld %lld %lld\n", presents, WallNanoseconds(), CpuNanoseconds(),
                    CpuNanoseconds(CLOCK_THREAD_CPUTIME_ID));
        for (; next < end; next += period) {
            WaitUntil(next, events);
            present();
        }
        WaitUntil(end, events);
        std::printf("FLOOR tally %lld %lld %lld %lld\n", presents, WallNanoseconds(), CpuNanoseconds(),
                    CpuNanoseconds(CLOCK_THREAD_CPUTIME_ID));
    }

    if (nudger.joinable())
        nudger.join();
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
