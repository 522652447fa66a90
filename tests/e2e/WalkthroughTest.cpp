// The game played end to end: the real program, driven by the scripts in
// tests/e2e/runs/ through its run probe, on the steady clock with fixed
// seeds, checked against pinned states and frame hashes (RunScript.h
// tells how to re-pin). The same scripts run from loose files, from
// main.pak alone (the text table and the music stay loose), and as a
// recorded demo played back with -play.
#include "GameRuns.h"

#include "engine/platform/system/Sanitizers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace E2E;

// The update of the run's last line, or -1.
int EndUpdate(const std::string& output)
{
    int update = -1;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("PROBE end ", 0) == 0)
            update = std::atoi(line.c_str() + 10);
    return update;
}

// The update of a check, or -1.
int CheckUpdate(const std::string& output, const std::string& label)
{
    const std::string mark = "PROBE check " + label + " ";
    const size_t at = output.find(mark);
    return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + mark.size());
}

// Both launches of the walkthrough in one program folder: the first from
// an empty application-data folder, the second finding what it left.
void Walkthrough(bool pakOnly)
{
    TempFolder homes;
    const std::string program = ProgramFolder(homes, pakOnly);
    const std::vector<std::string> args = {"-changedir=" + program};
    const std::string suffix = pakOnly ? "-pak" : "-loose";

    // From loose files the first launch is played on the software path,
    // where frames are drawn only where they changed, and every frame is
    // drawn again whole and compared with what was shown; from main.pak on
    // the 3-D path. The two paths blend and filter apart by a little, so
    // each has its pins.
    const Script first =
        pakOnly ? Load("first-launch") : OnTheSoftwarePath(CheckingRedraws(Load("first-launch"), 1));
    const std::string firstPins = pakOnly ? "first-launch" : "first-launch.software";
    const std::string firstFrames = FramesFolder("first-launch" + suffix);
    Outcome one = Play(homes, "first-launch", first, firstFrames, args);
    ASSERT_EQ(one.mExitCode, 0) << one.mOutput;
    ExpectPinned(firstPins, first, one.mOutput, firstFrames);
    // The Gorgon's panel, its eyes all shut: its skip tip shown, put away by
    // one press outside, the panel closed by the next.
    const std::map<std::string, std::string> gorgon = CheckStates(one.mOutput);
    const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> steps = {
        {"gorgon-open", {"MGGORGON_SKIP", "L02_Gorgon,2,NNNNNNNNNN"}},
        {"gorgon-tip-done", {"-", "L02_Gorgon,2,NNNNNNNNNN"}},
        {"gorgon-closed", {"-", "L02_Gorgon,3,NNNNNNNNNN"}},
        {"gorgon-gone", {"-", "-"}},
    };
    for (const auto& [label, expected] : steps) {
        ASSERT_TRUE(gorgon.count(label)) << label;
        EXPECT_EQ(Field(gorgon.at(label), "tip"), expected.first) << label;
        EXPECT_EQ(Field(gorgon.at(label), "minigame"), expected.second) << label;
    }
    // The exit dialog's OK ended the program as it was let go, long before
    // the script's close box.
    const int exitDialog = CheckUpdate(one.mOutput, "exit-dialog");
    EXPECT_GT(EndUpdate(one.mOutput), exitDialog);
    EXPECT_LE(EndUpdate(one.mOutput), exitDialog + 3);

    const Script second = Load("second-launch");
    const std::string secondFrames = FramesFolder("second-launch" + suffix);
    Outcome two = Play(homes, "second-launch", second, secondFrames, args);
    ASSERT_EQ(two.mExitCode, 0) << two.mOutput;
    ExpectPinned("second-launch", second, two.mOutput, secondFrames);

    // Back where the player left: the game's state as it was when the
    // first launch quit. Not the same picture: the hint jar fills again from
    // empty at each start (its charge is not in the save) and its smoke takes
    // its numbers from the generator.
    const std::map<std::string, std::string> before = CheckStates(one.mOutput);
    const std::map<std::string, std::string> after = CheckStates(two.mOutput);
    ASSERT_TRUE(before.count("before-quit") && after.count("back-in-game"));
    const std::vector<std::string> moving = {"next", "mouse", "buttons", "keys", "active", "save", "screen", "hint"};
    EXPECT_EQ(Without(after.at("back-in-game"), moving), Without(before.at("before-quit"), moving));
}

TEST(WalkthroughTest, FromLooseFiles) { Walkthrough(false); }

