/*
 * Runs the angels-and-demons board puzzle on 25 points laid out five by five, whose 40 lines are
 * built once and shared by every rule query. Board holds the only state the rules read, and its
 * methods answer questions about occupancy, blocking and demon moves from its three arrays. Mouse
 * presses first use up twelve held angels, then place angels and move them; each real move calls
 * DemonsTurn, which tries a jump, else a step, then refreshes the locks and may start the win
 * clock or the failure panel. Update advances every clock by 0.01 per call and repeats the demons'
 * turns while no angel can move. GetSpecData and SetSpecData save and restore the pieces as a line
 * of integers, and sounds raised during a restore are held for the main thread.
 */
#include "game/minigames/MGAngelsVsDemons.h"

#include "engine/app/AppBase.h"
#include "engine/display/DDImage.h"
#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "engine/util/MersenneTwister.h"
#include "game/app/Fonts.h"
#include "game/app/TextTable.h"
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

// StopSounds unloads exactly these seven names.
constexpr const wchar_t* kAngelTurn = L"MGAngelsVsDemons_AngelTurn";
constexpr const wchar_t* kDemonMove = L"MGAngelsVsDemons_DemonMove";
constexpr const wchar_t* kStrike = L"MGAngelsVsDemons_Strike";
constexpr const wchar_t* kSelect = L"MGAngelsVsDemons_Select";
constexpr const wchar_t* kLock = L"MGAngelsVsDemons_Lock";
constexpr const wchar_t* kFail = L"MGAngelsVsDemons_Fail";
constexpr const wchar_t* kWin = L"MGAngelsVsDemons_Win";

// The four corners (point = row * 5 + column), matching Board's default demonPoints and the taken
// corners in its pointFree; ResetBoard puts the demon sprites back here.
constexpr int kStartPoints[MGAngelsVsDemons::kDemons] = {0, 4, 20, 24};
// Closer than this to a point's centre, the pointer is over it.
constexpr float kHoverRadius = 30.0f;

// The star's glint over an angel: a random wait, the cels forth, a short
// random wait, the cels back, for good. `scale` sets how the two random
// numbers become seconds.
ExtSprite_Action* Twinkle(int firstRange, int secondRange, float unit)
{
    // Both draws happen once, so every cycle of the repeat uses the same two waits; (7000, 1000,
    // 0.001) gives a first wait of 0 to 6.999 and a second of 1 to 1.999, while the ghost's (700,
    // 100, 0.01) gives 0 to 6.99 and 1 to 1.99.
    const int r1 = std::rand();
    const int r2 = std::rand();
    auto* repeat = new ExtSprite_Action_Repeat(-1);
    repeat->AddAction(new ExtSprite_Action_Wait(float(r1 % firstRange) * unit));
    repeat->AddAction(new ExtSprite_Action_AnimTo(1.0f, 1.5f));
    repeat->AddAction(new ExtSprite_Action_Wait(float(r2 % secondRange) * unit + 1.0f));
    repeat->AddAction(new ExtSprite_Action_AnimTo(0.0f, 1.5f));
    return repeat;
}

// Beside the board: six in a row above it, seven in a column on either side.
void HomePlace(int angel, float& x, float& y)
{
    // For example angel 5 lands at (502, 96), angel 6 at (64, 137) and angel 19 at (594, 557);
    // ResetBoard writes these values straight into the sprite.
    if (angel < 6) {
        x = 152.0f + 70.0f * float(angel);
        y = 96.0f;
    } else if (angel < 13) {
        x = 64.0f;
        y = 137.0f + 70.0f * float(angel - 6);
    } else {
        x = 594.0f;
        y = 137.0f + 70.0f * float(angel - 13);
    }
}

// Used so that a demon's slide starts half a second into its turn.
ExtSprite_Action* WaitThen(float wait, ExtSprite_Action* action)
{
    auto* sequence = new ExtSprite_Action_Sequence();
    sequence->AddAction(new ExtSprite_Action_Wait(wait));
    sequence->AddAction(action);
    return sequence;
}

// One adjacency vector per point; Add records each line both ways, so b is in a's list exactly
// when a is in b's.
struct Lines {
    std::vector<int> of[MGAngelsVsDemons::kPoints];

    void Add(int a, int b)
    {
        of[a].push_back(b);
        of[b].push_back(a);
    }

