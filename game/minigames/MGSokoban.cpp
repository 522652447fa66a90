/*
 * Runs the sliding-gear puzzle on a 9 x 5 board. mBoard holds each cell's content (wall, free or a
 * gear colour), and mGearSprites holds the sprite drawn for each gear cell; MouseUp moves both
 * together. MouseMove tracks the hovered cell, MouseDown selects it, and MouseUp turns the release
 * point into a direction through Direction and SlideEnd, then moves the gear. Marks compares the
 * bottom row with the mark colours, WinTest starts the win when all eight hold, and Update plays
 * the delayed sounds and reports the win once its timer runs out. The sprites hang under mRoot,
 * which Update and Draw drive.
 */
#include "game/minigames/MGSokoban.h"

#include "engine/image/Graphics.h"
#include "engine/image/Image.h"
#include "game/audio/SoundBank.h"
#include "game/minigames/MiniGameStage.h"
#include "game/minigames/PuzzleHelpers.h"
#include "game/minigames/PuzzleSprites.h"
#include "game/sprite/ExtSprite.h"
#include "game/sprite/ExtSpriteActions.h"
#include "game/ui/Cursors.h"
#include "game/ui/ImageButton.h"

#include <cmath>
#include <new>

namespace {

// Short names keep the start table readable.
constexpr int W = MGSokoban::kWall, F = MGSokoban::kFree, Y = MGSokoban::kYellow, B = MGSokoban::kBlue,
              P = MGSokoban::kPink, G = MGSokoban::kGreen;
// The start board, row by row.
constexpr int kStart[MGSokoban::kRows][MGSokoban::kColumns] = {
    {W, F, F, F, F, F, F, F, W}, {W, F, W, W, W, W, W, F, W}, {W, F, W, F, F, F, W, F, W},
    {W, F, W, F, W, F, W, F, W}, {G, G, P, P, W, B, B, Y, Y},
};
// The marks of the bottom row: their columns and colours.
constexpr int kMarkColumns[8] = {0, 1, 2, 3, 5, 6, 7, 8};
// Each mark wants the opposite end's colour: the bottom row starts as green, green, pink, pink,
// wall, blue, blue, yellow, yellow, and column 4 has no mark.
constexpr int kMarkColours[8] = {Y, Y, B, B, P, P, G, G};
// This cell starts with a yellow gear that stays hidden until the missing gear is brought.
constexpr int kMissingColumn = 7;
constexpr int kMissingRow = 4;

// Indexed by a cell's content, which is only looked up for gears, 1 to 4.
const char* const kGearPictures[] = {"", "data/L30/mg_sokoban/yellow", "data/L30/mg_sokoban/blue",
                                     "data/L30/mg_sokoban/pink", "data/L30/mg_sokoban/green"};

void Play(const wchar_t* sound) { SoundBank::GetInstance()->PlaySound(sound); }

int Sign(int value) { return value > 0 ? 1 : value < 0 ? -1 : 0; }

// Relative to the puzzle's origin.
float GearX(int column) { return float(113 + 60 * column); }
// Cells are 60 pixels; for example, column 2 lies at 113 + 120 = 233.
float GearY(int row) { return float(87 + 60 * row); }

} // namespace

MiniGameBase* MakeMGSokoban(const std::wstring& name, const std::wstring& onWin)
{
    return new (std::nothrow) MGSokoban(name, onWin);
}

