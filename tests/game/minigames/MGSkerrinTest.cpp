// The atelier door's tile lock on the bench: the shuffled board, the tiles
// that unlock it, drags of rows and columns by their thresholds (also far
// past the board), a seeded board solved by a solver in the test and the
// key put in and turned, the saved lines through a save file, the skip,
// refused restored lines, and the frames mid-drag and opening.
#include "tests/game/minigames/PuzzleBench.h"
#include "tests/game/minigames/PuzzleSolvers.h"

#include "game/minigames/MGSkerrin.h"
#include "game/minigames/PuzzleHelpers.h"
#include "game/sprite/ExtSprite.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

using PuzzleTest::PuzzleBench;

using namespace PuzzleTest::Skerrin;

Colours Parse(const std::wstring& line)
{
    Colours colours{};
    EXPECT_TRUE(PuzzleTest::Skerrin::Parse(line, colours)) << "not a board: " << std::string(line.begin(), line.end());
    return colours;
}

class MGSkerrinTest : public PuzzleBench {
protected:
    MGSkerrin& Opened() { return Shown<MGSkerrin>(L"L04_Skerrin"); }
    MGSkerrin& Unlocked()
    {
        MGSkerrin& lock = Opened();
        Bring(L"PuzzleTiles");
        Sounds();
        return lock;
    }
    // A row dragged `dx` pixels from the middle of its third tile, or a
    // column `dy` from the middle of its third tile.
    void DragRow(int row, int dx) { Drag(CentreX(2), CentreY(row), CentreX(2) + dx, CentreY(row), 2); }
    void DragColumn(int column, int dy) { Drag(CentreX(column), CentreY(2), CentreX(column), CentreY(2) + dy, 2); }
    void DragRowUndrawn(int row, int dx) { DragUndrawn(CentreX(2), CentreY(row), CentreX(2) + dx, CentreY(row)); }
    void DragColumnUndrawn(int column, int dy)
    {
        DragUndrawn(CentreX(column), CentreY(2), CentreX(column), CentreY(2) + dy);
    }
    Colours Board() { return Parse(Puzzle().GetSpecData()); }
    // The puzzle's own sounds since the last call.
    std::vector<std::wstring> Mine()
    {
        std::vector<std::wstring> sounds = Sounds();
        std::erase_if(sounds, [](const std::wstring& s) { return s.rfind(L"MGSkerrin_", 0) != 0; });
        return sounds;
    }
};

TEST_F(MGSkerrinTest, TheShuffledBoardKeepsFiveOfEachColourAndTheMissingTilesOwn)
{
    for (uint32_t seed : {1u, 4357u, 99u}) {
        FixSeeds(seed);
        MGSkerrin lock(L"L04_Skerrin", L"");
        std::array<int, 5> count{};
        for (const auto& cell : lock.mCells)
            ++count[size_t(cell.colour)];
        EXPECT_EQ(count, (std::array<int, 5>{5, 5, 5, 5, 5})) << seed;
        EXPECT_EQ(lock.mCells[6].colour, 1) << seed;
        EXPECT_FALSE(lock.IsSolved()) << seed;
    }
}

TEST_F(MGSkerrinTest, LockedItTakesOnlyTheTilesAndNoDragStarts)
{
    MGSkerrin& lock = Opened();
    EXPECT_EQ(lock.GetSpecData(), L"Locked");
    EXPECT_EQ(lock.mSkipButton->mState, ImageButton::STATE_DISABLED);
    Move(512, 300);
    EXPECT_EQ(Cursor(), CURSOR_HAND);
    DragRow(0, 108);
    EXPECT_EQ(Caption(), GetText(L"MG_SKERRIN_TILE_NEEDED"));
    EXPECT_EQ(lock.mDragRow, -1);
    EXPECT_TRUE(Mine().empty());

    Hold(L"SkerrinKey");
    Click(512, 300);
    EXPECT_TRUE(lock.mLocked) << "the key is not the tiles";
    EXPECT_EQ(Held(), L"-") << "given back by the scene";

    Hold(L"PuzzleTiles");
    Click(512, 300);
    EXPECT_FALSE(lock.mLocked);
    EXPECT_EQ(Held(), L"-");
    EXPECT_EQ(Items().find(L"PuzzleTiles"), std::wstring::npos) << "used up";
    EXPECT_EQ(Mine(), std::vector<std::wstring>{L"MGSkerrin_Unlock"});
    EXPECT_EQ(lock.mSkipButton->mState, ImageButton::STATE_NORMAL);
    EXPECT_EQ(lock.mSkipCharge, 0.0f);
    Move(512, 300);
    EXPECT_EQ(Cursor(), CURSOR_POINTER);
}

