#pragma once
// The player list "List.xml" as the game reads it. The start-up check and
// the profile manager both read it here, so the check passes a list exactly
// when the manager can read it, and both keep the same players.
//
// A list is damaged when it is not what the game writes around its
// players: XML that does not parse, a first element without "cur" and
// "fullscreen" (or not named "list"), an element other than "player" in it,
// no closing "list", or a "cur" that names no player of the list (letter
// case not counted). A damaged list is set aside whole.
//
// A player entry that is odd is never damage of the list: a player without
// a name, or whose "num" is missing, no integer by the engine's rules
// ("1e3", " 5", "+5") or taken, is left out with a line in the log
// (PlayerEntries), and the others stay. A missing "sound" or "music" reads
// as 50, one that is no integer as 0; the flags are true only for "true",
// and "custom_cursors" is true when missing.
#include <string>
#include <vector>

struct PlayerListEntry {
    std::wstring mName; // cut to kMaxPlayerNameLength
    int mNumber = 0;
    int mSound = 50;
    int mMusic = 50;
    bool mExtrasUnlocked = false;
    bool mCustomCursors = true;
};

struct PlayerList {
    // "cur" (cut as names are) and whether "fullscreen" is "false".
    std::wstring mCurrent;
    bool mWindowed = false;
    // The players kept, in list order.
    std::vector<PlayerListEntry> mPlayers;
    // The kept player "cur" names, letter case not counted; when "cur"
    // names a player that was left out, the first kept player, so that the
    // game saves for somebody. -1 for none.
    int mCurrentIndex = -1;
};

enum class PlayerListRead {
    Read,    // the list was read into the PlayerList
    Missing, // nothing is at the path
    Damaged, // it is there, but cannot be read or is damaged
};

// Reads the list at `path`. On Damaged the list's contents are unspecified.
PlayerListRead ReadPlayerList(const std::string& path, PlayerList* list);
