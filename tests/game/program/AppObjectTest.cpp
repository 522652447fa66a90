// The game's application object: its identity, its start-up, the loading
// procedure with its progress and stop points, and focus.
#include "GameTestSupport.h"

#include "engine/font/ImageFont.h"
#include "engine/platform/files/AtomicFile.h"
#include "engine/platform/files/FileMove.h"
#include "engine/image/ImageLib.h"
#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/platform/system/SingleInstance.h"
#include "engine/util/Path.h"
#include "engine/widget/Dialog.h"
#include "engine/widget/WidgetManager.h"
#include "game/app/TextTable.h"
#include "engine/sound/MusicInterface.h"
#include "game/audio/MusicManager.h"
#include "game/audio/SoundBank.h"
#include "game/profile/ProfileManager.h"
#include "game/scene/LevelManager.h"
#include "game/ui/Controller.h"
#include "game/sprite/ExtSprite.h"
#include "game/ui/Inventory.h"
#include "game/ui/LoadingScreen.h"
#include "engine/util/Singleton.h"
#include "tests/engine/platform/files/KilledWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

namespace {

using GameTest::StartFolder;
using GameTest::TestGameApp;
using Jorl::Platform::HeadlessBackend;

std::unique_ptr<HeadlessBackend> Headless() { return std::make_unique<HeadlessBackend>(); }

void WaitForLoading(App& app)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The loading thread's boxes (a text the test's table lacks) wait for
    // the main thread.
    while (!app.mLoadingDone && std::chrono::steady_clock::now() < deadline) {
        app.ServePendingBoxes();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(GameAppTest, ConstructionSetsTheGamesIdentityAndSettings)
{
    StartFolder start;
    TestGameApp app(Headless());
    EXPECT_EQ(app.mCompanyName, "Quillfen Productions");
    EXPECT_EQ(app.mCompanyKey, "Quillfen");
    EXPECT_EQ(app.mProductKey, "Umbrafold_Harrowmere");
    EXPECT_EQ(app.mProductVersion, "v0.67");
    EXPECT_EQ(app.mTitle, L"Umbrafold: Harrowmere");
    EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.0);
    EXPECT_DOUBLE_EQ(app.mSfxVolume, 0.0);
    EXPECT_TRUE(app.mWindowed);
    EXPECT_TRUE(app.mMuteWhenMinimised);
    EXPECT_TRUE(app.mRefreshLockedUpdates);
    EXPECT_EQ(app.mWidth, 1024);
}

TEST(GameAppTest, ASurveyStartUsesItsOwnProductKey)
{
    StartFolder start;
    GameTest::WriteFile(start.Path() + "/data/srv.xml", "<survey/>");
    TestGameApp app(Headless());
    EXPECT_EQ(app.mProductKey, "Umbrafold_Harrowmere_Survey");
    app.Init();
    EXPECT_NE(Jorl::GetAppDataFolder().find("/Quillfen/Umbrafold_Harrowmere_Survey/"), std::string::npos);
}

TEST(GameAppTest, AFirstStartWritesTheFirstRunListAndGoesFullScreenWithCustomCursors)
{
    StartFolder start;
    TestGameApp app(Headless());
    app.Init();
    EXPECT_EQ(app.mTitle, L"TestTitle");
    EXPECT_TRUE(app.mFirstRun);
    EXPECT_FALSE(app.mProfileCheckFailed);
    EXPECT_EQ(GameTest::ReadFile(start.AppData() + "List.xml"),
              "\xEF\xBB\xBF<list cur=\"Anna\" fullscreen=\"true\" >\r\n\r\n"
              "\t<player name=\"Anna\" num=\"0\" sound=\"50\" music=\"50\" extras_unlocked=\"false\" "
              "custom_cursors=\"true\" />\r\n\r\n</list>\r\n");
    // The first-run list asks for full screen; 3-D is asked for as well.
    EXPECT_FALSE(app.mWindowed);
    EXPECT_FALSE(app.mWindowIsWindowed);
    EXPECT_TRUE(app.mCustomCursors);
    EXPECT_EQ(app.mCursorType, 11);
    Controller* controller = Controller::GetInstance();
    EXPECT_TRUE(app.mWidgetManager->HasWidget(controller));
    EXPECT_EQ(app.mWidgetManager->mFocusWidget, controller);
    EXPECT_TRUE(controller->mVisible);
    EXPECT_NE(controller->mLoadingScreen.load(), nullptr);
}