TEST_F(MGSkerrinTest, DragsStartPastFifteenPixelsAndShiftByTheNearestCell)
{
    MGSkerrin& lock = Unlocked();
    // From the middle of the tile at column 2, row 2.
    const int px = CentreX(2), py = CentreY(2);
    struct Start {
        const char* what;
        int dx, dy, row, column;
    };
    for (const Start& c : std::vector<Start>{{"15 across", 15, 0, -1, -1},
                                             {"16 across", 16, 0, 2, -1},
                                             {"15 down", 0, 15, -1, -1},
                                             {"16 up", 0, -16, -1, 2},
                                             {"a tie drags the column", 20, 20, -1, 2},
                                             {"more across", 20, 19, 2, -1}}) {
        const Colours before = Board();
        Scene().MouseDown(px, py, false);
        Scene().MouseMove(px + c.dx, py + c.dy);
        EXPECT_EQ(lock.mDragRow, c.row) << c.what;
        EXPECT_EQ(lock.mDragColumn, c.column) << c.what;
        const bool drags = c.row >= 0 || c.column >= 0;
        EXPECT_EQ(Mine(), drags ? std::vector<std::wstring>{L"MGSkerrin_MoveS"} : std::vector<std::wstring>{})
            << c.what;
        // Back where it started: no shift.
        Scene().MouseMove(px, py);
        Scene().MouseUp(px, py);
        EXPECT_EQ(Board(), before) << c.what;
        EXPECT_EQ(Mine(), drags ? std::vector<std::wstring>{L"MGSkerrin_MoveF"} : std::vector<std::wstring>{})
            << c.what;
    }

    struct Shift {
        int pixels, cells;
    };
    for (const Shift& c : std::vector<Shift>{{53, 0}, {54, 1}, {-53, 0}, {-54, -1}, {161, 1}, {162, 2}, {270, 3},
                                             {-270, -3}, {540, 5}}) {
        for (bool row : {true, false}) {
            const Colours before = Board();
            // From the tile at the end the drag leaves, so it ends on the
            // canvas above the heads-up panel.
            const int from = c.pixels > 0 ? 0 : 4;
            if (row)
                DragUndrawn(CentreX(from), CentreY(1), CentreX(from) + c.pixels, CentreY(1));
            else
                DragUndrawn(CentreX(3), CentreY(from), CentreX(3), CentreY(from) + c.pixels);
            EXPECT_EQ(Board(), Shifted(before, row, row ? 1 : 3, c.cells)) << c.pixels << (row ? " row" : " column");
            EXPECT_EQ(Mine(), (std::vector<std::wstring>{L"MGSkerrin_MoveS", L"MGSkerrin_MoveF"})) << c.pixels;
        }
    }

    // The board's first pixel row and column, and the frame outside the
    // board, start nothing.
    const Colours before = Board();
    for (auto [x, y] : std::vector<std::pair<int, int>>{{kLeft, CentreY(2)}, {CentreX(2), kTop}, {200, 300}}) {
        Scene().MouseDown(x, y, false);
        Scene().MouseMove(x + 100, y);
        Scene().MouseMove(x, y + 100);
        EXPECT_EQ(lock.mDragRow, -1) << x << "," << y;
        EXPECT_EQ(lock.mDragColumn, -1) << x << "," << y;
        Scene().MouseUp(x, y + 100);
    }
    EXPECT_EQ(Board(), before);
    EXPECT_TRUE(Mine().empty());

    // A drag of no shift that leaves the board solved wins too.
    lock.SetSpecData(L"0 1 2 3 4 0 1 2 3 4 0 1 2 3 4 0 1 2 3 4 0 1 2 3 4 ");
    DragRowUndrawn(3, 30);
    EXPECT_EQ(Mine(), (std::vector<std::wstring>{L"MGSkerrin_MoveS", L"MGSkerrin_MoveF", L"MGSkerrin_Win",
                                                 L"MGSkerrin_Open"}));
    EXPECT_TRUE(lock.mOpened);
}

