#include "game/app/PlayerEntries.h"

#include "engine/util/Fnv1a.h"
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
    Jorl::Fnv1a32 hash;
    for (wchar_t c : name)
        hash.AddUnit(uint16_t(KeyUnit(c)));
    return hash.Value();
}

// A slot holds the top bits of the name's hash above the kept player's
// place + 1 (0 for a free slot): a probe passes other names without
// reading them, and the table is small enough to stay in the cache.
constexpr int kPlaceBits = 20;
static_assert(kMaxPlayerNumber + 1 < (1 << kPlaceBits), "every kept player has a number of its own");
constexpr uint32_t kPlaceMask = (1u << kPlaceBits) - 1;

inline uint32_t Tag(uint32_t hash) { return hash & ~kPlaceMask; }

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
        const uint32_t slot = mNameSlots[i];
        if (slot == 0)
            return false;
        if ((slot & ~kPlaceMask) == Tag(hash)) {
            const size_t place = (slot & kPlaceMask) - 1;
            if (mHashes[place] == hash && SamePlayerName(mKept[place].mName, name))
                return true;
        }
    }
}

void PlayerEntries::AddName(uint32_t hash, size_t place)
{
    mHashes.push_back(hash);
    // At most half full, so that a probe ends soon.
    if (2 * mHashes.size() > mNameSlots.size()) {
        std::vector<uint32_t> old(std::max<size_t>(16, 2 * mNameSlots.size()), 0);
        old.swap(mNameSlots);
        const size_t mask = mNameSlots.size() - 1;
        for (uint32_t slot : old) {
            if (slot == 0)
                continue;
            size_t i = mHashes[(slot & kPlaceMask) - 1] & mask;
            while (mNameSlots[i] != 0)
                i = (i + 1) & mask;
            mNameSlots[i] = slot;
        }
    }
    const size_t mask = mNameSlots.size() - 1;
    size_t i = hash & mask;
    while (mNameSlots[i] != 0)
        i = (i + 1) & mask;
    mNameSlots[i] = Tag(hash) | uint32_t(place + 1);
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
