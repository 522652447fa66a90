#pragma once
// The quit confirmation the main menu adds to the widget manager.
//
// The dialog comes with the profile dialogs' work; until then it is born
// hidden with the answer cancel, so the menu takes it down again on its
// next update.
#include "engine/widget/Widget.h"

class ExitDlg : public Jorl::Widget {
public:
    ExitDlg() { mVisible = false; }
    // The player chose OK: the application shuts down.
    bool mAnswerOk = false;
};
