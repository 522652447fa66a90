/*
 * Runs the bookshelf as a 10 x 2 grid of book indices, with one sprite per book under a root
 * sprite that holds the backdrop. The constructor lays out the grid from two start tables and
 * moves each sprite to its cell. MouseDown first takes the three missing books from the held item;
 * once all are in, it records a press on a book. MouseMove turns a press dragged past 40 pixels
 * into a one-cell move, which changes the grid at once and animates the sprite. Update watches the
 * lower row and starts a win timer that ends in ReportWin.
 */
#include "game/minigames/MGBooks.h"

#include "engine/image/Graphics.h"
#include "game/audio/SoundBank.h"
#include "game/minigames/MiniGameStage.h"
#include "game/minigames/PuzzleHelpers.h"
#include "game/minigames/PuzzleSprites.h"
#include "game/sprite/ExtSprite.h"
#include "game/sprite/ExtSpriteActions.h"
#include "game/ui/Cursors.h"
#include "game/ui/ImageButton.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

constexpr int X = MGBooks::kClosed, E = MGBooks::kEmpty;
// Row 0 is open only at columns 2, 4 and 6; the rest of that row stays closed.
constexpr int kStartUpper[MGBooks::kColumns] = {X, X, E, X, E, X, E, X, X, X};
// Book indices per column of the lower row, with the free place in column 9. Column 0 holds index
// 1, which shows the number 2.
constexpr int kStartLower[MGBooks::kColumns] = {1, 5, 7, 4, 2, 6, 3, 8, 0, E};
// The missing books (numbered 5, 6 and 9) and the items that bring them.
constexpr int kBook5 = 4, kBook6 = 5, kBook9 = 8;
// A drag moves a book once the pointer is farther than this from the press.
constexpr float kDragDistance = 40.0f;

void Play(const wchar_t* sound) { SoundBank::GetInstance()->PlaySound(sound); }

} // namespace

MiniGameBase* MakeMGBooks(const std::wstring& name, const std::wstring& onWin)
{
    // With nothrow new, an allocation failure makes the factory return null instead of throwing.
    return new (std::nothrow) MGBooks(name, onWin);
}

MGBooks::MGBooks(const std::wstring& name, const std::wstring& onWin) : MiniGameBase(name, onWin)
{
    mPlayRect = {117, 30, 790, 590};
    SetUpPuzzle(*this, L"MG_BOOKS_HELP_TEXT");
    // Stays disabled until all three missing books are in, when MouseDown or SetSpecData calls
    // ResetSkip.
    mSkipButton->mState = ImageButton::STATE_DISABLED;

    mRoot.reset(AddPuzzleSprite(nullptr, "data/CE07/mg_books/back", float(mOriginX) + 0.5f, float(mOriginY) + 0.5f));
    for (int column = 0; column < kColumns; ++column)
        mGrid[size_t(column)] = {kStartUpper[column], kStartLower[column]};
    for (int book = 0; book < kBooks; ++book) {
        char path[40];
        std::snprintf(path, sizeof path, "data/CE07/mg_books/book%.2d", book + 1);
        mBookSprites[size_t(book)] = AddPuzzleSprite(mRoot.get(), path, 0, 0);
    }
    // kEmpty and kClosed fall outside 0 to kBooks - 1, so only real books are placed.
    for (int column = 0; column < kColumns; ++column)
        for (int row = 0; row < 2; ++row)
            if (const int book = mGrid[size_t(column)][size_t(row)]; book >= 0 && book < kBooks) {
                mBookSprites[size_t(book)]->mX = BookX(column);
                mBookSprites[size_t(book)]->mY = BookY(row);
            }
    // The missing books keep their grid cells but stay invisible until brought. Drags wait for all
    // three, so these cells cannot move in the meantime.
    for (int book : {kBook5, kBook6, kBook9})
        mBookSprites[size_t(book)]->mColor.mAlpha = 0;
}

MGBooks::~MGBooks() = default;

int MGBooks::ColumnAt(int x)
{
    // Float division keeps every x below 38 negative, so it misses instead of truncating into
    // column 0. For x = 100, 62 / 65 = 0.95 gives column 0; for x = 688, 650 / 65 = 10 lies past
    // the last column and gives -1.
    const float column = float(x - 38) / 65.0f;
    if (column < 0)
        return -1;
    const int whole = int(column);
    return whole < kColumns ? whole : -1;
}

