#include "game/app/PlayerEntries.h"

#include "engine/util/Format.h"
#include "engine/util/StringUtil.h"

#include <algorithm>

std::wstring PlayerNameKey(const std::wstring& name) { return Jorl::WStringToUpper(name); }

std::wstring CapPlayerName(const std::wstring& name)
{
    return name.size() > kMaxPlayerNameLength ? name.substr(0, kMaxPlayerNameLength) : name;
}

bool ReadPlayerNumber(const std::wstring& text, int* number, bool* inRange)
{
    *inRange = false;
    if (!Jorl::WStringToInt(text, number))
        return false;
    // The engine's reading wraps past 32 bits: the value is taken again,
    // saturating, to tell 4294967296 from 0.
    const bool negative = !text.empty() && text[0] == L'-';
    const bool hex = text.size() > 1 + size_t(negative) && (text[1 + size_t(negative)] | 0x20) == L'x';
    const unsigned base = hex ? 16 : 10;
    unsigned long long value = 0;
    for (size_t i = size_t(negative) + (hex ? 2 : 0); i < text.size(); ++i) {
        const wchar_t c = text[i];
        const unsigned digit = c <= L'9' ? unsigned(c - L'0') : unsigned((c | 0x20) - L'a' + 10);
        value = std::min<unsigned long long>(value * base + digit, 1ULL << 40);
    }
    *inRange = (!negative || value == 0) && value <= (unsigned long long)kMaxPlayerNumber;
    return true;
}

bool PlayerEntries::Admit(const std::wstring& name, int number, bool numberInRange, std::string& why)
{
    const std::string shown = Jorl::WStringToUtf8(name.substr(0, 40));
    if (name.empty())
        why = "a player without a name";
    else if (!numberInRange)
        why = Jorl::FormatString("player \"%s\": its number lies outside 0 to %d", shown.c_str(), kMaxPlayerNumber);
    else if (mNameKeys.count(PlayerNameKey(name)))
        why = "player \"" + shown + "\": the name is taken by a player before it (letter case not counted)";
    else if (mNumbers.count(number))
        why = Jorl::FormatString("player \"%s\": number %d is taken by a player before it", shown.c_str(), number);
    else {
        mNameKeys.insert(PlayerNameKey(name));
        mNumbers.insert(number);
        return true;
    }
    return false;
}
