#include "game/profile/ProfileManager.h"

#include "engine/app/AppBase.h"
#include "engine/pak/PakFile.h"
#include "engine/platform/files/AtomicFile.h"
#include "engine/util/Folders.h"
#include "engine/util/Format.h"
#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"
#include "game/app/TextTable.h"

namespace {

// Files hold one byte per character.
std::string ToFileText(const std::wstring& text) { return Jorl::WStringToString(text); }

std::wstring Attribute(const Jorl::XMLToken& token, const wchar_t* name, const wchar_t* fallback)
{
    auto it = token.mAttributes.find(name);
    return it == token.mAttributes.end() ? std::wstring(fallback) : it->second;
}

int IntAttribute(const Jorl::XMLToken& token, const wchar_t* name, int fallback)
{
    auto it = token.mAttributes.find(name);
    if (it == token.mAttributes.end())
        return fallback;
    int value = 0;
    Jorl::WStringToInt(it->second, &value);
    return value;
}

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

bool ProfileManager::WriteNewGameSave(int number)
{
    return Jorl::Platform::WriteFileAtomically(SaveFilePath(number),
                                               "<save>\r\n\r\n<episode cur_level=\"L01\" />\r\n\r\n</save>");
}

void ProfileManager::CreateMissingSaveFiles()
{
    for (const auto& [number, name] : mNumberToName) {
        if (PakFile* file = PakFOpen(SaveFilePath(number), "rb")) {
            PakFClose(file);
            continue;
        }
        WriteNewGameSave(number);
    }
}

bool ProfileManager::LoadProfileList()
{
    if (ReadProfileList())
        return false;
    SaveProfileList(true);
    ReadProfileList();
    return true;
}

bool ProfileManager::ReadProfileList()
{
    Jorl::XMLParser parser;
    if (!parser.Open(ListPath()) || parser.HasFailed())
        return false;
    Jorl::XMLToken token;
    bool sawList = false;
    std::wstring current;
    mNameToNumber.clear();
    mNumberToName.clear();
    mNames.clear();
    while (parser.NextToken(&token)) {
        if (token.mType != Jorl::XMLToken::TYPE_START)
            continue;
        if (token.mValue == L"list") {
            sawList = true;
            current = Attribute(token, L"cur", L"");
            mWindowed = Attribute(token, L"fullscreen", L"") == L"false";
        } else if (token.mValue == L"player") {
            std::wstring name = Attribute(token, L"name", L"");
            int number = IntAttribute(token, L"num", -1);
            if (name.empty() || number < 0 || mNameToNumber.count(name) || mNumberToName.count(number))
                continue;
            mNameToNumber[name] = number;
            mNumberToName[number] = name;
            mNames.push_back(name);
            mVolumes[name] = {IntAttribute(token, L"sound", 50), IntAttribute(token, L"music", 50)};
            mExtrasFlags[name] = Attribute(token, L"extras_unlocked", L"false") == L"true";
            mCustomCursorFlags[name] = Attribute(token, L"custom_cursors", L"true") == L"true";
        }
    }
    if (parser.HasFailed() || !sawList)
        return false;
    auto it = mNameToNumber.find(current);
    mCurrentName = current;
    mCurrentNumber = it == mNameToNumber.end() ? -1 : it->second;
    return true;
}

bool ProfileManager::SaveProfileList(bool firstRun)
{
    std::string text;
    if (firstRun) {
        std::wstring name = gTextTable ? GetText(L"DEFAULT_PLAYER_NAME") : std::wstring();
        text += ToFileText(Jorl::FormatWString(L"<list cur=\"%s\" fullscreen=\"true\" >\r\n\r\n", name.c_str()));
        text += ToFileText(Jorl::FormatWString(L"\t<player name=\"%s\" num=\"0\" sound=\"50\" music=\"50\" "
                                               L"extras_unlocked=\"false\" custom_cursors=\"true\" />\r\n",
                                               name.c_str()));
    } else {
        bool windowed = Jorl::gApp ? Jorl::gApp->mWindowed : mWindowed;
        text += ToFileText(Jorl::FormatWString(L"<list cur=\"%s\" fullscreen=\"%s\" >\r\n\r\n", mCurrentName.c_str(),
                                               windowed ? L"false" : L"true"));
        auto line = [&](const std::wstring& name, int number) {
            auto volumes = mVolumes.count(name) ? mVolumes[name] : std::pair<int, int>(50, 50);
            bool extras = mExtrasFlags.count(name) ? mExtrasFlags[name] : false;
            bool cursors = mCustomCursorFlags.count(name) ? mCustomCursorFlags[name] : true;
            text += ToFileText(Jorl::FormatWString(
                L"\t<player name=\"%s\" num=\"%d\" sound=\"%d\" music=\"%d\" extras_unlocked=\"%s\" "
                L"custom_cursors=\"%s\" />\r\n",
                name.c_str(), number, volumes.first, volumes.second, extras ? L"true" : L"false",
                cursors ? L"true" : L"false"));
        };
        if (mNumberToName.count(mCurrentNumber))
            line(mNumberToName[mCurrentNumber], mCurrentNumber);
        for (const std::wstring& name : mNames) {
            int number = mNameToNumber[name];
            if (number != mCurrentNumber)
                line(name, number);
        }
    }
    text += "\r\n</list>\r\n";
    return Jorl::Platform::WriteFileAtomically(ListPath(), text);
}

bool ProfileManager::GetCustomCursors() const
{
    auto it = mCustomCursorFlags.find(mCurrentName);
    return it == mCustomCursorFlags.end() ? true : it->second;
}

void ProfileManager::LoadGame()
{
    if (PakFile* file = PakFOpen(SaveFilePath(), "rb")) {
        PakFClose(file);
        return;
    }
    WriteNewGameSave(mCurrentNumber);
}

void ProfileManager::SetExtrasUnlocked() { mExtrasFlags[mCurrentName] = true; }
