/*
 * Runs the sliding-dice puzzle. Ten dice, values 1 to 5 drawn as red and 11 to 15 as green, sit
 * among holes and empty cells, and each must reach the cell its start cell mirrors to across the
 * columns. A press lifts a die, mouse moves carry it one free cell at a time, and the release sets
 * it down and checks for a group or full win. A full win plays a flash whose end slides the plate
 * down; once it is far enough, a press gives the plate and wins. Until the missing die is fitted,
 * presses only try to fit it.
 */
#include "game/minigames/MGDice.h"

#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"
#include "engine/util/LazyTransform.h"
#include "engine/util/MersenneTwister.h"
#include "game/audio/SoundBank.h"
#include "game/minigames/MiniGameStage.h"
#include "game/minigames/PuzzleHelpers.h"
#include "game/ui/Cursors.h"
#include "game/ui/ImageButton.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// Spacing in pixels between cells; half of each (29 and 28) is both a cell's centre offset and the
// drag distance that moves a carried die on by one cell.
constexpr int kPitchX = 58;
constexpr int kPitchY = 57;

void Play(const wchar_t* sound) { SoundBank::GetInstance()->PlaySound(sound); }

// Only these values count as dice; 0 is an empty cell.
bool IsDie(int value) { return (value >= 1 && value <= 5) || (value >= 11 && value <= 15); }

} // namespace

// With nothrow new, a failed allocation returns null instead of throwing.
MiniGameBase* MakeMGDice(const std::wstring& name, const std::wstring& onWin)
{
    return new (std::nothrow) MGDice(name, onWin);
}

MGDice::Board MGDice::StartBoard()
{
    Board board;
    board.fill(kHole);
    // Cells are indexed column times kRows plus row everywhere on the board.
    auto set = [&](int c, int r, int v) { board[size_t(c * kRows + r)] = v; };
    set(2, 0, 11), set(4, 0, 0), set(6, 0, 1);
    set(1, 1, 13), set(2, 1, 12), set(3, 1, 0), set(4, 1, 0), set(5, 1, 0), set(6, 1, 2), set(7, 1, 3);
    set(0, 2, 15), set(1, 2, 14), set(7, 2, 4), set(8, 2, 5);
    return board;
}

// Each start value, holes and empty cells included, moves to the mirrored column in the same row,
// so the value at column 2 goes to column kColumns-3.
MGDice::Board MGDice::GoalBoard()
{
    const Board start = StartBoard();
    Board goal = start;
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r)
            goal[size_t((kColumns - 1 - c) * kRows + r)] = start[size_t(c * kRows + r)];
    return goal;
}

const std::array<int, 14>& MGDice::SaveOrder()
{
    // Built once, on first use: the 14 non-hole start cells in ascending index, so column by
    // column, top row first. Read in this order, the start board saves as "15 13 14 11 12 0 0 0 0
    // 1 2 3 4 5".
    static const std::array<int, 14> order = [] {
        std::array<int, 14> cells{};
        const Board start = StartBoard();
        size_t n = 0;
        for (int i = 0; i < kColumns * kRows; ++i)
            if (start[size_t(i)] != kHole)
                cells[n++] = i;
        return cells;
    }();
    return order;
}

MGDice::MGDice(const std::wstring& name, const std::wstring& onWin) : MiniGameBase(name, onWin)
{
    mPlayRect = {38, 25, 908, 600};
    SetUpPuzzle(*this, L"MG_DICE_HELP_TEXT");
    const std::string folder = "data/L06/mgDice/";
    mBack = LoadPuzzlePicture(folder + "back");
    mCover = LoadPuzzlePicture(folder + "cover");
    mMask = LoadPuzzlePicture(folder + "mask");
    // Pictures are stored at the die's own value, filling slots 1 to 5 and 11 to 15; DrawDie draws
    // nothing for an empty slot.
    for (int v = 1; v <= 5; ++v) {
        mDieImages[size_t(v)] = LoadPuzzlePicture(folder + "block" + std::to_string(v));
        mDieImages[size_t(v + 10)] = LoadPuzzlePicture(folder + "block" + std::to_string(v) + "_g");
    }
    mAddRed = LoadPuzzlePicture(folder + "add_red");
    mAddGreen = LoadPuzzlePicture(folder + "add_green");
    mStarRed = LoadPuzzlePicture(folder + "star_red");
    mStarGreen = LoadPuzzlePicture(folder + "star_green");
    mBoard = StartBoard();
    // Skip stays off until the die is fitted or a play line is loaded.
    mSkipButton->mState = ImageButton::STATE_DISABLED;
}

MGDice::~MGDice() = default;

