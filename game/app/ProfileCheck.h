#pragma once
// The start-up check of the player list "List.xml" and the save files
// "SaveFile_<n>.xml" in the application-data folder: each must have the
// element structure and attributes the game writes.

// True when there is no player list, or when the list and every listed save
// file pass. Otherwise false: a damaged list or save file is moved into the
// "damaged" sub-folder of the application-data folder (nothing is deleted,
// and the files of other players stay where they are); a listed player
// whose save file is missing fails the check but has nothing to move.
bool CheckProfilesAndSaves();

// True when the save file of that player number passes.
bool CheckSaveFile(int number);
