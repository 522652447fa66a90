#pragma once
// What every reader of a scene file shares: the number forms of the
// attributes, the skipping of an element, and the "Error" box that reports a
// mistake in the game's data.
#include <string>

namespace Jorl {
class XMLParser;
struct XMLToken;
}

// Reads up to `count` decimal integers written "a,b,c": each may have
// leading blanks and a sign; a field stops at the first character that is
// not part of it, and the list stops at the first separator that is not a
// comma. Fields the text does not supply are left untouched; out-of-range
// numbers are held at the int limits. Answers how many were read.
int ScanIntFields(const std::wstring& text, int* fields, int count);

// A flag of the scene files: true exactly for "true".
inline bool IsFlagTrue(const std::wstring& text) { return text == L"true"; }

// The token's attribute, or the empty text.
const std::wstring& AttributeOf(const Jorl::XMLToken& token, const wchar_t* name);

// Reads tokens up to and including the first end tag of that name (or the
// end of the input).
void SkipToEndTag(Jorl::XMLParser& parser, const std::wstring& name);

// The file a scene is read from: "data/<name>.xml", loose or in the archive.
std::string SceneFilePath(const std::string& name);

// Whether a name read from outside the scene files (a save) is one of the
// game's own scenes: a plain name, printable ASCII without a separator,
// ':', "." or "..", whose scene file opens, is a "level" and is
// stored under that very spelling (letter case counts).
bool IsSceneName(const std::wstring& name);

// The game's report of bad data: a modal box captioned "Error" when an
// application runs; nothing otherwise (tools and fuzzers have none).
void ReportDataError(const std::wstring& text);

// Towards zero, held within the int range; NaN gives 0.
int TruncateToInt(double value);
