#pragma once
// News for the player with OK alone, in the middle, as in the first-run
// dialog: the news above the button, and below it in smaller type what
// follows from it. OK takes it down.
#include "game/ui/GameDialog.h"

#include <string>

class NoticeDlg : public GameDialog {
public:
    std::wstring mText;   // the news
    std::wstring mDetail; // what follows from it

    void Draw(Jorl::Graphics* g) override;
    void ButtonClicked(int id) override;

protected:
    NoticeDlg();
};