MGSokoban::MGSokoban(const std::wstring& name, const std::wstring& onWin) : MiniGameBase(name, onWin)
{
    mPlayRect = {119, 30, 787, 484};
    SetUpPuzzle(*this, L"MG_SOKOBAN_HELP_TEXT");

    // The half-pixel offset is added to the origin where the background is placed.
    mRoot.reset(AddPuzzleSprite(nullptr, "data/L30/mg_sokoban/back", float(mOriginX) + 0.5f, float(mOriginY) + 0.5f));
    auto* board = new ExtSprite;
    mRoot->AddChild(board);
    for (int column = 0; column < kColumns; ++column)
        for (int row = 0; row < kRows; ++row) {
            const int content = kStart[row][column];
            mBoard[size_t(Cell(column, row))] = content;
            // Only gears get sprites; walls and free cells leave null entries.
            if (content > kFree)
                mGearSprites[size_t(Cell(column, row))] =
                    AddPuzzleSprite(board, kGearPictures[content], GearX(column), GearY(row));
        }
    // The gear is there in mBoard from the start and can already block slides, but it stays
    // invisible until the item is used.
    mGearSprites[size_t(Cell(kMissingColumn, kMissingRow))]->mColor.mAlpha = 0;

    // The decor layer is added after the board layer, so the masks and marks go over the gears.
    auto* decor = new ExtSprite;
    mRoot->AddChild(decor);
    const struct {
        const char* path;
        float x, y, anchorX, anchorY;
    } bigGears[] = {{"data/L30/mg_sokoban/gear1", 82, 178, 79, 85},
                    {"data/L30/mg_sokoban/gear2", 753, 394, 79, 85},
                    {"data/L30/mg_sokoban/gear3", 13, 375, 61, 66}};
    for (size_t i = 0; i < 3; ++i) {
        ExtSprite* gear = AddPuzzleSprite(decor, bigGears[i].path, bigGears[i].x, bigGears[i].y);
        gear->mAnchorX = bigGears[i].anchorX;
        gear->mAnchorY = bigGears[i].anchorY;
        // These pointers do not own anything; the sprites hang under decor.
        mBigGears[i] = gear;
    }
    AddPuzzleSprite(decor, "data/L30/mg_sokoban/gear1_mask", 11, 99);
    AddPuzzleSprite(decor, "data/L30/mg_sokoban/gear2_mask", 667, 316);
    AddPuzzleSprite(decor, "data/L30/mg_sokoban/gear3_mask", -1, 312);
    static const char* const kMarkPictures[] = {"", "data/L30/mg_sokoban/yellow_c", "data/L30/mg_sokoban/blue_c",
                                                "data/L30/mg_sokoban/pink_c", "data/L30/mg_sokoban/green_c"};
    // Over the board layer, inset 12 pixels into their cells.
    for (int mark = 0; mark < 8; ++mark)
        AddPuzzleSprite(decor, kMarkPictures[kMarkColours[mark]], GearX(kMarkColumns[mark]) + 12, GearY(kRows - 1) + 12);

    mSkipButton->mState = ImageButton::STATE_DISABLED;
}

MGSokoban::~MGSokoban() = default;

bool MGSokoban::CellAt(int x, int y, int& column, int& row) const
{
    // Floored, so that a point left of or above the board is off it.
    const float fx = float(x - mOriginX - 113) / 60.0f, fy = float(y - mOriginY - 87) / 60.0f;
    // Subtracting 1 from a negative value floors it: fx = -0.5 gives -1, off the board, where
    // plain truncation would give column 0.
    column = int(fx < 0 ? fx - 1 : fx);
    row = int(fy < 0 ? fy - 1 : fy);
    return column >= 0 && column < kColumns && row >= 0 && row < kRows;
}

void MGSokoban::SlideEnd(int column, int row, int dx, int dy, int& endColumn, int& endRow) const
{
    endColumn = column;
    endRow = row;
    // For example, from column 1 of row 0 moving right, columns 2 to 7 are free and column 8 is a
    // wall, so the gear stops at column 7.
    for (;;) {
        const int c = endColumn + dx, r = endRow + dy;
        if (c < 0 || c >= kColumns || r < 0 || r >= kRows || mBoard[size_t(Cell(c, r))] != kFree)
            return;
        endColumn = c;
        endRow = r;
    }
}

std::array<bool, 8> MGSokoban::Marks() const
{
    std::array<bool, 8> held{};
    for (size_t mark = 0; mark < 8; ++mark)
        held[mark] = mBoard[size_t(Cell(kMarkColumns[mark], kRows - 1))] == kMarkColours[mark];
    return held;
}

bool MGSokoban::AllPlaced() const
{
    for (bool held : Marks())
        if (!held)
            return false;
    return true;
}

