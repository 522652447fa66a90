#pragma once
#include <string>
// The start-up check of the player list "List.xml" and the save files
// "SaveFile_<n>.xml" in the application-data folder: each must have the
// element structure and attributes the game writes.

// True when there is no player list, or when the list and every listed save
// file pass. Otherwise false, and what failed is moved into the "damaged"
// sub-folder of the application-data folder (nothing is deleted). Wherever
// a damaged file is found, its backup "<name>.bak", when sound, takes its
// place; a backup that is not sound goes aside too, so that no later save
// replaces it.
// - a damaged list without a sound backup goes with every save file beside
//   it (backups included), whose owners are no longer known; the game then
//   starts as on its first run;
// - a damaged save file of a listed player goes alone: the player stays
//   listed, and the files of the other players stay where they are.
// A listed player without a save file is no damage: the profile manager
// gives that player a new game when the player is chosen. Players that the
// profile manager would not keep (PlayerEntries) are left out, and are no
// damage either.
bool CheckProfilesAndSaves();

// True when the save file of that player number passes.
bool CheckSaveFile(int number);
// The same for the save file at that path (a backup, for one).
bool CheckSaveFileAt(const std::string& path);
// The save file of that player number is damaged or missing: a damaged one
// is set aside, and its backup takes its place when sound, or is set aside
// too. True when the backup took the file's place.
bool RecoverSaveFile(int number);
// Moves that file of the application-data folder into its "damaged"
// sub-folder, as the check does.
void SetDamagedFileAside(const std::string& name);