int MGBooks::RowAt(int y)
{
    // Truncated toward zero: the strip above the niches still counts as
    // their row.
    const int row = (y - 50) / 250;
    // y from -199 to 299 gives row 0 and y from 300 to 549 gives row 1. y = 550 yields 2 and y =
    // -200 yields -1, and both are rejected.
    return row == 0 || row == 1 ? row : -1;
}

int MGBooks::BookAt(int x, int y) const
{
    const int column = ColumnAt(x), row = RowAt(y);
    if (column < 0 || row < 0)
        return -1;
    const int book = mGrid[size_t(column)][size_t(row)];
    // Filters out kEmpty and kClosed cells, so callers get -1 for any cell that holds no book.
    return book >= 0 && book < kBooks ? book : -1;
}

void MGBooks::Update()
{
    MiniGameBase::Update();
    mRoot->Update();
    mRoot->mColor.mAlpha = int(mAlpha * 255.0f);
    // mWinTimer starts at 0.01 and rises by 0.02 per update, so it passes 1.0 after 50 updates.
    // The win is reported only while the panel's state is kOpen.
    if (mWinTimer > 0) {
        mWinTimer += 0.02f;
        if (mWinTimer > 1.0f && mState == kOpen)
            ReportWin();
    }
    bool ordered = true;
    // Only columns 0 to 8 of the lower row are checked. With nine books all home, column 9 and the
    // niches must be empty.
    for (int column = 0; column < kBooks; ++column)
        ordered = ordered && mGrid[size_t(column)][1] == column;
    // Set only once. From then on mWinTimer >= 0 also makes MouseMove and MouseDown ignore the
    // player.
    if (ordered && mWinTimer < 0)
        mWinTimer = 0.01f;
}

void MGBooks::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    BeginPuzzleDraw(*this, g, 0, 0);
    mRoot->Draw(g);
    EndPuzzleDraw(g, 0, 0);
    DrawBorder(g, mPlayRect.x, mPlayRect.y, mPlayRect.width, mPlayRect.height);
}

void MGBooks::MouseMove(int x, int y)
{
    MiniGameBase::MouseMove(x, y);
    SetCloseHover(*this, x, y);
    // Until all books are in, a click anywhere tries the held item, so the pointer shows a hand
    // everywhere.
    if (!AllBrought()) {
        SetCursorType(CURSOR_HAND);
        return;
    }
    if (mWinTimer >= 0)
        return;
    const int px = x - mOriginX, py = y - mOriginY;
    if (mDragX < 0) {
        if (BookAt(px, py) >= 0)
            SetCursorType(CURSOR_HAND);
        return;
    }
    SetCursorType(CURSOR_HAND);
    const int dx = px - mDragX, dy = py - mDragY;
    // Below the threshold nothing moves and the press stays recorded. For a press at (100, 400)
    // and the pointer at (150, 410), dx = 50 and dy = 10 give about 51 pixels, which makes a
    // sideways step of +1.
    if (std::sqrt(float(dx * dx + dy * dy)) <= kDragDistance)
        return;
    // Along the larger delta; a tie goes vertical.
    const bool sideways = std::abs(dx) > std::abs(dy);
    const int stepX = sideways ? (dx > 0 ? 1 : -1) : 0, stepY = sideways ? 0 : (dy > 0 ? 1 : -1);
    const int column = ColumnAt(mDragX), row = RowAt(mDragY);
    const int book = BookAt(mDragX, mDragY);
    const int toColumn = column + stepX, toRow = row + stepY;
    // The target must lie inside the grid and hold kEmpty. A closed niche holds kClosed, which
    // blocks upward moves outside columns 2, 4 and 6.
    if (book < 0 || toColumn < 0 || toColumn >= kColumns || toRow < 0 || toRow > 1 ||
        mGrid[size_t(toColumn)][size_t(toRow)] != kEmpty)
        return;
    // Clearing the press limits each drag to one cell; the next move needs a new press.
    mDragX = mDragY = -1;
    // The grid changes before the sprite arrives, so the order check in Update sees the move at
    // once.
    mGrid[size_t(toColumn)][size_t(toRow)] = book;
    mGrid[size_t(column)][size_t(row)] = kEmpty;
    mBookSprites[size_t(book)]->SetAction(
        new ExtSprite_Action_MoveTo(BookX(toColumn), BookY(toRow), sideways ? 0.1f : 0.3f));
    Play(L"MGBooks_Move");
    // A book in the lower row whose column equals its index stands in its final place.
    if (toRow == 1 && toColumn == book)
        Play(L"MGBooks_CorrectPlace");
}

