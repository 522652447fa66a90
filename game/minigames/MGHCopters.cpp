/*
 * Runs the helicopter puzzle: five numbered helicopters on six pads in a ring, with pads 0 and 3
 * and pads 2 and 4 also joined across the middle, and one pad empty. A press on a helicopter
 * beside the empty pad flies it there. Fly moves the Helicopter between Pads at once and sets
 * mFlightTimer; Update counts that timer down and calls Land, which lights helicopters on their
 * own pads and opens the cover over the glasses once the home arrangement is reached. Until the
 * item is used, presses only try it; once the puzzle is solved, a press on the glasses wins.
 * Arrange rebuilds every helicopter from an array of numbers.
 */
#include "game/minigames/MGHCopters.h"

#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"
#include "game/audio/SoundBank.h"
#include "game/minigames/MiniGameStage.h"
#include "game/minigames/PuzzleHelpers.h"
#include "game/sprite/ExtSprite.h"
#include "game/sprite/ExtSpriteActions.h"
#include "game/ui/Cursors.h"
#include "game/ui/ImageButton.h"

#include <cmath>
#include <cstdlib>
#include <new>
#include <string>

namespace {

constexpr const wchar_t* kUnlock = L"MGHCopters_Unlock";
constexpr const wchar_t* kFly = L"MGHCopters_Fly";
constexpr const wchar_t* kCorrectPlace = L"MGHCopters_CorrectPlace";
constexpr const wchar_t* kCoverOpens = L"MGHCopters_Opening";

const std::string kFolder = "data/CE01/mg_hcopters/";

// Pad centres relative to the board's corner, in ring order: 0 at the bottom, 1 and 2 on the left
// going up, 3 at the top, 4 and 5 on the right going down.
constexpr int kPadPlaces[MGHCopters::kPads][2] = {{356, 484}, {186, 386}, {186, 196},
                                                  {357, 99},  {527, 197}, {528, 386}};
// The helicopter number on each pad at the start, with 0 for empty: pad 4 is empty and pad 2 holds
// number 4.
constexpr int kStart[MGHCopters::kPads] = {5, 1, 4, 3, 0, 2};
// Pad 0 is empty and pad i holds number i, which is the arrangement IsSolvedArrangement tests for.
constexpr int kHome[MGHCopters::kPads] = {0, 1, 2, 3, 4, 5};
// The pad of the helicopter that must be brought (number 4).
constexpr int kMissingPad = 2;
// Closer than these, a press is on a pad or on the glasses.
constexpr float kPadRadius = 75.0f;
// Pad circles never overlap, because neighbouring pad centres are at least 190 pixels apart, more
// than twice kPadRadius.
constexpr float kGlassesRadius = 100.0f;
constexpr int kGlassesX = 357, kGlassesY = 283;

float Distance(int dx, int dy) { return std::sqrt(float(dx * dx + dy * dy)); }

void PlaySound(const wchar_t* name) { SoundBank::GetInstance()->PlaySound(name); }

ExtSprite* Picture(const std::string& name, float x, float y)
{
    return NewSprite(LoadPuzzlePicture(kFolder + name).release(), true, 1, 0, 0, x, y);
}

// Adds each action to the group in argument order and returns the group, so nested action trees
// fit in one expression.
template <typename Action, typename... Actions>
Action* With(Action* group, Actions*... actions)
{
    (group->AddAction(actions), ...);
    return group;
}

} // namespace

MiniGameBase* MakeMGHCopters(const std::wstring& name, const std::wstring& onWin)
{
    return new (std::nothrow) MGHCopters(name, onWin);
}

void MGHCopters::Helicopter::SetGlow(bool on)
{
    // Turning the glow off fades it out over 0.25; turning it on fades it in over 0.25 alongside a
    // repeating AnimTo.
    if (!on) {
        glowSprite->SetAction(new ExtSprite_Action_FadeTo(0, 0.25f));
        return;
    }
    auto* flicker = new ExtSprite_Action_Repeat(-1);
    flicker->AddAction(With(new ExtSprite_Action_Sequence(), new ExtSprite_Action_AnimTo(1.0f, 0.25f)));
    glowSprite->SetAction(With(new ExtSprite_Action_Spawn(), new ExtSprite_Action_FadeTo(1.0f, 0.25f), flicker));
}

