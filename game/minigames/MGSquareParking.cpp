/*
 * Runs the sliding-block board. An arrow press reaches Push, which records every block's cell,
 * lets PushBlocks slide all blocks as far as they go and starts mSlideTimer, so DrawBlock can move
 * each block from its recorded cell to its new one. Update advances the timer and ends the slide
 * through EndSlide. When a slide ends with the kind 0 block in the bottom right cell, Update
 * starts the glow, which in turn starts the board's descent and sets mOpened. While the arrow is
 * missing or once the board is open, presses go to items instead of pushes, and a loaded save line
 * is checked by IsLayout before it is taken.
 */
#include "game/minigames/MGSquareParking.h"

#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"
#include "engine/util/LazyTransform.h"
#include "game/audio/SoundBank.h"
#include "game/minigames/MiniGameStage.h"
#include "game/minigames/PuzzleHelpers.h"
#include "game/ui/Cursors.h"
#include "game/ui/ImageButton.h"

#include <algorithm>
#include <new>

namespace {

// The board is four columns by three rows; kPitch is the pixel distance between neighbouring
// cells, which DrawBlock uses to place blocks.
constexpr int kColumns = 4;
constexpr int kRows = 3;
constexpr int kPitch = 97;

void Play(const wchar_t* sound) { SoundBank::GetInstance()->PlaySound(sound); }

// True when b occupies cell (cx, cy): its own cell for every kind, plus the cell below for kind 2
// or the cell to its right for kind 3, so a kind 3 block at (2, 2) covers (2, 2) and (3, 2).
bool Covers(const MGSquareParking::Block& b, int cx, int cy)
{
    if (b.x == cx && b.y == cy)
        return true;
    if (b.kind == 2)
        return b.x == cx && b.y + 1 == cy;
    if (b.kind == 3)
        return b.x + 1 == cx && b.y == cy;
    return false;
}

// Outside the board on three sides, or under a block; the left edge is
// tested by the callers.
bool Blocked(const MGSquareParking::Blocks& blocks, int cx, int cy)
{
    // No column below 0 is tested here. CanMove checks x - 1 >= 0 itself for a left push, and
    // every other column it asks about is x, x + 1 or x + 2 of a block already on the board.
    if (cy < 0 || cx > kColumns - 1 || cy > kRows - 1)
        return true;
    for (const auto& b : blocks)
        if (Covers(b, cx, cy))
            return true;
    return false;
}

// Only the cells b would newly enter are asked about, never its own. A kind 2 block moving down
// needs just (x, y + 2), and a kind 3 block moving right needs just (x + 2, y). Any direction
// other than up, down or left is taken as right.
bool CanMove(const MGSquareParking::Blocks& blocks, const MGSquareParking::Block& b, int direction)
{
    const int x = b.x, y = b.y;
    auto free = [&](int cx, int cy) { return !Blocked(blocks, cx, cy); };
    switch (direction) {
    case MGSquareParking::kUp:
        return free(x, y - 1) && (b.kind != 3 || free(x + 1, y - 1));
    case MGSquareParking::kDown:
        if (b.kind == 2)
            return free(x, y + 2);
        return free(x, y + 1) && (b.kind != 3 || free(x + 1, y + 1));
    case MGSquareParking::kLeft:
        return x - 1 >= 0 && free(x - 1, y) && (b.kind != 2 || free(x - 1, y + 1));
    default:
        if (b.kind == 3)
            return free(x + 2, y);
        return free(x + 1, y) && (b.kind != 2 || free(x + 1, y + 1));
    }
}

} // namespace

MiniGameBase* MakeMGSquareParking(const std::wstring& name, const std::wstring& onWin)
{
    return new (std::nothrow) MGSquareParking(name, onWin);
}

// Fields run prevX, prevY, x, y, kind, with -1 previous cells so no slide is pending. Ten of the
// twelve cells are covered, leaving (1, 1) and (2, 1) empty, and the kind 0 block is at (1, 2).
MGSquareParking::Blocks MGSquareParking::StartBlocks()
{
    return {{{-1, -1, 0, 0, 2}, {-1, -1, 1, 0, 1}, {-1, -1, 2, 0, 1}, {-1, -1, 3, 0, 2}, {-1, -1, 0, 2, 1},
             {-1, -1, 1, 2, 0}, {-1, -1, 2, 2, 3}}};
}

