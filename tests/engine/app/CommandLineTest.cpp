// The command line: parameter text to options, numbered demo files in the
// folder they are written to, and the fatal error for anything else.
#include "TestApp.h"

#include <gtest/gtest.h>

#include "engine/util/StringUtil.h"

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace Jorl {
namespace {

namespace fs = std::filesystem;
using Testing::ChildTempRoot;
using Testing::ScopedHomes;
using Testing::TempFolder;
using Testing::TestApp;

// Each test gets its own homes, a temporary folder with an "appdata/" folder inside it, and a
// TestApp; the tests build expected demo paths by joining mAppData and a file name directly.
class CommandLineTest : public testing::Test {
protected:
    // The trailing slash in mAppData is required: expectations such as mAppData + "jorlapp10.dmo"
    // only match if the folder already ends in a separator.
    CommandLineTest()
    {
        mAppData = mFolder.Path() + "/appdata/";
        fs::create_directories(mAppData);
        SetAppDataFolder(mAppData);
    }
    // Resetting to an empty folder keeps later tests from resolving demo names into this test's
    // temporary folder, which goes away with mFolder.
    ~CommandLineTest() override { SetAppDataFolder(""); }

    // Only the file's name matters to the numbered-demo scans; "demo" is just non-empty content.
    void Touch(const std::string& name) { std::ofstream(mAppData + name) << "demo"; }

    ScopedHomes mHomes;
    TempFolder mFolder;
    std::string mAppData;
    TestApp mApp;
};

TEST_F(CommandLineTest, ParametersBecomeOptions)
{
    // Every case parses into a fresh TestApp so no flag carries over. The rows pin down the rules:
    // "-play -record" ends up recording only, a blank-filled name may be quoted inside or around
    // the parameter, and surrounding blanks are ignored.
    struct Case {
        const char* text;
        bool playing;
        bool recording;
        bool screenSaver;
        const char* folder;  // null: unchanged
        const char* demo;    // relative names get the application-data folder
    } cases[] = {
        {"-play", true, false, false, nullptr, nullptr},
        {"-record", false, true, false, nullptr, nullptr},
        {"-play -record", false, true, false, nullptr, nullptr},
        {"-screensaver", false, false, true, nullptr, nullptr},
        {"-changedir=C:\\Games\\Umbra -play", true, false, false, "C:\\Games\\Umbra", nullptr},
        {"-changedir=/opt/game", false, false, false, "/opt/game", nullptr},
        {"-demofile=\"my demo.dmo\" -record", false, true, false, nullptr, "my demo.dmo"},
        {"\"-demofile=my demo.dmo\"", false, false, false, nullptr, "my demo.dmo"},
        {"-demofile=/abs/run.dmo", false, false, false, nullptr, "/abs/run.dmo"},
        {"-demofile=C:\\run.dmo", false, false, false, nullptr, "C:\\run.dmo"},
        {"   -record    ", false, true, false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        TestApp app;
        // The folder and demo name are captured before parsing so that rows with null fields can
        // check they stayed unchanged.
        std::string folder = app.mProgramFolder;
        std::string demo = app.mDemo.mFileName;
        app.ParseCommandLineText(c.text);
        EXPECT_EQ(app.mDemo.mPlaying, c.playing) << c.text;
        EXPECT_EQ(app.mDemo.mRecording, c.recording) << c.text;
        EXPECT_EQ(app.mScreenSaverMode, c.screenSaver) << c.text;
        EXPECT_EQ(app.mProgramFolder, c.folder ? c.folder : folder) << c.text;
        std::string expectedDemo = demo;
        // For example, "my demo.dmo" is expected as mAppData + "my demo.dmo", while "/abs/run.dmo"
        // and "C:\run.dmo" are expected exactly as written.
        if (c.demo)
            expectedDemo = IsRelativeDemoName(c.demo) ? mAppData + c.demo : c.demo;
        EXPECT_EQ(app.mDemo.mFileName, expectedDemo) << c.text;
        app.mDemo.mRecording = false; // nothing to write into the working folder
    }
    // Every TestApp in the loop publishes itself as gApp and clears it when destroyed, so gApp is
    // pointed back at the fixture's live app.
    gApp = &mApp;
}

TEST_F(CommandLineTest, TheProgramsArgumentsArePutBackTogetherWithTheirBlanks)
{
    // The first argument holds a blank. After rejoining, it must still be a single value, giving
    // mAppData + "with blank.dmo".
    mApp.mCommandLineArgs = {"-demofile=with blank.dmo", "-record"};
    mApp.ParseCommandLine();
    EXPECT_TRUE(mApp.mCommandLineDone);
    EXPECT_TRUE(mApp.mDemo.mRecording);
    EXPECT_EQ(mApp.mDemo.mFileName, mAppData + "with blank.dmo");
}

TEST_F(CommandLineTest, NumberedRecordingsKeepTheNewestAndAreWrittenBesideThem)
{
    // Only jorlapp4, 7 and 9 carry numbers; "jorlappx" and "other3" do not fit the pattern. The
    // newest is 9, so the new recording is 10, and keeping 3 means the oldest, 4, is deleted.
    for (const char* name : {"jorlapp4.dmo", "jorlapp7.dmo", "jorlapp9.dmo", "jorlappx.dmo", "other3.dmo"})
        Touch(name);
    mApp.ParseCommandLineText("-recnum=3 -record");
    EXPECT_FALSE(fs::exists(mAppData + "jorlapp4.dmo")) << "the oldest goes";
    EXPECT_TRUE(fs::exists(mAppData + "jorlapp7.dmo"));
    EXPECT_EQ(mApp.mDemo.mFileName, mAppData + "jorlapp10.dmo");
    EXPECT_TRUE(mApp.mDemo.mRecording);
}

TEST_F(CommandLineTest, NumberedPlaybackCountsBackFromTheNewestInTheSameFolder)
{
    // The number counts back from the newest: 1 gives 9 and 2 gives 8. The non-numeric "x" falls
    // back to the newest. Each app starts out recording so the test can check that playback turns
    // recording off.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {{"-playnum=1", "jorlapp9.dmo"}, {"-playnum=2", "jorlapp8.dmo"}, {"-playnum=x", "jorlapp9.dmo"}};
    Touch("jorlapp7.dmo");
    Touch("jorlapp8.dmo");
    Touch("jorlapp9.dmo");
    for (const Case& c : cases) {
        TestApp app;
        app.mDemo.mRecording = true;
        app.ParseCommandLineText(c.text);
        EXPECT_EQ(app.mDemo.mFileName, mAppData + c.expected) << c.text;
        EXPECT_TRUE(app.mDemo.mPlaying);
        EXPECT_FALSE(app.mDemo.mRecording);
    }
    EXPECT_TRUE(fs::exists(mAppData + "jorlapp7.dmo")) << "playback deletes nothing";
    gApp = &mApp;
}

TEST_F(CommandLineTest, WithoutNumberedFilesCountingStartsAtOne)
{
    // With no numbered files, the newest number is 0. Recording therefore takes 1, and
    // "-playnum=1" counts back zero steps to jorlapp0.dmo.
    mApp.ParseCommandLineText("-recnum=0");
    EXPECT_EQ(mApp.mDemo.mFileName, mAppData + "jorlapp1.dmo");
    EXPECT_EQ(ScanNumberedDemoFiles(mAppData, "jorlapp", 5, true), 0);
    TestApp player;
    player.ParseCommandLineText("-playnum=1");
    EXPECT_EQ(player.mDemo.mFileName, mAppData + "jorlapp0.dmo");
    gApp = &mApp;
}

TEST(CommandLineDeathTest, AnUnknownParameterIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    ChildTempRoot childTemp;
    // The texts cover an unknown option, a wrong letter case, an unknown option after a valid one,
    // and a word without a dash. If parsing ever returned, _Exit(0) would fail the expected code
    // 1.
    for (const char* text : {"-bogus", "-Play", "-record -x=1", "play"}) {
        EXPECT_EXIT(
            {
                ScopedHomes homes;
                TestApp app;
                app.ParseCommandLineText(text);
                std::_Exit(0);
            },
            testing::ExitedWithCode(1), "")
            << text;
    }
}

// Every fatal start-up error ends the program with a failure code: an
// unknown option, and a demo to play that cannot be read.
TEST(CommandLineDeathTest, FatalStartErrorsExitWithCodeOne)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    ChildTempRoot childTemp;
    const std::vector<std::vector<std::string>> cases = {
        {"-nope"},
        {"-play", "-demofile=missing.dmo"},
    };
    // "-nope" fails while parsing the command line. The second case gets past parsing but fails
    // when the named demo cannot be read during Init.
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back());
        EXPECT_EXIT(
            {
                ScopedHomes homes;
                TestApp app;
                app.mCommandLineArgs = args;
                app.Init();
                std::_Exit(0);
            },
            testing::ExitedWithCode(1), "");
    }
}