    Lines()
    {
        // Vertical lines down the three inner columns, 12 in all; the outer columns get none, so
        // an edge point such as 5 joins the board only through 6.
        for (int c = 1; c <= 3; ++c)
            for (int r = 0; r < 4; ++r)
                Add(c + 5 * r, c + 5 * (r + 1));
        // Horizontal lines along the three inner rows, another 12.
        for (int r = 1; r <= 3; ++r)
            for (int c = 0; c < 4; ++c)
                Add(5 * r + c, 5 * r + c + 1);
        // The two full diagonals crossing at the centre point 12, eight lines; corner 0 thus has
        // the single neighbour 6, and a demon there is blocked as soon as 6 is taken.
        for (auto [a, b] : {std::pair{0, 6}, {6, 12}, {12, 18}, {18, 24}, {4, 8}, {8, 12}, {12, 16}, {16, 20}})
            Add(a, b);
        // The diamond through the edge midpoints 2, 10, 14 and 22, eight more lines, for 40 in
        // all.
        for (auto [a, b] : {std::pair{10, 6}, {6, 2}, {2, 8}, {8, 14}, {14, 18}, {18, 22}, {22, 16}, {16, 10}})
            Add(a, b);
    }
};

const Lines& BoardLines()
{
    // A function-local static: built on first use, with its initialisation run once under C++11
    // rules.
    static const Lines lines;
    return lines;
}

} // namespace

const std::vector<int>& MGAngelsVsDemons::Neighbours(int point) { return BoardLines().of[point]; }

// Because Add stores both directions, the argument order does not matter.
bool MGAngelsVsDemons::AreNeighbours(int a, int b)
{
    for (int n : Neighbours(a))
        if (n == b)
            return true;
    return false;
}

int MGAngelsVsDemons::Board::AngelOn(int point) const
{
    for (int i = 0; i < kAngels; ++i)
        if (angelPoints[i] == point)
            return i;
    return -1;
}

bool MGAngelsVsDemons::Board::IsDemonPoint(int point) const
{
    for (int d : demonPoints)
        if (d == point)
            return true;
    return false;
}

// Reads only pointFree, so a neighbour held by another demon counts as taken just as one held by
// an angel does.
bool MGAngelsVsDemons::Board::IsBlocked(int demon) const
{
    for (int n : Neighbours(demonPoints[demon]))
        if (pointFree[n])
            return false;
    return true;
}

bool MGAngelsVsDemons::Board::AllBlocked() const
{
    for (int k = 0; k < kDemons; ++k)
        if (!IsBlocked(k))
            return false;
    return true;
}

bool MGAngelsVsDemons::Board::AnyAngelCanMove() const
{
    for (int point : angelPoints)
        if (point >= 0)
            for (int n : Neighbours(point))
                if (pointFree[n])
                    return true;
    return false;
}

void MGAngelsVsDemons::Board::DemonOptions(int a, std::vector<int>& options) const
{
    // Example: a demon on 0 (135,160) with an angel on 6 (226,251) and 12 (317,342) free gives
    // equal steps of (91,91) twice, so 12 is offered; the free point 2 beside 6 gives (91,-91) and
    // is rejected.
    options.clear();
    // Jumps: over a neighbouring angel (not a demon) onto a free point on
    // the same line beyond it, the whole-pixel centres in one straight step.
    for (int c : Neighbours(a)) {
        // A taken point with no angel holds a demon, which cannot be jumped.
        if (pointFree[c] || AngelOn(c) < 0)
            continue;
        for (int d : Neighbours(c))
            if (pointFree[d] && d != a &&
                int(CentreX(c)) - int(CentreX(a)) == int(CentreX(d)) - int(CentreX(c)) &&
                int(CentreY(c)) - int(CentreY(a)) == int(CentreY(d)) - int(CentreY(c)))
                options.push_back(d);
    }
    // Any jump hides the plain steps, so a demon that can strike is never offered a step.
    if (!options.empty())
        return;
    for (int n : Neighbours(a))
        if (pointFree[n])
            options.push_back(n);
}

// Uses nothrow new, so an allocation failure yields the null the factory promises.
MiniGameBase* MakeMGAngelsVsDemons(const std::wstring& name, const std::wstring& onWin)
{
    return new (std::nothrow) MGAngelsVsDemons(name, onWin);
}

