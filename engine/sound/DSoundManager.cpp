#include "engine/sound/DSoundManager.h"

#include "engine/platform/system/Time.h"

#include <cmath>

namespace Jorl {

DSoundInstance::DSoundInstance(DSoundManager* manager) : mManager(manager) {}

void DSoundInstance::Release()
{
    Stop();
    mReleased = true;
}

void DSoundInstance::SetBaseVolume(double volume) { mBaseVolume = volume; }
void DSoundInstance::SetBasePan(int pan) { mBasePan = pan; }
void DSoundInstance::SetPitch(double) {}
void DSoundInstance::SetVolume(double volume) { mVolume = volume; }
void DSoundInstance::SetPan(int pan) { mPan = pan; }

bool DSoundInstance::Play(bool looping, bool autoRelease)
{
    (void)looping;
    Stop();
    mHasPlayed = true;
    mAutoRelease = autoRelease;
    return false; // no sound to play without a device
}

void DSoundInstance::Stop() {}

bool DSoundInstance::IsPlaying() { return false; }

bool DSoundInstance::IsReleased()
{
    if (!mReleased && mAutoRelease && mHasPlayed && !IsPlaying())
        Release();
    return mReleased;
}

double DSoundInstance::GetVolume() { return mVolume; }

DSoundManager::DSoundManager(Platform::WindowHandle window, bool useFMod) : mUseFMod(useFMod)
{
    (void)window;
    mBaseVolumes.fill(1.0);
}

DSoundManager::~DSoundManager()
{
    ReleaseAllInstances();
    ReleaseAllSounds();
}

bool DSoundManager::IsInitialized() { return false; }

int DSoundManager::FindOrLoadSound(const std::string& name)
{
    for (int id = 0; id < kMaxSounds; ++id) {
        if (mFileNames[size_t(id)] == name && !name.empty())
            return id;
    }
    for (int id = kMaxSounds - 1; id >= 0; --id) {
        if (!mLoaded[size_t(id)])
            return LoadSound(uint32_t(id), name) ? id : -1;
    }
    return -1;
}

bool DSoundManager::LoadSound(uint32_t id, const std::string& name)
{
    (void)name;
    if (id >= uint32_t(kMaxSounds))
        return false;
    ReleaseSound(id);
    return true; // without a device nothing is loaded and the name is not kept
}

void DSoundManager::ReleaseSound(uint32_t id)
{
    if (id >= uint32_t(kMaxSounds) || !mLoaded[id])
        return;
    mLoaded[id] = false;
    mFileNames[id].clear();
}

void DSoundManager::SetVolume(double volume)
{
    mEffectVolume = volume;
    for (SoundInstance* instance : mInstances) {
        if (instance)
            instance->SetVolume(instance->GetVolume());
    }
}

bool DSoundManager::SetBaseVolume(uint32_t id, double volume)
{
    if (id >= uint32_t(kMaxSounds))
        return false;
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
    if (now - mLastSweep > 1000) {
        ReleaseFinishedInstances();
        mLastSweep = now;
    }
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
    auto* instance = new DSoundInstance(this);
    mInstances[size_t(slot)] = instance;
    instance->SetBasePan(mBasePans[id]);
    instance->SetBaseVolume(mBaseVolumes[id]);
    return instance;
}

void DSoundManager::ReleaseAllSounds() { mLoaded.fill(false); }

void DSoundManager::ReleaseAllInstances()
{
    for (SoundInstance*& instance : mInstances) {
        delete instance;
        instance = nullptr;
    }
}

double DSoundManager::GetMasterVolume() { return 0.0; }
void DSoundManager::SetMasterVolume(double) {}
void DSoundManager::Reserved() {}
void DSoundManager::SetCooperativeWindow(Platform::WindowHandle, bool) {}

void DSoundManager::StopAllSounds()
{
    for (SoundInstance* instance : mInstances) {
        if (auto* own = static_cast<DSoundInstance*>(instance)) {
            bool autoRelease = own->mAutoRelease;
            own->Stop();
            own->mAutoRelease = autoRelease;
        }
    }
}

int DSoundManager::GetFreeSoundId()
{
    for (int id = 0; id < kMaxSounds; ++id) {
        if (!mLoaded[size_t(id)])
            return id;
    }
    return -1;
}

int DSoundManager::CountLoadedSounds()
{
    int count = 0;
    for (bool loaded : mLoaded)
        count += loaded ? 1 : 0;
    return count;
}

int DSoundManager::VolumeToDecibels(double volume)
{
    int d = int((std::log10(9.0 * volume + 1.0) - 1.0) * 2333.0);
    return d < -2000 ? -10000 : d;
}

} // namespace Jorl