TEST_F(MGSkerrinTest, ADragFarPastTheBoardWrapsWithoutLeavingIt)
{
    // Once a shift of seven cells was brought back by five alone and wrote
    // its line's cells two places past the grid. The rows go through the
    // scene; the columns reach the canvas's bottom edge only under the
    // heads-up panel, which keeps the pointer from the scene, so they go to
    // the puzzle itself.
    MGSkerrin& lock = Unlocked();
    struct Far {
        bool row;
        int from, to, cells;
    };
    // From the board's second pixel to the canvas's far edge, and back.
    for (const Far& c : std::vector<Far>{{true, kLeft + 1, 1023, 7},
                                         {true, kLeft + 539, 0, -7},
                                         {false, kTop + 1, 767, 7},
                                         {false, kTop + 539, 0, -5}}) {
        const Colours before = Board();
        if (c.row) {
            DragUndrawn(c.from, CentreY(0), c.to, CentreY(0), 4);
        } else {
            lock.MouseDown(CentreX(4), c.from, false);
            lock.MouseMove(CentreX(4), (c.from + c.to) / 2);
            lock.MouseMove(CentreX(4), c.to);
            lock.MouseUp(CentreX(4), c.to);
        }
        EXPECT_EQ(Board(), Shifted(before, c.row, c.row ? 0 : 4, c.cells)) << c.row << " " << c.cells;
        for (size_t k = 0; k < lock.mCells.size(); ++k) {
            const auto& cell = lock.mCells[k];
            ASSERT_TRUE(cell.column >= 0 && cell.column < 5 && cell.row >= 0 && cell.row < 5);
            EXPECT_EQ(lock.mGrid[size_t(cell.column * 5 + cell.row)], int(k));
        }
    }
}

TEST_F(MGSkerrinTest, SolvedByDragsThenTheKeyGoesInAndTurnsAndWinsOnce)
{
    MGSkerrin& lock = Unlocked();
    EXPECT_EQ(StateOf(L"atelie_door_mg"), L"Closed");
    const std::vector<LineShift> moves = Solve(Board());
    ASSERT_FALSE(moves.empty());
    for (size_t i = 0; i < moves.size(); ++i) {
        const LineShift& m = moves[i];
        ASSERT_FALSE(lock.mOpened) << "solved early, at move " << i;
        if (m.row)
            DragRowUndrawn(m.line, m.shift * 108);
        else
            DragColumnUndrawn(m.line, m.shift * 108);
    }
    EXPECT_TRUE(lock.IsSolved());
    EXPECT_TRUE(lock.mOpened);
    std::vector<std::wstring> sounds = Mine();
    ASSERT_GE(sounds.size(), 3u);
    EXPECT_EQ(std::vector<std::wstring>(sounds.end() - 3, sounds.end()),
              (std::vector<std::wstring>{L"MGSkerrin_MoveF", L"MGSkerrin_Win", L"MGSkerrin_Open"}));
    EXPECT_EQ(StateOf(L"atelie_door_mg"), L"FadeOut");
    EXPECT_EQ(lock.GetSpecData(), L"Opened");
    EXPECT_EQ(lock.mSkipButton->mState, ImageButton::STATE_DISABLED);

    // The tiles slide apart over two seconds; a click without the key asks
    // for it.
    UpdatesUndrawn(200);
    EXPECT_EQ(lock.mOpenProgress, 1.0f);
    Move(512, 300);
    EXPECT_EQ(Cursor(), CURSOR_HAND);
    Click(512, 300);
    EXPECT_EQ(Caption(), GetText(L"MG_SKERRIN_KEY_NEEDED"));
    Hold(L"SkerrinKey");
    Click(512, 300);
    EXPECT_EQ(Mine(), std::vector<std::wstring>{L"MGSkerrin_KeyInsert"});
    EXPECT_EQ(Held(), L"-");
    Updates(2);
    EXPECT_EQ(lock.GetSpecData(), L"Key") << "in as soon as it begins to show";
    // While it fades in a click asks for the key again.
    Updates(20);
    Click(512, 300);
    EXPECT_TRUE(Mine().empty());
    EXPECT_LT(lock.mFinishTimer, 0.0f);
    Updates(40);
    Click(512, 300);
    EXPECT_EQ(Mine(), std::vector<std::wstring>{L"MGSkerrin_KeyRot"});
    Click(512, 300);
    EXPECT_TRUE(Mine().empty()) << "turned once";
    UpdatesUndrawn(98);
    EXPECT_EQ(Wins(), 0);
    Updates(3);
    EXPECT_EQ(Wins(), 1);
    UpdatesUntilClosed();
    EXPECT_EQ(Wins(), 1);
    EXPECT_EQ(lock.mKeySprite->mRotation, -180.0f);

    Scene().UnloadMiniGame(L"L04_Skerrin");
    EXPECT_EQ(mUnloaded, (std::vector<std::wstring>{L"MGSkerrin_Unlock", L"MGSkerrin_MoveS", L"MGSkerrin_MoveF",
                                                    L"MGSkerrin_Line", L"MGSkerrin_Win", L"MGSkerrin_Open",
                                                    L"MGSkerrin_KeyInsert", L"MGSkerrin_KeyRot"}));
}

