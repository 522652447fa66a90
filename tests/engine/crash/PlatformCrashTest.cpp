// The platform's side of crash handling, in an ordinary process: modules and
// addresses, symbol names, the signal-safe file, the follow-up thread.
#include "engine/platform/crash/Backtrace.h"
#include "engine/platform/crash/CrashFollowUp.h"
#include "engine/platform/crash/CrashReportBox.h"
#include "engine/platform/crash/CrashSignals.h"
#include "engine/platform/crash/SignalSafeFile.h"
#include "engine/platform/sdl/SdlCrashReportBox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace Jorl::Platform {
namespace {

// The C linkage gives the symbol its plain name, so the lookups expect exactly
// "CrashTestNamedFunction". noinline keeps a body of its own at the taken address.
extern "C" __attribute__((noinline)) int CrashTestNamedFunction(int x) { return x * 3 + 1; }

std::string TempFolder()
{
    char pattern[] = "/tmp/crashplat_XXXXXX";
    // mkdtemp fills in the XXXXXX in place. On failure an empty string comes back, which callers
    // assert against.
    return mkdtemp(pattern) ? std::string(pattern) : std::string();
}

std::string ReadFile(const std::string& path)
{
    // Reads the whole file as it is. A file that cannot be opened reads as empty.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Exists(const std::string& path)
{
    struct stat st{};
    return stat(path.c_str(), &st) == 0;
}

TEST(CrashModulesTest, LocatesCodeOfThisProgram)
{
    auto record = std::make_unique<CrashRecord>();
    CaptureCrashModules(*record);
    // More than one module is expected, and the one holding this function must be among them.
    ASSERT_GT(record->mModuleCount, 1);

    uintptr_t code = reinterpret_cast<uintptr_t>(&CrashTestNamedFunction);
    CrashLocation where = LocateCrashAddress(*record, code);
    ASSERT_GE(where.mModule, 0);
    const CrashModule& m = record->mModules[where.mModule];
    std::string path = m.mPath;
    EXPECT_EQ(path.substr(path.rfind('/') + 1), "crash_tests");
    // mSection counts from 1 into mSegments.
    EXPECT_GE(where.mSection, 1);
    EXPECT_LE(where.mSection, m.mSegmentCount);
    // The segment offset maps back onto the address.
    EXPECT_EQ(m.mBias + m.mSegments[where.mSection - 1].mStart + where.mOffset, code);

    // An address in no module gives module -1, section 0 and offset 0.
    CrashLocation nowhere = LocateCrashAddress(*record, 0x10);
    EXPECT_EQ(nowhere.mModule, -1);
    EXPECT_EQ(nowhere.mSection, 0);
    EXPECT_EQ(nowhere.mOffset, 0u);
}

TEST(SymbolTest, NamesFunctionsOfThisProgram)
{
    uintptr_t code = reinterpret_cast<uintptr_t>(&CrashTestNamedFunction);
    SymbolInfo info;
    ASSERT_TRUE(LookupSymbol(code, false, info));
    EXPECT_EQ(info.mName, "CrashTestNamedFunction");
    EXPECT_EQ(info.mDisplacement, 0u);
    // An address three bytes into the function still names it, and the displacement is 3.
    ASSERT_TRUE(LookupSymbol(code + 3, true, info));
    EXPECT_EQ(info.mName, "CrashTestNamedFunction");
    EXPECT_EQ(info.mDisplacement, 3u);

    // A C++ function comes back readable.
    ASSERT_TRUE(LookupSymbol(reinterpret_cast<uintptr_t>(&DemangleSymbol), false, info));
    // The readable name spells std::string as the GNU standard library's std::__cxx11
    // instantiation.
    EXPECT_EQ(info.mName, "Jorl::Platform::DemangleSymbol(std::__cxx11::basic_string<char, std::char_traits<char>, "
                          "std::allocator<char> > const&)");

    EXPECT_FALSE(LookupSymbol(0x10, false, info));
}

TEST(SymbolTest, Demangle)
{
    EXPECT_EQ(DemangleSymbol("_ZN4Jorl3FooEv"), "Jorl::Foo()");
    EXPECT_EQ(DemangleSymbol("_Z3addii"), "add(int, int)");
    // Names not in the "_Z" form, and the empty name, come back unchanged.
    EXPECT_EQ(DemangleSymbol("?Draw@Game@@QAEXXZ"), "?Draw@Game@@QAEXXZ");
    EXPECT_EQ(DemangleSymbol("main"), "main");
    EXPECT_EQ(DemangleSymbol(""), "");
}

TEST(SignalSafeFileTest, ReplacesOnlyOnCommit)
{
    std::string dir = TempFolder();
    ASSERT_FALSE(dir.empty());
    std::string path = dir + "/crash.txt";
    std::ofstream(path) << "old";
    {
        SignalSafeFile file;
        // The text goes to path plus ".tmp" until Commit. If the object is dropped first, the
        // temporary is removed and the old file left alone.
        ASSERT_TRUE(file.Create(path.c_str()));
        file.Write("half", 4);
        // Dropped without Commit: the old file stays, the temporary goes.
    }
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_FALSE(Exists(path + ".tmp"));
    {
        SignalSafeFile file;
        ASSERT_TRUE(file.Create(path.c_str()));
        EXPECT_TRUE(file.Write("new text", 8));
        EXPECT_TRUE(file.Commit());
    }
    EXPECT_EQ(ReadFile(path), "new text");
    EXPECT_FALSE(Exists(path + ".tmp"));

    SignalSafeFile nowhere;
    // The folder does not exist, so Create fails, and Write and Commit then also report failure.
    EXPECT_FALSE(nowhere.Create((dir + "/missing/crash.txt").c_str()));
    EXPECT_FALSE(nowhere.Write("x", 1));
    EXPECT_FALSE(nowhere.Commit());
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(CrashReportBoxTest, NoBoxUntilABackendGivesOne)
{
    SetCrashReportBox(nullptr, "");
    // With no box function set, every request answers -1 and the version is empty.
    EXPECT_EQ(ShowCrashReportBox("Fatal Error!", "text", {"Close Now"}, 0), -1);
    EXPECT_STREQ(GetMediaLibraryVersion(), "");

    SetCrashReportBox([](const std::string& caption, const std::string&, const std::vector<std::string>& buttons,
                         int) { return caption == "pick" ? int(buttons.size()) - 1 : -1; },
                      "1.2.3");
    EXPECT_EQ(ShowCrashReportBox("pick", "", {"Send Report", "Close Now"}, 0), 1);
    EXPECT_EQ(ShowCrashReportBox("pick", "", {}, 0), -1);
    EXPECT_STREQ(GetMediaLibraryVersion(), "1.2.3");
    // This clears the fake box so later tests start without one.
    SetCrashReportBox(nullptr, "");
}

TEST(CrashReportBoxTest, SdlBoxDoesNotWaitWithoutADisplay)
{
    // The tests run on SDL's dummy video driver.
    InstallSdlCrashReportBox();
    // Without a display the SDL box returns -1 at once instead of waiting for a click.
    EXPECT_EQ(ShowCrashReportBox("Fatal Error!", "text", {"Close Now"}, 0), -1);
    EXPECT_TRUE(std::regex_match(GetMediaLibraryVersion(), std::regex("[0-9]+\\.[0-9]+\\.[0-9]+")));
    SetCrashReportBox(nullptr, "");
}

TEST(ThreadCrashStackTest, ThreadHasAnAlternateStackWhileHoldingOne)
{
    bool enabled = false;
    std::thread t([&] {
        ThreadCrashStack stack;
        stack_t current{};
        // The stack is queried inside the thread while ThreadCrashStack is alive. It must be
        // enabled and at least 64 * 1024 bytes.
        enabled = sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) && current.ss_size >= 64 * 1024;
    });
    t.join();
    EXPECT_TRUE(enabled);
}

// The follow-up lambdas capture nothing, so they report through these globals.
std::atomic<int> gFollowUpThread{0};
// Set only in TearDown, so the time-limit test's follow-up keeps looping until then.
std::atomic<bool> gRelease{false};

class FollowUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gFollowUpThread = 0;
        gRelease = false;
        ASSERT_TRUE(StartCrashFollowUpThread());
    }
    void TearDown() override
    {
        // The release comes before the stop, so a follow-up still looping can finish.
        gRelease = true;
        StopCrashFollowUpThread();
        // Undoes the 100 set by the time-limit tests so it does not carry over.
        SetCrashFollowUpTimeLimit(15000);
    }
    CrashRecord mRecord;
};

