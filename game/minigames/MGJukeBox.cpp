/*
 * Runs a jukebox puzzle. Three 25-cent coins fed into the slot power the machine up. The up and
 * down buttons then send a catcher between the rack's record levels by a jump table, and the play
 * button has it take the record at its level. Update steps a state machine (kPoweringUp, kReady,
 * kCatching, then kPuttingBack for a wrong record, or kCarrying and kPlaying for the right one),
 * while Glide moves the catcher on its own clock. After the right record plays, the show starts
 * and the compartment opens. A click there first takes the diadem if it is inside, and the next
 * click reports the win; GetSpecData and SetSpecData save and restore the stage reached, and Draw
 * paints it all from the same timers.
 */
#include "game/minigames/MGJukeBox.h"

#include "engine/app/AppBase.h"
#include "engine/display/DDImage.h"
#include "engine/image/CelAnimation.h"
#include "engine/image/Graphics.h"
#include "engine/util/LazyTransform.h"
#include "game/audio/MusicManager.h"
#include "game/audio/SoundBank.h"
#include "game/minigames/MiniGameStage.h"
#include "game/minigames/PuzzleHelpers.h"
#include "game/ui/Cursors.h"
#include "game/ui/ImageButton.h"
#include "game/ui/Inventory.h"
#include "game/ui/InventoryItem.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Button indices: they pick the column of mJumpTable, and they decide which end Move clamps the
// new level to.
constexpr int kUp = 0, kDown = 1;
// The turntable's height, where the catcher sets the right record down.
constexpr float kTurntableY = 484.0f;

// Each picture name is appended to this folder; the star alone comes from the shared fx folder.
const std::string kFolder = "data/L11/mgJukeBox/";

// Cuts the picture into its grid and gives it its animation.
void Animate(Jorl::DDImage* image, int rows, int columns, int kind, int frameDelay, int cels)
{
    // A picture that failed to load is left alone, so a missing file costs its animation rather
    // than a crash.
    if (!image)
        return;
    image->mCelRows = rows;
    image->mCelColumns = columns;
    image->mAnimation = std::make_unique<Jorl::CelAnimation>();
    image->mAnimation->mKind = kind;
    image->mAnimation->mFrameDelay = frameDelay;
    // The picture is split into rows x columns cels, of which the first `cels` are played, each
    // held for frameDelay milliseconds.
    image->mAnimation->Build(cels, 0, 0);
}

void Play(const wchar_t* sound) { SoundBank::GetInstance()->PlaySound(sound); }

// Euclidean distance, strictly inside; the buttons use this with radius 19.
bool Within(int x, int y, int cx, int cy, float radius) { return std::hypot(float(x - cx), float(y - cy)) < radius; }
// The slot and compartment boxes are in the play rectangle's frame, with both edges inclusive.
bool OnCoinSlot(int x, int y) { return x >= 467 && x <= 496 && y >= 339 && y <= 378; }
bool OnCompartment(int x, int y) { return x >= 451 && x <= 698 && y >= 395 && y <= 579; }

void DrawIf(Jorl::Graphics* g, Jorl::DDImage* image, int x, int y)
{
    if (image)
        g->DrawImage(image, x, y);
}
void DrawAnimIf(Jorl::Graphics* g, Jorl::DDImage* image, int x, int y, int time)
{
    if (image)
        g->DrawImageAnim(image, x, y, time);
}

} // namespace

// Shared by every jukebox for the whole run, so the "JukeBox" music pack starts at most once, even
// if the puzzle is opened again.
bool MGJukeBox::sPackStarted = false;

MiniGameBase* MakeMGJukeBox(const std::wstring& name, const std::wstring& onWin)
{
    // Returns null rather than throwing if allocation fails.
    return new (std::nothrow) MGJukeBox(name, onWin);
}