// The kind 0 block is already at the goal (3, 2), and (3, 1) and (2, 2) are empty; the seven kinds
// match StartBlocks, so IsLayout accepts this layout.
MGSquareParking::Blocks MGSquareParking::SolvedBlocks()
{
    return {{{-1, -1, 0, 0, 2}, {-1, -1, 1, 0, 2}, {-1, -1, 0, 2, 3}, {-1, -1, 2, 0, 1}, {-1, -1, 3, 0, 1},
             {-1, -1, 2, 1, 1}, {-1, -1, 3, 2, 0}}};
}

bool MGSquareParking::IsOnBoard(const Block& b)
{
    if (b.kind < 0 || b.kind > 3 || b.x < 0 || b.y < 0)
        return false;
    // The far cell lies one column right for kind 3 and one row down for kind 2. A kind 2 block in
    // row 2 fails, because its lower cell would be in row 3.
    const int right = b.x + (b.kind == 3 ? 1 : 0);
    const int bottom = b.y + (b.kind == 2 ? 1 : 0);
    return right < kColumns && bottom < kRows;
}

bool MGSquareParking::IsLayout(const Blocks& blocks)
{
    int kinds[7] = {};
    int covered[kColumns][kRows] = {};
    for (size_t i = 0; i < blocks.size(); ++i) {
        const Block& b = blocks[i];
        if (!IsOnBoard(b))
            return false;
        kinds[i] = b.kind;
        // Each covered cell is counted, and the first cell reached by a second block rejects the
        // layout at once.
        for (int cx = 0; cx < kColumns; ++cx)
            for (int cy = 0; cy < kRows; ++cy)
                if (Covers(b, cx, cy) && ++covered[cx][cy] > 1)
                    return false;
    }
    // Once sorted, the kinds compare as a multiset with the start's one kind 0, three kind 1, two
    // kind 2 and one kind 3, whatever order the blocks come in.
    std::sort(kinds, kinds + 7);
    static constexpr int kStartKinds[7] = {0, 1, 1, 1, 2, 2, 3};
    return std::equal(kinds, kinds + 7, kStartKinds);
}

int MGSquareParking::PushBlocks(Blocks& blocks, int direction)
{
    static constexpr int kStepX[] = {0, 0, -1, 1};
    static constexpr int kStepY[] = {-1, 1, 0, 0};
    std::array<bool, 7> moved{};
    // Passes repeat until one moves nothing, so a block can travel several cells yet counts once
    // in moved. From the start, a push down moves block 1 to (1, 1) and block 2 to (2, 1) in the
    // first pass; the second pass moves none, and 2 is returned.
    for (bool again = true; again;) {
        again = false;
        // Later blocks of a pass see where the earlier ones went.
        for (size_t i = 0; i < blocks.size(); ++i) {
            if (!CanMove(blocks, blocks[i], direction))
                continue;
            blocks[i].x += kStepX[direction];
            blocks[i].y += kStepY[direction];
            moved[i] = true;
            again = true;
        }
    }
    int count = 0;
    for (bool m : moved)
        count += m ? 1 : 0;
    return count;
}

MGSquareParking::MGSquareParking(const std::wstring& name, const std::wstring& onWin) : MiniGameBase(name, onWin)
{
    mPlayRect = {137, 40, 750, 563};
    SetUpPuzzle(*this, L"MG_SQUARE_PARKING_HELP_TEXT");
    auto load = [](const char* file) { return LoadPuzzlePicture(std::string("data/L06/mgSquareParking/") + file); };
    mBack = load("back");
    mCover = load("cover");
    mMask = load("mask");
    mCorner = load("corner");
    mLightAdd = load("light_add");
    mUpHover = load("u_a");
    mUpPressed = load("u_p");
    mDownHover = load("d_a");
    mDownPressed = load("d_p");
    mLeftHider = load("l_hider");
    mLeftHover = load("l_a");
    mLeftPressed = load("l_p");
    mRightHover = load("r_a");
    mRightPressed = load("r_p");
    mBox2 = load("box_2");
    mBox1 = load("box_1");
    mBox3 = load("box_3");
    mResetNormal = load("reset_n");
    mResetHover = load("reset_a");
    mResetPressed = load("reset_p");
    mBlocks = StartBlocks();
    // SetSpecData enables the skip when it loads a line that is neither the locked nor the opened
    // one.
    mSkipButton->mState = ImageButton::STATE_DISABLED;
}

