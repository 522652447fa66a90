/*
 * Manages sound effects on the host audio device. Loaded PCM buffers sit in kMaxSounds id slots,
 * each with its file name, byte size, base volume and base pan. Owned instances sit in
 * kMaxInstances slots, and each one plays one buffer on a mixer voice. An instance's loudness is
 * its base volume times its own volume times the manager's effect volume, turned into a level by
 * VolumeToDecibels. Released instances are deleted only when a slot is sought or a sweep runs.
 * Without a window or device the manager stays silent: LoadSound reports success and instances are
 * made without a voice.
 */
#include "engine/sound/DSoundManager.h"

#include "engine/platform/audio/AudioDevice.h"
#include "engine/platform/audio/PcmBuffer.h"
#include "engine/platform/system/Time.h"
#include "engine/sound/SoundFiles.h"
#include "engine/sound/SoundHost.h"
#include "engine/util/DebugOutput.h"

#include <algorithm>
#include <cmath>

namespace Jorl {

// --- DSoundInstance ---

DSoundInstance::DSoundInstance(DSoundManager* manager, std::shared_ptr<const Platform::PcmBuffer> source)
    : mManager(manager)
{
    // A voice is made only with both a buffer and a device; its starting frequency is kept as the
    // base for SetPitch.
    if (source && manager->mDevice) {
        mVoice = manager->mDevice->GetMixer().CreateVoice(std::move(source));
        if (!mVoice)
            ExitOnSoundError(L"DSERR_OUTOFMEMORY", L"Hey");
        mBaseFrequency = mVoice.GetFrequency();
    }
    ApplyVolume();
}

void DSoundInstance::ApplyVolume()
{
    // Example: with every other factor 1, an own volume of 0.5 gives VolumeToDecibels(0.5) = -605.
    if (mVoice)
        mVoice.SetVolume(DSoundManager::VolumeToDecibels(mBaseVolume * mVolume * mManager->mEffectVolume));
}

void DSoundInstance::ApplyPan()
{
    // A pan outside the range is refused and the voice keeps the one it had.
    if (mVoice)
        mVoice.SetPan(mBasePan + mPan);
}

void DSoundInstance::Release()
{
    // The manager deletes a released instance the next time it looks for a slot or sweeps.
    Stop();
    mReleased = true;
}

void DSoundInstance::SetBaseVolume(double volume)
{
    mBaseVolume = volume;
    ApplyVolume();
}

void DSoundInstance::SetBasePan(int pan)
{
    mBasePan = pan;
    ApplyPan();
}

void DSoundInstance::SetPitch(double steps)
{
    if (!mVoice)
        return;
    // Always from the sound's own rate, so pitches never add up.
    double f = double(mBaseFrequency) * std::pow(1.0594630943592953, steps);
    // The factor is the twelfth root of two, so steps are semitones: 12 steps from a base of 22050
    // give 44100.
    if (f < 100.0)
        f = 100.0;
    if (f > 100000.0)
        f = 100000.0;
    mVoice.SetFrequency(uint32_t(f));
}

void DSoundInstance::SetVolume(double volume)
{
    mVolume = volume;
    ApplyVolume();
}

void DSoundInstance::SetPan(int pan)
{
    mPan = pan;
    ApplyPan();
}

bool DSoundInstance::Play(bool looping, bool autoRelease)
{
    // Stop clears the auto-release flag, so it must run before the new flag is stored. mHasPlayed
    // is set even without a voice, and such an instance then counts as finished.
    Stop();
    mHasPlayed = true;
    mAutoRelease = autoRelease;
    if (!mVoice)
        return false;
    mVoice.Play(looping);
    return true;
}

void DSoundInstance::Stop()
{
    if (!mVoice)
        return;
    mVoice.Stop();
    // A stopped instance no longer releases itself; StopAllSounds puts the flag back.
    mAutoRelease = false;
}

bool DSoundInstance::IsPlaying() { return mHasPlayed && mVoice && mVoice.IsPlaying(); }

bool DSoundInstance::IsReleased()
{
    // An auto-release instance that has played and stopped releases itself when asked; one without
    // a voice does so on the first ask after Play.
    if (!mReleased && mAutoRelease && mHasPlayed && !IsPlaying())
        Release();
    return mReleased;
}

double DSoundInstance::GetVolume() { return mVolume; }

// --- DSoundManager ---

DSoundManager::DSoundManager(Platform::WindowHandle window, bool useFMod) : mUseFMod(useFMod)
{
    mBaseVolumes.fill(1.0);
    if (window == Platform::kNoWindow)
        return; // silent
    if (Platform::AudioSystem* audio = GetHostAudioSystem())
        mDevice = audio->OpenDevice();
}

DSoundManager::~DSoundManager()
{
    // Instances, whose voices live on the device, go before the sounds and the device.
    ReleaseAllInstances();
    ReleaseAllSounds();
    mDevice.reset();
}

bool DSoundManager::IsInitialized() { return mDevice != nullptr; }

int DSoundManager::FindOrLoadSound(const std::string& name)
{
    // A name already loaded returns its id. Otherwise the sound goes into the highest free id,
    // searching down, while GetFreeSoundId hands out the lowest. The result is -1 when no id is
    // free or loading fails.
    for (int id = 0; id < kMaxSounds; ++id) {
        if (mFileNames[size_t(id)] == name)
            return id;
    }
    for (int id = kMaxSounds - 1; id >= 0; --id) {
        if (!mSounds[size_t(id)])
            return LoadSound(uint32_t(id), name) ? id : -1;
    }
    return -1;
}

bool DSoundManager::LoadSound(uint32_t id, const std::string& name)
{
    if (id >= uint32_t(kMaxSounds))
        return false;
    ReleaseSound(id);
    if (!mDevice)
        return true; // nothing to load into, and the name is not kept
    mFileNames[id] = name;
    // The first file that loads wins, tried as .wav, then .mp3 with FMod, then .ogg, then .au.
    if (LoadWavFile(id, name + ".wav"))
        return true;
    if (mUseFMod && LoadFModSample(id, name + ".mp3"))
        return true;
    if (LoadOggFile(id, name + ".ogg"))
        return true;
    return LoadAuFile(id, name + ".au");
}

bool DSoundManager::LoadWith(SoundFiles::Reader reader, uint32_t id, const std::string& fileName)
{
    if (id >= uint32_t(kMaxSounds) || !mDevice)
        return false;
    std::string error;
    std::shared_ptr<const Platform::PcmBuffer> sound = SoundFiles::LoadSoundFile(fileName, reader, error);
    // A refusal is logged only when the reader gave a reason.
    if (!sound) {
        if (!error.empty())
            OutputDebugString("Sound \"" + fileName + "\" refused: " + error + "\n");
        return false;
    }
    mDataSizes[id] = uint32_t(sound->ByteCount());
    mSounds[id] = std::move(sound);
    return true;
}

bool DSoundManager::LoadWavFile(uint32_t id, const std::string& fileName)
{
    return LoadWith(&SoundFiles::ReadWav, id, fileName);
}

bool DSoundManager::LoadOggFile(uint32_t id, const std::string& fileName)
{
    return LoadWith(&SoundFiles::ReadOgg, id, fileName);
}

bool DSoundManager::LoadAuFile(uint32_t id, const std::string& fileName)
{
    return LoadWith(&SoundFiles::ReadAu, id, fileName);
}

bool DSoundManager::LoadFModSample(uint32_t id, const std::string& fileName)
{
    if (!mUseFMod)
        return false;
    return LoadWith(&SoundFiles::ReadAnySound, id, fileName);
}

void DSoundManager::ReleaseSound(uint32_t id)
{
    if (id >= uint32_t(kMaxSounds) || !mSounds[id])
        return;
    // Voices playing it keep their share of the samples.
    mSounds[id].reset();
    mDataSizes[id] = 0;
    // Clearing the name stops FindOrLoadSound matching this id.
    mFileNames[id].clear();
}

void DSoundManager::SetVolume(double volume)
{
    mEffectVolume = volume;
    // Setting each instance's own volume again recomputes its level with the new effect volume.
    for (SoundInstance* instance : mInstances) {
        if (instance)
            instance->SetVolume(instance->GetVolume());
    }
}

bool DSoundManager::SetBaseVolume(uint32_t id, double volume)
{
    if (id >= uint32_t(kMaxSounds))
        return false;
    // Only CreateSoundInstance reads this, so instances already made keep the value they got.
    mBaseVolumes[id] = volume;
    return true;
}

bool DSoundManager::SetBasePan(uint32_t id, int pan)
{
    if (id >= uint32_t(kMaxSounds))
        return false;
    mBasePans[id] = pan;
    return true;
}

int DSoundManager::FindFreeInstanceSlot()
{
    uint32_t now = Platform::GetTickCount();
    // Unsigned subtraction keeps the test right across a wrap of the tick counter; the sweep runs
    // only when more than 1000 ticks have passed.
    if (now - mLastSweep > 1000) {
        ReleaseFinishedInstances();
        mLastSweep = now;
    }
    // The first empty slot wins, or else the first released instance, which is deleted to make
    // room; -1 when every slot is busy.
    for (int slot = 0; slot < kMaxInstances; ++slot) {
        SoundInstance*& instance = mInstances[size_t(slot)];
        if (!instance)
            return slot;
        if (instance->IsReleased()) {
            delete instance;
            instance = nullptr;
            return slot;
        }
    }
    return -1;
}

void DSoundManager::ReleaseFinishedInstances()
{
    for (SoundInstance*& instance : mInstances) {
        if (instance && instance->IsReleased()) {
            delete instance;
            instance = nullptr;
        }
    }
}

SoundInstance* DSoundManager::CreateSoundInstance(uint32_t id)
{
    if (id >= uint32_t(kMaxSounds))
        return nullptr;
    int slot = FindFreeInstanceSlot();
    if (slot < 0)
        return nullptr;
    // With a device, an unloaded id gives no instance; without one, a silent instance is still
    // made.
    if (mDevice && !mSounds[id])
        return nullptr;
    auto* instance = new DSoundInstance(this, mSounds[id]);
    mInstances[size_t(slot)] = instance;
    instance->SetBasePan(mBasePans[id]);
    instance->SetBaseVolume(mBaseVolumes[id]);
    return instance;
}

void DSoundManager::ReleaseAllSounds()
{
    for (auto& sound : mSounds)
        sound.reset();
    mDataSizes.fill(0);
}

void DSoundManager::ReleaseAllInstances()
{
    for (SoundInstance*& instance : mInstances) {
        delete instance;
        instance = nullptr;
    }
}

double DSoundManager::GetMasterVolume()
{
    Platform::AudioSystem* audio = GetHostAudioSystem();
    // The output volume runs 0..65535, read as 0..1; setting 0.5 writes 32767, as the product is
    // truncated.
    return audio ? double(audio->GetOutputVolume()) / 65535.0 : 0.0;
}

void DSoundManager::SetMasterVolume(double volume)
{
    if (Platform::AudioSystem* audio = GetHostAudioSystem())
        audio->SetOutputVolume(uint32_t(volume * 65535.0));
}

void DSoundManager::Reserved() {}

void DSoundManager::SetCooperativeWindow(Platform::WindowHandle, bool)
{
    // The output belongs to the program, not to a window: nothing to move.
}

void DSoundManager::StopAllSounds()
{
    for (SoundInstance* instance : mInstances) {
        if (auto* own = static_cast<DSoundInstance*>(instance)) {
            // Stop clears the auto-release flag; putting it back lets an auto-release instance
            // still be freed once it has stopped.
            bool autoRelease = own->mAutoRelease;
            own->Stop();
            own->mAutoRelease = autoRelease;
        }
    }
}

int DSoundManager::GetFreeSoundId()
{
    for (int id = 0; id < kMaxSounds; ++id) {
        if (!mSounds[size_t(id)])
            return id;
    }
    return -1;
}

int DSoundManager::CountLoadedSounds()
{
    int count = 0;
    for (const auto& sound : mSounds)
        count += sound ? 1 : 0;
    return count;
}

int DSoundManager::VolumeToDecibels(double volume)
{
    // Full volume 1 gives 0 and 0.5 gives -605. Below about 0.043, d falls under -2001 and the
    // level is -10000; a result that is not a number lands there too, as the test is negated.
    double d = (std::log10(9.0 * volume + 1.0) - 1.0) * 2333.0;
    // A negative volume has no logarithm: silent, as every very low one.
    if (!(d > -2001.0))
        return -10000;
    return int(std::min(d, 1e6));
}

} // namespace Jorl
