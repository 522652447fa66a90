#include "game/profile/ProfileManager.h"

#include "engine/app/AppBase.h"
#include "engine/platform/files/FileMove.h"
#include "engine/platform/files/FileSystem.h"
#include "engine/util/DebugOutput.h"
#include "engine/util/Folders.h"
#include "engine/util/Format.h"
#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"
#include "engine/xml/XMLWriter.h"
#include "game/app/PlayerEntries.h"
#include "game/app/PlayerList.h"
#include "game/app/ProfileCheck.h"
#include "game/app/TextTable.h"
#include "game/profile/SaveParts.h"

#include <algorithm>
#include <unistd.h>

using Jorl::XMLEscape;

namespace {

// Joined, not formatted: the formatter cuts long output, and a value is
// written whole or not at all.
std::string PlayerLine(const std::wstring& name, int number, std::pair<int, int> volumes, bool extras, bool cursors)
{
    return "\t<player name=\"" + XMLEscape(name) + "\" num=\"" + std::to_string(number) + "\" sound=\"" +
           std::to_string(volumes.first) + "\" music=\"" + std::to_string(volumes.second) +
           "\" extras_unlocked=\"" + (extras ? "true" : "false") + "\" custom_cursors=\"" +
           (cursors ? "true" : "false") + "\" />\n";
}

std::wstring DefaultPlayerName() { return gTextTable ? GetText(L"DEFAULT_PLAYER_NAME") : std::wstring(); }

} // namespace

ProfileManager* ProfileManager::GetInstance()
{
    static ProfileManager* instance = new ProfileManager();
    return instance;
}

std::string ProfileManager::ListPath() const { return Jorl::GetAppDataFolder() + "List.xml"; }

std::string ProfileManager::SaveFilePath() const { return SaveFilePath(mCurrentNumber); }

std::string ProfileManager::SaveFilePath(int number) const
{
    return Jorl::GetAppDataFolder() + Jorl::FormatString("SaveFile_%d.xml", number);
}

ProfileManager::ProfileManager()
    : mWriter([this](const std::string& why) { NoteWriteFailure("a player file", why); })
{
}

ProfileManager::Written ProfileManager::CommitNow(Jorl::XMLWriter& writer, const std::string& path,
                                                  const std::string& listPath, bool startsSave)
{
    Jorl::Platform::MakeFolderTree(path.substr(0, path.find_last_of('/') + 1));
    {
        std::lock_guard<std::mutex> written(mWriteMutex);
        if (startsSave)
            mLastWriteError.clear();
        // The text was made for the list as the game last saw it: over a
        // list changed since, a save could go to a file that list gives
        // another player.
        if (ListChangedLocked(listPath)) {
            if (path != listPath)
                mSaveLeftOut = true;
            return Written::ListChanged;
        }
        // A damaged file that stayed in place is replaced without becoming
        // the backup: the sound backup beside it stays as it is.
        if (writer.Commit(path, mDamagedInPlace.count(path) == 0)) {
            mDamagedInPlace.erase(path);
            if (path == listPath)
                NoteListOnDiskLocked(listPath);
            return Written::Yes;
        }
    }
    NoteWriteFailure(path, writer.GetErrorText());
    return Written::Failed;
}

void ProfileManager::NoteListOnDisk(const std::string& listPath)
{
    std::lock_guard<std::mutex> lock(mWriteMutex);
    NoteListOnDiskLocked(listPath);
}

void ProfileManager::NoteListOnDiskLocked(const std::string& listPath)
{
    mListOnDisk = ListOnDisk{listPath, Jorl::Platform::StampOf(listPath)};
}

bool ProfileManager::ListChangedLocked(const std::string& listPath) const
{
    // Nothing known of the list in this folder: nothing to compare with.
    return mListOnDisk && mListOnDisk->mPath == listPath &&
           !(Jorl::Platform::StampOf(listPath) == mListOnDisk->mStamp);
}

void ProfileManager::NoteWriteFailure(const std::string& path, const std::string& why)
{
    Jorl::OutputDebugString("Could not write " + path + ": " + why + "\n");
    std::lock_guard<std::mutex> written(mWriteMutex);
    mLastWriteError = why;
    std::lock_guard<std::mutex> lock(mNoticeMutex);
    mUnreportedFailure = why;
}

