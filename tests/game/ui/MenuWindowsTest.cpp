// The options window, the in-game menu and the credits window as a player
// uses them: volume sliders, the screen-mode and cursor switches, closing,
// and what survives a restart.
#include "FrontEndFixture.h"

#include "engine/app/AppBase.h"
#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/font/ImageFont.h"
#include "engine/platform/window/VirtualKeys.h"
#include "game/app/Fonts.h"
#include "game/audio/MusicManager.h"
#include "game/audio/SoundBank.h"
#include "game/profile/ProfileManager.h"
#include "game/scene/Level.h"
#include "game/scene/TextLayer.h"
#include "game/ui/CreditsMenu.h"
#include "game/ui/Cursors.h"
#include "game/ui/GameMenu.h"
#include "game/ui/GameView.h"
#include "game/ui/ImageButton.h"
#include "game/ui/InterfacePanel.h"
#include "game/ui/MainMenu.h"
#include "game/ui/MenuWindow.h"
#include "game/ui/OptionsMenu.h"
#include "game/ui/ProfilesMenu.h"
#include "game/ui/Tutorial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using FrontEndTest::FrontEnd;
using FrontEndTest::PixelAt;

// The sliders' bars lie over x 280..580; the sound bar over y 180..204 and
// the music bar over y 280..304. The track runs from x 343 to x 517.
constexpr int kSoundY = 190;
constexpr int kMusicY = 290;

// A switch of the screen mode may take the focus away and raise the pause
// overlay, which holds clicks back; the player comes back to the window.
void Refocus(FrontEnd& front)
{
    front.mApp->OnGotFocus();
    front.mController->mPauseOverlayAlpha = 0.0f;
}

// The options window, opened by the main menu's button and shown.
OptionsMenu* OpenOptions(FrontEnd& front)
{
    return front.OpenFromMainMenu(MainMenu::BUTTON_OPTIONS, &Controller::mOptionsMenu);
}

// The in-game menu, opened as in play and shown.
GameMenu* OpenInGameMenu(FrontEnd& front)
{
    front.mController->mMainMenu->mShown = false; // as in play
    GameMenu* game = front.mController->mGameMenu;
    game->Show();
    front.ControllerUpdates(51);
    EXPECT_EQ(game->mState, MENU_SHOWN);
    return game;
}

int TestSoundsPlaying()
{
    const auto& channels = SoundBank::GetInstance()->mChannels;
    return int(std::count_if(channels.begin(), channels.end(),
                             [](const SoundChannel& c) { return c.name == L"options_volume_test"; }));
}

bool ListHas(const FrontEnd& front, const std::string& text)
{
    return front.ListXml().find(text) != std::string::npos;
}

TEST(MenuWindowsTest, APressOnASliderSetsItsVolumeAndTheListIsWrittenWhenTheButtonGoesUp)
{
    FrontEnd front;
    front.ToMainMenu();
    Jorl::JorlAppBase* app = front.mApp.get();
    const double startSound = app->GetSfxVolume();
    // A click while the window fades in does nothing.
    front.ClickButton(front.mController->mMainMenu->mButtons[MainMenu::BUTTON_OPTIONS]);
    front.Click(579, kSoundY);
    EXPECT_DOUBLE_EQ(app->GetSfxVolume(), startSound);
    front.ControllerUpdates(51);

    struct Case {
        int x;
        int y;
        float value; // -1: the press misses the slider
    } const cases[] = {
        {343, kSoundY, 0.0f}, {517, kSoundY, 1.0f}, {430, kSoundY, 0.5f}, {281, kSoundY, 0.0f},
        {579, kSoundY, 1.0f}, {280, kSoundY, -1},   {579, 180, -1},       {343, kMusicY, 0.0f},
        {579, kMusicY, 1.0f}, {430, kMusicY, 0.5f}, {580, kMusicY, -1},
    };
    float sound = float(startSound), music = float(app->GetMusicVolume());
    for (const Case& c : cases) {
        const bool isMusic = c.y >= 280;
        if (c.value >= 0)
            (isMusic ? music : sound) = c.value;
        const std::string before = front.ListXml();
        const int playing = TestSoundsPlaying();
        front.Press(c.x, c.y);
        EXPECT_NEAR(app->GetSfxVolume(), sound, 1e-6) << c.x << "," << c.y;
        EXPECT_NEAR(app->GetMusicVolume(), music, 1e-6) << c.x << "," << c.y;
        EXPECT_EQ(front.ListXml(), before) << "nothing written before the button goes up";
        front.Release(c.x, c.y);
        const std::string percent = std::to_string(int(sound * 100.0f));
        const std::string musicPercent = std::to_string(int(music * 100.0f));
        EXPECT_TRUE(ListHas(front, "sound=\"" + percent + "\" music=\"" + musicPercent + "\""))
            << c.x << "," << c.y << "\n" << front.ListXml();
        // The test sound plays after a press on the sound slider only.
        EXPECT_EQ(TestSoundsPlaying() - playing, !isMusic && c.value >= 0 ? 1 : 0) << c.x << "," << c.y;
    }
    EXPECT_EQ(front.mController->mOptionsMenu->mState, MENU_SHOWN);
}

