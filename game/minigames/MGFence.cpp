/*
 * Runs the fence puzzle: six Animal records stand on seven spots. MouseDown moves the first
 * clicked piece that can go, sets its new spot at once, and lets Animal::Update cross-fade its
 * picture there. Update advances the moves, starts the glow when IsSolved sees every piece idle
 * and the sides swapped, and reports the win when the glow runs out. Spots are stored only in the
 * records, and AnimalOn finds a spot's piece by searching them. ResetAnimals, Skip and SetSpecData
 * all rebuild the records through Stand, and while locked a press only tries to use the item.
 */
#include "game/minigames/MGFence.h"

#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"
#include "engine/image/Image.h"
#include "game/audio/SoundBank.h"
#include "game/minigames/MiniGameStage.h"
#include "game/minigames/PuzzleHelpers.h"
#include "game/ui/Cursors.h"
#include "game/ui/ImageButton.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr const char kFolder[] = "data/L07/mgFence/";
// One move's length. Animal::Update steps 0.01 per update, so a move takes about thirty updates.
constexpr float kMoveTime = 0.3f;
// The reset button's hit area, bounds included.
constexpr int kResetLeft = 369, kResetTop = 351, kResetRight = 488, kResetBottom = 389;

// Each spot's top-left drawing corner from the panel's origin; the spots lie about 99 apart along
// x, with y varying a little.
const int kSpotPositions[MGFence::kSpots][2] = {{99, 145},  {198, 143}, {297, 142}, {395, 146},
                                                {496, 138}, {594, 137}, {693, 135}};

// Unloaded together by StopSounds.
const wchar_t* const kSounds[] = {L"MGFence_Unlock",   L"MGFence_ResetOver",  L"MGFence_ResetClick",
                                  L"MGFence_RamJump",  L"MGFence_WolfJump",   L"MGFence_FailedJump",
                                  L"MGFence_WinGlow"};

void Play(const wchar_t* sound) { SoundBank::GetInstance()->PlaySound(sound); }

// Codes for the saved line and for IsSolved's per-spot table.
enum { kEmpty = -1, kRam = 1, kWolf = 2 };

} // namespace

MiniGameBase* MakeMGFence(const std::wstring& name, const std::wstring& onWin)
{
    return new (std::nothrow) MGFence(name, onWin);
}

void MGFence::Animal::Update()
{
    // An idle piece keeps its alphas at 1 and 0, so Draw shows only the resting picture.
    if (mMoveTime < 0)
        return;
    // The cap keeps both alphas within 0 to 1; at 0.15, halfway, both pictures show at half
    // strength.
    mMoveTime = std::min(mMoveTime + 0.01f, kMoveTime);
    mLeavingAlpha = 1.0f - mMoveTime / kMoveTime;
    mArrivingAlpha = mMoveTime / kMoveTime;
    // The move ends when one more step would pass 0.3: the piece lands and the second, now
    // invisible, picture is dropped.
    if (mMoveTime + 0.01f > kMoveTime) {
        mMoveTime = -1;
        mX = mTargetX;
        mY = mTargetY;
        mLeavingAlpha = 1;
        mArrivingAlpha = 0;
    }
}

void MGFence::Animal::Draw(Jorl::Graphics* g, float factor)
{
    if (!mImage)
        return;
    // The tint flag is restored so the caller's setting survives.
    const bool tint = g->GetTintImages();
    g->SetTintImages(true);
    // factor scales both copies; it is the panel fade, or the glow's pulse times that fade.
    g->SetColor(Jorl::Color(255, 255, 255, int(mLeavingAlpha * 255.0f * factor)));
    g->DrawImage(mImage, mX, mY);
    g->SetColor(Jorl::Color(255, 255, 255, int(factor * (mArrivingAlpha * 255.0f))));
    // An idle piece still draws this copy, but at alpha 0.
    g->DrawImage(mImage, mTargetX, mTargetY);
    g->SetTintImages(tint);
}