bool ProfileManager::Commit(Jorl::XMLWriter& writer, const std::string& path, bool startsSave)
{
    const std::string listPath = ListPath();
    return mWriter.Run([&] {
        switch (CommitNow(writer, path, listPath, startsSave)) {
        case Written::Yes: return true;
        case Written::Failed: return false;
        case Written::ListChanged: break;
        }
        // Changed between the look at it and this write: told, so that the
        // write is never taken for done.
        NoteWriteFailure(path, "the player list was changed by another program");
        return false;
    });
}

void ProfileManager::QueueCommit(Jorl::XMLWriter writer, const std::string& path, bool startsSave)
{
    mWriter.Queue([this, writer = std::move(writer), path, listPath = ListPath(), startsSave]() mutable {
        // Left for the save that follows the list read again.
        if (CommitNow(writer, path, listPath, startsSave) == Written::ListChanged)
            Jorl::OutputDebugString("Not written, the player list having changed on disk: " + path + "\n");
    });
}

std::string ProfileManager::GetLastWriteError() const
{
    std::lock_guard<std::mutex> lock(mWriteMutex);
    return mLastWriteError;
}

void ProfileManager::NoteDamagedInPlace(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mWriteMutex);
    mDamagedInPlace.insert(path);
}

bool ProfileManager::WriteNewGameSave(int number)
{
    Jorl::XMLWriter writer;
    writer.Write("<save>\n\n<episode cur_level=\"L01\" />\n\n</save>");
    // Written with the player list, which starts the save.
    return Commit(writer, SaveFilePath(number), false);
}

bool ProfileManager::TakeUnreportedWriteFailure(std::string* why)
{
    std::lock_guard<std::mutex> lock(mNoticeMutex);
    if (mUnreportedFailure.empty())
        return false;
    *why = std::move(mUnreportedFailure);
    mUnreportedFailure.clear();
    return true;
}

bool ProfileManager::CurrentPlayerListed() const
{
    const PlayerListEntry* current = FindPlayer(mCurrentName);
    return !mCurrentName.empty() && current && current->mNumber == mCurrentNumber;
}

const PlayerListEntry* ProfileManager::FindPlayer(const std::wstring& name) const
{
    // Mostly the current player is asked for, again and again (at every
    // step of a volume slider's drag): the place last found is tried first.
    // Names are each one player's, so the player of the name there is the
    // one.
    const size_t last = mFoundPlace.load(std::memory_order_relaxed);
    if (last < mPlayers.size() && mPlayers[last].mName == name)
        return &mPlayers[last];
    auto it = std::find_if(mPlayers.begin(), mPlayers.end(),
                           [&](const PlayerListEntry& player) { return player.mName == name; });
    if (it == mPlayers.end())
        return nullptr;
    mFoundPlace.store(size_t(it - mPlayers.begin()), std::memory_order_relaxed);
    return &*it;
}

PlayerListEntry* ProfileManager::FindPlayer(const std::wstring& name)
{
    return const_cast<PlayerListEntry*>(std::as_const(*this).FindPlayer(name));
}

int ProfileManager::FindPlayerIndex(const std::wstring& name) const
{
    const PlayerListEntry* player = FindPlayer(name);
    return player ? int(player - mPlayers.data()) : -1;
}

const PlayerListEntry* ProfileManager::FindNumber(int number) const
{
    auto it = std::find_if(mPlayers.begin(), mPlayers.end(),
                           [&](const PlayerListEntry& player) { return player.mNumber == number; });
    return it == mPlayers.end() ? nullptr : &*it;
}

bool ProfileManager::SaveFilesExist(int number) const
{
    const std::string path = SaveFilePath(number);
    return Jorl::Platform::EntryExists(path) || Jorl::Platform::EntryExists(path + ".bak");
}