void MGSokoban::WinTest()
{
    if (!AllPlaced())
        return;
    // Each big gear gets a different time for its full turn of 360 degrees.
    const float turns[3] = {1.0f, 2.0f, 3.0f};
    for (size_t i = 0; i < 3; ++i) {
        auto* spin = new ExtSprite_Action_Repeat(0);
        spin->AddAction(new ExtSprite_Action_RotateTo(360.0f, turns[i]));
        mBigGears[i]->SetAction(spin);
    }
    // The win sound plays only on the first call, while the timer is restarted on every call that
    // finds all marks held.
    if (!mSolved)
        Play(L"MGSokoban_Win");
    mSolved = true;
    mWinTimer = 0.01f;
}

bool MGSokoban::Direction(int& dx, int& dy) const
{
    dx = dy = 0;
    if (mHoverColumn < 0)
        return false;
    // Needs the same column or the same row, but not the same cell; a diagonal gives false. For
    // example, a selection at (3, 2) and the hover at (3, 0) give dy = -1.
    if (mHoverColumn == mSelectedColumn && mHoverRow != mSelectedRow)
        dy = Sign(mHoverRow - mSelectedRow);
    else if (mHoverRow == mSelectedRow && mHoverColumn != mSelectedColumn)
        dx = Sign(mHoverColumn - mSelectedColumn);
    return dx != 0 || dy != 0;
}

void MGSokoban::MouseMove(int x, int y)
{
    MiniGameBase::MouseMove(x, y);
    SetCloseHover(*this, x, y);
    if (mSolved)
        return;
    if (mLocked) {
        SetCursorType(CURSOR_HAND);
        return;
    }
    // The hover is cleared on every move so that leaving the board means no aim.
    mHoverColumn = mHoverRow = -1;
    int column = 0, row = 0;
    if (CellAt(x, y, column, row)) {
        mHoverColumn = column;
        mHoverRow = row;
        SetCursorType(CURSOR_HAND);
    }
}

void MGSokoban::MouseDown(int x, int y, bool right)
{
    MiniGameBase::MouseDown(x, y, right);
    if (mLocked) {
        // Also outside the play rectangle, where the panel has begun to close.
        if (!mStage)
            return;
        if (UseHeldItem(mStage, L"SokobanTile")) {
            mLocked = false;
            ResetSkip();
            mGearSprites[size_t(Cell(kMissingColumn, kMissingRow))]->SetAction(new ExtSprite_Action_FadeTo(1.0f, 0.5f));
        } else {
            ShowCaption(mStage, L"MG_SOKOBAN_TILE_NEEDED");
        }
        return;
    }
    // After the win, or with the pointer off the board, a press selects nothing.
    if (mSolved || mHoverColumn < 0)
        return;
    // A wall or a free cell is picked too; it just moves nothing.
    mSelectedColumn = mHoverColumn;
    mSelectedRow = mHoverRow;
    Play(L"MGSokoban_Select");
}

void MGSokoban::MouseUp(int x, int y)
{
    MiniGameBase::MouseUp(x, y);
    if (mSolved)
        return;
    // Held marks are taken before and after, so only a mark that has just been filled starts the
    // place sound.
    const std::array<bool, 8> before = Marks();
    if (mSelectedColumn >= 0) {
        const int selected = Cell(mSelectedColumn, mSelectedRow);
        if (mBoard[size_t(selected)] == kFree || !mGearSprites[size_t(selected)])
            return;
        int dx = 0, dy = 0;
        const bool aimed = Direction(dx, dy);
        // Otherwise the release is over a free cell, so it can aim a slide; when it does not line
        // up, the selection stays.
        if (mHoverColumn >= 0 && mBoard[size_t(Cell(mHoverColumn, mHoverRow))] != kFree) {
            // Let go over a gear, itself included, or a wall.
            mSelectedColumn = mSelectedRow = -1;
        } else if (aimed) {
            int endColumn = 0, endRow = 0;
            SlideEnd(mSelectedColumn, mSelectedRow, dx, dy, endColumn, endRow);
            const int end = Cell(endColumn, endRow);
            if (end != selected) {
                // The content and the sprite move together, which keeps the sprite table matching
                // the board for later moves and for Draw.
                mBoard[size_t(end)] = mBoard[size_t(selected)];
                mGearSprites[size_t(end)] = mGearSprites[size_t(selected)];
                mBoard[size_t(selected)] = kFree;
                mGearSprites[size_t(selected)] = nullptr;
                // The same time for any distance.
                mGearSprites[size_t(end)]->SetAction(new ExtSprite_Action_MoveTo(GearX(endColumn), GearY(endRow), 0.3f));
                Play(L"MGSokoban_Move");
            }
            mSelectedColumn = mSelectedRow = -1;
        }
    }
    const std::array<bool, 8> after = Marks();
    for (size_t mark = 0; mark < 8; ++mark)
        if (after[mark] && !before[mark])
            mPlaceTimer = 0.001f;
    WinTest();
}