// True when every cell whose goal value lies in lo..hi already holds that value. The goal board is
// rebuilt on each call.
bool MGDice::GroupHome(int lo, int hi) const
{
    const Board goal = GoalBoard();
    for (size_t i = 0; i < goal.size(); ++i)
        if (goal[i] >= lo && goal[i] <= hi && mBoard[i] != goal[i])
            return false;
    return true;
}

void MGDice::MouseDown(int x, int y, bool right)
{
    MiniGameBase::MouseDown(x, y, right);
    if (mDieMissing) {
        if (!mStage)
            return;
        // Fitting the die turns Skip on and ends the press, so the same press lifts nothing.
        if (!UseHeldItem(mStage, L"L10_Dice")) {
            ShowCaption(mStage, L"MG_DICE_DIE_NEEDED");
            return;
        }
        mDieMissing = false;
        ResetSkip();
        Play(L"MGDice_DieFixed");
        return;
    }
    if (mPlateReady) {
        GiveItemAndWin(*this, L"PhotoPlate");
        return;
    }
    // A second button pressed while a die is carried picks no other: the
    // carried one would be lost from the board.
    if (mFlashAll >= 0 || mPlateProgress >= 0 || mHeldValue >= 0)
        return;
    // The press is turned into a cell by removing the panel, the 50 by 70 margin and the plate
    // offset, then dividing by the pitch: 130 pixels across gives column 2.
    const int column = int((float(x - mPanelX - 50) - mPlateX) / float(kPitchX));
    const int row = int((float(y - mPanelY - 70) - mPlateY) / float(kPitchY));
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows || At(column, row) < 1)
        return;
    mHeldValue = At(column, row);
    // The cell is emptied at once, so moves treat it as free; until release the die lives only in
    // mHeldValue.
    mBoard[size_t(column * kRows + row)] = 0;
    mHeldColumn = column;
    mHeldRow = row;
    // The anchor is the cell's centre in panel coordinates, and drag offsets are measured from it.
    mAnchorX = int(float(kPitchX * column) + mPlateX + 50.0f + 29.0f);
    mAnchorY = int(float(kPitchY * row) + mPlateY + 70.0f + 28.0f);
}

void MGDice::MouseMove(int x, int y)
{
    MiniGameBase::MouseMove(x, y);
    if (mDieMissing)
        SetCursorType(CURSOR_HAND);
    if (mHeldColumn >= 0 && mHeldRow >= 0) {
        const int c = mHeldColumn, r = mHeldRow;
        int dx = x - mPanelX - mAnchorX;
        int dy = y - mPanelY - mAnchorY;
        // Holes and dice block; the carried die's own cell stands free.
        const bool right = c + 1 <= kColumns - 1 && At(c + 1, r) == 0;
        const bool left = c - 1 >= 0 && At(c - 1, r) == 0;
        const bool up = r - 1 >= 0 && At(c, r - 1) == 0;
        const bool down = r + 1 <= kRows - 1 && At(c, r + 1) == 0;
        if ((dx > 0 && !right) || (dx < 0 && !left))
            dx = 0;
        if ((dy < 0 && !up) || (dy > 0 && !down))
            dy = 0;
        // One axis; on a tie the horizontal.
        if (std::abs(dy) > std::abs(dx))
            dx = 0;
        else
            dy = 0;
        // One step per move event: with dx at 35 and a free cell to the right, the column goes up
        // by one and the anchor by 58, so the same pointer is then 23 left of the new centre.
        if (dx > 29 && c + 1 < kColumns) {
            ++mHeldColumn;
            mAnchorX += kPitchX;
        } else if (dx < -29 && c - 1 >= 0) {
            --mHeldColumn;
            mAnchorX -= kPitchX;
        } else if (dy < -28 && r - 1 >= 0) {
            --mHeldRow;
            mAnchorY -= kPitchY;
        } else if (dy > 28 && r + 1 < kRows) {
            ++mHeldRow;
            mAnchorY += kPitchY;
        }
        // Draw shows the carried die shifted by this offset from its cell.
        mDragX = dx;
        mDragY = dy;
    }
    if (mPlateReady && !mWon)
        SetCursorType(CURSOR_HAND);
}