TEST(MenuWindowsTest, ADragMovesTheVolumeContinuouslyAndWritesTheListOnceAtRelease)
{
    FrontEnd front;
    front.ToMainMenu();
    OpenOptions(front);
    Jorl::JorlAppBase* app = front.mApp.get();
    const std::string before = front.ListXml();
    front.Press(343, kSoundY);
    double last = app->GetSfxVolume();
    EXPECT_DOUBLE_EQ(last, 0.0);
    for (int x = 350; x <= 520; x += 10) {
        front.Move(x, kSoundY + (x % 3)); // a hand is not steady
        const double now = app->GetSfxVolume();
        EXPECT_GT(now, last) << x;
        last = now;
    }
    EXPECT_DOUBLE_EQ(last, 1.0);
    front.Move(430, kSoundY);
    EXPECT_NEAR(app->GetSfxVolume(), 0.5, 1e-6);
    front.Move(200, 400); // off the bar: the slider stays
    EXPECT_NEAR(app->GetSfxVolume(), 0.5, 1e-6);
    EXPECT_EQ(front.ListXml(), before) << "no write during the drag";
    EXPECT_EQ(ProfileManager::GetInstance()->GetSoundVolume(), 50);
    const int playing = TestSoundsPlaying();
    front.Release(700, 400);
    EXPECT_TRUE(ListHas(front, "sound=\"50\"")) << front.ListXml();
    EXPECT_EQ(TestSoundsPlaying() - playing, 1) << "released with the sound slider hot";
    EXPECT_EQ(front.mController->mOptionsMenu->mState, MENU_SHOWN) << "a drag does not close the window";
}

// The sample's sliders: the knob moves below its label, never over it, and
// the track it moves along lies between the bar's two caps, so the knob's
// place reads as the value it sets.
TEST(MenuWindowsTest, TheKnobPassesUnderItsLabelAndTheTrackRunsBetweenTheCaps)
{
    FrontEnd front;
    front.ToMainMenu();
    OptionsMenu* options = OpenOptions(front);
    ASSERT_NE(options->mBarEmpty, nullptr);
    ASSERT_NE(gMediumFont, nullptr);
    const int width = options->mBarEmpty->GetWidth();
    const int height = options->mBarEmpty->GetHeight();
    // The label's rows: from its ascent above the baseline to its descent.
    const int baseline = 180 + gMediumFont->GetHeight() / 2;
    std::vector<uint32_t> label;
    for (float value : {0.0f, 0.5f, 1.0f}) {
        options->mSoundValue = value;
        Jorl::MemoryImage& frame = front.Frame();
        std::vector<uint32_t> rows;
        for (int y = baseline - gMediumFont->GetAscent(); y <= baseline + gMediumFont->GetDescent(); ++y)
            for (int x = 280; x < 280 + width; ++x)
                rows.push_back(PixelAt(frame, x, y));
        if (label.empty())
            label = rows;
        EXPECT_EQ(rows, label) << "the knob at " << value << " touches the label";
        // The knob shows on the track where the value puts it.
        const int knob = 280 + 63 + int(float(width - 126) * value);
        EXPECT_NE(PixelAt(frame, knob, 180 + height / 2), PixelAt(frame, knob, 180 + height - 1));
    }
    // The caps end the track: their colour is not the track's.
    options->mSoundValue = 0.5f;
    Jorl::MemoryImage& frame = front.Frame();
    const uint32_t leftCap = PixelAt(frame, 280 + 30, 180 + height / 2);
    const uint32_t rightCap = PixelAt(frame, 280 + width - 30, 180 + height / 2);
    const uint32_t emptyTrack = PixelAt(frame, 280 + width - 80, 180 + height / 2);
    EXPECT_NE(leftCap, PixelAt(frame, 280 + 80, 180 + height / 2)) << "the filled track";
    EXPECT_NE(rightCap, emptyTrack);
    // A click on a cap sets the end of the track, where the knob then is.
    front.Click(280 + 30, 180 + height / 2);
    EXPECT_FLOAT_EQ(options->mSoundValue, 0.0f);
    front.Click(280 + width - 30, 180 + height / 2);
    EXPECT_FLOAT_EQ(options->mSoundValue, 1.0f);
}