TEST(WalkthroughTest, FromMainPakOnly) { Walkthrough(true); }

// The adventure from a new game (crafted, the player Tess), its puzzles
// played with the moves their solvers wrote (runs/moves/) or skipped (the
// train's skip completes at once, the tilting board's leaves the last press
// to the player, the juke box asks for its coins). It is played once, from
// loose files, and recorded; the recording is played back from main.pak
// alone (the text table and the music stay loose). Both are held to the
// same pins, so the two ways of reading the data give the same probe lines
// and frames, and the playback the same run: one live run serves both,
// the cheapest way under the sanitizers.
TEST(AdventureTest, FromLooseFilesThenPlayedBackFromMainPakOnly)
{
    TempFolder homes;
    const std::string loose = ProgramFolder(homes, false);
    const std::string pak = ProgramFolder(homes, true);
    const std::string appData = homes.Path() + kAppData;
    auto craft = [&] {
        fs::create_directories(appData);
        WriteFile(appData + "List.xml", ReadFile(Runs() + "tess.list.xml"));
        WriteFile(appData + "SaveFile_0.xml", ReadFile(Runs() + "new-game.save.xml"));
    };
    craft();
    const Script script = Load("adventure");
    // Each run takes some 600 s of processor time under the sanitizers
    // (625 at most at a load of 33): three times that is a run that went
    // wrong, however busy the machine.
    const int limit = 1800;
    const std::string frames = FramesFolder("adventure-loose");
    // Both runs walk the software path a player here gets, where frames
    // are drawn only where they changed. Live, every tenth frame shown that
    // was not drawn whole is drawn again whole and compared with what was
    // shown: a check replays the frame's calls and copies the screen twice,
    // a tenth of that a frame keeps the long run's time nearly as it was.
    const Outcome run = Play(homes, "adventure", OnTheSoftwarePath(CheckingRedraws(script, 10)), frames,
                             {"-changedir=" + loose, "-record"}, limit);
    EXPECT_EQ(run.mExitCode, 0) << run.mOutput;
    EXPECT_EQ(run.mOutput.find("PROBE missing"), std::string::npos) << "every target was there:\n" << run.mOutput;
    ExpectPinned("adventure", script, run.mOutput, frames);

    // Each puzzle won once: what its win gives is in the inventory once,
    // and its opener pressed again opens nothing.
    const std::map<std::string, std::string> checks = CheckStates(run.mOutput);
    const struct {
        const char* dealt;
        const char* won;
        const char* again;
        const char* given;
    } puzzles[] = {
        {"gorgon-open", "gorgon-won", "gorgon-again", nullptr},
        {"skerrin-dealt", "skerrin-won", nullptr, nullptr},
        {"photo-dealt", "photo-won", "photo-again", "MagicSqareBlock:1"},
        {"square-dealt", "square-won", "square-again", "SokobanTile:1"},
        {"gears-dealt", "gears-won", "gears-again", "ArrowForL06MG:1"},
        {"train-open", "train-won", "train-again", "L07MG01SLOT:1"},
        {"dice-dealt", "dice-won", "dice-again", "PhotoPlate:1"},
        {"chest-dealt", "chest-won", "chest-again", "L09_SpiralKey:1"},
        {"rings-open", "rings-won", "rings-again", nullptr},
        {"jukebox-dealt", "jukebox-won", "jukebox-again", "GraveDiadem:1"},
        {"fence-open", "fence-won", "fence-again", "GnomeTile:1"},
        {"angels-dealt", "angels-won", "angels-again", nullptr},
        {"parking-dealt", "parking-won", "parking-again", "UnFoger:1"},
        {"gnome-dealt", "gnome-won", "gnome-again", "Grave_Gem:1"},
        {"star-open", "star-won", nullptr, nullptr},
        {"hcopters-open", "hcopters-won", "hcopters-again", "CE_Glasses:1"},
        {"digits-dealt", "digits-won", "digits-again", nullptr},
        {"pipes-open", "pipes-won", "pipes-again", "CE_BookN5:1"},
        {"books-dealt", "books-won", "books-again", nullptr},
    };
    for (const auto& p : puzzles) {
        ASSERT_TRUE(checks.count(p.dealt) && checks.count(p.won)) << p.won;
        EXPECT_NE(Field(checks.at(p.dealt), "minigame"), "-") << p.dealt;
        EXPECT_EQ(Field(checks.at(p.won), "minigame"), "-") << p.won;
        if (p.again) {
            ASSERT_TRUE(checks.count(p.again)) << p.again;
            EXPECT_EQ(Field(checks.at(p.again), "minigame"), "-") << p.again;
            EXPECT_EQ(Field(checks.at(p.again), "inventory"), Field(checks.at(p.won), "inventory")) << p.again;
        }
        if (p.given) {
            EXPECT_NE(("," + Field(checks.at(p.won), "inventory") + ",").find(std::string(",") + p.given + ","),
                      std::string::npos)
                << p.won;
        }
    }

    // The bonus wing's broken machine opens no puzzle when pressed.
    ASSERT_TRUE(checks.count("broken-machine"));
    EXPECT_EQ(Field(checks.at("broken-machine"), "scene"), "CE00");
    EXPECT_EQ(Field(checks.at("broken-machine"), "minigame"), "-");

    // The recording played back from the same crafted start, from main.pak
    // alone: the same pins, so the same checks, frames among them, and the
    // same last line.
    const std::string demo = ReadFile(appData + "jorlapp.dmo");
    ASSERT_FALSE(demo.empty());
    fs::remove_all(homes.Path() + "/data");
    fs::remove_all(homes.Path() + "/config");
    craft();
    WriteFile(appData + "jorlapp.dmo", demo);
    const std::string playedFrames = FramesFolder("adventure-pak-play");
    const Outcome played =
        Play(homes, "adventure-pak-play", OnTheSoftwarePath(script), playedFrames, {"-changedir=" + pak, "-play"}, limit);
    ASSERT_EQ(played.mExitCode, 0) << played.mOutput;
    ExpectPinned("adventure", script, played.mOutput, playedFrames);
    const std::map<std::string, std::string> back = CheckStates(played.mOutput);
    for (const std::string& label : script.mLabels)
        EXPECT_EQ(back.count(label) ? back.at(label) : "(none)", checks.count(label) ? checks.at(label) : "(none)")
            << label;
    EXPECT_FALSE(EndState(run.mOutput).empty());
    EXPECT_EQ(EndState(played.mOutput), EndState(run.mOutput));
}

