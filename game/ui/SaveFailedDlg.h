#pragma once
// Tells the player that progress could not be saved: the news above its OK
// button, and below it that the last save stands, with the system's words
// for why. OK takes it down; play goes on meanwhile. The controller shows
// one when a save fails (ProfileManager::TakeUnreportedWriteFailure), above
// every other window, and it tells of the saves that fail while it is open.
#include "game/ui/GameDialog.h"

#include <string>

class SaveFailedDlg : public GameDialog {
public:
    explicit SaveFailedDlg(const std::string& why);

    std::wstring mText;   // the news
    std::wstring mDetail; // what stands, and why

    void Draw(Jorl::Graphics* g) override;
    void ButtonClicked(int id) override;
};
