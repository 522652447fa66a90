// The front end as a returning player meets it, headless, over the sample
// game's generated data: the loading bar, the logos, the main menu and the
// pause overlay.
#include "FrontEndFixture.h"

#include "engine/app/ImageBatch.h"
#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/platform/files/FileSystem.h"
#include "engine/raster/SpanFillers.h"
#include "engine/widget/WidgetManager.h"
#include "game/program/App.h"
#include "game/sprite/ExtSprite.h"
#include "game/audio/MusicManager.h"
#include "game/audio/SoundBank.h"
#include "game/ui/AnimatedIntro.h"
#include "engine/xml/XMLWriter.h"
#include "game/program/GameSaveParts.h"
#include "game/ui/Controller.h"
#include "game/ui/CreditsMenu.h"
#include "game/ui/Diary.h"
#include "engine/display/DDImage.h"
#include "engine/font/ImageFont.h"
#include "game/app/Fonts.h"
#include "game/profile/ProfileManager.h"
#include "game/scene/Level.h"
#include "game/scene/LevelManager.h"
#include "game/ui/GameView.h"
#include "game/ui/ImageButton.h"
#include "game/ui/Inventory.h"
#include "game/ui/InventoryItem.h"
#include "game/ui/LoadingScreen.h"
#include "game/ui/MainMenu.h"
#include "game/ui/ProfilesMenu.h"
#include "game/ui/SplashScreen.h"

#include <gtest/gtest.h>

#include <map>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

using FrontEndTest::FrameHash;
using FrontEndTest::FrontEnd;
using FrontEndTest::PixelAt;
using FrontEndTest::StartList;

TEST(ControllerFlowTest, TheLoadingBarGrowsWithTheProgressAndTheDoneUpdateOnlyDeletesTheScreen)
{
    FrontEnd front;
    LoadingScreen* screen = front.mController->mLoadingScreen.load();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->mBackImage, nullptr);
    ASSERT_NE(screen->mBarImage, nullptr);
    ASSERT_EQ(screen->mBarImage->GetWidth(), 384);
    // The bar lies over rows 703.. from x 320; at each progress the last
    // bar column and the first back column beyond it.
    struct Case {
        float progress;
        int barColumns;
    } const cases[] = {{0.0f, 0}, {0.5f, 192}, {1.0f, 384}};
    // The back is drawn from the top left corner (the blit may round a
    // channel down a step); the bar is far brighter.
    auto* back = dynamic_cast<Jorl::MemoryImage*>(screen->mBackImage);
    ASSERT_NE(back, nullptr);
    auto backShows = [&](Jorl::MemoryImage& frame, int x) {
        const uint32_t got = PixelAt(frame, x, 710), want = PixelAt(*back, x, 710);
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int(got >> shift & 255) - int(want >> shift & 255)) > 3)
                return false;
        return true;
    };
    for (const Case& c : cases) {
        front.mController->SetLoadingProgress(c.progress);
        Jorl::MemoryImage& frame = front.Frame();
        const int beyond = 320 + c.barColumns;
        EXPECT_TRUE(backShows(frame, 319)) << c.progress;
        EXPECT_TRUE(backShows(frame, beyond)) << c.progress;
        if (c.barColumns > 0) {
            EXPECT_FALSE(backShows(frame, beyond - 1)) << c.progress;
        }
    }

    front.Load();
    SplashScreen* splash = front.mController->mSplashScreen;
    ASSERT_NE(splash, nullptr);
    front.mController->Update();
    EXPECT_EQ(front.mController->mLoadingScreen.load(), nullptr);
    EXPECT_FLOAT_EQ(splash->mTimer, 0.0f) << "the splash starts on the next update";
    front.mController->Update();
    EXPECT_FLOAT_EQ(splash->mTimer, 0.01f);
}

