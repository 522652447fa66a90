#pragma once
// Names a player may type: markup characters, accents, Cyrillic, CJK, a
// character beyond U+FFFF (as a pair of units) and control characters.
#include <string>

namespace JorlTest {

inline const std::wstring kHostileNames[] = {
    L"Anna \"the quick\" O'Brien",
    L"<b>&amp;</b> & <",
    L"\x00C9lo\x00EFse \x00D8rsted",
    L"\x0410\x043D\x043D\x0430",
    L"\x82B1\x5B50",
    L"\xD83D\xDE00 smile",
    L"tab\there\nnew line  two spaces \x01",
    L"",
};

} // namespace JorlTest
