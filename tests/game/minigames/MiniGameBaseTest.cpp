// The base every puzzle stands on, through the scene as the game drives
// it: the fades, the press bounds and cursors, the skip bar's charge and
// press, the help overlay and its picture, and closing at once.
#include "tests/game/minigames/PuzzleBench.h"

#include <algorithm>
#include <cmath>

namespace {

using PuzzleTest::PuzzleBench;

// The placeholder's play rectangle and its skip button's middle.
constexpr int kLeft = 192, kTop = 100, kRight = 832, kBottom = 580;
constexpr int kSkipX = 512, kSkipY = 572;

class MiniGameBaseTest : public PuzzleBench {
protected:
    MiniGameBase& Shown()
    {
        MiniGameBase& panel = Open(L"CE99_Broken");
        Updates(51);
        EXPECT_EQ(panel.mState, MiniGameBase::kOpen);
        Sounds();
        return panel;
    }
    static int SkipState(MiniGameBase& panel) { return panel.mSkipButton->mState; }
};

TEST_F(MiniGameBaseTest, ThePanelFadesInAndOutOverHalfASecond)
{
    struct Step {
        int updates; // since the last step
        int state;
        float alpha;
    };
    MiniGameBase& panel = Open(L"CE99_Broken");
    EXPECT_EQ(Sounds(), std::vector<std::wstring>{L"zoom_in"});
    for (const Step& step : {Step{1, MiniGameBase::kOpening, 0.02f}, Step{24, MiniGameBase::kOpening, 0.5f},
                             Step{25, MiniGameBase::kOpening, 1.0f}, Step{1, MiniGameBase::kOpen, 1.0f},
                             Step{30, MiniGameBase::kOpen, 1.0f}}) {
        Updates(step.updates);
        EXPECT_EQ(panel.mState, step.state) << panel.mTimer;
        EXPECT_NEAR(panel.mAlpha, step.alpha, 0.0015f);
    }
    Click(20, 20);
    EXPECT_EQ(panel.mState, MiniGameBase::kClosing);
    EXPECT_EQ(Sounds(), std::vector<std::wstring>{L"zoom_out"});
    for (const Step& step : {Step{1, MiniGameBase::kClosing, 0.98f}, Step{24, MiniGameBase::kClosing, 0.5f},
                             Step{26, MiniGameBase::kClosed, 0.0f}}) {
        Updates(step.updates);
        EXPECT_EQ(panel.mState, step.state);
        EXPECT_NEAR(panel.mAlpha, step.alpha, 0.0015f);
    }
    EXPECT_EQ(Scene().GetCurrentMiniGame(), nullptr);
    EXPECT_EQ(Wins(), 0);
}

// Inside means both bounds included; the pointer shows inside and the hand
// outside; a press outside closes, one inside does not.
TEST_F(MiniGameBaseTest, PressesOutsideThePlayRectangleCloseIt)
{
    struct Point {
        int x, y;
        bool inside;
    };
    MiniGameBase& panel = Shown();
    for (const Point& p : {Point{kLeft, kTop, true}, Point{kRight, kBottom, true}, Point{512, 340, true},
                           Point{kLeft - 1, 340, false}, Point{kRight + 1, 340, false}, Point{512, kTop - 1, false},
                           Point{512, kBottom + 1, false}}) {
        Move(p.x, p.y);
        EXPECT_EQ(Cursor(), p.inside ? CURSOR_POINTER : CURSOR_HAND) << p.x << "," << p.y;
        panel.MouseDown(p.x, p.y, false);
        EXPECT_EQ(panel.mState, p.inside ? MiniGameBase::kOpen : MiniGameBase::kClosing) << p.x << "," << p.y;
        panel.mState = MiniGameBase::kOpen;
    }
    Click(20, 20);
    EXPECT_EQ(panel.mState, MiniGameBase::kClosing) << "through the scene";
}

// A press during the opening fade starts the closing one at full alpha; a
// second replays the sound but not the fade. Closing at once vanishes in
// the same update and leaves alpha as it was.
TEST_F(MiniGameBaseTest, ClosingKeepsItsFadeAndClosingAtOnceIsSilent)
{
    MiniGameBase& panel = Open(L"CE99_Broken");
    Updates(10);
    Sounds();
    Click(20, 20);
    Updates(1);
    EXPECT_NEAR(panel.mAlpha, 0.98f, 0.0015f);
    Updates(10);
    Click(20, 20);
    EXPECT_EQ(Sounds(), (std::vector<std::wstring>{L"zoom_out", L"zoom_out"}));
    Updates(40);
    EXPECT_EQ(panel.mState, MiniGameBase::kClosed) << "the fade ran on from the first press";

    MiniGameBase& again = Open(L"CE99_Broken");
    Updates(20);
    const float alpha = again.mAlpha;
    Sounds();
    again.Close(true);
    EXPECT_EQ(again.mState, MiniGameBase::kClosed);
    EXPECT_EQ(again.mAlpha, alpha);
    EXPECT_TRUE(Sounds().empty());
}

// The button answers only above 0.99: a press on it skips at once, the win
// block runs in the scene's next update, and the button stays disabled
// when the panel opens again, until ResetSkip.
TEST_F(MiniGameBaseTest, TheSkipWorksOnThePressOnlyAboveNinetyNineHundredths)
{
    MiniGameBase& panel = Shown();
    panel.mSkipCharge = 0.99f;
    Move(kSkipX, kSkipY);
    EXPECT_EQ(SkipState(panel), ImageButton::STATE_NORMAL);
    Click(kSkipX, kSkipY);
    EXPECT_FALSE(panel.mCompleted);
    EXPECT_EQ(panel.mState, MiniGameBase::kOpen);

    panel.mSkipCharge = std::nextafter(0.99f, 1.0f);
    Move(kSkipX, kSkipY);
    EXPECT_EQ(SkipState(panel), ImageButton::STATE_HOVERED);
    EXPECT_EQ(Sounds(), std::vector<std::wstring>{L"menu_button_over"});
    Press(kSkipX, kSkipY);
    EXPECT_TRUE(panel.mCompleted) << "on the press";
    EXPECT_EQ(panel.mState, MiniGameBase::kClosing);
    EXPECT_EQ(SkipState(panel), ImageButton::STATE_DISABLED);
    EXPECT_EQ(panel.mSkipCharge, 0.0f);
    EXPECT_EQ(Wins(), 0);
    Release(kSkipX, kSkipY);
    Updates(1);
    EXPECT_EQ(Wins(), 1);
    EXPECT_FALSE(panel.mCompleted);
    UpdatesUntilClosed();
    EXPECT_EQ(Wins(), 1);

    Open(L"CE99_Broken");
    EXPECT_EQ(panel.mSkipCharge, 0.0f);
    EXPECT_EQ(SkipState(panel), ImageButton::STATE_DISABLED);
    Updates(51);
    panel.mSkipCharge = 1.0f;
    Click(kSkipX, kSkipY);
    EXPECT_FALSE(panel.mCompleted) << "disabled";
    panel.ResetSkip();
    EXPECT_EQ(SkipState(panel), ImageButton::STATE_NORMAL);
    EXPECT_EQ(panel.mSkipCharge, 0.0f);
}

// The placeholder charges over 120 s, a puzzle's over 180 s: the bar is
// full after 12,000 and 18,000 updates, and the button works from the
// update that passes 0.99.
TEST_F(MiniGameBaseTest, TheChargeFillsOverTheSkipTime)
{
    for (const wchar_t* key : {L"CE99_Broken", L"L09_ChestLock"}) {
        std::unique_ptr<MiniGameBase> game(CreateMiniGame(key, L""));
        game->Open();
        int usable = 0;
        int updates = 0;
        for (; game->mSkipCharge < 1.0f && updates < 30000; ++updates) {
            game->Update();
            if (!usable && game->mSkipCharge > 0.99f)
                usable = updates + 1;
        }
        const int full = int(game->mSkipChargeTime * 100.0f);
        EXPECT_NEAR(updates, full, full / 200) << key;
        EXPECT_NEAR(usable, full * 99 / 100, full / 200) << key;
    }
}

// The panel's help button starts the fade-in, and restarts it while the
// help shows; a press during the fade-in leaves it alone, one while it
// shows puts it away.
TEST_F(MiniGameBaseTest, TheHelpComesWithThePanelsButtonAndGoesWithAPress)
{
    MiniGameBase& panel = Open(L"L09_ChestLock");
    Updates(51);
    OverlayStage* stage = GetSceneOverlayStage();
    stage->ShowMiniGameHelp();
    EXPECT_EQ(panel.mHelpState, MiniGameBase::kHelpFadingIn);
    Updates(20);
    EXPECT_NEAR(panel.mHelpAlpha, 0.4f, 0.015f);
    Click(512, 340);
    EXPECT_EQ(panel.mHelpState, MiniGameBase::kHelpFadingIn);
    Updates(32);
    EXPECT_EQ(panel.mHelpState, MiniGameBase::kHelpShown);
    Updates(1);
    EXPECT_EQ(panel.mHelpAlpha, 1.0f);
    stage->ShowMiniGameHelp();
    EXPECT_EQ(panel.mHelpState, MiniGameBase::kHelpFadingIn);
    EXPECT_EQ(panel.mHelpTimer, 0.0f);
    Updates(60);
    Click(20, 20);
    EXPECT_EQ(panel.mHelpState, MiniGameBase::kHelpFadingOut) << "a press outside too";
    EXPECT_EQ(panel.mState, MiniGameBase::kClosing);
    Updates(60);
    EXPECT_EQ(panel.mHelpState, MiniGameBase::kHelpHidden);
}

// The help picture is made once, on the overlay's first frame, at full
// strength: its shadow is solid black although the fade has only begun,
// and a later help text does not change it.
TEST_F(MiniGameBaseTest, TheHelpPictureIsMadeOnceAtFullStrength)
{
    MiniGameBase& panel = Open(L"L09_ChestLock");
    Updates(51);
    GetSceneOverlayStage()->ShowMiniGameHelp();
    Updates(1);
    ASSERT_TRUE(panel.mHelpImage) << "made by the first draw";
    EXPECT_LT(panel.mHelpAlpha, 0.05f);
    Jorl::MemoryImage& picture = *panel.mHelpImage;
    EXPECT_EQ(picture.GetWidth(), 540);
    EXPECT_EQ(picture.GetHeight(), 154);
    const uint32_t* pixels = picture.GetPixels();
    const std::vector<uint32_t> before(pixels, pixels + 540 * 154);
    Hash(picture, "help_picture");
    int solidShadow = 0;
    int text = 0;
    for (uint32_t p : before) {
        const bool strong = p >> 24 > 200;
        solidShadow += strong && (p >> 16 & 255) < 32 && (p & 255) < 32;
        text += strong && (p >> 16 & 255) > 120 && (p & 255) > 200;
    }
    // Rendered at the fade's first alpha, the shadow would be all but clear.
    EXPECT_GT(solidShadow, 50);
    EXPECT_GT(text, 50);

    panel.SetHelpText(L"MG_DICE_HELP_TEXT");
    Updates(60);
    EXPECT_EQ(panel.mHelpImage.get(), &picture);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), picture.GetPixels()));

    // Shown over the panel: the text's colour, faded to three quarters,
    // over the overlay's blue.
    auto frame = PuzzleFrame();
    int lit = 0;
    const MiniGameBase::Area& h = panel.mHelpRect;
    for (int y = h.y; y < h.y + h.height; ++y)
        for (int x = h.x; x < h.x + h.width; ++x) {
            const uint32_t p = At(*frame, x, y);
            lit += (p >> 16 & 255) > 120 && (p >> 8 & 255) > 180 && (p & 255) > 200;
        }
    EXPECT_GT(lit, 100);
}

} // namespace