void ProfileManager::UseFirstRunList()
{
    const std::wstring name = DefaultPlayerName();
    PlayerListEntry player;
    player.mName = name;
    player.mNumber = mFirstRunNumber;
    mPlayers.assign(1, player);
    mUnlisted.erase(name);
    mCurrentName = name;
    mCurrentNumber = mFirstRunNumber;
    mWindowed = false;
}

bool ProfileManager::LoadProfileList()
{
    // The list as the writes asked for have left it.
    mWriter.Finish();
    {
        // Whatever was left out is for players no longer held.
        std::lock_guard<std::mutex> lock(mWriteMutex);
        mSaveLeftOut = false;
    }
    const std::string path = ListPath();
    PlayerListRead read = ReadProfileList(path);
    if (read == PlayerListRead::Read)
        return false;
    // A damaged list, or a missing one with a backup: the backup, when
    // sound, takes its place, or is read where it is when the damaged list
    // cannot be set aside.
    if (read == PlayerListRead::Damaged || Jorl::Platform::EntryExists(path + ".bak")) {
        switch (RecoverPlayerList()) {
        case Recovery::Restored:
            if (ReadProfileList(path) == PlayerListRead::Read)
                return false;
            break;
        case Recovery::FromBackup:
            if (ReadProfileList(path + ".bak") == PlayerListRead::Read) {
                NoteDamagedInPlace(path);
                // The damaged list stands at the list's place: the one the
                // game has seen there.
                NoteListOnDisk(path);
                return false;
            }
            break;
        case Recovery::None: break;
        }
    }
    if (Jorl::Platform::EntryExists(path))
        NoteDamagedInPlace(path);
    // What stands at the list's place now is what the recovery left there,
    // not another program's change.
    NoteListOnDisk(path);
    // Written and read once more; when that fails too, the game goes on
    // with the first-run list in memory.
    if (!SaveProfileList(true) || ReadProfileList(path) != PlayerListRead::Read)
        UseFirstRunList();
    return true;
}

bool ProfileManager::LoadProfileList(CheckedPlayerList& checked)
{
    if (checked.mRead != PlayerListRead::Read)
        return LoadProfileList();
    NoteListOnDisk(ListPath());
    UseProfileList(std::move(checked.mList));
    if (checked.mFromBackup)
        NoteDamagedInPlace(ListPath());
    return false;
}

PlayerListRead ProfileManager::ReadProfileList(const std::string& path)
{
    // Noted before the bytes are read: a change while they are is a change.
    if (path == ListPath())
        NoteListOnDisk(path);
    mPlayers.clear();
    PlayerList list;
    const PlayerListRead read = ReadPlayerList(path, &list);
    if (read == PlayerListRead::Read)
        UseProfileList(std::move(list));
    return read;
}

void ProfileManager::UseProfileList(PlayerList&& list)
{
    mWindowed = list.mWindowed;
    mPlayers = std::move(list.mPlayers);
    // The list's players are listed again: what they left is theirs anew.
    if (!mUnlisted.empty())
        for (const PlayerListEntry& player : mPlayers)
            mUnlisted.erase(player.mName);
    if (list.mCurrentIndex >= 0) {
        const PlayerListEntry& current = mPlayers[size_t(list.mCurrentIndex)];
        mCurrentName = current.mName;
        mCurrentNumber = current.mNumber;
    } else {
        mCurrentName = list.mCurrent;
        mCurrentNumber = -1;
    }
}

bool ProfileManager::SaveProfileList(bool firstRun)
{
    if (!firstRun) {
        // A current player whose game has no file of its own any more is
        // saved whole, the list with it.
        if (ReadChangedList() && CurrentPlayerListed())
            return SaveGame(false);
        return WriteProfileList();
    }
    // Saves left without a list (it was damaged and could not go aside, or
    // is missing) stay their players' own: the placeholder, alone on the
    // list, takes a number none of them has, and is deleted with its own
    // file.
    mFirstRunNumber = std::max(FreeNumber(), 0);
    Jorl::XMLWriter writer = ProfileListText(true);
    return Commit(writer, ListPath(), true);
}

bool ProfileManager::WriteProfileList()
{
    Jorl::XMLWriter writer = ProfileListText(false);
    return Commit(writer, ListPath(), true);
}

