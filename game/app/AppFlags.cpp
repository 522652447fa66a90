/*
 * Defines the two process-wide application flags, both starting cleared.
 */
#include "game/app/AppFlags.h"

uint8_t gAppFocusLost = 0;
bool gAppFirstRun = false;
