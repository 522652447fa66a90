#pragma once
// The profiles menu: choose, create and delete players.
//
// The menu comes with the profile screens' work; until then it stays
// hidden, opening it and its buttons do nothing, and no player is chosen.
#include "engine/widget/Widget.h"
#include "game/ui/MenuWindowState.h"

class ProfilesMenu : public Jorl::Widget {
public:
    MenuWindowState mState = MENU_HIDDEN;
    float mTimer = 0;
    float mFadeTime = 0.5f;
    // A click chose another player; the main menu's name sign is redrawn.
    bool mPlayerChosen = false;

    bool IsHidden() const { return mState == MENU_HIDDEN; }
    void Open() {}
    void OnButton(int) {}
    void HandleClick(int, int) {}
};
