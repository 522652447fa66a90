/*
 * Runs the ring puzzle: 24 gem cells, nine rings that each carry the four cells around their
 * centre one step onward, and a mouth and lever sequence that leads to the win. A turn moves the
 * gem records in mGems at once and leaves Gem and Ring updates to animate positions and angles.
 * Colour checks therefore never wait for the animation, while CanRotate and IsSolved wait for the
 * rings to rest. The board starts solved and is shuffled by the first Update; once IsSolved holds,
 * Update opens the mouth, the player inserts and turns the lever, and ReportWin follows. Pictures
 * shared by all rings live in a reference-counted global that each puzzle acquires and releases.
 */
#include "game/minigames/MGCircles.h"

#include "engine/app/AppBase.h"
#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"
#include "engine/util/LazyTransform.h"
#include "engine/util/MersenneTwister.h"
#include "game/audio/SoundBank.h"
#include "game/minigames/MiniGameStage.h"
#include "game/minigames/PuzzleHelpers.h"
#include "game/ui/Cursors.h"
#include "game/ui/ImageButton.h"
#include "game/ui/InventoryItem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>

namespace {

// Cell centres in play-rectangle pixels, 99 apart, in rows of 2, 4, 6, 6, 4 and 2 cells.
constexpr int kCellX[MGCircles::kCells] = {248, 347, 149, 248, 347, 446, 50,  149, 248, 347, 446, 545,
                                           50,  149, 248, 347, 446, 545, 149, 248, 347, 446, 248, 347};
constexpr int kCellY[MGCircles::kCells] = {53,  53,  152, 152, 152, 152, 251, 251, 251, 251, 251, 251,
                                           350, 350, 350, 350, 350, 350, 449, 449, 449, 449, 548, 548};
// overlaps lists the ring itself first, then each ring that shares a cell with it. Only the first
// overlapCount entries count.
struct RingSpec {
    int x, y;
    int colour; // the ring's own colour number
    int overlaps[5];
    int overlapCount;
};
// Each ring centre lies in the middle of its four cells; ring 0 at (296, 100) sits between cells
// 0, 1, 3 and 4 at x 248 and 347, y 53 and 152.
constexpr RingSpec kRingSpecs[MGCircles::kRings] = {
    {296, 100, 1, {0, 1, 2}, 3},    {196, 200, 0, {1, 0, 3, 4}, 4}, {396, 200, 0, {2, 0, 4, 5}, 4},
    {96, 300, 2, {3, 1, 6}, 3},     {296, 300, 3, {4, 1, 2, 6, 7}, 5}, {496, 300, 4, {5, 2, 7}, 3},
    {196, 400, 0, {6, 3, 4, 8}, 4}, {396, 400, 0, {7, 4, 5, 8}, 4}, {296, 500, 5, {8, 6, 7}, 3},
};
// A ring's colour number as the gem colour number the pictures go by.
constexpr int kRingToGemColour[MGCircles::kGemColours] = {0, 1, 3, 2, 5, 4};

// Picture names by gem colour: grey, red, blue, green, violet, yellow.
constexpr const char* kGemNames[] = {"gem_s", "gem_r", "gem_b", "gem_g", "gem_v", "gem_y"};
constexpr const char* kDiscNames[] = {"disc_s", "disc_r", "disc_b", "disc_g", "disc_v", "disc_y"};
constexpr const char* kGlowNames[] = {"addgrey", "addred", "addblu", "addgreen", "addviolet", "addyellow"};
constexpr const char* kSparkNames[] = {"lightgrey", "lightred",    "lightblu",
                                       "lightgreen", "lightviolet", "lightyellow"};

// The nearest ring centres are about 141 pixels apart, just over twice this radius, so a point
// lies inside at most one ring.
constexpr float kHitRadius = 70.0f;
// Used only for the spark scale curve.
constexpr float kPi = 3.1415f;

const std::string kFolder = "data/L06/mgCircles/";

void Play(const wchar_t* sound) { SoundBank::GetInstance()->PlaySound(sound); }

// The pictures every ring draws, loaded by the first puzzle that needs them
// and freed when the last one using them goes, so that two scenes holding
// the puzzle at once do not pull them from under each other.
struct RingPictures {
    // The number of live puzzles holding the pictures; the pictures exist only while it is above
    // zero.
    int users = 0;
    std::unique_ptr<Jorl::DDImage> glow[MGCircles::kGemColours];
    std::unique_ptr<Jorl::DDImage> spark[MGCircles::kGemColours];
    std::unique_ptr<Jorl::DDImage> shadowBottom, shadow, shadowTop, hoverLight;

