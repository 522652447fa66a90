#pragma once
// The quit confirmation the main menu adds to the widget manager: OK shuts
// the application down on the menu's next update, cancel only closes it.
#include "game/ui/ConfirmDlg.h"

class ExitDlg : public ConfirmDlg {
public:
    ExitDlg() : ConfirmDlg(L"MENU_EXIT_DLG") {}
};