void ProfileManager::FollowListOnDisk()
{
    if (ReadChangedList() && CurrentPlayerListed())
        SaveGame(false);
}

bool ProfileManager::ReadChangedList()
{
    const std::string path = ListPath();
    {
        std::lock_guard<std::mutex> lock(mWriteMutex);
        if (!mSaveLeftOut && !ListChangedLocked(path))
            return false;
    }
    // The writes asked for before were made for the list as it was: each
    // finds it changed and writes nothing.
    mWriter.Finish();
    bool changed = false;
    bool leftOut = false;
    {
        std::lock_guard<std::mutex> lock(mWriteMutex);
        leftOut = std::exchange(mSaveLeftOut, false);
        // Noted before the bytes are read: a change while they are is a
        // change.
        if (ListChangedLocked(path)) {
            NoteListOnDiskLocked(path);
            changed = true;
        }
    }
    if (!changed)
        return leftOut;
    PlayerList list;
    const PlayerListRead read = ReadPlayerList(path, &list);
    if (read != PlayerListRead::Read) {
        // Nobody's number can be learnt from it: the players stay as held.
        // A damaged one is set aside as at start, its bytes kept; where it
        // cannot go, the next list written replaces it, never as the backup.
        Jorl::OutputDebugString("The player list changed on disk and cannot be read: the players stay as they were\n");
        if (read == PlayerListRead::Damaged) {
            if (SetAsidePlayerList())
                NoteListOnDisk(path);
            else
                NoteDamagedInPlace(path);
        }
        return leftOut;
    }
    Jorl::OutputDebugString("The player list changed on disk: read again\n");
    return TakeChangedList(std::move(list)) || leftOut;
}

bool ProfileManager::TakeChangedList(PlayerList&& list)
{
    std::optional<PlayerListEntry> current;
    if (CurrentPlayerListed())
        current = *FindPlayer(mCurrentName);
    const int before = mCurrentNumber;
    mPlayers = std::move(list.mPlayers);
    for (const PlayerListEntry& player : mPlayers)
        mUnlisted.erase(player.mName);
    if (!current) {
        // The game in memory is nobody's, and stays so whoever the list now
        // gives the name or a number.
        mCurrentNumber = -1;
        return false;
    }
    auto listed = std::find_if(mPlayers.begin(), mPlayers.end(), [&](const PlayerListEntry& player) {
        return SamePlayerName(player.mName, current->mName);
    });
    if (listed != mPlayers.end()) {
        // The game goes to the file the list gives the player; the settings
        // are the ones the game runs with.
        listed->mSound = current->mSound;
        listed->mMusic = current->mMusic;
        listed->mExtrasUnlocked = current->mExtrasUnlocked;
        listed->mCustomCursors = current->mCustomCursors;
        mCurrentName = listed->mName;
        mCurrentNumber = listed->mNumber;
        if (mCurrentNumber != before)
            Jorl::OutputDebugString(Jorl::FormatString("The player list gives the current player number %d, not %d\n",
                                                       mCurrentNumber, before));
        return mCurrentNumber != before;
    }
    // Not named, its number perhaps another's: the game is kept under a
    // number nobody listed has and no file on disk uses.
    const int number = FreeNumber();
    if (number < 0) {
        Jorl::OutputDebugString("The player list no longer names the current player, and no number is free\n");
        mUnlisted[current->mName] = {std::pair(current->mSound, current->mMusic), current->mExtrasUnlocked,
                                     current->mCustomCursors};
        mCurrentNumber = -1;
        return false;
    }
    Jorl::OutputDebugString(Jorl::FormatString(
        "The player list no longer names the current player as number %d: the game is kept as number %d\n", before,
        number));
    current->mNumber = number;
    mPlayers.push_back(std::move(*current));
    mCurrentNumber = number;
    return true;
}

