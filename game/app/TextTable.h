#pragma once
// The game's localised texts, looked up by key. The table is read once at
// start-up from the loose file "data/locbase.xml" (always UTF-8) and only
// read afterwards.
#include <map>
#include <string>

using TextTable = std::map<std::wstring, std::wstring>;

// The one table; created by the application before LoadTextTable and kept
// until that application ends.
extern TextTable* gTextTable;

// Fills gTextTable from the file: every "T" element with a "key" attribute
// after the leading "Root" start tag defines the text that follows it. A
// missing file or one that does not begin with "Root" changes nothing; a
// parse error keeps what was read before it.
void LoadTextTable(const std::wstring& path);

// The text for a key. A key that is not in the table gives the empty text and
// reports "Text not found, key: \"<key>\"" under the caption "Error" through
// the message hook, once per key.
std::wstring GetText(const std::wstring& key);

// Where the missing-key report goes. The application sets its message box;
// the default writes the report to the debug output. Null restores the
// default.
using TextMessageHook = void (*)(const std::wstring& text, const std::wstring& caption);
void SetTextMessageHook(TextMessageHook hook);