MGAngelsVsDemons::MGAngelsVsDemons(const std::wstring& name, const std::wstring& onWin) : MiniGameBase(name, onWin)
{
    // MouseMove subtracts this corner to turn the pointer into board coordinates, DrawFailure
    // places its panel 100 in from it, and Draw frames it with the border.
    mPlayRect = {198, 24, 628, 600};
    SetUpPuzzle(*this, L"MG_ANGELS_VS_DEMONS_HELP_TEXT");

    mImgAngel = LoadPuzzlePicture("data/L06/mgAngelsVsDemons/angel");
    mImgStar = LoadPuzzlePicture("data/L06/mgAngelsVsDemons/star");
    mImgDemon = LoadPuzzlePicture("data/L06/mgAngelsVsDemons/demon");
    mImgLock = LoadPuzzlePicture("data/L06/mgAngelsVsDemons/lock");
    mImgFailBack = LoadPuzzlePicture("data/L06/mgAngelsVsDemons/fail_msg_back");
    // Without a text table mFailText stays empty and the failure panel shows only its backing
    // image.
    if (gTextTable)
        mFailText = GetText(L"MG_ANGELS_VS_DEMONS_FAIL_MESSAGE");

    mBackSprite.reset(
        NewSprite(LoadPuzzlePicture("data/L06/mgAngelsVsDemons/back").release(), true, 1, 0, 0, 198.5f, 24.5f));
    for (int i = 0; i < kAngels; ++i) {
        float x = 0, y = 0;
        HomePlace(i, x, y);
        // The final argument is the starting alpha, going by the later writes to mColor.mAlpha:
        // angels 0 to 11 stay hidden until they are brought, while 12 to 19 show from the start.
        ExtSprite* angel = NewSprite(mImgAngel.get(), false, 4, 39, 37, x, y, i < kSupplied ? 0 : 255);
        ExtSprite* star = NewSprite(mImgStar.get(), false, 8, 39, 37, 0, 0, 255);
        // Each star gets its own Twinkle, so the glints fall out of step.
        star->SetAction(Twinkle(7000, 1000, 0.001f));
        angel->AddChild(star);
        mBackSprite->AddChild(angel);
        mAngelSprites[i] = angel;
    }
    // Each lock is a child of its demon and moves with it.
    for (int k = 0; k < kDemons; ++k) {
        const int p = kStartPoints[k];
        ExtSprite* demon = NewSprite(mImgDemon.get(), false, 5, 34, 34, CentreX(p), CentreY(p), 255);
        ExtSprite* lock = NewSprite(mImgLock.get(), false, 1, 32, 24, 0, 0, 0);
        demon->AddChild(lock);
        mBackSprite->AddChild(demon);
        mDemonSprites[k] = demon;
        mLockSprites[k] = lock;
    }
    // The ghost is given a parent but is not added as a child, which is why Update and Draw handle
    // it themselves after the board; it starts fully transparent.
    mGhostSprite.reset(NewSprite(mImgAngel.get(), false, 4, 39, 37, 0, 0, 0));
    mGhostSprite->mParent = mBackSprite.get();
    ExtSprite* ghostStar = NewSprite(mImgStar.get(), false, 8, 39, 37, 0, 0, 255);
    ghostStar->SetAction(Twinkle(700, 100, 0.01f));
    mGhostSprite->AddChild(ghostStar);

    // On the starting board each corner's only neighbour is free, so no lock shows and no lock
    // sound plays.
    UpdateLocks();
    // ResetSkip is called only once the twelfth angel arrives or a position is restored.
    mSkipButton->mState = ImageButton::STATE_DISABLED;
}

MGAngelsVsDemons::~MGAngelsVsDemons() = default;

void MGAngelsVsDemons::Play(const wchar_t* sound)
{
    // Non-null only during SetSpecData, which collects the sounds instead of playing them.
    if (mDeferredSounds)
        mDeferredSounds->push_back(sound);
    else
        SoundBank::GetInstance()->PlaySound(sound);
}

