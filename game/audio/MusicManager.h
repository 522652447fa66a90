#pragma once
// The game's music: every track under a song id, the ids grouped into named
// packs played one at a time in order and over again, with cross-fades when
// the pack changes, pauses and resumes by fading, and the current pack kept
// in the player's save file.
//
// Threads: LoadTracks runs once on the loading thread before any pack is
// played; everything else on the main thread.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace Jorl {
class MusicInterface;
class XMLParser;
class XMLWriter;
struct XMLToken;
} // namespace Jorl

class MusicManager {
public:
    static MusicManager* GetInstance();

    // The song table: each file name with its id (ids 20 to 23 have none).
    static const std::vector<std::pair<int, const char*>>& SongTable();

    void LoadTracks();
    // An empty name stops the music.
    void PlayPack(const std::wstring& name);
    void StopPack();
    void Pause();
    void Resume();
    // Once per 10 ms update.
    void Update();
    // The `music_manager` element, when a pack is current.
    static void WriteSave(Jorl::XMLWriter& writer, MusicManager* manager);
    // From the element's start token; leaves the parser after its end.
    void ReadSave(const Jorl::XMLToken* token, Jorl::XMLParser* parser);

    // For tests: the manager as a new one is.
    void Reset();
    const std::wstring& CurrentPackName() const { return mCurrentPack; }
    // The song id now current, -1 when none.
    int CurrentSong() const;

    std::map<std::wstring, std::vector<int>> mPacks;
    int mCurrentIndex = -1;
    std::wstring mCurrentPack; // empty: no pack is current
    std::wstring mPackToResume;

private:
    MusicManager() = default;
    static Jorl::MusicInterface* Music();
    const std::vector<int>* Current() const;
    bool CurrentIsPlaying() const;
};
