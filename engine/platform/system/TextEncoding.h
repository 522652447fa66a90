#pragma once
// UTF-8 where text meets the system (titles, boxes, clipboard, typed text),
// UTF-16 code units inside the engine's wide strings.
#include <string>
#include <string_view>

namespace Jorl::Platform {

// Code units to UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::wstring_view units);
// UTF-8 to code units (characters above U+FFFF as surrogate pairs); every
// malformed sequence becomes one U+FFFD.
std::wstring Utf8ToUtf16(std::string_view utf8);

} // namespace Jorl::Platform
