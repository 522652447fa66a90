/*
 * Runs the chest lock as nine Slot records for a 3 x 3 grid of pieces and eight SwapButton records
 * on the borders between cells. While the lock is closed, the centre shows a socket picture and a
 * press only tries the held PuzzlePiece. Inserting the piece calls ResetSkip, unlocks the grid and
 * shuffles it within the same press. A swap only sets each cell's incoming piece; Update counts
 * the fade down, commits the piece, and wins once the lock is open, no cell fades and every cell
 * holds its own piece. The save line stores the two flags and the cell pieces, and an open lock
 * whose line fails ReadLine is reshuffled.
 */
#include "game/minigames/MGChestLock.h"

#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"
#include "engine/util/MersenneTwister.h"
#include "game/audio/SoundBank.h"
#include "game/minigames/MiniGameStage.h"
#include "game/minigames/PuzzleHelpers.h"
#include "game/ui/Cursors.h"
#include "game/ui/ImageButton.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr const char kFolder[] = "data/L09/mgChestLock/";

// Centre, and the two cells it swaps; none joins 0-1, 1-2, 6-7 or 7-8.
const int kButtonPlaces[MGChestLock::kButtons][4] = {
    {150, 226, 0, 3}, {302, 226, 1, 4}, {454, 226, 2, 5}, {226, 302, 3, 4},
    {378, 302, 4, 5}, {150, 378, 3, 6}, {302, 378, 4, 7}, {454, 378, 5, 8},
};

// Listed so that StopSounds can unload every sound this puzzle plays.
const wchar_t* const kSounds[] = {L"MGChestLock_Win", L"MGChestLock_Swap", L"MGChestLock_SwapFail",
                                  L"MGChestLock_LockedClick", L"MGChestLock_PieceInsert"};

void Play(const wchar_t* sound) { SoundBank::GetInstance()->PlaySound(sound); }

} // namespace

MiniGameBase* MakeMGChestLock(const std::wstring& name, const std::wstring& onWin)
{
    return new (std::nothrow) MGChestLock(name, onWin);
}

MGChestLock::MGChestLock(const std::wstring& name, const std::wstring& onWin) : MiniGameBase(name, onWin)
{
    mPlayRect = {211, 23, 602, 602};
    SetUpPuzzle(*this, L"MG_CHEST_LOCK_HELP_TEXT");
    // Stays disabled until the piece goes in or a save restores the lock open.
    mSkipButton->mState = ImageButton::STATE_DISABLED;
    const std::string folder = kFolder;
    mImgBack = LoadPuzzlePicture(folder + "back");
    mImgFront = LoadPuzzlePicture(folder + "front");
    mImgButton = LoadPuzzlePicture(folder + "btn_n");
    mImgButtonOver = LoadPuzzlePicture(folder + "btn_a");
    mImgCenter = LoadPuzzlePicture(folder + "center");
    for (int i = 0; i < kCells; ++i) {
        mPieces[size_t(i)] = LoadPuzzlePicture(folder + "piece_" + std::to_string(i + 1));
        // Every cell starts with its own piece, which is the solved picture; the shuffle comes
        // only with the piece.
        mSlots[size_t(i)].mPiece = i;
    }
    for (int i = 0; i < kButtons; ++i) {
        SwapButton& b = mButtons[size_t(i)];
        b.mX = kButtonPlaces[i][0];
        b.mY = kButtonPlaces[i][1];
        b.mFirst = kButtonPlaces[i][2];
        b.mSecond = kButtonPlaces[i][3];
    }
}

MGChestLock::~MGChestLock() = default;

bool MGChestLock::IsSwapping() const
{
    // A cell with an incoming piece of 0 or more is mid-fade.
    return std::any_of(mSlots.begin(), mSlots.end(), [](const Slot& s) { return s.mIncoming >= 0; });
}

bool MGChestLock::IsSolved() const
{
    for (int i = 0; i < kCells; ++i)
        if (mSlots[size_t(i)].mPiece != i)
            return false;
    return true;
}

void MGChestLock::SwapSlots(int first, int second)
{
    Slot& a = mSlots[size_t(first)];
    Slot& b = mSlots[size_t(second)];
    // Both cells must be idle. A press on a button whose cell still fades only plays the refusal
    // sound.
    if (a.mIncoming >= 0 || b.mIncoming >= 0) {
        Play(L"MGChestLock_SwapFail");
        return;
    }
    Play(L"MGChestLock_Swap");
    // mPiece is left alone here. Update writes each incoming piece over it when the fade ends, so
    // IsSolved sees the old layout until then.
    a.mIncoming = b.mPiece;
    b.mIncoming = a.mPiece;
    a.mFadeLeft = mFadeTime;
    b.mFadeLeft = mFadeTime;
}