MGSquareParking::~MGSquareParking() = default;

void MGSquareParking::Push(int direction)
{
    // Still sliding from the last push: the press goes unheard.
    for (const Block& b : mBlocks)
        if (b.prevX >= 0)
            return;
    Play(L"MGQquareParking_Arrow");
    for (Block& b : mBlocks) {
        // Every block's cell is recorded, whether it moves or not, so DrawBlock has a start for
        // each; a block that stays slides from its cell to the same cell.
        b.prevX = b.x;
        b.prevY = b.y;
    }
    const int moved = PushBlocks(mBlocks, direction);
    if (moved == 1)
        Play(L"MGQquareParking_Block");
    else if (moved > 1)
        Play(L"MGQquareParking_Blocks");
    // With no move, no slide starts, so EndSlide would never clear the recorded cells. They are
    // cleared here, or the guard above would swallow every later press.
    if (moved > 0) {
        mSlideTimer = 0.01f;
    } else {
        for (Block& b : mBlocks)
            b.prevX = b.prevY = -1;
    }
}

void MGSquareParking::EndSlide()
{
    mSlideTimer = -1.0f;
    for (Block& b : mBlocks)
        b.prevX = b.prevY = -1;
}

void MGSquareParking::MouseDown(int x, int y, bool right)
{
    MiniGameBase::MouseDown(x, y, right);
    // While the arrow is missing, a press only tries to use the held arrow item; on success the
    // press ends here, so the same click pushes nothing.
    if (mArrowMissing) {
        if (!mStage)
            return;
        if (!UseHeldItem(mStage, L"ArrowForL06MG")) {
            ShowCaption(mStage, L"MG_SQUARE_PARKING_ARROW_NEEDED");
            return;
        }
        Play(L"MGQquareParking_Arrow");
        mArrowMissing = false;
        ResetSkip();
        return;
    }
    // Once the board is open, any press hands over the item and wins, wherever it lands.
    if (mOpened) {
        GiveItemAndWin(*this, L"UnFoger");
        return;
    }
    // The four areas do not overlap; pushes go on after the goal.
    for (int direction : {kUp, kDown, kLeft, kRight}) {
        if (mHovered[size_t(direction)]) {
            mPressed[size_t(direction)] = true;
            Push(direction);
        }
    }
    if (mResetHovered)
        mResetDown = true;
}

void MGSquareParking::MouseMove(int x, int y)
{
    MiniGameBase::MouseMove(x, y);
    if (mArrowMissing || mOpened) {
        if (!mWon)
            SetCursorType(CURSOR_HAND);
        return;
    }
    const int px = x - mPanelX, py = y - mPanelY;
    auto in = [&](int l, int r, int t, int b) { return px >= l && px <= r && py >= t && py <= b; };
    mHovered[kUp] = in(326, 421, 37, 101);
    mHovered[kDown] = in(325, 420, 434, 498);
    mHovered[kLeft] = in(92, 156, 211, 306);
    mHovered[kRight] = in(591, 655, 211, 305);
    if (mResetNormal)
        mResetHovered = px > mResetX && px < mResetX + mResetNormal->GetWidth() && py > mResetY &&
                        py < mResetY + mResetNormal->GetHeight();
}

void MGSquareParking::MouseUp(int x, int y)
{
    MiniGameBase::MouseUp(x, y);
    mPressed = {};
    if (mResetDown) {
        mResetDown = false;
        mBlocks = StartBlocks();
        // The blocks stand at the start at once: a slide running on would
        // carry them in from the cells they no longer have.
        EndSlide();
    }
}