TEST(ControllerFlowTest, TheLogosFadeAndAClickEndsThemForTheMenuWithItsMusic)
{
    FrontEnd front;
    front.Load();
    Controller* controller = front.mController;
    controller->Update();
    SplashScreen* splash = controller->mSplashScreen;
    ASSERT_NE(splash, nullptr);
    ASSERT_NE(splash->mFirstLogo, nullptr);
    // The first logo fades in over 1 s, holds 0.5 s and fades out.
    struct Step {
        int updates; // counted from the first splash update
        int phase;
        float alpha;
    } const steps[] = {{25, 1, 0.25f}, {50, 1, 0.5f}, {101, 2, 1.0f}, {153, 3, 0.99f}, {203, 3, 0.49f}};
    int done = 0;
    for (const Step& s : steps) {
        for (; done < s.updates; ++done)
            controller->Update();
        EXPECT_EQ(splash->mPhase, s.phase) << s.updates;
        EXPECT_NEAR(splash->LogoAlpha(), s.alpha, 0.011f) << s.updates;
        EXPECT_FALSE(splash->mSecondLogoShown);
    }
    // The logo's centre shows its own colour at that alpha over black.
    Jorl::MemoryImage& frame = front.Frame();
    const uint32_t centre = PixelAt(frame, 512, 384);
    EXPECT_NE(centre & 0xffffff, 0u);

    controller->MouseDown(700, 300, 0, 1);
    ASSERT_EQ(controller->mSplashScreen, splash) << "a click ends the splash at the next update";
    controller->Update();
    EXPECT_EQ(controller->mSplashScreen, nullptr);
    EXPECT_EQ(MusicManager::GetInstance()->CurrentPackName(), L"Menu");
    MainMenu* menu = controller->mMainMenu;
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->mShown);
    // Shown and updated in the same update: the fade from black has begun.
    EXPECT_FLOAT_EQ(menu->mAppearTimer, 0.01f);
    EXPECT_NE(PixelAt(front.Frame(), 100, 100) >> 24, 0u);
    for (int i = 0; i < 60; ++i)
        controller->Update();
    EXPECT_GT(menu->mAppearTimer, menu->mFadeTime);
}

TEST(ControllerFlowTest, TheMenusFirstUpdateFlashesAllThreeAndButtonsActOnPress)
{
    FrontEnd front;
    front.ToMainMenu();
    Controller* controller = front.mController;
    MainMenu* menu = controller->mMainMenu;
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->mLightning[0] && menu->mLightning[1] && menu->mLightning[2]);
    // Each flash comes with its thunder.
    for (const wchar_t* thunder : {L"mmenu_thunder_1", L"mmenu_thunder_2", L"mmenu_thunder_3"})
        EXPECT_TRUE(SoundBank::GetInstance()->IsSoundPlaying(thunder)) << thunder;
    for (int i = 0; i < 11; ++i)
        controller->Update();
    EXPECT_FALSE(menu->mLightning[0] || menu->mLightning[1] || menu->mLightning[2]) << "each flash lasts 0.1 s";

    // No click passes while a window is open over the menu.
    controller->ShowCredits();
    controller->MouseDown(700, 180, 0, 1);
    EXPECT_FALSE(menu->mStartFadeRunning);
    // Closed by a click outside it once shown; the click goes no further.
    for (int i = 0; i < 51; ++i)
        controller->Update();
    ASSERT_EQ(controller->mCreditsMenu->mState, MENU_SHOWN);
    controller->MouseDown(5, 5, 0, 1);
    for (int i = 0; i < 51; ++i)
        controller->Update();
    ASSERT_EQ(controller->mCreditsMenu->mState, MENU_HIDDEN);
    EXPECT_FALSE(menu->mStartFadeRunning);

    // Start acts on the press: the fade runs, and no click passes meanwhile.
    controller->MouseDown(700, 180, 0, 1);
    EXPECT_TRUE(menu->mStartFadeRunning);
    EXPECT_FLOAT_EQ(menu->mStartTimer, 0.0f);
    controller->MouseDown(700, 180, 0, 1);
    EXPECT_FLOAT_EQ(menu->mStartTimer, 0.0f);
    // The intro's pictures decode during the fade, which takes the player
    // 0.6 s; these updates take no time, so the decoding is let finish.
    ASSERT_NE(controller->mIntro, nullptr);
    ASSERT_NE(controller->mIntro->mPictureBatch, nullptr);
    while (!controller->mIntro->mPictureBatch->Ready())
        std::this_thread::yield();
    int updates = 0;
    while (menu->mShown && updates < 100) {
        controller->Update();
        ++updates;
    }
    EXPECT_GE(updates, 60) << "the 0.6 s fade ends on the update past it";
    EXPECT_LE(updates, 61);
    // The nested update gave the intro its first update within the same
    // update; run to its end, it is taken down, counted as watched and so
    // saved, and the game is entered.
    ASSERT_NE(controller->mIntro, nullptr);
    EXPECT_TRUE(controller->mIntro->mActive);
    EXPECT_FLOAT_EQ(controller->mIntro->mClock, 0.01f);
    EXPECT_EQ(MusicManager::GetInstance()->CurrentPackName(), L"Intro");
    EXPECT_FALSE(controller->mIntroWatched);
    updates = 0;
    while (controller->mIntro && updates < 6000) {
        controller->Update();
        ++updates;
    }
    EXPECT_EQ(controller->mIntro, nullptr);
    EXPECT_GE(updates, 5349);
    EXPECT_TRUE(controller->mIntroWatched);
    Jorl::XMLWriter saved;
    GameSaveParts::GetInstance()->Write(saved);
    EXPECT_NE(saved.GetText().find("<intro full_watched=\"true\" />"), std::string::npos);
    ASSERT_NE(controller->mGameWidget, nullptr);
    EXPECT_TRUE(controller->mGameWidget->mInGame);
    // A new player brings a new intro, not yet watched.
    controller->EnsureIntro();
    ASSERT_NE(controller->mIntro, nullptr);
    EXPECT_FALSE(controller->mIntro->mWatched);
    AnimatedIntro* intro = controller->mIntro;
    controller->EnsureIntro();
    EXPECT_EQ(controller->mIntro, intro);
    EXPECT_FALSE(menu->mStartFadeRunning);
}

