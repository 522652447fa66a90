#pragma once
// The sound manager. Without a device it stays silent: loads succeed
// without loading anything, instances are made without a sound and never
// play. The mixer device comes with the sound issue; until then every
// manager runs without one.
#include "engine/sound/SoundInstance.h"
#include "engine/sound/SoundManager.h"

#include <array>
#include <string>

namespace Jorl {

class DSoundManager;

class DSoundInstance : public SoundInstance {
public:
    explicit DSoundInstance(DSoundManager* manager);

    void Release() override;
    void SetBaseVolume(double volume) override;
    void SetBasePan(int pan) override;
    void SetPitch(double steps) override;
    void SetVolume(double volume) override;
    void SetPan(int pan) override;
    bool Play(bool looping, bool autoRelease) override;
    void Stop() override;
    bool IsPlaying() override;
    bool IsReleased() override;
    double GetVolume() override;

    DSoundManager* mManager;
    bool mAutoRelease = false;
    bool mHasPlayed = false;
    bool mReleased = false;
    int mBasePan = 0;
    double mBaseVolume = 1.0;
    int mPan = 0;
    double mVolume = 1.0;
};

class DSoundManager : public SoundManager {
public:
    // window: the main window, or none for a silent manager.
    DSoundManager(Platform::WindowHandle window, bool useFMod);
    ~DSoundManager() override;

    bool IsInitialized() override;
    int FindOrLoadSound(const std::string& name) override;
    bool LoadSound(uint32_t id, const std::string& name) override;
    void ReleaseSound(uint32_t id) override;
    void SetVolume(double volume) override;
    bool SetBaseVolume(uint32_t id, double volume) override;
    bool SetBasePan(uint32_t id, int pan) override;
    SoundInstance* CreateSoundInstance(uint32_t id) override;
    void ReleaseAllSounds() override;
    void ReleaseAllInstances() override;
    double GetMasterVolume() override;
    void SetMasterVolume(double volume) override;
    void Reserved() override;
    void SetCooperativeWindow(Platform::WindowHandle window, bool windowed) override;
    void StopAllSounds() override;
    int GetFreeSoundId() override;
    int CountLoadedSounds() override;

    // Buffer attenuation in hundredths of a decibel for a linear volume.
    static int VolumeToDecibels(double volume);

    std::array<bool, kMaxSounds> mLoaded{};
    std::array<std::string, kMaxSounds> mFileNames;
    std::array<double, kMaxSounds> mBaseVolumes;
    std::array<int, kMaxSounds> mBasePans{};
    std::array<SoundInstance*, kMaxInstances> mInstances{};
    double mEffectVolume = 1.0;
    uint32_t mLastSweep = 0;
    bool mUseFMod = false;

private:
    int FindFreeInstanceSlot();
    void ReleaseFinishedInstances();
};

} // namespace Jorl