void MGSquareParking::Update()
{
    MiniGameBase::Update();
    // The descent grows 0.005 per update, so from 0.01 it passes 0.5 after about 99 updates, where
    // mOpened lets the next press win; it stops at 1. With the defaults 103 and 503, mBoardY is
    // 303 halfway.
    if (mBoardProgress >= 0) {
        mBoardProgress += 0.005f;
        if (mBoardProgress > 0.5f)
            mOpened = true;
        mBoardProgress = std::min(mBoardProgress, 1.0f);
        mBoardY = int(float(mBoardEndY - mBoardStartY) * mBoardProgress + float(mBoardStartY));
    }
    if (mGlowTimer >= 0) {
        // From 0.01 the glow passes 1 after about 124 updates. It then holds at 1 and starts the
        // descent only once, since mBoardProgress is set only while still below 0.
        mGlowTimer += 0.008f;
        if (mGlowTimer > 1) {
            mGlowTimer = 1.0f;
            if (mBoardProgress < 0)
                mBoardProgress = 0.01f;
        }
    }
    if (mSlideTimer >= 0) {
        // A slide lasts about 20 updates at 0.05 each. The goal is checked only as a slide ends:
        // the kind 0 block in the last column and row plays the sound and restarts the glow at
        // 0.01 on each such ending.
        mSlideTimer += 0.05f;
        if (mSlideTimer > 1) {
            EndSlide();
            for (const Block& b : mBlocks) {
                if (b.kind == 0 && b.x == kColumns - 1 && b.y == kRows - 1) {
                    Play(L"MGQquareParking_Correct");
                    mGlowTimer = 0.01f;
                }
            }
        }
    }
}

void MGSquareParking::DrawBlock(Jorl::Graphics* g, const Block& b)
{
    // Turns a cell into a pixel: origin plus inset plus kPitch per cell, or during a slide a point
    // between the recorded and current cells. With mBoardX 163 and inset 15, column 2 lies at 372;
    // sliding from column 1 (275) with the timer at 0.5 gives 323.
    auto at = [&](int cell, int prev, int origin, int inset) {
        const float to = float(origin + inset + kPitch * cell);
        if (mSlideTimer < 0)
            return int(to);
        const float from = float(origin + inset + kPitch * prev);
        return int(from + (to - from) * mSlideTimer);
    };
    const int x = at(b.x, b.prevX, mBoardX, 15);
    const int y = at(b.y, b.prevY, mBoardY, 18);
    Jorl::DDImage* image = b.kind == 0 ? mBox3.get() : b.kind == 1 ? mBox2.get() : mBox1.get();
    if (!image)
        return;
    if (b.kind == 2) {
        // Turned a quarter so that its box starts at the block's corner.
        Jorl::LazyTransform t;
        t.RotateDegrees(-90.0f);
        t.Translate(float(image->GetHeight() / 2), float(image->GetWidth() / 2));
        t.Translate(float(x), float(y));
        g->DrawImageTransformed(image, t, 0, 0);
    } else {
        g->DrawImage(image, x, y);
    }
    // The glow draws the same picture again additively at FlashAlpha's level, then restores the
    // draw mode and colour for what follows.
    if (mGlowTimer > 0 && b.kind == 0) {
        const Jorl::Color colour = g->GetColor();
        g->SetColor(Jorl::Color(255, 255, 255, FlashAlpha(mGlowTimer, mAlpha)));
        g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
        g->DrawImage(image, x, y);
        g->SetDrawMode(Jorl::DRAWMODE_NORMAL);
        g->SetColor(colour);
    }
}