void MGAngelsVsDemons::Update()
{
    // Every clock below moves 0.01 per call, so a span of 1.0 lasts a hundred updates.
    MiniGameBase::Update();
    mBackSprite->Update();
    mBackSprite->mColor.mAlpha = int(mAlpha * 255.0f);
    mGhostSprite->Update();

    // A negative value means idle; UpdateLocks starts the clock at 0.01, and about a hundred
    // updates later the win is reported if mState is still kOpen.
    if (mWinTimer >= 0) {
        mWinTimer += 0.01f;
        if (mWinTimer > 1.0f && mState == kOpen)
            ReportWin();
    }
    // Clamped at 1 so MouseDown's test for a finished fade-in (above 0.99) passes and stays
    // passed.
    if (mFailFadeIn >= 0)
        mFailFadeIn = std::min(mFailFadeIn + 0.01f, 1.0f);
    // Runs from 0.01 to past 1.0, then switches off at -1.
    if (mFailFadeOut >= 0) {
        mFailFadeOut += 0.01f;
        if (mFailFadeOut > 1.0f)
            mFailFadeOut = -1.0f;
    }

    // Each time it runs out, one random angel is picked and the wait is drawn again with
    // RandomFloat(2.0f).
    mTwinkleTimer -= 0.01f;
    if (mTwinkleTimer < 0) {
        const int c = Jorl::RandomInt(kAngels);
        // A struck angel is fading out for good: a glint would take over
        // its fade and leave it standing.
        ExtSprite* angel = mAngelSprites[c];
        // The alpha test also skips angels that are still hidden because they have not been
        // brought.
        if (float(angel->mColor.mAlpha) / 255.0f > 0 && mBoard.angelPoints[c] != kStruck) {
            angel->SetCellFraction(0);
            angel->SetAction(new ExtSprite_Action_AnimTo(1.0f, 1.5f));
        }
        mTwinkleTimer = Jorl::RandomFloat(2.0f);
    }

    // Each angel move and each repeated turn sets this to 1.0, and MouseDown ignores board input
    // until it drops below 0; a restored 0.015 goes to 0.005 and then to -0.005, so the saved
    // chain takes its next turn on the second update.
    if (mMoveCooldown > 0) {
        mMoveCooldown -= 0.01f;
        // Where no angel can move the player could not go on: once the
        // demons' turn has shown, they move again, a turn a second, until
        // an angel can, all four are hemmed in, or the sixth angel falls.
        if (mMoveCooldown < 0 && NoAngelCanGoOn()) {
            mMoveCooldown = 1.0f;
            DemonsTurn();
        }
    }
}

// a is the alpha for both the panel and its text.
void MGAngelsVsDemons::DrawFailure(Jorl::Graphics* g, int a)
{
    if (!mImgFailBack)
        return;
    const int x = mPlayRect.x + 100, y = mPlayRect.y + 100;
    const int w = mImgFailBack->GetWidth(), h = mImgFailBack->GetHeight();
    g->SetTintImages(true);
    g->SetColor(Jorl::Color(255, 255, 255, a));
    g->DrawImage(mImgFailBack.get(), x, y);
    g->SetTintImages(false);
    if (!gSmallFont)
        return;
    g->SetFont(gSmallFont);
    // This fully transparent pass only measures: its return value is taken as the wrapped height,
    // and the second pass centres the text, e.g. a panel 200 high with text 60 high starts writing
    // at y + 70.
    g->SetColor(Jorl::Color(0, 0, 0, 0));
    const int height = g->WriteWordWrapped(Jorl::Rect(x, y, w, h), mFailText, -1, 0);
    g->SetColor(Jorl::Color(255, 255, 255, a));
    g->WriteWordWrapped(Jorl::Rect(x, y + h / 2 - height / 2, w, h), mFailText, -1, 0);
}

void MGAngelsVsDemons::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    // The drawing order is the stacking order: frame, board with pieces, the ghost above the
    // pieces, the failure panel, and the border on top.
    DrawFrame(g);
    mBackSprite->Draw(g);
    mGhostSprite->Draw(g);
    if (mFailFadeIn >= 0)
        DrawFailure(g, int(mAlpha * 255.0f * mFailFadeIn));
    // The fade-out runs the other way: with mAlpha 1 and mFailFadeOut 0.25 the alpha is int(0.75 *
    // 255) = 191.
    if (mFailFadeOut >= 0)
        DrawFailure(g, int((1.0f - mFailFadeOut) * (mAlpha * 255.0f)));
    DrawBorder(g, mPlayRect.x, mPlayRect.y, mPlayRect.width, mPlayRect.height);
}