bool MGFence::Animal::Contains(int px, int py) const
{
    // Tests the resting position mX, mY, which stays on the old spot until the move ends.
    return mImage && px > mX && py > mY && px < mX + mImage->GetWidth() && py < mY + mImage->GetHeight();
}

MGFence::MGFence(const std::wstring& name, const std::wstring& onWin) : MiniGameBase(name, onWin)
{
    mPlayRect = {83, 50, 858, 568};
    SetUpPuzzle(*this, L"MG_FENCE_HELP_TEXT");
    // The skip stays off until the ram is used or a saved line is loaded.
    mSkipButton->mState = ImageButton::STATE_DISABLED;
    const std::string folder = kFolder;
    mImgBack = LoadPuzzlePicture(folder + "back");
    mImgWolf = LoadPuzzlePicture(folder + "wolf");
    mImgRam = LoadPuzzlePicture(folder + "ram");
    mImgBottomMask = LoadPuzzlePicture(folder + "bottom_mask");
    mImgResetNormal = LoadPuzzlePicture(folder + "reset_n");
    mImgResetOver = LoadPuzzlePicture(folder + "reset_a");
    mImgResetPressed = LoadPuzzlePicture(folder + "reset_p");
    // Spots and images are set before any draw.
    ResetAnimals();
}

MGFence::~MGFence() = default;

void MGFence::GetSpotPosition(int spot, int& x, int& y)
{
    // Zeroed first, so an out-of-range spot gives 0, 0 instead of leftover values.
    x = 0;
    y = 0;
    if (spot < 0 || spot >= kSpots)
        return;
    x = kSpotPositions[spot][0];
    y = kSpotPositions[spot][1];
}

void MGFence::Stand(Animal& a, bool ram, int spot)
{
    // Replacing the whole record clears any move in progress and its alphas.
    a = Animal();
    a.mIsRam = ram;
    a.mImage = ram ? mImgRam.get() : mImgWolf.get();
    a.mSpot = spot;
    GetSpotPosition(spot, a.mX, a.mY);
}

void MGFence::ResetAnimals()
{
    // Spot 3 in the middle stays free; records 0 to 2 are the rams.
    const int spots[kAnimals] = {0, 1, 2, 4, 5, 6};
    for (int i = 0; i < kAnimals; ++i)
        Stand(mAnimals[size_t(i)], i < 3, spots[i]);
}

MGFence::Animal* MGFence::AnimalOn(int spot)
{
    // Matches the spot a moving piece is heading to, because MouseDown sets mSpot when the move
    // starts.
    for (Animal& a : mAnimals)
        if (a.mSpot == spot)
            return &a;
    return nullptr;
}

bool MGFence::IsSolved() const
{
    int kinds[kSpots];
    std::fill(std::begin(kinds), std::end(kinds), kEmpty);
    for (const Animal& a : mAnimals) {
        // While any piece is still moving the puzzle is not solved, so the glow waits for the last
        // move to land.
        if (a.mMoveTime >= 0)
            return false;
        if (a.mSpot >= 0 && a.mSpot < kSpots)
            kinds[a.mSpot] = a.mIsRam ? kRam : kWolf;
    }
    // Spot 3 needs no check: with six pieces on the six other spots, it is empty.
    for (int spot = 0; spot < 3; ++spot)
        if (kinds[spot] != kWolf || kinds[spot + 4] != kRam)
            return false;
    return true;
}

