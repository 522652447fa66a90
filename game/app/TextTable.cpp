#include "game/app/TextTable.h"

#include "engine/util/CriticalSection.h"
#include "engine/util/DebugOutput.h"
#include "engine/util/Format.h"
#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"

#include <atomic>
#include <set>

TextTable* gTextTable = nullptr;

namespace {

void LogMessage(const std::wstring& text, const std::wstring& caption)
{
    Jorl::OutputDebugString(Jorl::WStringToUtf8(caption + L": " + text) + "\n");
}

std::atomic<TextMessageHook> gMessageHook{&LogMessage};

// Keys already reported; lookups come from the main and the loading thread.
Jorl::CriticalSection gReportedLock;
std::set<std::wstring>& ReportedKeys()
{
    static std::set<std::wstring> keys;
    return keys;
}

} // namespace

void SetTextMessageHook(TextMessageHook hook) { gMessageHook.store(hook ? hook : &LogMessage); }

void LoadTextTable(const std::wstring& path)
{
    if (!gTextTable)
        return;
    Jorl::XMLParser parser;
    parser.SetEncoding(Jorl::XMLParser::ENCODING_UTF8);
    if (!parser.Open(Jorl::WStringToString(path)))
        return;

    Jorl::XMLToken token;
    if (!parser.NextToken(&token) || parser.HasFailed() || token.mType != Jorl::XMLToken::TYPE_START ||
        token.mValue != L"Root")
        return;

    while (parser.NextToken(&token)) {
        if (token.mType != Jorl::XMLToken::TYPE_START || token.mValue != L"T" || !Jorl::HasAttribute(&token, L"key"))
            continue;
        std::wstring key = token.mAttributes[L"key"];
        // The text is the token after the start tag; a self-closing or empty
        // T has none. A parse error here still leaves what was read of it.
        parser.NextToken(&token);
        (*gTextTable)[key] = token.mType == Jorl::XMLToken::TYPE_TEXT ? token.mValue : std::wstring();
    }
}

std::wstring GetText(const std::wstring& key)
{
    if (gTextTable) {
        auto it = gTextTable->find(key);
        if (it != gTextTable->end())
            return it->second;
    }
    bool first;
    {
        Jorl::SectionLock lock(gReportedLock);
        first = ReportedKeys().insert(key).second;
    }
    if (first)
        gMessageHook.load()(Jorl::FormatWString(L"Text not found, key: \"%s\"", key.c_str()), L"Error");
    return std::wstring();
}
