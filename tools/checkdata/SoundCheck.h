#pragma once
// The sound table: every entry's file exists (random entries from _01 on),
// volumes are whole numbers, and every sound the code and the ambient
// timetables name has an entry.
#include "tools/checkdata/DataFolder.h"

namespace CheckData {

void CheckSounds(const DataFolder& data, Report& report);

} // namespace CheckData
