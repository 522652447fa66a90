#include "engine/platform/sdl/SdlAudioOutput.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

namespace Jorl::Platform {
namespace {

// The outputs now open: the loading thread may open one while the main
// thread handles a device's removal.
std::mutex gOpenLock;
std::vector<SdlAudioOutput*> gOpen;

} // namespace

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(AudioSource& source)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "No sound: %s\n", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlAudioOutput> output(new SdlAudioOutput(source));
    SDL_AudioSpec wanted{};
    wanted.freq = kRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = uint8_t(kChannels);
    wanted.samples = 1024; // about 23 ms
    wanted.callback = &SdlAudioOutput::Callback;
    wanted.userdata = output.get();
    // No changes allowed: SDL converts to whatever the card takes.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device == 0) {
        // The output's destructor gives back the subsystem it holds: SDL
        // counts each user, and one release too many also stops its events,
        // which would leave the window deaf.
        std::fprintf(stderr, "No sound: %s\n", SDL_GetError());
        return nullptr;
    }
    output->mDevice = device;
    {
        std::lock_guard lock(gOpenLock);
        gOpen.push_back(output.get());
    }
    SDL_PauseAudioDevice(device, 0);
    return output;
}

void SdlAudioOutput::DeviceRemoved(uint32_t device)
{
    std::lock_guard lock(gOpenLock);
    for (SdlAudioOutput* output : gOpen) {
        if (output->mDevice == device) {
            std::fprintf(stderr, "Sound device lost: the game goes on silent\n");
            output->mSource.OutputLost();
        }
    }
}

SdlAudioOutput::~SdlAudioOutput()
{
    {
        std::lock_guard lock(gOpenLock);
        std::erase(gOpen, this);
    }
    if (mDevice != 0)
        SDL_CloseAudioDevice(mDevice);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::Callback(void* user, uint8_t* stream, int bytes)
{
    auto* self = static_cast<SdlAudioOutput*>(user);
    self->mSource.Render(reinterpret_cast<int16_t*>(stream), bytes / int(sizeof(int16_t) * kChannels));
}

} // namespace Jorl::Platform