void MGFence::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    DrawFrame(g);
    const Jorl::Color faded(255, 255, 255, int(mAlpha * 255.0f));
    g->SetColor(faded);
    g->SetTintImages(true);
    // All panel drawing is offset by the origin; the offset is undone before the border.
    g->Translate(mOriginX, mOriginY);
    if (mImgBack)
        g->DrawImage(mImgBack.get(), 0, 0);
    // Record 1, the missing ram, is hidden while locked.
    for (int i = 0; i < kAnimals; ++i)
        if (!(mLocked && i == 1))
            mAnimals[size_t(i)].Draw(g, mAlpha);
    if (mGlowTime >= 0) {
        // Three pulses over the glow.
        const float pulse = (std::sin(mGlowTime * 3.1415f * 6.0f) + 1.0f) * 0.35f * 0.5f;
        g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
        // The additive second pass brightens every piece by that pulse.
        for (Animal& a : mAnimals)
            a.Draw(g, mAlpha * pulse);
        g->SetDrawMode(Jorl::DRAWMODE_NORMAL);
    }
    g->SetColor(faded);
    // The over and pressed pictures are layered on the normal one, and the bottom mask drawn after
    // them covers part of the button.
    if (mImgResetNormal)
        g->DrawImage(mImgResetNormal.get(), 368, 350);
    if (mResetHovered && mImgResetOver)
        g->DrawImage(mImgResetOver.get(), 368, 350);
    if (mResetPressed && mImgResetPressed)
        g->DrawImage(mImgResetPressed.get(), 368, 350);
    if (mImgBottomMask)
        g->DrawImage(mImgBottomMask.get(), 305, 342);
    // Translation, tint and colour return to their defaults before the border is drawn.
    g->Translate(-mOriginX, -mOriginY);
    g->SetTintImages(false);
    g->SetColor(Jorl::Color(255, 255, 255, 255));
    DrawBorder(g, mPlayRect.x, mPlayRect.y, mPlayRect.width, mPlayRect.height);
}

void MGFence::Update()
{
    MiniGameBase::Update();
    for (Animal& a : mAnimals)
        a.Update();
    // At 0.005 per update, about two hundred updates pass from 0.01 until the glow passes 1.
    if (mGlowTime >= 0)
        mGlowTime += 0.005f;
    if (mGlowTime > 1.0f) {
        mGlowTime = -1;
        ReportWin();
    }
    // Once won, opened again solved, it glows no more.
    if (mState == kOpen && IsSolved() && mGlowTime < 0 && !mWon) {
        Play(L"MGFence_WinGlow");
        mGlowTime = 0.01f;
    }
}

void MGFence::MouseMove(int x, int y)
{
    MiniGameBase::MouseMove(x, y);
    // The close button's hover is tested against the play rectangle.
    SetCloseHover(*this, x, y, mPlayRect.x, mPlayRect.y, mPlayRect.width);
    const int px = x - mOriginX, py = y - mOriginY;
    if (mLocked) {
        SetCursorType(CURSOR_HAND);
        return;
    }
    for (const Animal& a : mAnimals)
        if (a.Contains(px, py)) {
            SetCursorType(CURSOR_HAND);
            break;
        }
    if (px >= kResetLeft && px <= kResetRight && py >= kResetTop && py <= kResetBottom) {
        // The hover sound plays only on entering the area, not on every move inside it.
        if (!mResetHovered)
            Play(L"MGFence_ResetOver");
        mResetHovered = true;
    } else {
        mResetHovered = false;
    }
}

