// The sliding gears on the bench: the missing gear brought; the board
// solved by slides; slides to the wall, the selection kept or dropped, the
// same time for any distance, the mark's sound after a slide; the line
// through a save and back; the help, the skip; the slide's preview and the
// big gears turning after the win.
#include "tests/game/minigames/PuzzleBench.h"
#include "tests/game/minigames/PuzzleSolvers.h"

#include "game/minigames/MGSokoban.h"
#include "game/sprite/ExtSprite.h"

#include <algorithm>
#include <vector>

namespace {

using PuzzleTest::PuzzleBench;

int CellX(int column) { return 262 + 60 * column; }
int CellY(int row) { return 147 + 60 * row; }
constexpr int kSkipX = 512, kSkipY = 506;

using PuzzleTest::Slide;
using PuzzleTest::kSokobanSolution;

class MGSokobanTest : public PuzzleBench {
protected:
    MGSokoban& Gears() { return static_cast<MGSokoban&>(Puzzle()); }
    MGSokoban& Opened() { return Shown<MGSokoban>(L"L30_Sokoban"); }
    MGSokoban& Unlocked()
    {
        Opened();
        Bring(L"SokobanTile");
        Updates(50);
        Sounds();
        return Gears();
    }
    // Pressed on one cell, let go over another.
    void Aim(int column, int row, int toColumn, int toRow)
    {
        Move(CellX(column), CellY(row));
        Press(CellX(column), CellY(row));
        Move(CellX(toColumn), CellY(toRow));
        Release(CellX(toColumn), CellY(toRow));
    }
    int Marks()
    {
        static constexpr int columns[8] = {0, 1, 2, 3, 5, 6, 7, 8}, colours[8] = {1, 1, 2, 2, 3, 3, 4, 4};
        int held = 0;
        for (int i = 0; i < 8; ++i)
            held |= (Gears().mBoard[size_t(MGSokoban::Cell(columns[i], 4))] == colours[i]) << i;
        return held;
    }
};

TEST_F(MGSokobanTest, TheGearIsTakenByNameAndFadesIn)
{
    MGSokoban& gears = Opened();
    EXPECT_EQ(gears.GetSpecData(), L"Locked");
    EXPECT_EQ(gears.mGearSprites[size_t(MGSokoban::Cell(7, 4))]->mColor.mAlpha, 0);
    Click(CellX(1), CellY(4));
    EXPECT_EQ(Caption(), GetText(L"MG_SOKOBAN_TILE_NEEDED"));
    EXPECT_EQ(gears.mSelectedColumn, -1);
    Hold(L"GnomeTile");
    Click(CellX(1), CellY(4));
    EXPECT_EQ(Caption(), GetText(L"WRONG_INVITEM_CLICK"));
    Hold(L"SokobanTile");
    Sounds();
    Click(CellX(1), CellY(4));
    EXPECT_FALSE(gears.mLocked);
    EXPECT_TRUE(Sounds().empty()) << "no sound, nothing picked";
    EXPECT_EQ(gears.mSkipButton->mState, ImageButton::STATE_NORMAL);
    Updates(50);
    EXPECT_GE(gears.mGearSprites[size_t(MGSokoban::Cell(7, 4))]->mColor.mAlpha, 254);
    EXPECT_EQ(gears.GetSpecData(), L"");
}

// Each slide comes to rest where the solution says; a gear that reaches a
// mark of its colour sounds about 0.3 s after the release; the last slide
// wins, the big gears turn and the panel closes 3.3 s later.
TEST_F(MGSokobanTest, SolvedBySlides)
{
    MGSokoban& gears = Unlocked();
    mQuiet = true;
    int placed = 0;
    for (const Slide& s : kSokobanSolution) {
        const int dx = s.toColumn > s.fromColumn ? 1 : s.toColumn < s.fromColumn ? -1 : 0;
        const int dy = s.toRow > s.fromRow ? 1 : s.toRow < s.fromRow ? -1 : 0;
        const int before = Marks();
        const int colour = gears.mBoard[size_t(MGSokoban::Cell(s.fromColumn, s.fromRow))];
        Aim(s.fromColumn, s.fromRow, s.fromColumn + dx, s.fromRow + dy);
        ASSERT_EQ(gears.mBoard[size_t(MGSokoban::Cell(s.toColumn, s.toRow))], colour)
            << s.fromColumn << "," << s.fromRow << " to " << s.toColumn << "," << s.toRow;
        std::vector<std::wstring> sounds = Sounds();
        if (gears.mSolved) {
            EXPECT_EQ(&s, &kSokobanSolution[std::size(kSokobanSolution) - 1]) << "won by the last slide";
            EXPECT_EQ(sounds, (std::vector<std::wstring>{L"MGSokoban_Select", L"MGSokoban_Move", L"MGSokoban_Win"}));
            break;
        }
        EXPECT_EQ(sounds, (std::vector<std::wstring>{L"MGSokoban_Select", L"MGSokoban_Move"}));
        const bool newMark = (Marks() & ~before) != 0;
        Updates(29);
        EXPECT_TRUE(Sounds().empty());
        Updates(2);
        EXPECT_EQ(Sounds() == std::vector<std::wstring>{L"MGSokoban_Place"}, newMark);
        placed += newMark;
    }
    EXPECT_GT(placed, 2) << "some marks reached before the last slide";
    EXPECT_TRUE(gears.mSolved);
    EXPECT_NE(gears.mBigGears[0]->mAction, nullptr);
    Updates(320);
    EXPECT_EQ(Wins(), 0);
    Updates(20);
    EXPECT_EQ(Wins(), 1);
    // The gears stay on their marks: opened again, it does not win again.
    ReopenAndPress(CellX(4), CellY(4));
}

// Slides to the wall, the selection dropped over a gear or a wall and kept
// over a free cell off the line, the same 0.3 s for one cell and four.
TEST_F(MGSokobanTest, SlidesAndTheSelection)
{
    MGSokoban& gears = Unlocked();
    Aim(0, 4, 0, 3);
    EXPECT_EQ(gears.mSelectedColumn, -1) << "over a wall: dropped";
    EXPECT_EQ(gears.mBoard[size_t(MGSokoban::Cell(0, 4))], MGSokoban::kGreen) << "it cannot move";
    Aim(1, 4, 1, 4);
    EXPECT_EQ(gears.mSelectedColumn, -1) << "over itself: dropped";
    Aim(1, 4, 3, 2);
    EXPECT_EQ(gears.mSelectedColumn, 1) << "over a free cell off its row and column: kept";
    Sounds();
    Move(CellX(1), CellY(3));
    Release(CellX(1), CellY(3));
    EXPECT_EQ(gears.mBoard[size_t(MGSokoban::Cell(1, 0))], MGSokoban::kGreen) << "four cells, to the edge";
    EXPECT_EQ(gears.mBoard[size_t(MGSokoban::Cell(1, 4))], MGSokoban::kFree);
    ExtSprite* moved = gears.mGearSprites[size_t(MGSokoban::Cell(1, 0))];
    Updates(29);
    EXPECT_GT(moved->mY, 87.0f);
    Updates(2);
    EXPECT_FLOAT_EQ(moved->mY, 87.0f) << "0.3 s for four cells";
    Aim(2, 4, 1, 4);
    ExtSprite* one = gears.mGearSprites[size_t(MGSokoban::Cell(1, 4))];
    EXPECT_EQ(gears.mBoard[size_t(MGSokoban::Cell(1, 4))], MGSokoban::kPink) << "one cell, to the gear beyond";
    Updates(29);
    EXPECT_GT(one->mX, 113.0f + 60.0f);
    Updates(2);
    EXPECT_FLOAT_EQ(one->mX, 113.0f + 60.0f) << "0.3 s for one cell";
    Aim(3, 2, 3, 3);
    EXPECT_EQ(gears.mSelectedColumn, 3) << "a free cell picked moves nothing and stays picked";
}

// Before the pointer has moved, no cell is under it and a press picks
// nothing.
TEST_F(MGSokobanTest, NoHoverBeforeTheFirstMove)
{
    std::unique_ptr<MiniGameBase> game(CreateMiniGame(L"L30_Sokoban", L""));
    game->SetSpecData(L"");
    game->Open();
    game->MouseDown(CellX(1), CellY(4), false);
    EXPECT_EQ(static_cast<MGSokoban&>(*game).mSelectedColumn, -1);
}

TEST_F(MGSokobanTest, TheLineThroughASaveAndBack)
{
    Opened();
    SaveAndRestore();
    EXPECT_TRUE(Gears().mLocked);
    EXPECT_EQ(Gears().mSkipButton->mState, ImageButton::STATE_DISABLED);
    Scene().UnloadMiniGame(L"L30_Sokoban");

    MGSokoban& gears = Unlocked();
    Aim(1, 4, 1, 3);
    EXPECT_EQ(gears.GetSpecData(), L"");
    SaveAndRestore();
    MGSokoban& restored = Gears();
    EXPECT_FALSE(restored.mLocked);
    EXPECT_EQ(restored.mBoard[size_t(MGSokoban::Cell(1, 4))], MGSokoban::kGreen) << "the board starts again";
    EXPECT_EQ(restored.mGearSprites[size_t(MGSokoban::Cell(7, 4))]->mColor.mAlpha, 255);
    EXPECT_EQ(restored.mSkipButton->mState, ImageButton::STATE_NORMAL);
}

// The skip waits for the gear; then the marks count as held where the
// gears stand, the big gears turn and the panel closes.
TEST_F(MGSokobanTest, HelpAndSkip)
{
    MGSokoban& gears = Opened();
    EXPECT_EQ(gears.mHelpText, GetText(L"MG_SOKOBAN_HELP_TEXT"));
    EXPECT_EQ(gears.mHelpRect.x, 242);
    EXPECT_EQ(gears.mHelpRect.y, 195);
    gears.mSkipCharge = 1.0f;
    Click(kSkipX, kSkipY);
    EXPECT_TRUE(gears.mLocked);
    EXPECT_FALSE(gears.mSolved);

    Hold(L"SokobanTile");
    Click(512, 300);
    gears.mSkipCharge = 1.0f;
    Move(kSkipX, kSkipY);
    Sounds();
    Click(kSkipX, kSkipY);
    EXPECT_TRUE(gears.mSolved);
    EXPECT_EQ(Sounds(), std::vector<std::wstring>{L"MGSokoban_Win"});
    EXPECT_EQ(gears.mGearSprites[size_t(MGSokoban::Cell(0, 4))]->mX, 113.0f) << "the gears stay";
    Updates(340);
    EXPECT_EQ(Wins(), 1);
}

// The picked gear's copies shrink along its way; after the win the big
// gears turn.
TEST_F(MGSokobanTest, ThePreviewAndTheTurningGears)
{
    MGSokoban& gears = Unlocked();
    Move(CellX(1), CellY(4));
    Press(CellX(1), CellY(4));
    auto before = PuzzleFrame();
    Move(CellX(1), CellY(2));
    auto preview = PuzzleFrame();
    for (int row = 0; row < 4; ++row)
        EXPECT_NE(At(*preview, CellX(1), CellY(row) + 12), At(*before, CellX(1), CellY(row) + 12)) << row;
    EXPECT_EQ(At(*preview, CellX(1), CellY(0) + 16), At(*before, CellX(1), CellY(0) + 16))
        << "the copy at the end is 28 pixels wide";
    EXPECT_EQ(Hash(*preview, "sokoban_preview"), 8489504115775818867u);
    Release(CellX(1), CellY(2));

    gears.Skip();
    Updates(2);
    auto turning = PuzzleFrame();
    Updates(25);
    auto turned = PuzzleFrame();
    EXPECT_NE(At(*turning, 119 + 82 + 40, 30 + 178), At(*turned, 119 + 82 + 40, 30 + 178)) << "the big gear turns";
    EXPECT_EQ(Hash(*turned, "sokoban_gears_turning"), 11111265787098118631u);
}

} // namespace
