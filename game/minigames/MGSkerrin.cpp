/*
 * Runs the tile-lock puzzle. mCells holds each tile's column, row and colour, and mGrid maps every
 * board position (column * 5 + row) back to the tile standing there, so the two must change
 * together. A press stores a point; MouseMove turns a drag of more than 15 pixels into one dragged
 * row or column and tracks its pixel offset; MouseUp snaps that offset to whole cells in EndDrag
 * and then tests the board. Win starts the tiles sliding apart in Update, after which clicks
 * insert and turn the key, and the finish timer reports the win.
 */
#include "game/minigames/MGSkerrin.h"

#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"
#include "game/audio/SoundBank.h"
#include "game/minigames/MiniGameStage.h"
#include "game/minigames/PuzzleHelpers.h"
#include "game/sprite/ExtSprite.h"
#include "game/sprite/ExtSpriteActions.h"
#include "game/ui/Cursors.h"
#include "game/ui/ImageButton.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

constexpr int kBoard = MGSkerrin::kSize * MGSkerrin::kCell; // 540
// The cell that stays the colour of its row, and is missing while locked.
constexpr int kMissing = 1 * 5 + 1;

void Play(const wchar_t* sound) { SoundBank::GetInstance()->PlaySound(sound); }

// Into 0 .. n - 1 whatever the sign: a drag far past the board shifts a line
// by more than a whole turn.
int Wrap(int value, int n) { return (value % n + n) % n; }

} // namespace

MiniGameBase* MakeMGSkerrin(const std::wstring& name, const std::wstring& onWin)
{
    return new (std::nothrow) MGSkerrin(name, onWin);
}

MGSkerrin::MGSkerrin(const std::wstring& name, const std::wstring& onWin) : MiniGameBase(name, onWin)
{
    mPlayRect = {136, 30, 752, 590};
    SetUpPuzzle(*this, L"MG_SKERRIN_HELP_TEXT");
    mBackground = LoadPuzzlePicture("data/L04/mg_skerrin/back");
    for (int c = 0; c < kSize; ++c)
        mTileImages[size_t(c)] = LoadPuzzlePicture("data/L04/mg_skerrin/tile_" + std::to_string(c));
    mTileBorder = LoadPuzzlePicture("data/L04/mg_skerrin/border");

    // Each tile k starts at column k / 5 and row k % 5 with colour k % 5, so the board begins
    // solved and mGrid starts as the identity.
    for (int k = 0; k < 25; ++k) {
        mCells[size_t(k)] = {k / 5, k % 5, k % 5};
        mGrid[size_t(k)] = k;
    }
    // Colours change places; the cell that is missing keeps its own.
    for (int step = 0; step < 50; ++step) {
        const int l = std::rand() % 25;
        const int m = std::rand() % 25;
        if (l != kMissing && m != kMissing)
            std::swap(mCells[size_t(l)].colour, mCells[size_t(m)].colour);
    }

    mKeyParent = std::make_unique<ExtSprite>();
    mKeySprite = new ExtSprite();
    mKeySprite->mImage = LoadPuzzlePicture("data/L04/mg_skerrin/key").release();
    mKeySprite->mOwnsImage = true;
    mKeySprite->mX = 382;
    mKeySprite->mY = 350;
    mKeySprite->mAnchorX = 89;
    mKeySprite->mAnchorY = 23;
    // The key starts fully transparent; inserting it fades it in, and MouseDown reads that alpha
    // to tell whether the key is in.
    mKeySprite->mColor = Jorl::Color(255, 255, 255, 0);
    mKeyParent->AddChild(mKeySprite);

    // The skip stays off while the puzzle is locked.
    mSkipButton->mState = ImageButton::STATE_DISABLED;
}

MGSkerrin::~MGSkerrin() = default;

bool MGSkerrin::IsSolved() const
{
    // A position's row is p % 5 because positions count by columns.
    for (int p = 0; p < 25; ++p)
        if (mCells[size_t(mGrid[size_t(p)])].colour != p % 5)
            return false;
    return true;
}

