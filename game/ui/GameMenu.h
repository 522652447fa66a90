#pragma once
// The in-game menu, opened from the interface panel; the game stands still
// while it is open.
//
// The menu comes with the options work; until then it stays hidden and
// opening it does nothing.
#include "engine/widget/Widget.h"
#include "game/ui/MenuWindowState.h"

class GameMenu : public Jorl::Widget {
public:
    MenuWindowState mState = MENU_HIDDEN;
    float mTimer = 0;
    float mFadeTime = 0.5f;

    bool IsHidden() const { return mState == MENU_HIDDEN; }
    void Show() {}
    void HandleClick(int, int) {}
};
