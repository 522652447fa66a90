/*
 * Bare versions of the music manager and the sound bank: loading tracks only sets a flag, and the
 * bank, under its lock, only keeps the table path and the names of sounds it has loaded.
 */
#include "game/audio/MusicManager.h"
#include "game/audio/SoundBank.h"

MusicManager* MusicManager::GetInstance()
{
    static MusicManager* instance = new MusicManager();
    return instance;
}

void MusicManager::LoadTracks() { mTracksLoaded = true; }

SoundBank* SoundBank::GetInstance()
{
    static SoundBank* instance = new SoundBank();
    return instance;
}

void SoundBank::ReadSoundTable(const std::string& path)
{
    Jorl::SectionLock lock(mLock);
    mTablePath = path;
}

void SoundBank::LoadSound(const std::wstring& name)
{
    Jorl::SectionLock lock(mLock);
    mLoaded.insert(name);
}

bool SoundBank::IsSoundLoaded(const std::wstring& name)
{
    Jorl::SectionLock lock(mLock);
    return mLoaded.count(name) != 0;
}

// Only records the name; -1 means no channel is started.
int SoundBank::PlaySound(const std::wstring& name, float, float, bool)
{
    mPlayed.push_back(name);
    return -1;
}
