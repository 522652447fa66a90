// The camera's close-up on the bench: the rotater taken and the negative
// given in one press, once even when the negative is already held, another
// item refused by the scene, a skip bar that never skips, an empty saved
// line, and the frame.
#include "tests/game/minigames/PuzzleBench.h"

#include "game/minigames/MGCamera.h"

#include <algorithm>

namespace {

using PuzzleTest::PuzzleBench;

class MGCameraTest : public PuzzleBench {
protected:
    MGCamera& Opened() { return Shown<MGCamera>(L"L14_Camera"); }
};

TEST_F(MGCameraTest, TheRotaterGivesTheNegativeAndCompletesInThatPress)
{
    MGCamera& camera = Opened();
    Click(512, 300);
    EXPECT_FALSE(camera.mCompleted) << "nothing held";
    EXPECT_EQ(Caption(), L"") << "no text of its own";
    Hold(L"PhotoPlate");
    Click(512, 300);
    EXPECT_FALSE(camera.mCompleted);
    EXPECT_EQ(Caption(), GetText(L"WRONG_INVITEM_CLICK")) << "the scene's answer";
    UpdatesUndrawn(200);
    Sounds();

    Hold(L"PhotoRotater");
    Click(512, 300);
    EXPECT_TRUE(camera.mCompleted);
    EXPECT_EQ(camera.mState, MiniGameBase::kClosing);
    EXPECT_EQ(Held(), L"-");
    EXPECT_EQ(Items().find(L"PhotoRotater"), std::wstring::npos) << "its last piece used";
    EXPECT_NE(Items().find(L"Negative_1:1"), std::wstring::npos);
    const std::vector<std::wstring> sounds = Sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), L"invitem_fly"), 1);
    Updates(1);
    EXPECT_EQ(Wins(), 1);
    UpdatesUntilClosed();
    EXPECT_EQ(Wins(), 1);
    EXPECT_EQ(camera.GetSpecData(), L"");
}

TEST_F(MGCameraTest, TheNegativeIsGivenOnceAndAPressOutsideCountsToo)
{
    Opened();
    Hold(L"Negative_1");
    Scene().ReturnCursorItem(0, 0, false);
    UpdatesUndrawn(200);
    ASSERT_NE(Items().find(L"Negative_1:1"), std::wstring::npos);
    Hold(L"PhotoRotater");
    // Outside the play rectangle: the panel starts closing and the press
    // still uses the rotater.
    Click(60, 640);
    EXPECT_TRUE(Puzzle().mCompleted);
    EXPECT_NE(Items().find(L"Negative_1:1"), std::wstring::npos) << "no second piece";
    Updates(1);
    EXPECT_EQ(Wins(), 1);
}

TEST_F(MGCameraTest, TheSkipBarChargesButNeverSkips)
{
    MGCamera& camera = Opened();
    camera.mSkipCharge = 1;
    const auto& skip = *camera.mSkipButton;
    EXPECT_EQ(skip.mState, ImageButton::STATE_DISABLED);
    const int sx = 112 + 400 - 222 + 100, sy = 24 + 600 - 15 + 7;
    Move(sx, sy);
    Click(sx, sy);
    EXPECT_FALSE(camera.mCompleted);
    EXPECT_EQ(camera.mState, MiniGameBase::kOpen);
    // Closed and opened again, it stays disabled.
    Click(20, 20);
    UpdatesUntilClosed();
    Scene().OpenMiniGame(L"L14_Camera", L"BenchWon");
    EXPECT_EQ(camera.mSkipButton->mState, ImageButton::STATE_DISABLED);
    camera.SetSpecData(L"anything");
    EXPECT_EQ(camera.GetSpecData(), L"");
}

TEST_F(MGCameraTest, TheFrameAndTheHelp)
{
    MGCamera& camera = Opened();
    auto frame = PuzzleFrame();
    // The picture's corner on the play rectangle's, the scene dimmed round.
    EXPECT_TRUE(SceneTest::ColourNear(At(*frame, 120, 40), 0xFF3A2E26)) << "the picture's top";
    EXPECT_TRUE(SceneTest::ColourNear(At(*frame, 20, 700), 0xFF262626)) << "the dimmed scene";
    EXPECT_EQ(Hash(*frame, "camera"), 12403139659251082678u);
    GetSceneOverlayStage()->ShowMiniGameHelp();
    Updates(60);
    auto help = PuzzleFrame();
    EXPECT_EQ(Hash(*help, "camera_help"), 4788649231289351141u);
    // Without its picture only the dimmed scene and the frame show.
    camera.mImgBack.reset();
    camera.mHelpState = MiniGameBase::kHelpHidden;
    auto bare = PuzzleFrame();
    EXPECT_TRUE(SceneTest::ColourNear(At(*bare, 400, 300), 0xFF262626));
}

} // namespace
