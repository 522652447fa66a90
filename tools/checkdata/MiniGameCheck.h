#pragma once
// The mini-games the scene scripts open or unload are ones the game knows:
// an unknown key would show a player the placeholder panel.
#include "tools/checkdata/DataFolder.h"

namespace CheckData {

void CheckMiniGames(const DataFolder& data, Report& report);

} // namespace CheckData