void MGSkerrin::Win()
{
    Play(L"MGSkerrin_Win");
    Play(L"MGSkerrin_Open");
    // Any value from 0 up to 1 makes Update advance the slide.
    mOpenProgress = 0.01f;
    mOpened = true;
    mSkipButton->mState = ImageButton::STATE_DISABLED;
    if (mStage)
        mStage->SetObjectState(L"atelie_door_mg", L"FadeOut");
}

void MGSkerrin::MouseDown(int x, int y, bool right)
{
    MiniGameBase::MouseDown(x, y, right);
    if (!IsInPlayRect(x, y))
        return;
    // While locked, a click inside the play rectangle only tries to use the held tile.
    if (mLocked) {
        if (!mStage)
            return;
        if (UseHeldItem(mStage, L"PuzzleTiles")) {
            Play(L"MGSkerrin_Unlock");
            mLocked = false;
            ResetSkip();
        } else {
            ShowCaption(mStage, L"MG_SKERRIN_TILE_NEEDED");
        }
        return;
    }
    if (!mOpened) {
        mPressX = x - mOriginX;
        mPressY = y - mOriginY;
        return;
    }
    // The key turns only once it is almost fully faded in (alpha above about 242 of 255), and only
    // once, because mFinishTimer then stops being negative.
    if (float(mKeySprite->mColor.mAlpha) / 255.0f > 0.95f && mFinishTimer < 0) {
        Play(L"MGSkerrin_KeyRot");
        mKeySprite->SetAction(new ExtSprite_Action_RotateTo(-180.0f, 0.85f));
        mFinishTimer = 0.01f;
        return;
    }
    // Any other click on the opened door tries to insert the key.
    if (!mStage)
        return;
    if (UseHeldItem(mStage, L"SkerrinKey")) {
        Play(L"MGSkerrin_KeyInsert");
        mKeySprite->mRotation = 0;
        mKeySprite->SetAction(new ExtSprite_Action_FadeTo(1.0f, 0.5f));
    } else {
        ShowCaption(mStage, L"MG_SKERRIN_KEY_NEEDED");
    }
}

void MGSkerrin::MouseMove(int x, int y)
{
    MiniGameBase::MouseMove(x, y);
    // The close button sits just past the right edge and above the top of the play rectangle.
    const int cx = mPlayRect.x + mPlayRect.width - 3;
    const int cy = mPlayRect.y - 17;
    mCloseHover = mImgClose && x > cx && y > cy && x < cx + mImgClose->GetWidth() && y < cy + mImgClose->GetHeight();
    if (mLocked || mOpened) {
        SetCursorType(CURSOR_HAND);
        return;
    }
    const int px = x - mOriginX;
    const int py = y - mOriginY;
    // A line is chosen only once per press, by the first move that passes the threshold.
    if (mPressX >= 0 && mDragRow < 0 && mDragColumn < 0) {
        const int dx = std::abs(px - mPressX);
        const int dy = std::abs(py - mPressY);
        // The board's first pixel row and column start nothing.
        const bool onBoard = mPressX > kBoardX && mPressY > kBoardY && (mPressX - kBoardX) / kCell <= 4 &&
                             (mPressY - kBoardY) / kCell <= 4;
        if (std::max(dx, dy) > 15 && onBoard) {
            // A mostly sideways drag takes the row under the press, a mostly vertical one the
            // column; for example, a press at x = 338 lies in column (338 - 112) / 108 = 2.
            if (dx > dy)
                mDragRow = (mPressY - kBoardY) / kCell;
            else
                mDragColumn = (mPressX - kBoardX) / kCell;
            Play(L"MGSkerrin_MoveS");
        }
    }
    // The offset is always measured from the press, so it can grow past a whole board width;
    // EndDrag and Draw wrap it.
    if (mDragRow >= 0)
        mDragOffset = px - mPressX;
    else if (mDragColumn >= 0)
        mDragOffset = py - mPressY;
}

