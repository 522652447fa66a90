#pragma once
#include <string>
// The start-up check of the player list "List.xml" and the save files
// "SaveFile_<n>.xml" in the application-data folder: each must have the
// element structure and attributes the game writes.

// True when there is no player list, or when the list and every listed save
// file pass. Otherwise false, and what failed is moved into the "damaged"
// sub-folder of the application-data folder (nothing is deleted):
// - a damaged list goes with every save file beside it, whose owners are
//   no longer known; the game then starts as on its first run;
// - a damaged save file of a listed player goes alone: the player stays
//   listed, and the files of the other players stay where they are.
// A listed player whose save file is missing fails the check with nothing
// to move. The profile manager gives such players a new-game save
// (ProfileManager::CreateMissingSaveFiles), so the next start is clean.
bool CheckProfilesAndSaves();

// True when the save file of that player number passes.
bool CheckSaveFile(int number);
// The same for the save file at that path (a backup, for one).
bool CheckSaveFileAt(const std::string& path);
// Moves that file of the application-data folder into its "damaged"
// sub-folder, as the check does.
void SetDamagedFileAside(const std::string& name);
