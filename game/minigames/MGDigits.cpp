/*
 * Runs the digit-block puzzle. Blocks move between a nine-place tray and a 3 x 3 frame through a
 * single block held on the pointer, and a frame place takes a block only when Fits agrees with its
 * occupied neighbours. MouseDown does all the moving, either by picking a block up or by PutDown's
 * swap, and starts the win once IsGridFull holds; Update then counts the timer up and reports the
 * win. mGrid, mTray and mDragged are the state the saved line records, and PlaceSprites moves the
 * sprites to match it after Skip or a load.
 */
#include "game/minigames/MGDigits.h"

#include "engine/image/Graphics.h"
#include "game/audio/SoundBank.h"
#include "game/minigames/MiniGameStage.h"
#include "game/minigames/PuzzleHelpers.h"
#include "game/minigames/PuzzleSprites.h"
#include "game/sprite/ExtSprite.h"
#include "game/sprite/ExtSpriteActions.h"
#include "game/ui/Cursors.h"
#include "game/ui/ImageButton.h"

#include <algorithm>
#include <new>
#include <string>

// Indexed by block, then kLeft, kTop, kRight, kBottom. Block 0's right edge shows 8, so a block
// set to its right must show 8 on its left edge.
const int MGDigits::kEdges[kBlocks][4] = {
    {2, 2, 8, 8}, {3, 2, 2, 5}, {8, 1, 5, 2}, {8, 6, 8, 2}, {4, 5, 7, 2},
    {2, 5, 1, 9}, {8, 2, 8, 5}, {1, 8, 4, 7}, {1, 9, 8, 2},
};

namespace {

// The tray's top in panel coordinates; TrayIndexAt tests the same band, from 482 down to 567.
constexpr float kTrayY = 482.0f;
// A block picture's side. TrayX steps by it, and the frame's hit tests accept a point at most this
// far past a place's corner.
constexpr int kBlockSide = 85;

void Play(const wchar_t* sound) { SoundBank::GetInstance()->PlaySound(sound); }

// A glow fading out and back in, for ever.
ExtSprite_Action* Breathing(float half)
{
    // A count of -1 repeats without end. Each fade lasts the given time, so a full cycle takes
    // twice that.
    auto* repeat = new ExtSprite_Action_Repeat(-1);
    repeat->AddAction(new ExtSprite_Action_FadeTo(0, half));
    repeat->AddAction(new ExtSprite_Action_FadeTo(1.0f, half));
    return repeat;
}

} // namespace

MiniGameBase* MakeMGDigits(const std::wstring& name, const std::wstring& onWin)
{
    // Returns null instead of throwing if the allocation fails.
    return new (std::nothrow) MGDigits(name, onWin);
}

MGDigits::MGDigits(const std::wstring& name, const std::wstring& onWin) : MiniGameBase(name, onWin)
{
    mPlayRect = {117, 30, 790, 590};
    SetUpPuzzle(*this, L"MG_DIGITS_HELP_TEXT");

    // Every other sprite is added under the background. Draw draws only it and the held block, so
    // the gears and the blocks appear through it.
    mBackground.reset(AddPuzzleSprite(nullptr, "data/CE03/mg_digits/back", 117.5f, 30.5f));
    ExtSprite* back = mBackground.get();
    mGearLarge = AddPuzzleSprite(back, "data/CE03/mg_digits/gear2", 594, 82);
    mGearLarge->mAnchorX = mGearLarge->mAnchorY = 76;
    AddPuzzleSprite(back, "data/CE03/mg_digits/gear2_chadow", 500, 35);
    mGearSmall = AddPuzzleSprite(back, "data/CE03/mg_digits/gear1", 164, 467);
    mGearSmall->mAnchorX = mGearSmall->mAnchorY = 55;
    AddPuzzleSprite(back, "data/CE03/mg_digits/gear1_chadow", 112, 365);
    AddPuzzleSprite(back, "data/CE03/mg_digits/gear2_mask", 512, -1);
    AddPuzzleSprite(back, "data/CE03/mg_digits/gear1_mask", 103, 412);
    AddPuzzleSprite(back, "data/CE03/mg_digits/add1", 112, -7)->SetAction(Breathing(1.0f));
    AddPuzzleSprite(back, "data/CE03/mg_digits/add2", 649, 313)->SetAction(Breathing(2.0f));
    // Each block starts in the tray place of its own number, with the frame empty.
    for (int block = 0; block < kBlocks; ++block) {
        const std::string path = "data/CE03/mg_digits/counter" + std::to_string(block + 1);
        mBlockSprites[size_t(block)] = AddPuzzleSprite(back, path.c_str(), TrayX(block), kTrayY);
        mTray[size_t(block)] = block;
        mGrid[size_t(block)] = -1;
    }
    // Block 3 already lies in tray place 3 but stays invisible; while locked, MouseDown returns
    // before any pick-up.
    mBlockSprites[kMissingBlock]->mColor.mAlpha = 0;
    // The skip stays off while locked; unlocking and loading call ResetSkip.
    mSkipButton->mState = ImageButton::STATE_DISABLED;
}