void MGHCopters::Helicopter::FlyTo(float x, float y)
{
    // The body rises to scale 1.3 and settles back over 0.4 + 0.2 + 0.4 = 1.0, the same time the
    // move takes and the time Fly puts on mFlightTimer.
    sprite->SetAction(With(new ExtSprite_Action_Spawn(),
                           With(new ExtSprite_Action_Sequence(), new ExtSprite_Action_ScaleTo(1.3f, 1.3f, 0.4f),
                                new ExtSprite_Action_Wait(0.2f), new ExtSprite_Action_ScaleTo(1.0f, 1.0f, 0.4f)),
                           new ExtSprite_Action_MoveTo(x, y, 1.0f)));
    // The shadow is a child of the helicopter, so its (3, 12) offset and its shrinking are
    // relative to the body and return to (0, 0) on landing.
    shadowSprite->SetAction(
        With(new ExtSprite_Action_Sequence(),
             With(new ExtSprite_Action_Spawn(), new ExtSprite_Action_MoveTo(3, 12, 0.4f),
                  new ExtSprite_Action_ScaleTo(0.85f, 0.85f, 0.4f)),
             new ExtSprite_Action_Wait(0.2f),
             With(new ExtSprite_Action_Spawn(), new ExtSprite_Action_MoveTo(0, 0, 0.4f),
                  new ExtSprite_Action_ScaleTo(1.0f, 1.0f, 0.4f))));
}

MGHCopters::MGHCopters(const std::wstring& name, const std::wstring& onWin) : MiniGameBase(name, onWin)
{
    mPlayRect = {161, 30, 702, 590};
    SetUpPuzzle(*this, L"MG_HCOPTERS_HELP_TEXT");

    // These three pictures are shared by every helicopter Arrange builds; body and glow pictures
    // are loaded for each helicopter.
    mImgShadow = LoadPuzzlePicture(kFolder + "shadow");
    mImgScrew = LoadPuzzlePicture(kFolder + "screw");
    mImgAxis = LoadPuzzlePicture(kFolder + "axis");

    mRootSprite.reset(Picture("back", float(mOriginX) + 0.5f, float(mOriginY) + 0.5f));
    ExtSprite* decor = NewSprite(nullptr, false, 1, 0, 0, 0, 0);
    mGlassesSprite = Picture("glasses", 293, 239);
    mCoverSprite = Picture("cover", 215, 175);
    decor->AddChild(mGlassesSprite);
    decor->AddChild(mCoverSprite);
    decor->AddChild(Picture("cover_mask", 213, 156));
    decor->AddChild(Picture("bridge1", 243, 156));
    decor->AddChild(Picture("bridge2", 287, 155));
    mRootSprite->AddChild(decor);
    mHelicopterLayer = NewSprite(nullptr, false, 1, 0, 0, 0, 0);
    mRootSprite->AddChild(mHelicopterLayer);

    for (int i = 0; i < kPads; ++i) {
        mPads[i].x = kPadPlaces[i][0];
        mPads[i].y = kPadPlaces[i][1];
    }
    Arrange(kStart, false);
    mPads[kMissingPad].helicopter->sprite->mColor.mAlpha = 0;
    // Skip stays disabled while the puzzle is locked; MouseDown's unlock calls ResetSkip.
    mSkipButton->mState = ImageButton::STATE_DISABLED;
}

MGHCopters::~MGHCopters() = default;

void MGHCopters::Arrange(const int numbers[kPads], bool glowing)
{
    // Every existing helicopter is dropped first, so a rebuild leaves no old sprites in the layer.
    for (Pad& pad : mPads)
        if (pad.helicopter) {
            mHelicopterLayer->RemoveChild(pad.helicopter->sprite);
            pad.helicopter.reset();
        }
    for (int i = 0; i < kPads; ++i) {
        const int n = numbers[i];
        if (n < 1)
            continue;
        auto copter = std::make_unique<Helicopter>();
        copter->number = n;
        copter->sprite = NewSprite(nullptr, false, 1, 0, 0, float(mPads[i].x), float(mPads[i].y));
        copter->shadowSprite = NewSprite(mImgShadow.get(), false, 1, 34.5f, 34.5f, 0, 0);
        copter->bodySprite =
            NewSprite(LoadPuzzlePicture(kFolder + "body_" + std::to_string(n)).release(), true, 1, 24.5f, 24.5f, 0, 0);
        auto* turn = new ExtSprite_Action_Repeat(-1);
        turn->AddAction(new ExtSprite_Action_RotateTo(-360, 20));
        copter->bodySprite->SetAction(turn);
        copter->screwSprite = NewSprite(mImgScrew.get(), false, 1, 19.5f, 19.5f, 0, 0);
        copter->screwSprite->mRotation = float(std::rand() % 361);
        // A full turn in 0.75, then a snap back to 0 in 0.01, repeated, gives a steady spin.
        auto* spin = new ExtSprite_Action_Repeat(-1);
        spin->AddAction(new ExtSprite_Action_RotateTo(360, 0.75f));
        spin->AddAction(new ExtSprite_Action_RotateTo(0, 0.01f));
        copter->screwSprite->SetAction(spin);
        copter->axisSprite = NewSprite(mImgAxis.get(), false, 1, 11, 11, 0, 0);
        copter->glowSprite =
            NewSprite(LoadPuzzlePicture(kFolder + "add_" + std::to_string(n)).release(), true, 3, 65, 65, 0, 0, 0);
        copter->glowSprite->mAdditive = true;
        for (ExtSprite* part : {copter->shadowSprite, copter->bodySprite, copter->screwSprite, copter->axisSprite,
                                copter->glowSprite})
            copter->sprite->AddChild(part);
        mHelicopterLayer->AddChild(copter->sprite);
        if (glowing)
            copter->SetGlow(true);
        mPads[i].helicopter = std::move(copter);
    }
}