MGJukeBox::MGJukeBox(const std::wstring& name, const std::wstring& onWin)
    : MiniGameBase(name, onWin),
      mJumpTable{{5, 4}, {4, 3}, {7, 6}, {6, 5}, {9, 8}, {8, 7}, {0, 10}, {10, 9}, {2, 1}, {1, 0}, {4, 3}}
{
    // Clicks and drawing are offset by this rectangle's corner (112, 24), so all hit boxes below
    // are relative to it.
    mPlayRect = {112, 24, 800, 600};
    SetUpPuzzle(*this, L"MG_JUKEBOX_HELP_TEXT");
    // Skip stays off until the third coin goes in.
    mSkipButton->mState = ImageButton::STATE_DISABLED;
    mImgBack = LoadPuzzlePicture(kFolder + "back");
    mImgFacade = LoadPuzzlePicture(kFolder + "facade");
    mImgButtonUp = LoadPuzzlePicture(kFolder + "push_button_up");
    mImgButtonDown = LoadPuzzlePicture(kFolder + "push_button_down");
    mImgButtonPlay = LoadPuzzlePicture(kFolder + "push_button_play");
    mImgBallet = LoadPuzzlePicture(kFolder + "balet");
    mImgBigLed = LoadPuzzlePicture(kFolder + "big_led");
    mImgLed = LoadPuzzlePicture(kFolder + "led");
    mImgCurtain = LoadPuzzlePicture(kFolder + "curtain");
    mImgPanelUp = LoadPuzzlePicture(kFolder + "panel_up");
    mImgPanelDown = LoadPuzzlePicture(kFolder + "panel_down");
    mImgRecord = LoadPuzzlePicture(kFolder + "plate");
    mImgRecordLabel = LoadPuzzlePicture(kFolder + "plate_c");
    mImgPillar = LoadPuzzlePicture(kFolder + "pillar");
    mImgCatcher = LoadPuzzlePicture(kFolder + "catcher");
    mImgWire = LoadPuzzlePicture(kFolder + "wire");
    mImgToneArm = LoadPuzzlePicture(kFolder + "tone_arm");
    mImgComics = LoadPuzzlePicture(kFolder + "comics");
    mImgDiadem = LoadPuzzlePicture(kFolder + "diadem");
    mImgStar = LoadPuzzlePicture("data/fx/single_blue_star");
    Animate(mImgBallet.get(), 10, 2, Jorl::CelAnimation::KIND_PING_PONG, 100, 20);
    Animate(mImgRecordLabel.get(), 1, 4, Jorl::CelAnimation::KIND_LOOP, 100, 4);
    // Whole milliseconds of the catch over its 35 cels: 57.
    Animate(mImgCatcher.get(), 7, 5, Jorl::CelAnimation::KIND_ONCE, int(mCatchTime * 1000.0f / 35.0f), 35);
    // Tone arm: 19 cels at 120 ms each, played once over about 2.3 s of the play.
    Animate(mImgToneArm.get(), 4, 5, Jorl::CelAnimation::KIND_ONCE, 120, 19);
    // The step is held in single precision and the sum truncated: levels 5
    // and 10 stand at 353 and 482, a pixel above 225 + 25.8 x level.
    const float step = 25.8f;
    // For example, level 0 stands at 225 and level 1 at 250, since 250.79 truncates.
    for (int level = 0; level < kLevels; ++level)
        mLevelY[level] = int(225.0 + double(step) * level);
    // The catcher starts at rest on level 5, with no glide pending.
    mCatcherY = mGlideStartY = mGlideTargetY = float(mLevelY[5]);
    Play(L"MGJukebox_CatcherMove");
}

MGJukeBox::~MGJukeBox() = default;

// Uses the same 0.5 px tolerance as Glide's early return, so a catch is allowed only once a glide
// has finished or snapped.
bool MGJukeBox::CatcherRests() const { return std::fabs(mCatcherY - mGlideTargetY) <= 0.5f; }

