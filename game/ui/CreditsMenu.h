#pragma once
// The credits window over the main menu.
//
// The window comes with the credits work; until then it has nothing to
// show and closes in the update after it was opened.
#include "engine/widget/Widget.h"
#include "game/ui/MenuWindowState.h"

class CreditsMenu : public Jorl::Widget {
public:
    MenuWindowState mState = MENU_HIDDEN;
    float mTimer = 0;
    float mFadeTime = 0.5f;

    bool IsHidden() const { return mState == MENU_HIDDEN; }
    void Update() override { mState = MENU_HIDDEN; }
    void HandleClick(int, int) {}
};