TEST(ControllerFlowTest, FocusLostRaisesTheOverlayAndRegainingItFadesItWhileClicksWait)
{
    FrontEnd front;
    front.ToMainMenu();
    Controller* controller = front.mController;
    MainMenu* menu = controller->mMainMenu;
    const float appear = menu->mAppearTimer;
    gAppFocusLost = 1;
    for (int i = 0; i < 10; ++i)
        controller->Update();
    EXPECT_NEAR(controller->mPauseOverlayAlpha, 0.3f, 1e-4f);
    EXPECT_FLOAT_EQ(menu->mAppearTimer, appear) << "nothing else updates";
    for (int i = 0; i < 30; ++i)
        controller->Update();
    EXPECT_FLOAT_EQ(controller->mPauseOverlayAlpha, 1.0f);

    front.mApp->OnGotFocus();
    EXPECT_EQ(gAppFocusLost, 0);
    controller->Update();
    EXPECT_NEAR(controller->mPauseOverlayAlpha, 0.99f, 1e-4f);
    controller->MouseDown(700, 180, 0, 1);
    EXPECT_FALSE(menu->mStartFadeRunning) << "clicks wait for the overlay";
    controller->MouseMove(700, 180);
    EXPECT_EQ(menu->mButtons[MainMenu::BUTTON_START]->mState, ImageButton::STATE_HOVERED) << "moves pass";
    for (int i = 0; i < 120 && controller->mPauseOverlayAlpha > 0.0f; ++i)
        controller->Update();
    EXPECT_FLOAT_EQ(controller->mPauseOverlayAlpha, 0.0f);
    controller->MouseDown(700, 180, 0, 1);
    EXPECT_TRUE(menu->mStartFadeRunning);
}

