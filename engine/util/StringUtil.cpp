/*
 * Converts, trims, parses and searches strings, narrow and wide alike through shared templates
 * where both forms exist. Letter case and digits are handled for ASCII only; conversion between
 * UTF-8 and wide text goes to the platform, while the plain narrow and wide conversions map bytes
 * to code points 0 to 255 one for one.
 */
#include "engine/util/StringUtil.h"

#include "engine/platform/system/TextEncoding.h"

#include <cstring>
#include <string_view>

namespace Jorl {
namespace {

template <typename S>
S MapCase(const S& s, int from, int to)
{
    S out(s);
    // Only the 26 letters starting at from are shifted; every other character is kept.
    for (auto& c : out)
        if (c >= from && c <= from + 25)
            c = static_cast<typename S::value_type>(c - from + to);
    return out;
}

template <typename S>
bool ParseInt(const S& text, int* value)
{
    *value = 0;
    // Empty text fails with *value already 0, as every failure leaves it.
    if (text.empty())
        return false;
    size_t i = 0;
    bool negative = false;
    if (text[0] == '-') {
        negative = true;
        i = 1;
    }
    uint32_t v = 0; // wraps like the 32-bit original without overflow traps
    uint32_t base = 10;
    for (; i < text.size(); ++i) {
        unsigned c = unsigned(text[i]);
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = int(c - '0');
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = int(c - 'A' + 10);
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = int(c - 'a' + 10);
        if (digit >= 0) {
            // The unsigned sum wraps modulo 2^32: "4294967297" gives 1.
            v = v * base + uint32_t(digit);
        } else if ((c == 'x' || c == 'X') && i == 1 && v == 0) {
            base = 16;
        } else {
            *value = 0;
            return false;
        }
    }
    if (negative)
        v = 0u - v;
    *value = int(v);
    return true;
}

} // namespace

std::string StringToUpper(const std::string& s) { return MapCase(s, 'a', 'A'); }
std::string StringToLower(const std::string& s) { return MapCase(s, 'A', 'a'); }
std::wstring WStringToUpper(const std::wstring& s) { return MapCase(s, L'a', L'A'); }

std::wstring StringToWString(const std::string& s)
{
    std::wstring out(s.size(), L'\0');
    for (size_t i = 0; i < s.size(); ++i)
        out[i] = wchar_t(static_cast<unsigned char>(s[i]));
    return out;
}

std::string WStringToString(const std::wstring& s)
{
    std::string out(s.size(), '\0');
    for (size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<uint32_t>(s[i]);
        // One character above 255 empties the whole result rather than giving a partial string.
        if (c > 255)
            return std::string();
        out[i] = char(c);
    }
    return out;
}

std::string WStringToUtf8(const std::wstring& s) { return Platform::Utf16ToUtf8(s); }

std::wstring Utf8ToWString(const std::string& s) { return Platform::Utf8ToUtf16(s); }

std::string TrimString(const std::string& s)
{
    // Space and tab through carriage return count as blanks.
    auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b]))
        ++b;
    while (e > b && isSpace(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

bool StringToInt(const std::string& text, int* value) { return ParseInt(text, value); }
bool WStringToInt(const std::wstring& text, int* value) { return ParseInt(text, value); }

bool WStringToDouble(const std::wstring& text, double* value)
{
    *value = 0;
    if (text.empty())
        return false;
    size_t i = 0;
    bool negative = text[0] == L'-';
    if (negative)
        i = 1;
    double v = 0;
    for (; i < text.size(); ++i) {
        wchar_t c = text[i];
        // One '.' ends the integer part; a second one fails in the fraction loop.
        if (c == L'.') {
            ++i;
            break;
        }
        if (c < L'0' || c > L'9') {
            *value = 0;
            return false;
        }
        v = v * 10 + (c - L'0');
    }
    double factor = 0.1;
    for (; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c < L'0' || c > L'9') {
            *value = 0;
            return false;
        }
        // Each fraction digit counts a tenth of the one before: "2.75" is 2 + 0.7 + 0.05.
        v += (c - L'0') * factor;
        factor /= 10;
    }
    *value = negative ? -v : v;
    return true;
}

std::wstring FormatThousands(int value)
{
    // Callers pass counts; a negative value keeps its sign in front.
    bool negative = value < 0;
    // The magnitude is taken in 64 bits so the most negative int still negates.
    unsigned long long v = negative ? 0ull - (long long)value : (unsigned long long)value;
    std::wstring digits = std::to_wstring(v);
    std::wstring out;
    int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        // A comma goes before each digit with a multiple of three digits left: 1234567 becomes
        // "1,234,567".
        if (i > 0 && (n - i) % 3 == 0)
            out += L',';
        out += digits[size_t(i)];
    }
    return negative ? L"-" + out : out;
}

