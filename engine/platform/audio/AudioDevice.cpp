/*
 * Opens sound output: OpenNull builds a mixer on a null output, and AudioSystem opens at most one
 * backend device at a time. It keeps only a weak reference to that device, so callers share it
 * while any of them holds it. The stored volume becomes the mixer's master gain, both when a
 * device opens and whenever the volume changes.
 */
#include "engine/platform/audio/AudioDevice.h"

#include "engine/platform/audio/Mixer.h"
#include "engine/platform/audio/NullAudioOutput.h"
#include "engine/platform/window/Backend.h"

#include <algorithm>

namespace Jorl::Platform {

std::shared_ptr<AudioDevice> AudioDevice::OpenNull()
{
    auto mixer = std::make_shared<Mixer>();
    auto output = std::make_unique<NullAudioOutput>(*mixer);
    return std::make_shared<AudioDevice>(std::move(mixer), std::move(output));
}

AudioDevice::AudioDevice(std::shared_ptr<Mixer> mixer, std::unique_ptr<AudioOutput> output)
    : mMixer(std::move(mixer)), mOutput(std::move(output))
{
}

// Stops the output, and with it the pulls from the mixer, before the mixer's pointer is released.
AudioDevice::~AudioDevice() { mOutput.reset(); }

// The result is null for any output that is not the null one.
NullAudioOutput* AudioDevice::GetNullOutput() { return dynamic_cast<NullAudioOutput*>(mOutput.get()); }

std::shared_ptr<AudioDevice> AudioSystem::OpenDevice()
{
    std::lock_guard lock(mLock);
    // The device is reused while anyone holds it. Once the last holder lets go, the weak pointer
    // expires and a new device is opened.
    if (std::shared_ptr<AudioDevice> open = mDevice.lock())
        return open;
    auto mixer = std::make_shared<Mixer>();
    // For example, 65535 gives a gain of 1.0 and 32767 gives about 0.5.
    mixer->SetMasterGain(float(mVolume) / 65535.0f);
    std::unique_ptr<AudioOutput> output = mBackend.OpenAudioOutput(*mixer);
    // Nothing is recorded on failure, so the next call tries again.
    if (!output)
        return nullptr;
    auto device = std::make_shared<AudioDevice>(std::move(mixer), std::move(output));
    mDevice = device;
    return device;
}

uint32_t AudioSystem::GetOutputVolume() const
{
    std::lock_guard lock(mLock);
    return mVolume;
}

void AudioSystem::SetOutputVolume(uint32_t volume)
{
    std::lock_guard lock(mLock);
    // Values above the range are clamped, so 70000 is stored as 65535.
    mVolume = std::min<uint32_t>(volume, 65535);
    if (std::shared_ptr<AudioDevice> open = mDevice.lock())
        open->GetMixer().SetMasterGain(float(mVolume) / 65535.0f);
}

} // namespace Jorl::Platform