void MGJukeBox::Glide()
{
    // At rest: the clock is not advanced, so a new glide must reset it (as Move and Skip do).
    if (std::fabs(mCatcherY - mGlideTargetY) <= 0.5f)
        return;
    // 0.01 per Update call, so 100 calls carry the catcher from mGlideStartY to mGlideTargetY.
    mGlideClock += 0.01f;
    // Every glide takes one second, whatever its length.
    mCatcherY = mGlideStartY + (mGlideTargetY - mGlideStartY) * std::clamp(mGlideClock, 0.0f, 1.0f);
    // The last pixel is snapped, so CatcherRests turns true exactly on arrival.
    if (std::fabs(mGlideTargetY - mCatcherY) < 1.0f) {
        mCatcherY = mGlideTargetY;
        // After a skip, arrival catches by itself. The mCarriedRecord test keeps the glides to and
        // from the turntable, which happen with a record held, from catching again.
        if (mAutoCatch && mCarriedRecord < 0)
            Catch();
    }
}

void MGJukeBox::Move(int button)
{
    mGlideStartY = mCatcherY;
    mGlideClock = 0;
    Play(L"MGJukebox_CatcherMove");
    // The new level is whatever the table gives, not a neighbour. From the start level 5, up leads
    // to 8 and down to 7; from level 8, up leads to 2.
    mCatcherLevel = mJumpTable[mCatcherLevel][button];
    // The table holds only levels 0 to 10, so the clamp is a bound check on the one side each
    // button leads.
    mCatcherLevel = button == kUp ? std::max(mCatcherLevel, 0) : std::min(mCatcherLevel, kLevels - 1);
    mGlideTargetY = float(mLevelY[mCatcherLevel]);
}

void MGJukeBox::Catch()
{
    // A press during a glide is ignored.
    if (!CatcherRests())
        return;
    Play(L"MGJukebox_Catch");
    mMachineTimer = 0;
    mMachineState = kCatching;
    // The record is taken from the catcher's level whether or not it is the right one; Update
    // judges it when the catch ends.
    mCarriedRecord = mCatcherLevel;
}

void MGJukeBox::OpenSafe()
{
    // Once started, the compartment opening is not restarted; Update keeps calling this after the
    // play ends.
    if (mSafeTimer >= 0)
        return;
    Play(L"MGJukebox_Safe");
    mSafeTimer = 0;
}

void MGJukeBox::ShowHint(const wchar_t* key) { ShowCaption(mStage, key); }

void MGJukeBox::Update()
{
    MiniGameBase::Update();
    // The timers here advance by 0.01 per call, so with 100 calls a second they count seconds.
    mMachineTimer += 0.01f;
    Glide();
    if (mWrongFlash > 0)
        mWrongFlash = std::max(mWrongFlash - 0.01f, 0.0f);
    if (mSafeTimer >= 0) {
        mSafeTimer += 0.01f;
        // The doors' slide in Draw reaches its end at this same time.
        if (mSafeTimer > mSafeOpenTime)
            mSafeOpen = true;
    }
    if (mShowTimer >= 0)
        mShowTimer += 0.01f;
    switch (mMachineState) {
    case kPoweringUp:
        if (mMachineTimer > mPowerUpTime) {
            mMachineState = kReady;
            mMachineTimer = 0;
        }
        break;
    case kCatching:
        if (mMachineTimer > mCatchTime) {
            // mCatcherLevel still equals mCarriedRecord here, since buttons only act in kReady.
            if (mCatcherLevel == mRightRecord) {
                mMachineTimer = 0;
                mMachineState = kCarrying;
                mGlideStartY = mCatcherY;
                mGlideClock = 0;
                Play(L"MGJukebox_CatcherMove");
                // The catcher carries the record down to the turntable over the usual one-second
                // glide.
                mGlideTargetY = kTurntableY;
            } else {
                Play(L"MGJukebox_WrongPlate");
                ShowHint(L"MG_JUKEBOX_WRONG_PLATE");
                mMachineState = kPuttingBack;
                mWrongFlash = 1.0f;
                mMachineTimer = 0;
            }
        }
        break;
    case kPuttingBack:
        if (mMachineTimer > mReturnTime) {
            mCarriedRecord = -1;
            mMachineState = kReady;
            mMachineTimer = 0;
        }
        break;
    case kCarrying:
        if (mMachineTimer > mCarryTime) {
            Play(L"MGJukebox_StartPlaying");
            // The record stays on the turntable; the catcher goes back up.
            mCatcherLevel = mCarriedRecord;
            // The catcher goes back to the rack level the record came from.
            mGlideTargetY = float(mLevelY[mCarriedRecord]);
            mGlideStartY = mCatcherY;
            mGlideClock = 0;
            Play(L"MGJukebox_CatcherMove");
            mMachineTimer = 0;
            mMachineState = kPlaying;
        }
        break;
    case kPlaying:
        // The music pack starts 60% of the way through the play, just before Draw starts the label
        // spinning at 65%.
        if (mMachineTimer / mPlayTime > 0.6f && !sPackStarted) {
            MusicManager::GetInstance()->PlayPack(L"JukeBox");
            sPackStarted = true;
        }
        if (mMachineTimer > mPlayTime) {
            // Starts the show (dancer, curtain, lamps) only once; later calls past mPlayTime leave
            // it running.
            if (mShowTimer < 0)
                mShowTimer = 0;
            OpenSafe();
            mSkipButton->mState = ImageButton::STATE_DISABLED;
        }
        break;
    default:
        break;
    }
}

