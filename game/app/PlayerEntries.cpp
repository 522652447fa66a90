#include "game/app/PlayerEntries.h"

#include "engine/util/Format.h"
#include "engine/util/StringUtil.h"

#include <algorithm>

std::wstring PlayerNameKey(const std::wstring& name) { return Jorl::WStringToUpper(name); }

bool SamePlayerName(const std::wstring& a, const std::wstring& b)
{
    // The key's mapping, a character at a time.
    auto upper = [](wchar_t c) { return c >= L'a' && c <= L'z' ? wchar_t(c - L'a' + L'A') : c; };
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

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

bool PlayerEntries::Admit(const std::wstring& name, std::wstring&& nameKey, int number, bool numberInRange,
                          std::string& why)
{
    auto shown = [&] { return Jorl::WStringToUtf8(name.substr(0, 40)); };
    const size_t slot = size_t(number);
    if (name.empty()) {
        why = "a player without a name";
    } else if (!numberInRange || number < 0 || number > kMaxPlayerNumber) {
        why = Jorl::FormatString("player \"%s\": its number lies outside 0 to %d", shown().c_str(), kMaxPlayerNumber);
    } else if (mNameKeys.count(nameKey)) {
        why = "player \"" + shown() + "\": the name is taken by a player before it (letter case not counted)";
    } else if (slot < mNumbers.size() && mNumbers[slot]) {
        why = Jorl::FormatString("player \"%s\": number %d is taken by a player before it", shown().c_str(), number);
    } else {
        mNameKeys.insert(std::move(nameKey));
        if (slot >= mNumbers.size())
            mNumbers.resize(std::min(std::max(slot + 1, 2 * mNumbers.size()), size_t(kMaxPlayerNumber) + 1));
        mNumbers[slot] = true;
        return true;
    }
    return false;
}
