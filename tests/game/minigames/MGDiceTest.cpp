// The dice on the cloister's plate on the bench: the missing die, the steps
// of a carried die by their thresholds, the groups swapped by the shared
// solver and played as drags, the flashes, the plate sliding away and the
// plate given, a release after the flash that must not win again, the
// saved lines through a save file, refused restored lines, the skip, and
// the frames.
#include "tests/game/minigames/PuzzleBench.h"
#include "tests/game/minigames/PuzzleSolvers.h"

#include "game/minigames/MGDice.h"
#include "game/minigames/PuzzleHelpers.h"

#include <algorithm>
#include <vector>

namespace {

using PuzzleTest::PuzzleBench;

using namespace PuzzleTest::Dice;

class MGDiceTest : public PuzzleBench {
protected:
    MGDice& Opened() { return Shown<MGDice>(L"L06_Dice"); }
    MGDice& Placed()
    {
        MGDice& dice = Opened();
        Bring(L"L10_Dice");
        Mine();
        return dice;
    }
    // Pressed on the first cell, moved through the middles of the others,
    // let go on the last: no draw between.
    void Carry(const Path& path)
    {
        Scene().MouseDown(CentreX(Column(path[0])), CentreY(Row(path[0])), false);
        for (size_t i = 1; i < path.size(); ++i)
            Scene().MouseMove(CentreX(Column(path[i])), CentreY(Row(path[i])));
        const int last = path.back();
        Scene().MouseUp(CentreX(Column(last)), CentreY(Row(last)));
    }
    std::vector<std::wstring> Mine()
    {
        std::vector<std::wstring> sounds = Sounds();
        std::erase_if(sounds, [](const std::wstring& s) { return s.rfind(L"MGDice_", 0) != 0; });
        return sounds;
    }
};

const std::wstring kPlacedLine = L"15 13 14 11 12 0 0 0 0 1 2 3 4 5";
const std::wstring kGoalLine = L"5 3 4 1 2 0 0 0 0 11 12 13 14 15";

TEST_F(MGDiceTest, TheMissingDieComesOnlyWithItsItem)
{
    MGDice& dice = Opened();
    EXPECT_EQ(dice.GetSpecData(), L"Locked");
    EXPECT_EQ(dice.mSkipButton->mState, ImageButton::STATE_DISABLED);
    Move(CentreX(2), CentreY(1));
    EXPECT_EQ(Cursor(), CURSOR_HAND);
    Carry({2 * 3 + 1, 3 * 3 + 1});
    EXPECT_EQ(Caption(), GetText(L"MG_DICE_DIE_NEEDED"));
    EXPECT_EQ(dice.At(2, 1), 12) << "nothing moves";
    EXPECT_EQ(dice.At(3, 1), 0);
    Hold(L"PuzzleTiles");
    Click(512, 300);
    EXPECT_TRUE(dice.mDieMissing);
    EXPECT_EQ(Held(), L"-");
    EXPECT_TRUE(Mine().empty());

    dice.mSkipCharge = 0.5f;
    Hold(L"L10_Dice");
    // Anywhere, even outside the board.
    Click(60, 40);
    EXPECT_FALSE(dice.mDieMissing);
    EXPECT_EQ(Held(), L"-");
    EXPECT_EQ(Items().find(L"L10_Dice"), std::wstring::npos);
    EXPECT_EQ(Mine(), std::vector<std::wstring>{L"MGDice_DieFixed"});
    EXPECT_EQ(dice.mSkipButton->mState, ImageButton::STATE_NORMAL);
    EXPECT_EQ(dice.mSkipCharge, 0.0f);
    EXPECT_EQ(dice.GetSpecData(), kPlacedLine);
    EXPECT_EQ(dice.At(8, 2), 5);
}

TEST_F(MGDiceTest, ACarriedDieStepsPastHalfACellIntoFreeNeighboursOnly)
{
    MGDice& dice = Placed();
    // The green 12 in the middle of the corridor: free to the left, the
    // right and above, a hole below.
    const std::wstring middle = L"15 13 14 11 0 0 0 12 0 1 2 3 4 5";
    struct Case {
        const char* what;
        int dx, dy, column, row;
    };
    for (const Case& c : std::vector<Case>{{"29 across", 29, 0, 4, 1},
                                           {"30 across", 30, 0, 5, 1},
                                           {"30 back", -30, 0, 3, 1},
                                           {"28 up", 0, -28, 4, 1},
                                           {"29 up", 0, -29, 4, 0},
                                           {"down into the hole", 0, 40, 4, 1},
                                           {"a tie goes across", 30, -30, 5, 1},
                                           {"more up than across", 20, -29, 4, 0},
                                           {"down blocked: across", 31, 31, 5, 1}}) {
        dice.SetSpecData(middle);
        Scene().MouseDown(CentreX(4), CentreY(1), false);
        EXPECT_EQ(dice.mHeldValue, 12) << c.what;
        Scene().MouseMove(CentreX(4) + c.dx, CentreY(1) + c.dy);
        EXPECT_EQ(dice.mHeldColumn, c.column) << c.what;
        EXPECT_EQ(dice.mHeldRow, c.row) << c.what;
        Scene().MouseUp(CentreX(4) + c.dx, CentreY(1) + c.dy);
        EXPECT_EQ(dice.At(c.column, c.row), 12) << c.what;
        EXPECT_EQ(Mine(), std::vector<std::wstring>{L"MGDice_DieFixed"}) << c.what;
    }
    // Dice and holes block: the 12 at its start has dice left and above.
    dice.SetSpecData(kPlacedLine);
    for (auto [dx, dy] : std::vector<std::pair<int, int>>{{-40, 0}, {0, -40}, {0, 40}, {-40, -41}}) {
        Scene().MouseDown(CentreX(2), CentreY(1), false);
        Scene().MouseMove(CentreX(2) + dx, CentreY(1) + dy);
        EXPECT_EQ(dice.mHeldColumn, 2) << dx << "," << dy;
        EXPECT_EQ(dice.mHeldRow, 1) << dx << "," << dy;
        Scene().MouseUp(CentreX(2) + dx, CentreY(1) + dy);
    }
    // A die goes any number of cells in one drag, one per crossing; presses
    // on holes and free cells carry nothing.
    Carry({2 * 3 + 1, 3 * 3 + 1, 4 * 3 + 1, 4 * 3 + 0});
    EXPECT_EQ(dice.At(4, 0), 12);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{CentreX(3), CentreY(0)}, {CentreX(5), CentreY(1)}, {100, 100}}) {
        Scene().MouseDown(x, y, false);
        EXPECT_EQ(dice.mHeldValue, -1);
        Scene().MouseUp(x, y);
    }
    EXPECT_EQ(dice.GetSpecData(), L"15 13 14 11 0 0 12 0 0 1 2 3 4 5");
}

