#pragma once
// The game's sound bank: sounds by name from the sound table
// "data/sound/sounds.xml". The table and the sounds come with the sound
// work; until then the bank only keeps which names were asked to load and
// which were played.
#include "engine/util/CriticalSection.h"

#include <set>
#include <string>
#include <vector>

class SoundBank {
public:
    static SoundBank* GetInstance();
    void ReadSoundTable(const std::string& path);
    // Loading thread: loads the named sound unless it is loaded already.
    void LoadSound(const std::wstring& name);
    bool IsSoundLoaded(const std::wstring& name);
    // Main thread. A channel number, or -1 when nothing plays.
    int PlaySound(const std::wstring& name, float volume = 1.0f, float pan = 0.0f, bool loop = false);

    // The names played, in order.
    std::vector<std::wstring> mPlayed;

private:
    SoundBank() = default;

    // Written on the loading thread, read on the main thread.
    Jorl::CriticalSection mLock;
    std::string mTablePath;
    std::set<std::wstring> mLoaded;
};