TEST(ControllerFlowTest, ADamagedSaveShowsTheMessageOverTheSplashUntilTheMenuShowsAlone)
{
    FrontEnd front(StartList::Damaged);
    ASSERT_TRUE(front.mApp->mProfileCheckFailed);
    front.Load();
    Controller* controller = front.mController;
    ExtSprite* message = controller->mMessageSprite;
    EXPECT_EQ(message->mColor.mAlpha, 0) << "still hidden while the loading screen stands";
    controller->Update();
    for (int i = 0; i < 60; ++i)
        controller->Update();
    EXPECT_EQ(message->mColor.mAlpha, 255) << "faded in over the splash";
    // The dark blue box (7, 15, 96 at 229) lies over the splash's black
    // (read near its lower left corner, clear of the text).
    const uint32_t box = PixelAt(front.Frame(), 352 + 10, 50 + 150);
    EXPECT_GT(box & 0xff, 60u) << std::hex << box;
    EXPECT_LT((box >> 16) & 0xff, 20u) << std::hex << box;

    controller->MouseDown(5, 5, 0, 1);
    controller->Update();
    MainMenu* menu = controller->mMainMenu;
    ASSERT_TRUE(menu->mShown);
    // The game starts as on a first run: the profiles menu opens with the
    // new-player dialog, and the message stays over them.
    ProfilesMenu* profiles = controller->mProfilesMenu;
    ASSERT_NE(profiles->mCreateDialog, nullptr);
    front.Type(L"Bo");
    front.Key(13);
    for (int i = 0; i < 100 && !profiles->IsHidden(); ++i)
        controller->Update();
    ASSERT_TRUE(profiles->IsHidden());
    EXPECT_EQ(profiles->mCreateDialog, nullptr);
    controller->Update();
    EXPECT_EQ(message->mColor.mAlpha, 255) << "the fade-out starts with the menu's first update alone";
    // The menu waits while the message fades out over 0.5 s; the update in
    // which its alpha falls to 0.01 (2 of 255) goes on to the menu.
    const float appear = menu->mAppearTimer;
    int updates = 0;
    while (menu->mAppearTimer == appear && updates < 100) {
        controller->Update();
        ++updates;
    }
    EXPECT_GE(updates, 49);
    EXPECT_LE(updates, 52);
    EXPECT_LE(message->mColor.mAlpha, 2);
    EXPECT_NEAR(menu->mAppearTimer, appear + 0.01f, 1e-5f);
}

// The three kinds of frame pinned: a change in any pixel of the drawing
// paths they take shows here. The drops come from rand, seeded before the
// menu is made.
TEST(ControllerFlowTest, TheLoadingLogoAndMenuFramesKeepTheirPictures)
{
    FrontEnd front;
    Controller* controller = front.mController;
    controller->SetLoadingProgress(0.5f);
    const uint32_t loading = FrameHash(front.Frame());

    std::srand(20261214);
    front.Load();
    controller->Update();
    for (int i = 0; i < 120; ++i) // the first logo holds, fully shown
        controller->Update();
    ASSERT_EQ(controller->mSplashScreen->mPhase, SplashScreen::PHASE_HOLD);
    const uint32_t logo = FrameHash(front.Frame());

    controller->MouseDown(5, 5, 0, 1);
    controller->Update();
    MainMenu* menu = controller->mMainMenu;
    // Past the first flashes and the fade from black, up to the first
    // flash's return after 8 s.
    int updates = 0;
    while (menu->mLightning[0] && updates < 100) {
        controller->Update();
        ++updates;
    }
    while (!menu->mLightning[0] && updates < 1000) {
        controller->Update();
        ++updates;
    }
    ASSERT_TRUE(menu->mLightning[0]);
    ASSERT_FALSE(menu->mLightning[1] || menu->mLightning[2]);
    const uint32_t lightning = FrameHash(front.Frame());

    EXPECT_EQ(loading, 0x8311F10Fu) << std::hex << loading;
    EXPECT_EQ(logo, 0xB59A2C71u) << std::hex << logo;
    EXPECT_EQ(lightning, 0xC23AEF39u) << std::hex << lightning;
}