void MGDice::MouseUp(int x, int y)
{
    MiniGameBase::MouseUp(x, y);
    if (mPlateReady || mDieMissing)
        return;
    int dropped = -1;
    if (mHeldValue >= 0 && mHeldColumn >= 0 && mHeldRow >= 0) {
        Play(L"MGDice_DieFixed");
        // The reached cell is empty, since steps only enter cells holding 0 and the lifted cell
        // was cleared.
        mBoard[size_t(mHeldColumn * kRows + mHeldRow)] = mHeldValue;
        dropped = mHeldValue;
        mHeldValue = mHeldColumn = mHeldRow = -1;
        mAnchorX = mAnchorY = 0;
    }
    const bool all = GroupHome(1, 5) && GroupHome(11, 15);
    // Found once: from the end of the flash the plate slides, and a release
    // then would flash again and start the plate over from the top.
    if (all && mFlashAll < 0 && mPlateProgress < 0) {
        Play(L"MGDice_Win");
        mFlashAll = 0.01f;
    } else if (!all && dropped >= 1 && dropped <= 5 && GroupHome(1, 5) && mFlashRed < 0) {
        Play(L"MGDice_HalfWin");
        mFlashRed = 0.01f;
    } else if (!all && dropped >= 11 && dropped <= 15 && GroupHome(11, 15) && mFlashGreen < 0) {
        Play(L"MGDice_HalfWin");
        mFlashGreen = 0.01f;
    }
}

void MGDice::Update()
{
    MiniGameBase::Update();
    // A flash climbs 0.01 per update from 0.01, about 100 updates, then rests at -1; only the end
    // of the full flash starts the plate.
    for (float* flash : {&mFlashAll, &mFlashRed, &mFlashGreen}) {
        if (*flash >= 0 && *flash < 1) {
            *flash += 0.01f;
            if (*flash > 1) {
                *flash = -1.0f;
                if (flash == &mFlashAll)
                    mPlateProgress = 0.01f;
            }
        }
    }
    // The plate moves 0.005 per update, about 200 updates, and stops at 1; past 0.33, about 66
    // updates, a press takes it. mPlateY follows linearly from start to end.
    if (mPlateProgress >= 0 && mPlateProgress < 1) {
        mPlateProgress = std::min(mPlateProgress + 0.005f, 1.0f);
        if (mPlateProgress > 0.33f)
            mPlateReady = true;
        mPlateY = mPlateStartY + (mPlateEndY - mPlateStartY) * mPlateProgress;
    }
    // Each star counts its delay down by 0.01 per update, then its phase runs 0.003 per update,
    // about 334 updates. It then waits RandomFloat(5.0f) plus 2, so a delay of 3.5 lasts 350
    // updates.
    for (auto [phase, delay] : {std::pair{&mStarRedPhase, &mStarRedDelay}, std::pair{&mStarGreenPhase, &mStarGreenDelay}}) {
        if (*delay < 0)
            *phase += 0.003f;
        else
            *delay -= 0.01f;
        if (*phase > 1) {
            *phase = 0;
            *delay = Jorl::RandomFloat(5.0f) + 2.0f;
        }
    }
}

void MGDice::DrawDie(Jorl::Graphics* g, int value, int x, int y)
{
    Jorl::DDImage* die = mDieImages[size_t(value)].get();
    if (!die)
        return;
    const int fade = int(255.0f * mAlpha);
    g->SetColor(Jorl::Color(255, 255, 255, fade));
    g->DrawImage(die, x, y);
    const bool red = value <= 5;
    // One additive pass for each running flash, the full one and the die's own group; both can
    // brighten it at once.
    for (float flash : {mFlashAll, red ? mFlashRed : mFlashGreen}) {
        if (flash <= 0)
            continue;
        g->SetColor(Jorl::Color(255, 255, 255, FlashAlpha(flash, mAlpha)));
        g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
        g->DrawImage(die, x, y);
        g->SetDrawMode(Jorl::DRAWMODE_NORMAL);
    }
}