namespace {

// The code point of "#65" or "#x41" (what stands between '&' and ';'); 0
// when the name is not a reference to a character a file may hold.
uint32_t CharacterReference(std::wstring_view name)
{
    if (name.size() < 2 || name[0] != L'#')
        return 0;
    // Only lowercase 'x' marks hex; "#X41" fails because 'X' is not a decimal digit.
    const bool hex = name[1] == L'x';
    size_t i = hex ? 2 : 1;
    // At most eight digits, so the value cannot wrap a uint32.
    if (i == name.size() || name.size() - i > 8)
        return 0;
    uint32_t code = 0;
    for (; i < name.size(); ++i) {
        const wchar_t c = name[i];
        uint32_t digit;
        if (c >= L'0' && c <= L'9')
            digit = uint32_t(c - L'0');
        else if (hex && c >= L'a' && c <= L'f')
            digit = uint32_t(c - L'a' + 10);
        else if (hex && c >= L'A' && c <= L'F')
            digit = uint32_t(c - L'A' + 10);
        else
            return 0;
        code = code * (hex ? 16 : 10) + digit;
    }
    // Values beyond the Unicode range, surrogates and FFFE and FFFF are refused; "#0" also gives 0
    // and so counts as no reference.
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF)
        return 0;
    return code;
}

} // namespace

std::wstring DecodeXMLEntities(const std::wstring& s)
{
    static const struct {
        const wchar_t* name;
        wchar_t ch;
    } kEntities[] = {{L"lt", L'<'},   {L"amp", L'&'},  {L"gt", L'>'}, {L"quot", L'"'},
                     {L"apos", L'\''}, {L"nbsp", L' '}, {L"cr", L'\n'}};
    std::wstring out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const size_t amp = s.find(L'&', i);
        if (amp == std::wstring::npos) {
            out.append(s, i, std::wstring::npos);
            break;
        }
        out.append(s, i, amp - i);
        size_t semi = s.find(L';', amp + 1);
        if (semi == std::wstring::npos) {
            // No ';' follows, so no later '&' starts an entity either; taking
            // the rest at once keeps long texts linear.
            out.append(s, amp, std::wstring::npos);
            break;
        }
        const std::wstring_view name(s.data() + amp + 1, semi - amp - 1);
        i = semi + 1;
        if (uint32_t code = CharacterReference(name)) {
            // Code points from 0x10000 become a UTF-16 surrogate pair: 0x1F600 gives 0xD83D then
            // 0xDE00.
            if (code >= 0x10000) {
                out += wchar_t(0xD800 + ((code - 0x10000) >> 10));
                out += wchar_t(0xDC00 + ((code - 0x10000) & 0x3FF));
            } else {
                out += wchar_t(code);
            }
            continue;
        }
        // A name that is neither a reference nor in the table still consumes up to the ';' and
        // leaves a single '&': "&foo;" becomes "&".
        wchar_t replacement = L'&';
        for (const auto& e : kEntities)
            if (name == e.name)
                replacement = e.ch;
        out += replacement;
    }
    return out;
}

int FindNoCase(const char* text, const char* pattern)
{
    // Only ASCII letters are folded, the same way in text and pattern.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    size_t n = std::strlen(text), m = std::strlen(pattern);
    // Empty text gives -1 even for an empty pattern; an empty pattern in other text matches at 0.
    if (n == 0)
        return -1;
    for (size_t i = 0; i + m <= n; ++i) {
        size_t k = 0;
        while (k < m && lower(text[i + k]) == lower(pattern[k]))
            ++k;
        if (k == m)
            return int(i);
    }
    return -1;
}

} // namespace Jorl
