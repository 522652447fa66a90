#pragma once
// The sound manager over the platform's mixer: 1024 sound ids, each holding
// a whole decoded sound (shared, never copied while playing), and 32
// instance slots, each instance a mixer voice of its own over its id's
// sound. Without a device (no window, no sound output) it stays silent:
// loads succeed without loading anything, instances are made without a
// voice and never play.
#include "engine/sound/SoundInstance.h"
#include "engine/sound/SoundManager.h"

#include "engine/platform/audio/Mixer.h"

#include <array>
#include <memory>
#include <string>

struct PakFile;

namespace Jorl {

namespace Platform {
class AudioDevice;
class PcmBuffer;
}
namespace SoundFiles {
struct DecodedSound;
}

class DSoundManager;

class DSoundInstance : public SoundInstance {
public:
    // With a source the instance plays a voice of its own over it; running
    // out of voices ends the program.
    DSoundInstance(DSoundManager* manager, std::shared_ptr<const Platform::PcmBuffer> source);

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

    // The voice's attenuation, pan and frequency (tests).
    const Platform::Voice& GetVoice() const { return mVoice; }

    DSoundManager* mManager;
    Platform::Voice mVoice; // empty without a source
    bool mAutoRelease = false;
    bool mHasPlayed = false;
    bool mReleased = false;
    int mBasePan = 0;
    double mBaseVolume = 1.0;
    int mPan = 0;
    double mVolume = 1.0;
    uint32_t mBaseFrequency = 44100;

private:
    void ApplyVolume();
    void ApplyPan();
};

class DSoundManager : public SoundManager {
public:
    // window: the main window, or none for a silent manager. The device is
    // the one the sound host's audio system opens.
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

    // The readers, each for one full file name; true when the id now holds
    // the file's sound. A file that exists but is refused writes why to the
    // debug output.
    bool LoadWavFile(uint32_t id, const std::string& fileName);
    bool LoadOggFile(uint32_t id, const std::string& fileName);
    bool LoadAuFile(uint32_t id, const std::string& fileName);
    // Only with the use-FMOD flag: any file the readers above decode,
    // whatever its name says (there is no other decoder here).
    bool LoadFModSample(uint32_t id, const std::string& fileName);

    // Buffer attenuation in hundredths of a decibel for a linear volume.
    static int VolumeToDecibels(double volume);

    // The device, null without one.
    Platform::AudioDevice* GetDevice() { return mDevice.get(); }
    const std::shared_ptr<const Platform::PcmBuffer>& GetSound(uint32_t id) const { return mSounds[id]; }

    std::array<std::shared_ptr<const Platform::PcmBuffer>, kMaxSounds> mSounds;
    std::array<std::string, kMaxSounds> mFileNames;
    std::array<uint32_t, kMaxSounds> mDataSizes{};
    std::array<double, kMaxSounds> mBaseVolumes;
    std::array<int, kMaxSounds> mBasePans{};
    std::array<SoundInstance*, kMaxInstances> mInstances{};
    double mEffectVolume = 1.0;
    uint32_t mLastSweep = 0;
    std::shared_ptr<Platform::AudioDevice> mDevice;
    bool mUseFMod = false;

private:
    bool LoadWith(bool (*reader)(PakFile*, SoundFiles::DecodedSound&, std::string&), uint32_t id,
                  const std::string& fileName);
    int FindFreeInstanceSlot();
    void ReleaseFinishedInstances();
};

} // namespace Jorl
