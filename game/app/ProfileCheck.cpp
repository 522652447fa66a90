#include "game/app/ProfileCheck.h"

#include "engine/platform/files/AtomicFile.h"
#include "engine/platform/files/FileMove.h"
#include "engine/platform/files/FileSearch.h"
#include "engine/util/DebugOutput.h"
#include "engine/util/Folders.h"
#include "engine/util/Format.h"
#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"
#include "game/app/PlayerList.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

using Jorl::XMLParser;
using Jorl::XMLToken;

namespace {

const char kDamagedFolder[] = "damaged";

std::string SaveFileName(int number) { return Jorl::FormatString("SaveFile_%d.xml", number); }

bool IsEnd(const XMLToken& t, const wchar_t* name) { return t.mType == XMLToken::TYPE_END && t.mValue == name; }

bool HasInt(const XMLToken& t, const wchar_t* name)
{
    auto it = t.mAttributes.find(name);
    int value;
    return it != t.mAttributes.end() && Jorl::WStringToInt(it->second, &value);
}

bool HasAll(const XMLToken& t, std::initializer_list<const wchar_t*> names)
{
    return std::all_of(names.begin(), names.end(), [&](const wchar_t* n) { return Jorl::HasAttribute(&t, n); });
}

// Reads up to the end tag of that name; false when the input ends first.
bool SkipTo(XMLParser& parser, XMLToken& t, const wchar_t* name)
{
    while (parser.NextToken(&t))
        if (IsEnd(t, name))
            return true;
    return false;
}

// The content of one "level", up to its end tag.
void CheckLevel(XMLParser& parser, XMLToken& t, bool& valid)
{
    for (;;) {
        if (!parser.NextToken(&t)) {
            valid = false;
            return;
        }
        if (IsEnd(t, L"level"))
            return;
        if (t.mType != XMLToken::TYPE_START)
            continue;
        if (t.mValue == L"object") {
            if (!HasAll(t, {L"name", L"state", L"time"}))
                valid = false;
        } else if (t.mValue == L"clues_list" || t.mValue == L"minigames" || t.mValue == L"text_layer") {
            std::wstring name = t.mValue;
            if (!SkipTo(parser, t, name.c_str())) {
                valid = false;
                return;
            }
        } else if (t.mValue == L"inv_item_window") {
            if (!HasAll(t, {L"item", L"text"}))
                valid = false;
        } else {
            valid = false;
        }
    }
}

// The content of "episode", up to its end tag. A start tag other than
// "level" ends it early and the caller reads on.
void CheckEpisode(XMLParser& parser, XMLToken& t, bool& valid)
{
    for (;;) {
        if (!parser.NextToken(&t)) {
            valid = false;
            return;
        }
        if (IsEnd(t, L"episode"))
            return;
        if (t.mType != XMLToken::TYPE_START)
            continue;
        if (t.mValue != L"level") {
            valid = false;
            return;
        }
        CheckLevel(parser, t, valid);
    }
}

bool CheckSaveFileAtPath(const std::string& path)
{
    XMLParser parser;
    if (!parser.Open(path))
        return false;
    bool valid = true;
    bool closed = false;
    XMLToken t;
    parser.NextToken(&t);
    if (t.mValue != L"save")
        valid = false;

    while (!closed && parser.NextToken(&t)) {
        if (IsEnd(t, L"save")) {
            closed = true;
        } else if (t.mType == XMLToken::TYPE_START) {
            const std::wstring name = t.mValue;
            if (name == L"tutorial" || name == L"inventory" || name == L"music_manager") {
                if (!SkipTo(parser, t, name.c_str()))
                    valid = false;
            } else if (name == L"episode") {
                if (!Jorl::HasAttribute(&t, L"cur_level"))
                    valid = false;
                // A start tag other than "level" ends the episode early and
                // reading goes on at the save's top level.
                CheckEpisode(parser, t, valid);
            } else if (name == L"diary" || name == L"guide" || name == L"intro") {
                bool ok = name == L"diary"   ? HasInt(t, L"pages")
                          : name == L"guide" ? HasInt(t, L"page")
                                             : Jorl::HasAttribute(&t, L"full_watched");
                if (!ok)
                    valid = false;
                if (!SkipTo(parser, t, name.c_str()))
                    valid = false;
            } else {
                valid = false;
            }
        }
    }
    return valid && closed;
}

// Sets a damaged file aside in the application-data folder's "damaged"
// sub-folder; false when it stays where it is.
bool SetAsideEntry(const std::string& folder, const std::string& name)
{
    if (!Jorl::Platform::MoveIntoSubfolder(folder, name, kDamagedFolder)) {
        Jorl::OutputDebugString("Profile check: could not set aside " + folder + name + "\n");
        return false;
    }
    Jorl::OutputDebugString("Profile check: moved damaged " + name + " to " + folder + kDamagedFolder + "\n");
    return true;
}

// "SaveFile_<number>.xml" exactly as the game names them, followed by
// `tail` when given ("SaveFile_<number>.xml.bak"); its number.
bool SaveFileNumber(const std::string& name, int* number, const char* tail)
{
    static const std::string kPrefix = "SaveFile_", kSuffix = ".xml";
    const std::string_view end = tail ? tail : "";
    std::string_view rest(name);
    if (rest.size() < end.size() || rest.substr(rest.size() - end.size()) != end)
        return false;
    rest.remove_suffix(end.size());
    if (rest.size() <= kPrefix.size() + kSuffix.size() || rest.substr(0, kPrefix.size()) != kPrefix ||
        rest.substr(rest.size() - kSuffix.size()) != kSuffix)
        return false;
    const std::string digits(rest.substr(kPrefix.size(), rest.size() - kPrefix.size() - kSuffix.size()));
    return Jorl::WStringToInt(Jorl::StringToWString(digits), number) && SaveFileName(*number) == rest;
}

bool IsSaveFileName(const std::string& name)
{
    int number = 0;
    return SaveFileNumber(name, &number, nullptr);
}

// A save file as the game names it, or the backup of one.
bool IsSaveFileOrBackupName(const std::string& name)
{
    int number = 0;
    return SaveFileNumber(name, &number, nullptr) || SaveFileNumber(name, &number, ".bak");
}

bool IsListSound(const std::string& path)
{
    PlayerList unused;
    return ReadPlayerList(path, &unused) == PlayerListRead::Read;
}

// The file `name` of the folder is damaged (and goes aside) or missing.
// Its backup "<name>.bak" takes its place when `sound` passes it. A sound
// backup beside a damaged file that could not go aside stays where it is,
// to be read in place. A backup that does not pass goes aside too, so that
// no later write replaces it with a file that did not come from it.
Recovery Recover(const std::string& folder, const std::string& name, bool (*sound)(const std::string& path))
{
    const std::string path = folder + name, backup = path + ".bak";
    const bool stays = Jorl::Platform::EntryExists(path) && !SetAsideEntry(folder, name);
    if (!Jorl::Platform::EntryExists(backup))
        return Recovery::None;
    if (sound(backup)) {
        if (!stays && Jorl::Platform::AddSecondName(backup, path)) {
            Jorl::OutputDebugString("Profile check: " + name + " taken from its backup\n");
            return Recovery::Restored;
        }
        Jorl::OutputDebugString("Profile check: " + name + " is read from its backup, which stays as it is\n");
        return Recovery::FromBackup;
    }
    SetAsideEntry(folder, name + ".bak");
    return Recovery::None;
}

} // namespace

