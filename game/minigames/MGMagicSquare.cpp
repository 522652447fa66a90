/*
 * Runs the magic-square board. mCells maps each cell (column x 4 + row) to a tile, and the tile
 * and glow sprites are found by tile through it. While the 7 tile is missing, a press only tries
 * to place it; after that, two presses swap two cells. Each swap restarts a short timer that
 * Update turns into CheckRows, which lights full rows and, once all four are full, starts the
 * countdown that Update ends with ReportWin. Skip and SetSpecData write mCells directly and snap
 * the sprites into place with PlaceTiles before the check.
 */
#include "game/minigames/MGMagicSquare.h"

#include "engine/image/Graphics.h"
#include "game/audio/SoundBank.h"
#include "game/minigames/MiniGameStage.h"
#include "game/minigames/PuzzleHelpers.h"
#include "game/minigames/PuzzleSprites.h"
#include "game/sprite/ExtSprite.h"
#include "game/sprite/ExtSpriteActions.h"
#include "game/ui/Cursors.h"
#include "game/ui/ImageButton.h"

#include <new>
#include <string>

namespace {

// The numbers 1 to 16 add up to 136, so each of the four rows must hold a quarter of it: 34.
constexpr int kRowSum = 34;
// The arrangement the skip puts down, the numbers shown row by row.
constexpr int kSolved[4][4] = {{1, 11, 9, 13}, {3, 7, 10, 14}, {12, 16, 2, 4}, {15, 6, 5, 8}};

void Play(const wchar_t* sound) { SoundBank::GetInstance()->PlaySound(sound); }

// A tile's swap: out, to its new cell at once, back in.
ExtSprite_Action* SwapFade(float x, float y)
{
    // The whole swap takes half a second: 0.25 to fade out, a jump that takes no time, then 0.25
    // to fade back in. The jump happens while the tile is invisible.
    auto* sequence = new ExtSprite_Action_Sequence;
    sequence->AddAction(new ExtSprite_Action_FadeTo(0, 0.25f));
    sequence->AddAction(new ExtSprite_Action_MoveTo(x, y, 0));
    sequence->AddAction(new ExtSprite_Action_FadeTo(1.0f, 0.25f));
    return sequence;
}

} // namespace

MiniGameBase* MakeMGMagicSquare(const std::wstring& name, const std::wstring& onWin)
{
    // With nothrow new, a failed allocation gives back null instead of throwing.
    return new (std::nothrow) MGMagicSquare(name, onWin);
}

MGMagicSquare::MGMagicSquare(const std::wstring& name, const std::wstring& onWin) : MiniGameBase(name, onWin)
{
    mPlayRect = {136, 30, 752, 590};
    SetUpPuzzle(*this, L"MG_MAGIC_SQUARE_HELP_TEXT");

    mRoot.reset(AddPuzzleSprite(nullptr, "data/L25/mg_msquare/back", 0, 0));
    // At the start cell i holds tile i, so the numbers run 1 to 16 down each column. Each glow is
    // an additive, clear child of its tile, so it moves with the tile.
    for (int tile = 0; tile < kCells; ++tile) {
        mCells[size_t(tile)] = tile;
        const std::string number = std::to_string(tile + 1);
        ExtSprite* sprite =
            AddPuzzleSprite(mRoot.get(), ("data/L25/mg_msquare/" + number).c_str(), CellX(tile), CellY(tile));
        if (tile == kMissingTile)
            sprite->mColor.mAlpha = 0;
        ExtSprite* glow = AddPuzzleSprite(sprite, ("data/L25/mg_msquare/" + number + "_add").c_str(), 0, 0);
        glow->mAdditive = true;
        glow->mColor.mAlpha = 0;
        mTileSprites[size_t(tile)] = sprite;
        mGlowSprites[size_t(tile)] = glow;
    }
    mSign = AddPuzzleSprite(mRoot.get(), "data/L25/mg_msquare/34", 602, 97);
    mSign->mAdditive = true;
    mSign->mColor.mAlpha = 0;
    // The light over the board pulses for as long as the puzzle exists.
    ExtSprite* light = AddPuzzleSprite(mRoot.get(), "data/L25/mg_msquare/add", 0, 0);
    light->mAdditive = true;
    light->mColor.mAlpha = 31;
    auto* pulse = new ExtSprite_Action_Repeat(0);
    pulse->AddAction(new ExtSprite_Action_FadeTo(0.5f, 0.5f));
    pulse->AddAction(new ExtSprite_Action_FadeTo(0.25f, 0.3f));
    pulse->AddAction(new ExtSprite_Action_FadeTo(1.0f, 1.8f));
    pulse->AddAction(new ExtSprite_Action_FadeTo(0.5f, 0.5f));
    pulse->AddAction(new ExtSprite_Action_FadeTo(0.125f, 0.4f));
    light->SetAction(pulse);

    mSkipButton->mState = ImageButton::STATE_DISABLED;
}

