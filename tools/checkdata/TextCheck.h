#pragma once
// The text table holds every key the code asks for, every key the scene and
// item files name (counted clues with their _01.._NN keys); the XML files
// other than the text table are ASCII.
#include "game/app/TextTable.h"
#include "tools/checkdata/DataFolder.h"

#include <string>
#include <vector>

namespace CheckData {

inline constexpr const char* kTextTable = "data/locbase.xml";

// The keys the code shows on the scene's top line by name: the scene's
// messages and the mini-games' captions.
extern const std::vector<std::string> kTopLineKeys;

// The keys a tag's "text" names: the key itself, or for a clue found in
// several pieces each piece's, "<key>_01" to "<key>_NN"; none without one.
std::vector<std::string> TextKeys(const Jorl::XMLToken& token);

// The text table as the game reads it (empty when it cannot be read).
TextTable ReadTextTable(const DataFolder& data);

void CheckTexts(const DataFolder& data, Report& report);

} // namespace CheckData
