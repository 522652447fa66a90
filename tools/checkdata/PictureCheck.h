#pragma once
// Every picture the data and the asset table name exists; the pictures
// whose size or cels the code fixes have them; every ghost mask has an
// opaque pixel.
#include "tools/checkdata/DataFolder.h"

namespace CheckData {

void CheckPictures(const DataFolder& data, Report& report);

} // namespace CheckData