// The first launch's script up to the check of `label`, then the window's
// close box.
Script FirstLaunchUpTo(const std::string& label)
{
    std::string text;
    std::istringstream in(ReadFile(Runs() + "first-launch.run"));
    for (std::string line; std::getline(in, line);) {
        text += line + "\n";
        std::istringstream words(line);
        std::string at, action, checked;
        words >> at >> action >> checked;
        if (action == "check" && checked == label)
            break;
    }
    const Script script = ParseScript(text + "+1 close\n");
    EXPECT_EQ(script.mErrors, "");
    EXPECT_FALSE(script.mLabels.empty());
    EXPECT_EQ(script.mLabels.empty() ? "" : script.mLabels.back(), label);
    return script;
}

// Started from a folder that holds none of its files, without -changedir,
// the program reads its texts beside itself: the first launch's screens up
// to the main menu are the ones pinned for it, and no text is missing.
TEST(StartTest, FromAnotherFolderTheFirstScreensShowTheirTexts)
{
    TempFolder homes;
    const std::string elsewhere = homes.Path() + "/elsewhere";
    fs::create_directories(elsewhere);
    const Script script = FirstLaunchUpTo("menu");
    const Outcome run = Play(homes, "elsewhere", script, FramesFolder("elsewhere"), {}, 900, elsewhere);
    EXPECT_EQ(run.mExitCode, 0) << run.mOutput;
    EXPECT_EQ(run.mOutput.find("Text not found"), std::string::npos) << run.mOutput;
    const std::map<std::string, std::string> pins = ReadPins(Runs() + "first-launch.pins");
    const std::map<std::string, std::string> states = CheckStates(run.mOutput);
    for (const std::string& label : script.mLabels)
        EXPECT_EQ(states.count(label) ? states.at(label) : "(none)", pins.count(label) ? pins.at(label) : "(no pin)")
            << label;
}

// A run of the first launch into the first scene: it ended as the script
// closed it, reached the scene as pinned, and left the player's save there.
void ExpectArrived(const TempFolder& homes, const Outcome& run)
{
    EXPECT_EQ(run.mExitCode, 0) << run.mOutput;
    const std::map<std::string, std::string> states = CheckStates(run.mOutput);
    const std::map<std::string, std::string> pins = ReadPins(Runs() + "first-launch.pins");
    ASSERT_TRUE(states.count("arrival")) << run.mOutput;
    for (const char* field : {"stage", "scene", "player", "tip"})
        EXPECT_EQ(Field(states.at("arrival"), field), Field(pins.at("arrival"), field)) << field;
    // The new player's save (beside its backup).
    std::string saves;
    for (const auto& entry : fs::directory_iterator(homes.Path() + kAppData))
        if (entry.path().filename().string().rfind("SaveFile_", 0) == 0)
            saves += entry.path().filename().string() + ":\n" + ReadFile(entry.path().string()) + "\n";
    EXPECT_NE(saves.find("cur_level=\"L01\""), std::string::npos) << saves;
}