Jorl::XMLWriter ProfileManager::ProfileListText(bool firstRun) const
{
    Jorl::XMLWriter writer;
    if (firstRun) {
        const std::wstring name = DefaultPlayerName();
        writer.Write("<list cur=\"" + XMLEscape(name) + "\" fullscreen=\"true\" >\n\n");
        writer.Write(PlayerLine(name, mFirstRunNumber, {50, 50}, false, true));
    } else {
        bool windowed = Jorl::gApp ? Jorl::gApp->mWindowed : mWindowed;
        writer.Write("<list cur=\"" + XMLEscape(mCurrentName) + "\" fullscreen=\"" + (windowed ? "false" : "true") +
                     "\" >\n\n");
        auto line = [&](const PlayerListEntry& player) {
            writer.Write(PlayerLine(player.mName, player.mNumber, {player.mSound, player.mMusic},
                                    player.mExtrasUnlocked, player.mCustomCursors));
        };
        // A current number that names nobody (the current player was just
        // deleted) gives no line of its own.
        if (const PlayerListEntry* current = FindNumber(mCurrentNumber))
            line(*current);
        for (const PlayerListEntry& player : mPlayers)
            if (player.mNumber != mCurrentNumber)
                line(player);
    }
    writer.Write("\n</list>\n");
    return writer;
}

void ProfileManager::WriteFullSave(Jorl::XMLWriter& writer)
{
    writer.Write("<save>\n\n");
    if (mSaveParts)
        mSaveParts->Write(writer);
    writer.Write("</save>");
}

void ProfileManager::StartFirstScene()
{
    if (mSaveParts)
        mSaveParts->StartFirstScene();
}

bool ProfileManager::SaveGame(bool newGame)
{
    // Without a listed current player there is no file of its own to write
    // (a number of nobody would give "SaveFile_-1.xml").
    if (!CurrentPlayerListed())
        return false;
    // Reading the save asks for one (its scene change): what it would write
    // is what is being read, and building it would make what the game has
    // not yet needed (the diary's pictures).
    if (mReadingSave)
        return true;
    // The file is the one the list on disk gives the player.
    ReadChangedList();
    if (!CurrentPlayerListed())
        return false;
    bool listWritten = WriteProfileList();
    if (newGame) {
        StartFirstScene();
        return WriteNewGameSave(mCurrentNumber) && listWritten;
    }
    Jorl::XMLWriter writer;
    WriteFullSave(writer);
    return Commit(writer, SaveFilePath(), false) && listWritten;
}

void ProfileManager::QueueSave()
{
    if (!CurrentPlayerListed() || mReadingSave)
        return;
    ReadChangedList();
    if (!CurrentPlayerListed())
        return;
    QueueCommit(ProfileListText(false), ListPath(), true);
    Jorl::XMLWriter writer;
    WriteFullSave(writer);
    QueueCommit(std::move(writer), SaveFilePath(), false);
}

void ProfileManager::LoadGame()
{
    // The file as the writes asked for have left it.
    mWriter.Finish();
    if (!CurrentPlayerListed()) {
        // Nobody's file to read: a game in memory until a player is chosen.
        StartFirstScene();
        return;
    }
    const std::string path = SaveFilePath();
    if (Jorl::Platform::EntryExists(path) && CheckSaveFileAt(path)) {
        ReadSave(path);
        return;
    }
    // A damaged save is kept aside; its backup, when sound, takes its place
    // (also for a save that is missing), or is read where it is when the
    // damaged save cannot be set aside. Only then a new game, and never
    // over a backup: one that is not sound was set aside as well.
    switch (RecoverSaveFile(mCurrentNumber)) {
    case Recovery::Restored: ReadSave(path); return;
    case Recovery::FromBackup:
        NoteDamagedInPlace(path);
        ReadSave(path + ".bak");
        // The damaged file gives way to what was read at once: no later
        // start has to fall back on the backup again.
        SaveGame(false);
        return;
    case Recovery::None: break;
    }
    if (Jorl::Platform::EntryExists(path))
        NoteDamagedInPlace(path);
    LoadNewGame(path);
}

void ProfileManager::LoadNewGame(const std::string& path)
{
    // The new-game save first sends the game to the first scene; when it
    // cannot be written the game goes on from there in memory, and the
    // file is not read again.
    if (SaveGame(true) && CheckSaveFileAt(path))
        ReadSave(path);
}