void MGJukeBox::UpdateButtonHover(int x, int y)
{
    mDownHover = mUpHover = mPlayHover = false;
    // Buttons respond only while the machine is ready; otherwise all three hovers stay false.
    if (mMachineState != kReady)
        return;
    mDownHover = Within(x, y, 596, 359, 19);
    mUpHover = Within(x, y, 539, 360, 19);
    mPlayHover = Within(x, y, 652, 359, 19);
    // MouseMove may overwrite this cursor afterwards for the compartment or the coin slot, since
    // it sets those later.
    SetCursorType(mDownHover || mUpHover || mPlayHover ? CURSOR_HAND : CURSOR_POINTER);
}

void MGJukeBox::MouseMove(int x, int y)
{
    // The close button is tested in screen coordinates, and everything else in the play frame.
    mCloseHover = OverCloseButton(*this, x, y);
    const int px = x - mPlayRect.x;
    const int py = y - mPlayRect.y;
    UpdateButtonHover(px, py);
    // Once won the compartment is done with.
    mCompartmentHover = mSafeOpen && !mWon && OnCompartment(px, py);
    if (mCompartmentHover)
        SetCursorType(mDiademInside ? CURSOR_HAND : CURSOR_LOUPE);
    mCoinSlotHover = mMachineState == kWaitingForCoins && OnCoinSlot(px, py);
    if (mCoinSlotHover)
        SetCursorType(CURSOR_HAND);
    MiniGameBase::MouseMove(x, y);
}