// The game to run under a limit of address space. A game under the address
// sanitizer cannot start under such a limit (its shadow memory alone is
// terabytes of address space), so a sanitized build runs the plain build's
// game beside it, where that is built; empty, with the reason, where not.
std::string GameUnderALimit(std::string& whyNot)
{
    if (!Jorl::Platform::kAddressSanitizer)
        return JORL_GAME_PROGRAM;
    const std::string plain = JORL_PLAIN_GAME_PROGRAM;
    if (!plain.empty() && fs::exists(plain))
        return plain;
    whyNot = "this build's game runs under the address sanitizer, which no address-space limit lets start, and no "
             "plain build's game is at \"" +
             plain + "\" (scripts/test builds it)";
    return std::string();
}

// Under a limit of address space the heap keeps to the room the limit
// leaves, and the threads start: the player gets through the logos, the
// menu and the intro into the first scene.
TEST(StartTest, UnderAnAddressSpaceLimitThePlayerReachesTheFirstScene)
{
    std::string whyNot;
    const std::string game = GameUnderALimit(whyNot);
    if (game.empty())
        GTEST_SKIP() << whyNot;
    TempFolder homes;
    const Outcome run = Play(homes, "limited", FirstLaunchUpTo("arrival"), FramesFolder("limited"), {}, 900,
                             JORL_SOURCE_DIR, {"prlimit", "--as=" + std::to_string(580 << 20), "--", game});
    ExpectArrived(homes, run);
}

// Far too little address space for the game (the run above needs nearly
// five times as much): an allocation fails early in the start, on whatever
// thread. The program says it is out of memory (on standard error, with no
// display) and ends with its own status, not an abort; the player's files
// are as they were.
TEST(StartTest, OutOfMemoryAtTheStartIsToldAndEndsWithItsOwnStatus)
{
    std::string whyNot;
    const std::string game = GameUnderALimit(whyNot);
    if (game.empty())
        GTEST_SKIP() << whyNot;
    TempFolder homes;
    const std::string appData = homes.Path() + kAppData;
    fs::create_directories(appData);
    const std::string list = ReadFile(Runs() + "tess.list.xml");
    const std::string save = ReadFile(Runs() + "relaunch.save.xml");
    WriteFile(appData + "List.xml", list);
    WriteFile(appData + "SaveFile_0.xml", save);

    Game run(homes, "out-of-memory", {}, JORL_SOURCE_DIR, {},
             {"prlimit", "--as=" + std::to_string(120 << 20), "--", game});
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(run.Wait(300), 3) << run.Errors();
    const std::string errors = run.Errors();
    EXPECT_NE(errors.find("Out of memory: The game has run out of memory and has to end."), std::string::npos)
        << errors;
    EXPECT_EQ(errors.find("terminate called"), std::string::npos) << errors;

    std::map<std::string, std::string> playerFiles;
    for (const auto& entry : fs::directory_iterator(appData)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("List.xml", 0) == 0 || name.rfind("SaveFile_", 0) == 0)
            playerFiles[name] = ReadFile(entry.path().string());
    }
    EXPECT_EQ(playerFiles, (std::map<std::string, std::string>{{"List.xml", list}, {"SaveFile_0.xml", save}}));
}

// A system that gives no thread at all (as at a limit of memory or of
// threads): the loading runs on the main thread, the songs are served at
// each update, the saves are written by the thread that asks, and the
// player still gets into the first scene with the save written.
TEST(StartTest, WithoutThreadsThePlayerReachesTheFirstScene)
{
    TempFolder homes;
    Script script = FirstLaunchUpTo("arrival");
    script.mProbe += ";nothreads";
    const Outcome run = Play(homes, "nothreads", script, FramesFolder("nothreads"), {});
    ExpectArrived(homes, run);
    EXPECT_NE(run.mOutput.find("No thread for loading: it runs on the main thread"), std::string::npos)
        << run.mOutput;
}

