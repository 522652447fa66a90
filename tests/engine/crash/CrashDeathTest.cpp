// Crashes a child program on purpose and reads what the crash handling left
// behind: crash.txt from the engine's catcher, or the game's crash dump.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Runs the crash test child in a fresh temporary folder for each test and checks the files the
// crash handling leaves there. TempFolder makes the folder and removes it afterwards. RunChild
// forks, moves the child into that folder, turns off core files and the sanitizers' signal
// handling, execs the child with a mode and the folder, and polls for its wait status under a time
// limit. The parameterised catcher cases split crash.txt on CR LF with Lines and match fixed lines
// and fragments. Two further tests check the demo file and window.txt from one run, and the dump
// writer's file in the "dump" mode.
class TempFolder {
public:
    // Uses JORL_TEST_TMP when it is set and non-empty, else /tmp; the mkdir result is ignored
    // because the root may already exist. mkdtemp rewrites the six X's in place and needs a
    // writable, NUL-terminated buffer, hence the vector copy. On failure mPath stays empty, and
    // every test asserts on that before going on.
    TempFolder()
    {
        const char* base = std::getenv("JORL_TEST_TMP");
        std::string root = base && *base ? base : "/tmp";
        mkdir(root.c_str(), 0700);
        std::string pattern = root + "/crash_XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()))
            mPath = buffer.data();
    }
    // Deletes the folder with everything the child wrote in it, with the path single-quoted for
    // the shell; nothing runs when mkdtemp failed.
    ~TempFolder()
    {
        if (!mPath.empty())
            std::system(("rm -rf '" + mPath + "'").c_str());
    }
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

// A missing or unreadable file gives an empty string, which the tests treat as output that was not
// written.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Only the success of stat is checked, so this is true for any existing entry, a file or a folder.
bool Exists(const std::string& path)
{
    struct stat st{};
    return stat(path.c_str(), &st) == 0;
}

// Runs the child in `folder` and returns its wait status; -1 when it did not
// end within the time limit (it is killed then).
int RunChild(const std::string& mode, const std::string& folder)
{
    pid_t pid = fork();
    if (pid == 0) {
        // Exit codes 3 and 4 mark a setup failure in the child; the tests see them as a normal
        // exit, and the WIFSIGNALED check then fails.
        if (chdir(folder.c_str()) != 0)
            _exit(3);
        // A zero core limit keeps the deliberate crashes from leaving core files behind.
        rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        // The sanitizers must leave the fatal signals to the program.
        setenv("ASAN_OPTIONS",
               "handle_segv=0:handle_sigbus=0:handle_abort=0:handle_sigill=0:handle_sigfpe=0:detect_leaks=0", 1);
        // The child receives its own path as argv[0], then the mode and the folder.
        execl(CRASH_TEST_CHILD, CRASH_TEST_CHILD, mode.c_str(), folder.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails.
        _exit(4);
    }
    // A failed fork is reported the same way as a timeout.
    if (pid < 0)
        return -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    // WNOHANG returns 0 while the child still runs, so polling every 10 ms lets the 60-second
    // deadline be checked. A child stuck in its crash handling is killed and then reaped, so no
    // zombie remains.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status;
}

// Splits on CR LF only, so a lone LF stays inside a line, and no element follows the final CR LF:
// "a\r\n\r\n" gives {"a", ""}, and empty text gives no lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// One run of the child: the mode for its command line, the signal it must die from, a pattern the
// whole first report line must match, and substrings that must or must not appear anywhere in
// crash.txt.
struct CatcherCase {
    const char* mMode;
    int mSignal;
    const char* mFirstLine; // a regular expression
    std::vector<std::string> mContains;
    std::vector<std::string> mLacks;
};

// Makes gtest print a case by its mode rather than as raw bytes.
void PrintTo(const CatcherCase& c, std::ostream* os) { *os << c.mMode; }

class CrashCatcherTest : public ::testing::TestWithParam<CatcherCase> {};

TEST_P(CrashCatcherTest, WritesTheReport)
{
    const CatcherCase& c = GetParam();
    TempFolder dir;
    ASSERT_FALSE(dir.Path().empty());
    int status = RunChild(c.mMode, dir.Path());
    ASSERT_NE(status, -1) << "the crashed program did not end";
    // The catcher must let the signal end the process after writing; a normal exit means the fault
    // was swallowed or the child never started.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
    EXPECT_EQ(WTERMSIG(status), c.mSignal);

    std::string report = ReadFile(dir.Path() + "/crash.txt");
    ASSERT_FALSE(report.empty());
    EXPECT_FALSE(Exists(dir.Path() + "/crash.txt.tmp"));
    // One CR LF after the report's own last line end, never CR CR LF.
    EXPECT_EQ(report.substr(report.size() - 4), "\r\n\r\n");
    EXPECT_EQ(report.find("\r\r"), std::string::npos);

    std::vector<std::string> lines = Lines(report);
    // At least nine lines: the three header lines, the blank line, and the stack, register and
    // version blocks after them.
    ASSERT_GT(lines.size(), 8u);
    // regex_match needs the whole line to fit, so each mFirstLine pattern covers the address and
    // thread up to the line's end.
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(c.mFirstLine))) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("Module: .*"))) << lines[1];
    // Segment and offset in upper-case hex: four digits, then eight or more.
    EXPECT_TRUE(std::regex_match(lines[2], std::regex("Logical Address: [0-9A-F]{4}:[0-9A-F]{8,}"))) << lines[2];
    EXPECT_EQ(lines[3], "");