TEST_F(MGDiceTest, TheGroupsSwappedByDragsFlashSlideAndGiveThePlateOnce)
{
    MGDice& dice = Placed();
    const std::vector<Path> drags = Solver(dice.mBoard).Solve();
    ASSERT_FALSE(drags.empty());
    for (size_t i = 0; i < drags.size(); ++i) {
        ASSERT_LT(dice.mFlashAll, 0.0f) << "solved early, at drag " << i;
        Carry(drags[i]);
        ASSERT_EQ(dice.mBoard[size_t(drags[i].back())] > 0, true) << "drag " << i << " went nowhere";
    }
    EXPECT_EQ(dice.GetSpecData(), kGoalLine);
    std::vector<std::wstring> sounds = Mine();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), L"MGDice_HalfWin"), 1) << "the red group first";
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), L"MGDice_Win"), 1);
    EXPECT_EQ(sounds.back(), L"MGDice_Win") << "both home: no half win";
    EXPECT_EQ(dice.mFlashAll, 0.01f);

    // During the flash no die is picked up.
    UpdatesUndrawn(50);
    Scene().MouseDown(CentreX(2), CentreY(1), false);
    EXPECT_EQ(dice.mHeldValue, -1);
    Scene().MouseUp(CentreX(2), CentreY(1));
    UpdatesUndrawn(50);
    ASSERT_LT(dice.mFlashAll, 0.0f);
    ASSERT_GT(dice.mPlateProgress, 0.0f);
    // Before a third of the way a press does nothing.
    Click(512, 300);
    EXPECT_FALSE(dice.mCompleted);
    EXPECT_FALSE(dice.mPlateReady);
    UpdatesUndrawn(70);
    EXPECT_TRUE(dice.mPlateReady);
    EXPECT_EQ(dice.GetSpecData(), L"Opened");
    Move(512, 300);
    EXPECT_EQ(Cursor(), CURSOR_HAND);
    Sounds();
    Click(512, 300);
    EXPECT_TRUE(dice.mCompleted);
    EXPECT_EQ(Held(), L"-");
    EXPECT_NE(Items().find(L"PhotoPlate:1"), std::wstring::npos);
    sounds = Sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), L"invitem_fly"), 1);
    Updates(1);
    EXPECT_EQ(Wins(), 1);
    // The plate stays down: opened again, a press gives nothing more.
    ReopenAndPress(512, 300);

    Scene().UnloadMiniGame(L"L06_Dice");
    EXPECT_EQ(mUnloaded, (std::vector<std::wstring>{L"MGDice_DieFixed", L"MGDice_HalfWin", L"MGDice_Win"}));
}