void MGChestLock::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    DrawFrame(g);
    g->Translate(mOriginX, mOriginY);
    const Jorl::Color faded(255, 255, 255, int(mAlpha * 255.0f));
    g->SetColor(faded);
    g->SetTintImages(true);
    if (mImgBack)
        g->DrawImage(mImgBack.get(), 0, 0);
    auto pieceImage = [&](int piece) -> Jorl::DDImage* {
        return piece >= 0 && piece < kCells ? mPieces[size_t(piece)].get() : nullptr;
    };
    for (int i = 0; i < kCells; ++i) {
        const Slot& slot = mSlots[size_t(i)];
        // While locked, the centre cell shows the empty socket whatever piece it holds.
        Jorl::DDImage* picture = mLocked && i == 4 ? mImgCenter.get() : pieceImage(slot.mPiece);
        if (!picture)
            continue;
        // Cells sit 152 pixels apart starting at 74, in column i % 3 and row i / 3, so cell 5
        // lands at (378, 226).
        const int x = i % 3 * kPieceSize + 74, y = i / 3 * kPieceSize + 74;
        if (slot.mIncoming < 0) {
            g->SetColor(faded);
            g->DrawImage(picture, x, y);
            continue;
        }
        // f falls from 1 to 0 over the fade: the old piece fades out by f and the new one fades in
        // by 1 - f. With mFadeLeft at 0.2, f = 0.4 draws the old piece at 40% and the new one at
        // 60% of mAlpha.
        const float f = std::max(slot.mFadeLeft / mFadeTime, 0.0f);
        g->SetColor(Jorl::Color(255, 255, 255, int(f * mAlpha * 255.0f)));
        g->DrawImage(picture, x, y);
        if (Jorl::DDImage* incoming = pieceImage(slot.mIncoming)) {
            g->SetColor(Jorl::Color(255, 255, 255, int(mAlpha * 255.0f * (1.0f - f))));
            g->DrawImage(incoming, x, y);
        }
    }
    g->SetColor(faded);
    if (mImgFront)
        g->DrawImage(mImgFront.get(), 1, 22);
    if (mImgButton && mImgButtonOver)
        for (const SwapButton& b : mButtons) {
            Jorl::DDImage* image = b.mHovered ? mImgButtonOver.get() : mImgButton.get();
            // Each button is drawn centred on its stored centre, over the front picture.
            g->DrawImage(image, b.mX - image->GetWidth() / 2, b.mY - image->GetHeight() / 2);
        }
    g->Translate(-mOriginX, -mOriginY);
    g->SetTintImages(false);
    g->SetColor(Jorl::Color(255, 255, 255, 255));
    DrawBorder(g, mPlayRect.x, mPlayRect.y, mPlayRect.width, mPlayRect.height);
}

void MGChestLock::Update()
{
    for (Slot& slot : mSlots) {
        if (slot.mIncoming < 0)
            continue;
        // At 0.01 per update, a 0.5 fade takes 50 updates.
        slot.mFadeLeft -= 0.01f;
        // The shuffle shows no cross-fade.
        if (mShuffling)
            slot.mFadeLeft = 0;
        // Commits the swap: the cell now shows the piece that faded in and is free for the next
        // swap.
        if (slot.mFadeLeft <= 0) {
            slot.mPiece = slot.mIncoming;
            slot.mIncoming = -1;
        }
    }
    // Not waiting for the panel to be open: a lock restored solved wins
    // while it opens.
    if (!mLocked && !mShuffling && !IsSwapping() && IsSolved() && !mWon) {
        Play(L"MGChestLock_Win");
        ReportWin();
    }
    MiniGameBase::Update();
}

void MGChestLock::MouseMove(int x, int y)
{
    mLastX = x - mOriginX;
    mLastY = y - mOriginY;
    // The pointer is the default; while locked a hand shows, since a press then tries the held
    // piece.
    SetCursorType(CURSOR_POINTER);
    if (mLocked) {
        SetCursorType(CURSOR_HAND);
    } else if (!mShuffling) {
        // Hover circles have radius 50 and neighbouring button centres stand about 107 pixels
        // apart (76 by 76), so at most one button hovers.
        for (SwapButton& b : mButtons) {
            const float dx = float(mLastX - b.mX), dy = float(mLastY - b.mY);
            // The added 1 keeps the rim just inside 50.
            b.mHovered = std::sqrt(dx * dx + 1.0f + dy * dy) < 50.0f;
            if (b.mHovered)
                SetCursorType(CURSOR_HAND);
        }
    }
    SetCloseHover(*this, x, y, mPlayRect.x, mPlayRect.y, mPlayRect.width);
    MiniGameBase::MouseMove(x, y);
}