#if defined(__x86_64__)
    // Only x86_64 has this register layout checked; note the two spaces before RBP.
    EXPECT_TRUE(std::regex_search(report, std::regex("\r\nRIP:[0-9A-F]{16} RSP:[0-9A-F]{16}  RBP:[0-9A-F]{16}\r\n")));
    EXPECT_TRUE(std::regex_search(report, std::regex("\r\nFlags:[0-9A-F]{8}\r\n")));
#endif
    // Any system name followed by " Ver: ", for example "Linux Ver: 6.1.0 #1 SMP x86_64" in the
    // formatter test.
    EXPECT_TRUE(std::regex_search(report, std::regex("\r\n[A-Za-z]+ Ver: [^\r\n]+\r\n"))) << report;
    for (const std::string& s : c.mContains)
        EXPECT_NE(report.find(s), std::string::npos) << s << " missing from\n" << report;
    for (const std::string& s : c.mLacks)
        EXPECT_EQ(report.find(s), std::string::npos) << s << " found in\n" << report;
}

// The parentheses are escaped because this is used as a regular expression.
const std::string kAccessViolation =
    "Exception: Access Violation \\(code 0xc0000005\\) at address [0-9A-F]{8,} in thread [0-9A-F]+";

// The final lambda names each test after its mode, such as
// Modes/CrashCatcherTest.WritesTheReport/noapp.
INSTANTIATE_TEST_SUITE_P(
    Modes, CrashCatcherTest,
    ::testing::Values(
        // With an application: named frames, its lines, the media version.
        CatcherCase{"report", SIGSEGV, kAccessViolation.c_str(),
                    {"Module: crash_test_child\r\n", "TriggerCrashForTest+", "main+", "\r\n\r\nProduct: CrashTestApp\r\nVersion: v9.9\r\n",
                     "SDL Ver: "},
                    {}},
        CatcherCase{"noapp", SIGSEGV, kAccessViolation.c_str(), {"TriggerCrashForTest+"}, {"Product:", "SDL Ver:"}},
        CatcherCase{"thread", SIGSEGV, kAccessViolation.c_str(), {"TriggerCrashForTest+", "Product: CrashTestApp"}, {}},
        CatcherCase{"abort", SIGABRT, "Unknown exception: \\(code 0x6\\) at address [0-9A-F]{8,} in thread [0-9A-F]+",
                    {"Product: CrashTestApp"}, {}},
        CatcherCase{"overflow", SIGSEGV, "Exception: Stack Overflow \\(code 0xc00000fd\\) at address .*", {"Recurse"}, {}},
        // The follow-up never finishes (the application hangs): the first,
        // signal-safe report stays, without names or application lines.
        CatcherCase{"timeout", SIGSEGV, kAccessViolation.c_str(), {"Module: crash_test_child", "  "},
                    {"TriggerCrashForTest", "Product:"}}),
    [](const ::testing::TestParamInfo<CatcherCase>& info) { return std::string(info.param.mMode); });