// The first launch recorded as a demo and played back with -play: the same
// checks, frames among them, and the same last line.
TEST(WalkthroughTest, ARecordingPlaysBackToTheSameState)
{
    TempFolder homes;
    const std::string program = ProgramFolder(homes, false);
    // The first launch up to the check before quitting, then the window's
    // close box: a playback stops before the update that recorded a quit
    // from inside the game (the exit dialog's), while a window message
    // comes back as recorded.
    std::string text = ReadFile(Runs() + "first-launch.run");
    text = text.substr(0, text.find('\n', text.find("check before-quit")) + 1) + "+1 close\n";
    const Script first = ParseScript(text);
    ASSERT_EQ(first.mErrors, "");
    Outcome recorded = Play(homes, "record", first, FramesFolder("record"), {"-changedir=" + program, "-record"});
    ASSERT_EQ(recorded.mExitCode, 0) << recorded.mOutput;
    // The playback starts from the same empty folder, the recording aside.
    const std::string appData = homes.Path() + kAppData;
    const std::string demo = ReadFile(appData + "jorlapp.dmo");
    ASSERT_FALSE(demo.empty());
    fs::remove_all(homes.Path() + "/data");
    fs::remove_all(homes.Path() + "/config");
    fs::create_directories(appData);
    WriteFile(appData + "jorlapp.dmo", demo);
    Outcome played = Play(homes, "play", first, FramesFolder("play"), {"-changedir=" + program, "-play"});
    ASSERT_EQ(played.mExitCode, 0) << played.mOutput;

    const std::map<std::string, std::string> a = CheckStates(recorded.mOutput);
    const std::map<std::string, std::string> b = CheckStates(played.mOutput);
    EXPECT_EQ(a.size(), first.mLabels.size());
    for (const std::string& label : first.mLabels)
        EXPECT_EQ(b.count(label) ? b.at(label) : "(none)", a.count(label) ? a.at(label) : "(none)") << label;
    EXPECT_FALSE(EndState(recorded.mOutput).empty());
    EXPECT_EQ(EndState(played.mOutput), EndState(recorded.mOutput));
}

} // namespace