int MGHCopters::FindFreeNeighbour(int pad) const
{
    if (pad < 0 || pad >= kPads || !mPads[pad].helicopter)
        return -1;
    // Besides its ring neighbours, pad 0 links to pad 3 and pad 2 links to pad 4.
    const int link = pad == 0 ? 3 : pad == 3 ? 0 : pad == 2 ? 4 : pad == 4 ? 2 : -1;
    // The first empty candidate is chosen: next pad, previous pad, then the cross link. With the
    // start arrangement, pads 3, 5 and 2 can fly to pad 4, but pad 0 cannot, since pads 1, 5 and 3
    // are full.
    for (int next : {(pad + 1) % kPads, (pad + kPads - 1) % kPads, link})
        if (next >= 0 && !mPads[next].helicopter)
            return next;
    return -1;
}

bool MGHCopters::IsSolvedArrangement() const
{
    for (int i = 0; i < kPads; ++i) {
        const Helicopter* copter = mPads[i].helicopter.get();
        if ((copter ? copter->number : 0) != kHome[i])
            return false;
    }
    return true;
}

int MGHCopters::PadToFly(int x, int y) const
{
    // Returns the first pad in reach whose helicopter has somewhere to go; empty pads get −1 from
    // FindFreeNeighbour and are skipped.
    for (int i = 0; i < kPads; ++i)
        if (Distance(x - mPads[i].x, y - mPads[i].y) < kPadRadius && FindFreeNeighbour(i) >= 0)
            return i;
    return -1;
}

bool MGHCopters::OverGlasses(int x, int y) const { return Distance(x - kGlassesX, y - kGlassesY) < kGlassesRadius; }

void MGHCopters::Fly(int from, int to)
{
    PlaySound(kFly);
    std::unique_ptr<Helicopter> copter = std::move(mPads[from].helicopter);
    copter->FlyTo(float(mPads[to].x), float(mPads[to].y));
    // Unless it is flying to its own pad, the helicopter's glow goes out; one arriving home is lit
    // by Land.
    if (copter->number != to)
        copter->SetGlow(false);
    mPads[to].helicopter = std::move(copter);
    // Presses and the hand cursor are blocked until Update counts this below 0, about 100 updates
    // later, and calls Land.
    mFlightTimer = 1.0f;
}

void MGHCopters::Land()
{
    for (int i = 0; i < kPads; ++i) {
        Helicopter* copter = mPads[i].helicopter.get();
        if (!copter || copter->number != i)
            continue;
        // The sound plays only for a helicopter not already lit, meaning a glow alpha of 229 or
        // less. Every helicopter on its own pad gets SetGlow(true) after each landing.
        if (float(copter->glowSprite->mColor.mAlpha) / 255.0f <= 0.9f && !mQuiet)
            PlaySound(kCorrectPlace);
        copter->SetGlow(true);
    }
    // Checked after every landing. The cover fades over 0.5 to show the glasses, which MouseDown
    // then accepts.
    if (IsSolvedArrangement()) {
        PlaySound(kCoverOpens);
        mSolved = true;
        mSkipButton->mState = ImageButton::STATE_DISABLED;
        mCoverSprite->SetAction(new ExtSprite_Action_FadeTo(0, 0.5f));
    }
}

