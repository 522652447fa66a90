#pragma once
// An open sound output with the mixer it plays, and the window system's
// sound side that opens it. The sound effects and the music share one
// device: whoever asks while it is open gets the same one, and it closes
// when the last holder lets go.
#include "engine/platform/audio/AudioOutput.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace Jorl::Platform {

class Backend;
class Mixer;
class NullAudioOutput;

class AudioDevice {
public:
    // A device on the null output (tests pull its frames).
    static std::shared_ptr<AudioDevice> OpenNull();

    // `output` must pull from `mixer`.
    AudioDevice(std::shared_ptr<Mixer> mixer, std::unique_ptr<AudioOutput> output);
    // Closes the output before anything else goes.
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    Mixer& GetMixer() { return *mMixer; }
    const std::shared_ptr<Mixer>& SharedMixer() { return mMixer; }
    // The null output when the device has one, else null.
    NullAudioOutput* GetNullOutput();

private:
    std::shared_ptr<Mixer> mMixer;
    std::unique_ptr<AudioOutput> mOutput;
};

class AudioSystem {
public:
    // The backend must outlive the system.
    explicit AudioSystem(Backend& backend) : mBackend(backend) {}

    // The open device, or a newly opened one; null when the window system
    // has no sound output (no card, or none it can open).
    std::shared_ptr<AudioDevice> OpenDevice();

    // The program's whole output volume, 0 to 65535, over every device.
    uint32_t GetOutputVolume() const;
    void SetOutputVolume(uint32_t volume);

private:
    Backend& mBackend;
    mutable std::mutex mLock;
    std::weak_ptr<AudioDevice> mDevice;
    uint32_t mVolume = 65535;
};

} // namespace Jorl::Platform
