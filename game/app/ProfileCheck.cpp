#include "game/app/ProfileCheck.h"

#include "engine/platform/files/FileMove.h"
#include "engine/platform/files/FileSearch.h"
#include "engine/util/DebugOutput.h"
#include "engine/util/Folders.h"
#include "engine/util/Format.h"
#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"
#include "game/app/PlayerEntries.h"

#include <algorithm>
#include <string>
#include <vector>

using Jorl::XMLParser;
using Jorl::XMLToken;

namespace {

const char kDamagedFolder[] = "damaged";

std::string SaveFileName(int number) { return Jorl::FormatString("SaveFile_%d.xml", number); }

bool IsStart(const XMLToken& t, const wchar_t* name) { return t.mType == XMLToken::TYPE_START && t.mValue == name; }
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
// sub-folder.
void SetAsideEntry(const std::string& folder, const std::string& name)
{
    if (!Jorl::Platform::MoveIntoSubfolder(folder, name, kDamagedFolder))
        Jorl::OutputDebugString("Profile check: could not set aside " + folder + name + "\n");
    else
        Jorl::OutputDebugString("Profile check: moved damaged " + name + " to " + folder + kDamagedFolder + "\n");
}

// "SaveFile_<number>.xml" exactly as the game names them, or the backup of
// one, that name with ".bak".
bool IsSaveFileName(std::string name)
{
    static const std::string kPrefix = "SaveFile_", kSuffix = ".xml", kBackup = ".bak";
    if (name.size() > kBackup.size() && name.compare(name.size() - kBackup.size(), kBackup.size(), kBackup) == 0)
        name.resize(name.size() - kBackup.size());
    if (name.size() <= kPrefix.size() + kSuffix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0 ||
        name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
        return false;
    const std::string digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    int number = 0;
    return Jorl::WStringToInt(Jorl::StringToWString(digits), &number) && SaveFileName(number) == name;
}

// The file `name` of the folder is damaged (and goes aside) or missing.
// Its backup "<name>.bak" takes its place when `sound` passes it; a backup
// that does not pass goes aside too, so that no later write replaces it
// with a file that did not come from it. True when the backup took the
// file's place.
bool Recover(const std::string& folder, const std::string& name, bool (*sound)(const std::string& path))
{
    const std::string path = folder + name, backup = path + ".bak";
    if (Jorl::Platform::EntryExists(path))
        SetAsideEntry(folder, name);
    if (!Jorl::Platform::EntryExists(backup))
        return false;
    if (sound(backup) && !Jorl::Platform::EntryExists(path) && Jorl::Platform::AddSecondName(backup, path)) {
        Jorl::OutputDebugString("Profile check: " + name + " taken from its backup\n");
        return true;
    }
    SetAsideEntry(folder, name + ".bak");
    return false;
}

// Reads the player list; false when it cannot be opened. Sets `valid` and
// collects the numbers of the players kept, whose save files are to be
// checked. A player the profile manager would not keep (PlayerEntries) is
// left out with a line in the log: it is no damage of the list.
bool ReadPlayerList(const std::string& path, bool& valid, std::vector<int>& numbers)
{
    XMLParser parser;
    if (!parser.Open(path))
        return false;

    bool closed = false;
    std::vector<std::wstring> names;
    PlayerEntries entries;
    std::wstring current;
    XMLToken t;
    // The first token is the list's start tag; its name is not examined.
    parser.NextToken(&t);
    if (Jorl::HasAttribute(&t, L"cur"))
        current = CapPlayerName(t.mAttributes[L"cur"]);
    else
        valid = false;
    if (!Jorl::HasAttribute(&t, L"fullscreen"))
        valid = false;

    while (!closed && parser.NextToken(&t)) {
        if (IsEnd(t, L"list")) {
            closed = true;
        } else if (IsStart(t, L"player")) {
            bool complete = Jorl::HasAttribute(&t, L"name");
            int number = 0;
            bool inRange = false;
            auto num = t.mAttributes.find(L"num");
            if (num == t.mAttributes.end() || !ReadPlayerNumber(num->second, &number, &inRange))
                complete = false;
            if (!HasInt(t, L"sound") || !HasInt(t, L"music"))
                complete = false;
            if (!complete) {
                valid = false;
                continue;
            }
            const std::wstring name = CapPlayerName(t.mAttributes[L"name"]);
            std::string why;
            // A player left out still counts as named by "cur": the
            // manager then makes the first kept player current.
            names.push_back(PlayerNameKey(name));
            if (entries.Admit(name, number, inRange, why)) {
                numbers.push_back(number);
            } else {
                Jorl::OutputDebugString("Profile check: " + why + "; the player is left out\n");
            }
        } else if (t.mType == XMLToken::TYPE_START) {
            valid = false;
        }
    }
    // The current player must be listed (as the manager finds it, letter
    // case not counted), so a list without players fails.
    if (!closed || std::find(names.begin(), names.end(), PlayerNameKey(current)) == names.end())
        valid = false;
    return true;
}

} // namespace

bool CheckSaveFile(int number) { return CheckSaveFileAtPath(Jorl::GetAppDataFolder() + SaveFileName(number)); }

bool CheckSaveFileAt(const std::string& path) { return CheckSaveFileAtPath(path); }

void SetDamagedFileAside(const std::string& name) { SetAsideEntry(Jorl::GetAppDataFolder(), name); }

bool RecoverSaveFile(int number)
{
    return Recover(Jorl::GetAppDataFolder(), SaveFileName(number), &CheckSaveFileAtPath);
}

bool CheckProfilesAndSaves()
{
    const std::string folder = Jorl::GetAppDataFolder();
    bool listValid = true;
    std::vector<int> numbers;
    if (!ReadPlayerList(folder + "List.xml", listValid, numbers))
        return true; // no list: a first run

    bool passed = listValid;
    if (!listValid) {
        // The list's last good copy, when there is one, takes its place.
        auto listSound = [](const std::string& path) {
            bool valid = true;
            std::vector<int> unused;
            return ReadPlayerList(path, valid, unused) && valid;
        };
        numbers.clear();
        if (Recover(folder, "List.xml", listSound)) {
            listValid = true;
            ReadPlayerList(folder + "List.xml", listValid, numbers);
        }
    }
    if (!listValid) {
        // Without the list nobody owns the save files any more, and the
        // first-run player written next would take over the one of its
        // number: they all go aside with the list, backups included.
        for (const Jorl::Platform::FoundFile& found : Jorl::Platform::FindFiles(folder + "SaveFile_*.xml*"))
            if (!found.mIsFolder && IsSaveFileName(found.mName))
                SetAsideEntry(folder, found.mName);
        return false;
    }

    // The numbers kept are each a player's own (PlayerEntries).
    for (int number : numbers) {
        const std::string name = SaveFileName(number);
        const bool present = Jorl::Platform::EntryExists(folder + name);
        if (present && CheckSaveFile(number))
            continue;
        // A save that is not there is no damage: the player gets a new game
        // when chosen. A damaged one goes aside, and its backup, when
        // sound, takes its place; a damaged backup is damage too.
        const bool hadBackup = Jorl::Platform::EntryExists(folder + name + ".bak");
        const bool recovered = Recover(folder, name, &CheckSaveFileAtPath);
        if (present || (hadBackup && !recovered))
            passed = false;
    }
    return passed;
}
