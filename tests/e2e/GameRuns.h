#pragma once
// What the end-to-end runs of the game share: the program's folder as the
// build made it, a script played to its end, and short runs that start from
// a crafted save of the player "Tess".
#include "GameProcess.h"
#include "RunScript.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace E2E {

// The application-data folder under the private data home.
extern const std::string kAppData;

// The run scripts, pins and crafted saves: tests/e2e/runs/.
std::string Runs();

// A program folder of links into the build's: the loose data, or main.pak
// with only the music beside it.
std::string ProgramFolder(const TempFolder& homes, bool pakOnly);

struct Outcome {
    int mExitCode = -1;
    std::string mOutput;
    // Where its checks' frames were written (short runs).
    std::string mFrames;
};

// The script with every Nth frame shown drawn again whole and compared
// with what was shown (the probe's redraw check); Play then fails the test
// on a difference, or when nothing was compared.
Script CheckingRedraws(Script script, int every);

// The script run on the drawing path a player on this machine gets: the
// game's own software drawing, since the dummy driver's renderer draws in
// software (the other runs choose its 3-D path explicitly).
Script OnTheSoftwarePath(Script script);

// Runs a script to its end (the script closes the program), started in
// `startFolder`; a run that uses `seconds` of processor time without
// ending fails. `command` starts another program than the build's game,
// as Game takes it. Where the script stops the program ("stop"), `atStop`
// runs while it is stopped, once per stop, before it goes on.
Outcome Play(const TempFolder& homes, const std::string& name, const Script& script, const std::string& frames,
             std::vector<std::string> args, int seconds = 900, const std::string& startFolder = JORL_SOURCE_DIR,
             std::vector<std::string> command = {}, const std::function<void()>& atStop = {});

// A script of runs/, which must parse.
Script Load(const std::string& name);

// Short runs from crafted saves: the player "Tess" with the save file of
// `save` (under runs/) as her SaveFile_0.xml.
class ShortRunTest : public ::testing::Test {
protected:
    void SetUp() override;
    std::string AppData() const { return mHomes.Path() + kAppData; }
    void Craft(const std::string& save);
    // Plays runs/<name>.run and holds it to its pins; `atStop` as Play
    // takes it.
    Outcome Run(const std::string& name, std::vector<std::string> extraArgs = {},
                const std::function<void()>& atStop = {});
    std::string Save() const { return ReadFile(AppData() + "SaveFile_0.xml"); }

    TempFolder mHomes;
    std::string mProgram;
};

} // namespace E2E