TEST_F(MGDiceTest, AReleaseAfterTheFlashDoesNotWinAgain)
{
    // Once a release between the flash's end and the plate's third ran the
    // win again: its sound twice and the plate back at the top.
    MGDice& dice = Placed();
    dice.SetSpecData(kGoalLine);
    Click(100, 100);
    EXPECT_EQ(Mine(), std::vector<std::wstring>{L"MGDice_Win"}) << "a release with no die finds the win";
    UpdatesUndrawn(110);
    ASSERT_LT(dice.mFlashAll, 0.0f);
    const float progress = dice.mPlateProgress;
    ASSERT_GT(progress, 0.0f);
    ASSERT_FALSE(dice.mPlateReady);
    Click(100, 100);
    Click(CentreX(2), CentreY(1));
    EXPECT_TRUE(Mine().empty());
    EXPECT_EQ(dice.mFlashAll, -1.0f);
    UpdatesUndrawn(1);
    EXPECT_GT(dice.mPlateProgress, progress) << "slides on";
}

TEST_F(MGDiceTest, HalfWinsOnlyForTheDroppedDiesGroup)
{
    MGDice& dice = Placed();
    // The red group home but the 2 one cell out; the green all but the 12.
    dice.SetSpecData(L"5 3 4 1 0 2 0 0 12 11 0 13 14 15");
    Carry({3 * 3 + 1, 2 * 3 + 1});
    EXPECT_EQ(Mine(), (std::vector<std::wstring>{L"MGDice_DieFixed", L"MGDice_HalfWin"}));
    EXPECT_EQ(dice.mFlashRed, 0.01f);
    // A green die dropped elsewhere: the red group is home but was not moved.
    dice.SetSpecData(L"5 3 4 1 2 0 0 12 0 11 0 13 14 15");
    dice.mFlashRed = -1;
    Carry({4 * 3 + 1, 5 * 3 + 1});
    EXPECT_EQ(Mine(), std::vector<std::wstring>{L"MGDice_DieFixed"});
    Carry({5 * 3 + 1, 6 * 3 + 1});
    EXPECT_EQ(Mine(), (std::vector<std::wstring>{L"MGDice_DieFixed", L"MGDice_Win"}));
    EXPECT_LT(dice.mFlashGreen, 0.0f);
}

TEST_F(MGDiceTest, TheSkipSetsTheDiceHomeAndTheEndingIsThePlayers)
{
    MGDice& dice = Placed();
    dice.mSkipCharge = 0.995f;
    const auto& skip = *dice.mSkipButton;
    const int sx = int(skip.mX) + 100, sy = int(skip.mY) + 7;
    Move(sx, sy);
    Scene().MouseDown(sx, sy, false);
    EXPECT_EQ(dice.GetSpecData(), kGoalLine);
    EXPECT_FALSE(dice.mCompleted);
    EXPECT_TRUE(Mine().empty());
    Scene().MouseUp(sx, sy);
    EXPECT_EQ(Mine(), std::vector<std::wstring>{L"MGDice_Win"});
    UpdatesUndrawn(170);
    EXPECT_TRUE(dice.mPlateReady);
    Click(512, 300);
    Updates(1);
    EXPECT_EQ(Wins(), 1);
}

