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
// any length costs a look-up a player and no string beyond the kept name.
class PlayerEntries {
public:
    explicit PlayerEntries(std::vector<PlayerListEntry>* kept) : mKept(*kept) {}

    // Whether the player (its name already capped) is kept; a kept one is
    // moved to the end of the kept players. When it is not, `why` says so
    // for the log.
    bool Admit(PlayerListEntry& player, bool numberInRange, std::string& why);

private:
    bool NameTaken(const std::wstring& name, uint32_t hash) const;
    void AddName(uint32_t hash, size_t place);

    std::vector<PlayerListEntry>& mKept;
    // Open addressing over the kept players' names (PlayerEntries.cpp);
    // the hash of each kept player's name, by place.
    std::vector<uint32_t> mNameSlots;
    std::vector<uint32_t> mHashes;
    // Indexed by number (all within 0..kMaxPlayerNumber), grown as needed.
    std::vector<bool> mNumbers;
};