void ProfileManager::ReadSave(const std::string& path)
{
    Jorl::XMLParser parser;
    if (!parser.Open(path))
        return;
    mReadingSave = true;
    Jorl::XMLToken token;
    parser.NextToken(&token); // the root; its name was checked before
    while (parser.NextToken(&token)) {
        if (token.mType == Jorl::XMLToken::TYPE_END && token.mValue == L"save")
            break;
        if (token.mType != Jorl::XMLToken::TYPE_START)
            continue;
        if (mSaveParts)
            mSaveParts->Read(parser, token);
    }
    mReadingSave = false;
}

bool ProfileManager::SelectProfile(const std::wstring& name)
{
    // Found by name in the list as it stands on disk.
    FollowListOnDisk();
    // A name nobody listed has would leave the game in memory under a
    // current name without a save of its own.
    const PlayerListEntry* player = FindPlayer(name);
    if (!player)
        return false;
    mCurrentName = name;
    mCurrentNumber = player->mNumber;
    if (Jorl::gApp) {
        Jorl::gApp->SetSfxVolume(GetSoundVolume() * 0.01);
        Jorl::gApp->SetMusicVolume(GetMusicVolume() * 0.01);
        Jorl::gApp->mCustomCursors = GetCustomCursors();
    }
    if (mSaveParts) {
        mSaveParts->ShowPointer();
        mSaveParts->Reset();
    }
    LoadGame();
    return true;
}

bool ProfileManager::ProfileExists(const std::wstring& name) const
{
    // Asked as a name is typed: no key is made.
    return std::any_of(mPlayers.begin(), mPlayers.end(),
                       [&](const PlayerListEntry& listed) { return SamePlayerName(listed.mName, name); });
}

bool ProfileManager::CreateProfile(const std::wstring& name)
{
    if (name.empty() || name.size() > kMaxPlayerNameLength || ProfileExists(name))
        return false;
    const int number = FreeNumber();
    if (number < 0)
        return false;
    PlayerListEntry player;
    player.mName = name;
    player.mNumber = number;
    double sfx = Jorl::gApp ? Jorl::gApp->mSfxVolume : 0.5, music = Jorl::gApp ? Jorl::gApp->mMusicVolume : 0.5;
    player.mSound = int(sfx * 100);
    player.mMusic = int(music * 100);
    // The flags a deleted player of this name left are taken up again.
    auto left = mUnlisted.find(name);
    if (left != mUnlisted.end()) {
        player.mExtrasUnlocked = left->second.mExtrasUnlocked.value_or(false);
        player.mCustomCursors = left->second.mCustomCursors.value_or(true);
        mUnlisted.erase(left);
    }
    mPlayers.push_back(std::move(player));
    return true;
}

int ProfileManager::FreeNumber() const
{
    // One more than the highest; past the highest number allowed, the
    // lowest free one. A number with a save or backup on disk is not free:
    // that save is somebody's the list does not name.
    int number = 0;
    for (const PlayerListEntry& player : mPlayers)
        number = std::max(number, player.mNumber + 1);
    while (number <= kMaxPlayerNumber && SaveFilesExist(number))
        ++number;
    if (number <= kMaxPlayerNumber)
        return number;
    std::vector<bool> taken(size_t(kMaxPlayerNumber) + 1);
    for (const PlayerListEntry& player : mPlayers)
        taken[size_t(player.mNumber)] = true;
    number = 0;
    while (number <= kMaxPlayerNumber && (taken[size_t(number)] || SaveFilesExist(number)))
        ++number;
    return number <= kMaxPlayerNumber ? number : -1;
}