TEST_F(MGSkerrinTest, TheSkipSolvesTheBoardAndLeavesTheKeyToThePlayer)
{
    MGSkerrin& lock = Unlocked();
    lock.mSkipCharge = 0.995f;
    const auto& skip = *lock.mSkipButton;
    const int sx = int(skip.mX) + 100, sy = int(skip.mY) + 7;
    Move(sx, sy);
    Click(sx, sy);
    EXPECT_TRUE(lock.IsSolved());
    EXPECT_TRUE(lock.mOpened);
    EXPECT_FALSE(lock.mCompleted);
    EXPECT_EQ(lock.mState, MiniGameBase::kOpen);
    EXPECT_EQ(StateOf(L"atelie_door_mg"), L"FadeOut");
    // The tiles kept their places; only their colours were set.
    for (size_t k = 0; k < lock.mCells.size(); ++k)
        EXPECT_EQ(lock.mGrid[k], int(k));
    const std::vector<std::wstring> sounds = Mine();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), L"MGSkerrin_Win"), 1);
    UpdatesUndrawn(300);
    EXPECT_EQ(Wins(), 0);
    Hold(L"SkerrinKey");
    Click(512, 300);
    Updates(60);
    Click(512, 300);
    UpdatesUndrawn(110);
    EXPECT_EQ(Wins(), 1);
}

TEST_F(MGSkerrinTest, EachStageComesBackFromTheSaveFile)
{
    // Locked, playing, opened, the key in: each through a save file into a
    // fresh object.
    Opened();
    SaveAndRestore();
    Updates(50);
    {
        auto& back = static_cast<MGSkerrin&>(Puzzle());
        EXPECT_EQ(back.GetSpecData(), L"Locked");
        EXPECT_EQ(back.mSkipButton->mState, ImageButton::STATE_DISABLED);
        Hold(L"PuzzleTiles");
        Click(512, 300);
        DragRowUndrawn(2, 108);
        const std::wstring line = back.GetSpecData();
        SaveAndRestore();
    Updates(50);
        auto& playing = static_cast<MGSkerrin&>(Puzzle());
        EXPECT_NE(&playing, &back);
        EXPECT_EQ(playing.GetSpecData(), line);
        EXPECT_FALSE(playing.mLocked);
        EXPECT_EQ(playing.mSkipButton->mState, ImageButton::STATE_NORMAL);
        playing.mSkipCharge = 1;
        playing.Skip();
    }
    SaveAndRestore();
    Updates(50);
    auto& opened = static_cast<MGSkerrin&>(Puzzle());
    EXPECT_EQ(opened.GetSpecData(), L"Opened");
    EXPECT_TRUE(opened.mOpened);
    EXPECT_EQ(opened.mKeySprite->mColor.mAlpha, 0);
    EXPECT_EQ(opened.mSkipButton->mState, ImageButton::STATE_DISABLED);
    Hold(L"SkerrinKey");
    Click(512, 300);
    EXPECT_EQ(Mine(), std::vector<std::wstring>{L"MGSkerrin_KeyInsert"});
    EXPECT_EQ(Held(), L"-");
    Updates(2);
    EXPECT_EQ(opened.GetSpecData(), L"Key") << opened.mKeySprite->mColor.mAlpha << " " << opened.mState;
    SaveAndRestore();
    Updates(50);
    auto& keyed = static_cast<MGSkerrin&>(Puzzle());
    EXPECT_EQ(keyed.GetSpecData(), L"Key");
    EXPECT_EQ(keyed.mKeySprite->mColor.mAlpha, 255);
    EXPECT_GT(keyed.mOpenProgress, 0.0f) << "the tiles slide apart again";
    // The restored frame: the key shows in the keyhole once the tiles are
    // apart.
    UpdatesUndrawn(250);
    auto frame = PuzzleFrame();
    EXPECT_EQ(Hash(*frame, "skerrin_key_restored"), 2975441496896760563u);
    // Shown: a click turns it.
    Click(512, 300);
    EXPECT_GE(keyed.mFinishTimer, 0.0f);
}