    void Acquire()
    {
        // Only the first user loads the pictures; later users share them.
        if (users++ > 0)
            return;
        for (int c = 0; c < MGCircles::kGemColours; ++c) {
            glow[c] = LoadPuzzlePicture(kFolder + kGlowNames[c]);
            spark[c] = LoadPuzzlePicture(kFolder + kSparkNames[c]);
        }
        shadowBottom = LoadPuzzlePicture(kFolder + "shadow_bottom");
        shadow = LoadPuzzlePicture(kFolder + "shadow");
        shadowTop = LoadPuzzlePicture(kFolder + "shadow_top");
        hoverLight = LoadPuzzlePicture(kFolder + "lightcircletop_add");
    }
    void Release()
    {
        // A Release without a matching Acquire does nothing, and only the last user frees the
        // pictures.
        if (users == 0 || --users > 0)
            return;
        for (int c = 0; c < MGCircles::kGemColours; ++c) {
            glow[c].reset();
            spark[c].reset();
        }
        shadowBottom.reset();
        shadow.reset();
        shadowTop.reset();
        hoverLight.reset();
    }
};
// A single instance for the whole program, shared by every MGCircles object.
RingPictures gRingPictures;

float Distance(float x1, float y1, float x2, float y2) { return std::hypot(x2 - x1, y2 - y1); }

// A picture centred on the transform's origin.
void DrawThrough(Jorl::Graphics* g, Jorl::Image* image, const Jorl::LazyTransform& transform)
{
    // A missing picture is skipped instead of drawn.
    if (image)
        g->DrawImageTransformed(image, transform, 0, 0);
}

} // namespace

// Each ring's four cells in the order the gems travel. For ring 0 these are cell 0 (top left), 1
// (top right), 4 (bottom right) and 3 (bottom left).
const int MGCircles::kRingCells[kRings][4] = {
    {0, 1, 4, 3}, {2, 3, 8, 7}, {4, 5, 10, 9}, {6, 7, 13, 12}, {8, 9, 15, 14},
    {10, 11, 17, 16}, {13, 14, 19, 18}, {15, 16, 21, 20}, {19, 20, 23, 22},
};
// Gem colour numbers of the solved board. 0 marks the grey cells 2, 5, 18 and 21, which IsSolved
// ignores. Each coloured ring's four cells share its colour through kRingToGemColour; ring 3
// (colour 2) gets gem colour 3 on cells 6, 7, 12 and 13.
const int MGCircles::kSolvedColours[kCells] = {1, 1, 0, 1, 1, 0, 3, 3, 2, 2, 5, 5,
                                               3, 3, 2, 2, 5, 5, 0, 4, 4, 0, 4, 4};

MiniGameBase* MakeMGCircles(const std::wstring& name, const std::wstring& onWin)
{
    return new (std::nothrow) MGCircles(name, onWin);
}

// glowPhase starts at a random value so the rings do not pulse in step.
MGCircles::Ring::Ring(int x, int y, int ringColour)
    : centreX(x), centreY(y), colour(ringColour), glowPhase(Jorl::RandomFloat(3.0f))
{
}

void MGCircles::Ring::Update()
{
    turnTime += 0.01f;
    glowPhase += 0.01f;
    // The angle animates only while a turn is pending, and startAngle catches up with targetAngle
    // when the turn ends.
    if (startAngle != targetAngle) {
        // The angle moves linearly from old to new; with turnTime at half of turnDuration, a turn
        // from 0 to -90 shows -45.
        float f = turnTime / turnDuration;
        const int from = startAngle;
        if (f > 1) {
            f = 1;
            startAngle = targetAngle;
        }
        // from is read before startAngle is overwritten, so the last frame lands exactly on
        // targetAngle.
        angle = float(from) + float(targetAngle - from) * f;
    }
    sparkTimer += 0.01f;
    // A hovered ring adds a spark each time the timer passes 0.1. The timer keeps running while
    // the ring is not hovered, so a fresh hover usually gets its first spark on the next update.
    if (sparkTimer > 0.1f && hovered) {
        sparkTimer = 0;
        Spark spark;
        spark.x = float(Jorl::RandomInt(81) + centreX - 40);
        spark.y = float(Jorl::RandomInt(81) + centreY - 40);
        spark.age = Jorl::RandomFloat(0.5f);
        spark.life = Jorl::RandomFloat(0.5f) + 2.5f;
        sparks.push_back(spark);
    }
    for (size_t i = 0; i < sparks.size();) {
        Spark& spark = sparks[i];
        spark.age += 0.01f;
        if (spark.life < spark.age) {
            // Erasing keeps i in place, so the element moved into slot i is checked next.
            sparks.erase(sparks.begin() + std::ptrdiff_t(i));
            continue;
        }
        // A spark rises (life - 1) * 0.2 pixels per update. A life of 2.5 rises 0.3 pixels each
        // update, so longer-lived sparks also climb faster.
        spark.y -= (spark.life - 1) * 0.01f * 20;
        ++i;
    }
}

