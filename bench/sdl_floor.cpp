// The floor for the game's own figures (bench/game-figures): a bare SDL
// program that opens the window the game opens, in the same way, and shows
// one frame at a given rate, doing nothing else. What it costs is what this
// machine and its window system ask of any program that shows that frame at
// that rate.
//
//   sdl_floor FRAME RATE SECONDS [fullscreen] [first] [pointer] [nudge=N,MS]
//             [audio] [music=FILE]
//
// FRAME is a picture of the canvas (a PNG the game wrote; "-" for a plain
// gradient), RATE the presents a second, SECONDS how long to show it after a
// second of settling (0: end after the first frame). It shows the frame
// through the renderer the game's window draws through: the one SDL offers
// first, or where that is OpenGL rasterising in software, SDL's software
// renderer in its place (the game's presenter makes the same choice, by the
// same calls); with "first" through the renderer SDL offers first whatever
// draws it, as any bare SDL program would. With "pointer" the
// program waits for its events between presents (SDL_WaitEventTimeout)
// rather than sleeping, and says when it sees the pointer move: the time
// the window system takes from input to a program waiting for it. With
// "nudge=N,MS" a thread of its own puts N pointer moves into SDL's queue,
// MS milliseconds apart (the dummy driver has no pointer to move from
// outside). With "audio" it also keeps a sound output open as the game
// opens its own (44,100 Hz, 16-bit stereo, 1024 frames a period) and feeds
// it silence; with "music=FILE" it plays that Ogg Vorbis file there,
// looping, decoded with the library the game decodes its music with, in
// the output's own callback, at the rate and channels of the output
// (linear interpolation, the music at half volume as the sample player's
// settings have it). It prints, as the game's run probe does:
//   FLOOR renderer <SDL's name for the renderer it shows the frame through>
//   FLOOR first-frame <wall ns since 1970> <process cpu ns>
//   FLOOR tally <presents> <wall ns> <cpu ns> <main thread cpu ns>
//                                                  (once settled, and at the end)
//   FLOOR nudge <n> <wall ns>                      (a move put into the queue)
//   FLOOR pointer <wall ns>                        (a move seen)
#include "engine/image/ImageLib.h"
#include "engine/platform/sdl/SdlPresenter.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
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

// A song played into the sound output: decoded in the output's callback,
// converted to its rate and channels by linear interpolation, looping.
class Song {
public:
    explicit Song(const std::string& path)
    {
        if (ov_fopen(path.c_str(), &mFile) != 0)
            return;
        mOpened = true;
        const vorbis_info* info = ov_info(&mFile, -1);
        mChannels = info ? info->channels : 0;
        // The step through the song's frames for one output frame, 32.32.
        if (info && info->rate > 0)
            mStep = (uint64_t(info->rate) << 32) / uint64_t(kOutputRate);
        mOpen = mChannels == 1 || mChannels == 2;
    }
    ~Song()
    {
        if (mOpened)
            ov_clear(&mFile);
    }
    Song(const Song&) = delete;
    Song& operator=(const Song&) = delete;

    bool IsOpen() const { return mOpen && mStep != 0; }

    // Fills `frames` interleaved stereo frames.
    void Render(int16_t* out, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            while ((mPosition >> 32) + 1 >= uint64_t(mHeld))
                if (!Refill())
                    break;
            const size_t at = size_t(mPosition >> 32);
            const int fraction = int((mPosition >> 16) & 0xFFFF);
            for (int c = 0; c < 2; ++c) {
                const int channel = mChannels == 2 ? c : 0;
                const int a = at < size_t(mHeld) ? mFrames[at * 2 + size_t(channel)] : 0;
                const int b = at + 1 < size_t(mHeld) ? mFrames[(at + 1) * 2 + size_t(channel)] : a;
                const int sample = a + (((b - a) * fraction) >> 16);
                out[i * 2 + c] = int16_t(sample / 2);
            }
            mPosition += mStep;
        }
    }