// The end of the story leaves a new game on the first scene; quitting
// keeps the progress.
TEST(ControllerFlowTest, TheStorysEndSavesANewGameAndQuittingSavesTheProgress)
{
    const std::string newGame = "\xEF\xBB\xBF<save>\r\n\r\n<episode cur_level=\"L01\" />\r\n\r\n</save>";
    FrontEnd front;
    front.ToMainMenu();
    Controller* controller = front.mController;
    const std::string save = front.mStart.AppData() + "SaveFile_0.xml";
    GameTest::WriteFile(save, "<save>\r\n<episode cur_level=\"L07\" />\r\n</save>");
    controller->mMainMenu->mShown = false;
    Diary::GetInstance()->mUnlockedPages = 4;
    ASSERT_NE(controller->mGameWidget, nullptr);
    controller->mGameWidget->mInGame = true;
    Inventory* inventory = Inventory::GetInstance();
    ASSERT_NE(inventory->FindItem(L"Coin_25cents"), nullptr) << "the game's items are read";
    inventory->AddItem(L"Coin_25cents");

    controller->ExitToMenu();
    EXPECT_FALSE(controller->mGameWidget->mInGame);
    EXPECT_TRUE(inventory->mSlots.empty());
    // The scenes are back at the start, the first one requested anew.
    LevelManager* levels = LevelManager::GetInstance();
    EXPECT_EQ(levels->GetCurrentLevel(), nullptr);
    EXPECT_EQ(levels->mNextLevelName, L"L01");
    EXPECT_EQ(GameTest::ReadFile(save), newGame);
    EXPECT_TRUE(controller->mMainMenu->mShown);
    EXPECT_FLOAT_EQ(controller->mMainMenu->mAppearTimer, 0.0f);
    EXPECT_EQ(MusicManager::GetInstance()->CurrentPackName(), L"Menu");
    EXPECT_EQ(Diary::GetInstance()->mUnlockedPages, 1);

    std::filesystem::remove(save);
    controller->mIntroWatched = true;
    front.Quit(); // the widget manager deletes the controller
    const std::string written = GameTest::ReadFile(save);
    EXPECT_NE(written.find("<intro full_watched=\"true\" />"), std::string::npos) << written;

    // Quitting before loading has finished leaves the player's file alone.
    FrontEnd early;
    const std::string earlySave = early.mStart.AppData() + "SaveFile_0.xml";
    GameTest::WriteFile(earlySave, "<save>\r\n<episode cur_level=\"L07\" />\r\n</save>");
    early.Quit();
    EXPECT_EQ(GameTest::ReadFile(earlySave), "<save>\r\n<episode cur_level=\"L07\" />\r\n</save>");
}

