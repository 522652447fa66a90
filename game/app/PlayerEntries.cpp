#include "game/app/PlayerEntries.h"

#include "engine/util/Format.h"
#include "engine/util/StringUtil.h"
#include "game/app/PlayerList.h"

#include <algorithm>

namespace {

// The mapping of PlayerNameKey, one unit at a time.
inline wchar_t KeyUnit(wchar_t c) { return c >= L'a' && c <= L'z' ? wchar_t(c - L'a' + L'A') : c; }

// The hash of the name's key, without making it.
uint32_t NameKeyHash(const std::wstring& name)
{
    uint32_t hash = 2166136261u;
    for (wchar_t c : name) {
        hash ^= uint32_t(KeyUnit(c));
        hash *= 16777619u;
    }
    return hash;
}

} // namespace

std::wstring PlayerNameKey(const std::wstring& name) { return Jorl::WStringToUpper(name); }

bool SamePlayerName(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (KeyUnit(a[i]) != KeyUnit(b[i]))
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

bool PlayerEntries::NameTaken(const std::wstring& name, uint32_t hash) const
{
    if (mNameSlots.empty())
        return false;
    const size_t mask = mNameSlots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const uint64_t slot = mNameSlots[i];
        if (slot == 0)
            return false;
        if (uint32_t(slot >> 32) == hash && SamePlayerName(mKept[size_t(uint32_t(slot)) - 1].mName, name))
            return true;
    }
}

void PlayerEntries::AddName(uint32_t hash, size_t position)
{
    // At most half full, so that a probe ends soon.
    if (2 * mKept.size() > mNameSlots.size()) {
        size_t size = 16;
        while (size < 4 * mKept.size())
            size *= 2;
        std::vector<uint64_t> old(size, 0);
        old.swap(mNameSlots);
        const size_t mask = mNameSlots.size() - 1;
        for (uint64_t slot : old) {
            if (slot == 0)
                continue;
            size_t i = size_t(slot >> 32) & mask;
            while (mNameSlots[i] != 0)
                i = (i + 1) & mask;
            mNameSlots[i] = slot;
        }
    }
    const size_t mask = mNameSlots.size() - 1;
    size_t i = hash & mask;
    while (mNameSlots[i] != 0)
        i = (i + 1) & mask;
    mNameSlots[i] = uint64_t(hash) << 32 | uint64_t(position + 1);
}

bool PlayerEntries::Admit(PlayerListEntry& player, bool numberInRange, std::string& why)
{
    const std::wstring& name = player.mName;
    const int number = player.mNumber;
    auto shown = [&] { return Jorl::WStringToUtf8(name.substr(0, 40)); };
    const size_t slot = size_t(number);
    const uint32_t hash = NameKeyHash(name);
    if (name.empty()) {
        why = "a player without a name";
    } else if (!numberInRange || number < 0 || number > kMaxPlayerNumber) {
        why = Jorl::FormatString("player \"%s\": its number lies outside 0 to %d", shown().c_str(), kMaxPlayerNumber);
    } else if (NameTaken(name, hash)) {
        why = "player \"" + shown() + "\": the name is taken by a player before it (letter case not counted)";
    } else if (slot < mNumbers.size() && mNumbers[slot]) {
        why = Jorl::FormatString("player \"%s\": number %d is taken by a player before it", shown().c_str(), number);
    } else {
        if (slot >= mNumbers.size())
            mNumbers.resize(std::min(std::max(slot + 1, 2 * mNumbers.size()), size_t(kMaxPlayerNumber) + 1));
        mNumbers[slot] = true;
        mKept.push_back(std::move(player));
        AddName(hash, mKept.size() - 1);
        return true;
    }
    return false;
}