private:
    static constexpr int kOutputRate = 44100;

    // Keeps the last frame held and decodes more after it; at the end the
    // song starts over.
    bool Refill()
    {
        const size_t keep = mHeld > 0 ? 1 : 0;
        const uint64_t dropped = uint64_t(mHeld) - keep;
        if (keep)
            std::copy(mFrames + (mHeld - 1) * 2, mFrames + mHeld * 2, mFrames);
        mHeld = int(keep);
        mPosition -= dropped << 32;
        int16_t decoded[2048];
        for (int attempt = 0; attempt < 2; ++attempt) {
            int link = 0;
            const long bytes = ov_read(&mFile, reinterpret_cast<char*>(decoded), int(sizeof decoded), 0, 2, 1, &link);
            if (bytes > 0) {
                const int count = int(bytes / 2 / mChannels);
                for (int i = 0; i < count && mHeld < kHeld; ++i, ++mHeld) {
                    mFrames[mHeld * 2] = decoded[i * mChannels];
                    mFrames[mHeld * 2 + 1] = decoded[i * mChannels + mChannels - 1];
                }
                return true;
            }
            if (bytes < 0 || ov_pcm_seek(&mFile, 0) != 0)
                return false;
        }
        return false;
    }

    static constexpr int kHeld = 2048;
    OggVorbis_File mFile{};
    bool mOpened = false;
    bool mOpen = false;
    int mChannels = 0;
    uint64_t mStep = 0;
    uint64_t mPosition = 0;
    int mHeld = 0;
    int16_t mFrames[kHeld * 2] = {};
};

void RenderSound(void* user, Uint8* stream, int bytes)
{
    auto* song = static_cast<Song*>(user);
    if (song)
        song->Render(reinterpret_cast<int16_t*>(stream), bytes / 4);
    else
        std::fill(stream, stream + bytes, Uint8(0));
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
        std::fprintf(stderr, "usage: sdl_floor FRAME RATE SECONDS [fullscreen] [first] [pointer] [nudge=N,MS] "
                             "[audio] [music=FILE]\n");
        return 2;
    }
    const std::vector<uint32_t> pixels = LoadFrame(argv[1]);
    const double rate = std::atof(argv[2]);
    const double seconds = std::atof(argv[3]);
    bool fullScreen = false;
    bool first = false;
    bool events = false;
    bool audio = false;
    std::string music;
    int nudges = 0;
    int nudgeGap = 0;
    for (int i = 4; i < argc; ++i) {
        const std::string option = argv[i];
        fullScreen = fullScreen || option == "fullscreen";
        first = first || option == "first";
        events = events || option == "pointer";
        audio = audio || option == "audio";
        if (option.rfind("music=", 0) == 0) {
            music = option.substr(6);
            audio = true;
        }
        if (option.rfind("nudge=", 0) == 0 && std::sscanf(option.c_str() + 6, "%d,%d", &nudges, &nudgeGap) != 2)
            nudges = 0;
    }
    if (nudges < 0 || nudgeGap <= 0)
        nudges = 0;
    if (rate <= 0 || seconds < 0) {
        std::fprintf(stderr, "sdl_floor: the rate must be above 0, the seconds 0 or more\n");
        return 2;
    }

    if (SDL_Init(SDL_INIT_VIDEO | (audio ? SDL_INIT_AUDIO : 0)) != 0) {
        std::fprintf(stderr, "sdl_floor: %s\n", SDL_GetError());
        return 1;
    }
    // The sound output first, as the game opens its own before its window
    // shows.
    std::unique_ptr<Song> song;
    if (!music.empty()) {
        song = std::make_unique<Song>(music);
        if (!song->IsOpen()) {
            std::fprintf(stderr, "sdl_floor: %s is no song to play\n", music.c_str());
            return 1;
        }
    }
    SDL_AudioDeviceID sound = 0;
    if (audio) {
        SDL_AudioSpec wanted{};
        wanted.freq = 44100;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 2;
        wanted.samples = 1024;
        wanted.callback = &RenderSound;
        wanted.userdata = song.get();
        sound = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
        if (sound == 0) {
            std::fprintf(stderr, "sdl_floor: %s\n", SDL_GetError());
            return 1;
        }
        SDL_PauseAudioDevice(sound, 0);
    }
    // As the game's window system layer makes its window and renderer.
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (fullScreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
    SDL_Window* window = SDL_CreateWindow("floor", 64, 64, kWidth, kHeight, flags);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (window && !renderer)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    using Presenter = Jorl::Platform::SdlPresenter;
    if (renderer && !first && Presenter::KindOf(renderer) == Presenter::RendererKind::SoftwareRasteriser) {
        SDL_DestroyRenderer(renderer);
        renderer = Presenter::CreateSoftwareRenderer(window);
    }
    SDL_RendererInfo info{};
    std::printf("FLOOR renderer %s\n", renderer && SDL_GetRendererInfo(renderer, &info) == 0 && info.name ? info.name : "-");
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
    if (sound != 0)
        SDL_CloseAudioDevice(sound);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
