#include "game/app/ProfileCheck.h"

#include "engine/platform/files/FileMove.h"
#include "engine/platform/files/FileSearch.h"
#include "engine/util/DebugOutput.h"
#include "engine/util/Folders.h"
#include "engine/util/Format.h"
#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"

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

// "SaveFile_<number>.xml", exactly as the game names them.
bool IsSaveFileName(const std::string& name)
{
    static const std::string kPrefix = "SaveFile_", kSuffix = ".xml";
    if (name.size() <= kPrefix.size() + kSuffix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0 ||
        name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
        return false;
    const std::string digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    int number = 0;
    return Jorl::WStringToInt(Jorl::StringToWString(digits), &number) && SaveFileName(number) == name;
}

// Reads the player list; false when it cannot be opened. Sets `valid` and
// collects the player numbers whose save files are to be checked.
bool ReadPlayerList(const std::string& path, bool& valid, std::vector<int>& numbers)
{
    XMLParser parser;
    if (!parser.Open(path))
        return false;

    bool closed = false;
    std::vector<std::wstring> names;
    std::wstring current;
    XMLToken t;
    // The first token is the list's start tag; its name is not examined.
    parser.NextToken(&t);
    if (Jorl::HasAttribute(&t, L"cur"))
        current = t.mAttributes[L"cur"];
    else
        valid = false;
    if (!Jorl::HasAttribute(&t, L"fullscreen"))
        valid = false;

    while (!closed && parser.NextToken(&t)) {
        if (IsEnd(t, L"list")) {
            closed = true;
        } else if (IsStart(t, L"player")) {
            if (Jorl::HasAttribute(&t, L"name"))
                names.push_back(t.mAttributes[L"name"]);
            else
                valid = false;
            int number;
            auto num = t.mAttributes.find(L"num");
            if (num != t.mAttributes.end() && Jorl::WStringToInt(num->second, &number))
                numbers.push_back(number);
            else
                valid = false;
            if (!HasInt(t, L"sound") || !HasInt(t, L"music"))
                valid = false;
        } else if (t.mType == XMLToken::TYPE_START) {
            valid = false;
        }
    }
    // The current player must be listed, so a list without players fails.
    if (!closed || std::find(names.begin(), names.end(), current) == names.end())
        valid = false;
    return true;
}

} // namespace

bool CheckSaveFile(int number) { return CheckSaveFileAtPath(Jorl::GetAppDataFolder() + SaveFileName(number)); }

bool CheckSaveFileAt(const std::string& path) { return CheckSaveFileAtPath(path); }

void SetDamagedFileAside(const std::string& name) { SetAsideEntry(Jorl::GetAppDataFolder(), name); }

bool CheckProfilesAndSaves()
{
    const std::string folder = Jorl::GetAppDataFolder();
    bool listValid = true;
    std::vector<int> numbers;
    if (!ReadPlayerList(folder + "List.xml", listValid, numbers))
        return true; // no list: a first run

    if (!listValid) {
        // Without the list nobody owns the save files any more, and the
        // first-run player written next would take over the one of its
        // number: they all go aside with the list.
        SetAsideEntry(folder, "List.xml");
        for (const Jorl::Platform::FoundFile& found : Jorl::Platform::FindFiles(folder + "SaveFile_*.xml"))
            if (!found.mIsFolder && IsSaveFileName(found.mName))
                SetAsideEntry(folder, found.mName);
        return false;
    }

    bool passed = true;
    std::vector<int> checked;
    for (int number : numbers) {
        if (std::find(checked.begin(), checked.end(), number) != checked.end())
            continue;
        checked.push_back(number);
        const std::string name = SaveFileName(number);
        if (!Jorl::Platform::EntryExists(folder + name)) {
            passed = false; // nothing to set aside; the other players keep theirs
            continue;
        }
        if (!CheckSaveFile(number)) {
            passed = false;
            SetAsideEntry(folder, name);
        }
    }
    return passed;
}