void MGSkerrin::EndDrag()
{
    // The nearest whole number of cells, halves away from zero.
    const int shift = mDragOffset > 0 ? (mDragOffset + kCell / 2) / kCell : (mDragOffset - kCell / 2) / kCell;
    const bool row = mDragRow >= 0;
    const int line = row ? mDragRow : mDragColumn;
    for (TileCell& cell : mCells) {
        if (row && cell.row == line)
            cell.column = Wrap(cell.column + shift, kSize);
        else if (!row && cell.column == line)
            cell.row = Wrap(cell.row + shift, kSize);
    }
    // A row drag keeps each tile's row, and a column drag its column, so the moved tiles fill
    // exactly the five positions of that line and overwrite all of their mGrid entries.
    for (size_t k = 0; k < mCells.size(); ++k)
        if ((row ? mCells[k].row : mCells[k].column) == line)
            mGrid[size_t(mCells[k].column * 5 + mCells[k].row)] = int(k);
    Play(L"MGSkerrin_MoveF");
    mDragRow = -1;
    mDragColumn = -1;
    mDragOffset = 0;
}

void MGSkerrin::MouseUp(int x, int y)
{
    MiniGameBase::MouseUp(x, y);
    mPressX = -1;
    mPressY = -1;
    // A press without a drag changes nothing.
    if (mDragRow < 0 && mDragColumn < 0)
        return;
    EndDrag();
    if (IsSolved())
        Win();
}

void MGSkerrin::Update()
{
    MiniGameBase::Update();
    // At 0.005 per update, the slide goes from 0.01 to 1 in 198 updates.
    if (mOpenProgress >= 0 && mOpenProgress < 1)
        mOpenProgress = std::min(mOpenProgress + 0.005f, 1.0f);
    // Starting at 0.01 and stepping by 0.01, the timer passes 1 after about 99 updates; clamping
    // it to 1 ends the branch, so the win is reported once.
    if (mFinishTimer >= 0 && mFinishTimer < 1) {
        mFinishTimer += 0.01f;
        if (mFinishTimer > 1) {
            mFinishTimer = 1;
            ReportWin();
        }
    }
    // The parent carries the panel's fade for the key.
    mKeyParent->mColor.mAlpha = int(mAlpha * 255.0f);
    mKeySprite->Update();
}

void MGSkerrin::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    DrawFrame(g);
    g->SetClipRect(mPlayRect.x, mPlayRect.y, mPlayRect.width, mPlayRect.height);
    g->SetColor(Jorl::Color(255, 255, 255, int(mAlpha * 255.0f)));
    g->SetTintImages(true);
    g->Translate(mOriginX, mOriginY);
    if (mBackground)
        g->DrawImage(mBackground.get(), 0, 0);
    // The key is drawn before the board so that the tiles cover it until they slide away.
    mKeySprite->Draw(g);
    g->SetColor(Jorl::Color(255, 255, 255, int(mAlpha * 255.0f)));
    g->SetClipRect(kBoardX, kBoardY, kBoard, kBoard);
    for (int c = 0; c < kSize; ++c) {
        for (int r = 0; r < kSize; ++r) {
            // While locked, the missing position is left empty and shows the background.
            if (mLocked && c * 5 + r == kMissing)
                continue;
            const int colour = mCells[size_t(mGrid[size_t(c * 5 + r)])].colour;
            Jorl::DDImage* tile = colour >= 0 && colour < kSize ? mTileImages[size_t(colour)].get() : nullptr;
            // Only tiles of the dragged row move sideways, and only tiles of the dragged column
            // move vertically, each wrapped into 0 .. 539.
            int x = Wrap(kCell * c + (r == mDragRow ? mDragOffset : 0), kBoard);
            int y = Wrap(kCell * r + (c == mDragColumn ? mDragOffset : 0), kBoard);
            auto drawAt = [&](int tx, int ty) {
                if (tile)
                    g->DrawImage(tile, kBoardX + tx, kBoardY + ty);
                if (mTileBorder)
                    g->DrawImage(mTileBorder.get(), kBoardX + tx, kBoardY + ty);
            };
            if (mOpened) {
                // Rows 0 and 1 go up, 3 and 4 down, the middle row both ways.
                const int d = r < 2 ? -1 : r > 2 ? 1 : (c % 2 ? 1 : -1);
                drawAt(x, y + int(mOpenProgress * 350.0f * float(d)));
                continue;
            }
            drawAt(x, y);
            // A tile reaching over an edge shows again on the other side.
            if (x + kCell > kBoard)
                drawAt(x - kBoard, y);
            if (y + kCell > kBoard)
                drawAt(x, y - kBoard);
        }
    }
    g->Translate(-mOriginX, -mOriginY);
    g->SetTintImages(false);
    g->SetColor(Jorl::Color(255, 255, 255, 255));
    // Resets the clip to the whole 1024 x 768 screen.
    g->SetClipRect(0, 0, 1024, 768);
    DrawBorder(g, mPlayRect.x, mPlayRect.y, mPlayRect.width, mPlayRect.height);
}

