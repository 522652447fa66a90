#pragma once
// The fade state of the options, in-game, credits and profiles windows.
// A window counts as open in every state but hidden; only a shown window
// takes clicks, button-ups and hover.
enum MenuWindowState { MENU_HIDDEN = 0, MENU_FADING_IN = 1, MENU_SHOWN = 2, MENU_FADING_OUT = 3 };
