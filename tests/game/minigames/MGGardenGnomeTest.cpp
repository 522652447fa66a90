// The garden gnome's tiles on the bench: the missing tile brought, the
// grid solved by turns a search finds, the gem taken once the panels have
// opened; the hover radius, presses on the rim and during a slide, eight
// turns that restore the grid; the line through a save and back; the help
// and the skip; a ring drawn mid-turn.
#include "tests/game/minigames/PuzzleBench.h"
#include "tests/game/minigames/PuzzleSolvers.h"

#include "game/minigames/MGGardenGnome.h"
#include "game/sprite/ExtSprite.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

using PuzzleTest::PuzzleBench;
using PuzzleTest::GardenGnome::Kinds;

// A tile's centre on the canvas.
int TileX(int column) { return 81 + MGGardenGnome::CentreX(column); }
int TileY(int row) { return 50 + MGGardenGnome::CentreY(row); }
constexpr int kSkipX = 512, kSkipY = 596;
constexpr const wchar_t kStartLine[] =
    L"1 1 1 3 3 3 1 4 2 2 3 3 1 3 1 1 1 3 2 3 1 4 4 3 2 2 2 4 4 4 2 2 2 4 4 4 ";

class MGGardenGnomeTest : public PuzzleBench {
protected:
    MGGardenGnome& Gnome() { return static_cast<MGGardenGnome&>(Puzzle()); }
    MGGardenGnome& Opened() { return Shown<MGGardenGnome>(L"L19_GardenGnome"); }
    MGGardenGnome& Unlocked()
    {
        Opened();
        Bring(L"GnomeTile");
        Sounds();
        return Gnome();
    }
    // Over the pivot, a press, and the slide run out.
    void Turn(int column, int row)
    {
        Move(TileX(column), TileY(row));
        Click(TileX(column), TileY(row));
        Updates(35);
    }
    Kinds KindsNow()
    {
        Kinds kinds{};
        for (int i = 0; i < MGGardenGnome::kTiles; ++i)
            kinds[size_t(i)] = Gnome().mTiles[size_t(i)]->kind;
        return kinds;
    }
};

TEST_F(MGGardenGnomeTest, TheTileIsTakenByNameAndNothingElse)
{
    MGGardenGnome& gnome = Opened();
    EXPECT_EQ(gnome.mSkipButton->mState, ImageButton::STATE_DISABLED);
    EXPECT_EQ(gnome.GetSpecData(), L"Locked");
    Click(TileX(2), TileY(2));
    EXPECT_EQ(Caption(), GetText(L"MG_GARDEN_GNOME_TILE_NEEDED"));
    EXPECT_EQ(Cursor(), CURSOR_HAND) << "the hand all over while locked";

    Hold(L"Grave_Gem");
    Click(TileX(2), TileY(2));
    EXPECT_EQ(Caption(), GetText(L"WRONG_INVITEM_CLICK")) << "the scene's answer follows";
    EXPECT_TRUE(gnome.mLocked);

    Hold(L"GnomeTile");
    Sounds();
    Click(TileX(2), TileY(2));
    EXPECT_FALSE(gnome.mLocked);
    EXPECT_EQ(Held(), L"-");
    EXPECT_EQ(gnome.mSkipButton->mState, ImageButton::STATE_NORMAL);
    EXPECT_TRUE(Sounds().empty()) << "no sound, and the unlocking press turns nothing";
    EXPECT_EQ(gnome.GetSpecData(), kStartLine);
}

// The search's turns played on the board; the grid is solved while its
// last tiles still slide, glows on the next update, opens a second later,
// and one press takes the gem.
TEST_F(MGGardenGnomeTest, SolvedByTurnsThenTheGemTaken)
{
    MGGardenGnome& gnome = Unlocked();
    mQuiet = true;
    const auto turns = PuzzleTest::GardenGnome::Solve(KindsNow());
    ASSERT_FALSE(turns.empty());
    for (size_t i = 0; i < turns.size(); ++i) {
        Move(TileX(turns[i].first), TileY(turns[i].second));
        Click(TileX(turns[i].first), TileY(turns[i].second));
        EXPECT_EQ(Sounds(), std::vector<std::wstring>{L"MGGardenGnome_TileMove"});
        if (i + 1 < turns.size())
            Updates(35);
    }
    EXPECT_TRUE(gnome.IsSolved()) << "counted where the array has the tiles";
    EXPECT_GE(gnome.mTiles[size_t(turns.back().first * 6 + turns.back().second - 1)]->targetColumn, 0)
        << "still sliding";
    EXPECT_LT(gnome.mWinTime, 0);
    Updates(1);
    EXPECT_EQ(Sounds(), std::vector<std::wstring>{L"MGGardenGnome_Win"});
    EXPECT_EQ(gnome.mSkipButton->mState, ImageButton::STATE_DISABLED);
    Click(TileX(2), TileY(2));
    EXPECT_TRUE(Sounds().empty()) << "presses during the glow do nothing";
    Updates(98);
    EXPECT_FALSE(gnome.mOpened);
    Updates(2);
    EXPECT_TRUE(gnome.mOpened);
    EXPECT_EQ(Sounds(), std::vector<std::wstring>{L"MGGardenGnome_Panels"});
    EXPECT_EQ(gnome.GetSpecData(), L"Opened");
    Updates(310);
    EXPECT_FLOAT_EQ(gnome.mTopPanel->mY, -306);
    EXPECT_FLOAT_EQ(gnome.mBottomPanel->mY, 575);
    EXPECT_EQ(gnome.mRightLock->mColor.mAlpha, 0);
    EXPECT_EQ(Wins(), 0);

    Click(512, 350);
    EXPECT_TRUE(gnome.mCompleted);
    Updates(200);
    EXPECT_EQ(Items(), L"Grave_Gem:1");
    EXPECT_EQ(Held(), L"-");
    UpdatesUntilClosed();
    EXPECT_EQ(Wins(), 1);
    // The panels stay open: opened again, a press gives nothing more.
    ReopenAndPress(512, 350);
}

