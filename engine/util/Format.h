#pragma once
// printf-style formatting into narrow and wide strings, with the same rules
// in both: in a wide format %s takes a wide string and %S (or %hs) a narrow
// one; in a narrow format %s takes a narrow string and %S (or %ls) a wide
// one. %c and %C follow the same pattern. An 'l' on an integer means 32 bits
// and 'll' or 'I64' 64 bits, so the data's formats keep their meaning.
// Output longer than kMaxFormattedLength characters is cut there.
#include <cstdarg>
#include <cstddef>
#include <string>

namespace Jorl {

inline constexpr size_t kMaxFormattedLength = 1'310'720;

std::string FormatString(const char* format, ...);
std::string VFormatString(const char* format, va_list args);
std::wstring FormatWString(const wchar_t* format, ...);
std::wstring VFormatWString(const wchar_t* format, va_list args);

} // namespace Jorl