TEST_F(FollowUpTest, RunsOnItsOwnThreadAndWaits)
{
    // True means the follow-up finished. The id it records must differ from the test's own thread.
    EXPECT_TRUE(RunCrashFollowUp(mRecord, [](const CrashRecord&) { gFollowUpThread = int(gettid()); }));
    EXPECT_NE(gFollowUpThread.load(), 0);
    EXPECT_NE(gFollowUpThread.load(), int(gettid()));
}

TEST_F(FollowUpTest, GivesUpAfterTheTimeLimit)
{
    SetCrashFollowUpTimeLimit(100);
    auto start = std::chrono::steady_clock::now();
    // False means the 100 limit ran out while the follow-up was still looping. Taking under ten
    // seconds shows the call did not wait for it.
    EXPECT_FALSE(RunCrashFollowUp(mRecord, [](const CrashRecord&) {
        while (!gRelease)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(FollowUpTest, WaitingForTheUserLiftsTheLimit)
{
    SetCrashFollowUpTimeLimit(100);
    EXPECT_TRUE(RunCrashFollowUp(mRecord, [](const CrashRecord&) {
        // After this call the 300 ms sleep, longer than the 100 limit, still ends in true.
        CrashFollowUpWaitsForUser();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }));
}

TEST(FollowUpWithoutThreadTest, ReportsThatNothingRan)
{
    CrashRecord record;
    // No follow-up thread was started, so the call returns false and the aborting lambda never
    // runs.
    EXPECT_FALSE(RunCrashFollowUp(record, [](const CrashRecord&) { std::abort(); }));
}

} // namespace
} // namespace Jorl::Platform
