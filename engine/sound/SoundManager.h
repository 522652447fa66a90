#pragma once
// The engine's player of sound effects: up to 1024 loaded sounds known by
// their sound id, and up to 32 playing instances. Volumes are 0 to 1.
#include "engine/platform/window/Messages.h"

#include <cstdint>
#include <string>

namespace Jorl {

class SoundInstance;

class SoundManager {
public:
    static constexpr int kMaxSounds = 1024;
    static constexpr int kMaxInstances = 32;

    virtual ~SoundManager() = default;
    virtual bool IsInitialized() = 0;
    virtual int FindOrLoadSound(const std::string& name) = 0;
    virtual bool LoadSound(uint32_t id, const std::string& name) = 0;
    virtual void ReleaseSound(uint32_t id) = 0;
    virtual void SetVolume(double volume) = 0;
    virtual bool SetBaseVolume(uint32_t id, double volume) = 0;
    virtual bool SetBasePan(uint32_t id, int pan) = 0;
    // Null when the id holds no sound or no instance slot is free. The
    // caller does not own the instance.
    virtual SoundInstance* CreateSoundInstance(uint32_t id) = 0;
    virtual void ReleaseAllSounds() = 0;
    virtual void ReleaseAllInstances() = 0;
    virtual double GetMasterVolume() = 0;
    virtual void SetMasterVolume(double volume) = 0;
    virtual void Reserved() = 0;
    virtual void SetCooperativeWindow(Platform::WindowHandle window, bool windowed) = 0;
    virtual void StopAllSounds() = 0;
    virtual int GetFreeSoundId() = 0;
    virtual int CountLoadedSounds() = 0;
};

} // namespace Jorl
