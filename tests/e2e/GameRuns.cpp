/*
 * Builds a program folder of links into the build, makes script variants, plays a script through
 * Game and checks what it printed, and drives short runs from crafted saves. Play hands Game the
 * script's environment plus one probe entry, pauses at each "stop=" item of the probe to run a
 * callback, then waits for the exit, checks the output for sanitizer reports and redraw counts,
 * and logs timing. ShortRunTest::SetUp must come before Craft and Run, since it makes the program
 * folder that Run passes as "-changedir=" and the application-data folder that Craft writes into.
 */
#include "GameRuns.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace E2E {

namespace fs = std::filesystem;

// Appended to a home path by AppData(), so it starts and ends with a slash.
const std::string kAppData = "/data/Quillfen/Umbrafold_Harrowmere/";

// Ends with a slash, so callers append a file name directly.
std::string Runs() { return std::string(JORL_SOURCE_DIR) + "/tests/e2e/runs/"; }

namespace {

// The program's folder as the build made it: the program, the loose data
// and main.pak.
std::string BuiltFolder() { return fs::path(JORL_GAME_PROGRAM).parent_path().string(); }

} // namespace

std::string ProgramFolder(const TempFolder& homes, bool pakOnly)
{
    // A second call with the same pakOnly throws, because create_symlink fails on a link that
    // already exists.
    const std::string folder = homes.Path() + (pakOnly ? "/program-pak" : "/program-loose");
    const std::string built = BuiltFolder();
    fs::create_directories(folder);
    fs::create_symlink(built + "/icon.png", folder + "/icon.png");
    if (pakOnly) {
        fs::create_directories(folder + "/data");
        fs::create_symlink(built + "/main.pak", folder + "/main.pak");
        // Only the music stays loose here; every other data file must come from main.pak.
        fs::create_directory_symlink(built + "/data/music", folder + "/data/music");
    } else {
        fs::create_directory_symlink(built + "/data", folder + "/data");
    }
    for (const char* list : {"vhw.dat", "vhwb.dat"})
        fs::create_symlink(built + "/" + list, folder + "/" + list);
    return folder;
}

Script CheckingRedraws(Script script, int every)
{
    // Probe items are joined by ';', the separator Play splits on: "stop=1" with every=30 becomes
    // "stop=1;redraw=30".
    script.mProbe += (script.mProbe.empty() ? "redraw=" : ";redraw=") + std::to_string(every);
    return script;
}

Script OnTheSoftwarePath(Script script)
{
    script.mEnvironment.push_back("JORL_SOFTWARE_3D=0");
    return script;
}

namespace {

// With the redraw check on: frames were compared and none differed.
void ExpectRedrawsMatch(const Script& script, const std::string& output)
{
    if (script.mProbe.find("redraw=") == std::string::npos)
        return;
    // -1 means no summary line was seen; then checked + whole is -2 and differing is -1, so both
    // expectations below fail.
    int checked = -1;
    int differing = -1;
    int whole = -1;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        EXPECT_NE(line.rfind("PROBE redraw-differs ", 0), 0u) << "a frame shown is not the frame drawn whole: " << line;
        // Only the last summary line's counts are kept.
        if (line.rfind("PROBE redraw ", 0) == 0)
            std::sscanf(line.c_str(), "PROBE redraw %d %d %d", &checked, &differing, &whole);
    }
    // A device that cannot draw in parts gets every frame whole: each its
    // own full redraw.
    EXPECT_GT(checked + whole, 0) << "the check saw no frame";
    EXPECT_EQ(differing, 0);
}

} // namespace

Outcome Play(const TempFolder& homes, const std::string& name, const Script& script, const std::string& frames,
             std::vector<std::string> args, int seconds, const std::string& startFolder,
             std::vector<std::string> command, const std::function<void()>& atStop)
{
    Outcome outcome;
    std::vector<std::string> env = script.mEnvironment;
    // A copy, so the caller's script keeps its environment.
    env.push_back(ProbeEnvironment(script, frames));
    Game game(homes, name, std::move(args), startFolder, env, std::move(command));
    EXPECT_TRUE(game.Started());
    if (atStop) {
        std::istringstream items(script.mProbe);
        // Each "stop=" item is one pause, handled in order; when a stop times out, the loop ends
        // and the later stops are not waited for.
        for (std::string item; std::getline(items, item, ';');) {
            if (item.rfind("stop=", 0) != 0)
                continue;
            if (!game.WaitUntilStopped(seconds)) {
                ADD_FAILURE() << name << ": the program did not stop\n" << game.Errors();
                break;
            }
            atStop();
            game.Continue();
        }
    }
    // Waits only after every stop has been handled, so the exit code covers the whole run.
    outcome.mExitCode = game.Wait(seconds);
    outcome.mOutput = game.Errors();
    ExpectNoSanitizerReport(outcome.mOutput);
    std::printf("%s: %.0f s of processor time\n", name.c_str(), game.ProcessorSeconds());
    ExpectRedrawsMatch(script, outcome.mOutput);
    // The run's speed, for the log.
    std::istringstream in(outcome.mOutput);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("PROBE timing ", 0) == 0)
            std::printf("%s: %s\n", name.c_str(), line.c_str() + 13);
        else if (line.rfind("PROBE redraw ", 0) == 0)
            std::printf("%s: frames drawn again, differing, drawn whole, cost: %s\n", name.c_str(), line.c_str() + 13);
    return outcome;
}

Script Load(const std::string& name)
{
    Script script = ReadScript(Runs() + name + ".run");
    EXPECT_EQ(script.mErrors, "");
    return script;
}

void ShortRunTest::SetUp()
{
    mProgram = ProgramFolder(mHomes, false);
    fs::create_directories(AppData());
}

void ShortRunTest::Craft(const std::string& save)
{
    WriteFile(AppData() + "List.xml", ReadFile(Runs() + "tess.list.xml"));
    WriteFile(AppData() + "SaveFile_0.xml", ReadFile(Runs() + save));
}

Outcome ShortRunTest::Run(const std::string& name, std::vector<std::string> extraArgs,
                          const std::function<void()>& atStop)
{
    const Script script = Load(name);
    const std::string frames = FramesFolder(name);
    // Put first, so the program changes to the linked folder before it reads any other argument.
    extraArgs.insert(extraArgs.begin(), "-changedir=" + mProgram);
    Outcome outcome = Play(mHomes, name, script, frames, extraArgs, 900, JORL_SOURCE_DIR, {}, atStop);
    outcome.mFrames = frames;
    // Frames are written before the pins are checked, so a failing pin can still be inspected.
    ExpectPinned(name, script, outcome.mOutput, frames);
    return outcome;
}

} // namespace E2E