void MGAngelsVsDemons::MouseMove(int x, int y)
{
    MiniGameBase::MouseMove(x, y);
    SetCloseHover(*this, x, y);
    // While locked or while the failure panel shows, nothing on the board can be hovered.
    if (mLocked || mFailFadeIn >= 0 || mFailFadeOut >= 0) {
        SetCursorType(CURSOR_HAND);
        return;
    }
    mHoverPoint = -1;
    const float px = float(x - mPlayRect.x), py = float(y - mPlayRect.y);
    // Centres are 91 apart and 30 + 30 < 91, so at most one point is ever within the radius.
    for (int p = 0; p < kPoints; ++p) {
        if (std::hypot(px - CentreX(p), py - CentreY(p)) >= kHoverRadius)
            continue;
        // An angel lifted from the board may go only to its own point or a neighbour; one handed
        // out from home (from is -1) may go to any point.
        if (mSelectedAngel >= 0) {
            const int from = mBoard.angelPoints[mSelectedAngel];
            if (from >= 0 && p != from && !AreNeighbours(from, p))
                continue;
        }
        mHoverPoint = p;
        if (mSelectedAngel >= 0) {
            // The lifted angel's own point was freed when it was lifted, so the ghost shows there
            // too, and dropping there is MouseDown's no-turn case.
            if (mBoard.pointFree[p]) {
                SetCursorType(CURSOR_HAND);
                mGhostSprite->mColor.mAlpha = 255;
                mGhostSprite->mX = CentreX(p);
                mGhostSprite->mY = CentreY(p);
            } else {
                mHoverPoint = -1;
            }
        } else if (mAllPlaced) {
            if (!mBoard.pointFree[p] && !mBoard.IsDemonPoint(p))
                SetCursorType(CURSOR_HAND);
        } else {
            // Before all are placed, an empty hand has nothing to pick up.
            mHoverPoint = -1;
        }
    }
    if (mHoverPoint < 0)
        mGhostSprite->mColor.mAlpha = 0;
}

void MGAngelsVsDemons::TakeInHand(int angel)
{
    mSelectedAngel = angel;
    // Half alpha marks the angel in hand.
    mAngelSprites[angel]->mColor.mAlpha = 127;
}

// Home angels are handed out in index order; when none is left at home, placing ends.
void MGAngelsVsDemons::HandNextAngel()
{
    for (int i = 0; i < kAngels; ++i)
        if (mBoard.angelPoints[i] == kHome) {
            TakeInHand(i);
            return;
        }
    mAllPlaced = true;
}

void MGAngelsVsDemons::MouseDown(int x, int y, bool right)
{
    MiniGameBase::MouseDown(x, y, right);

    // Presses do nothing until the failure panel has fully faded in; then the board is reset and
    // the panel starts fading out.
    if (mFailFadeIn >= 0 || mFailFadeOut >= 0) {
        if (mFailFadeIn > 0.99f) {
            ResetBoard();
            mFailFadeIn = -1.0f;
            mFailFadeOut = 0.01f;
        }
        return;
    }

    // Each press while locked tries to use one held "Angel"; mSuppliedCount is the index of the
    // angel to reveal, so the twelfth press reveals angel 11 and starts play.
    if (mLocked) {
        if (!mStage)
            return;
        if (!UseHeldItem(mStage, L"Angel")) {
            ShowCaption(mStage, L"MG_ANGELS_VS_DEMONS_ANGEL_NEEDED");
            return;
        }
        mAngelSprites[mSuppliedCount]->mColor.mAlpha = 255;
        if (++mSuppliedCount == kSupplied) {
            StartPlay();
            ResetSkip();
        }
        return;
    }

    // A right press puts back an angel lifted from the board, taking its point again with no turn;
    // one handed out from home (point -1) cannot be put back.
    if (right && mSelectedAngel >= 0 && mBoard.angelPoints[mSelectedAngel] >= 0) {
        mAngelSprites[mSelectedAngel]->mColor.mAlpha = 255;
        mBoard.pointFree[mBoard.angelPoints[mSelectedAngel]] = 0;
        mSelectedAngel = -1;
    }
    // Board moves wait while a demons' turn is still showing.
    if (mMoveCooldown >= 0)
        return;

    if (mSelectedAngel >= 0) {
        if (mHoverPoint < 0)
            return;
        // The cooldown starts before the no-turn check, so even dropping an angel back onto its
        // own point locks input for the whole cooldown.
        mMoveCooldown = 1.0f;
        const int angel = mSelectedAngel;
        const bool same = mHoverPoint == mBoard.angelPoints[angel];
        mBoard.angelPoints[angel] = mHoverPoint;
        Play(kAngelTurn);
        ExtSprite* sprite = mAngelSprites[angel];
        sprite->mX = CentreX(mHoverPoint);
        sprite->mY = CentreY(mHoverPoint);
        sprite->mColor.mAlpha = 255;
        mBoard.pointFree[mHoverPoint] = 0;
        mGhostSprite->mColor.mAlpha = 0;
        mSelectedAngel = -1;
        // While placing, this hands out the next home angel before the demons move.
        HandNextAngel();
        // Back where it was lifted: no turn.
        if (same)
            return;
        // If this turn leaves no angel able to move, Update keeps the demons moving.
        DemonsTurn();
        return;
    }

    // Lifting needs a taken point that holds an angel; AngelOn filters out demons. The lifted
    // point is freed so that MouseMove treats it as a destination.
    if (mHoverPoint < 0 || mBoard.pointFree[mHoverPoint])
        return;
    const int angel = mBoard.AngelOn(mHoverPoint);
    if (angel < 0)
        return;
    Play(kSelect);
    TakeInHand(angel);
    mBoard.pointFree[mHoverPoint] = 1;
}

