// The bookshelf on the bench: the three books brought; the shelf sorted by
// drags; drags of 40 and 41 pixels, ties that go vertical, closed cells and
// the niches; the line through a save and back; the help, the skip; the
// help's start of the row; a book rising into its niche.
#include "tests/game/minigames/PuzzleBench.h"
#include "tests/game/minigames/PuzzleSolvers.h"

#include "engine/util/StringUtil.h"
#include "game/minigames/MGBooks.h"
#include "game/sprite/ExtSprite.h"

#include <vector>

namespace {

using PuzzleTest::PuzzleBench;

// A cell's middle on the canvas.
int CellX(int column) { return 184 + 65 * column; }
int CellY(int row) { return 198 + 250 * row; }
constexpr int kSkipX = 512, kSkipY = 612;

class MGBooksTest : public PuzzleBench {
protected:
    MGBooks& Books() { return static_cast<MGBooks&>(Puzzle()); }
    MGBooks& Opened() { return Shown<MGBooks>(L"CE07_MGBooks"); }
    MGBooks& AllBrought()
    {
        Opened();
        for (const wchar_t* book : {L"CE_BookN5", L"CE_BookN6", L"CE_BookN9"})
            Bring(book);
        Updates(50);
        Sounds();
        return Books();
    }
    // Pressed on a cell's middle, moved by (dx, dy), let go there.
    void DragBy(int column, int row, int dx, int dy)
    {
        Press(CellX(column), CellY(row));
        Move(CellX(column) + dx, CellY(row) + dy);
        Release(CellX(column) + dx, CellY(row) + dy);
    }
    int At2(int column, int row) { return Books().mGrid[size_t(column)][size_t(row)]; }
};

TEST_F(MGBooksTest, TheThreeBooksAreBroughtFromAnywhere)
{
    MGBooks& books = Opened();
    EXPECT_EQ(books.GetSpecData(), L"0 0 0");
    Click(CellX(1), CellY(1));
    EXPECT_EQ(Caption(), GetText(L"MG_BOOKS_BOOKS_NEEDED"));
    Hold(L"GnomeTile");
    Click(CellX(1), CellY(1));
    EXPECT_EQ(Caption(), GetText(L"WRONG_INVITEM_CLICK"));
    Hold(L"CE_BookN6");
    Sounds();
    Click(20, 20); // outside: the panel closes, the book still comes
    EXPECT_TRUE(books.mBook6Inserted);
    EXPECT_EQ(Sounds(), (std::vector<std::wstring>{L"zoom_out", L"MGBooks_Insert"}));
    EXPECT_EQ(books.mSkipButton->mState, ImageButton::STATE_DISABLED) << "two still missing";
    Updates(50);
    EXPECT_GE(books.mBookSprites[5]->mColor.mAlpha, 254);
    EXPECT_EQ(books.mBookSprites[5]->mX, MGBooks::BookX(1)) << "where it stood all along";
    EXPECT_EQ(books.GetSpecData(), L"0 1 0");
}

// The drags move each book one cell; the order reached, the puzzle
// completes half a second later without a sound.
TEST_F(MGBooksTest, SortedByDrags)
{
    MGBooks& books = AllBrought();
    mQuiet = true;
    for (const PuzzleTest::Slide& s : PuzzleTest::kBookSorting) {
        const int book = At2(s.fromColumn, s.fromRow);
        ASSERT_GE(book, 0);
        DragBy(s.fromColumn, s.fromRow, 60 * (s.toColumn - s.fromColumn), 60 * (s.toRow - s.fromRow));
        ASSERT_EQ(At2(s.toColumn, s.toRow), book) << s.fromColumn << "," << s.fromRow;
    }
    Sounds();
    Updates(1);
    EXPECT_GT(books.mWinTimer, 0);
    Updates(48);
    EXPECT_EQ(Wins(), 0);
    Updates(3);
    EXPECT_EQ(Wins(), 1);
    const auto sounds = Sounds();
    EXPECT_TRUE(sounds == std::vector<std::wstring>{L"zoom_out"}) << "no sound of its own";
    // The books stay in order: opened again, it does not win again.
    ReopenAndPress(CellX(1), CellY(1));
}

// 40 pixels move nothing, 41 one cell and no more for the same press; a
// tie goes vertical; the niches take books from their columns only, and
// closed cells and other books stop them.
TEST_F(MGBooksTest, DragsNichesAndClosedCells)
{
    MGBooks& books = AllBrought();
    DragBy(8, 1, 40, 0);
    EXPECT_EQ(At2(8, 1), 0) << "40 pixels: nothing";
    Press(CellX(8), CellY(1));
    Move(CellX(8) + 41, CellY(1));
    EXPECT_EQ(At2(9, 1), 0) << "41 pixels: one cell";
    EXPECT_EQ(Sounds(), std::vector<std::wstring>{L"MGBooks_Move"});
    Move(CellX(8) + 120, CellY(1));
    Release(CellX(8) + 120, CellY(1));
    EXPECT_EQ(At2(9, 1), 0) << "the same press moves no second cell";
    DragBy(7, 1, 60, 0);
    EXPECT_EQ(At2(8, 1), 8) << "into the place freed";
    DragBy(5, 1, 60, 0);
    EXPECT_EQ(At2(5, 1), 6) << "no jumping over a book";
    DragBy(3, 1, 0, -60);
    EXPECT_EQ(At2(3, 1), 4) << "a closed cell above";
    DragBy(2, 1, 30, -30);
    EXPECT_EQ(At2(2, 0), 7) << "a tie goes vertical: up into the niche";
    DragBy(2, 0, 60, 0);
    DragBy(2, 0, -60, 0);
    EXPECT_EQ(At2(2, 0), 7) << "closed on both sides";
    DragBy(1, 1, 60, 0);
    EXPECT_EQ(At2(2, 1), 5) << "the place under the niche";
    DragBy(2, 0, 0, 60);
    EXPECT_EQ(At2(2, 0), 7) << "taken";
    DragBy(2, 1, -60, 0);
    DragBy(2, 0, 0, 60);
    EXPECT_EQ(At2(2, 1), 7) << "down again";
    EXPECT_EQ(Sounds().back(), L"MGBooks_Move");
    DragBy(8, 1, 60, 0);
    DragBy(9, 1, 0, -60);
    EXPECT_EQ(At2(9, 1), 0) << "closed above the last place";
    (void)books;
}

TEST_F(MGBooksTest, TheLineThroughASaveAndBack)
{
    MGBooks& books = Opened();
    Hold(L"CE_BookN5");
    Click(512, 300);
    Hold(L"CE_BookN9");
    Click(512, 300);
    EXPECT_EQ(books.GetSpecData(), L"1 0 1");
    SaveAndRestore();
    EXPECT_EQ(Books().GetSpecData(), L"1 0 1");
    EXPECT_EQ(Books().mBookSprites[4]->mColor.mAlpha, 255);
    EXPECT_EQ(Books().mBookSprites[5]->mColor.mAlpha, 0);
    EXPECT_EQ(Books().mSkipButton->mState, ImageButton::STATE_DISABLED);
    Hold(L"CE_BookN6");
    Click(512, 300);
    Updates(50);
    DragBy(8, 1, 60, 0);
    EXPECT_EQ(At2(9, 1), 0);
    SaveAndRestore();
    EXPECT_EQ(Books().GetSpecData(), L"1 1 1");
    EXPECT_EQ(Books().mBookSprites[5]->mColor.mAlpha, 255) << "at once";
    EXPECT_EQ(At2(8, 1), 0) << "the order starts again";
    EXPECT_EQ(Books().mSkipButton->mState, ImageButton::STATE_NORMAL);
    for (const auto& [line, back] : {std::pair{L"", L"0 0 0"}, {L"7", L"1 0 0"}, {L"0 2 -1", L"0 1 1"}}) {
        std::unique_ptr<MiniGameBase> game(CreateMiniGame(L"CE07_MGBooks", L""));
        game->SetSpecData(line);
        EXPECT_EQ(game->GetSpecData(), back) << line;
    }
}

// The skip waits for the books, then sorts the shelf at once; the puzzle
// completes half a second later.
TEST_F(MGBooksTest, HelpAndSkip)
{
    MGBooks& books = Opened();
    EXPECT_EQ(books.mHelpText, GetText(L"MG_BOOKS_HELP_TEXT"));
    EXPECT_EQ(books.mHelpRect.x, 242);
    EXPECT_EQ(books.mHelpRect.y, 248);
    books.mSkipCharge = 1.0f;
    Click(kSkipX, kSkipY);
    EXPECT_EQ(At2(8, 1), 0) << "disabled";
    for (const wchar_t* book : {L"CE_BookN5", L"CE_BookN6", L"CE_BookN9"}) {
        Hold(book);
        Click(512, 300);
    }
    books.mSkipCharge = 1.0f;
    Move(kSkipX, kSkipY);
    Click(kSkipX, kSkipY);
    for (int column = 0; column < 9; ++column)
        EXPECT_EQ(At2(column, 1), column);
    EXPECT_EQ(At2(2, 0), MGBooks::kEmpty);
    EXPECT_EQ(books.mBookSprites[0]->mX, MGBooks::BookX(0)) << "at once";
    mQuiet = true;
    Updates(52);
    EXPECT_EQ(Wins(), 1);
}

// The help tells where the row starts, as the rule has it: the books in
// order from the left end win; the same order a place to the right, the
// free place at the left, does not.
TEST_F(MGBooksTest, TheHelpSaysTheRowStartsAtTheLeftEnd)
{
    MGBooks& books = AllBrought();
    EXPECT_NE(books.mHelpText.find(L"1 at the left end"), std::wstring::npos) << Jorl::WStringToUtf8(books.mHelpText);
    mQuiet = true;
    books.mGrid[0][1] = MGBooks::kEmpty;
    for (int book = 0; book < 9; ++book)
        books.mGrid[size_t(book + 1)][1] = book;
    Updates(100);
    EXPECT_LT(books.mWinTimer, 0.0f) << "one place to the right";
    EXPECT_EQ(Wins(), 0);
    for (int book = 0; book < 9; ++book)
        books.mGrid[size_t(book)][1] = book;
    books.mGrid[9][1] = MGBooks::kEmpty;
    Updates(60);
    EXPECT_EQ(Wins(), 1);
}

// Half-way up into its niche.
TEST_F(MGBooksTest, ABookRisingIntoItsNiche)
{
    MGBooks& books = AllBrought();
    auto before = PuzzleFrame();
    DragBy(4, 1, 0, -60);
    ASSERT_EQ(At2(4, 0), 2);
    Updates(16);
    auto rising = PuzzleFrame();
    EXPECT_GT(books.mBookSprites[2]->mY, MGBooks::BookY(0));
    EXPECT_LT(books.mBookSprites[2]->mY, MGBooks::BookY(1));
    EXPECT_NE(At(*rising, CellX(4), 30 + 50 + 200), At(*before, CellX(4), 30 + 50 + 200)) << "in the niche's mouth";
    EXPECT_NE(At(*rising, CellX(4), 30 + 300 + 220), At(*before, CellX(4), 30 + 300 + 220)) << "leaving its place";
    EXPECT_EQ(Hash(*rising, "books_rising"), 7304861341477717533u);
}

} // namespace