TEST(GameAppTest, ALaterStartReadsTheListsScreenModeAndCursorChoice)
{
    StartFolder start;
    Jorl::Platform::MakeFolderTree(start.AppData());
    GameTest::WriteFile(start.AppData() + "List.xml",
                        "<list cur=\"Bo\" fullscreen=\"false\" >\r\n\r\n"
                        "\t<player name=\"Bo\" num=\"3\" sound=\"40\" music=\"60\" extras_unlocked=\"false\" "
                        "custom_cursors=\"false\" />\r\n\r\n</list>\r\n");
    GameTest::WriteFile(start.AppData() + "SaveFile_3.xml",
                        "<save>\r\n\r\n<episode cur_level=\"L01\" />\r\n\r\n</save>");
    TestGameApp app(Headless());
    app.Init();
    EXPECT_FALSE(app.mFirstRun);
    EXPECT_FALSE(app.mProfileCheckFailed);
    EXPECT_TRUE(app.mWindowed);
    EXPECT_TRUE(app.mWindowIsWindowed);
    EXPECT_FALSE(app.mCustomCursors);
    EXPECT_EQ(app.mCursorType, 0);
}

// Damaged profile data is noted at the start that finds it, set aside (a
// sound backup taking its place), and the start after it is clean. A save
// that is missing is no damage, and the start writes none.
TEST(GameAppTest, DamagedProfileDataIsNotedOnceAndTheNextStartIsClean)
{
    const std::string oldSave = "<save>\r\n<episode cur_level=\"L07\" />\r\n</save>";
    const std::string twoPlayers =
        "<list cur=\"Bo\" fullscreen=\"false\" >\r\n"
        "\t<player name=\"Bo\" num=\"0\" sound=\"40\" music=\"60\" />\r\n"
        "\t<player name=\"Cy\" num=\"1\" sound=\"40\" music=\"60\" />\r\n</list>\r\n";
    struct Case {
        const char* name;
        std::map<std::string, std::string> files;
        std::vector<std::string> setAside;
        bool firstRun;
        bool noted = true;
    };
    const Case cases[] = {
        // The player who is not current keeps the list entry and starts anew.
        {"damaged save of another player",
         {{"List.xml", twoPlayers}, {"SaveFile_0.xml", oldSave}, {"SaveFile_1.xml", "<save><odd/></save>"}},
         {"SaveFile_1.xml"},
         false},
        {"missing save of another player", {{"List.xml", twoPlayers}, {"SaveFile_0.xml", oldSave}}, {}, false, false},
        {"damaged save of the current player beside its good backup",
         {{"List.xml", twoPlayers}, {"SaveFile_0.xml", "<save><episode"}, {"SaveFile_0.xml.bak", oldSave}},
         {"SaveFile_0.xml"},
         false},
        // Only the list goes aside: the sound save stays where it is, and
        // the new first-run player does not take its number.
        {"damaged list",
         {{"List.xml", "<list cur=\"Bo\" fullscreen=\"false\" >\r\n\t<player name"}, {"SaveFile_0.xml", oldSave}},
         {"List.xml"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartFolder start;
        Jorl::Platform::MakeFolderTree(start.AppData());
        for (const auto& [name, text] : c.files)
            GameTest::WriteFile(start.AppData() + name, text);
        {
            TestGameApp first(Headless());
            first.Init();
            EXPECT_EQ(first.mProfileCheckFailed, c.noted);
            EXPECT_EQ(first.mFirstRun, c.firstRun);
        }
        EXPECT_FALSE(Jorl::Platform::EntryExists(start.AppData() + "SaveFile_1.xml"));
        for (const std::string& name : c.setAside)
            EXPECT_EQ(GameTest::ReadFile(start.AppData() + "damaged/" + name), c.files.at(name)) << name;
        TestGameApp second(Headless());
        second.Init();
        EXPECT_FALSE(second.mProfileCheckFailed);
        EXPECT_FALSE(second.mFirstRun);
        // The first-run player's save is written when the game is loaded,
        // never over the old player 0's, which stays as it was.
        EXPECT_EQ(GameTest::ReadFile(start.AppData() + "SaveFile_0.xml"), oldSave);
        if (c.firstRun) {
            const std::string list = GameTest::ReadFile(start.AppData() + "List.xml");
            EXPECT_EQ(list.find("num=\"0\""), std::string::npos) << list;
        }
    }
}

// Every file below a folder, by relative path, with its contents.
std::map<std::string, std::string> FolderContents(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (e.is_regular_file())
            files[std::filesystem::relative(e.path(), folder).string()] = GameTest::ReadFile(e.path().string());
    return files;
}

// A copy the player made of an older save.
const char kPlayersCopy[] = "<save>\r\n<episode cur_level=\"L05\" />\r\n</save>";

// The files of a player whose last save was killed mid-write, beside a
// copy the player made: what each start below finds.
void LayOutAKilledSave(const StartFolder& start)
{
    Jorl::Platform::MakeFolderTree(start.AppData());
    GameTest::WriteFile(start.AppData() + "List.xml",
                        "<list cur=\"Bo\" fullscreen=\"false\" >\r\n"
                        "\t<player name=\"Bo\" num=\"3\" sound=\"40\" music=\"60\" />\r\n</list>\r\n");
    GameTest::WriteFile(start.AppData() + "SaveFile_3.xml", "<save>\r\n<episode cur_level=\"L07\" />\r\n</save>");
    GameTest::WriteFile(start.AppData() + "SaveFile_3.xml.backup", kPlayersCopy);
    ASSERT_TRUE(JorlTest::KillWriterMidWrite(start.AppData() + "SaveFile_3.xml", "<save>\r\n<epis"));
}

int Leftovers(const StartFolder& start)
{
    int n = 0;
    for (const auto& [name, text] : FolderContents(start.AppData()))
        n += name.find(".unfinished-") != std::string::npos;
    return n;
}

// What killed saves left is swept at the start of the copy that holds the
// single-instance lock, a screen-saver start alone among them; the player's
// own copy stays.
TEST(GameAppTest, TheCopyHoldingTheLockSweepsWhatAKilledSaveLeft)
{
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"-screensaver"}}) {
        SCOPED_TRACE(args.empty() ? "game" : args[0]);
        StartFolder start;
        LayOutAKilledSave(start);
        ASSERT_EQ(Leftovers(start), 1);
        TestGameApp app(Headless());
        app.mCommandLineArgs = args;
        app.Init();
        EXPECT_TRUE(app.HoldsInstanceLock());
        EXPECT_EQ(Leftovers(start), 0);
        EXPECT_EQ(GameTest::ReadFile(start.AppData() + "SaveFile_3.xml.backup"), kPlayersCopy);
    }
}