void MGJukeBox::MouseDown(int x, int y, bool right)
{
    const int px = x - mPlayRect.x;
    const int py = y - mPlayRect.y;
    UpdateButtonHover(px, py);
    if (mMachineState == kReady) {
        // The pressed flags stop a held button from repeating until MouseUp clears them.
        if (mDownHover && !mDownPressed) {
            Play(L"MGJukebox_Button");
            mDownPressed = true;
            Move(kDown);
        }
        if (mUpHover && !mUpPressed) {
            Play(L"MGJukebox_Button");
            mUpPressed = true;
            Move(kUp);
        }
        if (mPlayHover && !mPlayPressed) {
            Play(L"MGJukebox_Button");
            mPlayPressed = true;
            // Plays the click and shows the button pressed even when the catcher is still gliding
            // and Catch refuses.
            Catch();
        }
    }
    if (mCompartmentHover) {
        // The diadem must be taken first; only a later click on the emptied compartment wins.
        if (mDiademInside) {
            mDiademInside = false;
            InventoryItem* diadem = Inventory::GetInstance()->FindItem(L"GraveDiadem");
            if (mStage && diadem) {
                mStage->SetHeldItem(diadem, false);
                // The inventory's GraveDiadem becomes the held item, which the stage then returns
                // from point (688, 510).
                mStage->ReturnHeldItem(688, 510, true);
            }
        } else if (!mWon) {
            if (mStage)
                mStage->SetObjectState(L"Zoom_02", L"Open");
            // Dropping the star image stops the sparkle, since Draw checks it.
            mImgStar.reset();
            ReportWin();
        }
    }
    bool coinIn = false;
    if (mCoinSlotHover && mStage && mStage->GetHeldItem() && mStage->GetHeldItem()->mName == L"Coin_25cents") {
        Play(L"MGJukebox_Coin");
        UseHeldItem(mStage, L"Coin_25cents");
        coinIn = true;
        // The third coin starts the power-up and resets skip.
        if (++mCoinsInserted == 3) {
            ResetSkip();
            mMachineTimer = 0;
            mMachineState = kPoweringUp;
        }
    }
    // Any other click in the play rectangle before three coins shows the hint for the count so
    // far. The count is 0 to 2 here, which keeps kHints in range; the coin click itself is
    // excluded through coinIn.
    if (mState != kClosed && IsInPlayRect(x, y) && !coinIn && mCoinsInserted < 3) {
        static constexpr const wchar_t* kHints[] = {L"MG_JUKEBOX_SKIP_TEXT_1", L"MG_JUKEBOX_SKIP_TEXT_2",
                                                    L"MG_JUKEBOX_SKIP_TEXT_3"};
        ShowHint(kHints[mCoinsInserted]);
    }
    MiniGameBase::MouseDown(x, y, right);
}

void MGJukeBox::MouseUp(int x, int y)
{
    MiniGameBase::MouseUp(x, y);
    mDownPressed = mUpPressed = mPlayPressed = false;
}

void MGJukeBox::Skip()
{
    Inventory* inventory = Inventory::GetInstance();
    InventoryItem* coins = inventory->FindItem(L"Coin_25cents");
    // Without any Coin_25cents item in the inventory, the skip does nothing.
    if (!coins)
        return;
    const int missing = 3 - mCoinsInserted;
    // The skip costs the coins still missing. For example, with 1 inserted and 2 held, missing is
    // 2 and the stack drops to 0.
    if (coins->mCount < missing) {
        ShowHint(L"MG_JUKEBOX_SKIP_TEXT");
        // Skip is turned back on with its charge emptied.
        mSkipButton->mState = ImageButton::STATE_NORMAL;
        mSkipCharge = 0;
        return;
    }
    // The right record caught, carried to the turntable or playing: the
    // machine runs on to the compartment by itself.
    if (mMachineState == kCarrying || mMachineState == kPlaying ||
        (mMachineState == kCatching && mCarriedRecord == mRightRecord))
        return;
    // A wrong one caught or being put back goes back into the rack, so that
    // the catcher is free to fetch the right one.
    if (mMachineState == kCatching || mMachineState == kPuttingBack) {
        mCarriedRecord = -1;
        mWrongFlash = 0;
    }
    coins->mCount = std::max(coins->mCount - missing, 0);
    // A stack brought to 0 loses its slot.
    inventory->RemoveEmptySlots();
    mCoinsInserted = 3;
    mAutoCatch = true;
    // Catch, on arrival or at once below, moves the state on to kCatching. If the glide ends after
    // the power-up time, Update passes through kReady first.
    mMachineState = kPoweringUp;
    mCatcherLevel = mRightRecord;
    // Already there, it catches at once; else it glides there from where it
    // is, and the glide's arrival catches.
    if (std::fabs(mCatcherY - float(mLevelY[mRightRecord])) < 1.0f) {
        mCatcherY = mGlideTargetY = float(mLevelY[mRightRecord]);
        Catch();
        return;
    }
    mGlideStartY = mCatcherY;
    mGlideClock = 0;
    mGlideTargetY = float(mLevelY[mRightRecord]);
}

