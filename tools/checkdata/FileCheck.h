#pragma once
// The data folder's layout: the text table loose and starting with its root
// element, no survey file, every file whose name starts or ends with '_'
// the alpha file of a picture of its size, and the whole under its budget.
#include "tools/checkdata/DataFolder.h"

namespace CheckData {

void CheckFiles(const DataFolder& data, Report& report);

} // namespace CheckData
