#pragma once
// Process-wide flags of the game's application object that the interface
// below it reads: they live here so the interface need not know the
// application object.
#include <cstdint>

// 1 while the application is inactive; the controller then ignores input.
extern uint8_t gAppFocusLost;
// No player list existed at this start; the profiles menu clears it once
// the first player is made.
extern bool gAppFirstRun;
