#pragma once
// The in-game menu, opened from the interface panel: the options window's
// sliders and switches, plus resume and back-to-the-main-menu. The game
// stands still while it is open.
//
// Its window button does what the options window's does: it writes the
// player list, and it leaves the flag by which shutdown restores the
// desktop's display mode to the switch, which sets it from the mode it
// reaches (cleared beforehand, a switch that does not take place would
// leave a full-screen game that no longer restores the desktop at exit).
#include "game/ui/SettingsMenu.h"

class GameMenu : public SettingsMenu {
public:
    enum ButtonId { BUTTON_RESUME = 0, BUTTON_MAIN_MENU, BUTTON_FULL_SCREEN, BUTTON_WINDOW, BUTTON_CURSORS_ON,
                    BUTTON_CURSORS_OFF };

    GameMenu();
    void OnButton(int id) override;
    // Escape resumes play as the resume button does; other keys go to the
    // toolkit.
    void KeyDown(int key) override;
};