void MGBooks::MouseDown(int x, int y, bool right)
{
    MiniGameBase::MouseDown(x, y, right);
    // Once the win timer runs, presses are ignored.
    if (mWinTimer >= 0)
        return;
    if (AllBrought()) {
        if (BookAt(x - mOriginX, y - mOriginY) >= 0) {
            mDragX = x - mOriginX;
            mDragY = y - mOriginY;
        }
        return;
    }
    // Anywhere on the screen: a book brought fades in where it stands.
    if (!mStage)
        return;
    const struct {
        const wchar_t* item;
        int book;
        bool* inserted;
    } missing[] = {{L"CE_BookN5", kBook5, &mBook5Inserted},
                   {L"CE_BookN6", kBook6, &mBook6Inserted},
                   {L"CE_BookN9", kBook9, &mBook9Inserted}};
    // The first missing item that UseHeldItem accepts is inserted. A press that uses none of them
    // shows the caption instead.
    for (const auto& m : missing)
        if (UseHeldItem(mStage, m.item)) {
            Play(L"MGBooks_Insert");
            *m.inserted = true;
            // The sprite already stands in its grid cell, so the insertion only fades its alpha up
            // to full.
            mBookSprites[size_t(m.book)]->SetAction(new ExtSprite_Action_FadeTo(1.0f, 0.5f));
            if (AllBrought())
                ResetSkip();
            return;
        }
    ShowCaption(mStage, L"MG_BOOKS_BOOKS_NEEDED");
}

void MGBooks::MouseUp(int x, int y)
{
    MiniGameBase::MouseUp(x, y);
    // Releasing before the 40-pixel threshold cancels the drag.
    mDragX = mDragY = -1;
}

void MGBooks::Skip()
{
    // Every cell, niches included, becomes kEmpty, and then each book goes home in its own column.
    // The next Update sees the order and starts the win timer.
    for (auto& column : mGrid)
        column = {kEmpty, kEmpty};
    for (int book = 0; book < kBooks; ++book) {
        mGrid[size_t(book)][1] = book;
        // ClearAction stops any move in flight so that it cannot overwrite the direct position.
        mBookSprites[size_t(book)]->ClearAction();
        mBookSprites[size_t(book)]->mX = BookX(book);
        mBookSprites[size_t(book)]->mY = BookY(1);
    }
}

std::wstring MGBooks::GetSpecData()
{
    // Writes three 0 or 1 flags separated by spaces, such as "1 0 1". The grid is left out, so a
    // restored shelf starts from the start layout.
    return std::to_wstring(int(mBook5Inserted)) + L" " + std::to_wstring(int(mBook6Inserted)) + L" " +
           std::to_wstring(int(mBook9Inserted));
}

void MGBooks::SetSpecData(const std::wstring& line)
{
    // The flags start at zero, so any entry that ScanIntegers does not set leaves its book out.
    int flags[3] = {0, 0, 0};
    ScanIntegers(line, flags, 3);
    mBook5Inserted = flags[0] != 0;
    mBook6Inserted = flags[1] != 0;
    mBook9Inserted = flags[2] != 0;
    // Restored books appear at full alpha at once, without the fade that MouseDown uses.
    for (const auto& [book, in] :
         {std::pair{kBook5, mBook5Inserted}, std::pair{kBook6, mBook6Inserted}, std::pair{kBook9, mBook9Inserted}})
        if (in)
            mBookSprites[size_t(book)]->mColor.mAlpha = 255;
    if (AllBrought())
        ResetSkip();
}