void MGSokoban::Update()
{
    MiniGameBase::Update();
    mRoot->Update();
    mRoot->mColor.mAlpha = int(mAlpha * 255.0f);
    // From 0.01 at 0.003 per update, the timer passes 1 after 330 updates, and the win is reported
    // only while the panel is still open.
    if (mWinTimer > 0) {
        mWinTimer += 0.003f;
        if (mWinTimer > 1.0f && mState == kOpen)
            ReportWin();
    }
    if (mPlaceTimer >= 0) {
        mPlaceTimer += 0.01f;
        if (mPlaceTimer > 0.3f) {
            Play(L"MGSokoban_Place");
            mPlaceTimer = -1;
        }
    }
}

void MGSokoban::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    BeginPuzzleDraw(*this, g, 0, 0);
    mRoot->Draw(g);
    EndPuzzleDraw(g, 0, 0);

    // Where the picked gear would slide: shrinking copies of it on the way.
    int dx = 0, dy = 0;
    // Drawn in screen coordinates after the puzzle layer: 262 is 119 + 113 + 30, the centre of
    // column 0, and 147 is 30 + 87 + 30 for row 0.
    if (mSelectedColumn >= 0 && Direction(dx, dy)) {
        int endColumn = 0, endRow = 0;
        SlideEnd(mSelectedColumn, mSelectedRow, dx, dy, endColumn, endRow);
        const int total = std::abs(endColumn - mSelectedColumn) + std::abs(endRow - mSelectedRow);
        const ExtSprite* gear = mGearSprites[size_t(Cell(mSelectedColumn, mSelectedRow))];
        for (int d = 1; d <= total && gear && gear->mImage; ++d) {
            const int column = mSelectedColumn + dx * d, row = mSelectedRow + dy * d;
            // The copies shrink toward 0.7 at the end; with total = 3 the scales are 0.9, 0.8 and
            // 0.7, giving sides of 36, 32 and 28 pixels.
            const float s = 1.0f - 0.3f * float(d) / float(total);
            g->DrawImageStretched(gear->mImage, int(262.0f + 60.0f * float(column) - 20.0f * s),
                                  int(147.0f + 60.0f * float(row) - 20.0f * s), int(40.0f * s), int(40.0f * s));
        }
    }
    DrawBorder(g, mPlayRect.x, mPlayRect.y, mPlayRect.width, mPlayRect.height);
}

void MGSokoban::Skip()
{
    // The gears stay where they are; the marks count as held.
    for (size_t mark = 0; mark < 8; ++mark)
        mBoard[size_t(Cell(kMarkColumns[mark], kRows - 1))] = kMarkColours[mark];
    WinTest();
}

// Only the lock is saved.
std::wstring MGSokoban::GetSpecData() { return mLocked ? kLockedLine : L""; }

void MGSokoban::SetSpecData(const std::wstring& line)
{
    if (ReadLockedLine(line))
        return;
    // The board starts again; only the brought gear is kept.
    mGearSprites[size_t(Cell(kMissingColumn, kMissingRow))]->mColor.mAlpha = 255;
    mLocked = false;
    ResetSkip();
}