// A copy started while another holds the lock, a screen-saver start too,
// ends in its start-up and neither sweeps nor writes anything in the
// running copy's folder.
TEST(GameAppDeathTest, ACopyBesideTheRunningOneSweepsAndWritesNothing)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"-screensaver"}}) {
        SCOPED_TRACE(args.empty() ? "game" : args[0]);
        StartFolder start;
        LayOutAKilledSave(start);
        Jorl::Platform::SingleInstance running;
        ASSERT_EQ(running.Acquire(Jorl::RemoveTrailingSlash(start.AppData()), "Umbrafold_HarrowmereMutex"),
                  Jorl::Platform::SingleInstance::Result::First);
        const auto before = FolderContents(start.AppData());
        EXPECT_EXIT(
            {
                TestGameApp second(Headless());
                second.mCommandLineArgs = args;
                second.Init();
                std::_Exit(9); // not reached: a second copy ends in its start-up
            },
            testing::ExitedWithCode(0), "");
        EXPECT_EQ(FolderContents(start.AppData()), before);
        EXPECT_EQ(Leftovers(start), 1);
    }
}

// The window shows the icon drawn at build time, read from the program's
// folder (here the start folder); without the file it keeps the system's.
TEST(GameAppTest, TheWindowShowsTheIconDrawnAtBuildTime)
{
    const std::string built = std::string(JORL_GAME_BUILD_DIR) + "/" + kWindowIconFile;
    auto picture = ImageLib::ReadPNG(built);
    ASSERT_NE(picture, nullptr) << built;
    for (bool present : {true, false}) {
        SCOPED_TRACE(present ? "with the icon" : "without it");
        StartFolder start;
        if (present)
            std::filesystem::copy_file(built, start.Path() + "/" + kWindowIconFile);
        auto backend = Headless();
        HeadlessBackend* window = backend.get();
        TestGameApp app(std::move(backend));
        app.Init();
        const HeadlessBackend::WindowInfo info = window->GetWindowInfo(app.mMainWindow);
        if (!present) {
            EXPECT_TRUE(info.icon.empty());
            continue;
        }
        EXPECT_EQ(info.iconWidth, picture->GetWidth());
        EXPECT_EQ(info.iconHeight, picture->GetHeight());
        EXPECT_EQ(info.icon, std::vector<uint32_t>(picture->GetBits(), picture->GetBits() + picture->GetWidth() *
                                                                                          picture->GetHeight()));
    }
}