MGMagicSquare::~MGMagicSquare() = default;

void MGMagicSquare::CheckRows()
{
    // Every glow is dimmed first and only complete rows are lit again, so a row broken by the last
    // swap goes dark.
    for (ExtSprite* glow : mGlowSprites)
        glow->SetAction(new ExtSprite_Action_FadeTo(0, 0.25f));
    int complete = 0;
    for (int row = 0; row < 4; ++row) {
        int sum = 0;
        for (int column = 0; column < 4; ++column)
            sum += mCells[size_t(column * 4 + row)] + 1;
        if (sum != kRowSum)
            continue;
        ++complete;
        // The glow of the tile in the row's first column marks the row. If it is at full alpha,
        // the row was already lit. Only a row lit anew plays the sound and flashes the 34 sign.
        const bool lit = mGlowSprites[size_t(mCells[size_t(row)])]->mColor.mAlpha >= 255;
        for (int column = 0; column < 4; ++column)
            mGlowSprites[size_t(mCells[size_t(column * 4 + row)])]->SetAction(new ExtSprite_Action_FadeTo(1.0f, 0.5f));
        if (!lit) {
            Play(L"MGMagicSquare_Glow");
            auto* flash = new ExtSprite_Action_Sequence;
            flash->AddAction(new ExtSprite_Action_FadeTo(1.0f, 0.75f));
            flash->AddAction(new ExtSprite_Action_FadeTo(0, 1.0f));
            mSign->SetAction(flash);
        }
    }
    // Skip reaches this at once, because its layout makes every row 34.
    if (complete == 4) {
        Play(L"MGMagicSquare_Win");
        mWinCountdown = 0.01f;
    }
}

void MGMagicSquare::MouseDown(int x, int y, bool right)
{
    MiniGameBase::MouseDown(x, y, right);
    if (mTileMissing) {
        if (!mStage)
            return;
        if (!UseHeldItem(mStage, L"MagicSqareBlock")) {
            // The scene answers another item with its own text.
            ShowCaption(mStage, L"MG_MAGIC_SQUARE_BLOCK_NEEDED");
            return;
        }
        Play(L"MGMagicSquare_Unlock");
        mTileMissing = false;
        ResetSkip();
        mTileSprites[kMissingTile]->SetAction(new ExtSprite_Action_FadeTo(1.0f, 0.5f));
        return;
    }
    // Truncated toward zero: less than a tile left of or above the board
    // still counts as its first column or row.
    const int column = (x - mPanelX - 196) / 84;
    const int row = (y - mPanelY - 82) / 84;
    if (column < 0 || column > 3 || row < 0 || row > 3)
        return;
    // The first press on the board selects a cell and greys its tile to 192. The next press on any
    // cell, including the same one, swaps the two.
    if (mSelectedColumn < 0) {
        mSelectedColumn = column;
        mSelectedRow = row;
        Jorl::Color& colour = mTileSprites[size_t(mCells[size_t(column * 4 + row)])]->mColor;
        colour.mRed = colour.mGreen = colour.mBlue = 192;
        return;
    }
    Play(L"MGMagicSquare_Swap");
    const int selected = mSelectedColumn * 4 + mSelectedRow, clicked = column * 4 + row;
    // The grey is removed before the swap, while the selected cell still holds the greyed tile.
    Jorl::Color& colour = mTileSprites[size_t(mCells[size_t(selected)])]->mColor;
    colour.mRed = colour.mGreen = colour.mBlue = 255;
    // Choosing the same cell twice swaps it with itself, so its tile just fades out and back in
    // place.
    std::swap(mCells[size_t(selected)], mCells[size_t(clicked)]);
    mTileSprites[size_t(mCells[size_t(selected)])]->SetAction(SwapFade(CellX(selected), CellY(selected)));
    mTileSprites[size_t(mCells[size_t(clicked)])]->SetAction(SwapFade(CellX(clicked), CellY(clicked)));
    // Each swap restarts the delay, so after quick swaps only the last one is checked.
    mRowCheckTimer = 0.01f;
    mSelectedColumn = mSelectedRow = -1;
}