void MGCircles::Gem::Update()
{
    moveTime += 0.01f;
    // A targetCell below zero means the gem rests at cell.
    if (targetCell < 0)
        return;
    const float f = moveTime / moveDuration;
    // On arrival the gem snaps to the target's centre and cell takes the target's value.
    if (f > 1) {
        cell = targetCell;
        x = float(kCellX[cell]);
        y = float(kCellY[cell]);
        targetCell = -1;
        return;
    }
    // Moves linearly from the start cell's centre to the target's, by f = moveTime / moveDuration.
    x = float(kCellX[cell]) + float(kCellX[targetCell] - kCellX[cell]) * f;
    y = float(kCellY[cell]) + float(kCellY[targetCell] - kCellY[cell]) * f;
}

MGCircles::MGCircles(const std::wstring& name, const std::wstring& onWin) : MiniGameBase(name, onWin)
{
    mPlayRect = {112, 24, 800, 600};
    SetUpPuzzle(*this, L"MG_CIRCLES_HELP_TEXT");
    mImgBack = LoadPuzzlePicture(kFolder + "back");
    mImgAddBack = LoadPuzzlePicture(kFolder + "addback");
    mImgCircleBottom = LoadPuzzlePicture(kFolder + "circlebottom");
    mImgCircleTop = LoadPuzzlePicture(kFolder + "circle_top");
    for (int c = 0; c < kGemColours; ++c) {
        mImgGems[c] = LoadPuzzlePicture(kFolder + kGemNames[c]);
        mImgDiscs[c] = LoadPuzzlePicture(kFolder + kDiscNames[c]);
    }
    for (int i = 0; i < 3; ++i)
        mImgMasks[i] = LoadPuzzlePicture(kFolder + "mask" + std::to_string(i + 1));
    mImgMaskBack = LoadPuzzlePicture(kFolder + "maskback");
    for (int i = 0; i < 4; ++i)
        mImgGears[i] = LoadPuzzlePicture(kFolder + "gears" + std::to_string(i + 1));
    mImgLever1 = LoadPuzzlePicture(kFolder + "lever1");
    mImgLever2 = LoadPuzzlePicture(kFolder + "lever2");
    mImgYes1 = LoadPuzzlePicture(kFolder + "yes1add");
    mImgYes2 = LoadPuzzlePicture(kFolder + "yes2add");
    mImgJaw = LoadPuzzlePicture(kFolder + "jaw");
    mImgJawMask = LoadPuzzlePicture(kFolder + "jaw_mask");
    // Paired with Release in the destructor.
    gRingPictures.Acquire();
    mRings.reserve(kRings);
    for (const RingSpec& spec : kRingSpecs)
        mRings.emplace_back(spec.x, spec.y, spec.colour);
    // Gems start in the solved layout, with each record's index equal to its cell.
    for (int k = 0; k < kCells; ++k) {
        mGems[k].cell = k;
        mGems[k].colour = kSolvedColours[k];
        mGems[k].x = float(kCellX[k]);
        mGems[k].y = float(kCellY[k]);
    }
}

MGCircles::~MGCircles() { gRingPictures.Release(); }

void MGCircles::RotateRing(int ring)
{
    Ring& r = mRings[size_t(ring)];
    r.turnTime = 0;
    // Each turn takes 90 degrees off the ring's target angle; angles are never wrapped.
    r.targetAngle = r.startAngle - 90;
    // The gem data moves now, before the ring animation plays.
    CycleGems(kRingCells[ring]);
}