// A bar no wider than the knob's margins has no track: no hit, no
// division, no fill.
TEST(MenuWindowsTest, ABarTooNarrowForATrackTakesNoClicksAndDrawsNoFill)
{
    FrontEnd front;
    front.ToMainMenu();
    OptionsMenu* options = OpenOptions(front);
    // The bars are shared with the in-game menu: the window is handed
    // pictures of the test's own instead.
    std::unique_ptr<Jorl::MemoryImage> narrow[2];
    Jorl::Image** bars[2] = {&options->mBarEmpty, &options->mBarFilled};
    for (int i = 0; i < 2; ++i) {
        narrow[i] = std::make_unique<Jorl::MemoryImage>();
        narrow[i]->CreateEmpty(126, 24);
        *bars[i] = narrow[i].get();
    }
    const double sound = front.mApp->GetSfxVolume();
    front.Click(300, kSoundY);
    front.Click(400, kMusicY);
    EXPECT_DOUBLE_EQ(front.mApp->GetSfxVolume(), sound);
    EXPECT_FALSE(options->mSoundSliderHot || options->mMusicSliderHot);
    const uint32_t knobPlace = PixelAt(front.Frame(), 280 + 63, 192);
    static_cast<Jorl::MemoryImage*>(options->mBarFilled)->CreateEmpty(300, 24); // wide again, but clear: the knob shows
    EXPECT_NE(PixelAt(front.Frame(), 280 + 63 + int(174 * sound), 192), knobPlace);
}

TEST(MenuWindowsTest, TheSwitchesSwapTheirButtonsApplyAndAreKeptAcrossARestart)
{
    FrontEnd front;
    front.ToMainMenu();
    OptionsMenu* options = OpenOptions(front);
    Jorl::JorlAppBase* app = front.mApp.get();
    using B = OptionsMenu;
    // The list started the game in full screen with custom cursors.
    ASSERT_FALSE(app->mWindowed);
    ASSERT_TRUE(app->mCustomCursors);
    EXPECT_EQ(options->Button(B::BUTTON_FULL_SCREEN)->mState, ImageButton::STATE_HIDDEN);
    EXPECT_EQ(options->Button(B::BUTTON_WINDOW)->mState, ImageButton::STATE_NORMAL);
    EXPECT_EQ(options->Button(B::BUTTON_CURSORS_ON)->mState, ImageButton::STATE_HIDDEN);
    EXPECT_EQ(options->Button(B::BUTTON_CURSORS_OFF)->mState, ImageButton::STATE_NORMAL);

    // Pressed, then let go away from it: it still acts.
    front.Press(505, 405);
    EXPECT_FALSE(app->mWindowed) << "it acts when the mouse button goes up";
    front.Release(900, 700);
    EXPECT_TRUE(app->mWindowed);
    EXPECT_EQ(options->Button(B::BUTTON_FULL_SCREEN)->mState, ImageButton::STATE_NORMAL);
    EXPECT_EQ(options->Button(B::BUTTON_WINDOW)->mState, ImageButton::STATE_HIDDEN);
    EXPECT_TRUE(ListHas(front, "fullscreen=\"false\""));
    EXPECT_EQ(options->mState, MENU_SHOWN) << "a release outside the frame does not close";
    Refocus(front);

    // Cursors off: the game draws no cursor of its own.
    front.Click(505, 495);
    EXPECT_FALSE(app->mCustomCursors);
    EXPECT_EQ(GetCurrentCursorImage(), nullptr);
    EXPECT_EQ(options->Button(B::BUTTON_CURSORS_ON)->mState, ImageButton::STATE_NORMAL);
    EXPECT_EQ(options->Button(B::BUTTON_CURSORS_OFF)->mState, ImageButton::STATE_HIDDEN);
    EXPECT_TRUE(ListHas(front, "custom_cursors=\"false\""));
    Jorl::MemoryImage& frame = front.Frame();
    const uint32_t under = PixelAt(frame, app->mMouseX, app->mMouseY);
    Jorl::Graphics g(&frame);
    DrawCursor(&g);
    EXPECT_EQ(PixelAt(frame, app->mMouseX, app->mMouseY), under);
    // And on again: the pointer picture is drawn at the mouse.
    front.Click(505, 495);
    EXPECT_TRUE(app->mCustomCursors);
    EXPECT_NE(GetCurrentCursorImage(), nullptr);
    front.Click(505, 495);
    EXPECT_FALSE(app->mCustomCursors);
    front.Click(505, 495);
    ASSERT_TRUE(app->mCustomCursors);
    Jorl::MemoryImage& again = front.Frame();
    const uint32_t bare = PixelAt(again, app->mMouseX, app->mMouseY);
    Jorl::Graphics g2(&again);
    DrawCursor(&g2);
    EXPECT_NE(PixelAt(again, app->mMouseX, app->mMouseY), bare);

    // Sound at the far left, cursors off, windowed: all kept.
    front.Click(300, kSoundY);
    front.Click(505, 495);
    front.Restart();
    front.ToMainMenu();
    app = front.mApp.get();
    EXPECT_TRUE(app->mWindowed);
    EXPECT_FALSE(app->mCustomCursors);
    EXPECT_DOUBLE_EQ(app->GetSfxVolume(), 0.0);
    options = front.mController->mOptionsMenu;
    options->Show();
    EXPECT_EQ(options->Button(B::BUTTON_FULL_SCREEN)->mState, ImageButton::STATE_NORMAL);
    EXPECT_EQ(options->Button(B::BUTTON_CURSORS_ON)->mState, ImageButton::STATE_NORMAL);
    EXPECT_FLOAT_EQ(options->mSoundValue, 0.0f);
}

