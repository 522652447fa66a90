/*
 * Converts text between the engine's wide strings, read as UTF-16 code units, and UTF-8. Two
 * helpers each append one code point in one encoding, and the two public functions decode the
 * other encoding and feed them. Lone surrogates and malformed UTF-8 become U+FFFD instead of
 * stopping the conversion.
 */
#include "engine/platform/system/TextEncoding.h"

#include <cstdint>

namespace Jorl::Platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The caller passes a code point no greater than 0x10FFFF, and the branch picks a 1- to 4-byte
// form. For example, U+00E9 becomes 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Code points above U+FFFF are split into a pair. For example, U+1F600 minus 0x10000 is 0xF600,
// whose top 10 bits give 0xD800+0x3D = 0xD83D and whose low 10 bits give 0xDC00+0x200 = 0xDE00.
void AppendUtf16(std::wstring& out, char32_t c)
{
    if (c < 0x10000) {
        out += wchar_t(c);
    } else {
        c -= 0x10000;
        out += wchar_t(0xD800 + (c >> 10));
        out += wchar_t(0xDC00 + (c & 0x3FF));
    }
}

} // namespace

std::string Utf16ToUtf8(std::wstring_view units)
{
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        // Only the low 16 bits of each wchar_t are kept, so a wider wchar_t is read as one UTF-16
        // code unit.
        char32_t u = char32_t(units[i]) & 0xFFFF;
        // A high surrogate joins with a following low one. For example, 0xD83D 0xDE00 gives
        // 0x10000 + (0x3D<<10) + 0x200 = 0x1F600, and both units are consumed.
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size()) {
            char32_t low = char32_t(units[i + 1]) & 0xFFFF;
            if (low >= 0xDC00 && low < 0xE000) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        // A high surrogate at the end or without its low partner, and any lone low surrogate, each
        // become one U+FFFD.
        if (u >= 0xD800 && u < 0xE000)
            u = kReplacement;
        AppendUtf8(out, u);
    }
    return out;
}

std::wstring Utf8ToUtf16(std::string_view utf8)
{
    std::wstring out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        uint8_t b = uint8_t(utf8[i]);
        int extra;
        char32_t c;
        char32_t minimum;
        // The lead byte sets how many continuation bytes follow, the payload bits it carries, and
        // the smallest code point that length may encode.
        if (b < 0x80) {
            out += wchar_t(b);
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1, c = b & 0x1F, minimum = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, c = b & 0x0F, minimum = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, c = b & 0x07, minimum = 0x10000;
        } else {
            // A stray continuation byte (0x80–0xBF) or a byte 0xF8 and up gives one U+FFFD per
            // byte.
            out += wchar_t(kReplacement);
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < extra; ++k, ++j) {
            if (j >= utf8.size() || (uint8_t(utf8[j]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (uint8_t(utf8[j]) & 0x3F);
        }
        // Overlong forms (C0 80 decodes to 0, below 0x80), values past 0x10FFFF and encoded
        // surrogates (ED A0 80 is 0xD800) are all rejected.
        if (!ok || c < minimum || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
            out += wchar_t(kReplacement);
            // When a continuation byte is missing, j is left on the byte that broke the sequence,
            // so that byte is read again as a lead byte. For example, E2 41 gives U+FFFD and then
            // 'A'.
            i = j; // a broken sequence is dropped up to the byte that broke it
            continue;
        }
        AppendUtf16(out, c);
        i = j;
    }
    return out;
}

} // namespace Jorl::Platform