void MGCircles::CycleGems(const int (&path)[4])
{
    // The record of each cell describes the gem arriving there.
    const Gem leaving[4] = {mGems[path[0]], mGems[path[1]], mGems[path[2]], mGems[path[3]]};
    // The copy comes first because each write to mGems[to] overwrites a gem still to be read.
    // After the loop, mGems[k] is the gem at or heading to cell k, so colour checks see the new
    // board at once.
    for (int i = 0; i < 4; ++i) {
        const int from = path[i];
        const int to = path[(i + 1) % 4];
        Gem gem = leaving[i];
        // cell = from and targetCell = to make Gem::Update slide the gem from its old centre to
        // the new one.
        gem.cell = from;
        gem.targetCell = to;
        gem.moveTime = 0;
        gem.x = float(kCellX[from]);
        gem.y = float(kCellY[from]);
        mGems[to] = gem;
    }
}

bool MGCircles::CanRotate(int ring) const
{
    const RingSpec& spec = kRingSpecs[ring];
    // The ring itself is the first entry, so a ring still turning blocks its own next turn.
    // Neighbours block because they share cells.
    for (int i = 0; i < spec.overlapCount; ++i)
        if (!mRings[size_t(spec.overlaps[i])].Rests())
            return false;
    return true;
}

bool MGCircles::IsSolved() const
{
    // Colours change at the start of a turn, so requiring resting rings delays the solve until the
    // last turn has finished animating.
    for (const Ring& ring : mRings)
        if (!ring.Rests())
            return false;
    for (int k = 0; k < kCells; ++k)
        if (kSolvedColours[k] != 0 && mGems[k].colour != kSolvedColours[k])
            return false;
    return true;
}

void MGCircles::Shuffle()
{
    mShuffling = true;
    // Counts fifty turns that leave the board unsolved; turns that land on a solved board are
    // still made but not counted.
    for (int counted = 0; counted < 50;) {
        const int ring = std::rand() % kRings;
        // mShuffleTurns records each turn made, whether counted or not.
        mShuffleTurns.push_back(ring);
        RotateRing(ring);
        // A hundred nested updates advance every timer by 1.0, letting the turn animate before
        // IsSolved, which needs resting rings, is asked.
        for (int i = 0; i < 100; ++i)
            Update();
        if (!IsSolved())
            ++counted;
    }
    mShuffling = false;
    // Skipping becomes possible only after the shuffle, with the charge starting from zero.
    mSkipButton->mState = ImageButton::STATE_NORMAL;
    mSkipCharge = 0;
}

void MGCircles::Update()
{
    // The win flash lasts until the timer passes 3.0, about 300 updates, and then switches off at
    // -1.
    if (mWinFlashTimer >= 0) {
        mWinFlashTimer += 0.01f;
        if (mWinFlashTimer > 3.0f)
            mWinFlashTimer = -1.0f;
    }
    if (mShufflePending) {
        // Cleared before Shuffle runs, because Shuffle calls Update a hundred times per turn and
        // would otherwise shuffle again from within itself.
        mShufflePending = false;
        Shuffle();
    }
    MiniGameBase::Update();
    for (Ring& ring : mRings)
        ring.Update();
    for (Gem& gem : mGems)
        gem.Update();
    mLeverTimer += 0.01f;
    // Lever states are 0 none, 1 inserted, 2 waiting to be turned, 3 turning and 4 turned. The
    // turn ends after mLeverTurnTime.
    if (mLeverState == 3 && mLeverTimer > mLeverTurnTime) {
        mLeverState = 4;
        mLeverTimer = 0;
    }
    mMouthTimer += 0.01f;
    // Mouth phase 1 pauses one timer unit after the solve, phase 2 drops the jaw over
    // mMouthDropTime, and phase 3 leaves it open for the lever.
    if (mMouthPhase == 1 && mMouthTimer > 1.0f) {
        mMouthTimer = 0;
        mMouthPhase = 2;
    }
    if (mMouthPhase == 2 && mMouthTimer > mMouthDropTime) {
        mMouthTimer = 0;
        mMouthPhase = 3;
    }
    // Solve detection is off during the shuffle, whose nested updates may pass through boards that
    // IsSolved would accept.
    if (!mShuffling && IsSolved()) {
        // On the first solve the yes lights start and ring hover is cleared, since MouseMove and
        // MouseDown ignore rings once mSolved is set.
        if (!mSolved) {
            mYesTimer = 0;
            mSolved = true;
            for (Ring& ring : mRings)
                ring.hovered = false;
        }
        // An inserted lever becomes turnable only on a solved board.
        if (mLeverState == 1) {
            mLeverTimer = 0;
            mLeverState = 2;
        }
        // Runs once: the mouth sequence, flash and sounds start here, and skipping ends.
        if (mMouthPhase == 0) {
            mSkipButton->mState = ImageButton::STATE_DISABLED;
            mWinFlashTimer = 0.01f;
            mMouthTimer = 0;
            mMouthPhase = 1;
            Play(L"MGCircles_Win");
            Play(L"MGCircles_MouthOpen");
        }
    }
    if (mYesTimer >= 0)
        mYesTimer += 0.01f;
    // Until the yes timer starts, the gears rock between about -0.1 and 0.1 and reverse with the
    // stuck sound at each end. Once solved, they keep turning one way.
    mGearAngle += float(mGearDirection) * 0.01f;
    if (mYesTimer < 0 && std::fabs(mGearAngle) > 0.1f && mGearAngle * float(mGearDirection) > 0) {
        mGearDirection = -mGearDirection;
        // Silent during the shuffle's nested updates.
        if (!mShuffling)
            Play(L"MGCircles_GearsStuck");
    }
    if (mLeverState == 3 && mLeverTimer > mLeverTurnTime) {
        mLeverTimer = 0;
        mLeverState = 4;
    }
    // Half a timer unit after the lever turn ends, the puzzle reports its win; mClosing limits
    // that to one call.
    if (mLeverState == 4 && mLeverTimer > 0.5f && !mClosing) {
        mClosing = true;
        ReportWin();
    }
}

