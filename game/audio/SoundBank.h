#pragma once
// The game's table of named sounds: read once from "data/sound/sounds.xml",
// each loaded into the engine's sound manager on first use or when asked
// to preload, and played by name with the volume, pan and pitch of its
// entry. An entry may stand for numbered variants of which one plays at
// random. A short history of the sounds started is drawn while the
// application's debug flag is on.
//
// Threads: the loading thread reads the table and loads sounds while the
// main thread plays them: the entries, their ids and the id counter are
// under one lock, never held while a message box shows. Channels and the
// history belong to the main thread.
#include "engine/util/CriticalSection.h"

#include <map>
#include <string>
#include <vector>

namespace Jorl {
class Font;
class Graphics;
class SoundInstance;
} // namespace Jorl

struct SoundEntry {
    std::wstring name;
    std::wstring path; // below the sound folder, without extension
    std::vector<int> ids;
    float pan = 0.0f;
    float volume = 1.0f;
    float pitch = 0.0f;
    // 0 for a plain entry; 1 for a random one before loading, then the
    // number of variants loaded.
    int variantCount = 0;
};

struct SoundChannel {
    int index = -1;
    std::wstring name;
    Jorl::SoundInstance* instance = nullptr;
    bool loop = false;
};

struct SoundHistoryEntry {
    std::wstring text;
    float age = 0.0f; // seconds; negative while it waits below the newest
};

class SoundBank {
public:
    static SoundBank* GetInstance();

    void ReadSoundTable(const std::string& path);
    // Loads the entry's sound, or its variants, unless loaded already.
    void LoadSound(const std::wstring& name);
    // The channel number, or -1 when nothing plays. Pan offsets run from -1
    // (left) to 1 (right) on top of the entry's own.
    int PlaySound(const std::wstring& name, float volume = 1.0f, float pan = 0.0f, bool loop = false);
    void StopChannel(int channel);
    // Stops the oldest channel of the name.
    void StopSound(const std::wstring& name);
    bool IsSoundPlaying(const std::wstring& name);
    bool HasSound(const std::wstring& name);
    bool IsSoundLoaded(const std::wstring& name);
    // Frees the entry's sounds; their ids are taken again by later loads.
    void UnloadSound(const std::wstring& name);
    // Once per 10 ms update.
    void Update();
    void DrawDebug(Jorl::Graphics* g);
    // The small font, for the history.
    void SetDebugFont(Jorl::Font* font) { mDebugFont = font; }

    // For tests: the bank as a new one is.
    void Reset();
    // For tests: while set, every name given to UnloadSound, in order.
    std::vector<std::wstring>* mUnloadRecord = nullptr;

    int mNextSoundId = 0;
    std::vector<int> mFreeIds; // ids given back by unloads, taken first
    const std::wstring mSoundFolder = L"data/sound/";
    std::map<std::wstring, SoundEntry> mEntries;
    std::vector<SoundChannel> mChannels;
    std::vector<SoundHistoryEntry> mHistory;
    float mHistoryLifetime = 7.0f;
    Jorl::Font* mDebugFont = nullptr;

private:
    SoundBank() = default;
    bool IsLoadedLocked(const SoundEntry& entry) const;
    int TakeId();
    void ClearChannel(SoundChannel& channel);

    Jorl::CriticalSection mLock;
};