void MGAngelsVsDemons::DemonsTurn()
{
    // The first pass moves only when a jump strikes; otherwise a random step is made, and when no
    // demon has any option nothing moves.
    if (!MoveDemons(true))
        MoveDemons(false);
    UpdateLocks();
    // The sixth strike shows the panel, and NoAngelCanGoOn then stops any further chained turns.
    if (mStruckCount >= kStrikesToFail)
        ShowFailure();
}

bool MGAngelsVsDemons::NoAngelCanGoOn() const
{
    // Update uses it to chain turns and SetSpecData to resume a saved chain; AllBlocked ends the
    // chain once the demons are hemmed in.
    return mAllPlaced && mSelectedAngel < 0 && mStruckCount < kStrikesToFail && mFailFadeIn < 0 &&
           !mBoard.AllBlocked() && !mBoard.AnyAngelCanMove();
}

bool MGAngelsVsDemons::MoveDemons(bool jumpsOnly)
{
    // Each demon that has an option gets one random target: a jump if it has one (DemonOptions
    // then hides its steps), else a step.
    struct Mover {
        int demon, target;
    };
    Mover movers[kDemons];
    int count = 0;
    std::vector<int> options;
    for (int k = 0; k < kDemons; ++k) {
        mBoard.DemonOptions(mBoard.demonPoints[k], options);
        if (!options.empty())
            movers[count++] = {k, options[size_t(std::rand()) % options.size()]};
    }
    if (count == 0)
        return false;

    // A target that is not a neighbour can only be a jump, and demons are tried by index, so the
    // lowest demon with a jump strikes.
    if (jumpsOnly) {
        for (int i = 0; i < count; ++i) {
            const int k = movers[i].demon, from = mBoard.demonPoints[k], to = movers[i].target;
            if (AreNeighbours(from, to))
                continue;
            // The jumped point is a neighbour of both ends that holds an angel; for a jump from 0
            // to 12 that point is 6.
            int over = -1;
            for (int m : Neighbours(from))
                if (AreNeighbours(to, m) && mBoard.AngelOn(m) >= 0) {
                    over = m;
                    break;
                }
            const int struck = over >= 0 ? mBoard.AngelOn(over) : -1;
            if (struck < 0)
                continue;
            Play(kStrike);
            ++mStruckCount;
            mBoard.angelPoints[struck] = kStruck;
            auto* fade = new ExtSprite_Action_Sequence();
            fade->AddAction(new ExtSprite_Action_Wait(0.5f));
            fade->AddAction(new ExtSprite_Action_FadeTo(0.0f, 0.5f));
            mAngelSprites[struck]->SetAction(fade);
            // The struck angel's point and the demon's old point come free, and the landing point
            // is taken.
            mBoard.pointFree[over] = 1;
            mBoard.pointFree[from] = 1;
            mBoard.pointFree[to] = 0;
            mBoard.demonPoints[k] = to;
            // The cels once forth and back while it moves halfway through.
            auto* anim = new ExtSprite_Action_Sequence();
            anim->AddAction(new ExtSprite_Action_AnimTo(1.0f, 1.0f));
            anim->AddAction(new ExtSprite_Action_AnimTo(0.0f, 1.0f));
            auto* spawn = new ExtSprite_Action_Spawn();
            spawn->AddAction(anim);
            spawn->AddAction(WaitThen(0.5f, new ExtSprite_Action_MoveTo(CentreX(to), CentreY(to), 0.5f)));
            mDemonSprites[k]->SetAction(spawn);
            Play(kDemonMove);
            return true;
        }
        return false;
    }

    // A step: a random demon among those with a target, moved to the target already drawn for it.
    const Mover& mover = movers[std::rand() % count];
    const int k = mover.demon;
    mBoard.pointFree[mBoard.demonPoints[k]] = 1;
    mBoard.pointFree[mover.target] = 0;
    mBoard.demonPoints[k] = mover.target;
    mDemonSprites[k]->SetAction(
        WaitThen(0.5f, new ExtSprite_Action_MoveTo(CentreX(mover.target), CentreY(mover.target), 0.5f)));
    Play(kDemonMove);
    // A step never strikes, so it reports false.
    return false;
}