namespace {

// The lever's area in play-rectangle coordinates.
bool OnLever(int x, int y) { return x >= 688 && x <= 755 && y >= 53 && y <= 319; }

} // namespace

void MGCircles::MouseMove(int x, int y)
{
    mCloseHover = OverCloseButton(*this, x, y);
    // Hit tests use play-rectangle coordinates, like the ring centres.
    const int px = x - mPlayRect.x;
    const int py = y - mPlayRect.y;
    if (!mSolved) {
        SetCursorType(CURSOR_POINTER);
        for (int i = 0; i < kRings; ++i) {
            Ring& ring = mRings[size_t(i)];
            // Entering a ring's circle plays the hover sound once and marks the ring; the hand
            // shows only if the ring can turn now.
            if (Distance(float(px), float(py), float(ring.centreX), float(ring.centreY)) < kHitRadius) {
                if (CanRotate(i))
                    SetCursorType(CURSOR_HAND);
                if (!ring.hovered) {
                    Play(L"MGCircles_CircleOver");
                    ring.hovered = true;
                }
            } else {
                ring.hovered = false;
            }
        }
    }
    if (mLeverState == 2 && OnLever(px, py))
        SetCursorType(CURSOR_HAND);
    // Right of x = 600 lies the open mouth, where the lever goes.
    if (px > 600 && mMouthPhase == 3)
        SetCursorType(CURSOR_HAND);
    MiniGameBase::MouseMove(x, y);
}

void MGCircles::MouseDown(int x, int y, bool right)
{
    const int px = x - mPlayRect.x;
    const int py = y - mPlayRect.y;
    // Hit circles do not overlap, so at most one ring turns per press.
    if (!mSolved)
        for (int i = 0; i < kRings; ++i) {
            const Ring& ring = mRings[size_t(i)];
            if (Distance(float(px), float(py), float(ring.centreX), float(ring.centreY)) < kHitRadius &&
                CanRotate(i)) {
                Play(L"MGCircles_CircleTurn");
                RotateRing(i);
            }
        }
    // Presses in the mouth count only once it has fully opened (phase 3).
    if (px > 600 && mMouthPhase == 3 && mStage) {
        const InventoryItem* held = mStage->GetHeldItem();
        if (held && held->mName == L"Lever_for_L06") {
            Play(L"MGCircles_LeverIn");
            UseHeldItem(mStage, L"Lever_for_L06");
            mLeverTimer = 0;
            // Update moves this to state 2 while the board stays solved.
            mLeverState = 1;
        } else if (held && held->mName == L"L09_SpiralKey") {
            // Refused with a text of its own: the key stays on the pointer.
            mStage->MarkItemUsed();
            ShowCaption(mStage, L"MG_CIRCLES_NEED_LEVER_NOT_KEY");
        } else if (mLeverState == 0) {
            ShowCaption(mStage, L"MG_CIRCLES_LEVER_PLACE");
        }
    }
    // Only a lever waiting in state 2 can be turned, and Update then leads on to the win.
    if (mLeverState == 2 && OnLever(px, py)) {
        Play(L"MGCircles_LeverTurn");
        mLeverTimer = 0;
        mLeverState = 3;
    }
    // The base class gets the press last, after the puzzle's own handling.
    MiniGameBase::MouseDown(x, y, right);
}

