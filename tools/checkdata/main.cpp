// checkdata GAME_FOLDER [ASSET_TABLE [PUZZLE_SOUNDS]]
// Checks the sample game's data as the game will read it from GAME_FOLDER
// (the folder holding data/): each concern in its own check, every fault
// printed. The asset table brings the puzzles' picture tables beside it;
// PUZZLE_SOUNDS is the folder of the puzzles' sound tables. The items and
// hidden objects are laid on a contact sheet, GAME_FOLDER/contact-sheet.png,
// for a look by eye. Exit code 0 when there is no fault, 1 when there are
// faults, 2 on bad use.
#include "tools/checkdata/FileCheck.h"
#include "tools/checkdata/ItemCheck.h"
#include "tools/checkdata/LineCheck.h"
#include "tools/checkdata/MiniGameCheck.h"
#include "tools/checkdata/MusicCheck.h"
#include "tools/checkdata/PictureCheck.h"
#include "tools/checkdata/ScriptCheck.h"
#include "tools/checkdata/SoundCheck.h"
#include "tools/checkdata/TextCheck.h"

#include <cstdio>
#include <string>

namespace {

// The script check answers "file:line: text" lines of its own.
void CheckScripts(const CheckData::DataFolder& data, CheckData::Report& report)
{
    for (const std::string& problem : Jorl::DataCheck::CheckScripts(data.Path("data"))) {
        const size_t colon = problem.find(": ");
        if (colon == std::string::npos)
            report.Fault("data", problem);
        else
            report.Fault(problem.substr(0, colon), problem.substr(colon + 2));
    }
}

struct Check {
    const char* name;
    void (*run)(const CheckData::DataFolder& data, CheckData::Report& report);
};

// Each concern once; a new check is one more line.
constexpr Check kChecks[] = {
    {"files", CheckData::CheckFiles},   {"pictures", CheckData::CheckPictures},
    {"sounds", CheckData::CheckSounds}, {"texts", CheckData::CheckTexts},
    {"lines", CheckData::CheckLines},   {"music", CheckData::CheckMusic},
    {"mini-games", CheckData::CheckMiniGames}, {"scripts", CheckScripts},
    {"items", CheckData::CheckItems},
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: checkdata GAME_FOLDER [ASSET_TABLE [PUZZLE_SOUNDS]]\n");
        return 2;
    }
    CheckData::DataFolder data;
    data.mRoot = argv[1];
    data.mAssetTable = argc >= 3 ? argv[2] : "";
    data.mPuzzleSounds = argc >= 4 ? argv[3] : "";
    if (!data.Scan()) {
        std::fprintf(stderr, "checkdata: %s holds no data folder\n", argv[1]);
        return 2;
    }
    CheckData::Report report;
    for (const Check& check : kChecks) {
        const int before = report.Faults();
        check.run(data, report);
        std::printf("checkdata: %-10s %s\n", check.name, report.Faults() == before ? "ok" : "FAULTS");
    }
    if (report.Faults() != 0) {
        std::fprintf(stderr, "checkdata: %d faults\n", report.Faults());
        return 1;
    }
    return 0;
}