void MGSquareParking::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    DrawFrame(g);
    const Jorl::Color faded(255, 255, 255, int(255.0f * mAlpha));
    g->SetColor(faded);
    g->SetTintImages(true);
    g->Translate(mPanelX, mPanelY);
    if (mBack)
        g->DrawImage(mBack.get(), 0, 0);
    // The clip is set to the play rectangle's size, so the cover, blocks and corner are cut at its
    // edges as the board moves down.
    g->SetClipRect(0, 0, mPlayRect.width, mPlayRect.height);
    if (mCover)
        g->DrawImage(mCover.get(), mBoardX, mBoardY);
    for (const Block& b : mBlocks)
        DrawBlock(g, b);
    g->SetColor(faded);
    if (mCorner) {
        g->DrawImage(mCorner.get(), mBoardX + 305, mBoardY + 211);
        if (mGlowTimer > 0) {
            g->SetColor(Jorl::Color(255, 255, 255, FlashAlpha(mGlowTimer, mAlpha)));
            g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
            g->DrawImage(mCorner.get(), mBoardX + 305, mBoardY + 211);
            g->SetDrawMode(Jorl::DRAWMODE_NORMAL);
            g->SetColor(faded);
        }
    }
    g->SetClipRect(-mPanelX, -mPanelY, 1024, 768);
    if (mMask)
        g->DrawImage(mMask.get(), 152, 426);
    auto draw = [&](bool when, const std::unique_ptr<Jorl::DDImage>& image, int x, int y) {
        if (when && image)
            g->DrawImage(image.get(), x, y);
    };
    draw(mHovered[kUp], mUpHover, 325, 36);
    draw(mHovered[kDown], mDownHover, 325, 435);
    draw(mArrowMissing, mLeftHider, 86, 210);
    draw(mHovered[kLeft], mLeftHover, 91, 210);
    draw(mHovered[kRight], mRightHover, 590, 210);
    draw(mPressed[kUp], mUpPressed, 326, 36);
    draw(mPressed[kDown], mDownPressed, 325, 435);
    draw(mPressed[kLeft], mLeftPressed, 91, 210);
    draw(mPressed[kRight], mRightPressed, 591, 210);
    draw(true, mResetNormal, mResetX, mResetY);
    draw(mResetHovered, mResetHover, mResetX, mResetY);
    draw(mResetDown, mResetPressed, mResetX, mResetY);
    g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
    draw(true, mLightAdd, -1, -1);
    g->SetDrawMode(Jorl::DRAWMODE_NORMAL);
    g->Translate(-mPanelX, -mPanelY);
    g->SetTintImages(false);
    g->SetColor(Jorl::Color(255, 255, 255, 255));
    DrawBorder(g, mPlayRect.x, mPlayRect.y, mPlayRect.width, mPlayRect.height);
}

void MGSquareParking::Skip()
{
    // The next update ends the glow and starts the board's slide; the
    // marked block is not heard arriving.
    mGlowTimer = 0.999f;
    mBlocks = SolvedBlocks();
    // EndSlide drops any slide in progress, so the solved blocks stand at their cells at once. No
    // slide ends here, so Update's goal check never runs; that is why the glow is set directly,
    // and its 0.999 reaches 1.007 after one update's 0.008.
    EndSlide();
}

std::wstring MGSquareParking::GetSpecData()
{
    if (mArrowMissing)
        return kLockedLine;
    if (mOpened)
        return kOpenedLine;
    // Three numbers per block, kind then column then row, separated by spaces: the start writes 2
    // 0 0 1 1 0 1 2 0 2 3 0 1 0 2 0 1 2 3 2 2. Recorded cells are not written, so a save during a
    // slide keeps the destination.
    std::wstring line;
    for (const Block& b : mBlocks)
        for (int value : {b.kind, b.x, b.y})
            line += (line.empty() ? L"" : L" ") + std::to_wstring(value);
    return line;
}

void MGSquareParking::SetSpecData(const std::wstring& data)
{
    if (ReadLockedLine(data)) {
        mArrowMissing = true;
        return;
    }
    if (IsOpenedLine(data)) {
        mBoardProgress = 1.0f;
        mBoardY = mBoardEndY;
        mArrowMissing = false;
        mOpened = true;
        return;
    }
    // Any other line leaves the arrow in place, so the skip is enabled and its charge cleared.
    mSkipButton->mState = ImageButton::STATE_NORMAL;
    mSkipCharge = 0;
    mArrowMissing = false;
    mOpened = false;
    // A line it could not have written keeps the start, the arrow in place.
    int values[21];
    if (!ReadIntegers(data, values, 21))
        return;
    // The candidate takes the triples in GetSpecData's order, with no slide recorded, and replaces
    // mBlocks only if IsLayout accepts it.
    Blocks blocks = mBlocks;
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = {-1, -1, values[i * 3 + 1], values[i * 3 + 2], values[i * 3]};
    if (IsLayout(blocks))
        mBlocks = blocks;
}

void MGSquareParking::StopSounds()
{
    for (const wchar_t* sound :
         {L"MGQquareParking_Arrow", L"MGQquareParking_Correct", L"MGQquareParking_Block", L"MGQquareParking_Blocks"})
        SoundBank::GetInstance()->UnloadSound(sound);
}