// Reuses the "report" mode to check two side effects of a catcher with an application: the demo
// buffer saved as test.dmo, and the window content that FileUI writes.
TEST(CrashCatcherTest, ClosesTheDemoAndShowsTheWindow)
{
    TempFolder dir;
    ASSERT_FALSE(dir.Path().empty());
    int status = RunChild("report", dir.Path());
    ASSERT_TRUE(WIFSIGNALED(status));

    // The last demo record: delta 0, long, command 31 (bits from the lowest).
    std::string demo = ReadFile(dir.Path() + "/test.dmo");
    // The length 2 is passed explicitly because the expected bytes are not text.
    EXPECT_EQ(demo, std::string("\xE0\x03", 2));

    // No upload server: only Close Now, the whole row wide.
    std::string window = ReadFile(dir.Path() + "/window.txt");
    // The four numbers are x, y, width and height, in the order FileUI prints them.
    EXPECT_NE(window.find("Fatal Error!\nClose Now 8,268,384,24\n"), std::string::npos) << window;
    EXPECT_EQ(window.find("Send Report"), std::string::npos);
    // gCrashTitle holds the window title from the formatter, as in "Exception at 0002:00000234" in
    // the formatter tests.
    EXPECT_TRUE(std::regex_search(window, std::regex("title Exception at [0-9A-F]{4}:[0-9A-F]{8,}\n"))) << window;
}

TEST(CrashDumpTest, ReplacesTheCatcherAndWritesTheDump)
{
    TempFolder dir;
    ASSERT_FALSE(dir.Path().empty());
    int status = RunChild("dump", dir.Path());
    ASSERT_NE(status, -1);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    // In "dump" mode the child installs the dump writer after the catcher already exists, so
    // neither crash.txt nor window.txt may appear.
    EXPECT_FALSE(Exists(dir.Path() + "/crash.txt")) << "the catcher ran although the dump writer replaced it";
    EXPECT_FALSE(Exists(dir.Path() + "/window.txt"));
    std::string dump = ReadFile(dir.Path() + "/appdata/crash_minidump.dmp");
    ASSERT_FALSE(dump.empty());
    // rfind from position 0 checks only for a prefix; the code that follows depends on how the
    // fault was raised.
    EXPECT_EQ(dump.rfind("Crash dump\nSignal: 11 (SIGSEGV) code ", 0), 0u) << dump;
    EXPECT_NE(dump.find("\nException: Access Violation (code 0xc0000005)\n"), std::string::npos);
    // The fault must be at address 0x10, printed as sixteen hex digits.
    EXPECT_NE(dump.find("\nFault address: 0000000000000010\n"), std::string::npos) << dump;
    EXPECT_TRUE(std::regex_search(dump, std::regex("\nAddress: [0-9A-F]{16} [0-9A-F]{4}:[0-9A-F]{8,} crash_test_child\n"))) << dump;
    // Stack and module lines carry the full path, hence /\S*crash_test_child, while the Address
    // line has the file name only.
    EXPECT_TRUE(std::regex_search(dump, std::regex("\nStack \\(unwound\\):\n[0-9A-F]{16} [0-9A-F]{16} [0-9A-F]{4}:[0-9A-F]{8,} /\\S*crash_test_child\n")))
        << dump;
    EXPECT_TRUE(std::regex_search(dump, std::regex("\nModules:\n[0-9A-F]{16}-[0-9A-F]{16} bias [0-9A-F]{16} /\\S*crash_test_child\n")))
        << dump;
#if defined(__x86_64__)
    EXPECT_TRUE(std::regex_search(dump, std::regex("\nRegisters:\nRAX:[0-9A-F]{16} ")));
#endif
}

} // namespace