TEST(MenuWindowsTest, TheOptionsWindowClosesByItsCrossOrAClickOutsideThatReachesNothingElse)
{
    FrontEnd front;
    front.ToMainMenu();
    Controller* controller = front.mController;
    MainMenu* menu = controller->mMainMenu;
    OptionsMenu* options = OpenOptions(front);
    // Inside the frame, on nothing: it stays.
    front.Click(300, 150);
    EXPECT_EQ(options->mState, MENU_SHOWN);
    // On the main menu's quit button, outside the frame: only a close.
    front.Click(800, 450);
    EXPECT_EQ(options->mState, MENU_FADING_OUT);
    EXPECT_EQ(menu->mExitDialog, nullptr);
    front.ControllerUpdates(51);
    EXPECT_EQ(options->mState, MENU_HIDDEN);

    // The cross: hovered, then pressed.
    options->Show();
    front.ControllerUpdates(51);
    front.Move(795, 95);
    EXPECT_TRUE(options->mCloseHovered);
    front.Click(795, 95);
    EXPECT_EQ(options->mState, MENU_FADING_OUT);
    // The fade's alpha falls from 255 over 0.5 s.
    EXPECT_EQ(options->Alpha(), 255);
    front.ControllerUpdates(25);
    EXPECT_NEAR(options->Alpha(), 127, 1);
    EXPECT_FALSE(options->IsHidden());
    front.ControllerUpdates(26);
    EXPECT_TRUE(options->IsHidden());
}

// Closed with its cross and opened again, a window is not closed by a press
// that comes before the pointer moves: the cross's hover went with the
// window.
template <class Window>
void ReopenAfterTheCross(FrontEnd& front, int button, Window* Controller::*field)
{
    Window* window = front.OpenFromMainMenu(button, field);
    const int crossX = window->mFrame.mX + window->mFrame.mWidth - 3 + window->mCross->GetWidth() / 2;
    const int crossY = window->mFrame.mY - 17 + window->mCross->GetHeight() / 2;
    front.Move(crossX, crossY);
    ASSERT_TRUE(window->mCloseHovered);
    front.Click(crossX, crossY);
    front.ControllerUpdates(51);
    ASSERT_TRUE(window->IsHidden());
    front.OpenFromMainMenu(button, field);
    EXPECT_FALSE(window->mCloseHovered);
    const int insideX = window->mFrame.mX + 10;
    const int insideY = window->mFrame.mY + window->mFrame.mHeight - 10;
    front.Manager()->MouseDown(insideX, insideY, Jorl::MOUSE_CODE_LEFT);
    front.Release(insideX, insideY);
    EXPECT_EQ(window->mState, MENU_SHOWN);
    // Away again, for the next window.
    front.Click(crossX, crossY);
    front.ControllerUpdates(51);
}

TEST(MenuWindowsTest, AWindowClosedByItsCrossAndReopenedSurvivesAPressBeforeAMove)
{
    FrontEnd front;
    front.ToMainMenu();
    ReopenAfterTheCross(front, MainMenu::BUTTON_OPTIONS, &Controller::mOptionsMenu);
    ReopenAfterTheCross(front, MainMenu::BUTTON_CREDITS, &Controller::mCreditsMenu);
    ReopenAfterTheCross(front, MainMenu::BUTTON_CHANGE_PLAYER, &Controller::mProfilesMenu);
}

TEST(MenuWindowsTest, TheInGameMenuResumesReturnsToTheMenuAndShowsTheOtherModeWhenReopened)
{
    FrontEnd front;
    front.ToMainMenu();
    GameMenu* game = OpenInGameMenu(front);
    Jorl::JorlAppBase* app = front.mApp.get();
    using B = GameMenu;

    EXPECT_EQ(game->Button(B::BUTTON_WINDOW)->mState, ImageButton::STATE_NORMAL);
    front.Click(505, 405); // to a window
    EXPECT_TRUE(app->mWindowed);
    EXPECT_TRUE(ListHas(front, "fullscreen=\"false\"")) << "written like the options window's";
    Refocus(front);
    front.Click(624, 538); // resume
    EXPECT_EQ(game->mState, MENU_FADING_OUT);
    front.ControllerUpdates(51);
    EXPECT_TRUE(game->IsHidden());

    game->Show();
    EXPECT_EQ(game->Button(B::BUTTON_FULL_SCREEN)->mState, ImageButton::STATE_NORMAL);
    EXPECT_EQ(game->Button(B::BUTTON_WINDOW)->mState, ImageButton::STATE_HIDDEN);
    front.ControllerUpdates(51);
    front.Click(505, 405); // to full screen
    EXPECT_FALSE(app->mWindowed);
    Refocus(front);
    game->Show();
    EXPECT_EQ(game->Button(B::BUTTON_WINDOW)->mState, ImageButton::STATE_NORMAL);
    front.ControllerUpdates(51);

    // Back to the main menu, on release.
    MusicManager::GetInstance()->PlayPack(L"Intro");
    front.Press(400, 538);
    EXPECT_EQ(game->mState, MENU_SHOWN);
    front.Release(400, 538);
    EXPECT_EQ(game->mState, MENU_FADING_OUT);
    EXPECT_EQ(MusicManager::GetInstance()->CurrentPackName(), L"Menu");
}