MGDigits::~MGDigits() = default;

int MGDigits::TrayIndexAt(int x, int y)
{
    // Nine places 85 wide from x 12. For example, x 280 gives (280 - 12) / 85 = 3; x 777 and
    // beyond, past place 8, give -1.
    return x >= 12 && x <= 776 && y >= 482 && y <= 567 ? (x - 12) / 85 : -1;
}

int MGDigits::SlotColumnAt(int x, int y)
{
    if (x < 273 || x > 554 || y < 117 || y > 398)
        return -1;
    // Column starts are 99 apart but a block is 85 wide. For example, x 370 gives column 0, yet it
    // lies 97 past that column's start, so the test below returns -1.
    const int column = (x - 273) / 99;
    // The gaps between the columns belong to none.
    return column >= 0 && column <= 2 && float(x) - SlotX(column) <= float(kBlockSide) ? column : -1;
}

int MGDigits::SlotRowAt(int x, int y)
{
    if (x < 273 || x > 554 || y < 117 || y > 398)
        return -1;
    // Rows are 96 apart. For example, y 210 gives row 0 but lies 93 below its top, beyond 85, so
    // the result is -1. Both tests check the whole box, so a point yields a column only inside the
    // frame's rows too.
    const int row = (y - 117) / 96;
    return row >= 0 && row <= 2 && float(y) - SlotY(row) <= float(kBlockSide) ? row : -1;
}

bool MGDigits::IsGridFull() const
{
    // Any -1 place means the frame still has a gap.
    for (int block : mGrid)
        if (block < 0)
            return false;
    return true;
}

bool MGDigits::Fits(int column, int row, int block) const
{
    // Each occupied neighbour, the edge of the block it touches, and that
    // neighbour's opposite edge.
    const struct {
        int dc, dr, edge, opposite;
    } sides[] = {{-1, 0, kLeft, kRight}, {0, -1, kTop, kBottom}, {1, 0, kRight, kLeft}, {0, 1, kBottom, kTop}};
    // Sides off the 3 x 3 frame and empty neighbours impose nothing, so the first block fits
    // anywhere. Block 1 placed right of block 0 fails: block 0's right shows 8, block 1's left
    // shows 3.
    for (const auto& side : sides) {
        const int c = column + side.dc, r = row + side.dr;
        if (c < 0 || c > 2 || r < 0 || r > 2)
            continue;
        // Frame places are numbered column * 3 + row, as everywhere in mGrid.
        const int neighbour = mGrid[size_t(c * 3 + r)];
        if (neighbour >= 0 && kEdges[neighbour][side.opposite] != kEdges[block][side.edge])
            return false;
    }
    return true;
}

