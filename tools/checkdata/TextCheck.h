#pragma once
// The text table holds every key the code asks for, every key the scene and
// item files name (counted clues with their _01.._NN keys); the XML files
// other than the text table are ASCII.
#include "tools/checkdata/DataFolder.h"

namespace CheckData {

void CheckTexts(const DataFolder& data, Report& report);

} // namespace CheckData