// The game as the controller sees it, counting what reaches it.
class CountingGameView : public GameView {
public:
    void Update() override { ++updates; }
    void MouseMove(int, int) override { ++moves; }
    void HandleMouseDown(int, int, bool) override { ++presses; }
    void MouseUpAt(int, int) override { ++releases; }
    void MouseDrag(int, int) override { ++drags; }
    void KeyDown(int) override { ++keys; }
    void HoldSceneBehindFade() override {}
    void RestartAtFirstScene() override {}
    void LeavePlay() override {}
    std::vector<int> Counts() const { return {updates, moves, presses, releases, drags, keys}; }

    int updates = 0, moves = 0, presses = 0, releases = 0, drags = 0, keys = 0;
};

// While the in-game menu is open the game stands still and gets no input;
// the options window over it keeps every click and move from it.
TEST(MenuWindowsTest, TheInGameMenuHoldsTheGameAndTheOptionsWindowHoldsTheMenu)
{
    FrontEnd front;
    front.ToMainMenu();
    Controller* controller = front.mController;
    controller->mMainMenu->mShown = false; // as in play
    auto* view = new CountingGameView();
    delete controller->mGameWidget;
    controller->mGameWidget = view;
    view->mInGame = true;
    auto everything = [&](int x, int y) {
        controller->Update();
        controller->MouseMove(x, y);
        controller->MouseDown(x, y, Jorl::MOUSE_BUTTON_LEFT, 1);
        controller->MouseDrag(x, y);
        controller->MouseUpAt(x, y);
        controller->KeyDown('A');
    };
    everything(100, 100);
    EXPECT_EQ(view->Counts(), (std::vector<int>{1, 1, 1, 1, 1, 1})) << "in play";

    GameMenu* game = controller->mGameMenu;
    using B = GameMenu;
    // Inside its frame, on nothing: the menu stays.
    game->Show();
    everything(300, 150);
    front.ControllerUpdates(51);
    ASSERT_EQ(game->mState, MENU_SHOWN) << "the menu is updated in the game's place";
    everything(300, 150);
    EXPECT_EQ(view->Counts(), (std::vector<int>{1, 1, 1, 1, 1, 1})) << "nothing while the menu is open";

    // The options window over it: the menu's resume button neither lights
    // up nor acts, and the game still gets nothing.
    OptionsMenu* options = controller->mOptionsMenu;
    options->Show();
    front.ControllerUpdates(51);
    ASSERT_EQ(options->mState, MENU_SHOWN);
    front.Move(624, 538);
    EXPECT_EQ(game->Button(B::BUTTON_RESUME)->mState, ImageButton::STATE_NORMAL);
    front.Click(624, 538);
    EXPECT_EQ(game->mState, MENU_SHOWN);
    // Outside both frames: only the options window closes.
    front.Click(100, 100);
    EXPECT_EQ(options->mState, MENU_FADING_OUT);
    EXPECT_EQ(game->mState, MENU_SHOWN);
    EXPECT_EQ(view->Counts(), (std::vector<int>{1, 1, 1, 1, 1, 1}));

    // The menu takes its clicks again, and once it is closed the game runs,
    // and gets the pointer back: the release it missed and a move.
    front.ControllerUpdates(51);
    ASSERT_TRUE(options->IsHidden());
    front.Move(624, 538);
    EXPECT_EQ(game->Button(B::BUTTON_RESUME)->mState, ImageButton::STATE_HOVERED);
    front.Click(624, 538);
    EXPECT_EQ(game->mState, MENU_FADING_OUT);
    front.ControllerUpdates(51);
    ASSERT_TRUE(game->IsHidden());
    EXPECT_EQ(view->Counts(), (std::vector<int>{1, 2, 1, 2, 1, 1}));
    everything(100, 100);
    EXPECT_EQ(view->Counts(), (std::vector<int>{2, 3, 2, 3, 2, 2}));
}

