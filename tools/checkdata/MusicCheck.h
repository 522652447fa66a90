#pragma once
// Every music file of the song table lies loose under data/music/, and
// every pack plays songs of the table.
#include "tools/checkdata/DataFolder.h"

namespace CheckData {

void CheckMusic(const DataFolder& data, Report& report);

} // namespace CheckData