// A line it could not have written keeps the board as made: colours
// without tiles, other counts than five of each, too few or too many
// numbers. It was saved once the tiles were in: they are in their place.
TEST_F(MGSkerrinTest, ARestoredLineItCouldNotHaveWrittenKeepsTheStartWithTheTiles)
{
    for (const std::wstring& line :
         {std::wstring(L"5 1 2 3 4 0 1 2 3 4 0 1 2 3 4 0 1 2 3 4 0 1 2 3 4"),
          std::wstring(L"0 1 2 3 4 0 1 2 3 4 0 1 2 3 4 0 1 2 3 4 0 1 2 3 -1"),
          std::wstring(L"0 1 2 3 4 0 1 2 3 4 0 1 2 3 4 0 1 2 3 4 0 1 2 3"), std::wstring(L"0 1 x"),
          std::wstring(L"99999999999 1 2 3 4 0 1 2 3 4 0 1 2 3 4 0 1 2 3 4 0 1 2 3 4"),
          std::wstring(L"0 0 2 3 4 0 1 2 3 4 0 1 2 3 4 0 1 2 3 4 0 1 2 3 4"),
          std::wstring(L"0 1 2 3 4 0 1 2 3 4 0 1 2 3 4 0 1 2 3 4 0 1 2 3 4 0"), std::wstring(L"locked"),
          std::wstring()}) {
        MGSkerrin lock(L"L04_Skerrin", L"");
        lock.mLocked = false;
        const std::wstring made = lock.GetSpecData();
        lock.mLocked = true;
        lock.SetSpecData(line);
        EXPECT_EQ(lock.GetSpecData(), made) << std::string(line.begin(), line.end());
        EXPECT_FALSE(lock.mLocked);
        EXPECT_EQ(lock.mSkipButton->mState, ImageButton::STATE_NORMAL);
    }
    const std::wstring good = L"0 1 2 3 4 0 1 2 3 4 0 1 2 3 4 0 1 2 3 4 0 1 2 3 4 ";
    MGSkerrin lock(L"L04_Skerrin", L"");
    lock.SetSpecData(L"  0 1 2 3 4\t0 1 2 3 4 0 1 2 3 4 0 1 2 3 4 0 1 2 3 4");
    EXPECT_EQ(lock.GetSpecData(), good);
}

TEST_F(MGSkerrinTest, FramesLockedWithHelpMidDragAndOpening)
{
    MGSkerrin& lock = Opened();
    // Locked: the background shows where the missing tile goes; the help
    // over it.
    auto locked = PuzzleFrame();
    EXPECT_EQ(Hash(*locked, "skerrin_locked"), 6042154701350365536u);
    GetSceneOverlayStage()->ShowMiniGameHelp();
    Updates(60);
    auto help = PuzzleFrame();
    EXPECT_EQ(Hash(*help, "skerrin_help"), 5098215620116727540u);
    Hold(L"PuzzleTiles");
    Click(512, 300);
    EXPECT_EQ(lock.mHelpState, MiniGameBase::kHelpFadingOut);
    Updates(60);

    // Columns of one colour each; row 0 dragged 40 pixels right: the last
    // tile of the row shows again at its left end.
    lock.SetSpecData(L"0 0 0 0 0 1 1 1 1 1 2 2 2 2 2 3 3 3 3 3 4 4 4 4 4 ");
    Scene().MouseDown(CentreX(2), CentreY(0), false);
    Scene().MouseMove(CentreX(2) + 40, CentreY(0));
    auto dragged = PuzzleFrame();
    // The copy begins 68 pixels before the board: its pixel 20 in shows
    // the last tile's pixel 88.
    EXPECT_EQ(At(*dragged, kLeft + 20, kTop + 20), At(*dragged, kLeft + 4 * 108 + 88, kTop + 108 + 20))
        << "the wrap copy";
    EXPECT_EQ(At(*dragged, CentreX(0) + 40, CentreY(0)), At(*dragged, CentreX(0), CentreY(1))) << "moved on";
    EXPECT_NE(At(*dragged, CentreX(0) + 40, CentreY(0)), At(*dragged, CentreX(1), CentreY(1)));
    EXPECT_EQ(At(*dragged, CentreX(0), CentreY(1)), At(*dragged, CentreX(0), CentreY(4))) << "the rows below stay";
    EXPECT_EQ(Hash(*dragged, "skerrin_drag"), 15662954188576273894u);
    Scene().MouseUp(CentreX(2) + 40, CentreY(0));

    // Solved and half open: the tiles part over the keyhole.
    lock.mSkipCharge = 1;
    lock.Skip();
    Updates(100);
    auto opening = PuzzleFrame();
    EXPECT_EQ(Hash(*opening, "skerrin_opening"), 9735862789370419812u);
    // The close button's hover picture.
    Move(890, 20);
    EXPECT_TRUE(lock.mCloseHover);
    Move(880, 20);
    EXPECT_FALSE(lock.mCloseHover);
}

} // namespace