// While a demon is blocked its lock fades in on every call, but the sound plays only while the
// lock is not yet fully shown.
void MGAngelsVsDemons::UpdateLocks()
{
    for (int k = 0; k < kDemons; ++k) {
        ExtSprite* lock = mLockSprites[k];
        if (mBoard.IsBlocked(k)) {
            if (float(lock->mColor.mAlpha) / 255.0f < 1.0f)
                Play(kLock);
            lock->SetAction(new ExtSprite_Action_FadeTo(1.0f, 0.5f));
        } else {
            lock->SetAction(new ExtSprite_Action_FadeTo(0.0f, 0.5f));
        }
    }
    // The win clock starts once; ResetBoard does not clear it, so a later fully blocked board does
    // not start it again.
    if (mBoard.AllBlocked() && mWinTimer < 0) {
        mWinTimer = 0.01f;
        Play(kWin);
    }
}

void MGAngelsVsDemons::ShowFailure()
{
    Play(kFail);
    mFailFadeIn = 0.01f;
}

// Locks hide at once instead of fading, so none stays half shown on the new board.
void MGAngelsVsDemons::ResetBoard()
{
    for (ExtSprite* lock : mLockSprites) {
        lock->ClearAction();
        lock->mColor.mAlpha = 0;
    }
    // A default Board is the starting position: demons in the corners and every angel at home.
    mBoard = Board();
    for (int k = 0; k < kDemons; ++k) {
        mDemonSprites[k]->ClearAction();
        mDemonSprites[k]->mX = CentreX(kStartPoints[k]);
        mDemonSprites[k]->mY = CentreY(kStartPoints[k]);
    }
    for (int i = 0; i < kAngels; ++i) {
        ExtSprite* angel = mAngelSprites[i];
        angel->ClearAction();
        HomePlace(i, angel->mX, angel->mY);
        angel->mColor.mAlpha = 255;
        // Set back to 39, 37, the anchor given when the sprite was made.
        angel->mAnchorX = 39;
        angel->mAnchorY = 37;
    }
    mAllPlaced = false;
    mStruckCount = 0;
    // In hand but not dimmed: all twenty show alike after a reset.
    mSelectedAngel = 0;
}

// Called when the twelfth angel is brought; angel 0 goes into the hand, dimmed.
void MGAngelsVsDemons::StartPlay()
{
    mLocked = false;
    TakeInHand(0);
}

std::wstring MGAngelsVsDemons::GetSpecData()
{
    // While locked, only the count of angels brought so far is saved, after the locked marker.
    if (mLocked)
        return kLockedLine + (L" " + std::to_wstring(mSuppliedCount));
    // Otherwise 24 numbers, each followed by a space: the four demon points, then the twenty angel
    // points, with -1 for home and -2 for struck. The starting board gives "0 4 20 24 " and then
    // twenty "-1 ". An angel lifted from the board is saved on its point.
    std::wstring line;
    for (int point : mBoard.demonPoints)
        line += std::to_wstring(point) + L" ";
    for (int point : mBoard.angelPoints)
        line += std::to_wstring(point) + L" ";
    return line;
}

