#pragma once
// The players of this installation: the player list "List.xml" with its
// players, volumes and flags, and one save file per player, both in the
// application-data folder.
//
// The save files' contents belong to the game interface and the scene
// engine; until they exist, loading a game only makes sure the current
// player has a save file.
#include <map>
#include <string>
#include <utility>
#include <vector>

class ProfileManager {
public:
    static ProfileManager* GetInstance();

    // Reads the player list; when none can be read, writes the first-run
    // list, reads that and answers true.
    bool LoadProfileList();
    // Writes the player list (with firstRun, the first-run list).
    bool SaveProfileList(bool firstRun);
    // The current player's custom-cursor flag; true when it has none.
    bool GetCustomCursors() const;
    // Reads the current player's save file; a file that cannot be opened is
    // replaced by a new-game save.
    void LoadGame();
    // The current player's extras flag; the player list is not written.
    void SetExtrasUnlocked();

    // Gives every listed player without a save file a new-game save, as
    // LoadGame would when that player is loaded; the start-up check then
    // finds nothing missing on the next start.
    void CreateMissingSaveFiles();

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
    bool ReadProfileList();
    bool WriteNewGameSave(int number);
};
