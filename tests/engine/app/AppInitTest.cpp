// Construction, engine texts, initialisation and the main window.
#include "TestApp.h"

#include "engine/display/DDImage.h"
#include "engine/image/ImageLib.h"
#include "engine/image/MemoryImage.h"
#include "engine/platform/system/SingleInstance.h"
#include "engine/platform/window/Cursors.h"
#include "engine/widget/WidgetManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <thread>

namespace Jorl {
namespace {

using Platform::HeadlessBackend;
using Platform::WindowKind;
using Testing::ScopedHomes;
using Testing::TestApp;

int FolderMode(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

// Runs the copy's message pump until a second copy's request to come
// forward has been heard, then a little longer, so that a request queued
// before it would have been heard too.
void PumpUntilNotified(TestApp& app)
{
    auto pump = [&] {
        Platform::Message message;
        while (app.GetBackend().PeekMessage(message))
            app.GetBackend().DispatchMessage(message);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (app.mNotifications == 0 && std::chrono::steady_clock::now() < deadline)
        pump();
    for (int i = 0; i < 20; ++i)
        pump();
}

TEST(AppBaseTest, EngineTextsGiveEnteredTextsElseTheCallersDefault)
{
    ScopedHomes homes;
    TestApp app;
    struct Case {
        const char* id;
        const wchar_t* fallback;
        const wchar_t* expected;
    } cases[] = {
        {"DIALOG_BUTTON_OK", L"whatever", L"OK"},
        {"DIALOG_BUTTON_CANCEL", L"", L"CANCEL"},
        {"UP_TO_DATE_TITLE", L"x", L"Up to Date"},
        {"NEW_VERSION_BODY", L"x",
         L"There is an update available for this product.  Would you like to visit the web site to download it?"},
        {"FATAL_ERROR", L"FATAL ERROR", L"FATAL ERROR"},
        {"PLEASE_SET_COLOR_DEPTH", L"my default", L"my default"},
        {"RegistryKey", L"", L""},
        {"dialog_button_ok", L"case matters", L"case matters"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app.GetString(c.id, c.fallback), c.expected) << c.id;
    EXPECT_EQ(app.mStringTable.size(), 8u);
}

TEST(AppBaseTest, ConstructionSetsTheDefaultsAndPublishesTheApplication)
{
    ScopedHomes homes;
    TestApp app;
    EXPECT_EQ(gApp, &app);
    EXPECT_EQ(GetImageRegistry(), static_cast<ImageRegistry*>(&app));
    ASSERT_NE(app.mWidgetManager, nullptr);
    EXPECT_EQ(app.mWidgetManager->mApplication, &app);
    EXPECT_EQ(app.mWidth, 1024);
    EXPECT_EQ(app.mHeight, 768);
    EXPECT_EQ(app.mPreferredX, -1);
    EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.85);
    EXPECT_DOUBLE_EQ(app.mSfxVolume, 0.85);
    EXPECT_EQ(app.mFrameTime, 10);
    EXPECT_EQ(app.mRefreshRate, 100);
    EXPECT_TRUE(app.mSingleInstance);
    EXPECT_TRUE(app.mWindowed);
    EXPECT_TRUE(app.mUpdatePending);
    EXPECT_FALSE(app.mInitialised);
    EXPECT_EQ(app.mDemo.mFileName, "jorlapp.dmo");
    EXPECT_EQ(app.mAspectRatio.mNumerator, 4);
    EXPECT_EQ(app.mAspectRatio.mDenominator, 3);
    EXPECT_EQ(app.mAdditiveClamp[200], 200);
    EXPECT_EQ(app.mAdditiveClamp[256], 255);
    EXPECT_EQ(app.mAdditiveClamp[511], 255);
    EXPECT_EQ(app.mLastPresentTime, app.mNextPresentTime.load());
}

TEST(AppBaseTest, DestructionUnpublishesTheApplication)
{
    ScopedHomes homes;
    {
        TestApp app;
        app.Init();
    }
    EXPECT_EQ(gApp, nullptr);
    EXPECT_EQ(GetImageRegistry(), nullptr);
}

TEST(AppBaseTest, InitRunsItsStepsInOrderAndSetsUpTheApplication)
{
    ScopedHomes homes;
    TestApp app;
    app.Init();

    const std::vector<std::string> order = {"OnInitStart",         "ReadSettings",          "ParseCommandLine",
                                            "OverrideChangeDir",   "OnBeforeMakeWindow",    "OnBeforeDisplayReinit",
                                            "OnAfterDisplayReinit", "CreateMusicInterface", "OnInitDone"};
    int last = -1;
    for (const std::string& step : order) {
        int at = app.LogIndex(step);
        ASSERT_GE(at, 0) << step;
        EXPECT_GT(at, last) << step;
        last = at;
    }

    // The application-data folders, private to the user.
    std::string company = homes.Path() + "/data/JorlTest";
    std::string product = company + "/AppTest";
    EXPECT_EQ(GetAppDataFolder(), product + "/");
    EXPECT_EQ(FolderMode(company), 0700);
    EXPECT_EQ(FolderMode(product), 0700);
    EXPECT_EQ(app.mDemo.mFileName, product + "/jorlapp.dmo");

    EXPECT_TRUE(app.mCommandLineDone);
    EXPECT_TRUE(app.mInitialised);
    EXPECT_GE(app.mNotifyMessage, Platform::kFirstRegisteredMessage);
    EXPECT_NE(app.mInstanceMutex, nullptr);
    EXPECT_NE(app.mSoundManager, nullptr);
    EXPECT_NE(app.mMusicInterface, nullptr);

    HeadlessBackend& backend = app.Headless();
    EXPECT_EQ(backend.GetWindowKind(app.mInvisibleWindow), WindowKind::MessageOnly);
    HeadlessBackend::WindowInfo main = backend.GetWindowInfo(app.mMainWindow);
    EXPECT_EQ(main.kind, WindowKind::Framed);
    EXPECT_EQ(main.title, L"Test");
    EXPECT_EQ(main.clientWidth, 1024);
    EXPECT_EQ(main.clientHeight, 768);
    EXPECT_FALSE(main.visible); // Run shows it
    EXPECT_TRUE(app.mWindowIsWindowed);
    EXPECT_EQ(app.mViewRect, Rect(0, 0, 1024, 768));
    EXPECT_EQ(app.mWidgetManager->mWidth, 1024);

    // The hidden window is not active, so the sound is muted until it is.
    EXPECT_FALSE(app.mActive);
    EXPECT_TRUE(app.IsMuted());
    ASSERT_FALSE(app.mMusicVolumes.empty());
    EXPECT_DOUBLE_EQ(app.mMusicVolumes.back(), 0.0);
}

TEST(AppBaseTest, InitReturnsAtOnceWhenAlreadyClosing)
{
    ScopedHomes homes;
    TestApp app;
    app.mClosing = true;
    app.Init();
    EXPECT_TRUE(app.mLog.empty());
    EXPECT_EQ(app.mMainWindow, Platform::kNoWindow);
}

TEST(AppBaseDeathTest, ASecondCopyAsksTheFirstToComeForwardAndExits)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    ScopedHomes homes;
    TestApp first;
    first.Init();
    ASSERT_NE(first.mInstanceMutex, nullptr);
    first.GetBackend().ShowWindow(first.mMainWindow, Platform::ShowCommand::Minimise);

    EXPECT_EXIT(
        {
            TestApp second;
            second.Init();
            std::_Exit(9); // not reached: a second copy ends in Init
        },
        testing::ExitedWithCode(0), "");

    // The first copy's message pump hears the request, once.
    PumpUntilNotified(first);
    EXPECT_EQ(first.mNotifications, 1);
    // Coming forward: restored and active.
    EXPECT_FALSE(first.GetBackend().IsWindowMinimised(first.mMainWindow));
    EXPECT_EQ(first.Headless().GetActiveWindow(), first.mMainWindow);
}

// A copy whose application-data folder cannot be locked (here the data
// home is a file, so the folder cannot be made) does not start on a lock
// elsewhere: the fatal box names the folder and the reason, and the copy
// ends with code 1 before any window is made.
TEST(AppBaseDeathTest, AnApplicationDataFolderThatCannotBeLockedIsRefused)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    ScopedHomes homes;
    std::ofstream(homes.Path() + "/blocked") << "a file, not a folder";
    setenv("XDG_DATA_HOME", (homes.Path() + "/blocked").c_str(), 1);
    struct Refused : TestApp {
        void ShowFatalErrorBoxNarrow(const std::string& text) override
        {
            std::fprintf(stderr, "box: %s\n", text.c_str());
            TestApp::ShowFatalErrorBoxNarrow(text);
        }
        void OnBeforeMakeWindow() override { std::_Exit(9); }
    };
    EXPECT_EXIT(
        {
            Refused app;
            app.Init();
            std::_Exit(8); // not reached
        },
        testing::ExitedWithCode(1),
        "box: The folder for the saved games cannot be locked against a second\ncopy of the game, so the game does "
        "not start.\n\nFolder: " +
            homes.Path() + "/blocked/JorlTest/AppTest\nReason: Not a directory");
}

// A screen-saver start takes the lock like any other: alone it holds it;
// beside a running copy it ends in Init, and it does not bring that copy
// forward (a start of the game proper, after it, is the only request the
// running copy hears).
TEST(AppBaseDeathTest, AScreenSaverCopyTakesTheLockLikeAnyOther)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    ScopedHomes homes;
    {
        TestApp alone;
        alone.mCommandLineArgs = {"-screensaver"};
        alone.Init();
        EXPECT_TRUE(alone.mScreenSaverMode);
        EXPECT_TRUE(alone.HoldsInstanceLock());
    }
    TestApp first;
    first.Init();
    ASSERT_TRUE(first.HoldsInstanceLock());
    EXPECT_EXIT(
        {
            TestApp saver;
            saver.mCommandLineArgs = {"-screensaver"};
            saver.Init();
            std::_Exit(9); // not reached: a second copy ends in Init
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            TestApp second;
            second.Init();
            std::_Exit(9);
        },
        testing::ExitedWithCode(0), "");
    // Both requests would be queued by now: only the game's start asked.
    PumpUntilNotified(first);
    EXPECT_EQ(first.mNotifications, 1);
}

struct WindowCase {
    const char* name;
    Platform::WinRect workArea;
    int preferredX;
    int preferredY;
    int expectedLeft;
    int expectedTop;
};

class WindowPlacementTest : public testing::TestWithParam<WindowCase> {};

TEST_P(WindowPlacementTest, FramedWindowLandsInItsPlace)
{
    const WindowCase& c = GetParam();
    ScopedHomes homes;
    TestApp app;
    app.Headless().SetDesktopMode({c.workArea.right, c.workArea.bottom, 32, 60});
    app.Headless().SetWorkArea(c.workArea);
    app.Headless().SetFrameInsets({4, 24, 4, 4});
    app.mPreferredX = c.preferredX;
    app.mPreferredY = c.preferredY;
    app.Init();
    Platform::WinRect outer = app.GetBackend().GetWindowRect(app.mMainWindow);
    EXPECT_EQ(outer.left, c.expectedLeft);
    EXPECT_EQ(outer.top, c.expectedTop);
    EXPECT_EQ(outer.Width(), 1032);
    EXPECT_EQ(outer.Height(), 796);
}

// Outer size 1032 x 796 with the insets above.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowPlacementTest,
    testing::Values(
        // Centred: x = (1280 - 1032) / 2, y = trunc((1024 - 796) x 0.382).
        WindowCase{"centred", {0, 0, 1280, 1024}, -1, -1, 124, 87},
        WindowCase{"centred_offset_area", {100, 50, 1380, 1074}, -1, -1, 224, 137},
        WindowCase{"preferred_inside", {0, 0, 1280, 1024}, 30, 40, 30, 40},
        WindowCase{"preferred_off_top_left", {0, 0, 1280, 1024}, -500, -500, 4, 4},
        WindowCase{"preferred_off_bottom_right", {0, 0, 1280, 1024}, 1200, 900, 244, 224}),
    [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

TEST(AppBaseTest, ACanvasThatDoesNotFitTheDesktopGoesFullScreenForGood)
{
    ScopedHomes homes;
    TestApp app;
    app.Headless().SetDesktopMode({1024, 768, 32, 60});
    app.Headless().SetWorkArea({0, 0, 1024, 768});
    app.Init();
    EXPECT_TRUE(app.mForcedFullScreen);
    EXPECT_FALSE(app.mWindowed);
    EXPECT_FALSE(app.mWindowIsWindowed);
    EXPECT_EQ(app.GetBackend().GetWindowKind(app.mMainWindow), WindowKind::FullScreen);

    // A forced full screen cannot be left.
    Platform::WindowHandle before = app.mMainWindow;
    app.SetWindowedMode(true);
    EXPECT_EQ(app.mMainWindow, before);
    EXPECT_FALSE(app.mWindowed);
}

TEST(AppBaseTest, ScreenModeSwitchesRemakeTheWindowOnlyWhenTheModeChanges)
{
    ScopedHomes homes;
    TestApp app;
    app.Init();
    Platform::HeadlessBackend& backend = app.Headless();
    Platform::WindowHandle framed = app.mMainWindow;

    app.SwitchScreenMode(true, false, false);
    EXPECT_EQ(app.mMainWindow, framed) << "same mode without force only changes 3-D use";

    app.SwitchScreenMode(false, false, false);
    EXPECT_NE(app.mMainWindow, framed);
    EXPECT_FALSE(backend.IsWindow(framed));
    EXPECT_EQ(backend.GetWindowKind(app.mMainWindow), WindowKind::FullScreen);
    EXPECT_TRUE(app.mDesktopFullScreen);
    EXPECT_FALSE(app.mWindowIsWindowed);
    EXPECT_TRUE(backend.GetWindowInfo(app.mMainWindow).visible);
    EXPECT_EQ(backend.GetActiveWindow(), app.mMainWindow);

    Platform::WindowHandle full = app.mMainWindow;
    app.ReapplyScreenMode();
    EXPECT_NE(app.mMainWindow, full) << "force remakes the window";

    app.SetWindowedMode(true);
    EXPECT_EQ(backend.GetWindowKind(app.mMainWindow), WindowKind::Framed);
    EXPECT_FALSE(app.mDesktopFullScreen);
    EXPECT_TRUE(app.mWindowIsWindowed);
    EXPECT_EQ(app.GetBackend().GetWindowUserData(app.mMainWindow), &app);
}

// Pictures read side by side come back in the order asked, each a display
// image of its own; a file that cannot be read gives null in its place. So
// do those of a batch decoded beside the main loop, taken once; a stopped
// reading begins no picture.
TEST(AppBaseTest, PicturesReadTogetherComeBackInTheirOrder)
{
    ScopedHomes homes;
    TestApp app;
    app.Init();
    std::vector<std::string> paths;
    for (int i = 0; i < 9; ++i) {
        ImageLib::Image picture;
        ASSERT_TRUE(picture.Allocate(i + 1, 2));
        std::fill(picture.GetBits(), picture.GetBits() + 2 * (i + 1), 0xFF000000u | uint32_t(i));
        paths.push_back(homes.Path() + "/picture" + std::to_string(i) + ".png");
        ASSERT_TRUE(ImageLib::WritePNG(paths.back(), picture));
    }
    paths.insert(paths.begin() + 4, homes.Path() + "/none.png");
    for (const bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "batch" : "together");
        std::vector<DDImage*> images;
        if (batch) {
            ImageBatch pictures(app, paths, true);
            images = pictures.Take();
            EXPECT_TRUE(pictures.Ready());
            EXPECT_TRUE(pictures.Take().empty()) << "taken once";
        } else {
            images = app.GetImages(paths, true);
        }
        ASSERT_EQ(images.size(), paths.size());
        EXPECT_EQ(images[4], nullptr);
        for (size_t i = 0; i < images.size(); ++i) {
            if (i == 4)
                continue;
            const int n = int(i < 4 ? i : i - 1);
            ASSERT_NE(images[i], nullptr) << paths[i];
            EXPECT_EQ(images[i]->mWidth, n + 1);
            EXPECT_EQ(images[i]->mFilePath, paths[i]);
            EXPECT_EQ(images[i]->GetPixels()[0], 0xFF000000u | uint32_t(n));
            delete images[i];
        }
    }
    EXPECT_TRUE(app.GetImages({}, true).empty());
    const std::atomic<bool> stopped{true};
    const std::vector<DDImage*> none = app.GetImages(paths, true, &stopped);
    EXPECT_EQ(std::count(none.begin(), none.end(), nullptr), std::ptrdiff_t(paths.size()));
    EXPECT_EQ(app.mImageBatchesRunning.load(), 0);
}

TEST(AppBaseTest, SharedImagesFoldCaseCountUsesAndGoAfterTheNextUpdate)
{
    ScopedHomes homes;
    TestApp app;
    app.Init();
    size_t imagesBefore = app.GetMemoryImageCount();

    bool isNew = false;
    SharedImageHandle a = app.GetSharedImage("!Canvas", "big", &isNew);
    EXPECT_TRUE(isNew);
    ASSERT_NE(a.GetImage(), nullptr);
    EXPECT_EQ(a.GetImage()->mWidth, 0); // empty, for the caller to fill
    SharedImageHandle b = app.GetSharedImage("!CANVAS", "BIG", &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(a.GetImage(), b.GetImage());
    SharedImageHandle other = app.GetSharedImage("!canvas", "small", &isNew);
    EXPECT_TRUE(isNew);
    EXPECT_NE(other.GetImage(), a.GetImage());
    EXPECT_EQ(app.mSharedImages.size(), 2u);
    EXPECT_EQ(a.mEntry->mUseCount, 2);
    EXPECT_EQ(app.GetMemoryImageCount(), imagesBefore + 2);

    // A missing file lends an entry without an image.
    SharedImageHandle missing = app.GetSharedImage("no/such/picture", "", &isNew);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(missing.GetImage(), nullptr);
    missing.Release();

    a.Release();
    b.Release();
    EXPECT_TRUE(app.mSharedImageCleanupDue);
    EXPECT_EQ(app.mSharedImages.size(), 3u) << "kept until the next update";
    app.UpdateFrame();
    EXPECT_FALSE(app.mSharedImageCleanupDue);
    EXPECT_EQ(app.mSharedImages.size(), 1u);
    EXPECT_EQ(app.GetMemoryImageCount(), imagesBefore + 1);

    // A later request makes the image again.
    SharedImageHandle again = app.GetSharedImage("!canvas", "big", &isNew);
    EXPECT_TRUE(isNew);
}

// A thread asking for a shared picture while it holds the display lock
// would wait for ever on another thread's making, which needs that lock:
// debug builds stop it at the ask, whether or not a wait would follow.
TEST(AppBaseDeathTest, AskingForASharedImageHoldingTheDisplayLockIsCaught)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    ScopedHomes homes;
    struct LockApp : TestApp {
        using JorlAppBase::DisplayLock;
    } app;
    EXPECT_DEBUG_DEATH(
        {
            SectionLock lock(app.DisplayLock());
            app.GetSharedImage("!canvas", "", nullptr);
        },
        "display lock");
}

TEST(AppBaseTest, ImagesJoinAndLeaveTheRegistry)
{
    ScopedHomes homes;
    TestApp app;
    size_t before = app.GetMemoryImageCount();
    {
        MemoryImage image;
        EXPECT_EQ(app.GetMemoryImageCount(), before + 1);
        MemoryImage copy(image);
        EXPECT_EQ(app.GetMemoryImageCount(), before + 2);
    }
    EXPECT_EQ(app.GetMemoryImageCount(), before);
}

TEST(AppBaseTest, MutingNestsAndTheLastUnmuteRestoresTheVolumes)
{
    ScopedHomes homes;
    TestApp app;
    app.Init();
    // Start active and unmuted.
    app.mActive = true;
    app.UpdateFocus();
    ASSERT_FALSE(app.IsMuted());
    std::vector<double>& music = app.mMusicVolumes;

    struct Step {
        char op; // 'm' mute, 'u' unmute, 's' set music volume
        double value;
        double expectedOutput;
        int expectedCount;
    } steps[] = {
        {'m', 0, 0.0, 1}, {'m', 0, 0.0, 2}, {'u', 0, 0.0, 1}, {'s', 0.4, 0.0, 1},
        {'u', 0, 0.4, 0}, {'u', 0, 0.4, 0}, {'s', 0.6, 0.6, 0},
    };
    for (const Step& step : steps) {
        if (step.op == 'm')
            app.Mute(false);
        else if (step.op == 'u')
            app.Unmute(false);
        else
            app.SetMusicVolume(step.value);
        EXPECT_EQ(app.mMuteCount, step.expectedCount);
        EXPECT_DOUBLE_EQ(music.back(), step.expectedOutput);
    }
    EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.6);
}

TEST(AppBaseTest, CursorTypesPickTheSystemCursor)
{
    ScopedHomes homes;
    TestApp app;
    app.Init();
    HeadlessBackend& backend = app.Headless();
    struct Case {
        bool mouseInside;
        int type;
        Platform::CursorShape shape;
        bool shown;
    } cases[] = {
        {true, 0, Platform::CursorShape::Arrow, true}, {true, 1, Platform::CursorShape::Hand, true},
        {true, 2, Platform::CursorShape::Drag, true},  {true, 10, Platform::CursorShape::Wait, true},
        {true, 11, Platform::CursorShape::None, false}, {true, 12, Platform::CursorShape::None, false},
        {true, 13, Platform::CursorShape::Arrow, true}, {false, 11, Platform::CursorShape::Arrow, true},
    };
    for (const Case& c : cases) {
        app.mMouseInWindow = c.mouseInside;
        app.SetCursor(c.type);
        EXPECT_EQ(backend.IsCursorShown(), c.shown) << c.type;
        if (c.shown) {
            EXPECT_EQ(backend.CurrentCursor(), c.shape) << c.type;
        }
        EXPECT_EQ(app.mSystemCursorShown, c.shown) << c.type;
    }
}

} // namespace
} // namespace Jorl
