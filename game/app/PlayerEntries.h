#pragma once
// Which players of the player list "List.xml" are kept. The start-up check
// and the profile manager both read the list by this rule (PlayerList), so
// that a player the manager would drop never makes the check set the list
// aside, and the check never passes a list the manager then reads
// differently.
//
// A kept player has a name of 1 to kMaxPlayerNameLength units (a longer one
// is cut there) that no kept player before it has, letter case not counted,
// and a number in 0..kMaxPlayerNumber that no kept player before it has.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct PlayerListEntry;

inline constexpr size_t kMaxPlayerNameLength = 256;
// Far above what the game makes (one more than the highest, for players
// created one at a time), and far below where the arithmetic wraps.
inline constexpr int kMaxPlayerNumber = 999'999;

// The key two names share when the game takes them for the same player.
std::wstring PlayerNameKey(const std::wstring& name);

// Whether two names are one player's (their PlayerNameKey is the same),
// without making the keys.
bool SamePlayerName(const std::wstring& a, const std::wstring& b);

// The name as it is kept: cut to kMaxPlayerNameLength units.
std::wstring CapPlayerName(const std::wstring& name);

// The number a "num" value gives: false when it is not an integer by the
// engine's rules; `inRange` tells whether it lies in 0..kMaxPlayerNumber,
// by its true value (no wrapping past 32 bits).
bool ReadPlayerNumber(const std::wstring& text, int* number, bool* inRange);

// The players kept so far, and the names and numbers they take. A list of
// any length costs a look-up a player and no string beyond the kept name;
// a list whose names were chosen to share hashes costs no more than a
// logarithm a player.
class PlayerEntries {
public:
    explicit PlayerEntries(std::vector<PlayerListEntry>* kept);
    PlayerEntries(const PlayerEntries&) = delete;
    PlayerEntries& operator=(const PlayerEntries&) = delete;

    // Whether the player (its name already capped) is kept; a kept one is
    // moved to the end of the kept players. When it is not, `why` says so
    // for the log.
    bool Admit(PlayerListEntry& player, bool numberInRange, std::string& why);

    // The work the look-ups of names have done so far: the table's slots
    // read and the names compared with another.
    struct Work {
        size_t mSlots = 0;
        size_t mComparisons = 0;
    };
    Work DoneSoFar() const { return mWork; }

private:
    // Names compared by their keys: the hash first, then the keys' units.
    struct KeyOrder {
        using is_transparent = void;
        struct Name {
            uint32_t mHash;
            const std::wstring* mName;
        };
        const PlayerEntries* mOwner;
        Name Of(uint32_t place) const;
        Name Of(const Name& name) const { return name; }
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const
        {
            return Less(Of(a), Of(b));
        }
        bool Less(const Name& a, const Name& b) const;
    };

    // The place of the first kept player whose name has that hash; -1 for
    // none.
    int64_t FirstOfHash(uint32_t hash) const;
    bool NameTaken(const std::wstring& name, uint32_t hash) const;
    void AddName(uint32_t hash, size_t place);
    void Grow();
    size_t SlotOf(uint32_t hash) const;

    std::vector<PlayerListEntry>& mKept;
    // Open addressing over the hashes of the kept players' names, one slot
    // a hash (PlayerEntries.cpp); the hash of each kept player's name, by
    // place.
    std::vector<uint32_t> mNameSlots;
    std::vector<uint32_t> mHashes;
    size_t mDistinctHashes = 0;
    // By place: the next kept player (place + 1) whose name has the same
    // hash, 0 for none; kCrowded on the first of a hash that many names
    // share, whose names are all in mCrowded instead.
    std::vector<uint32_t> mSameHash;
    std::set<uint32_t, KeyOrder> mCrowded;
    // Odd, drawn for each list: where a hash lands in the table is not
    // known to whoever wrote the list, so names cannot be chosen to pile up
    // in one run of slots.
    uint32_t mSpread;
    mutable Work mWork;
    // Indexed by number (all within 0..kMaxPlayerNumber), grown as needed.
    std::vector<bool> mNumbers;
};