void MGCircles::Skip()
{
    // Only the colours change. Gems mid-move keep moving, and the mouth, the lever and its turn
    // still stand between this and the win.
    for (int k = 0; k < kCells; ++k)
        mGems[k].colour = kSolvedColours[k];
}

std::wstring MGCircles::GetSpecData()
{
    // Before its first update the board is not shuffled yet: saving it would
    // bring the puzzle back solved without a turn. The empty line restores
    // as a fresh puzzle, which shuffles.
    if (mShufflePending)
        return std::wstring();
    std::wstring line;
    // The line holds 24 colour digits followed by the lever state, 25 characters in all.
    for (const Gem& gem : mGems)
        line += std::to_wstring(gem.colour);
    line += std::to_wstring(mLeverState);
    return line;
}

void MGCircles::SetSpecData(const std::wstring& data)
{
    // Only exactly 25 characters are accepted; anything else, the empty line included, leaves the
    // puzzle to shuffle as new.
    if (data.size() != kCells + 1)
        return;
    // A line this puzzle could not have written leaves it as made.
    for (int k = 0; k <= kCells; ++k)
        if (data[size_t(k)] < L'0' || data[size_t(k)] > (k < kCells ? L'5' : L'4'))
            return;
    for (int k = 0; k < kCells; ++k)
        mGems[k].colour = data[size_t(k)] - L'0';
    mLeverState = data[kCells] - L'0';
    // A restored board is not shuffled.
    mShufflePending = false;
    // The mouth phase is not saved, so a restored solved board disables skipping and Update
    // replays the mouth opening with its sounds.
    if (IsSolved())
        mSkipButton->mState = ImageButton::STATE_DISABLED;
}

void MGCircles::StopSounds()
{
    // Unloads each sound this puzzle plays.
    for (const wchar_t* sound : {L"MGCircles_CircleOver", L"MGCircles_GearsStuck", L"MGCircles_Win",
                                 L"MGCircles_MouthOpen", L"MGCircles_LeverIn", L"MGCircles_LeverTurn",
                                 L"MGCircles_CircleTurn"})
        SoundBank::GetInstance()->UnloadSound(sound);
}

