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

// The number the first-run list gives its placeholder player.
constexpr int kFirstRunNumber = 0;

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

bool ProfileManager::Commit(Jorl::XMLWriter& writer, const std::string& path)
{
    Jorl::Platform::MakeFolderTree(Jorl::GetAppDataFolder());
    if (writer.Commit(path)) {
        mLastWriteError.clear();
        return true;
    }
    mLastWriteError = writer.GetErrorText();
    Jorl::OutputDebugString("Could not write " + path + ": " + mLastWriteError + "\n");
    std::lock_guard<std::mutex> lock(mNoticeMutex);
    mUnreportedFailure = mLastWriteError;
    return false;
}

bool ProfileManager::WriteNewGameSave(int number)
{
    Jorl::XMLWriter writer;
    writer.Write("<save>\n\n<episode cur_level=\"L01\" />\n\n</save>");
    return Commit(writer, SaveFilePath(number));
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
    auto it = mNumberToName.find(mCurrentNumber);
    return !mCurrentName.empty() && it != mNumberToName.end() && it->second == mCurrentName;
}

void ProfileManager::UseFirstRunList()
{
    const std::wstring name = DefaultPlayerName();
    mNames.assign(1, name);
    mNameToNumber = {{name, kFirstRunNumber}};
    mNumberToName = {{kFirstRunNumber, name}};
    mVolumes[name] = {50, 50};
    mExtrasFlags[name] = false;
    mCustomCursorFlags[name] = true;
    mCurrentName = name;
    mCurrentNumber = kFirstRunNumber;
    mWindowed = false;
}

bool ProfileManager::LoadProfileList()
{
    ReadResult result = ReadProfileList();
    if (result == ReadResult::Read)
        return false;
    if (result == ReadResult::Damaged)
        SetDamagedFileAside("List.xml");
    // Written and read once more; when that fails too, the game goes on
    // with the first-run list in memory.
    if (!SaveProfileList(true) || ReadProfileList() != ReadResult::Read)
        UseFirstRunList();
    return true;
}

ProfileManager::ReadResult ProfileManager::ReadProfileList()
{
    mNameToNumber.clear();
    mNumberToName.clear();
    mNames.clear();
    if (!Jorl::Platform::EntryExists(ListPath()))
        return ReadResult::Missing;
    Jorl::XMLParser parser;
    if (!parser.Open(ListPath()) || parser.HasFailed())
        return ReadResult::Damaged;
    Jorl::XMLToken token;
    bool sawList = false;
    std::wstring current;
    PlayerEntries entries;
    std::vector<std::wstring> leftOut; // name keys
    while (parser.NextToken(&token)) {
        if (token.mType != Jorl::XMLToken::TYPE_START)
            continue;
        if (token.mValue == L"list") {
            sawList = true;
            current = CapPlayerName(Jorl::AttributeText(token, L"cur"));
            mWindowed = Jorl::AttributeText(token, L"fullscreen") == L"false";
        } else if (token.mValue == L"player") {
            const std::wstring& fullName = Jorl::AttributeText(token, L"name");
            const std::wstring name = CapPlayerName(fullName);
            if (name.size() < fullName.size())
                Jorl::OutputDebugString(Jorl::FormatString("Player list: a name of %zu characters is cut to %zu\n",
                                                           fullName.size(), name.size()));
            // A number that is missing or no integer is refused like one
            // out of range: as 0 it would take another player's save.
            int number = -1;
            bool inRange = false;
            auto num = token.mAttributes.find(L"num");
            if (num != token.mAttributes.end())
                ReadPlayerNumber(num->second, &number, &inRange);
            std::string why;
            if (!entries.Admit(name, number, inRange, why)) {
                Jorl::OutputDebugString("Player list: " + why + "; the player is left out\n");
                leftOut.push_back(PlayerNameKey(name));
                continue;
            }
            mNameToNumber[name] = number;
            mNumberToName[number] = name;
            mNames.push_back(name);
            mVolumes[name] = {Jorl::AttributeInt(token, L"sound", 50), Jorl::AttributeInt(token, L"music", 50)};
            mExtrasFlags[name] = Jorl::AttributeText(token, L"extras_unlocked", L"false") == L"true";
            mCustomCursorFlags[name] = Jorl::AttributeText(token, L"custom_cursors", L"true") == L"true";
        }
    }
    if (parser.HasFailed() || !sawList) {
        mNameToNumber.clear();
        mNumberToName.clear();
        mNames.clear();
        return ReadResult::Damaged;
    }
    // The current player is found as a new name is checked, letter case
    // not counted. When it was left out, the first player kept takes its
    // place, so that the game saves for somebody.
    mCurrentName = current;
    mCurrentNumber = -1;
    const std::wstring key = PlayerNameKey(current);
    for (const std::wstring& name : mNames) {
        if (PlayerNameKey(name) == key) {
            mCurrentName = name;
            mCurrentNumber = mNameToNumber[name];
            break;
        }
    }
    if (mCurrentNumber < 0 && !mNames.empty() && std::find(leftOut.begin(), leftOut.end(), key) != leftOut.end()) {
        mCurrentName = mNames.front();
        mCurrentNumber = mNameToNumber[mCurrentName];
    }
    return ReadResult::Read;
}

