#pragma once
// Which players of the player list "List.xml" are kept. The start-up check
// and the profile manager both apply these rules, so that a player the
// manager would drop never makes the check set the list aside, and the
// check never passes a list the manager then reads differently.
//
// A kept player has a name of 1 to kMaxPlayerNameLength units (a longer one
// is cut there) that no kept player before it has, letter case not counted,
// and a number in 0..kMaxPlayerNumber that no kept player before it has.
#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

inline constexpr size_t kMaxPlayerNameLength = 256;
// Far above what the game makes (one more than the highest, for players
// created one at a time), and far below where the arithmetic wraps.
inline constexpr int kMaxPlayerNumber = 999'999;

// The key two names share when the game takes them for the same player.
std::wstring PlayerNameKey(const std::wstring& name);

// The name as it is kept: cut to kMaxPlayerNameLength units.
std::wstring CapPlayerName(const std::wstring& name);

// The number a "num" value gives: false when it is not an integer by the
// engine's rules; `inRange` tells whether it lies in 0..kMaxPlayerNumber,
// by its true value (no wrapping past 32 bits).
bool ReadPlayerNumber(const std::wstring& text, int* number, bool* inRange);

// Whether two names are one player's (their PlayerNameKey is the same),
// without making the keys.
bool SamePlayerName(const std::wstring& a, const std::wstring& b);

class PlayerEntries {
public:
    // Whether the player (its name already capped, `nameKey` its
    // PlayerNameKey) is kept; when it is not, `why` says so for the log.
    // Kept players' names and numbers are taken. A list of any length costs
    // a look-up a player, and a refusal alone builds its words.
    bool Admit(const std::wstring& name, std::wstring&& nameKey, int number, bool numberInRange, std::string& why);

private:
    std::unordered_set<std::wstring> mNameKeys;
    // Indexed by number (all within 0..kMaxPlayerNumber), grown as needed.
    std::vector<bool> mNumbers;
};