std::wstring MGJukeBox::GetSpecData()
{
    // States up to kReady in the enum's order save only the coin count, "0" to "3".
    if (mMachineState <= kReady)
        return std::to_wstring(mCoinsInserted);
    // "W" covers the catch, carry and play before the compartment has finished opening.
    if (!mSafeOpen)
        return L"W";
    return mDiademInside ? L"SY" : L"SN";
}

void MGJukeBox::SetSpecData(const std::wstring& data)
{
    // Only lines this puzzle writes; "S" alone restores as "SN".
    if (data == L"W") {
        // Resumes at the start of the carry: the catcher glides from its current height to the
        // turntable with the right record.
        mCoinsInserted = 3;
        mCarriedRecord = mRightRecord;
        mGlideTargetY = kTurntableY;
        mMachineState = kCarrying;
    } else if (data == L"S" || data == L"SY" || data == L"SN") {
        mCoinsInserted = 3;
        mMachineState = kPlaying;
        mCarriedRecord = mRightRecord;
        mSafeOpen = true;
        // The catcher is placed at rest at the right record's level, as after a finished carry.
        mCatcherY = mGlideTargetY = float(mLevelY[mRightRecord]);
        // The doors are fully open and the curtain fully raised, since 5 / 5 gives Draw's curtain
        // factor 1.
        mSafeTimer = mSafeOpenTime;
        mShowTimer = 5.0f;
        // The timer is past the 60% music point, so the next Update starts the pack if it has not
        // run yet, and the label spins.
        mMachineTimer = mPlayTime * 0.65f;
        mDiademInside = data == L"SY";
    } else if (data == L"1" || data == L"2") {
        // A saved count of 1 or 2 only restores the coins; "0" or any other line leaves the
        // freshly built state.
        mCoinsInserted = data[0] - L'0';
    } else if (data == L"3") {
        mMachineTimer = 0;
        mCoinsInserted = 3;
        mMachineState = kPoweringUp;
        ResetSkip();
    }
}

void MGJukeBox::StopSounds()
{
    // Each sound this puzzle plays is unloaded.
    for (const wchar_t* sound : {L"MGJukebox_CatcherMove", L"MGJukebox_Coin", L"MGJukebox_Button", L"MGJukebox_Catch",
                                 L"MGJukebox_Safe", L"MGJukebox_WrongPlate", L"MGJukebox_StartPlaying"})
        SoundBank::GetInstance()->UnloadSound(sound);
}