bool CheckSaveFile(int number) { return CheckSaveFileAtPath(Jorl::GetAppDataFolder() + SaveFileName(number)); }

bool CheckSaveFileAt(const std::string& path) { return CheckSaveFileAtPath(path); }

Recovery RecoverSaveFile(int number)
{
    return Recover(Jorl::GetAppDataFolder(), SaveFileName(number), &CheckSaveFileAtPath);
}

Recovery RecoverPlayerList() { return Recover(Jorl::GetAppDataFolder(), "List.xml", &IsListSound); }

bool SetAsidePlayerList() { return SetAsideEntry(Jorl::GetAppDataFolder(), "List.xml"); }

int RemoveUnfinishedSaves()
{
    const std::string folder = Jorl::GetAppDataFolder();
    if (folder.empty())
        return 0;
    const int removed = Jorl::Platform::RemoveLeftoverTemporaryFiles(
        folder, [](const std::string& target) { return target == "List.xml" || IsSaveFileName(target); });
    if (removed > 0)
        Jorl::OutputDebugString(Jorl::FormatString("Profile check: removed %d unfinished save(s)\n", removed));
    return removed;
}

bool CheckProfilesAndSaves(CheckedPlayerList* checked)
{
    CheckedPlayerList own;
    CheckedPlayerList& result = checked ? *checked : own;
    result = CheckedPlayerList();
    const std::string folder = Jorl::GetAppDataFolder();
    if (folder.empty())
        return true;

    const std::string listPath = folder + "List.xml";
    PlayerList& list = result.mList;
    PlayerListRead read = ReadPlayerList(listPath, &list);
    result.mRead = read;
    // No list and no backup of one: a first run.
    if (read == PlayerListRead::Missing && !Jorl::Platform::EntryExists(listPath + ".bak"))
        return true;
    bool passed = read == PlayerListRead::Read;
    if (read != PlayerListRead::Read) {
        // The list's last good copy, when there is one, takes its place; a
        // missing list taken back from it is no damage.
        const Recovery recovery = RecoverPlayerList();
        passed = read == PlayerListRead::Missing && recovery == Recovery::Restored;
        switch (recovery) {
        case Recovery::Restored: read = ReadPlayerList(listPath, &list); break;
        case Recovery::FromBackup:
            read = ReadPlayerList(listPath + ".bak", &list);
            result.mFromBackup = true;
            break;
        case Recovery::None: read = PlayerListRead::Damaged; break;
        }
        result.mRead = read;
    }
    if (read != PlayerListRead::Read) {
        // Without the list nobody is known to own the save files; a sound
        // one stays where it is, never taken by a new player (new numbers
        // pass over every save on disk), and only a damaged one goes aside.
        for (const Jorl::Platform::FoundFile& found : Jorl::Platform::FindFiles(folder + "SaveFile_*.xml*")) {
            if (found.mIsFolder || !IsSaveFileOrBackupName(found.mName))
                continue;
            if (CheckSaveFileAtPath(folder + found.mName))
                Jorl::OutputDebugString("Profile check: " + found.mName +
                                        " is sound and stays; no readable list names its player\n");
            else
                SetAsideEntry(folder, found.mName);
        }
        return false;
    }

    // Which players have a save or a backup, from one listing: a look-up a
    // player by number, whatever the length of the list. Where the folder
    // cannot be listed, each name is looked up.
    std::vector<std::string> entries;
    const bool listed = Jorl::Platform::ListEntryNames(folder, &entries);
    std::unordered_set<int> savedNumbers, backedUpNumbers;
    for (const std::string& entry : entries) {
        int number = 0;
        if (SaveFileNumber(entry, &number, nullptr))
            savedNumbers.insert(number);
        else if (SaveFileNumber(entry, &number, ".bak"))
            backedUpNumbers.insert(number);
    }
    auto there = [&](int number, bool backup) {
        if (listed)
            return (backup ? backedUpNumbers : savedNumbers).count(number) != 0;
        return Jorl::Platform::EntryExists(folder + SaveFileName(number) + (backup ? ".bak" : ""));
    };
    // The numbers kept are each a player's own (PlayerList).
    for (const PlayerListEntry& player : list.mPlayers) {
        const bool saved = there(player.mNumber, false);
        if (saved && CheckSaveFile(player.mNumber))
            continue;
        // A save that is not there is no damage: the player gets a new game
        // when chosen. A damaged one goes aside, and its backup, when
        // sound, takes its place; a damaged backup is damage too.
        const bool hadBackup = there(player.mNumber, true);
        if (!saved && !hadBackup)
            continue;
        const Recovery recovery = RecoverSaveFile(player.mNumber);
        if (saved || (hadBackup && recovery != Recovery::Restored))
            passed = false;
    }
    return passed;
}