void MGCircles::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    // Full opacity under the panel's fade, reused by most layers below.
    const int full = int(mAlpha * 255);
    DrawFrame(g);
    g->Translate(mPlayRect.x, mPlayRect.y);
    g->SetColor(Jorl::Color(255, 255, 255, full));
    g->SetTintImages(true);
    if (mImgBack)
        g->DrawImage(mImgBack.get(), 0, 0);

    // The gear window.
    if (mImgMaskBack) {
        // Gears and masks are clipped to the gear window. The clip is then reset to the whole 1024
        // x 768 screen, offset by the current translation.
        g->SetClipRect(498, -1, mImgMaskBack->GetWidth(), mImgMaskBack->GetHeight());
        // The gear angle of ±0.1 becomes ±15 degrees, and neighbouring gears turn opposite ways.
        const float turn = mGearAngle * 150;
        const struct {
            float angle, x, y;
        } gears[4] = {{turn, 571.5f, 71.0f}, {-turn, 597.5f, 94.5f}, {-turn, 603.0f, 49.5f}, {turn, 607.5f, 6.5f}};
        for (int i = 0; i < 4; ++i) {
            Jorl::LazyTransform transform;
            transform.RotateDegrees(gears[i].angle);
            transform.Translate(gears[i].x, gears[i].y);
            DrawThrough(g, mImgGears[i].get(), transform);
        }
        if (mImgMasks[2])
            g->DrawImage(mImgMasks[2].get(), 578, -19);
        if (mImgMasks[1])
            g->DrawImage(mImgMasks[1].get(), 586, 40);
        if (mImgMasks[0])
            g->DrawImage(mImgMasks[0].get(), 581, 81);
        g->DrawImage(mImgMaskBack.get(), 498, -1);
        g->SetClipRect(-mPlayRect.x, -mPlayRect.y, 1024, 768);
    }

    // The lights that pulse once solved.
    if (mYesTimer >= 0) {
        // h runs from 0 to 1, giving a brightness between half and all of 255 times mAlpha.
        const float h = (std::sin(mYesTimer * 1.5f + 4.63725f) + 1) * 0.5f;
        const int c = int((h * 0.5f + 0.5f) * 255 * mAlpha);
        const Jorl::Color saved = g->GetColor();
        g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
        g->SetColor(Jorl::Color(c, c, c, c));
        if (mImgYes1)
            g->DrawImage(mImgYes1.get(), 640, 192);
        if (mImgYes2)
            g->DrawImage(mImgYes2.get(), 666, 219);
        g->SetDrawMode(Jorl::DRAWMODE_NORMAL);
        g->SetColor(saved);
    }

    // The jaw.
    g->SetColor(Jorl::Color(255, 255, 255, full));
    g->SetTintImages(true);
    float jaw = 0;
    // The jaw slides 70 pixels down, from y = 175 to 245, as phase 2 runs; phase 3 holds it open.
    if (mMouthPhase == 2)
        jaw = mMouthTimer / mMouthDropTime;
    else if (mMouthPhase == 3)
        jaw = 1;
    if (mImgJaw)
        g->DrawImage(mImgJaw.get(), 646, int(jaw * 70 + 175));
    if (mImgJawMask)
        g->DrawImage(mImgJawMask.get(), 630, 130);
    g->SetTintImages(false);

    // The lever: in place, glowing while it waits, fading out over its turn
    // while the pulled one shows.
    if (mLeverState != 0) {
        float a1 = mAlpha;
        float a2 = mAlpha;
        // a1 is the inserted lever and a2 the pulled one. Only the first shows before the turn,
        // the two cross-fade during it (u = 0.5 draws each at half), and only the second shows
        // after.
        if (mLeverState == 1 || mLeverState == 2) {
            a2 = 0;
        } else if (mLeverState == 3) {
            const float u = std::min(mLeverTimer / mLeverTurnTime, 1.0f);
            a1 = (1 - u) * mAlpha;
            a2 = u * mAlpha;
        } else if (mLeverState == 4) {
            a1 = 0;
        }
        const Jorl::Color saved = g->GetColor();
        if (a1 > 0 && mImgLever1) {
            g->SetDrawMode(Jorl::DRAWMODE_NORMAL);
            g->SetColor(Jorl::Color(255, 255, 255, int(a1 * 255)));
            g->SetTintImages(true);
            g->DrawImage(mImgLever1.get(), 682, 49);
            if (mLeverState == 2) {
                g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
                // The waiting lever pulses additively between about 127 and 255 at full fade.
                const float h = (std::sin(mLeverTimer * 3 + 4.63725f) + 1) * 0.5f;
                const int c = int((h * mAlpha * 0.5f + 0.5f) * 255);
                g->SetColor(Jorl::Color(c, c, c, c));
                g->DrawImage(mImgLever1.get(), 682, 49);
                g->SetDrawMode(Jorl::DRAWMODE_NORMAL);
            }
        }
        if (a2 > 0 && mImgLever2) {
            g->SetTintImages(true);
            // The pulled lever is drawn at full panel opacity whenever a2 is above zero.
            g->SetColor(Jorl::Color(255, 255, 255, full));
            g->DrawImage(mImgLever2.get(), 684, 286);
        }
        g->SetColor(saved);
    }

    g->SetColor(Jorl::Color(255, 255, 255, full));
    g->SetTintImages(true);
    // A ring is drawn only when its base and disc pictures have loaded.
    for (const Ring& ring : mRings)
        if (mImgCircleBottom && mImgDiscs[kRingToGemColour[ring.colour]])
            DrawRing(g, ring);
    g->SetColor(Jorl::Color(255, 255, 255, full));
    g->SetTintImages(true);
    for (const Gem& gem : mGems) {
        if (gem.colour < 0 || gem.colour >= kGemColours || !mImgGems[gem.colour])
            continue;
        Jorl::DDImage* image = mImgGems[gem.colour].get();
        // Each gem is centred on its animated position.
        g->DrawImage(image, int(gem.x - float(image->GetWidth() / 2)), int(gem.y - float(image->GetHeight() / 2)));
    }
    // The flash comes over the gems and under the additive overlay.
    DrawWinFlash(g);
    g->SetColor(Jorl::Color(255, 255, 255, full));
    g->SetTintImages(true);
    g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
    // The additive overlay goes over everything else.
    if (mImgAddBack)
        g->DrawImage(mImgAddBack.get(), 0, 0);
    g->SetDrawMode(Jorl::DRAWMODE_NORMAL);
    g->Translate(-mPlayRect.x, -mPlayRect.y);
    DrawBorder(g, mPlayRect.x, mPlayRect.y, mPlayRect.width, mPlayRect.height);
}

