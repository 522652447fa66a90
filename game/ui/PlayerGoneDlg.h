#pragma once
// The profiles menu's news that the player chosen to play or to delete is
// no longer on the player list, which was changed outside the game: nothing
// was changed, and the menu now shows the players the list names.
#include "game/app/TextTable.h"
#include "game/ui/NoticeDlg.h"

class PlayerGoneDlg : public NoticeDlg {
public:
    PlayerGoneDlg()
    {
        if (gTextTable) {
            mText = GetText(L"MENU_PROFILES_GONE");
            mDetail = GetText(L"MENU_PROFILES_GONE_DETAIL");
        }
    }
};
