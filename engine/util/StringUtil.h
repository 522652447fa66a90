#pragma once
// Case mapping, narrow/wide conversion, trimming, number parsing and the
// small text helpers every subsystem shares. Narrow strings are bytes; wide
// strings hold UTF-16 code units, one per element.
#include <cstddef>
#include <string>

namespace Jorl {

std::string StringToUpper(const std::string& s);
std::string StringToLower(const std::string& s);
std::wstring WStringToUpper(const std::wstring& s);

// Byte-wise: each byte becomes the character of the same value.
std::wstring StringToWString(const std::string& s);
// Characters up to 255 become the byte of the same value; when any character
// is above 255 the whole result is empty.
std::string WStringToString(const std::wstring& s);
inline std::wstring ToWideString(const std::string& s) { return StringToWString(s); }
inline std::string ToNarrowString(const std::wstring& s) { return WStringToString(s); }
inline std::wstring WStringCopy(const std::wstring& s) { return s; }

// UTF-8 <-> UTF-16 units, only where text meets the operating system.
std::string WStringToUtf8(const std::wstring& s);
std::wstring Utf8ToWString(const std::string& s);

std::string TrimString(const std::string& s);
bool StringToInt(const std::string& text, int* value);
bool WStringToInt(const std::wstring& text, int* value);
bool WStringToDouble(const std::wstring& text, double* value);
std::wstring FormatThousands(int value);

// Replaces the entities lt, amp, gt, quot, apos, nbsp (a space) and cr (a
// line feed), and character references "&#N;" and "&#xH;" (a pair of units
// above U+FFFF); any other name between '&' and ';' becomes a lone '&'.
std::wstring DecodeXMLEntities(const std::wstring& s);

// Index of the first case-insensitive (ASCII) occurrence, or -1.
int FindNoCase(const char* text, const char* pattern);

// Whether the text is the literal, length first and without a library
// call: for the hot loops that compare against short names.
template <size_t N>
inline bool EqualsLiteral(const std::wstring& text, const wchar_t (&literal)[N])
{
    if (text.size() != N - 1)
        return false;
    for (size_t i = 0; i + 1 < N; ++i)
        if (text[i] != literal[i])
            return false;
    return true;
}

} // namespace Jorl
