// The real program, started as a user would start it (from the folder that
// holds data/), on SDL's dummy video and audio drivers with private data
// and configuration homes: it runs, loads, and ends with exit code 0 when
// asked to, with nothing from the sanitizers.
#include "engine/platform/SettingsStore.h"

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
using Clock = std::chrono::steady_clock;

class TempFolder {
public:
    TempFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && base[0] == '/' ? base : "/tmp") + "/jorl-e2e-XXXXXX";
        if (char* made = mkdtemp(pattern.data()))
            mPath = made;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!mPath.empty())
            fs::remove_all(mPath, ignored);
    }
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One run of the program with its standard error in a file.
class Game {
public:
    // Starts in `startFolder`, which must hold data/ (the source tree by default).
    Game(const TempFolder& homes, const std::string& name, std::vector<std::string> args = {},
         const std::string& startFolder = JORL_SOURCE_DIR, std::vector<std::string> extraEnv = {})
        : mErrorFile(homes.Path() + "/" + name + ".err")
    {
        std::vector<std::string> env;
        // An extra entry replaces the inherited one of its name (the first
        // of two is the one a program sees).
        auto replaced = [&](const std::string& entry) {
            for (const std::string& extra : extraEnv)
                if (entry.rfind(extra.substr(0, extra.find('=') + 1), 0) == 0)
                    return true;
            return false;
        };
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            if (entry.rfind("XDG_DATA_HOME=", 0) == 0 || entry.rfind("XDG_CONFIG_HOME=", 0) == 0 ||
                entry.rfind("SDL_VIDEODRIVER=", 0) == 0 || entry.rfind("SDL_AUDIODRIVER=", 0) == 0 || replaced(entry))
                continue;
            env.push_back(entry);
        }
        env.push_back("XDG_DATA_HOME=" + homes.Path() + "/data");
        env.push_back("XDG_CONFIG_HOME=" + homes.Path() + "/config");
        env.push_back("SDL_VIDEODRIVER=dummy");
        env.push_back("SDL_AUDIODRIVER=dummy");
        for (std::string& e : extraEnv)
            env.push_back(e);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        std::string program = JORL_GAME_PROGRAM;
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, startFolder.c_str());
        posix_spawn_file_actions_addopen(&actions, 2, mErrorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&mPid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            mPid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Game()
    {
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
    }

    bool Started() const { return mPid > 0; }
    void Signal(int signal) { kill(mPid, signal); }
    // The exit code, or -1 when it did not end in time (it is then killed),
    // or 128 + the signal that ended it.
    int Wait(int seconds = 30)
    {
        auto deadline = Clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        while (Clock::now() < deadline) {
            pid_t done = waitpid(mPid, &status, WNOHANG);
            if (done == mPid) {
                mPid = -1;
                if (WIFEXITED(status))
                    return WEXITSTATUS(status);
                return 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    bool Running() { return mPid > 0 && waitpid(mPid, nullptr, WNOHANG) == 0; }
    std::string Errors() const { return ReadFile(mErrorFile); }

private:
    pid_t mPid = -1;
    std::string mErrorFile;
};

bool WaitForFile(const std::string& path, int seconds)
{
    auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline) {
        if (fs::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void ExpectNoSanitizerReport(const std::string& errors)
{
    for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
        EXPECT_EQ(errors.find(mark), std::string::npos) << errors;
}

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

TEST(GameProcessTest, TheStartTestsThe3DDeviceAndKeepsItsVerdict)
{
    TempFolder homes;
    for (const char* run : {"first", "second"}) {
        SCOPED_TRACE(run);
        // Its save file says when the run has loaded; the settings file stays.
        fs::remove(AppData(homes) + "SaveFile_0.xml");
        Game game(homes, run);
        ASSERT_TRUE(game.Started());
        ASSERT_TRUE(WaitForFile(AppData(homes) + "SaveFile_0.xml", 60)) << game.Errors();
        game.Signal(SIGTERM);
        EXPECT_EQ(game.Wait(), 0);
        ExpectNoSanitizerReport(game.Errors());
        // The program's own video-card lists accept its renderer: passed, no warning.
        EXPECT_EQ(CachedVerdict(homes), std::make_pair(std::string(1, '\0'), std::string(1, '\0')));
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
