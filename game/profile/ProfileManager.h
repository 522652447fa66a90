#pragma once
// The players of this installation: the player list "List.xml" with its
// players, volumes and flags, and one save file per player,
// "SaveFile_<number>.xml", both in the application-data folder.
//
// Both files are written whole or not at all, UTF-8 with every value
// escaped, the file replaced kept as ".bak" (unless it was found damaged:
// a backup is only ever replaced by a sound file). A failed write leaves the
// game running on what it holds in memory and is remembered
// (GetLastWriteError); the interface tells the player of it
// (TakeUnreportedWriteFailure).
//
// The game in memory is always the current player's, and every player in
// memory is on disk: a player is added only once a list naming it is
// written (AddPlayer), its save removed only once a list without it is
// (DeleteProfile), and a player is made current only with its own save
// read (SelectProfile). A save file on disk that no listed player owns is
// never given to a new player (CreateProfile).
//
// Every write goes through one writer thread, in the order asked for
// (SaveWriter): the save at a scene change (QueueSave) is only queued, the
// others are waited for. What reads or removes the files waits for the
// writes queued before it.
//
// The list on disk may change behind the game (a hand edit, a backup put
// back, another copy of the game). Before a player's files are removed, a
// player is made current or made, or the list or a save is written, the
// list on disk is compared with the one last read or written (its stamp,
// FollowListOnDisk); a list that changed is read again and acted on: the
// players are found by name in it, and the current player's game goes to
// the file that list gives the player, or, where the list no longer names
// the player or gives the number to someone else, to a free number the list
// then names. The writer thread writes nothing while the list on disk is
// not the one last read or written.
#include "engine/platform/files/FileSystem.h"
#include "game/app/PlayerList.h"
#include "game/app/ProfileCheck.h"
#include "game/profile/SaveWriter.h"

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <set>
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

    // Reads the player list (PlayerList); when there is none, writes the
    // first-run list, reads that and answers true. A damaged list is taken
    // back from its backup when that is sound (RecoverPlayerList), else
    // set aside first; when the first-run list cannot be written either,
    // the game goes on with it in memory.
    bool LoadProfileList();
    // The same with the list the start-up check has just read, so that it
    // is read once at start; a list the check could not read is looked for
    // as above. The players are taken out of `checked`, not copied.
    bool LoadProfileList(CheckedPlayerList& checked);
    // Writes the player list (with firstRun, the first-run list).
    bool SaveProfileList(bool firstRun);
    // Writes the player list and the current player's save (with newGame,
    // a new-game save after sending the level manager to "L01"). A save
    // asked for while the save file is being read is none: the file holds
    // what is being read. False when either write failed, or when there is
    // no listed current player to save for.
    bool SaveGame(bool newGame);
    // The same save (not a new game), its text taken now and written on the
    // writer thread after every write asked for before; a failure is told
    // as any other (TakeUnreportedWriteFailure).
    void QueueSave();
    // Waits until every write asked for is on disk (or has failed).
    void FinishWrites() { mWriter.Finish(); }
    // Reads the current player's save file into its owners. A damaged or
    // missing file is taken from its ".bak" when that one is sound
    // (RecoverSaveFile), or the ".bak" is read in place when the damaged
    // file cannot be set aside; only then a new game. Without a listed
    // current player nothing is read and the game starts at the first
    // scene.
    void LoadGame();
    // Makes the listed player of that name current: its volumes and cursor
    // setting applied, the game set back and its save read. A name nobody
    // listed has (also one the list on disk no longer names) changes
    // nothing (false): the game in memory stays the current player's.
    bool SelectProfile(const std::wstring& name);
    // Adds a player to the list in memory, without writing anything. Its
    // number is one more than the highest listed, passing over numbers
    // whose save file or backup is on disk: a save that no listed player
    // owns (its player left out of the list, or missing from a list taken
    // back from its backup) is never read or written as the new player's.
    // False when the name is empty, too long or taken (letter case not
    // counted, PlayerNameKey), or when no number is free.
    bool CreateProfile(const std::wstring& name);
    // A new player, as the new-player dialog makes one: created, the player
    // list naming it as current written, then selected with a game of its
    // own. When the list cannot be written the player is not made (a player
    // held only in memory would be dropped by the next start), the current
    // player and the game stay as they were, and the failure is told as any
    // other. False when the player was not made.
    bool AddPlayer(const std::wstring& name);
    // Removes the player: the player list without it is written, and only
    // then are its save file and backup removed, by the number the list on
    // disk gives it. When the list cannot be written the player stays,
    // listed and with its files (a list on disk naming a player whose save
    // is gone would give it a new game at the next start), and the failure
    // is told as any other. False when the player was not removed or
    // nobody has that name (also when the list on disk no longer names it:
    // nothing is removed).
    bool DeleteProfile(const std::wstring& name);
    // Removes the placeholder player of the first-run list as DeleteProfile
    // does, found by the name and number that list gave it; nobody else,
    // whatever the order of the players.
    void DeleteFirstRunPlayer();

    // Reads the list again when it changed on disk since it was last read
    // or written, and takes its players: the current player stays current,
    // under the number the list gives it, or a free one added to the list
    // when it names the player no more or gives the number to another.
    // When the current player's game has no file of its own on disk any
    // more (its number changed, or a save of it was not written because
    // the list had changed), that game is written at once. A list that
    // changed and cannot be read leaves the players as they are.
    void FollowListOnDisk();

    std::wstring GetCurrentProfileName() const { return mCurrentName; }
    bool ProfileExists(const std::wstring& name) const;
    std::wstring GetProfileName(int index) const;
    int GetProfileCount() const { return int(mPlayers.size()); }
    // The listed player of exactly that name; null for none.
    const PlayerListEntry* FindPlayer(const std::wstring& name) const;
    PlayerListEntry* FindPlayer(const std::wstring& name);
    // The place of that name in the list; -1 for none.
    int FindPlayerIndex(const std::wstring& name) const;
    int GetSoundVolume() const;
    int GetMusicVolume() const;
    // The current player's custom-cursor flag; true when it has none.
    bool GetCustomCursors() const;
    void SetCustomCursors(bool on);
    void SetVolumes(int sound, int music);
    // The current player's extras flag; the player list is not written.
    void SetExtrasUnlocked();

    // The owners of the save's elements; without them a save holds only
    // its root. The game registers them at start-up.
    void SetSaveParts(SaveParts* parts) { mSaveParts = parts; }

    // The system's words for a write of the last save that failed (a save
    // being the player list, or the list and the save file written
    // together); empty when every write of that save succeeded (saves still
    // queued not counted). A save file written after a failed list does not
    // make the save a success.
    std::string GetLastWriteError() const;
    // The system's words for a write that failed since the last call, once:
    // the interface shows them on the main thread, while saves also happen
    // on the loading thread and the writer's. False when none failed.
    bool TakeUnreportedWriteFailure(std::string* why);
    bool IsReadingSave() const { return mReadingSave; }

    std::string ListPath() const;
    std::string SaveFilePath() const;
    std::string SaveFilePath(int number) const;

    int mCurrentNumber = 0;
    std::wstring mCurrentName;
    // The listed players in list order (new players appended), each with
    // its number, volumes and flags: one record a player, so that a long
    // list is taken whole from the start-up check. Names (letter case not
    // counted) and numbers are each one player's.
    std::vector<PlayerListEntry> mPlayers;
    bool mWindowed = true;

    // What was stored for a name that is not listed: left by a deleted
    // player (a player created again under its name finds its flags), or
    // stored for a current name that names nobody listed. A field left
    // empty was never stored.
    struct UnlistedSettings {
        std::optional<std::pair<int, int>> mVolumes;
        std::optional<bool> mExtrasUnlocked;
        std::optional<bool> mCustomCursors;
    };
    std::map<std::wstring, UnlistedSettings> mUnlisted;