void MGJukeBox::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    // The fade alpha scales every colour below, including the shade and flash overlays.
    const int full = int(mAlpha * 255);
    const Jorl::Color white(255, 255, 255, full);
    DrawFrame(g);
    g->Translate(mPlayRect.x, mPlayRect.y);
    // Screen rectangles below are given in the play rectangle's frame.
    const int ox = mPlayRect.x, oy = mPlayRect.y;
    g->SetColor(white);
    g->SetTintImages(true);
    DrawIf(g, mImgBack.get(), 0, 0);

    // The rack, less the record taken out of it.
    for (int level = 0; level < kLevels; ++level) {
        if (level == mCarriedRecord)
            continue;
        // Each rack record sits 26 px below its level's catcher height, with its label 36 px right
        // and 7 px down.
        DrawIf(g, mImgRecord.get(), 158, mLevelY[level] + 26);
        DrawAnimIf(g, mImgRecordLabel.get(), 194, mLevelY[level] + 26 + 7, 0);
    }

    // The pillar, and the catcher on its wire above the turntable's deck.
    DrawIf(g, mImgPillar.get(), 354, 231);
    // Clips the wire and catcher to the screen above row 557; the later reset to (-ox, -oy, 1024,
    // 768) restores the whole 1024 x 768 screen.
    g->SetClipRect(0, 0, 1024 - ox, 557 - oy);
    DrawIf(g, mImgWire.get(), 347, int(mCatcherY) + 65);
    float catchAt = 0;
    // The catch animation runs forward with the catch and backward from mReturnTime when putting
    // back. It is held on its last cel while carrying and on its first cel otherwise.
    if (mMachineState == kCatching)
        catchAt = mMachineTimer * 1000;
    else if (mMachineState == kPuttingBack)
        catchAt = (mReturnTime - mMachineTimer) * 1000;
    else if (mMachineState == kCarrying)
        catchAt = mCatchTime * 1000;
    DrawAnimIf(g, mImgCatcher.get(), 250, int(mCatcherY), int(catchAt));
    g->SetClipRect(-ox, -oy, 1024, 768);

    // The carried record slides out of the rack late in the catch, rides
    // with the catcher, and slides back in a return.
    if (mCarriedRecord >= 0 && mMachineState != kPlaying) {
        float t = std::min(mMachineTimer / mCatchTime, 1.0f);
        if (mMachineState == kPuttingBack)
            t = 1 - t;
        // The record stays in the rack for the first 62% of the catch, then moves linearly. For
        // example, t = 0.81 gives u = 0.5: x 225.5 truncated to 225, halfway down towards the
        // catcher.
        float u = t < 0.62f ? 0 : (t - 0.62f) / 0.38f;
        // While carrying it is held at x 293, the same x where it lies on the turntable while
        // playing.
        if (mMachineState == kCarrying)
            u = 1;
        const int y0 = mLevelY[mCarriedRecord] + 26;
        const int yc = int(mCatcherY + 45);
        const int rx = int(158 + 135 * u);
        const int ry = int(float(y0) + u * float(yc - y0));
        DrawIf(g, mImgRecord.get(), rx, ry);
        DrawAnimIf(g, mImgRecordLabel.get(), rx + 36, ry + 7, 0);
    }
    if (mMachineState == kPlaying) {
        DrawIf(g, mImgRecord.get(), 293, 529);
        DrawAnimIf(g, mImgRecordLabel.get(), 329, 536,
                   mMachineTimer / mPlayTime > 0.65f ? int(mMachineTimer * 1000) : 0);
        DrawAnimIf(g, mImgToneArm.get(), 350, 432, int(mMachineTimer * 1000));
    }

    // The unpowered works in shade, lifting as the power comes up.
    if (mMachineState == kWaitingForCoins || mMachineState == kPoweringUp) {
        // Full shade before the coins, fading to none over mPowerUpTime.
        const float f =
            mMachineState == kWaitingForCoins ? 1.0f : 1 - std::min(mMachineTimer / mPowerUpTime, 1.0f);
        g->SetColor(Jorl::Color(0, 0, 0, int(mAlpha * 128 * f)));
        // The rectangle's corner is screen (234, 238), which is (122, 214) in the play frame.
        g->FillRect(234 - ox, 238 - oy, 340, 370);
        g->SetColor(white);
    }

    // The top: the dancer, the curtain, the lamps.
    DrawAnimIf(g, mImgBallet.get(), 220, 100, mShowTimer < 0 ? 0 : int(mShowTimer * 750));
    if (mImgCurtain) {
        g->SetClipRect(115, 69, mImgCurtain->GetWidth(), mImgCurtain->GetHeight());
        // The curtain rises 150 px over 5 units of show time, clipped to its own box so that it
        // vanishes upward.
        const float k = std::clamp(mShowTimer / 5, 0.0f, 1.0f);
        g->DrawImage(mImgCurtain.get(), 115, int(69 - 150 * k));
        g->SetClipRect(-ox, -oy, 1024, 768);
    }
    // Draws the optional big lamp and the 13 small lamps, 45.5 px apart from x 114, for which
    // lampOn is true.
    auto lamps = [&](bool big, auto lampOn) {
        if (big)
            DrawIf(g, mImgBigLed.get(), 373, 37);
        for (int i = 0; i < 13; ++i)
            if (lampOn(i))
                DrawIf(g, mImgLed.get(), int(114 + 45.5 * i), 196);
    };
    lamps(true, [](int) { return true; });
    if (mShowTimer >= 0) {
        g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
        // The big lamp glows additively during every other half unit of show time.
        g->SetColor(Jorl::Color(255, 255, 255, int(mShowTimer * 2) % 2 == 1 ? full : 0));
        DrawIf(g, mImgBigLed.get(), 373, 37);
        // A chase lights every third lamp and moves 6 steps per unit. For example, show time 0.5
        // gives run 0, which lights lamps 0, 3, 6, 9 and 12.
        const int run = int(mShowTimer * 6) % 3;
        g->SetColor(white);
        lamps(false, [&](int i) { return run == i % 3; });
        g->SetDrawMode(Jorl::DRAWMODE_NORMAL);
        g->SetColor(white);
    }
    if (mWrongFlash > 0) {
        // A wrong record lights all lamps additively and tints the rack red, both fading with
        // mWrongFlash.
        const int c = int(mWrongFlash * 255);
        g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
        g->SetColor(Jorl::Color(c, c, c, c));
        lamps(true, [](int) { return true; });
        g->SetColor(Jorl::Color(255, 0, 0, int(mWrongFlash * 64)));
        g->FillRect(248 - ox, 252 - oy, 303, 348);
        g->SetDrawMode(Jorl::DRAWMODE_NORMAL);
        g->SetColor(white);
    }

    // The compartment, its sparkle and its doors.
    if (mSafeTimer >= 0) {
        // The comics and any diadem lie behind the doors and show as they open.
        DrawIf(g, mImgComics.get(), 450, 394);
        if (mDiademInside)
            DrawIf(g, mImgDiadem.get(), 450, 394);
        // The sparkle is seen only while sin(2t) is positive, from 0 to about 1.57 units, then
        // again from pi to 1.5 pi. It spins at 200 degrees per unit.
        const float s = std::sin(2 * mSafeTimer);
        if (mImgStar && s > 0.001f) {
            Jorl::LazyTransform transform;
            transform.Scale(s, s);
            transform.RotateDegrees(mSafeTimer * 200);
            transform.Translate(float(666 - ox), float(580 - oy));
            g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
            g->DrawImageTransformed(mImgStar.get(), transform, 0, 0);
            g->SetDrawMode(Jorl::DRAWMODE_NORMAL);
        }
    }
    g->SetClipRect(112 - ox, 421 - oy, 912, 200);
    // Each door slides up to 180 px apart over mSafeOpenTime, clipped to the band starting at
    // screen row 421.
    const float d = mSafeTimer >= 0 ? 180 * std::min(mSafeTimer / mSafeOpenTime, 1.0f) : 0;
    DrawIf(g, mImgPanelUp.get(), 450, int(394 - d));
    DrawIf(g, mImgPanelDown.get(), 453, int(401 + d));
    g->SetClipRect(-ox, -oy, 1024, 768);

    DrawIf(g, mImgFacade.get(), 8, -1);
    if (mUpPressed)
        DrawIf(g, mImgButtonUp.get(), 522, 343);
    if (mDownPressed)
        DrawIf(g, mImgButtonDown.get(), 579, 342);
    // The play button shows pressed only when the catcher rests, matching when Catch accepts it.
    if (mPlayPressed && CatcherRests())
        DrawIf(g, mImgButtonPlay.get(), 635, 342);
    g->SetTintImages(false);
    // The translation is undone before the border, which is drawn in screen coordinates.
    g->Translate(-ox, -oy);
    DrawBorder(g, mPlayRect.x, mPlayRect.y, mPlayRect.width, mPlayRect.height);
}
