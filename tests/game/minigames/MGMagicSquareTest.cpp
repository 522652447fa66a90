// The magic square on the bench: the missing tile brought; swaps toward an
// arrangement built by the row rule until every row adds up to 34; presses
// beside the board, a swap of a tile with itself, the glow only for rows lit
// anew, the countdown a broken row does not stop; the line through a save
// and back, and lines that do not hold each tile once; the help, the skip
// and the lit rows with the sign.
#include "tests/game/minigames/PuzzleBench.h"
#include "tests/game/minigames/PuzzleSolvers.h"

#include "game/minigames/MGMagicSquare.h"
#include "game/sprite/ExtSprite.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

namespace {

using PuzzleTest::PuzzleBench;

// A cell's middle on the canvas.
int CellX(int column) { return 374 + 84 * column; }
int CellY(int row) { return 154 + 84 * row; }
constexpr int kSkipX = 512, kSkipY = 612;
constexpr const wchar_t kStartLine[] = L"0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 ";

class MGMagicSquareTest : public PuzzleBench {
protected:
    MGMagicSquare& Square() { return static_cast<MGMagicSquare&>(Puzzle()); }
    MGMagicSquare& Opened() { return Shown<MGMagicSquare>(L"L25_MagicSquare"); }
    MGMagicSquare& Unlocked()
    {
        Opened();
        Bring(L"MagicSqareBlock");
        Updates(60);
        Sounds();
        return Square();
    }
    void Swap(int column1, int row1, int column2, int row2)
    {
        Click(CellX(column1), CellY(row1));
        Click(CellX(column2), CellY(row2));
    }
    static int Count(const std::vector<std::wstring>& sounds, const wchar_t* name)
    {
        return int(std::count(sounds.begin(), sounds.end(), name));
    }
};

using PuzzleTest::RowRuleArrangement;

TEST_F(MGMagicSquareTest, TheTileIsTakenByNameAndFadesIn)
{
    MGMagicSquare& square = Opened();
    EXPECT_EQ(square.GetSpecData(), L"Locked");
    Click(CellX(1), CellY(1));
    EXPECT_EQ(Caption(), GetText(L"MG_MAGIC_SQUARE_BLOCK_NEEDED"));
    EXPECT_EQ(square.mSelectedColumn, -1) << "selects nothing";
    Hold(L"GnomeTile");
    Click(CellX(1), CellY(1));
    EXPECT_EQ(Caption(), GetText(L"WRONG_INVITEM_CLICK"));
    EXPECT_EQ(square.mSkipButton->mState, ImageButton::STATE_DISABLED);

    Hold(L"MagicSqareBlock");
    Sounds();
    // Outside the panel: it closes, and the tile is still placed.
    Click(20, 20);
    EXPECT_FALSE(square.mTileMissing);
    EXPECT_EQ(square.mState, MiniGameBase::kClosing);
    EXPECT_EQ(Sounds(), (std::vector<std::wstring>{L"zoom_out", L"MGMagicSquare_Unlock"}));
    EXPECT_EQ(square.mSkipButton->mState, ImageButton::STATE_NORMAL);
    Updates(50);
    EXPECT_GE(square.mTileSprites[MGMagicSquare::kMissingTile]->mColor.mAlpha, 254) << "faded in";
    EXPECT_EQ(square.GetSpecData(), kStartLine);
}

// Swaps put each tile where the row rule's arrangement wants it; the last
// row check lights all four rows, the win plays once, and the square
// closes two seconds later with one win block.
TEST_F(MGMagicSquareTest, SwapsTowardTheRowRuleWinIt)
{
    MGMagicSquare& square = Unlocked();
    mQuiet = true;
    const std::array<int, 16> target = RowRuleArrangement();
    std::vector<std::wstring> sounds;
    for (int cell = 0; cell < 16; ++cell) {
        if (square.mCells[size_t(cell)] == target[size_t(cell)])
            continue;
        const int from = int(std::find(square.mCells.begin(), square.mCells.end(), target[size_t(cell)]) -
                             square.mCells.begin());
        Swap(cell / 4, cell % 4, from / 4, from % 4);
        Updates(60);
        for (const std::wstring& sound : Sounds())
            sounds.push_back(sound);
    }
    for (int row = 0; row < 4; ++row) {
        int sum = 0;
        for (int column = 0; column < 4; ++column)
            sum += square.mCells[size_t(column * 4 + row)] + 1;
        EXPECT_EQ(sum, 34) << row;
    }
    EXPECT_EQ(Count(sounds, L"MGMagicSquare_Win"), 1);
    EXPECT_GE(Count(sounds, L"MGMagicSquare_Glow"), 4);
    EXPECT_FALSE(square.mCompleted);
    Updates(180);
    EXPECT_EQ(Wins(), 0);
    Updates(20);
    EXPECT_EQ(Wins(), 1) << "about two seconds after the check";
    UpdatesUntilClosed();
    EXPECT_EQ(Wins(), 1);
}

// Less than a tile left of or above the board counts as the first column
// or row; further out, or right of it or below it, nothing.
TEST_F(MGMagicSquareTest, PressesBesideTheBoard)
{
    MGMagicSquare& square = Unlocked();
    const struct {
        int x, y, column, row;
    } cases[] = {
        {CellX(2), CellY(1), 2, 1},  {332 - 83, CellY(3), 0, 3}, {CellX(1), 112 - 83, 1, 0},
        {332 - 85, CellY(0), -1, -1}, {CellX(0), 112 - 85, -1, -1}, {332 + 336, CellY(0), -1, -1},
        {CellX(0), 112 + 336, -1, -1}, {332 + 335, 112 + 335, 3, 3},
    };
    for (const auto& c : cases) {
        Click(c.x, c.y);
        EXPECT_EQ(square.mSelectedColumn, c.column) << c.x << "," << c.y;
        EXPECT_EQ(square.mSelectedRow, c.row) << c.x << "," << c.y;
        if (square.mSelectedColumn >= 0) {
            EXPECT_EQ(square.mTileSprites[size_t(square.mCells[size_t(c.column * 4 + c.row)])]->mColor.mRed, 192);
            // Swapped with itself: the sound and the fade, no change.
            Click(c.x, c.y);
            EXPECT_EQ(Count(Sounds(), L"MGMagicSquare_Swap"), 1);
            EXPECT_NE(square.mTileSprites[size_t(square.mCells[size_t(c.column * 4 + c.row)])]->mAction, nullptr);
            EXPECT_EQ(square.mTileSprites[size_t(square.mCells[size_t(c.column * 4 + c.row)])]->mColor.mRed, 255);
        }
    }
    EXPECT_EQ(square.GetSpecData(), kStartLine);
}

// A row lit anew sounds and flashes the sign; a later check that finds it
// still complete is silent for it.
TEST_F(MGMagicSquareTest, TheGlowOnlyForRowsLitAnew)
{
    MGMagicSquare& square = Unlocked();
    Swap(0, 0, 1, 2); // the 1 for the 7: the top row adds up to 34
    Updates(49);
    EXPECT_TRUE(Sounds().size() == 1) << "the swap, the check not yet";
    Updates(1);
    EXPECT_EQ(Sounds(), std::vector<std::wstring>{L"MGMagicSquare_Glow"});
    EXPECT_NE(square.mSign->mAction, nullptr);
    Updates(60);
    Swap(2, 2, 2, 3); // the 11 and the 12, away from the top row
    Updates(50);
    EXPECT_EQ(Sounds(), std::vector<std::wstring>{L"MGMagicSquare_Swap"});
    EXPECT_EQ(square.mGlowSprites[size_t(square.mCells[0])]->mColor.mAlpha, 255);
    EXPECT_EQ(square.mGlowSprites[1]->mColor.mAlpha, 0) << "a row not complete stays dark";
}

// The skip waits for the tile; then it lays the solution down, lights every
// row, and the countdown runs on through a swap that breaks a row.
TEST_F(MGMagicSquareTest, HelpSkipAndTheCountdown)
{
    MGMagicSquare& square = Opened();
    EXPECT_EQ(square.mHelpText, GetText(L"MG_MAGIC_SQUARE_HELP_TEXT"));
    EXPECT_EQ(square.mHelpRect.x, 242);
    EXPECT_EQ(square.mHelpRect.y, 248);
    square.mSkipCharge = 1.0f;
    Click(kSkipX, kSkipY);
    EXPECT_TRUE(square.mTileMissing) << "the skip is disabled";
    EXPECT_FALSE(square.mCompleted);

    Hold(L"MagicSqareBlock");
    Click(512, 300);
    Updates(60);
    Sounds();
    square.mSkipCharge = 1.0f;
    Move(kSkipX, kSkipY);
    Sounds();
    Click(kSkipX, kSkipY);
    EXPECT_EQ(square.GetSpecData(), L"0 2 11 14 10 6 15 5 8 9 1 4 12 13 3 7 ");
    const auto sounds = Sounds();
    EXPECT_EQ(Count(sounds, L"MGMagicSquare_Glow"), 4);
    EXPECT_EQ(sounds.back(), L"MGMagicSquare_Win");
    EXPECT_FALSE(square.mCompleted) << "not at once";
    Swap(0, 0, 3, 3);
    Updates(150);
    EXPECT_EQ(Wins(), 0);
    Updates(60);
    EXPECT_EQ(Wins(), 1);
}

TEST_F(MGMagicSquareTest, TheLineThroughASaveAndBack)
{
    Opened();
    SaveAndRestore();
    EXPECT_EQ(Square().GetSpecData(), L"Locked");
    EXPECT_EQ(Square().mSkipButton->mState, ImageButton::STATE_DISABLED);
    Scene().UnloadMiniGame(L"L25_MagicSquare");

    // Mid-solve, the top row lit: restored, its check plays on the main
    // thread.
    MGMagicSquare& square = Unlocked();
    Swap(0, 0, 1, 2);
    Updates(60);
    const std::wstring line = square.GetSpecData();
    EXPECT_EQ(line, L"6 1 2 3 4 5 0 7 8 9 10 11 12 13 14 15 ");
    Sounds();
    SaveAndRestore();
    EXPECT_TRUE(mRestoredSounds.empty());
    EXPECT_EQ(Square().GetSpecData(), line);
    EXPECT_FALSE(Square().mTileMissing);
    EXPECT_EQ(Square().mTileSprites[6]->mX, MGMagicSquare::CellX(0));
    EXPECT_EQ(Count(Sounds(), L"MGMagicSquare_Glow"), 1);
    EXPECT_EQ(Square().mSkipButton->mState, ImageButton::STATE_NORMAL);
    Updates(60);
    auto frame = PuzzleFrame();
    EXPECT_EQ(Hash(*frame, "msquare_restored"), 9338004122333268539u);
}

// Lines that do not hold each tile once keep the start layout, unlocked;
// a finished line completes again.
TEST_F(MGMagicSquareTest, RestoredLinesThatDoNotHoldEachTileOnce)
{
    const struct {
        const wchar_t* line;
        const wchar_t* back;
    } cases[] = {
        {L"0 0 2 3 4 5 6 7 8 9 10 11 12 13 14 15 ", kStartLine},
        {L"16 1 2 3 4 5 6 7 8 9 10 11 12 13 14 0 ", kStartLine},
        {L"-1 1 2 3 4 5 6 7 8 9 10 11 12 13 14 0 ", kStartLine},
        {L"", kStartLine},
        {L"1 0", L"1 0 2 3 4 5 6 7 8 9 10 11 12 13 14 15 "},
    };
    for (const auto& c : cases) {
        std::unique_ptr<MiniGameBase> game(CreateMiniGame(L"L25_MagicSquare", L""));
        game->SetSpecData(c.line);
        auto& square = static_cast<MGMagicSquare&>(*game);
        EXPECT_EQ(square.GetSpecData(), c.back) << c.line;
        EXPECT_FALSE(square.mTileMissing);
        for (int tile = 0; tile < 16; ++tile)
            EXPECT_EQ(square.mTileSprites[size_t(tile)]->mColor.mAlpha, 255);
    }
    Sounds();
    std::unique_ptr<MiniGameBase> finished(CreateMiniGame(L"L25_MagicSquare", L""));
    finished->SetSpecData(L"0 2 11 14 10 6 15 5 8 9 1 4 12 13 3 7 ");
    EXPECT_EQ(Count(Sounds(), L"MGMagicSquare_Win"), 1) << "a finished line wins again";
    EXPECT_GT(static_cast<MGMagicSquare&>(*finished).mWinCountdown, 0);
}

// The top row lit with the sign at its brightest: the same frame drawn
// again with the glows and the sign out shows where they add light.
TEST_F(MGMagicSquareTest, LitRowsWithTheSign)
{
    MGMagicSquare& square = Unlocked();
    Swap(0, 0, 1, 2);
    Updates(50 + 75);
    auto lit = PuzzleFrame();
    for (ExtSprite* glow : square.mGlowSprites)
        glow->mCombinedColor.mAlpha = 0;
    square.mSign->mCombinedColor.mAlpha = 0;
    auto dark = PuzzleFrame();
    auto brightness = [](uint32_t c) { return ((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255); };
    for (int column = 0; column < 4; ++column) {
        EXPECT_GT(brightness(At(*lit, CellX(column) - 25, CellY(0))), brightness(At(*dark, CellX(column) - 25, CellY(0))) + 60)
            << column;
        EXPECT_EQ(At(*lit, CellX(column) - 25, CellY(1)), At(*dark, CellX(column) - 25, CellY(1))) << "row 1 dark";
    }
    EXPECT_GT(brightness(At(*lit, 136 + 602 + 10, 30 + 97 + 10)), brightness(At(*dark, 136 + 602 + 10, 30 + 97 + 10)) + 60)
        << "the sign";
    EXPECT_EQ(Hash(*lit, "msquare_lit_row"), 12583569854284262891u);
}

} // namespace
