#pragma once
// The real sound output: an SDL audio device at 44100 Hz, 16-bit stereo,
// whose callback renders the mixer.
#include "engine/platform/audio/AudioOutput.h"

#include <cstdint>
#include <memory>

namespace Jorl::Platform {

class SdlAudioOutput final : public AudioOutput {
public:
    // Null when SDL has no sound device it can open.
    static std::unique_ptr<SdlAudioOutput> Open(AudioSource& source);
    // SDL says an audio device went away: the output on it tells its source.
    static void DeviceRemoved(uint32_t device);
    // SDL's id of the open device.
    uint32_t DeviceId() const { return mDevice; }
    // Closes the device (SDL waits for a running callback first) and gives
    // back the audio subsystem it holds.
    ~SdlAudioOutput() override;

private:
    SdlAudioOutput(AudioSource& source) : mSource(source) {}
    static void Callback(void* user, uint8_t* stream, int bytes);

    AudioSource& mSource;
    uint32_t mDevice = 0;
};

} // namespace Jorl::Platform