void MGCircles::DrawRing(Jorl::Graphics* g, const Ring& ring)
{
    // Ring colours index the pictures through kRingToGemColour.
    const int colour = kRingToGemColour[ring.colour];
    Jorl::LazyTransform turned;
    turned.RotateDegrees(ring.angle);
    turned.Translate(float(ring.centreX), float(ring.centreY));
    Jorl::LazyTransform still;
    still.Translate(float(ring.centreX), float(ring.centreY));
    g->SetColor(Jorl::Color(255, 255, 255, int(mAlpha * 255)));
    g->SetTintImages(true);
    // The layers alternate: the ring's own pictures turn with it, while the shadows between them
    // stay still.
    DrawThrough(g, mImgCircleBottom.get(), turned);
    DrawThrough(g, gRingPictures.shadowBottom.get(), still);
    DrawThrough(g, mImgCircleTop.get(), turned);
    DrawThrough(g, gRingPictures.shadow.get(), still);
    DrawThrough(g, mImgDiscs[colour].get(), turned);
    DrawThrough(g, gRingPictures.shadowTop.get(), still);
    g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
    if (ring.hovered)
        DrawThrough(g, gRingPictures.hoverLight.get(), still);
    g->SetDrawMode(Jorl::DRAWMODE_NORMAL);

    // Coloured rings breathe between a fifth and four fifths, grey ones up
    // to a fifth, each at its own phase.
    if (Jorl::DDImage* glow = gRingPictures.glow[colour].get()) {
        // A coloured ring at h = 0.5 gives (0.3 + 0.2) * 255 = 127, and a grey ring gives at most
        // 51. The result is then scaled by mAlpha twice.
        const float h = (std::sin(ring.glowPhase * 2) + 1) * 0.5f;
        const int v = ring.colour == 0 ? int(h * 255 * 0.2f) : int((h * 0.6f + 0.2f) * 255);
        const int c = int(float(v) * mAlpha * mAlpha);
        const Jorl::Color saved = g->GetColor();
        g->SetColor(Jorl::Color(c, c, c, c));
        g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
        DrawThrough(g, glow, turned);
        g->SetDrawMode(Jorl::DRAWMODE_NORMAL);
        g->SetColor(saved);
    }
    if (Jorl::DDImage* picture = gRingPictures.spark[colour].get()) {
        const Jorl::Color saved = g->GetColor();
        g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
        for (const Spark& spark : ring.sparks) {
            // f is the spark's share of its life. Its scale grows as sin(f * kPi) up to 0.5 at
            // mid-life and back down. Its alpha stays full until mid-life and then falls linearly,
            // reaching 0.5 at f = 0.75.
            const float f = std::min(spark.age / spark.life, 1.0f);
            const float s = std::sin(f * kPi);
            Jorl::LazyTransform transform;
            // One full turn per unit of age.
            transform.RotateDegrees(spark.age * 360);
            transform.Scale(s * 0.5f, s * 0.5f);
            transform.Translate(spark.x, spark.y);
            const float a = f <= 0.5f ? 1.0f : 1 - (f - 0.5f) * 2;
            const int c = int(a * 255 * mAlpha);
            g->SetColor(Jorl::Color(c, c, c, c));
            g->DrawImageTransformedAtFloat(picture, transform, 0, 0);
        }
        g->SetDrawMode(Jorl::DRAWMODE_NORMAL);
        g->SetColor(saved);
    }
}

void MGCircles::DrawWinFlash(Jorl::Graphics* g)
{
    if (!g || mWinFlashTimer < 0)
        return;
    // Gives 2.75 flashes over the 3.0 the timer runs, and each peak draws the solved board
    // additively.
    const int a = int((std::sin(mWinFlashTimer / 3 * 6.283f * 2.75f) + 1) * 0.5f * 255);
    g->SetColor(Jorl::Color(255, 255, 255, a));
    g->SetTintImages(true);
    g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
    int dx = 0;
    int dy = 0;
    // The offset comes from the red gem picture and is applied to every colour.
    if (const Jorl::DDImage* red = mImgGems[1].get()) {
        dx = red->GetWidth() / 2;
        dy = red->GetHeight() / 2;
    }
    g->Translate(-dx, -dy);
    // Draws the solved colours at every cell, grey cells included, whatever gems stand there.
    for (int k = 0; k < kCells; ++k)
        if (Jorl::DDImage* image = mImgGems[kSolvedColours[k]].get())
            g->DrawImage(image, kCellX[k], kCellY[k]);
    g->Translate(dx, dy);
    g->SetDrawMode(Jorl::DRAWMODE_NORMAL);
    g->SetTintImages(false);
}
