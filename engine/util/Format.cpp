/*
 * Implements the printf-style formatters for narrow and wide strings. FormatInto parses each
 * conversion into a Spec itself. Integers, floats and pointers go through CFormat, which rebuilds
 * a plain C specifier and calls snprintf. Strings and characters are copied directly by PutString
 * and the character case. Every character passes through Output, which silently stops the result
 * at kMaxFormattedLength.
 */
#include "engine/util/Format.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <type_traits>
#include <cstdio>
#include <cwchar>

namespace Jorl {
namespace {

// Appends characters to a string that never grows past the cap.
template <typename Ch>
class Output {
public:
    explicit Output(std::basic_string<Ch>& s) : s_(s) {}
    // Characters past the cap are dropped, so an over-long result is cut short rather than
    // failing.
    void Put(uint32_t c)
    {
        if (s_.size() < kMaxFormattedLength)
            s_.push_back(Ch(c));
    }
    void Repeat(uint32_t c, int n)
    {
        for (int i = 0; i < n; ++i)
            Put(c);
    }
    void PutNarrow(const char* p, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            Put(static_cast<unsigned char>(p[i]));
    }

private:
    std::basic_string<Ch>& s_;
};

// Widths and precisions beyond the output cap cannot change the result.
constexpr int kMaxField = int(kMaxFormattedLength);

// One parsed conversion: flags, width, a precision of -1 meaning none, and the length modifier
// reduced to a few kinds.
struct Spec {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    int width = 0;
    int precision = -1;
    enum Len { None, Char, Short, Long, LongLong, Size, Wide, Narrow } len = None;
};

// Formats one number with the C library into a narrow buffer of any size.
template <typename T>
std::string CFormat(const Spec& sp, char conv, const char* lengthMod, T value)
{
    // The format is rebuilt as "%" + flags + "*.*" + length + conversion, at most 13 characters.
    // Width and precision therefore always travel as arguments: "%05.2f" becomes "%0*.*f" with 5
    // and 2.
    char spec[32];
    int n = 0;
    spec[n++] = '%';
    if (sp.left) spec[n++] = '-';
    if (sp.plus) spec[n++] = '+';
    if (sp.space) spec[n++] = ' ';
    if (sp.alt) spec[n++] = '#';
    if (sp.zero) spec[n++] = '0';
    spec[n++] = '*';
    spec[n++] = '.';
    spec[n++] = '*';
    for (const char* l = lengthMod; *l; ++l)
        spec[n++] = *l;
    spec[n++] = conv;
    spec[n] = 0;
    // A missing precision is passed as -1, which printf treats as absent.
    int len = std::snprintf(nullptr, 0, spec, sp.width, sp.precision, value);
    if (len <= 0)
        return std::string();
    // One extra byte holds the terminator snprintf writes; the resize then drops it.
    std::string out(size_t(len) + 1, '\0');
    std::snprintf(out.data(), out.size(), spec, sp.width, sp.precision, value);
    out.resize(size_t(len));
    return out;
}

template <typename Ch, typename Src>
void PutString(Output<Ch>& out, const Spec& sp, const Src* str)
{
    static const char kNull[] = "(null)";
    size_t n = 0;
    if (str) {
        // With a precision the scan stops after that many characters, so the text need not be
        // terminated within them.
        while (str[n] && (sp.precision < 0 || n < size_t(sp.precision)))
            ++n;
    } else {
        // A null pointer prints "(null)", cut to the precision: "%.3s" gives "(nu".
        n = sp.precision < 0 ? 6 : std::min<size_t>(6, size_t(sp.precision));
    }
    // Padding is always spaces; the zero flag does not apply to strings.
    int pad = sp.width > int(n) ? sp.width - int(n) : 0;
    if (!sp.left)
        out.Repeat(' ', pad);
    for (size_t i = 0; i < n; ++i) {
        // Going through the unsigned type keeps narrow bytes above 127 as 128 to 255 instead of
        // negative values.
        uint32_t c = str ? uint32_t(std::make_unsigned_t<Src>(str[i])) : uint32_t(kNull[i]);
        // A wide character that a narrow output cannot hold shows as '?'.
        if (sizeof(Ch) == 1 && c > 255)
            c = '?';
        out.Put(c);
    }
    if (sp.left)
        out.Repeat(' ', pad);
}

template <typename Ch>
void FormatInto(std::basic_string<Ch>& result, const Ch* fmt, va_list ap)
{
    // Decides what plain %s and %c mean below: text of the format's own width.
    constexpr bool kWideFormat = sizeof(Ch) != 1;
    Output<Ch> out(result);
    // A null format gives an empty result.
    if (!fmt)
        return;
    while (*fmt) {
        if (*fmt != '%') {
            out.Put(uint32_t(std::make_unsigned_t<Ch>(*fmt++)));
            continue;
        }
        // The start is kept so that unknown or cut-off conversions can be copied out as written.
        const Ch* start = fmt++;
        Spec sp;
        for (;; ++fmt) {
            if (*fmt == '-') sp.left = true;
            else if (*fmt == '+') sp.plus = true;
            else if (*fmt == ' ') sp.space = true;
            else if (*fmt == '#') sp.alt = true;
            else if (*fmt == '0') sp.zero = true;
            else break;
        }
        if (*fmt == '*') {
            sp.width = va_arg(ap, int);
            // A negative '*' width means left-justify with its magnitude, as in C. INT32_MIN has
            // no positive form, so it becomes 0.
            if (sp.width < 0) {
                sp.left = true;
                sp.width = sp.width == INT32_MIN ? 0 : -sp.width;
            }
            sp.width = std::min(sp.width, kMaxField);
            ++fmt;
        } else {
            while (*fmt >= '0' && *fmt <= '9') {
                // Clamping at each digit keeps long digit runs from overflowing int:
                // "%99999999999d" stops at kMaxField.
                sp.width = std::min(sp.width * 10 + int(*fmt - '0'), kMaxField);
                ++fmt;
            }
        }
        if (*fmt == '.') {
            ++fmt;
            // A '.' with no digits means precision 0; a negative '*' precision counts as none.
            sp.precision = 0;
            if (*fmt == '*') {
                sp.precision = va_arg(ap, int);
                if (sp.precision < 0)
                    sp.precision = -1;
                sp.precision = std::min(sp.precision, kMaxField);
                ++fmt;
            } else {
                while (*fmt >= '0' && *fmt <= '9') {
                    sp.precision = std::min(sp.precision * 10 + int(*fmt - '0'), kMaxField);
                    ++fmt;
                }
            }
        }
        // Length modifiers, including the ones the data's formats were written with.
        if (*fmt == 'h') {
            ++fmt;
            sp.len = Spec::Short;
            if (*fmt == 'h') {
                ++fmt;
                sp.len = Spec::Char;
            }
        } else if (*fmt == 'l') {
            ++fmt;
            sp.len = Spec::Long;
            if (*fmt == 'l') {
                ++fmt;
                sp.len = Spec::LongLong;
            }
        } else if (*fmt == 'L' || *fmt == 'q') {
            ++fmt;
            sp.len = Spec::LongLong;
        } else if (*fmt == 'I') {
            ++fmt;
            // "I64" and "I32" pick 64- and 32-bit sizes; a bare 'I' means a size-sized argument.
            if (fmt[0] == '6' && fmt[1] == '4') {
                fmt += 2;
                sp.len = Spec::LongLong;
            } else if (fmt[0] == '3' && fmt[1] == '2') {
                fmt += 2;
                sp.len = Spec::Long;
            } else {
                sp.len = Spec::Size;
            }
        } else if (*fmt == 'z' || *fmt == 'j' || *fmt == 't') {
            ++fmt;
            sp.len = Spec::Size;
        } else if (*fmt == 'w') {
            ++fmt;
            sp.len = Spec::Wide;
        }

        Ch conv = *fmt;
        // The format ended inside a conversion: "50%" comes out as "50%".
        if (!conv) {
            // A lone '%' at the end is written as it stands.
            for (const Ch* p = start; *p; ++p)
                out.Put(uint32_t(std::make_unsigned_t<Ch>(*p)));
            break;
        }
        ++fmt;
        switch (conv) {
        case 'd':
        case 'i': {
            std::string s;
            // Short and char arguments arrive promoted to int and are truncated here, so "%hhd" of
            // 300 prints 44.
            if (sp.len == Spec::LongLong || sp.len == Spec::Size)
                s = CFormat(sp, 'd', "ll", (long long)va_arg(ap, long long));
            else if (sp.len == Spec::Short)
                s = CFormat(sp, 'd', "", int(short(va_arg(ap, int))));
            else if (sp.len == Spec::Char)
                s = CFormat(sp, 'd', "", int((signed char)(va_arg(ap, int))));
            else
                s = CFormat(sp, 'd', "", int(va_arg(ap, int)));
            out.PutNarrow(s.data(), s.size());
            break;
        }
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            std::string s;
            char c = char(conv);
            if (sp.len == Spec::LongLong || sp.len == Spec::Size)
                s = CFormat(sp, c, "ll", (unsigned long long)va_arg(ap, unsigned long long));
            else if (sp.len == Spec::Short)
                s = CFormat(sp, c, "", unsigned((unsigned short)va_arg(ap, unsigned)));
            else if (sp.len == Spec::Char)
                s = CFormat(sp, c, "", unsigned((unsigned char)va_arg(ap, unsigned)));
            else
                s = CFormat(sp, c, "", unsigned(va_arg(ap, unsigned)));
            out.PutNarrow(s.data(), s.size());
            break;
        }
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A': {
            // Float arguments are always read as double, since varargs promote float to double;
            // any length modifier is ignored.
            std::string s = CFormat(sp, char(conv), "", va_arg(ap, double));
            out.PutNarrow(s.data(), s.size());
            break;
        }
        case 'p': {
            // Pointers ignore the caller's flags and width, and always print 16 upper-case hex
            // digits, zero padded: 0x1234 gives "0000000000001234".
            Spec ps;
            ps.width = 16;
            ps.zero = true;
            std::string s = CFormat(ps, 'X', "ll", (unsigned long long)(uintptr_t)va_arg(ap, void*));
            out.PutNarrow(s.data(), s.size());
            break;
        }
        case 'c':
        case 'C': {
            // In a wide format %c is wide unless 'h' is given, and %C is narrow. In a narrow
            // format %C, 'l' or 'w' make it wide. The argument is masked to 16 or 8 bits to match.
            bool wideArg = kWideFormat ? (conv == 'c' && sp.len != Spec::Short)
                                       : (conv == 'C' || sp.len == Spec::Long || sp.len == Spec::Wide);
            uint32_t c = uint32_t(va_arg(ap, int));
            c = wideArg ? (c & 0xFFFF) : (c & 0xFF);
            if (sizeof(Ch) == 1 && c > 255)
                c = '?';
            // The character takes one column; the rest of the width is spaces on the chosen side.
            int pad = sp.width > 1 ? sp.width - 1 : 0;
            if (!sp.left)
                out.Repeat(' ', pad);
            out.Put(c);
            if (sp.left)
                out.Repeat(' ', pad);
            break;
        }
        case 's':
        case 'S': {
            // Follows the same wide and narrow choice as %c, and reads the pointer of that type.
            bool wideArg = kWideFormat ? (conv == 's' && sp.len != Spec::Short)
                                       : (conv == 'S' || sp.len == Spec::Long || sp.len == Spec::Wide);
            if (wideArg)
                PutString(out, sp, va_arg(ap, const wchar_t*));
            else
                PutString(out, sp, va_arg(ap, const char*));
            break;
        }
        case 'n':
            // Writing through a caller's pointer from a format is never wanted.
            (void)va_arg(ap, void*);
            break;
        case '%':
            out.Put('%');
            break;
        // No argument is consumed here, so the conversions after it still line up with their
        // arguments: "%k" stays "%k".
        default:
            // Unknown conversions are written as they stand.
            for (const Ch* p = start; p != fmt; ++p)
                out.Put(uint32_t(std::make_unsigned_t<Ch>(*p)));
            break;
        }
    }
}

} // namespace

std::string VFormatString(const char* format, va_list args)
{
    std::string result;
    va_list ap;
    // FormatInto consumes a copy, so the caller's list is not advanced.
    va_copy(ap, args);
    FormatInto(result, format, ap);
    va_end(ap);
    return result;
}

std::wstring VFormatWString(const wchar_t* format, va_list args)
{
    std::wstring result;
    va_list ap;
    // Same copying as the narrow form, over wide characters.
    va_copy(ap, args);
    FormatInto(result, format, ap);
    va_end(ap);
    return result;
}

std::string FormatString(const char* format, ...)
{
    va_list ap;
    // Variadic wrapper: gathers the arguments and hands them to the va_list form.
    va_start(ap, format);
    std::string s = VFormatString(format, ap);
    va_end(ap);
    return s;
}

std::wstring FormatWString(const wchar_t* format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::wstring s = VFormatWString(format, ap);
    va_end(ap);
    return s;
}

} // namespace Jorl
