#pragma once
// The mini-games the scene scripts open or unload are ones the game knows
// (or the one unknown key kept on purpose).
#include "tools/checkdata/DataFolder.h"

namespace CheckData {

void CheckMiniGames(const DataFolder& data, Report& report);

} // namespace CheckData
