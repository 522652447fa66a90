#pragma once
#include "game/app/PlayerList.h"

#include <string>
// The start-up check of the player list "List.xml" and the save files
// "SaveFile_<n>.xml" in the application-data folder: the list must read
// by the game's one rule (PlayerList), each save file must have the element
// structure and attributes the game writes.

// True when there is no player list, or when the list and every save file
// of its players pass. Otherwise false, and what failed is moved into the
// "damaged" sub-folder of the application-data folder (nothing is
// deleted). Wherever a damaged file is found, its backup "<name>.bak", when
// sound, takes its place; a backup that is not sound goes aside too, so
// that no later save replaces it.
// - a damaged list without a sound backup goes alone, and the game then
//   starts as on its first run; of the save files beside it (backups
//   included), whose owners are no longer known, only the damaged ones go
//   aside: a sound one stays, its number never given to a new player;
// - a damaged save file of a listed player goes alone: the player stays
//   listed, and the files of the other players stay where they are.
// A damaged file that cannot be set aside (the "damaged" name is taken by
// a file, say) stays, and so does its sound backup, which the game then
// reads in its place (Recovery::FromBackup).
// A listed player without a save file is no damage: the profile manager
// gives that player a new game when the player is chosen. Players the list
// leaves out (PlayerList) are no damage either.
// The save files present are found in one listing of the folder: a long
// list of players costs no look-up for a player who has none.
//
// The list as the check read it, for the profile manager (which then need
// not read it again): `checked`, when given, holds it with mRead == Read.
struct CheckedPlayerList {
    PlayerListRead mRead = PlayerListRead::Missing;
    PlayerList mList;
    // Read from "List.xml.bak", the damaged list staying in place
    // (Recovery::FromBackup).
    bool mFromBackup = false;
};
bool CheckProfilesAndSaves(CheckedPlayerList* checked = nullptr);

// Removes from the application-data folder what saves cut short by a kill
// left: the writer's unfinished copies of the list and of the save files
// (AtomicFile), and nothing else. A copy a player made beside a file stays,
// and so do the "<file>.XXXXXX" leftovers of earlier versions, which
// nothing tells from such a copy. Only the copy of the game that holds the
// single-instance lock calls it: another copy's save in progress would go.
// Answers how many were removed.
int RemoveUnfinishedSaves();

// True when the save file of that player number passes.
bool CheckSaveFile(int number);
// The same for the save file at that path (a backup, for one).
bool CheckSaveFileAt(const std::string& path);

// How a damaged or missing file of the application-data folder is taken
// back from its backup "<name>.bak".
enum class Recovery {
    // The damaged file went aside and the sound backup took its place: the
    // file reads again.
    Restored,
    // The damaged file could not be set aside and stays; its backup is
    // sound and stays too. The game reads the backup and never writes it;
    // the damaged file is no backup for the next save.
    FromBackup,
    // There is no sound backup (one that was not sound went aside).
    None,
};
// The save file of that player number is damaged or missing: a damaged one
// is set aside, and its backup takes its place when sound, or is set aside
// too.
Recovery RecoverSaveFile(int number);
// The same for the player list.
Recovery RecoverPlayerList();
// Sets a damaged player list aside, as the check does; false when it stays
// where it is.
bool SetAsidePlayerList();