TEST(CommandLineDeathTest, CrashEndsTheProgramThroughTheCrashHandling)
{
    // The option faults as a real crash would. The child is started afresh
    // so that the sanitizer leaves the fault to the program.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ChildTempRoot childTemp;
    const char* old = std::getenv("ASAN_OPTIONS");
    std::string kept = old ? old : "";
    // handle_segv=0 and handle_sigbus=0 leave those signals to the program instead of
    // AddressSanitizer, so the child can die by SIGSEGV.
    setenv("ASAN_OPTIONS", "handle_segv=0:handle_sigbus=0", 1);
    EXPECT_EXIT(
        {
            ScopedHomes homes;
            TestApp app;
            app.ParseCommandLineText("-crash");
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGSEGV), "");
    // The previous sanitizer setting, or its absence, is restored for the rest of the run.
    if (old)
        setenv("ASAN_OPTIONS", kept.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
}

TEST(CommandLineDeathTest, TheFatalBoxNamesTheParameter)
{
    // The box text is printed to stderr so that EXPECT_EXIT can match the message.
    struct PrintingApp : TestApp {
        void ShowFatalErrorBox(const std::wstring& text) override
        {
            std::fprintf(stderr, "%s\n", WStringToUtf8(text).c_str());
        }
    };
    ScopedHomes homes;
    PrintingApp app;
    EXPECT_EXIT(
        {
            app.ParseCommandLineText("-nope=value");
            std::_Exit(0);
        },
        testing::ExitedWithCode(1), "Invalid command line parameter: -nope");
}

} // namespace
} // namespace Jorl
