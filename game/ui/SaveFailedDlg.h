#pragma once
// Tells the player that progress could not be saved: the news above its OK
// button, and below it what stands, with the system's words for why. During
// play the last save stands and play goes on meanwhile; OK takes it down.
// When the save was the one made to quit, it says instead that the game
// ends now and the last save is kept. The controller shows one when a save
// fails (ProfileManager::TakeUnreportedWriteFailure), above every other
// window, and it tells of the saves that fail while it is open.
#include "game/ui/NoticeDlg.h"

#include <string>

class SaveFailedDlg : public NoticeDlg {
public:
    explicit SaveFailedDlg(const std::string& why);

    // The failed save was the one made to quit: the detail says the game
    // ends once OK is pressed, and what is kept.
    void TellTheGameEnds();

private:
    void SetDetail(const wchar_t* key);

    std::string mWhy;
};
