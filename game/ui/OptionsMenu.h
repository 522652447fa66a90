#pragma once
// The options window over the main menu: volumes, screen mode, cursors.
//
// The window comes with the options work; until then it stays hidden and
// opening it does nothing.
#include "engine/widget/Widget.h"
#include "game/ui/MenuWindowState.h"

class OptionsMenu : public Jorl::Widget {
public:
    MenuWindowState mState = MENU_HIDDEN;
    float mTimer = 0;
    float mFadeTime = 0.5f;

    bool IsHidden() const { return mState == MENU_HIDDEN; }
    void Show() {}
    void HandleClick(int, int) {}
};
