#include "GameProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace E2E {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

TempFolder::TempFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && base[0] == '/' ? base : "/tmp") + "/jorl-e2e-XXXXXX";
    if (char* made = mkdtemp(pattern.data()))
        mPath = made;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    if (!mPath.empty())
        fs::remove_all(mPath, ignored);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& contents)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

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

Game::Game(const TempFolder& homes, const std::string& name, std::vector<std::string> args,
           const std::string& startFolder, std::vector<std::string> extraEnv, std::vector<std::string> command)
    : mErrorFile(homes.Path() + "/" + name + ".err")
{
    std::vector<std::string> env;
    // The first of two entries of one name is the one a program sees, so an
    // inherited entry must go for its replacement to count.
    auto replaced = [&](const std::string& entry) {
        for (const char* own : {"XDG_DATA_HOME=", "XDG_CONFIG_HOME=", "SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=",
                                "JORL_RUN_PROBE=", "JORL_SOFTWARE_3D="})
            if (entry.rfind(own, 0) == 0)
                return true;
        for (const std::string& extra : extraEnv)
            if (entry.rfind(extra.substr(0, extra.find('=') + 1), 0) == 0)
                return true;
        return false;
    };
    for (char** e = environ; *e; ++e)
        if (!replaced(*e))
            env.push_back(*e);
    // The extra entries come first, so that one of them (another video
    // driver, say) replaces the test's own setting of its name.
    for (std::string& e : extraEnv)
        env.push_back(e);
    env.push_back("XDG_DATA_HOME=" + homes.Path() + "/data");
    env.push_back("XDG_CONFIG_HOME=" + homes.Path() + "/config");
    env.push_back("SDL_VIDEODRIVER=dummy");
    env.push_back("SDL_AUDIODRIVER=dummy");
    // The runs walk the 3-D path on the dummy driver's software renderer,
    // which would otherwise fail the 3-D test; pinned frames are of that path.
    env.push_back("JORL_SOFTWARE_3D=1");
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    if (command.empty())
        command.push_back(JORL_GAME_PROGRAM);
    const std::string program = command.front();
    args.insert(args.begin(), command.begin(), command.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, startFolder.c_str());
    posix_spawn_file_actions_addopen(&actions, 2, mErrorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&mPid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        mPid = -1;
    posix_spawn_file_actions_destroy(&actions);
}

Game::~Game()
{
    if (mPid > 0) {
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
    }
}

void Game::Signal(int signal) { kill(mPid, signal); }

namespace {

// User and system time of a running process and its threads, or -1.
double ProcessorSecondsOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    // The name, in parentheses, may hold anything; the fields follow the
    // last parenthesis: state is the 3rd, utime and stime the 14th and 15th.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(close + 1));
    std::string skip;
    for (int field = 3; field < 14; ++field)
        fields >> skip;
    unsigned long long user = 0, system = 0;
    if (!(fields >> user >> system))
        return -1;
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

} // namespace

int Game::Wait(int seconds, int stalledSeconds)
{
    // The wall clock only tells a hung program: one whose processor time
    // stands still that long.
    auto lastProgress = Clock::now();
    while (true) {
        int status = 0;
        rusage usage{};
        if (wait4(mPid, &status, WNOHANG, &usage) == mPid) {
            mPid = -1;
            auto toSeconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
            mProcessorSeconds = toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        const double used = ProcessorSecondsOf(mPid);
        if (used > mProcessorSeconds) {
            mProcessorSeconds = used;
            lastProgress = Clock::now();
        }
        if (mProcessorSeconds > seconds || Clock::now() - lastProgress > std::chrono::seconds(stalledSeconds))
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool Game::WaitUntilStopped(int seconds, int stalledSeconds)
{
    auto lastProgress = Clock::now();
    while (mPid > 0) {
        // Looked at without reaping: an end is left for Wait.
        siginfo_t info{};
        if (waitid(P_PID, id_t(mPid), &info, WSTOPPED | WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == mPid) {
            if (info.si_code != CLD_STOPPED)
                return false;
            waitid(P_PID, id_t(mPid), &info, WSTOPPED | WNOHANG);
            return true;
        }
        const double used = ProcessorSecondsOf(mPid);
        if (used > mProcessorSeconds) {
            mProcessorSeconds = used;
            lastProgress = Clock::now();
        }
        if (mProcessorSeconds > seconds || Clock::now() - lastProgress > std::chrono::seconds(stalledSeconds))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void Game::Continue() { kill(mPid, SIGCONT); }

bool Game::Running() { return mPid > 0 && waitpid(mPid, nullptr, WNOHANG) == 0; }

} // namespace E2E