bool ProfileManager::SaveProfileList(bool firstRun)
{
    Jorl::XMLWriter writer;
    if (firstRun) {
        const std::wstring name = DefaultPlayerName();
        writer.Write("<list cur=\"" + XMLEscape(name) + "\" fullscreen=\"true\" >\n\n");
        writer.Write(PlayerLine(name, kFirstRunNumber, {50, 50}, false, true));
    } else {
        bool windowed = Jorl::gApp ? Jorl::gApp->mWindowed : mWindowed;
        writer.Write("<list cur=\"" + XMLEscape(mCurrentName) + "\" fullscreen=\"" + (windowed ? "false" : "true") +
                     "\" >\n\n");
        auto line = [&](const std::wstring& name, int number) {
            auto volumes = mVolumes.find(name);
            auto extras = mExtrasFlags.find(name);
            auto cursors = mCustomCursorFlags.find(name);
            writer.Write(PlayerLine(name, number, volumes == mVolumes.end() ? std::pair(50, 50) : volumes->second,
                                    extras != mExtrasFlags.end() && extras->second,
                                    cursors == mCustomCursorFlags.end() || cursors->second));
        };
        // A current number that names nobody (the current player was just
        // deleted) gives no line of its own.
        auto current = mNumberToName.find(mCurrentNumber);
        if (current != mNumberToName.end())
            line(current->second, mCurrentNumber);
        for (const std::wstring& name : mNames) {
            int number = mNameToNumber[name];
            if (number != mCurrentNumber)
                line(name, number);
        }
    }
    writer.Write("\n</list>\n");
    return Commit(writer, ListPath());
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
    if (mReadingSave) {
        // The file is being read; the save it asks for follows the reading.
        mSaveDeferred = true;
        return true;
    }
    bool listWritten = SaveProfileList(false);
    if (newGame) {
        StartFirstScene();
        return WriteNewGameSave(mCurrentNumber) && listWritten;
    }
    Jorl::XMLWriter writer;
    WriteFullSave(writer);
    return Commit(writer, SaveFilePath()) && listWritten;
}

void ProfileManager::LoadGame()
{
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
    // (also for a save that is missing). Only then a new game, and never
    // over a backup: one that is not sound was set aside as well.
    if (RecoverSaveFile(mCurrentNumber)) {
        ReadSave(path);
        return;
    }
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
    mSaveDeferred = false;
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
    if (mSaveDeferred) {
        mSaveDeferred = false;
        SaveGame(false);
    }
}