TEST(GameAppTest, TheFirstLoadingRunReportsProgressAndHandsOverTheFrontEnd)
{
    StartFolder start;
    start.LinkGeneratedData("sound");
    start.LinkGeneratedData("music");
    TestGameApp app(Headless());
    app.Init();
    app.mProfileCheckFailed = true;
    Controller* controller = Controller::GetInstance();
    LoadingScreen* screen = controller->mLoadingScreen.load();
    ASSERT_NE(screen, nullptr);

    app.StartLoadingThread();
    WaitForLoading(app);
    ASSERT_TRUE(app.mLoadingDone);
    EXPECT_FLOAT_EQ(screen->mProgress, 1.0f);
    EXPECT_TRUE(screen->mDone);
    EXPECT_NE(controller->mMessageSprite->mAction, nullptr) << "the damaged-profile message fades in";
    EXPECT_NE(controller->mSplashScreen, nullptr);
    EXPECT_NE(controller->mMainMenu, nullptr);
    ASSERT_NE(gSmallFont, nullptr);
    ASSERT_NE(gMediumFont, nullptr);
    ASSERT_NE(gDiaryFont, nullptr);
    // Every sound the procedure preloads is in the generated table and loads.
    for (const wchar_t* sound : GameTest::kPreloadedSounds)
        EXPECT_TRUE(SoundBank::GetInstance()->IsSoundLoaded(sound)) << sound;
    EXPECT_TRUE(std::filesystem::exists(start.AppData() + "SaveFile_0.xml"));

    // The main thread takes over: the loading screen goes, and with it the
    // level manager's loading flag.
    LevelManager::GetInstance()->mLoading = true;
    app.LoopStep(nullptr); // applies the cursor the loading thread asked for
    app.TryUpdateFrame();
    app.TryUpdateFrame();
    EXPECT_EQ(controller->mLoadingScreen.load(), nullptr);
    EXPECT_EQ(app.mCursorType, 11);
    // A click ends the logos (once the start's pause overlay is gone); the
    // menu's music follows.
    controller->mPauseOverlayAlpha = 0.0f;
    controller->MouseDown(10, 10, 0, 1);
    app.TryUpdateFrame();
    EXPECT_EQ(MusicManager::GetInstance()->CurrentPackName(), L"Menu");
    EXPECT_TRUE(app.mMusicInterface->IsPlaying(19)) << "the menu's song, from its generated file";
    app.OnLoadingCompleted();
    EXPECT_FALSE(LevelManager::GetInstance()->mLoading);

    // A later run loads the next scene only.
    LevelManager::GetInstance()->mNextLevelName = L"L07";
    LevelManager::GetInstance()->Update();
    WaitForLoading(app);
    EXPECT_TRUE(LevelManager::GetInstance()->IsLevelLoaded(L"L07"));
}

TEST(GameAppTest, ClosingBeforeLoadingStopsAtTheFirstStopPoint)
{
    StartFolder start;
    TestGameApp app(Headless());
    app.Init();
    app.mCustomCursors = false;
    app.mClosing = true;
    app.StartLoadingThread();
    WaitForLoading(app);
    LoadingScreen* screen = Controller::GetInstance()->mLoadingScreen.load();
    ASSERT_NE(screen, nullptr);
    EXPECT_NE(gSmallFont, nullptr) << "the fonts come before the first stop point";
    EXPECT_FLOAT_EQ(screen->mProgress, 0.0f);
    EXPECT_FALSE(screen->mDone);
    EXPECT_EQ(Controller::GetInstance()->mSplashScreen, nullptr);
    EXPECT_EQ(Controller::GetInstance()->mMainMenu, nullptr);
    // The cursor stays as the first step set it: the hand.
    EXPECT_EQ(app.mPendingCursorType, 1);
}

