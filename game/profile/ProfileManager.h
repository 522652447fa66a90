#pragma once
// The players of this installation: the player list "List.xml" with its
// players, volumes and flags, and one save file per player,
// "SaveFile_<number>.xml", both in the application-data folder.
//
// Both files are written whole or not at all, UTF-8 with every value
// escaped, the file replaced kept as ".bak". A failed write leaves the
// game running on what it holds in memory and is remembered
// (GetLastWriteError) so that the places where the player expects a save
// can say so.
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Jorl {
class XMLWriter;
}
class SaveParts;

class ProfileManager {
public:
    static ProfileManager* GetInstance();

    // Reads the player list; when there is none, writes the first-run list,
    // reads that and answers true. A list that cannot be read is set aside
    // first; when the first-run list cannot be written either, the game
    // goes on with it in memory.
    bool LoadProfileList();
    // Writes the player list (with firstRun, the first-run list).
    bool SaveProfileList(bool firstRun);
    // Writes the player list and the current player's save (with newGame,
    // a new-game save after sending the level manager to "L01"). While the
    // save file is being read the save is held back until reading is done.
    bool SaveGame(bool newGame);
    // Reads the current player's save file into its owners. Only a missing
    // file gives a new game; a damaged one is set aside and its ".bak"
    // read instead when that one is sound.
    void LoadGame();
    void SelectProfile(const std::wstring& name);
    // False when the name is empty or taken (letter case not counted).
    bool CreateProfile(const std::wstring& name);
    // Removes the player and its save files.
    void DeleteProfile(const std::wstring& name);

    std::wstring GetCurrentProfileName() const { return mCurrentName; }
    bool ProfileExists(const std::wstring& name) const;
    std::wstring GetProfileName(int index) const;
    int GetProfileCount() const { return int(mNameToNumber.size()); }
    int GetSoundVolume() const;
    int GetMusicVolume() const;
    // The current player's custom-cursor flag; true when it has none.
    bool GetCustomCursors() const;
    void SetCustomCursors(bool on);
    void SetVolumes(int sound, int music);
    // The current player's extras flag; the player list is not written.
    void SetExtrasUnlocked();

    // Gives every listed player without a save file a new-game save, as
    // LoadGame would when that player is loaded; the start-up check then
    // finds nothing missing on the next start.
    void CreateMissingSaveFiles();

    // The owners of the save's elements; without them a save holds only
    // its root. The game registers them at start-up.
    void SetSaveParts(SaveParts* parts) { mSaveParts = parts; }

    // The system's words for the last write that failed; empty once a
    // write succeeds again.
    const std::string& GetLastWriteError() const { return mLastWriteError; }
    bool IsReadingSave() const { return mReadingSave; }

    std::string ListPath() const;
    std::string SaveFilePath() const;
    std::string SaveFilePath(int number) const;

    int mCurrentNumber = 0;
    std::wstring mCurrentName;
    std::map<std::wstring, int> mNameToNumber;
    std::map<int, std::wstring> mNumberToName;
    std::map<std::wstring, bool> mExtrasFlags;
    std::map<std::wstring, bool> mCustomCursorFlags;
    std::vector<std::wstring> mNames;
    std::map<std::wstring, std::pair<int, int>> mVolumes;
    bool mWindowed = true;

private:
    ProfileManager() = default;
    enum class ReadResult { Read, Missing, Damaged };
    ReadResult ReadProfileList();
    // Reads a save file already known to be sound into its owners.
    void ReadSave(const std::string& path);
    void LoadNewGame(const std::string& path);
    bool WriteNewGameSave(int number);
    void WriteFullSave(Jorl::XMLWriter& writer);
    bool Commit(Jorl::XMLWriter& writer, const std::string& path);
    void UseFirstRunList();
    void StartFirstScene();

    SaveParts* mSaveParts = nullptr;
    std::string mLastWriteError;
    bool mReadingSave = false;
    bool mSaveDeferred = false;
};