TEST_F(MGDiceTest, EachStageComesBackFromTheSaveFile)
{
    Opened();
    SaveAndRestore();
    Updates(50);
    auto* dice = &static_cast<MGDice&>(Puzzle());
    EXPECT_EQ(dice->GetSpecData(), L"Locked");
    EXPECT_TRUE(dice->mDieMissing);
    Hold(L"L10_Dice");
    Click(512, 300);
    Carry({2 * 3 + 1, 3 * 3 + 1, 4 * 3 + 1});
    const std::wstring line = L"15 13 14 11 0 0 0 12 0 1 2 3 4 5";
    EXPECT_EQ(dice->GetSpecData(), line);
    SaveAndRestore();
    Updates(50);
    dice = &static_cast<MGDice&>(Puzzle());
    EXPECT_EQ(dice->GetSpecData(), line);
    EXPECT_EQ(dice->mSkipButton->mState, ImageButton::STATE_NORMAL);
    dice->SetSpecData(kGoalLine);
    Click(100, 100);
    UpdatesUndrawn(200);
    ASSERT_EQ(dice->GetSpecData(), L"Opened");
    SaveAndRestore();
    Updates(50);
    dice = &static_cast<MGDice&>(Puzzle());
    EXPECT_EQ(dice->GetSpecData(), L"Opened");
    EXPECT_EQ(dice->mPlateY, 555.0f);
    EXPECT_EQ(dice->mSkipButton->mState, ImageButton::STATE_DISABLED);
    // The restored frame: the plate gone behind the table's edge.
    auto frame = PuzzleFrame();
    EXPECT_EQ(Hash(*frame, "dice_opened_restored"), 6965627275795467239u);
    Click(512, 300);
    Updates(1);
    EXPECT_EQ(Wins(), 1);
    EXPECT_NE(Items().find(L"PhotoPlate"), std::wstring::npos);
}

// The game saved while a die is carried (the window closed with the button
// down) keeps all ten dice: the carried one in the cell it has reached,
// where letting go would put it. A second button pressed meanwhile picks
// no other die (the carried one would be lost), and a skip takes the
// carried die home with the others.
TEST_F(MGDiceTest, ACarriedDieIsSavedWhereItIsAndNeverLost)
{
    MGDice& dice = Placed();
    Press(CentreX(2), CentreY(1));
    Move(CentreX(3), CentreY(1));
    ASSERT_EQ(dice.mHeldValue, 12);
    const std::wstring line = L"15 13 14 11 0 12 0 0 0 1 2 3 4 5";
    EXPECT_EQ(dice.GetSpecData(), line);
    // The other button on the 13, the pointer not moved.
    Scene().MouseDown(CentreX(1), CentreY(1), true);
    EXPECT_EQ(dice.mHeldValue, 12);
    EXPECT_EQ(dice.At(1, 1), 13);
    EXPECT_EQ(dice.GetSpecData(), line);

    SaveAndRestore();
    Updates(50);
    auto* restored = &static_cast<MGDice&>(Puzzle());
    EXPECT_EQ(restored->GetSpecData(), line);
    EXPECT_EQ(restored->mHeldValue, -1);

    Press(CentreX(3), CentreY(1));
    Move(CentreX(4), CentreY(1));
    ASSERT_EQ(restored->mHeldValue, 12);
    restored->Skip();
    EXPECT_EQ(restored->GetSpecData(), kGoalLine);
    Mine();
    Release(CentreX(4), CentreY(1));
    EXPECT_EQ(restored->GetSpecData(), kGoalLine);
    EXPECT_EQ(Mine(), std::vector<std::wstring>{L"MGDice_Win"});
}