namespace {

TEST_F(ShortRunTest, TheLastScenesOkButtonQuits)
{
    Craft("lfin.save.xml");
    const Outcome run = Run("lfin-ok");
    EXPECT_EQ(run.mExitCode, 0) << run.mOutput;
    const std::map<std::string, std::string> checks = CheckStates(run.mOutput);
    ASSERT_TRUE(checks.count("lfin"));
    EXPECT_EQ(Field(checks.at("lfin"), "scene"), "LFin");
    // The program ends within the update of the click, long before the
    // script's close box.
    EXPECT_EQ(Field(EndState(run.mOutput), "scene"), "LFin");
    const int textGone = CheckUpdate(run.mOutput, "lfin-text-gone");
    ASSERT_GT(textGone, 0);
    EXPECT_EQ(EndUpdate(run.mOutput), textGone + 1) << run.mOutput;
}

TEST_F(ShortRunTest, TheLastScenesMenuButtonLeavesANewGame)
{
    Craft("lfin.save.xml");
    const Outcome run = Run("lfin-menu");
    EXPECT_EQ(run.mExitCode, 0) << run.mOutput;
    const std::map<std::string, std::string> checks = CheckStates(run.mOutput);
    ASSERT_TRUE(checks.count("back-at-menu"));
    EXPECT_EQ(Field(checks.at("back-at-menu"), "stage"), "menu");
    EXPECT_EQ(Field(checks.at("back-at-menu"), "diary"), "closed:0/1");
    // The game goes on from the first scene.
    EXPECT_NE(Save().find("<episode cur_level=\"L01\""), std::string::npos) << Save();
    EXPECT_EQ(Save().find("LFin"), std::string::npos) << Save();
}

TEST_F(ShortRunTest, TheTipsDeclinedLiftTheMistWithoutATip)
{
    Craft("new-game.save.xml");
    const Outcome run = Run("tutorial-no");
    EXPECT_EQ(run.mExitCode, 0) << run.mOutput;
    const std::map<std::string, std::string> checks = CheckStates(run.mOutput);
    ASSERT_TRUE(checks.count("declined"));
    EXPECT_EQ(Field(checks.at("declined"), "tutorial"), "0");
    EXPECT_EQ(Field(checks.at("declined"), "tip"), "-");
    // The Gorgon, charged while its draws were left out, skipped: its eyes
    // open and the face waits for the key, which this player has not got; a
    // press beside the board closes the panel.
    ASSERT_TRUE(checks.count("gorgon-charged") && checks.count("gorgon-awake") && checks.count("gorgon-closed"));
    EXPECT_EQ(Field(checks.at("gorgon-charged"), "minigame"), "L02_Gorgon,2,NNNNNNNNNN");
    EXPECT_EQ(Field(checks.at("gorgon-awake"), "minigame"), "L02_Gorgon,2,YYYYYYYYNN");
    EXPECT_EQ(Field(checks.at("gorgon-closed"), "minigame"), "-");
}

// A damaged save beside a sound backup, where nothing can be set aside or
// saved: a folder at the save's path, "damaged" a file. The player resumes
// from the backup, whose bytes never change; each failed save is told,
// the last before the program ends, whose exit status says so.
TEST_F(ShortRunTest, ADamagedSaveThatCannotGoAsideIsReadFromItsBackup)
{
    Craft("relaunch.save.xml");
    const std::string backup = ReadFile(Runs() + "relaunch.save.xml");
    fs::remove(AppData() + "SaveFile_0.xml");
    fs::create_directories(AppData() + "SaveFile_0.xml/kept");
    WriteFile(AppData() + "SaveFile_0.xml.bak", backup);
    WriteFile(AppData() + "damaged", "x");
    const Outcome run = Run("backup-in-place");
    EXPECT_EQ(run.mExitCode, 2) << run.mOutput;
    const std::map<std::string, std::string> checks = CheckStates(run.mOutput);
    ASSERT_TRUE(checks.count("told") && checks.count("menu") && checks.count("resumed") && checks.count("quit-told"))
        << run.mOutput;
    EXPECT_EQ(Field(checks.at("told"), "dialog"), "save-failed");
    EXPECT_EQ(Field(checks.at("menu"), "dialog"), "-");
    EXPECT_EQ(Field(checks.at("resumed"), "scene"), "L04");
    EXPECT_EQ(Field(checks.at("resumed"), "inventory"), "PuzzleTiles:1,Angel:1");
    EXPECT_EQ(Field(checks.at("quit-told"), "dialog"), "save-failed");
    EXPECT_EQ(Field(checks.at("quit-told"), "stage"), "game");
    // The end follows the notice's OK, long before the script's close box.
    const int told = CheckUpdate(run.mOutput, "quit-told");
    EXPECT_GT(EndUpdate(run.mOutput), told + 1);
    EXPECT_LE(EndUpdate(run.mOutput), told + 4) << run.mOutput;
    EXPECT_EQ(ReadFile(AppData() + "SaveFile_0.xml.bak"), backup);
    EXPECT_TRUE(fs::is_directory(AppData() + "SaveFile_0.xml/kept"));
}

// Killed during a scene change: the next launch reads a whole save, the
// last one completed, and goes on from it.
TEST_F(ShortRunTest, AKillDuringASceneChangeLeavesAWholeSave)
{
    Craft("new-game.save.xml");
    const Script killed = Load("kill-in-scene-change");
    const std::string frames = FramesFolder("kill-in-scene-change");
    Game game(mHomes, "killed", {"-changedir=" + mProgram}, JORL_SOURCE_DIR, {ProbeEnvironment(killed, frames)});
    ASSERT_TRUE(game.Started());
    // The script's last check is taken while the change runs; the kill
    // follows it at once.
    bool seen = false;
    for (int i = 0; i < 6000 && !seen; ++i) {
        seen = game.Errors().find("PROBE check changing ") != std::string::npos;
        if (!seen)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(seen) << game.Errors();
    game.Signal(SIGKILL);
    // The limit is the whole run's processor time, most of it spent before
    // the kill.
    EXPECT_EQ(game.Wait(900), 128 + SIGKILL);
    const std::map<std::string, std::string> before = CheckStates(game.Errors());
    ASSERT_TRUE(before.count("changing"));
    EXPECT_NE(Field(before.at("changing"), "target"), "-") << "a change is under way";
    const std::string save = Save();
    EXPECT_EQ(save.rfind("</save>"), save.size() - 7) << "a whole save:\n" << save;

    const Outcome next = Run("after-kill");
    EXPECT_EQ(next.mExitCode, 0) << next.mOutput;
    const std::map<std::string, std::string> after = CheckStates(next.mOutput);
    ASSERT_TRUE(after.count("resumed"));
    EXPECT_EQ(Field(after.at("resumed"), "stage"), "game");
}

} // namespace