void MGChestLock::MouseDown(int x, int y, bool right)
{
    MiniGameBase::MouseDown(x, y, right);
    // Presses outside the play rectangle still reach the base class but do nothing else.
    if (!IsInPlayRect(x, y))
        return;
    if (mLocked) {
        if (!mStage)
            return;
        if (!UseHeldItem(mStage, L"PuzzlePiece")) {
            Play(L"MGChestLock_LockedClick");
            ShowCaption(mStage, L"MG_CHEST_LOCK_NEED_PIECE");
            return;
        }
        // Inserting the piece resets skipping, unlocks the lock and shuffles, all within this
        // press.
        ResetSkip();
        Play(L"MGChestLock_PieceInsert");
        mLocked = false;
        Shuffle();
        return;
    }
    if (mShuffling)
        return;
    // Uses the hover state from the last MouseMove; a press with no hovered button does nothing.
    for (const SwapButton& b : mButtons)
        if (b.mHovered) {
            SwapSlots(b.mFirst, b.mSecond);
            break;
        }
}

void MGChestLock::Shuffle()
{
    mShuffling = true;
    // Exchanged at once; each cell takes its new piece in the next update
    // without a visible fade.
    for (; mShuffleCount > 0; --mShuffleCount) {
        // mShuffleCount counts down to zero, so the twenty swaps happen only once per puzzle
        // object and later calls swap nothing.
        const int a = Jorl::RandomInt(kCells), b = Jorl::RandomInt(kCells);
        std::swap(mSlots[size_t(a)].mPiece, mSlots[size_t(b)].mPiece);
        // mIncoming is set to the piece already swapped in, and mFadeLeft keeps its value: -1 from
        // construction, or at most 0 after a finished fade. Update's decrement therefore commits
        // the piece at once.
        mSlots[size_t(a)].mIncoming = mSlots[size_t(a)].mPiece;
        mSlots[size_t(b)].mIncoming = mSlots[size_t(b)].mPiece;
    }
    mShuffling = false;
}

void MGChestLock::Skip()
{
    // Clears pending fades too, so Update's IsSwapping check does not hold back the win.
    for (int i = 0; i < kCells; ++i) {
        mSlots[size_t(i)].mPiece = i;
        mSlots[size_t(i)].mIncoming = -1;
    }
}

std::wstring MGChestLock::GetSpecData()
{
    std::wstring line;
    // For an open, solved lock the line reads "NN012345678": two flags, then one digit per cell.
    line += mLocked ? L'Y' : L'N';
    line += mShuffling ? L'Y' : L'N';
    for (const Slot& slot : mSlots)
        line += std::to_wstring(slot.mPiece);
    return line;
}

bool MGChestLock::ReadLine(const std::wstring& data, std::array<int, kCells>& pieces)
{
    auto flag = [](wchar_t c) { return c == L'Y' || c == L'N'; };
    // The line must be exactly 11 characters: two Y or N flags and nine digits.
    if (data.size() != 2 + kCells || !flag(data[0]) || !flag(data[1]))
        return false;
    for (int i = 0; i < kCells; ++i) {
        const wchar_t c = data[size_t(i) + 2];
        if (c < L'0' || c > L'8')
            return false;
        pieces[size_t(i)] = int(c - L'0');
    }
    // Beyond the digit range, each piece must appear once, so "NN001234567" fails here.
    return PlacesEachOnce(pieces.data(), kCells, {0, 1, 2, 3, 4, 5, 6, 7, 8}, -1);
}

void MGChestLock::SetSpecData(const std::wstring& data)
{
    std::array<int, kCells> pieces{};
    const bool written = ReadLine(data, pieces);
    // Only a line beginning "Y" still waits for the piece.
    mLocked = !data.empty() && data[0] == L'Y';
    // A locked lock keeps its solved start pieces and its disabled skip button, and the saved
    // cells are ignored.
    if (mLocked)
        return;
    // An open lock can be skipped at once, with the charge starting from zero.
    mSkipButton->mState = ImageButton::STATE_NORMAL;
    mSkipCharge = 0;
    // Shuffling ends within the press that starts it; restored set, the
    // buttons would never hover and the lock never win.
    mShuffling = false;
    // A valid line's pieces replace the solved start. mIncoming stays -1 from construction, so
    // nothing fades.
    if (written) {
        for (int i = 0; i < kCells; ++i)
            mSlots[size_t(i)].mPiece = pieces[size_t(i)];
        return;
    }
    // A line it could not have written, saved after the piece went in:
    // shuffled again as the piece's insertion does, never a picture whole
    // that would win at once. The game's generator is the main thread's.
    if (mStage)
        mStage->RunOnMainThread([this] { Shuffle(); });
    else
        Shuffle();
}

void MGChestLock::StopSounds()
{
    // Unloads every sound listed in kSounds from the shared SoundBank.
    for (const wchar_t* sound : kSounds)
        SoundBank::GetInstance()->UnloadSound(sound);
}
