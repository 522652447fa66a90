#pragma once
// Every line the game shows fits where it is shown, measured with the font
// that draws it: the scene's top line (never wrapped, centred on the
// canvas), the narrative texts on the bottom bar and the found-item
// window's caption (both wrapped into their column, so only their height
// can run out), the clue list's labels (side by side in their rows) and
// the puzzles' help (its text above its close hint).
#include "tools/checkdata/DataFolder.h"

namespace CheckData {

void CheckLines(const DataFolder& data, Report& report);

} // namespace CheckData
