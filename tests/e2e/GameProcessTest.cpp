// The real program, started as a user would start it (from the folder that
// holds data/), on SDL's dummy video and audio drivers with private data
// and configuration homes: it runs, loads, and ends with exit code 0 when
// asked to, with nothing from the sanitizers.
#include "engine/platform/settings/SettingsStore.h"

#include "GameProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace E2E;

std::string AppData(const TempFolder& homes) { return homes.Path() + "/data/Quillfen/Umbrafold_Harrowmere/"; }

TEST(GameProcessTest, RunsLoadsAndEndsWithCodeZeroOnTermination)
{
    TempFolder homes;
    Game game(homes, "game");
    ASSERT_TRUE(game.Started());
    // The loading procedure writes the player's save file.
    ASSERT_TRUE(WaitForFile(AppData(homes) + "SaveFile_0.xml", 60)) << game.Errors();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(game.Running());
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0);
    std::string errors = game.Errors();
    ExpectNoSanitizerReport(errors);
    EXPECT_NE(errors.find("Update Count"), std::string::npos) << errors;
    EXPECT_TRUE(fs::exists(AppData(homes) + "List.xml"));
}

// A wait is limited by the processor time the program uses, which a busy
// machine does not take from it; the wall clock ends only a wait on a
// program that uses none (hung, or stopped as here).
TEST(GameProcessTest, AWaitEndsOnProcessorTimeOrOnAProgramThatUsesNone)
{
    TempFolder homes;
    Game game(homes, "limits");
    ASSERT_TRUE(game.Started());
    EXPECT_EQ(game.Wait(1), -1);
    EXPECT_GE(game.ProcessorSeconds(), 1.0);
    EXPECT_TRUE(game.Running());
    game.Signal(SIGSTOP);
    EXPECT_EQ(game.Wait(3600, 2), -1);
    EXPECT_TRUE(game.Running());
}

// The 3-D capability test's verdict as the run left it in the user's
// settings file: failure reason and warning, each with its terminator.
std::pair<std::string, std::string> CachedVerdict(const TempFolder& homes)
{
    std::string file = ReadFile(homes.Path() + "/config/jorl/settings.dat");
    Jorl::Platform::SettingsMap settings;
    std::string error;
    if (!Jorl::Platform::ParseSettings(reinterpret_cast<const uint8_t*>(file.data()), file.size(), settings, error))
        return {"<unreadable: " + error + ">", ""};
    auto text = [&](const char* name) {
        const Jorl::Platform::SettingValue* v = settings.Find("SOFTWARE\\Test3D", name);
        return v ? std::string(v->data.begin(), v->data.end()) : std::string("<none>");
    };
    return {text("FailureReason"), text("Warning")};
}

// On the dummy driver the only renderer is SDL's software renderer: the
// start's 3-D test fails as on a machine without 3-D hardware. Chosen with
// JORL_SOFTWARE_3D=1 (as the other runs do), the renderer is tested again
// (the cached verdict is a failure) and the program's own video-card lists
// accept it.
TEST(GameProcessTest, TheStartTestsThe3DDeviceAndKeepsItsVerdict)
{
    TempFolder homes;
    struct Run {
        const char* name;
        std::vector<std::string> env;
        std::string failure;
    };
    const Run runs[] = {
        {"software", {"JORL_SOFTWARE_3D=0"}, "No 3-D hardware: sdl software draws in software"},
        {"chosen", {"JORL_SOFTWARE_3D=1"}, ""},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        // Its save file says when the run has loaded; the settings file stays.
        fs::remove(AppData(homes) + "SaveFile_0.xml");
        Game game(homes, run.name, {}, JORL_SOURCE_DIR, run.env);
        ASSERT_TRUE(game.Started());
        ASSERT_TRUE(WaitForFile(AppData(homes) + "SaveFile_0.xml", 60)) << game.Errors();
        game.Signal(SIGTERM);
        EXPECT_EQ(game.Wait(), 0);
        ExpectNoSanitizerReport(game.Errors());
        EXPECT_EQ(CachedVerdict(homes), std::make_pair(run.failure + '\0', std::string(1, '\0')));
    }
}

TEST(GameProcessTest, TerminationRightAfterTheStartEndsCleanly)
{
    TempFolder homes;
    Game game(homes, "early");
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(WaitForFile(AppData(homes) + "List.xml", 60)) << game.Errors();
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0);
    ExpectNoSanitizerReport(game.Errors());
}

TEST(GameProcessTest, ASecondCopyHandsOverToTheFirstAndEnds)
{
    TempFolder homes;
    Game first(homes, "first");
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(WaitForFile(AppData(homes) + "SaveFile_0.xml", 60)) << first.Errors();
    Game second(homes, "second");
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(second.Wait(), 0);
    ExpectNoSanitizerReport(second.Errors());
    EXPECT_EQ(second.Errors().find("Update Count"), std::string::npos) << "the second copy never ran";
    EXPECT_TRUE(first.Running());
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(), 0);
    ExpectNoSanitizerReport(first.Errors());
}

TEST(GameProcessTest, AnUnknownOptionIsAFatalErrorWithANonZeroCode)
{
    TempFolder homes;
    Game game(homes, "option", {"-bogus"});
    ASSERT_TRUE(game.Started());
    EXPECT_EQ(game.Wait(), 1);
    std::string errors = game.Errors();
    EXPECT_NE(errors.find("Invalid command line parameter: -bogus"), std::string::npos) << errors;
    ExpectNoSanitizerReport(errors);
}

TEST(GameProcessTest, CrashOptionWritesTheReportInTheStartFolder)
{
    TempFolder homes;
    // The report goes to the folder the program was started from: a
    // private one here, holding only a link to the sample data.
    std::string start = homes.Path() + "/start";
    fs::create_directories(start);
    fs::create_directory_symlink(std::string(JORL_SOURCE_DIR) + "/data", start + "/data");
    // The sanitizer must leave the fault to the program's own handler.
    Game game(homes, "crash", {"-crash"}, start,
              {"ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_abort=0:handle_sigill=0:handle_sigfpe=0"});
    ASSERT_TRUE(game.Started());
    EXPECT_EQ(game.Wait(), 128 + SIGSEGV);
    std::string report = ReadFile(start + "/crash.txt");
    ASSERT_FALSE(report.empty()) << game.Errors();
    EXPECT_EQ(report.rfind("Exception: Access Violation (code 0xc0000005) at address ", 0), 0u) << report;
    EXPECT_NE(report.find("\r\nModule: jorlgame\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("RaiseFatalFault"), std::string::npos) << report;
    EXPECT_NE(report.find("\r\nProduct: "), std::string::npos) << report;
    // Still inside initialisation: the report, not the game's dump.
    EXPECT_FALSE(fs::exists(AppData(homes) + "crash_minidump.dmp"));
}

} // namespace