TEST(GameAppTest, FocusChangesDriveThePauseOverlayAndTheFocusFlag)
{
    StartFolder start;
    TestGameApp app(Headless());
    app.Init();
    Controller* controller = Controller::GetInstance();
    app.mActive = false;
    app.UpdateFocus();
    EXPECT_EQ(gAppFocusLost, 1);
    controller->mPauseOverlayAlpha = 0.0f;
    app.mActive = true;
    app.UpdateFocus();
    EXPECT_EQ(gAppFocusLost, 0);
    EXPECT_FLOAT_EQ(controller->mPauseOverlayAlpha, 1.0f);
}

// The main loop's first frame is the loading screen as it stands before any
// loading: the loading starts after it, or at the first update should that
// come first; only from the main loop (a caller driving the frames by hand
// starts it itself).
TEST(GameAppTest, TheFirstLoadingStartsAfterTheMainLoopsFirstFrame)
{
    StartFolder start;
    start.LinkGeneratedData("sound");
    start.LinkGeneratedData("music");
    for (bool drawFirst : {true, false}) {
        SCOPED_TRACE(drawFirst ? "drawn first" : "updated first");
        TestGameApp app(Headless());
        app.Init();
        LoadingScreen* screen = Controller::GetInstance()->mLoadingScreen.load();
        ASSERT_NE(screen, nullptr);

        app.DrawFrame();
        app.UpdateFrame();
        EXPECT_FALSE(app.mLoadingThreadStarted) << "outside the main loop";

        app.mInMainLoop = true;
        if (drawFirst)
            app.DrawFrame();
        else
            app.UpdateFrame();
        EXPECT_TRUE(app.mLoadingThreadStarted);
        WaitForLoading(app);
        ASSERT_TRUE(app.mLoadingDone);
        EXPECT_TRUE(screen->mDone);
        app.mInMainLoop = false;
    }
}

TEST(GameAppTest, DestructionDeletesTheFontsAndTheWidgets)
{
    StartFolder start;
    {
        TestGameApp app(Headless());
        app.Init();
        app.StartLoadingThread();
        WaitForLoading(app);
        // A dialog still open at exit is deleted once.
        app.ShowDialog(12, true, L"Quit?", L"", L"", Jorl::DIALOG_BUTTONS_YES_NO);
    }
    EXPECT_EQ(gSmallFont, nullptr);
    EXPECT_EQ(gMediumFont, nullptr);
    EXPECT_EQ(gDiaryFont, nullptr);
    EXPECT_EQ(Jorl::gApp, nullptr);
}

// What the game keeps process-wide goes with the application it belongs to:
// a second application in the same process plays and updates its sounds
// without meeting the first one's, and reads its own text table.
TEST(GameAppTest, TheNextApplicationInTheProcessStartsFromNothing)
{
    StartFolder start;
    start.LinkGeneratedData("sound");
    {
        TestGameApp app(Headless());
        app.Init();
        app.StartLoadingThread();
        WaitForLoading(app);
        ASSERT_GE(SoundBank::GetInstance()->PlaySound(L"AMB_L01", 1.0f, 0.0f, true), 0);
        ASSERT_NE(gTextTable, nullptr);
        // A save that fails as the application ends, never told.
        Jorl::Platform::SetAtomicFileByteLimitForTests(0);
        EXPECT_FALSE(ProfileManager::GetInstance()->SaveGame(false));
        Jorl::Platform::SetAtomicFileByteLimitForTests(-1);
        ASSERT_TRUE(Jorl::Singleton<Inventory>::Exists()) << "made by the loading";
    }
    EXPECT_EQ(gTextTable, nullptr);
    EXPECT_TRUE(SoundBank::GetInstance()->mChannels.empty());
    EXPECT_TRUE(SoundBank::GetInstance()->mEntries.empty());
    EXPECT_FALSE(Jorl::Singleton<Inventory>::Exists());
    std::string why;
    EXPECT_FALSE(ProfileManager::GetInstance()->TakeUnreportedWriteFailure(&why)) << why;

    GameTest::WriteFile(start.Path() + "/data/locbase.xml", "<Root><T key=\"APP_TITLE\">Second</T></Root>");
    TestGameApp app(Headless());
    app.Init();
    EXPECT_EQ(app.mTitle, L"Second");
    SoundBank::GetInstance()->ReadSoundTable("data/sound/sounds.xml");
    EXPECT_GE(SoundBank::GetInstance()->PlaySound(L"AMB_L01", 1.0f, 0.0f, true), 0);
    SoundBank::GetInstance()->Update();
    EXPECT_TRUE(SoundBank::GetInstance()->IsSoundPlaying(L"AMB_L01"));
}

} // namespace
