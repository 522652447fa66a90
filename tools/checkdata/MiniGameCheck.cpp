#include "tools/checkdata/MiniGameCheck.h"

#include "engine/xml/XMLParser.h"

#include <algorithm>

namespace CheckData {

namespace {

// The keys the mini-game factory knows: any other opens the placeholder
// panel, which no player should meet.
constexpr const char* kKnown[] = {
    "L02_Gorgon",      "L04_Skerrin",     "L06_AngelsDemons", "L06_Circles",     "L06_Dice",
    "L06_SquareParking", "MGFence",       "L08_PhotoPuzzle",  "L09_ChestLock",   "L11_Jukebox",
    "L14_Camera",      "L15_Star",        "L19_GardenGnome",  "L25_MagicSquare", "L30_Sokoban",
    "L34_Train",       "CE01_HCopters",   "CE03_MgDigits",    "CE06_MGPipes",    "CE07_MGBooks",
};

} // namespace

void CheckMiniGames(const DataFolder& data, Report& report)
{
    for (const std::string& file : data.mXMLFiles)
        ForEachStartTag(data, file, report, [&](const Jorl::XMLToken& token, int line) {
            if (token.mValue != L"open_minigame" && token.mValue != L"unload_minigame")
                return;
            const std::string name = Attribute(token, L"name");
            if (std::find_if(std::begin(kKnown), std::end(kKnown), [&](const char* k) { return name == k; }) ==
                std::end(kKnown))
                report.Fault(file + ":" + std::to_string(line), "unknown mini-game \"" + name + "\"");
        });
}

} // namespace CheckData
