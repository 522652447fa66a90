#pragma once
// The profiles menu's confirmation before a player is deleted.
#include "game/ui/ConfirmDlg.h"

class DelProfDlg : public ConfirmDlg {
public:
    DelProfDlg() : ConfirmDlg(L"MENU_PROFILES_DEL_DLG") {}
};