void MGMagicSquare::MouseMove(int x, int y)
{
    MiniGameBase::MouseMove(x, y);
    SetCloseHover(*this, x, y);
    const int px = x - mPanelX, py = y - mPanelY;
    // The board spans 196 to 532 in panel coordinates (four cells of 84). While the tile is
    // missing, the hand shows everywhere, because any press tries to place it.
    if (mTileMissing || (px >= 197 && px <= 531 && py >= 83 && py <= 417))
        SetCursorType(CURSOR_HAND);
}

void MGMagicSquare::Update()
{
    MiniGameBase::Update();
    mRoot->Update();
    mRoot->mColor.mAlpha = int(mAlpha * 255.0f);
    // The timer starts at 0.01 and gains 0.02 per update, so it passes 1 on the 50th update. It
    // then goes back to -1, so the check runs once per swap.
    if (mRowCheckTimer > 0 && mRowCheckTimer < 1) {
        mRowCheckTimer += 0.02f;
        if (mRowCheckTimer > 1) {
            mRowCheckTimer = -1;
            CheckRows();
        }
    }
    // 0.01 plus 0.005 per update passes 1 after about 200 updates. The win is then reported once.
    if (mWinCountdown > 0) {
        mWinCountdown += 0.005f;
        if (mWinCountdown > 1) {
            mWinCountdown = -1;
            ReportWin();
        }
    }
}

void MGMagicSquare::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    BeginPuzzleDraw(*this, g, mPanelX, mPanelY);
    mRoot->Draw(g);
    EndPuzzleDraw(g, mPanelX, mPanelY);
    DrawBorder(g, mPlayRect.x, mPlayRect.y, mPlayRect.width, mPlayRect.height);
}

void MGMagicSquare::PlaceTiles()
{
    // Moves each tile straight to its cell with no animation.
    for (int cell = 0; cell < kCells; ++cell) {
        ExtSprite* tile = mTileSprites[size_t(mCells[size_t(cell)])];
        tile->mX = CellX(cell);
        tile->mY = CellY(cell);
    }
}

void MGMagicSquare::Skip()
{
    // kSolved is written row by row while mCells is column-major, so the indices are swapped. Each
    // number minus one is its tile index.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            mCells[size_t(column * 4 + row)] = kSolved[row][column] - 1;
    // A swap under way would move its tiles back to where it put them:
    // they fade in where they now stand instead.
    for (ExtSprite* tile : mTileSprites)
        if (tile->mAction)
            tile->SetAction(new ExtSprite_Action_FadeTo(1.0f, 0.25f));
    PlaceTiles();
    CheckRows();
}

std::wstring MGMagicSquare::GetSpecData()
{
    if (mTileMissing)
        return kLockedLine;
    std::wstring line;
    // For example, the start layout saves as 0 to 15, each number followed by a blank.
    for (int tile : mCells)
        line += std::to_wstring(tile) + L" ";
    return line;
}

void MGMagicSquare::SetSpecData(const std::wstring& line)
{
    if (ReadLockedLine(line))
        return;
    // Any line other than the locked one means the tile was placed, so it is shown at once.
    mTileMissing = false;
    // Our own saves leave the skip usable once the tile is in, as placing
    // it does.
    ResetSkip();
    mTileSprites[kMissingTile]->mColor.mAlpha = 255;
    // Cells the line does not reach keep their start tile; a line that
    // does not hold each tile once would show some twice and lose others,
    // and keeps the start layout.
    std::array<int, kCells> cells{};
    for (int cell = 0; cell < kCells; ++cell)
        cells[size_t(cell)] = cell;
    ScanIntegers(line, cells.data(), kCells);
    if (PlacesEachOnce(cells.data(), kCells, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, -1))
        mCells = cells;
    PlaceTiles();
    // The check plays sounds: on the main thread.
    if (mStage)
        mStage->RunOnMainThread([this] { CheckRows(); });
    else
        CheckRows();
}

void MGMagicSquare::StopSounds()
{
    for (const wchar_t* sound :
         {L"MGMagicSquare_Unlock", L"MGMagicSquare_Glow", L"MGMagicSquare_Swap", L"MGMagicSquare_Win"})
        SoundBank::GetInstance()->UnloadSound(sound);
}
