#include "game/app/PlayerEntries.h"

#include "engine/util/Fnv1a.h"
#include "engine/util/Format.h"
#include "engine/util/StringUtil.h"
#include "game/app/PlayerList.h"

#include <algorithm>
#include <bit>
#include <random>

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

// A slot stands for one hash: it holds the top bits of the hash above the
// place + 1 of the first kept player whose name has it (0 for a free slot):
// a probe passes other names without reading them, and the table is small
// enough to stay in the cache.
constexpr int kPlaceBits = 20;
static_assert(kMaxPlayerNumber + 1 < (1 << kPlaceBits), "every kept player has a number of its own");
constexpr uint32_t kPlaceMask = (1u << kPlaceBits) - 1;

inline uint32_t Tag(uint32_t hash) { return hash & ~kPlaceMask; }

// Names of one hash compared in turn before they are kept in order.
constexpr size_t kFewOfOneHash = 8;
constexpr uint32_t kCrowded = UINT32_MAX;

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

PlayerEntries::PlayerEntries(std::vector<PlayerListEntry>* kept)
    : mKept(*kept), mCrowded(KeyOrder{this}), mSpread(uint32_t(std::random_device{}()) | 1u)
{
}

PlayerEntries::KeyOrder::Name PlayerEntries::KeyOrder::Of(uint32_t place) const
{
    return {mOwner->mHashes[place], &mOwner->mKept[place].mName};
}

bool PlayerEntries::KeyOrder::Less(const Name& a, const Name& b) const
{
    if (a.mHash != b.mHash)
        return a.mHash < b.mHash;
    ++mOwner->mWork.mComparisons;
    const std::wstring &x = *a.mName, &y = *b.mName;
    for (size_t i = 0; i < x.size() && i < y.size(); ++i)
        if (KeyUnit(x[i]) != KeyUnit(y[i]))
            return KeyUnit(x[i]) < KeyUnit(y[i]);
    return x.size() < y.size();
}

size_t PlayerEntries::SlotOf(uint32_t hash) const
{
    // The top bits of the product: every bit of the hash moves them.
    return size_t(uint32_t(hash * mSpread) >> (32 - std::countr_zero(mNameSlots.size())));
}

int64_t PlayerEntries::FirstOfHash(uint32_t hash) const
{
    if (mNameSlots.empty())
        return -1;
    const size_t mask = mNameSlots.size() - 1;
    for (size_t i = SlotOf(hash);; i = (i + 1) & mask) {
        ++mWork.mSlots;
        const uint32_t slot = mNameSlots[i];
        if (slot == 0)
            return -1;
        if ((slot & ~kPlaceMask) == Tag(hash)) {
            const size_t place = (slot & kPlaceMask) - 1;
            if (mHashes[place] == hash)
                return int64_t(place);
        }
    }
}

bool PlayerEntries::NameTaken(const std::wstring& name, uint32_t hash) const
{
    const int64_t first = FirstOfHash(hash);
    if (first < 0)
        return false;
    if (mSameHash[size_t(first)] == kCrowded)
        return mCrowded.count(KeyOrder::Name{hash, &name}) != 0;
    for (uint32_t next = uint32_t(first) + 1; next != 0; next = mSameHash[next - 1]) {
        ++mWork.mComparisons;
        if (SamePlayerName(mKept[next - 1].mName, name))
            return true;
    }
    return false;
}

void PlayerEntries::Grow()
{
    // At most half full, so that a probe ends soon.
    std::vector<uint32_t> old(std::max<size_t>(16, 2 * mNameSlots.size()), 0);
    old.swap(mNameSlots);
    const size_t mask = mNameSlots.size() - 1;
    for (uint32_t slot : old) {
        if (slot == 0)
            continue;
        size_t i = SlotOf(mHashes[(slot & kPlaceMask) - 1]);
        while (mNameSlots[i] != 0)
            i = (i + 1) & mask;
        mNameSlots[i] = slot;
    }
}

void PlayerEntries::AddName(uint32_t hash, size_t place)
{
    mHashes.push_back(hash);
    mSameHash.push_back(0);
    const int64_t found = FirstOfHash(hash);
    if (found < 0) {
        if (2 * (mDistinctHashes + 1) > mNameSlots.size())
            Grow();
        ++mDistinctHashes;
        const size_t mask = mNameSlots.size() - 1;
        size_t i = SlotOf(hash);
        while (mNameSlots[i] != 0)
            i = (i + 1) & mask;
        mNameSlots[i] = Tag(hash) | uint32_t(place + 1);
        return;
    }
    const size_t first = size_t(found);
    if (mSameHash[first] == kCrowded) {
        mCrowded.insert(uint32_t(place));
        return;
    }
    // A few names of one hash are compared in turn; past that they are kept
    // in order (a list can be made of names that all share one hash).
    size_t length = 0;
    for (uint32_t next = uint32_t(first) + 1; next != 0; next = mSameHash[next - 1])
        ++length;
    if (length < kFewOfOneHash) {
        mSameHash[place] = mSameHash[first];
        mSameHash[first] = uint32_t(place + 1);
        return;
    }
    for (uint32_t next = uint32_t(first) + 1; next != 0;) {
        const uint32_t after = mSameHash[next - 1];
        mSameHash[next - 1] = 0;
        mCrowded.insert(next - 1);
        next = after;
    }
    mSameHash[first] = kCrowded;
    mCrowded.insert(uint32_t(place));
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
