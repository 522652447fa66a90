#pragma once
// The options window over the main menu: volumes, screen mode, cursors.
// It has no close button of its own: the close cross or a click outside its
// frame closes it. Its button ids start at 1.
#include "game/ui/SettingsMenu.h"

class OptionsMenu : public SettingsMenu {
public:
    enum ButtonId { BUTTON_FULL_SCREEN = 1, BUTTON_WINDOW, BUTTON_CURSORS_ON, BUTTON_CURSORS_OFF };

    OptionsMenu();
};