void MGFence::MouseDown(int x, int y, bool right)
{
    // The rest runs whatever the base made of the press: the ram is taken
    // even by a press outside the play rectangle.
    MiniGameBase::MouseDown(x, y, right);
    if (mLocked) {
        if (!mStage)
            return;
        // Tried on every locked press; any failure shows the caption.
        if (UseHeldItem(mStage, L"L07MG01SLOT")) {
            Play(L"MGFence_Unlock");
            ResetSkip();
            mLocked = false;
        } else {
            ShowCaption(mStage, L"MG_FENCE_RAM_NEEDED");
        }
        return;
    }
    const int px = x - mOriginX, py = y - mOriginY;
    // The first piece under the pointer that can move takes the press; a blocked piece only plays
    // the fail sound and lets a piece beneath it try.
    for (Animal& a : mAnimals) {
        if (!a.Contains(px, py))
            continue;
        // Rams go right, wolves left: a step to the free neighbour, or a
        // jump over one piece of either kind to the free spot behind it.
        const int way = a.mIsRam ? 1 : -1;
        int to = -1;
        // Reach 2 is tried only when reach 1 is taken, so a jump always passes over a piece. For
        // example, a ram on spot 2 with spot 3 free steps to 3; with 3 taken and 4 free, it jumps
        // to 4.
        for (int reach : {1, 2}) {
            const int spot = a.mSpot + way * reach;
            if (spot >= 0 && spot < kSpots && !AnimalOn(spot)) {
                to = spot;
                break;
            }
        }
        if (to < 0) {
            Play(L"MGFence_FailedJump");
            continue;
        }
        Play(a.mIsRam ? L"MGFence_RamJump" : L"MGFence_WolfJump");
        // The spot changes now, so AnimalOn and IsSolved see it at once while the picture is still
        // fading across.
        a.mSpot = to;
        GetSpotPosition(to, a.mTargetX, a.mTargetY);
        a.mMoveTime = 0;
        a.mLeavingAlpha = 1;
        a.mArrivingAlpha = 0;
        break;
    }
    // Only marks the button pressed; the reset happens on release.
    if (mResetHovered) {
        Play(L"MGFence_ResetClick");
        mResetPressed = true;
    }
}

void MGFence::MouseUp(int x, int y)
{
    MiniGameBase::MouseUp(x, y);
    // Wherever the button is let go.
    if (mResetPressed) {
        // Rebuilding every record also ends any move still fading.
        ResetAnimals();
        mResetPressed = false;
    }
}

void MGFence::Skip()
{
    // Records 0 to 2 become wolves on spots 0 to 2, and records 3 to 5 become rams on spots 4 to
    // 6.
    const int spots[kAnimals] = {0, 1, 2, 4, 5, 6};
    for (int i = 0; i < kAnimals; ++i)
        Stand(mAnimals[size_t(i)], i >= 3, spots[i]);
}

std::wstring MGFence::GetSpecData()
{
    if (mLocked)
        return kLockedLine;
    std::wstring line;
    // One code per spot, in order, with spaces between; the start reads 1 1 1 -1 2 2 2.
    for (int spot = 0; spot < kSpots; ++spot) {
        const Animal* a = AnimalOn(spot);
        line += (spot ? L" " : L"") + std::to_wstring(!a ? kEmpty : a->mIsRam ? kRam : kWolf);
    }
    return line;
}

void MGFence::SetSpecData(const std::wstring& data)
{
    // A locked line relocks the puzzle, so record 1 is hidden again.
    if (ReadLockedLine(data)) {
        mLocked = true;
        return;
    }
    // Any other line means the ram was brought, so the skip is enabled and its charge cleared here
    // directly.
    mSkipButton->mState = ImageButton::STATE_NORMAL;
    mSkipCharge = 0;
    mLocked = false;
    int kinds[kSpots];
    // Only six pieces exist: a line with any other count than three rams
    // and three wolves keeps the start.
    if (!ReadIntegers(data, kinds, kSpots) || std::count(kinds, kinds + kSpots, int(kRam)) != 3 ||
        std::count(kinds, kinds + kSpots, int(kWolf)) != 3)
        return;
    // Records are handed out left to right, so record 1 becomes the second piece from the left,
    // ram or wolf. Codes other than 1 and 2 count as empty spots.
    size_t next = 0;
    for (int spot = 0; spot < kSpots; ++spot) {
        if (kinds[spot] != kRam && kinds[spot] != kWolf)
            continue;
        Stand(mAnimals[next++], kinds[spot] == kRam, spot);
    }
}

void MGFence::StopSounds()
{
    // Each sound in kSounds is unloaded from the sound bank.
    for (const wchar_t* sound : kSounds)
        SoundBank::GetInstance()->UnloadSound(sound);
}