bool ProfileManager::AddPlayer(const std::wstring& name)
{
    // The name and the number are checked against the list as it stands
    // on disk.
    FollowListOnDisk();
    // What creating takes up again (the flags a deleted player of the name
    // left) is put back when the player is not made after all.
    auto left = mUnlisted.find(name);
    const std::optional<UnlistedSettings> leftBehind =
        left == mUnlisted.end() ? std::nullopt : std::optional<UnlistedSettings>(left->second);
    if (!CreateProfile(name))
        return false;
    const std::wstring previousName = mCurrentName;
    const int previousNumber = mCurrentNumber;
    mCurrentName = name;
    mCurrentNumber = mPlayers.back().mNumber;
    if (!WriteProfileList()) {
        mPlayers.pop_back();
        if (leftBehind)
            mUnlisted[name] = *leftBehind;
        mCurrentName = previousName;
        mCurrentNumber = previousNumber;
        return false;
    }
    // Its number has no save on disk: a new game, written at once.
    SelectProfile(name);
    return true;
}

bool ProfileManager::DeleteProfile(const std::wstring& name)
{
    // Found by name in the list as it stands on disk, with the number it
    // gives: a player it no longer names has nothing to remove.
    FollowListOnDisk();
    PlayerListEntry* player = FindPlayer(name);
    if (!player)
        return false;
    // The number is taken before the entry goes: the file is this player's.
    const int number = player->mNumber;
    const size_t place = size_t(player - mPlayers.data());
    PlayerListEntry removed = std::move(*player);
    mPlayers.erase(mPlayers.begin() + std::ptrdiff_t(place));
    // The list without the player first: while a list naming it is on disk,
    // so is its save. The writer refuses a list changed since it was read.
    if (!WriteProfileList()) {
        mPlayers.insert(mPlayers.begin() + std::ptrdiff_t(place), std::move(removed));
        return false;
    }
    // Its volumes and flags stay behind under its name.
    mUnlisted[removed.mName] = {std::pair(removed.mSound, removed.mMusic), removed.mExtrasUnlocked,
                                removed.mCustomCursors};
    // No write asked for before makes the files again. A file that cannot
    // be removed stays unused: new players pass over its number.
    const std::string path = SaveFilePath(number);
    mWriter.Finish();
    unlink(path.c_str());
    unlink((path + ".bak").c_str());
    return true;
}

void ProfileManager::DeleteFirstRunPlayer()
{
    FollowListOnDisk();
    const std::wstring name = DefaultPlayerName();
    const PlayerListEntry* player = FindPlayer(name);
    if (player && player->mNumber == mFirstRunNumber)
        DeleteProfile(name);
}

std::wstring ProfileManager::GetProfileName(int index) const
{
    return index < 0 || size_t(index) >= mPlayers.size() ? std::wstring() : mPlayers[size_t(index)].mName;
}

int ProfileManager::GetSoundVolume() const
{
    if (const PlayerListEntry* player = FindPlayer(mCurrentName))
        return player->mSound;
    auto it = mUnlisted.find(mCurrentName);
    return it == mUnlisted.end() || !it->second.mVolumes ? 100 : it->second.mVolumes->first;
}

int ProfileManager::GetMusicVolume() const
{
    if (const PlayerListEntry* player = FindPlayer(mCurrentName))
        return player->mMusic;
    auto it = mUnlisted.find(mCurrentName);
    return it == mUnlisted.end() || !it->second.mVolumes ? 75 : it->second.mVolumes->second;
}

bool ProfileManager::GetCustomCursors() const
{
    if (const PlayerListEntry* player = FindPlayer(mCurrentName))
        return player->mCustomCursors;
    auto it = mUnlisted.find(mCurrentName);
    return it == mUnlisted.end() ? true : it->second.mCustomCursors.value_or(true);
}

void ProfileManager::SetCustomCursors(bool on)
{
    if (PlayerListEntry* player = FindPlayer(mCurrentName))
        player->mCustomCursors = on;
    else
        mUnlisted[mCurrentName].mCustomCursors = on;
}

void ProfileManager::SetVolumes(int sound, int music)
{
    if (PlayerListEntry* player = FindPlayer(mCurrentName)) {
        player->mSound = sound;
        player->mMusic = music;
    } else {
        mUnlisted[mCurrentName].mVolumes = std::pair(sound, music);
    }
}

void ProfileManager::SetExtrasUnlocked()
{
    if (PlayerListEntry* player = FindPlayer(mCurrentName))
        player->mExtrasUnlocked = true;
    else
        mUnlisted[mCurrentName].mExtrasUnlocked = true;
}