TEST(MenuWindowsTest, ThePanelsMenuButtonOpensTheInGameMenuOnThePress)
{
    FrontEnd front;
    front.ToMainMenu();
    GameMenu* game = front.mController->mGameMenu;
    ASSERT_TRUE(game->IsHidden());
    InterfacePanel* panel = InterfacePanel::GetInstance();
    panel->MouseDown(50, 752);
    EXPECT_EQ(game->mState, MENU_FADING_IN) << "before the release";
    panel->MouseUp(50, 752);
    EXPECT_EQ(panel->mButtons[InterfacePanel::BUTTON_MENU]->mState, ImageButton::STATE_HOVERED);
}

TEST(MenuWindowsTest, TheCreditsCloseOnTheirButtonsReleaseOrAClickOutsideAndIgnoreClicksWhileFading)
{
    FrontEnd front;
    front.ToMainMenu();
    Controller* controller = front.mController;
    MainMenu* menu = controller->mMainMenu;
    CreditsMenu* credits = controller->mCreditsMenu;
    EXPECT_FALSE(credits->mText.empty());
    front.ClickButton(menu->mButtons[MainMenu::BUTTON_CREDITS]);
    EXPECT_EQ(credits->mState, MENU_FADING_IN);
    front.Click(5, 5); // outside, while fading in
    front.ControllerUpdates(51);
    ASSERT_EQ(credits->mState, MENU_SHOWN);
    // The text is drawn in the frame.
    const uint32_t withText = FrontEndTest::FrameHash(front.Frame());
    const std::wstring text = credits->mText;
    credits->mText.clear();
    EXPECT_NE(FrontEndTest::FrameHash(front.Frame()), withText);
    credits->mText = text;

    front.Click(500, 300); // inside, on nothing
    EXPECT_EQ(credits->mState, MENU_SHOWN);
    // The close button: pressed, dragged off, let go elsewhere.
    front.Press(506, 657);
    EXPECT_EQ(credits->mState, MENU_SHOWN);
    front.Move(200, 300);
    front.Release(200, 300);
    EXPECT_EQ(credits->mState, MENU_FADING_OUT);
    EXPECT_EQ(credits->mButtons[0]->mState, ImageButton::STATE_NORMAL);
    front.Click(506, 657); // while fading out
    EXPECT_EQ(credits->mButtons[0]->mState, ImageButton::STATE_NORMAL);
    front.ControllerUpdates(51);
    EXPECT_TRUE(credits->IsHidden());

    // A click outside the frame, on the main menu's change-player button,
    // only closes.
    controller->ShowCredits();
    front.ControllerUpdates(51);
    front.Click(700, 720);
    EXPECT_EQ(credits->mState, MENU_FADING_OUT);
    EXPECT_TRUE(controller->mProfilesMenu->IsHidden());
}

// Each window over the main menu as a player sees it: its panel hides the
// menu below (its buttons, the welcome sign), and the frame on the
// screen, drawn frame by frame only where something changed, is the whole
// frame a full redraw draws, its mirrored right and bottom pieces too.
TEST(MenuWindowsTest, AnOpenWindowHidesTheMenuAndIsOnTheScreenWhole)
{
    FrontEnd front;
    front.ToMainMenu();
    Controller* controller = front.mController;
    Jorl::MemoryImage screen;
    screen.CreateEmpty(1024, 768);
    front.Manager()->mScreenImage = &screen;
    // A frame shown every few updates, as a busy machine shows them.
    auto drawn = [&](int updates) {
        for (int i = 1; i <= updates; ++i) {
            front.ControllerUpdates(1);
            if (i % 8 == 0 || i == updates)
                front.Manager()->DrawScreen();
        }
    };
    drawn(2);
    // Points of the menu that lie under each window's panel: the start,
    // options and quit buttons and the welcome sign.
    const struct {
        const char* name;
        int button;
        MenuWindow* window;
        std::vector<std::pair<int, int>> menuBelow;
    } windows[] = {
        {"options", MainMenu::BUTTON_OPTIONS, controller->mOptionsMenu, {{712, 188}, {700, 290}}},
        {"credits", MainMenu::BUTTON_CREDITS, controller->mCreditsMenu, {{712, 188}, {766, 452}, {700, 670}}},
        {"players", MainMenu::BUTTON_CHANGE_PLAYER, controller->mProfilesMenu, {{712, 188}, {760, 300}}},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        front.ClickButton(controller->mMainMenu->mButtons[w.button]);
        front.Move(2, 2); // out of the way of the points looked at
        drawn(60);
        ASSERT_TRUE(w.window->IsShown());
        Jorl::MemoryImage& whole = front.Frame();
        for (const auto& [x, y] : w.menuBelow)
            EXPECT_EQ(PixelAt(whole, x, y), 0xFF0D2F46u) << "the panel at " << x << "," << y;
        const Jorl::Rect f = w.window->mFrame;
        const std::pair<int, int> frame[] = {
            {f.mX - 6, f.mY + f.mHeight / 2},           {f.mX + f.mWidth + 5, f.mY + f.mHeight / 2},
            {f.mX + f.mWidth / 3, f.mY - 6},            {f.mX + f.mWidth / 3, f.mY + f.mHeight + 7},
            {f.mX - 6, f.mY - 4},                       {f.mX + f.mWidth + 5, f.mY + f.mHeight + 7},
            {f.mX - 6, f.mY + f.mHeight + 7},           {f.mX + f.mWidth + 13, f.mY - 1},
        };
        // The same frame drawn whole, as the screen is drawn.
        Jorl::MemoryImage fresh;
        fresh.CreateEmpty(1024, 768);
        front.Manager()->mScreenImage = &fresh;
        front.Manager()->MarkAllDirty();
        front.Manager()->DrawScreen();
        front.Manager()->mScreenImage = &screen;
        for (const auto& [x, y] : frame)
            EXPECT_EQ(PixelAt(screen, x, y), PixelAt(fresh, x, y)) << "the screen at " << x << "," << y;
        front.Click(2, 2);
        drawn(60);
        ASSERT_TRUE(w.window->IsHidden());
    }
    front.Manager()->mScreenImage = nullptr;
}