void ProfileManager::SelectProfile(const std::wstring& name)
{
    mCurrentName = name;
    if (Jorl::gApp) {
        Jorl::gApp->SetSfxVolume(GetSoundVolume() * 0.01);
        Jorl::gApp->SetMusicVolume(GetMusicVolume() * 0.01);
        Jorl::gApp->mCustomCursors = GetCustomCursors();
    }
    if (mSaveParts)
        mSaveParts->ShowPointer();
    auto it = mNameToNumber.find(name);
    if (it == mNameToNumber.end())
        return;
    mCurrentNumber = it->second;
    if (mSaveParts)
        mSaveParts->Reset();
    LoadGame();
}

bool ProfileManager::ProfileExists(const std::wstring& name) const
{
    const std::wstring key = PlayerNameKey(name);
    return std::any_of(mNames.begin(), mNames.end(),
                       [&](const std::wstring& listed) { return PlayerNameKey(listed) == key; });
}

bool ProfileManager::CreateProfile(const std::wstring& name)
{
    if (name.empty() || name.size() > kMaxPlayerNameLength || ProfileExists(name))
        return false;
    // One more than the highest; past the highest number allowed, the
    // lowest free one.
    int number = mNumberToName.empty() ? 0 : mNumberToName.rbegin()->first;
    if (!mNumberToName.empty() && number < kMaxPlayerNumber) {
        ++number;
    } else if (!mNumberToName.empty()) {
        number = 0;
        for (auto it = mNumberToName.begin(); it != mNumberToName.end() && it->first == number; ++it)
            ++number;
        if (number > kMaxPlayerNumber)
            return false;
    }
    mNames.push_back(name);
    mNameToNumber[name] = number;
    mNumberToName[number] = name;
    double sfx = Jorl::gApp ? Jorl::gApp->mSfxVolume : 0.5, music = Jorl::gApp ? Jorl::gApp->mMusicVolume : 0.5;
    mVolumes[name] = {int(sfx * 100), int(music * 100)};
    return true;
}

void ProfileManager::DeleteProfile(const std::wstring& name)
{
    auto it = mNameToNumber.find(name);
    if (it == mNameToNumber.end())
        return;
    // The number is taken before the entries go: the file is this player's.
    const int number = it->second;
    mNumberToName.erase(number);
    mNameToNumber.erase(it);
    auto listed = std::find(mNames.begin(), mNames.end(), name);
    if (listed != mNames.end())
        mNames.erase(listed);
    const std::string path = SaveFilePath(number);
    unlink(path.c_str());
    unlink((path + ".bak").c_str());
}

void ProfileManager::DeleteFirstRunPlayer()
{
    const std::wstring name = DefaultPlayerName();
    auto it = mNameToNumber.find(name);
    if (it != mNameToNumber.end() && it->second == kFirstRunNumber)
        DeleteProfile(name);
}

std::wstring ProfileManager::GetProfileName(int index) const
{
    return index < 0 || size_t(index) >= mNames.size() ? std::wstring() : mNames[size_t(index)];
}

int ProfileManager::GetSoundVolume() const
{
    auto it = mVolumes.find(mCurrentName);
    return it == mVolumes.end() ? 100 : it->second.first;
}

int ProfileManager::GetMusicVolume() const
{
    auto it = mVolumes.find(mCurrentName);
    return it == mVolumes.end() ? 75 : it->second.second;
}

bool ProfileManager::GetCustomCursors() const
{
    auto it = mCustomCursorFlags.find(mCurrentName);
    return it == mCustomCursorFlags.end() ? true : it->second;
}

void ProfileManager::SetCustomCursors(bool on) { mCustomCursorFlags[mCurrentName] = on; }

void ProfileManager::SetVolumes(int sound, int music) { mVolumes[mCurrentName] = {sound, music}; }

void ProfileManager::SetExtrasUnlocked() { mExtrasFlags[mCurrentName] = true; }