void MGHCopters::Update()
{
    MiniGameBase::Update();
    mRootSprite->Update();
    mRootSprite->mColor.mAlpha = int(mAlpha * 255.0f);
    // A negative timer means no flight; crossing below 0 calls Land once per flight.
    if (mFlightTimer >= 0) {
        mFlightTimer -= 0.01f;
        if (mFlightTimer < 0)
            Land();
    }
}

void MGHCopters::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    DrawFrame(g);
    g->SetColor(Jorl::Color(255, 255, 255, int(mAlpha * 255.0f)));
    g->SetTintImages(true);
    mRootSprite->Draw(g);
    g->SetTintImages(false);
    DrawBorder(g, mPlayRect.x, mPlayRect.y, mPlayRect.width, mPlayRect.height);
}

void MGHCopters::MouseMove(int x, int y)
{
    MiniGameBase::MouseMove(x, y);
    SetCloseHover(*this, x, y);
    // The hand only where a press acts: while locked a press only tries
    // the item, and none flies; once won the glasses are taken.
    if (mFlightTimer >= 0 || mLocked || mWon)
        return;
    const int px = x - mOriginX, py = y - mOriginY;
    if (mSolved ? OverGlasses(px, py) : PadToFly(px, py) >= 0)
        SetCursorType(CURSOR_HAND);
}

void MGHCopters::MouseDown(int x, int y, bool right)
{
    MiniGameBase::MouseDown(x, y, right);
    const int px = x - mOriginX, py = y - mOriginY;

    // While locked a press only tries the item: the missing helicopter is
    // not there to fly, nor are the others free to.
    if (mLocked) {
        if (!mStage)
            return;
        // A successful unlock fades in the missing helicopter over 0.5 and enables skip. The
        // caption answers any other held item, or none.
        if (UseHeldItem(mStage, L"CE_HCopter")) {
            mLocked = false;
            ResetSkip();
            mPads[kMissingPad].helicopter->sprite->SetAction(new ExtSprite_Action_FadeTo(1.0f, 0.5f));
            PlaySound(kUnlock);
        } else {
            ShowCaption(mStage, L"MG_HCOPTERS_HCOPTER_NEEDED");
        }
        return;
    }

    if (mSolved) {
        // Completes also when the items do not define the glasses.
        if (OverGlasses(px, py))
            GiveItemAndWin(*this, L"CE_Glasses");
        return;
    }

    if (mFlightTimer >= 0)
        return;
    const int pad = PadToFly(px, py);
    // PadToFly only returns pads with a free neighbour, so the target is always a valid pad.
    if (pad >= 0)
        Fly(pad, FindFreeNeighbour(pad));
}

void MGHCopters::Skip()
{
    // Mutes Land's per-helicopter sound; the cover sound still plays.
    mQuiet = true;
    Arrange(kHome, true);
    // Land runs about two updates later, finds every helicopter home, and opens the cover.
    mFlightTimer = 0.02f;
}

std::wstring MGHCopters::GetSpecData()
{
    if (mLocked)
        return kLockedLine;
    if (mSolved)
        return kOpenedLine;
    // The pads' numbers in order, separated by blanks, with 0 for the empty pad; the start is
    // saved as "5 1 4 3 0 2".
    std::wstring line;
    for (int i = 0; i < kPads; ++i) {
        const Helicopter* copter = mPads[i].helicopter.get();
        line += (i ? L" " : L"") + std::to_wstring(copter ? copter->number : 0);
    }
    return line;
}

void MGHCopters::SetSpecData(const std::wstring& data)
{
    if (ReadLockedLine(data))
        return;
    mLocked = false;
    // The cover is removed at once, without Land's fade or sounds, and every helicopter is built
    // home and glowing.
    if (IsOpenedLine(data)) {
        mSolved = true;
        mCoverSprite->mColor.mAlpha = 0;
        mSkipButton->mState = ImageButton::STATE_DISABLED;
        Arrange(kHome, true);
        return;
    }
    ResetSkip();
    // The arrangement saved, when it is one the flights could have made:
    // each helicopter once and one pad empty (every such arrangement can
    // be reached). Anything else restarts from the start.
    int numbers[kPads] = {};
    // For example, "3 1 2 0 4 5" passes, while "1 1 2 0 4 5" repeats 1 and falls back to kStart.
    const bool good = ReadIntegers(data, numbers, kPads) && PlacesEachOnce(numbers, kPads, {1, 2, 3, 4, 5}, 0);
    Arrange(good ? numbers : kStart, false);
}

void MGHCopters::StopSounds()
{
    for (const wchar_t* sound : {kUnlock, kFly, kCorrectPlace, kCoverOpens})
        SoundBank::GetInstance()->UnloadSound(sound);
}