// The hover needs the pointer closer than 35 with 1 added under the root;
// the rim only plays its sound.
TEST_F(MGGardenGnomeTest, HoverRadiusAndTheRim)
{
    MGGardenGnome& gnome = Unlocked();
    const struct {
        int dx, dy;
        bool hovered;
    } cases[] = {{0, 0, true}, {34, 0, true}, {35, 0, false}, {30, 17, true}, {30, 18, false}, {0, -34, true}};
    for (const auto& c : cases) {
        Move(TileX(2) + c.dx, TileY(2) + c.dy);
        EXPECT_EQ(gnome.mHoverColumn == 2 && gnome.mHoverRow == 2, c.hovered) << c.dx << "," << c.dy;
        EXPECT_EQ(gnome.mTiles[2 * 6 + 2]->hovered, c.hovered) << c.dx << "," << c.dy;
    }
    const Kinds before = KindsNow();
    for (const auto& [column, row] : {std::pair{0, 0}, {5, 2}, {3, 5}, {0, 4}}) {
        Move(TileX(column), TileY(row));
        EXPECT_TRUE(gnome.mNearRim);
        EXPECT_EQ(gnome.mHoverColumn, -1);
        Click(TileX(column), TileY(row));
        EXPECT_EQ(Sounds(), std::vector<std::wstring>{L"MGGardenGnome_FailClick"}) << column << "," << row;
    }
    EXPECT_EQ(KindsNow(), before);
}

// One turn moves the eight tiles of the ring one place on each; a press
// while they slide turns nothing until the pointer moves again; eight
// turns give the grid back.
TEST_F(MGGardenGnomeTest, ARingTurnsAndEightTurnsRestore)
{
    MGGardenGnome& gnome = Unlocked();
    mQuiet = true;
    std::array<MGGardenGnome::Tile*, MGGardenGnome::kTiles> before{};
    for (int i = 0; i < MGGardenGnome::kTiles; ++i)
        before[size_t(i)] = gnome.mTiles[size_t(i)].get();
    Move(TileX(3), TileY(2));
    Click(TileX(3), TileY(2));
    int moved = 0;
    for (int i = 0; i < MGGardenGnome::kTiles; ++i)
        moved += gnome.mTiles[size_t(i)].get() != before[size_t(i)];
    EXPECT_EQ(moved, 8);
    EXPECT_EQ(gnome.mTiles[4 * 6 + 1].get(), before[3 * 6 + 1]) << "the top row moves right";
    EXPECT_EQ(gnome.mTiles[4 * 6 + 3].get(), before[4 * 6 + 2]) << "the right column moves down";
    EXPECT_EQ(gnome.mTiles[2 * 6 + 3].get(), before[3 * 6 + 3]) << "the bottom row moves left";
    EXPECT_EQ(gnome.mTiles[2 * 6 + 1].get(), before[2 * 6 + 2]) << "the left column moves up";
    EXPECT_EQ(gnome.mTiles[4 * 6 + 1]->targetColumn, 4);
    EXPECT_EQ(gnome.mTiles[4 * 6 + 1]->column, 3) << "the slide starts where it stood";
    Sounds();

    Click(TileX(3), TileY(2));
    EXPECT_TRUE(Sounds().empty()) << "a press during the slide turns nothing";
    EXPECT_EQ(gnome.mHoverColumn, -1);
    Updates(34);
    EXPECT_EQ(gnome.mTiles[4 * 6 + 1]->column, 4) << "about 34 updates a slide";
    EXPECT_EQ(gnome.mTiles[4 * 6 + 1]->targetColumn, -1);
    for (int i = 1; i < 8; ++i)
        Turn(3, 2);
    EXPECT_EQ(gnome.GetSpecData(), kStartLine);
}

