#include "engine/platform/sdl/SdlAudioOutput.h"

#include <SDL.h>

#include <cstdio>

namespace Jorl::Platform {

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
        std::fprintf(stderr, "No sound: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    output->mDevice = device;
    SDL_PauseAudioDevice(device, 0);
    return output;
}

SdlAudioOutput::~SdlAudioOutput()
{
    SDL_CloseAudioDevice(mDevice);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::Callback(void* user, uint8_t* stream, int bytes)
{
    auto* self = static_cast<SdlAudioOutput*>(user);
    self->mSource.Render(reinterpret_cast<int16_t*>(stream), bytes / int(sizeof(int16_t) * kChannels));
}

} // namespace Jorl::Platform