// The mode also changes by Alt+Enter while the in-game menu is open: its
// screen switch follows, offering the mode the game is not in.
TEST(MenuWindowsTest, TheScreenSwitchFollowsAModeChangedFromTheKeyboard)
{
    FrontEnd front;
    front.ToMainMenu();
    GameMenu* game = OpenInGameMenu(front);
    Jorl::JorlAppBase* app = front.mApp.get();
    using B = GameMenu;
    ASSERT_FALSE(app->mWindowed);
    ASSERT_EQ(game->Button(B::BUTTON_WINDOW)->mState, ImageButton::STATE_NORMAL);
    for (const bool windowed : {true, false}) {
        app->SetWindowedMode(windowed); // what Alt+Enter asks for
        Refocus(front);
        front.ControllerUpdates(1);
        EXPECT_EQ(game->Button(B::BUTTON_FULL_SCREEN)->mState,
                  windowed ? ImageButton::STATE_NORMAL : ImageButton::STATE_HIDDEN);
        EXPECT_EQ(game->Button(B::BUTTON_WINDOW)->mState,
                  windowed ? ImageButton::STATE_HIDDEN : ImageButton::STATE_NORMAL);
    }
    // The switch that shows keeps its hover from one update to the next.
    front.Move(505, 405);
    front.ControllerUpdates(2);
    EXPECT_EQ(game->Button(B::BUTTON_WINDOW)->mState, ImageButton::STATE_HOVERED);
}

// The in-game menu is the window that gets the keys: Escape resumes play
// once it is shown, as its resume button does.
TEST(MenuWindowsTest, EscapeClosesTheInGameMenu)
{
    FrontEnd front;
    front.ToMainMenu();
    front.mController->mMainMenu->mShown = false; // as in play
    GameMenu* game = front.mController->mGameMenu;
    game->Show();
    front.Key(int(Jorl::Platform::VK_ESCAPE));
    EXPECT_EQ(game->mState, MENU_FADING_IN) << "not while it fades in";
    front.ControllerUpdates(51);
    front.Key('A');
    EXPECT_EQ(game->mState, MENU_SHOWN);
    front.Key(int(Jorl::Platform::VK_ESCAPE));
    EXPECT_EQ(game->mState, MENU_FADING_OUT);
    front.ControllerUpdates(51);
    EXPECT_TRUE(game->IsHidden());
}