// A position the puzzle could have written: every number there and nothing
// more, every piece on the board (an angel also at home or struck), no two
// on one point, and no more struck angels than fail the game.
bool MGAngelsVsDemons::ReadPosition(const std::wstring& data, Board& board)
{
    // The line is refused unless ReadIntegers fills all 24 values.
    int values[kDemons + kAngels];
    if (!ReadIntegers(data, values, kDemons + kAngels))
        return false;
    for (int& free : board.pointFree)
        free = 1;
    for (int i = 0; i < kDemons + kAngels; ++i) {
        const int point = values[i];
        // Demons must stand on the board (0 to 24); angels may also be -1 or -2.
        if (point >= kPoints || point < (i < kDemons ? 0 : kStruck))
            return false;
        if (point < 0)
            continue;
        // pointFree is rebuilt from the pieces alone, and a second piece on a taken point refuses
        // the line.
        if (!board.pointFree[point])
            return false;
        board.pointFree[point] = 0;
    }
    for (int k = 0; k < kDemons; ++k)
        board.demonPoints[k] = values[k];
    for (int i = 0; i < kAngels; ++i)
        board.angelPoints[i] = values[kDemons + i];
    return std::count(board.angelPoints, board.angelPoints + kAngels, kStruck) <= kStrikesToFail;
}

void MGAngelsVsDemons::SetSpecData(const std::wstring& data)
{
    int count = 0;
    if (ReadLockedLine(data, &count)) {
        // A count outside 0 to 11 leaves the puzzle as it was.
        if (count < 0 || count >= kSupplied)
            return;
        mSuppliedCount = count;
        for (int i = 0; i < count; ++i)
            mAngelSprites[i]->mColor.mAlpha = 255;
        return;
    }

    // A line it could not have written starts the play: the angels were
    // all brought before the line was saved.
    Board board;
    mBoard = ReadPosition(data, board) ? board : Board();
    // Counted from the board, so a refused line gives 0.
    mStruckCount = int(std::count(mBoard.angelPoints, mBoard.angelPoints + kAngels, kStruck));

    for (int i = 0; i < kSupplied; ++i)
        mAngelSprites[i]->mColor.mAlpha = 255;
    mLocked = false;
    ResetSkip();
    for (int k = 0; k < kDemons; ++k) {
        mDemonSprites[k]->mX = CentreX(mBoard.demonPoints[k]);
        mDemonSprites[k]->mY = CentreY(mBoard.demonPoints[k]);
    }
    // Placing resumes if any angel is still at home; struck angels stay hidden.
    mAllPlaced = true;
    for (int i = 0; i < kAngels; ++i) {
        const int point = mBoard.angelPoints[i];
        if (point >= 0) {
            mAngelSprites[i]->mX = CentreX(point);
            mAngelSprites[i]->mY = CentreY(point);
        } else if (point == kStruck) {
            mAngelSprites[i]->mColor.mAlpha = 0;
        } else {
            mAllPlaced = false;
        }
    }
    mSelectedAngel = -1;
    // Puts the lowest home angel in hand, or marks all angels placed, before NoAngelCanGoOn reads
    // that state.
    HandNextAngel();
    // Saved while the demons were to move again: they do once it plays
    // (the clock stops at 0 exactly, so it starts off the 0.01 grid).
    if (NoAngelCanGoOn())
        mMoveCooldown = 0.015f;

    // Runs on the loading thread: the locks' sounds wait for the main one.
    // Saved lost, the failure shows again and the next press sets the
    // board up anew.
    std::vector<const wchar_t*> sounds;
    // Without a stage, the sounds play at once.
    mDeferredSounds = mStage ? &sounds : nullptr;
    UpdateLocks();
    if (mStruckCount >= kStrikesToFail)
        ShowFailure();
    mDeferredSounds = nullptr;
    if (!sounds.empty())
        mStage->RunOnMainThread([sounds] {
            for (const wchar_t* sound : sounds)
                SoundBank::GetInstance()->PlaySound(sound);
        });
}

void MGAngelsVsDemons::StopSounds()
{
    // Unloads every sound the puzzle plays.
    for (const wchar_t* sound : {kAngelTurn, kDemonMove, kStrike, kSelect, kLock, kFail, kWin})
        SoundBank::GetInstance()->UnloadSound(sound);
}
