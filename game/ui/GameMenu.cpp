/*
 * Adds the resume and main-menu buttons to the settings menu and handles them; every other button
 * and key goes to SettingsMenu.
 */
#include "game/ui/GameMenu.h"

#include "engine/platform/window/VirtualKeys.h"
#include "game/ui/Controller.h"

GameMenu::GameMenu()
{
    mFirstButtonId = BUTTON_RESUME;
    AddButton(L"data/menu/game/resume", 522, 513, 204, 50);
    AddButton(L"data/menu/game/menu", 298, 513, 204, 50);
    AddSwitches(BUTTON_FULL_SCREEN);
}

void GameMenu::OnButton(int id)
{
    switch (id) {
    case BUTTON_RESUME:
        StartFadeOut();
        break;
    case BUTTON_MAIN_MENU:
        Controller::GetInstance()->ReturnToMainMenu();
        StartFadeOut();
        break;
    default:
        SettingsMenu::OnButton(id);
        break;
    }
}

void GameMenu::KeyDown(int key)
{
    if (key == int(Jorl::Platform::VK_ESCAPE)) {
        // Escape while the menu is hidden is swallowed, not passed on.
        if (IsShown())
            StartFadeOut();
        return;
    }
    SettingsMenu::KeyDown(key);
}