void MGDigits::Update()
{
    MiniGameBase::Update();
    mBackground->Update();
    // The background and everything under it follow the panel's fade in mAlpha every frame.
    mBackground->mColor.mAlpha = int(mAlpha * 255.0f);
    if (mWinTimer > 0) {
        // Waits for the panel to be open; once won, opened again, it stays won.
        mWinTimer += 0.01f;
        if (mWinTimer > 1.0f && mState == kOpen)
            ReportWin();
    }
}

void MGDigits::MouseMove(int x, int y)
{
    MiniGameBase::MouseMove(x, y);
    SetCloseHover(*this, x, y);
    // Hit tests work in panel coordinates, measured from the panel's corner at 117, 30.
    const int px = x - mOriginX, py = y - mOriginY;
    if (mLocked) {
        SetCursorType(CURSOR_HAND);
        return;
    }
    const int tray = TrayIndexAt(px, py);
    const int column = SlotColumnAt(px, py), row = SlotRowAt(px, py);
    // The hand shows while carrying a block, or over any occupied tray or frame place.
    if (mDragged >= 0 || (tray >= 0 && mTray[size_t(tray)] >= 0) ||
        (column >= 0 && row >= 0 && mGrid[size_t(column * 3 + row)] >= 0))
        SetCursorType(CURSOR_HAND);
    if (mDragged >= 0) {
        ExtSprite* sprite = mBlockSprites[size_t(mDragged)];
        // 42.5 is half the 85-pixel block, which keeps the pointer at the block's centre.
        sprite->mX = float(px) - 42.5f;
        sprite->mY = float(py) - 42.5f;
    }
}

void MGDigits::PutDown(int& place, float x, float y)
{
    Play(L"MGDigits_Insert");
    ExtSprite* sprite = mBlockSprites[size_t(mDragged)];
    sprite->mX = x;
    sprite->mY = y;
    // The swap lets a drop on an occupied place trade blocks: the block lying there becomes
    // mDragged, while an empty place's -1 ends the drag.
    const int held = place;
    place = mDragged;
    mDragged = held;
}

void MGDigits::MouseDown(int x, int y, bool right)
{
    MiniGameBase::MouseDown(x, y, right);
    const int px = x - mOriginX, py = y - mOriginY;
    if (mLocked) {
        // Without a stage there is nothing to use, and the press is dropped.
        if (!mStage)
            return;
        // A press with nothing held also shows the caption.
        if (mStage->GetHeldItem() && UseHeldItem(mStage, L"CE_DigitBlock")) {
            Play(L"MGDigits_Insert");
            ResetSkip();
            mLocked = false;
            // The brought block becomes visible where it already lies in the tray.
            mBlockSprites[kMissingBlock]->mColor.mAlpha = 255;
        } else {
            ShowCaption(mStage, L"MG_DIGITS_BLOCK_NEEDED");
        }
        return;
    }
    // Once the frame is full, no more moves are taken.
    if (mWinTimer >= 0)
        return;
    const int tray = TrayIndexAt(px, py);
    const int column = SlotColumnAt(px, py), row = SlotRowAt(px, py);
    if (mDragged < 0) {
        // The block's sprite stays until the pointer moves.
        if (tray >= 0 && mTray[size_t(tray)] >= 0) {
            mDragged = mTray[size_t(tray)];
            mTray[size_t(tray)] = -1;
        } else if (column >= 0 && row >= 0 && mGrid[size_t(column * 3 + row)] >= 0) {
            mDragged = mGrid[size_t(column * 3 + row)];
            mGrid[size_t(column * 3 + row)] = -1;
        }
    } else if (tray >= 0) {
        // A tray place takes any block; only the frame checks edges.
        PutDown(mTray[size_t(tray)], TrayX(tray), kTrayY);
    } else if (column >= 0 && row >= 0) {
        // Fits looks only at the neighbours, not at the block being swapped out of this place, so
        // a fitting block may replace any occupant.
        if (Fits(column, row, mDragged))
            PutDown(mGrid[size_t(column * 3 + row)], SlotX(column), SlotY(row));
        else
            ShowCaption(mStage, L"MG_DIGITS_WRONG_BLOCK");
    }
    // Checked on every press that gets this far, which also catches a frame filled by Skip.
    if (IsGridFull() && mWinTimer < 0) {
        // Four turns.
        for (ExtSprite* gear : {mGearSmall, mGearLarge})
            if (gear)
                gear->SetAction(new ExtSprite_Action_RotateTo(1440.0f, 7.0f));
        // A positive timer is what Update counts up and what stops further moves.
        mWinTimer = 0.01f;
        Play(L"MGDigits_Win");
    }
}