// The name the game writes on the sign shows on the menu: nothing is laid
// over it. The sign's middle holds dark letters on the light plank, and it
// changes with the name, an accent included.
TEST(ControllerFlowTest, ThePlayersNameShowsOnTheMenusSign)
{
    FrontEnd front;
    front.ToMainMenu();
    MainMenu* menu = front.mController->mMainMenu;
    menu->mAppearTimer = -1.0f; // no fade over the picture
    ProfileManager* profiles = ProfileManager::GetInstance();
    std::map<std::wstring, std::vector<uint32_t>> signs;
    for (const wchar_t* name : {L"Renee", L"Ren\xe9" L"e", L"Bartholomew Quillfeather-Harrowmere"}) {
        profiles->mCurrentName = name;
        menu->InvalidatePlayerName();
        Jorl::MemoryImage& frame = front.Frame();
        std::vector<uint32_t>& sign = signs[name];
        int ink = 0, plank = 0;
        // The turned sign, around (675, 715).
        for (int y = 650; y < 768; ++y)
            for (int x = 560; x < 800; ++x) {
                const uint32_t p = PixelAt(frame, x, y);
                sign.push_back(p);
                const int luma = int(((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10;
                // The letters, darker than the plank under the lights.
                ink += luma < 100 ? 1 : 0;
                plank += luma > 120 ? 1 : 0;
            }
        EXPECT_GT(ink, 300) << "letters";
        EXPECT_GT(plank, 8000) << "the plank";
    }
    EXPECT_NE(signs[L"Renee"], signs[L"Ren\xe9" L"e"]) << "the accent shows";
    EXPECT_NE(signs[L"Renee"], signs[L"Bartholomew Quillfeather-Harrowmere"]);
}

// The first line of the name sign is squeezed to 200 pixels when the name
// makes it wider, and left as it is otherwise.
TEST(ControllerFlowTest, ALongPlayerNameIsSqueezedToTheSignsWidth)
{
    FrontEnd front;
    front.ToMainMenu();
    MainMenu* menu = front.mController->mMainMenu;
    ProfileManager* profiles = ProfileManager::GetInstance();
    ASSERT_NE(gMediumFont, nullptr);
    std::unique_ptr<Jorl::DDImage> plain(front.mApp->GetImage("data/menu/change_player_n", true));
    auto* blank = dynamic_cast<Jorl::MemoryImage*>(plain.get());
    ASSERT_NE(blank, nullptr);
    const int w = blank->GetWidth();
    // The first line's ink lies above the middle of the sign.
    const int firstLineBottom = gMediumFont->GetDescent() + blank->GetHeight() / 2 - gMediumFont->GetHeight() / 2 +
                                gMediumFont->GetDescent();
    struct Case {
        const wchar_t* name;
        bool squeezed;
    } const cases[] = {{L"Bo", false}, {L"Bartholomew Quillfeather-Harrowmere", true}};
    for (const Case& c : cases) {
        profiles->mCurrentName = c.name;
        menu->InvalidatePlayerName();
        front.Frame();
        auto* sign = dynamic_cast<Jorl::MemoryImage*>(menu->mPlayerNameImage);
        ASSERT_NE(sign, nullptr);
        int left = w, right = -1;
        for (int y = 0; y < firstLineBottom; ++y)
            for (int x = 0; x < w; ++x)
                if (PixelAt(*sign, x, y) != PixelAt(*blank, x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        const int textWidth = gMediumFont->StringWidth(menu->mNameTextBefore + c.name + menu->mNameTextAfter);
        ASSERT_GE(right, left) << "no ink";
        const int inked = right - left + 1;
        if (c.squeezed) {
            // The advance counts the letters' side bearings, the ink not.
            EXPECT_GT(textWidth, 240);
            EXPECT_LE(inked, 200);
            EXPECT_GE(inked, 188);
        } else {
            EXPECT_LT(textWidth, 200);
            EXPECT_NEAR(inked, textWidth, 6);
        }
    }
}

} // namespace

namespace {

// Into play from the menu and back through the in-game menu's button: the
// progress is saved and read again at once, and the next start holds the
// scene behind the full fade, from which it fades in as the game shows.
TEST(ControllerFlowTest, ReturningToTheMenuSavesTheProgressAndReadsItBack)
{
    FrontEnd front;
    front.ToMainMenu();
    Controller* controller = front.mController;
    MainMenu* menu = controller->mMainMenu;
    LevelManager* levels = LevelManager::GetInstance();
    const std::string save = front.mStart.AppData() + "SaveFile_0.xml";
    ASSERT_NE(controller->mGameWidget, nullptr);
    EXPECT_FALSE(controller->mGameWidget->mInGame) << "out of play until the start";

    front.IntoPlay();

    // Progress: an item in the inventory, a page of the diary.
    Inventory* inventory = Inventory::GetInstance();
    InventoryItem* coin = inventory->FindItem(L"Coin_25cents");
    ASSERT_NE(coin, nullptr);
    coin->mCount = 1;
    inventory->AddItem(L"Coin_25cents");
    Diary::GetInstance()->mUnlockedPages = 3;
    SoundBank* sounds = SoundBank::GetInstance();
    EXPECT_TRUE(sounds->IsSoundPlaying(L"AMB_L01")) << "the scene's ambient loop plays in the game";
    controller->ReturnToMainMenu();
    EXPECT_FALSE(sounds->IsSoundPlaying(L"AMB_L01")) << "the ambient loop stops in the menu";
    EXPECT_EQ(MusicManager::GetInstance()->CurrentPackName(), L"Menu");
    const std::string written = GameTest::ReadFile(save);
    EXPECT_NE(written.find("<diary pages=\"3\""), std::string::npos) << written;
    EXPECT_NE(written.find("Coin_25cents"), std::string::npos) << written;
    ASSERT_NE(controller->mGameWidget, nullptr);
    EXPECT_FALSE(controller->mGameWidget->mInGame) << "a new game widget, out of play";
    EXPECT_TRUE(menu->mShown);
    EXPECT_FLOAT_EQ(menu->mAppearTimer, 0.0f);
    EXPECT_EQ(menu->mButtons[MainMenu::BUTTON_START]->mState, ImageButton::STATE_NORMAL)
        << "the pointer is elsewhere: Start does not stay lit";
    // The inventory was emptied and then filled again from the file.
    ASSERT_EQ(inventory->mSlots.size(), 1u);
    EXPECT_EQ(inventory->SlotItem(0), coin) << "the same item: the definitions were read once";
    EXPECT_EQ(coin->mCount, 1);
    EXPECT_EQ(Diary::GetInstance()->mUnlockedPages, 3);
    EXPECT_EQ(levels->GetCurrentLevelName(), L"L01") << "the saved scene is the current one";

    // Nothing moves in the scene while the menu shows; the start holds the
    // scene behind the full fade, which opens once the game shows.
    for (int i = 0; i < 10; ++i)
        controller->Update();
    EXPECT_LT(levels->mTimer, 0.0f);
    EXPECT_FALSE(sounds->IsSoundPlaying(L"AMB_L01"));
    menu->OnButton(MainMenu::BUTTON_START);
    EXPECT_FLOAT_EQ(levels->mTimer, 0.6f);
    EXPECT_FLOAT_EQ(levels->OverlayAlpha(), 1.0f);
    ASSERT_TRUE(front.UpdateUntil([&] { return controller->mGameWidget->mInGame; }, 100));
    EXPECT_NEAR(levels->mTimer, 0.62f, 1e-4f) << "nested and outer update, in the update the fade ended";
    ASSERT_TRUE(front.UpdateUntil([&] { return levels->mTimer < 0.0f; }, 100));
    EXPECT_EQ(levels->GetCurrentLevelName(), L"L01");
    EXPECT_TRUE(sounds->IsSoundPlaying(L"AMB_L01")) << "back in the game, the loop plays again";
    EXPECT_EQ(MusicManager::GetInstance()->CurrentPackName(), L"Beginning")
        << "and the scene's music: the save was written before the menu's began";
}

// An item on the pointer when the player leaves for the menu is saved as
// held and comes back as the one piece it is, not as two.
TEST(ControllerFlowTest, AnItemHeldWhenLeavingForTheMenuComesBackOnce)
{
    FrontEnd front;
    front.ToMainMenu();
    Controller* controller = front.mController;
    front.IntoPlay();
    LevelManager* levels = LevelManager::GetInstance();
    Inventory* inventory = Inventory::GetInstance();
    InventoryItem* coin = inventory->FindItem(L"Coin_25cents");
    ASSERT_NE(coin, nullptr);
    coin->mCount = 1;
    inventory->AddItem(L"Coin_25cents");
    // Taken onto the pointer as the inventory does it.
    ASSERT_NE(levels->GetCurrentLevel(), nullptr);
    levels->GetCurrentLevel()->SetCursorItem(coin, false);
    coin->mCount = 0;
    coin->mSlotKept = true;

    controller->ReturnToMainMenu();
    EXPECT_EQ(coin->mCount, 1) << "one coin, on its way back to its slot";
    // The save read back holds it as held; the next one as the one piece.
    ASSERT_TRUE(ProfileManager::GetInstance()->SaveGame(false));
    const std::string written = GameTest::ReadFile(front.mStart.AppData() + "SaveFile_0.xml");
    EXPECT_NE(written.find("name=\"Coin_25cents\" count=\"1\""), std::string::npos) << written;
    EXPECT_EQ(written.find("count=\"2\""), std::string::npos) << written;
}

} // namespace