void MGSkerrin::Skip()
{
    // Recolours the tiles where they stand instead of moving them, so each row gets its colour and
    // the counts stay five per colour.
    for (int p = 0; p < 25; ++p)
        mCells[size_t(mGrid[size_t(p)])].colour = p % 5;
    Win();
}

std::wstring MGSkerrin::GetSpecData()
{
    // Locked is checked first, because the board is not saved until the tile is in.
    if (mLocked)
        return kLockedLine;
    if (mOpened)
        return mKeySprite->mColor.mAlpha > 0 ? L"Key" : kOpenedLine;
    std::wstring line;
    // Colours are written by position in column order, the same order SetSpecData reads them back
    // as starting cells.
    for (int p = 0; p < 25; ++p)
        line += std::to_wstring(mCells[size_t(mGrid[size_t(p)])].colour) + L" ";
    return line;
}

void MGSkerrin::SetSpecData(const std::wstring& data)
{
    if (ReadLockedLine(data))
        return;
    if (data == L"Key" || IsOpenedLine(data)) {
        mLocked = false;
        mOpened = true;
        mOpenProgress = 0.01f;
        // The key is restored already in, unturned, so a click turns it.
        if (data == L"Key")
            mKeySprite->mColor.mAlpha = 255;
        return;
    }
    // Every line other than the locked one means the tile was brought, so the skip is enabled
    // again.
    mSkipButton->mState = ImageButton::STATE_NORMAL;
    mSkipCharge = 0;
    mLocked = false;
    // Five tiles of each of the five colours, as the slides keep them; a
    // line it could not have written keeps the start, the tiles in place.
    int colours[25];
    if (!ReadIntegers(data, colours, 25))
        return;
    // Because there are 25 values, five of each of the colours 0 to 4 also rules out any value
    // outside that range.
    for (int colour = 0; colour < kSize; ++colour)
        if (std::count(colours, colours + 25, colour) != 5)
            return;
    // Tiles are rebuilt in place with an identity mGrid, matching the order the line was written
    // in.
    for (int k = 0; k < 25; ++k) {
        mCells[size_t(k)] = {k / 5, k % 5, colours[k]};
        mGrid[size_t(k)] = k;
    }
}

void MGSkerrin::StopSounds()
{
    // Unloads every sound this puzzle plays.
    for (const wchar_t* sound : {L"MGSkerrin_Unlock", L"MGSkerrin_MoveS", L"MGSkerrin_MoveF", L"MGSkerrin_Line",
                                 L"MGSkerrin_Win", L"MGSkerrin_Open", L"MGSkerrin_KeyInsert", L"MGSkerrin_KeyRot"})
        SoundBank::GetInstance()->UnloadSound(sound);
}