// The panel's Menu button opens the in-game menu on its press, so the
// release and every move until the menu has closed go to the menu. Once it
// has closed the button shows what the pointer gives it, as it would after a
// move: unlit with the pointer over the scene, lit with the pointer on it,
// and unlit when play starts again after the main menu.
TEST(MenuWindowsTest, TheMenuButtonShowsThePointerOnceTheInGameMenuHasClosed)
{
    FrontEnd front;
    front.ToMainMenu();
    front.IntoPlay();
    // The first scene's words and the tutorial's question keep the panel
    // from the pointer until they are gone.
    Tutorial::GetInstance()->Reset();
    LevelManager::GetInstance()->GetCurrentLevel()->mTextLayer->Clear();
    Controller* controller = front.mController;
    GameMenu* game = controller->mGameMenu;
    const ImageButton* button = InterfacePanel::GetInstance()->mButtons[InterfacePanel::BUTTON_MENU].get();
    const int menuX = 50, menuY = 752;
    auto openMenu = [&] {
        front.Move(menuX, menuY);
        ASSERT_EQ(button->mState, ImageButton::STATE_HOVERED);
        front.Click(menuX, menuY);
        ASSERT_EQ(game->mState, MENU_FADING_IN);
        front.Updates(51);
        ASSERT_EQ(game->mState, MENU_SHOWN);
    };
    // The frame as drawn, and as drawn after the pointer has moved on the
    // spot (which shows the button as the pointer gives it), around the
    // button.
    auto sameAfterAMove = [&](int x, int y) {
        auto around = [&] {
            std::vector<uint32_t> pixels;
            Jorl::MemoryImage& frame = front.Frame();
            for (int py = 730; py < 768; ++py)
                for (int px = 0; px < 120; ++px)
                    pixels.push_back(PixelAt(frame, px, py));
            return pixels;
        };
        const std::vector<uint32_t> drawn = around();
        front.Move(x + 1, y);
        front.Move(x, y);
        return drawn == around();
    };

    // Resumed, the pointer over the scene.
    openMenu();
    front.Click(624, 538);
    EXPECT_EQ(game->mState, MENU_FADING_OUT);
    front.Updates(51);
    ASSERT_TRUE(game->IsHidden());
    EXPECT_EQ(button->mState, ImageButton::STATE_NORMAL) << "resumed over the scene";
    EXPECT_TRUE(sameAfterAMove(624, 538));

    // Closed by Escape with the pointer back on the button.
    openMenu();
    front.Move(menuX, menuY);
    front.Key(int(Jorl::Platform::VK_ESCAPE));
    front.Updates(51);
    ASSERT_TRUE(game->IsHidden());
    EXPECT_EQ(button->mState, ImageButton::STATE_HOVERED) << "closed with the pointer on it";
    EXPECT_TRUE(sameAfterAMove(menuX, menuY));

    // Back to the main menu, and into play again.
    front.Move(300, 300);
    openMenu();
    front.Click(400, 538);
    front.Updates(51);
    ASSERT_TRUE(game->IsHidden());
    ASSERT_TRUE(controller->mMainMenu->mShown);
    front.ClickButton(controller->mMainMenu->mButtons[MainMenu::BUTTON_START]);
    ASSERT_TRUE(front.UpdateUntil([&] { return controller->mGameWidget->mInGame; }, 200));
    EXPECT_EQ(button->mState, ImageButton::STATE_NORMAL) << "back from the main menu";
}

TEST(MenuWindowsTest, TheWindowsDrawFromOneCopyOfEachPictureAndOneGoingLeavesTheOthersWhole)
{
    FrontEnd front;
    front.ToMainMenu();
    Controller* controller = front.mController;
    OptionsMenu* options = controller->mOptionsMenu;
    GameMenu* game = controller->mGameMenu;
    const MenuWindow* others[] = {game, controller->mCreditsMenu, controller->mProfilesMenu};
    for (Jorl::Image* MenuWindow::*frame : {&MenuWindow::mCorner, &MenuWindow::mEdgeH, &MenuWindow::mEdgeV,
                                            &MenuWindow::mCross, &MenuWindow::mCrossHovered, &MenuWindow::mTitleBar,
                                            &MenuWindow::mHeader}) {
        ASSERT_NE(options->*frame, nullptr);
        for (const MenuWindow* other : others)
            EXPECT_EQ(other->*frame, options->*frame);
    }
    EXPECT_EQ(game->mTitle, options->mTitle);
    EXPECT_NE(controller->mCreditsMenu->mTitle, options->mTitle);
    for (Jorl::Image* SettingsMenu::*body : {&SettingsMenu::mScreenNote, &SettingsMenu::mBarHovered,
                                             &SettingsMenu::mBarFilled, &SettingsMenu::mBarEmpty,
                                             &SettingsMenu::mKnob}) {
        ASSERT_NE(options->*body, nullptr);
        EXPECT_EQ(game->*body, options->*body);
    }
    for (int i = 0; i < 4; ++i) {
        const ImageButton* mine = options->Button(OptionsMenu::BUTTON_FULL_SCREEN + i);
        const ImageButton* theirs = game->Button(GameMenu::BUTTON_FULL_SCREEN + i);
        ASSERT_NE(mine->mNormalImage, nullptr) << i;
        EXPECT_EQ(theirs->mNormalImage, mine->mNormalImage) << i;
        EXPECT_EQ(theirs->mHoveredImage, mine->mHoveredImage) << i;
        EXPECT_EQ(theirs->mPressedImage, mine->mPressedImage) << i;
    }

    // The in-game menu looks the same once the options window and its uses
    // are gone and the table has been swept.
    OpenInGameMenu(front);
    const Jorl::MemoryImage& frame = front.Frame();
    const std::vector<uint32_t> before(frame.mPixels.get(), frame.mPixels.get() + frame.GetPixelCount());
    ASSERT_NE(std::count(before.begin(), before.end(), before[0]), std::ptrdiff_t(before.size()));
    delete controller->mOptionsMenu;
    controller->mOptionsMenu = nullptr;
    front.mApp->PurgeSharedImages();
    const Jorl::MemoryImage& again = front.Frame();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), again.mPixels.get()));
}

} // namespace
