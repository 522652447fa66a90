/*
 * Builds the options window's switches, with button ids counted from BUTTON_FULL_SCREEN.
 */
#include "game/ui/OptionsMenu.h"

OptionsMenu::OptionsMenu()
{
    mFirstButtonId = BUTTON_FULL_SCREEN;
    AddSwitches(BUTTON_FULL_SCREEN);
}