private:
    ProfileManager();
    // Reads the list at that path (List.xml or its backup) into the maps.
    PlayerListRead ReadProfileList(const std::string& path);
    // Takes the players, the current one and the screen mode of a list read.
    void UseProfileList(PlayerList&& list);
    // The current name and number are one listed player's.
    bool CurrentPlayerListed() const;
    // The listed player of that number; null for none.
    const PlayerListEntry* FindNumber(int number) const;
    // A save file or its backup of that number is on disk.
    bool SaveFilesExist(int number) const;
    // A number for a player to add: one more than the highest listed (past
    // the highest allowed, the lowest free), passing over numbers whose
    // save file or backup is on disk; -1 when none is free.
    int FreeNumber() const;

    // What the game knows of the list on disk: where it is and its stamp
    // as last read or written. Under mWriteMutex.
    struct ListOnDisk {
        std::string mPath;
        Jorl::Platform::FileStamp mStamp;
    };
    // Notes the list at that path as it now stands, as read (before its
    // bytes are read) or written.
    void NoteListOnDisk(const std::string& listPath);
    void NoteListOnDiskLocked(const std::string& listPath);
    // The list at that path is not the one last read or written there.
    // Under mWriteMutex.
    bool ListChangedLocked(const std::string& listPath) const;
    // FollowListOnDisk without writing: true when the current player's game
    // is to be written (its number changed, or a save of it was left out).
    bool ReadChangedList();
    // Writes the player list as held, without looking at the list on disk
    // first (the writer still refuses to write over a changed one).
    bool WriteProfileList();
    // Takes the players of a list read again, keeping the current player
    // and its settings (see FollowListOnDisk). True when the current
    // player's game is to be written: the list gives the player another
    // number, or did not name the player.
    bool TakeChangedList(PlayerList&& list);
    // Reads a save file already known to be sound into its owners.
    void ReadSave(const std::string& path);
    void LoadNewGame(const std::string& path);
    bool WriteNewGameSave(int number);
    void WriteFullSave(Jorl::XMLWriter& writer);
    Jorl::XMLWriter ProfileListText(bool firstRun) const;
    // Writes the text on the writer thread: Commit waits for it, QueueCommit
    // does not. A write that starts a save (startsSave) clears the error
    // the save before left; the others of the same save only add to it.
    // Nothing is written while the list on disk is not the one last read
    // or written: a write waited for then fails and is told, a queued one
    // is left for the save that follows the list read again.
    bool Commit(Jorl::XMLWriter& writer, const std::string& path, bool startsSave);
    void QueueCommit(Jorl::XMLWriter writer, const std::string& path, bool startsSave);
    enum class Written { Yes, Failed, ListChanged };
    Written CommitNow(Jorl::XMLWriter& writer, const std::string& path, const std::string& listPath,
                      bool startsSave);
    // A write that failed, in the system's words: remembered for the save
    // and for the notice.
    void NoteWriteFailure(const std::string& path, const std::string& why);
    void UseFirstRunList();
    void StartFirstScene();

    SaveParts* mSaveParts = nullptr;
    // The place in mPlayers where FindPlayer last found a player: only a
    // guess, checked before it is used (the players change under it). The
    // loading thread's saves look players up as well.
    mutable std::atomic<size_t> mFoundPlace{0};
    // The number the first-run list gives its placeholder player: 0, unless
    // a save of that number is on disk (its list damaged and the save not
    // set aside), which the placeholder must neither play nor delete.
    int mFirstRunNumber = 0;
    mutable std::mutex mWriteMutex;
    std::string mLastWriteError; // under mWriteMutex
    std::mutex mNoticeMutex;
    std::string mUnreportedFailure; // under mNoticeMutex
    bool mReadingSave = false;
    // Files found damaged that could not be set aside: the next write
    // replaces them without making them the backup. Under mWriteMutex.
    std::set<std::string> mDamagedInPlace;
    // Under mWriteMutex: none before a list was first read or written.
    std::optional<ListOnDisk> mListOnDisk;
    // A save file write was left out because the list had changed: the
    // current player's game is written once the list is read again. Under
    // mWriteMutex.
    bool mSaveLeftOut = false;
    void NoteDamagedInPlace(const std::string& path);
    // Declared last: its thread ends before anything it writes with goes.
    SaveWriter mWriter;
};