// A line it could not have written (a die that is none, one die many
// times, a line of more numbers such as another puzzle's) keeps the start;
// it was saved after the die went in, so the die is in its place.
TEST_F(MGDiceTest, ARestoredLineItCouldNotHaveWrittenKeepsTheStartWithTheDie)
{
    for (const wchar_t* line :
         {L"15 13 14 11 12 0 0 0 0 1 2 3 4 6", L"15 13 14 11 12 0 0 0 0 1 2 3 4 -1",
          L"16 13 14 11 12 0 0 0 0 1 2 3 4 5", L"10 13 14 11 12 0 0 0 0 1 2 3 4 5", L"15 13 14 11 12 0 0 0 0 1 2 3 4",
          L"1 1 1 1 1 1 1 1 1 1 1 1 1 1", L"15 13 14 11 12 0 0 0 0 1 2 3 5 4 4",
          L"0 1 2 3 4 0 1 2 3 4 0 1 2 3 4 0 1 2 3 4 0 1 2 3 4 ", L"opened", L"Locked 3", L""}) {
        MGDice dice(L"L06_Dice", L"");
        dice.SetSpecData(line);
        EXPECT_EQ(dice.GetSpecData(), kPlacedLine) << std::wstring(line).size();
        EXPECT_FALSE(dice.mDieMissing);
        EXPECT_EQ(dice.mSkipButton->mState, ImageButton::STATE_NORMAL);
    }
    MGDice dice(L"L06_Dice", L"");
    dice.SetSpecData(L"5\t3 4 1 2 0 0 0 0 11 12 13 14 15 ");
    EXPECT_EQ(dice.GetSpecData(), kGoalLine);
    MGDice locked(L"L06_Dice", L"");
    locked.SetSpecData(L"Locked");
    EXPECT_TRUE(locked.mDieMissing);
    EXPECT_EQ(locked.mSkipButton->mState, ImageButton::STATE_DISABLED);
}

TEST_F(MGDiceTest, FramesPlayingCarriedAndTheMissingPicturesLeftOut)
{
    MGDice& dice = Opened();
    auto locked = PuzzleFrame();
    // The 5's cell is bare while the die is missing.
    const uint32_t bare = At(*locked, CentreX(8) - 20, CentreY(2) - 20);
    EXPECT_EQ(Hash(*locked, "dice_locked"), 16245927105253336742u);
    Hold(L"L10_Dice");
    Click(512, 300);
    GetSceneOverlayStage()->ShowMiniGameHelp();
    Updates(60);
    auto help = PuzzleFrame();
    EXPECT_EQ(Hash(*help, "dice_help"), 6208618416871291628u);
    Click(512, 300);
    Updates(60);

    // The 12 carried 20 pixels to the right, tinted blue.
    Press(CentreX(2), CentreY(1));
    Move(CentreX(2) + 20, CentreY(1));
    auto carried = PuzzleFrame();
    EXPECT_NE(At(*carried, CentreX(8) - 20, CentreY(2) - 20), bare) << "the 5 is there";
    // Its green tinted by (128, 128, 255).
    EXPECT_TRUE(SceneTest::ColourNear(At(*carried, CentreX(2), CentreY(1) - 20), 0xFF163D31));
    EXPECT_TRUE(SceneTest::ColourNear(At(*carried, CentreX(1), CentreY(1) - 20), 0xFF2B7F35)) << "the 13 untinted";
    EXPECT_EQ(Hash(*carried, "dice_carried"), 16254968475339063369u);
    Release(CentreX(2) + 20, CentreY(1));

    // Won: the plate half way down, the dice riding on it.
    dice.SetSpecData(kGoalLine);
    Click(100, 100);
    UpdatesUndrawn(100 + 100);
    ASSERT_GT(dice.mPlateY, 135.0f + 150.0f);
    auto sliding = PuzzleFrame();
    const int plateTop = 25 + int(dice.mPlateY);
    EXPECT_TRUE(SceneTest::ColourNear(At(*sliding, 210, plateTop + 150), 0xFF71614D)) << "the plate, lower";
    EXPECT_FALSE(SceneTest::ColourNear(At(*sliding, 210, 25 + 135 + 150), 0xFF71614D)) << "where it stood";
    EXPECT_EQ(Hash(*sliding, "dice_sliding"), 1241241358641338083u);

    // Pictures that failed to load are left out.
    dice.mDieImages[5].reset();
    dice.mStarRed.reset();
    dice.mAddGreen.reset();
    dice.mCover.reset();
    auto without = PuzzleFrame();
    EXPECT_EQ(Hash(*without, "dice_without"), 15539174296757594852u);
}

} // namespace
