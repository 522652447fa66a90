#pragma once
// The things a player looks for: every inventory item and every hidden
// object of the scenes (what a clue is found by, what hands out an item)
// laid on a contact sheet beside its name, for a person to judge by eye
// whether each reads as what it is called; no two items alike, since a
// player tells them apart by their looks alone; and each hidden object
// solid in its middle, where the hint points.
#include "tools/checkdata/DataFolder.h"

namespace CheckData {

// The contact sheet is written here, under the game's folder.
constexpr const char* kContactSheet = "contact-sheet.png";

// Two items look alike when their icons, each reduced to a grid of cells,
// differ little in colour and cover over the cells either covers.
void CheckItems(const DataFolder& data, Report& report);

} // namespace CheckData