TEST_F(MGGardenGnomeTest, TheLineThroughASaveAndBack)
{
    struct Case {
        const char* what;
        const wchar_t* line; // written into the puzzle before the save
        std::wstring back;
    };
    std::wstring midSolve = kStartLine;
    midSolve.replace(0, 5, L"4 2 3");
    const Case cases[] = {
        {"mid-solve", midSolve.c_str(), midSolve},
        {"short: the start kinds for the rest", L"2 2 2 ", L"2 2 2 3 3 3" + std::wstring(kStartLine).substr(11)},
    };
    for (const Case& c : cases) {
        MGGardenGnome& gnome = Unlocked();
        gnome.SetSpecData(c.line);
        SaveAndRestore();
        EXPECT_EQ(Gnome().GetSpecData(), c.back) << c.what;
        EXPECT_FALSE(Gnome().mLocked);
        EXPECT_EQ(Gnome().mSkipButton->mState, ImageButton::STATE_NORMAL);
        EXPECT_EQ(Scene().GetCurrentMiniGame(), &Gnome()) << "saved open";
        Scene().UnloadMiniGame(L"L19_GardenGnome");
    }

    Opened();
    SaveAndRestore();
    EXPECT_EQ(Gnome().GetSpecData(), L"Locked");
    EXPECT_TRUE(Gnome().mLocked);
    EXPECT_EQ(Gnome().mSkipButton->mState, ImageButton::STATE_DISABLED);
}

// A puzzle saved open shows the panels apart and the locks gone; one
// press takes the gem.
TEST_F(MGGardenGnomeTest, RestoredOpenedTakesOnePress)
{
    MGGardenGnome& gnome = Unlocked();
    gnome.Skip();
    Updates(120);
    ASSERT_EQ(gnome.GetSpecData(), L"Opened");
    SaveAndRestore();
    MGGardenGnome& restored = Gnome();
    EXPECT_TRUE(restored.mOpened);
    EXPECT_EQ(restored.mLeftLock->mColor.mAlpha, 0);
    EXPECT_FLOAT_EQ(restored.mTopPanel->mY, -306);
    Updates(50);
    auto frame = PuzzleFrame();
    EXPECT_TRUE(SceneTest::ColourNear(At(*frame, 81 + 476 + 36, 50 + 297 + 30), 0xFFE04060) ||
                At(*frame, 81 + 476 + 36, 50 + 297 + 30) != At(*frame, 81 + 400, 50 + 200))
        << "the gem shows";
    EXPECT_EQ(Hash(*frame, "gnome_opened"), 15031306326246560355u);
    Click(512, 350);
    Updates(1);
    EXPECT_EQ(Wins(), 1);
    EXPECT_EQ(Held(), L"-");
}

// The help is its own text; the skip waits for the tile, then solves the
// grid in place and leaves the ending to the player.
TEST_F(MGGardenGnomeTest, HelpAndSkip)
{
    MGGardenGnome& gnome = Opened();
    EXPECT_EQ(gnome.mHelpText, GetText(L"MG_GARDEN_GNOME_HELP_TEXT"));
    EXPECT_EQ(gnome.mHelpRect.x, 242);
    EXPECT_EQ(gnome.mHelpRect.y, 250);
    gnome.mSkipCharge = 1.0f;
    Click(kSkipX, kSkipY);
    EXPECT_TRUE(gnome.mLocked) << "no skip while the tile is missing";

    Hold(L"GnomeTile");
    Click(512, 300);
    gnome.mSkipCharge = 1.0f;
    Move(kSkipX, kSkipY);
    Click(kSkipX, kSkipY);
    EXPECT_TRUE(gnome.IsSolved());
    EXPECT_FALSE(gnome.mCompleted) << "the ending is the player's";
    Sounds();
    Updates(1);
    EXPECT_EQ(Sounds(), std::vector<std::wstring>{L"MGGardenGnome_Win"});
    Updates(320);
    EXPECT_TRUE(gnome.mOpened);
    Click(512, 350);
    Updates(1);
    EXPECT_EQ(Wins(), 1);

    Scene().UnloadMiniGame(L"L19_GardenGnome");
    EXPECT_EQ(mUnloaded, (std::vector<std::wstring>{L"MGGardenGnome_TileMove", L"MGGardenGnome_FailClick",
                                                    L"MGGardenGnome_Win", L"MGGardenGnome_Panels"}));
}

// A ring halfway through its turn: the tiles between their places, the
// hovered pivot lit.
TEST_F(MGGardenGnomeTest, ARingMidTurn)
{
    MGGardenGnome& gnome = Unlocked();
    Move(TileX(2), TileY(2));
    auto still = PuzzleFrame();
    Click(TileX(2), TileY(2));
    Updates(17);
    Move(TileX(2), TileY(2));
    auto frame = PuzzleFrame();
    // Tile (1,1) travels right towards (2,1): half-way it covers the gap.
    const int gapX = (TileX(1) + TileX(2)) / 2, gapY = TileY(1);
    EXPECT_NE(At(*frame, gapX, gapY), At(*still, gapX, gapY));
    EXPECT_EQ(At(*frame, TileX(4), TileY(4)), At(*still, TileX(4), TileY(4))) << "off the ring, still";
    EXPECT_EQ(Hash(*frame, "gnome_mid_turn"), 1335455639953043857u);
    (void)gnome;
}

} // namespace
