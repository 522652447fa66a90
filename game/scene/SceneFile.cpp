/*
 * Helpers shared by the scene-file readers: a comma-separated integer scanner, attribute lookup,
 * element skipping, the name-to-path rule, a check that a saved name is a real scene under its
 * exact spelling, and the error box.
 */
#include "game/scene/SceneFile.h"

#include "engine/app/AppBase.h"
#include "engine/pak/PakInterface.h"
#include "engine/platform/files/FileSearch.h"
#include "engine/platform/window/MessageBox.h"
#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"

#include <climits>
#include <cmath>
#include <cwctype>

int ScanIntFields(const std::wstring& text, int* fields, int count)
{
    size_t i = 0;
    const size_t n = text.size();
    int read = 0;
    while (read < count) {
        if (read > 0) {
            // Each field after the first needs a comma right after the previous digits, and blanks
            // may follow it but not precede it: "12, -7,x" stores 12 and -7, then the 'x' fails
            // the digit test and 2 is returned.
            if (i >= n || text[i] != L',')
                break;
            ++i;
        }
        while (i < n && std::iswspace(wint_t(text[i])))
            ++i;
        bool negative = false;
        if (i < n && (text[i] == L'-' || text[i] == L'+')) {
            negative = text[i] == L'-';
            ++i;
        }
        if (i >= n || text[i] < L'0' || text[i] > L'9')
            break;
        long long value = 0;
        for (; i < n && text[i] >= L'0' && text[i] <= L'9'; ++i) {
            // Once the value passes INT_MAX, digits stop adding but are still consumed, so the
            // long long cannot grow past about ten times INT_MAX and "-2147483648" still reaches
            // INT_MIN after negation.
            if (value <= INT_MAX)
                value = value * 10 + (text[i] - L'0');
        }
        if (negative)
            value = -value;
        fields[read++] = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : int(value);
    }
    return read;
}

const std::wstring& AttributeOf(const Jorl::XMLToken& token, const wchar_t* name)
{
    // A missing attribute gives a reference to this function-static string, while a found one
    // refers into the token's map and lasts only as long as the token.
    static const std::wstring empty;
    auto it = token.mAttributes.find(name);
    return it == token.mAttributes.end() ? empty : it->second;
}

void SkipToEndTag(Jorl::XMLParser& parser, const std::wstring& name)
{
    Jorl::XMLToken token;
    while (parser.NextToken(&token)) {
        if (token.mType == Jorl::XMLToken::TYPE_END && token.mValue == name)
            return;
    }
}

std::string SceneFilePath(const std::string& name) { return "data/" + name + ".xml"; }

namespace {

// The scene file is stored under exactly that name. The files are found
// without regard to case, but the game knows a scene by its own spelling:
// "l04" would open L04's file and then play and save as a second scene
// beside L04, without L04's saved state.
bool StoredUnderThatName(const std::string& name)
{
    const std::string file = name + ".xml";
    // Every entry whose name starts so, in any case: the archives' and the
    // disk's.
    const std::string pattern = SceneFilePath(name) + "*";
    // An archive interface, when present, is searched instead of the disk; the loop stops at the
    // first exact match, and the handle is closed only if a search was opened.
    if (PakInterfaceBase* pak = GetPakInterface()) {
        PakFindData found;
        PakFindInfo* search = pak->FindFirstFile(pattern, &found);
        bool same = false;
        for (bool more = search != nullptr; more && !same; more = pak->FindNextFile(search, &found))
            same = found.mFileName == file;
        if (search)
            pak->FindClose(search);
        return same;
    }
    for (const Jorl::Platform::FoundFile& found : Jorl::Platform::FindFiles(pattern))
        if (found.mName == file)
            return true;
    return false;
}

} // namespace

bool IsSceneName(const std::wstring& name)
{
    if (name.empty() || name == L"." || name == L"..")
        return false;
    // Names with a separator, ':' or a character outside printable ASCII are refused before any
    // file is opened, so the path is always built from a plain name under data/.
    for (wchar_t c : name)
        if (c < 0x20 || c > 0x7E || c == L'/' || c == L'\\' || c == L':')
            return false;
    const std::string narrow = Jorl::WStringToString(name);
    Jorl::XMLParser parser;
    Jorl::XMLToken token;
    return parser.Open(SceneFilePath(narrow)) && parser.NextToken(&token) &&
           token.mType == Jorl::XMLToken::TYPE_START && token.mValue == L"level" && StoredUnderThatName(narrow);
}

void ReportDataError(const std::wstring& text)
{
    if (Jorl::gApp)
        Jorl::gApp->ShowMessageBox(text, L"Error", Jorl::Platform::MB_OK);
}

int TruncateToInt(double value)
{
    // NaN is caught first because every comparison with it is false; then 3.9 gives 3, -3.9 gives
    // -3 and 1e12 gives INT_MAX.
    if (std::isnan(value))
        return 0;
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return int(value);
}