void MGDigits::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    // The offsets are 0 because the background sprite itself sits at the panel's corner.
    BeginPuzzleDraw(*this, g, 0, 0);
    mBackground->Draw(g);
    // The block on the pointer over everything.
    if (mDragged >= 0)
        mBlockSprites[size_t(mDragged)]->Draw(g);
    EndPuzzleDraw(g, 0, 0);
    DrawBorder(g, mPlayRect.x, mPlayRect.y, mPlayRect.width, mPlayRect.height);
}

void MGDigits::PlaceSprites()
{
    // The held block is in neither array, so its sprite stays where it was.
    for (int place = 0; place < kBlocks; ++place) {
        if (const int block = mGrid[size_t(place)]; block >= 0) {
            // Place p is column p / 3 and row p % 3; for example, place 5 is column 1, row 2.
            mBlockSprites[size_t(block)]->mX = SlotX(place / 3);
            mBlockSprites[size_t(block)]->mY = SlotY(place % 3);
        }
        if (const int block = mTray[size_t(place)]; block >= 0) {
            mBlockSprites[size_t(block)]->mX = TrayX(place);
            mBlockSprites[size_t(block)]->mY = kTrayY;
        }
    }
}

void MGDigits::Skip()
{
    // Reading order, not the filling the edges accept; the skip button's
    // press goes on into MouseDown, whose full-frame test starts the win.
    mDragged = -1;
    // Block 3 x row + column goes to each place. For example, column 2, row 0 gets block 2, and
    // column 0, row 2 gets block 6.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row) {
            mTray[size_t(column * 3 + row)] = -1;
            mGrid[size_t(column * 3 + row)] = 3 * row + column;
        }
    PlaceSprites();
}

std::wstring MGDigits::GetSpecData()
{
    if (mLocked)
        return kLockedLine;
    // Nineteen numbers: the held block, the nine frame places, then the nine tray places. The
    // start writes -1, nine times -1, then 0 to 8.
    std::wstring line = std::to_wstring(mDragged);
    for (int block : mGrid)
        line += L" " + std::to_wstring(block);
    for (int block : mTray)
        line += L" " + std::to_wstring(block);
    return line;
}

void MGDigits::SetSpecData(const std::wstring& line)
{
    // A line that ReadLockedLine accepts ends the load here, with nothing else changed.
    if (ReadLockedLine(line))
        return;
    // Any other line means the block was used, so it is shown and the skip reset, even when the
    // numbers that follow are rejected.
    mLocked = false;
    ResetSkip();
    mBlockSprites[kMissingBlock]->mColor.mAlpha = 255;
    // Each block in one place: a line it could not have written (a block in
    // two places would fill the frame at once) keeps the start, the fourth
    // block in the tray.
    int values[1 + 2 * kBlocks];
    if (ReadIntegers(line, values, 1 + 2 * kBlocks) &&
        PlacesEachOnce(values, 1 + 2 * kBlocks, {0, 1, 2, 3, 4, 5, 6, 7, 8}, -1)) {
        // A saved held block keeps its sprite wherever it lies until the pointer moves.
        mDragged = values[0];
        std::copy_n(values + 1, kBlocks, mGrid.begin());
        std::copy_n(values + 1 + kBlocks, kBlocks, mTray.begin());
    }
    PlaceSprites();
}