void MGDice::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    DrawFrame(g);
    const int fade = int(255.0f * mAlpha);
    g->SetColor(Jorl::Color(255, 255, 255, fade));
    g->SetTintImages(true);
    g->Translate(mPanelX, mPanelY);
    if (mBack)
        g->DrawImage(mBack.get(), 0, 0);
    // Clipping to the play area cuts the sliding cover and the dice at its edges.
    g->SetClipRect(0, 0, mPlayRect.width, mPlayRect.height);
    if (mCover)
        g->DrawImageAtFloat(mCover.get(), mPlateX, mPlateY);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const int v = At(c, r);
            // Die 5 stays hidden while the die is missing, since it is the one to be fitted.
            if (!IsDie(v) || (mDieMissing && v == 5))
                continue;
            DrawDie(g, v, int(mPlateX + 50.0f + float(kPitchX * c)), int(mPlateY + 70.0f + float(kPitchY * r)));
        }
    }
    // The carried die is drawn last, tinted, at its cell plus the drag offset, so it sits over the
    // others.
    if (IsDie(mHeldValue) && mDieImages[size_t(mHeldValue)]) {
        g->SetColor(Jorl::Color(128, 128, 255, fade));
        g->DrawImage(mDieImages[size_t(mHeldValue)].get(),
                     int(mPlateX + 50.0f + float(kPitchX * mHeldColumn + mDragX)),
                     int(mPlateY + 70.0f + float(kPitchY * mHeldRow + mDragY)));
    }
    g->SetColor(Jorl::Color(255, 255, 255, fade));
    g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
    if (mAddRed)
        g->DrawImage(mAddRed.get(), 146, int(mPlateY - 4.0f));
    if (mAddGreen)
        g->DrawImage(mAddGreen.get(), 598, int(mPlateY - 3.0f));
    // Each star grows, shrinks through nothing to a mirror image and back
    // while it turns twice.
    auto star = [&](Jorl::DDImage* image, float phase, float left, float top) {
        if (!image)
            return;
        // The scale rises to 1 at a quarter phase, passes 0 at half, reaches -1 at three quarters
        // and returns to 0 at the end.
        const float s = std::sin(2.0f * 3.1415f * phase);
        Jorl::LazyTransform t;
        t.Scale(s, s);
        t.RotateDegrees(phase * 720.0f);
        // The transform turns about the picture's centre, placed at left plus half the width
        // (integer halves).
        t.Translate(left + float(image->GetWidth() / 2), top + float(image->GetHeight() / 2));
        g->DrawImageTransformedAtFloat(image, t, 0, 0);
    };
    star(mStarRed.get(), mStarRedPhase, 152.0f, mPlateY - 7.0f);
    star(mStarGreen.get(), mStarGreenPhase, 688.0f, mPlateY - 5.0f);
    g->SetDrawMode(Jorl::DRAWMODE_NORMAL);
    // The clip widens to the 1024 by 768 screen in panel-translated coordinates, so the mask can
    // draw outside the play area.
    g->SetClipRect(-mPanelX, -mPanelY, 1024, 768);
    if (mMask)
        g->DrawImage(mMask.get(), 139, 523);
    g->Translate(-mPanelX, -mPanelY);
    g->SetTintImages(false);
    g->SetColor(Jorl::Color(255, 255, 255, 255));
    DrawBorder(g, mPlayRect.x, mPlayRect.y, mPlayRect.width, mPlayRect.height);
}

void MGDice::Skip()
{
    // Only the dice move home, a carried one with the others (dropped where
    // it was carried, it would stand on another); the next release finds
    // the win.
    mBoard = GoalBoard();
    mHeldValue = mHeldColumn = mHeldRow = -1;
    mAnchorX = mAnchorY = 0;
}

std::wstring MGDice::GetSpecData()
{
    // The locked and opened states save only their marker line, no board.
    if (mDieMissing)
        return kLockedLine;
    if (mPlateReady)
        return kOpenedLine;
    // A carried die is saved in the cell it has reached, where letting go
    // would put it: the line keeps all ten.
    Board board = mBoard;
    if (IsDie(mHeldValue) && mHeldColumn >= 0 && mHeldRow >= 0 && At(mHeldColumn, mHeldRow) == 0)
        board[size_t(mHeldColumn * kRows + mHeldRow)] = mHeldValue;
    std::wstring line;
    // Cell values are joined by single spaces in SaveOrder order.
    for (int cell : SaveOrder())
        line += (line.empty() ? L"" : L" ") + std::to_wstring(board[size_t(cell)]);
    return line;
}

void MGDice::SetSpecData(const std::wstring& data)
{
    // A locked line marks the die missing and leaves the board untouched.
    if (ReadLockedLine(data)) {
        mDieMissing = true;
        return;
    }
    // An opened line restores the goal board with the plate at its end, so the next press takes
    // it.
    if (IsOpenedLine(data)) {
        mBoard = GoalBoard();
        mPlateProgress = 1.0f;
        mPlateY = mPlateEndY;
        mDieMissing = false;
        mPlateReady = true;
        return;
    }
    // Any other line, even one that fails to read, turns Skip on and clears all progress flags.
    mSkipButton->mState = ImageButton::STATE_NORMAL;
    mDieMissing = false;
    mPlateReady = false;
    mSkipCharge = 0;
    // Each of the ten dice on one cell, the other four free; a line it could
    // not have written keeps the start, the die in its place.
    int values[14];
    if (!ReadIntegers(data, values, 14) || !PlacesEachOnce(values, 14, {1, 2, 3, 4, 5, 11, 12, 13, 14, 15}, 0))
        return;
    // Values go back to the cells in the same order GetSpecData wrote them.
    for (size_t i = 0; i < SaveOrder().size(); ++i)
        mBoard[size_t(SaveOrder()[i])] = values[i];
}

void MGDice::StopSounds()
{
    // Unloads each sound this puzzle plays.
    for (const wchar_t* sound : {L"MGDice_DieFixed", L"MGDice_HalfWin", L"MGDice_Win"})
        SoundBank::GetInstance()->UnloadSound(sound);
}
