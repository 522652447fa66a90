/*
 * Runs the Gorgon puzzle, in which eye presses toggle fixed sets of eyes, then the face wakes, a
 * keyhole opens, and a key turn reports the win. MouseDown flips eyes and keeps mLitCount equal to
 * the number of eyes that are both visible and lit. Update sees that count reach eight, changes
 * the scene and calls StartMouth, then advances mMouthTimer until the keyhole opens and mKeyTimer
 * until the win. Draw only reads these flags and timers. Skip and SetSpecData set the same flags
 * and count directly.
 */
#include "game/minigames/MGGorgon.h"

#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"
#include "engine/image/Image.h"
#include "game/audio/SoundBank.h"
#include "game/minigames/MiniGameStage.h"
#include "game/minigames/PuzzleHelpers.h"
#include "game/sprite/ExtSpriteActions.h"
#include "game/ui/Cursors.h"
#include "game/ui/ImageButton.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

constexpr const char kFolder[] = "data/L02/mg01/";

// Where each eye is hit and drawn on the board, and what a press on it
// toggles. The sets admit one solution from all unlit: eyes 0, 6 and 7.
struct EyePlace {
    // Hit centre, then the top-left corners of the lit, unlit and glow pictures, all relative to
    // the board's corner.
    int hitX, hitY, litX, litY, unlitX, unlitY, glowX, glowY;
    // Indices of the eyes a press toggles, the pressed eye first; eye 6 toggles only itself.
    std::vector<int> toggles;
};
const EyePlace kEyePlaces[MGGorgon::kEyes] = {
    {117, 387, 68, 345, 97, 369, 68, 345, {0, 2, 5}},
    {151, 238, 111, 191, 141, 217, 111, 189, {1, 7, 5, 3}},
    {205, 136, 165, 90, 193, 116, 165, 92, {2, 5, 7, 3}},
    {302, 66, 259, 28, 283, 52, 259, 28, {3, 6}},
    {505, 66, 470, 28, 493, 52, 468, 28, {4, 6, 0}},
    {600, 136, 558, 90, 583, 116, 556, 90, {5, 4, 1, 0}},
    {655, 238, 614, 189, 637, 215, 612, 189, {6}},
    {690, 387, 652, 345, 678, 369, 650, 345, {7, 3, 4, 1}},
};

const wchar_t* const kSounds[] = {L"MGGorgon_Mouth", L"MGGorgon_Key", L"MGGorgon_EyesDone", L"MGGorgon_Click",
                                  L"MGGorgon_KeyInsert"};

void Play(const wchar_t* sound) { SoundBank::GetInstance()->PlaySound(sound); }

// Maps a 0 to 1 fade to an alpha by truncation: 0.5 gives 127 and 1 gives 255.
int Faded(float fade) { return int(fade * 255.0f); }

// One draw of the C library's generator, reduced as the smoke uses it.
int Draw1000() { return std::rand() % 1000; }

} // namespace

MiniGameBase* MakeMGGorgon(const std::wstring& name, const std::wstring& onWin)
{
    return new (std::nothrow) MGGorgon(name, onWin);
}

void MGGorgon::Eye::Load(const std::string& stem, int hitX, int hitY, int litX, int litY, int unlitX, int unlitY,
                         int glowX, int glowY)
{
    // Draw skips any of these three pictures that comes back empty.
    mImgLit = LoadPuzzlePicture(stem + "_ba");
    mImgUnlit = LoadPuzzlePicture(stem + "_r");
    mImgGlow = LoadPuzzlePicture(stem + "_ra");
    mX = float(hitX);
    mY = float(hitY);
    mLitX = float(litX);
    mLitY = float(litY);
    mUnlitX = float(unlitX);
    mUnlitY = float(unlitY);
    mGlowX = float(glowX);
    mGlowY = float(glowY);
}

// Moves the hit centre and every picture corner by the same amount, so hit tests and drawing share
// screen coordinates; each call adds again, so it is made once per eye.
void MGGorgon::Eye::Offset(float dx, float dy)
{
    mX += dx;
    mLitX += dx;
    mUnlitX += dx;
    mGlowX += dx;
    mY += dy;
    mLitY += dy;
    mUnlitY += dy;
    mGlowY += dy;
}

bool MGGorgon::Eye::Contains(float px, float py) const
{
    // The closest hit centres in kEyePlaces (eyes 1 and 2, and eyes 5 and 6) are about 115 pixels
    // apart, more than two radii, so no two eyes' circles overlap.
    return std::sqrt((px - mX) * (px - mX) + (py - mY) * (py - mY)) < kEyeRadius;
}

void MGGorgon::Eye::Draw(Jorl::Graphics* g, float panelAlpha)
{
    if (!g || !mVisible)
        return;
    // The clamp holds a settled eye at full strength; mFadeTime 0.5 gives sin(0.785) ≈ 0.71, about
    // alpha 180 on a fully shown panel.
    const float f = std::min(mFadeTime / mFadeDuration, 1.0f);
    // A quarter sine: a changed eye comes up quickly and settles.
    const int a = std::abs(int(std::sin(f * 1.57075f) * 255.0f * panelAlpha));
    g->SetColor(Jorl::Color(255, 255, 255, a));
    g->SetTintImages(true);
    if (mLit) {
        g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
        if (mImgLit)
            g->DrawImage(mImgLit.get(), int(mLitX), int(mLitY));
    } else {
        g->SetDrawMode(Jorl::DRAWMODE_NORMAL);
        if (mImgUnlit)
            g->DrawImage(mImgUnlit.get(), int(mUnlitX), int(mUnlitY));
        g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
        if (mImgGlow)
            g->DrawImage(mImgGlow.get(), int(mGlowX), int(mGlowY));
    }
    // Left in normal, untinted drawing for the eyes after it and for DrawBorder.
    g->SetDrawMode(Jorl::DRAWMODE_NORMAL);
    g->SetTintImages(false);
}

MGGorgon::MGGorgon(const std::wstring& name, const std::wstring& onWin) : MiniGameBase(name, onWin)
{
    mSkipChargeTime = 180.0f;
    SetHelpText(L"MG_GORGON_HELP_TEXT");
    // Centred across the board but high, clear of the face.
    mHelpRect = {mOriginX + 130, mOriginY + 73, kHelpWidth, kHelpHeight};
    mPlayRect = {0, 0, 1024, 768};

    const std::string folder = kFolder;
    mImgBack = LoadPuzzlePicture(folder + "back");
    mImgEyeLeft = LoadPuzzlePicture(folder + "eye_l");
    mImgEyeRight = LoadPuzzlePicture(folder + "eye_r");
    mImgMask = LoadPuzzlePicture(folder + "mask");
    mImgJaw = LoadPuzzlePicture(folder + "jaw");
    mImgMouth = LoadPuzzlePicture(folder + "mouth");
    mImgOpenedEyes = LoadPuzzlePicture(folder + "opened_eyes");
    for (int i = 0; i < kEyes; ++i) {
        const EyePlace& p = kEyePlaces[i];
        mEyes[i].Load(folder + "eye_" + std::to_string(i + 1), p.hitX, p.hitY, p.litX, p.litY, p.unlitX, p.unlitY,
                      p.glowX, p.glowY);
        mEyes[i].Offset(float(mOriginX), float(mOriginY));
        mLinks[i] = p.toggles;
    }
    mImgKey = LoadPuzzlePicture(folder + "key");
    // With the play rectangle's corner at (0, 0), the smoke root lands at (510, 440), beside the
    // keyhole's screen centre (112 + 398, 24 + 418) = (510, 442).
    mSmokeRoot.mX = float(510 - mPlayRect.x);
    mSmokeRoot.mY = float(440 - mPlayRect.y);
    mImgSmoke = LoadPuzzlePicture("data/fx/smoke");
}

MGGorgon::~MGGorgon() = default;

bool MGGorgon::OutsideBoard(int x, int y) const
{
    // Edges count as inside: with the default origin the board spans x 112 to 912 and y 24 to 624
    // inclusive.
    return x < mOriginX || x > mOriginX + kBoardWidth || y < mOriginY || y > mOriginY + kBoardHeight;
}

void MGGorgon::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    const int ox = mOriginX, oy = mOriginY;
    g->SetColor(Jorl::Color(0, 0, 0, int(mAlpha * 180.0f)));
    g->FillRect(0, 0, 1024, 768);
    g->SetColor(Jorl::Color(255, 255, 255, Faded(mAlpha)));
    g->SetTintImages(true);
    if (mImgBack)
        g->DrawImage(mImgBack.get(), ox, oy);
    // Stays 0 until mMouthTimer reaches 2, then rises to 1 over the next unit. At 2.5 the jaw is
    // drawn at y offset 375, and it rests at 395.
    const float jawT = std::clamp(mMouthTimer - 2.0f, 0.0f, 1.0f);
    g->SetColor(Jorl::Color(255, 255, 255, Faded(mAlpha)));
    if (mImgMouth) {
        if (mEyesDone) {
            // The squared alpha fades the mouth faster than the board; at mAlpha 0.5 it is drawn
            // at alpha 63.
            g->SetColor(Jorl::Color(255, 255, 255, Faded(mAlpha * mAlpha)));
            g->DrawImage(mImgMouth.get(), ox + 354, oy + 396);
        } else if (mAlpha > 0.99f) {
            // Shown whole only: fading, it would show through the jaw.
            g->DrawImage(mImgMouth.get(), ox + 354, oy + 396);
        }
    }
    if (mKeyInserted && mImgKey) {
        // The turn runs over the first 2 units of mKeyTimer up to an angle of −2.5π; before the
        // turn starts the key is drawn unrotated.
        const float k = std::clamp(mKeyTimer * 0.5f, 0.0f, 1.0f);
        const double angle = mKeyTurning ? -k * 2.5 * 3.1415 : 0.0;
        g->SetColor(Jorl::Color(255, 255, 255, Faded(mAlpha)));
        g->DrawImageRotated(mImgKey.get(), ox + 392, oy + 386, angle);
    }
    // The jaw in the colour last set: it fades with the mouth or the key.
    if (mImgJaw)
        g->DrawImage(mImgJaw.get(), ox + 335, oy + int(jawT * 40.0f + 355.0f));
    g->SetColor(Jorl::Color(255, 255, 255, Faded(mAlpha)));
    if (mImgMask)
        g->DrawImage(mImgMask.get(), ox + 315, oy + 331);
    if (mEyesDone) {
        // The eyelids over the first second, the eyes over the second.
        const float a3 = mAlpha * mAlpha * mAlpha * 255.0f;
        const float o = std::min(mMouthTimer, 1.0f);
        g->SetColor(Jorl::Color(255, 255, 255, int(a3 * o)));
        if (mImgOpenedEyes)
            g->DrawImage(mImgOpenedEyes.get(), ox + 326, oy + 296);
        float p = mMouthTimer - 1.0f;
        if (p > 0) {
            p = std::min(p, 1.0f);
            g->SetColor(Jorl::Color(255, 255, 255, int(a3 * p)));
            if (mImgEyeLeft && mImgEyeRight) {
                g->DrawImage(mImgEyeLeft.get(), ox + 319, oy + 281);
                g->DrawImage(mImgEyeRight.get(), ox + 401, oy + 281);
            }
        }
    }
    mSmokeRoot.Draw(g);
    g->SetTintImages(false);
    for (Eye& eye : mEyes)
        eye.Draw(g, mAlpha);
    // The frame follows the board, not the play rectangle.
    DrawBorder(g, ox, oy, kBoardWidth, kBoardHeight);
}

void MGGorgon::Update()
{
    MiniGameBase::Update();
    for (Eye& eye : mEyes)
        eye.mFadeTime += 0.01f;
    // Runs once, because StartMouth sets mEyesDone. Skip, and a restored save with the key in, set
    // mEyesDone themselves and never pass through here.
    if (mLitCount == kEyes && !mEyesDone) {
        mSkipButton->mState = ImageButton::STATE_DISABLED;
        UnlockScene();
        StartMouth();
    }
    if (mEyesDone) {
        mMouthTimer += 0.01f;
        if (mMouthTimer > 3.0f)
            mKeyholeActive = true;
    }
    if (mKeyInserted && mKeyTurning) {
        mKeyTimer += 0.01f;
        // The key stops turning at 2.0 and the win follows at 2.7. mClosing keeps ReportWin from
        // running again on later updates.
        if (mKeyTimer > 2.7f && !mClosing) {
            mClosing = true;
            ReportWin();
        }
    }
    mSmokeRoot.mColor.mAlpha = Faded(mAlpha);
    mSmokeRoot.Update();
}

void MGGorgon::UnlockScene()
{
    // Without a stage no scene object changes, but the face still wakes.
    if (!mStage)
        return;
    mStage->SetObjectState(L"LockEnabled", L"On");
    mStage->SetObjectState(L"BlueStar_1", L"Disabled");
}

void MGGorgon::StartMouth()
{
    Play(L"MGGorgon_Mouth");
    mEyesDone = true;
    // Each puff takes ten draws, 1800 in all; r1, r4 and r5 run from −0.5 to 0.499, the others
    // from 0 to 0.999.
    for (int i = 0; i < 180; ++i) {
        // The draws in this order, the two unused ones included, so that a
        // seeded run bursts the same way every time.
        const float r1 = float(Draw1000() - 500) * 0.001f;
        const float r2 = float(Draw1000()) * 0.001f;
        const float r3 = float(Draw1000()) * 0.001f;
        const float r4 = float(Draw1000() - 500) * 0.001f;
        Draw1000();
        Draw1000();
        const float r5 = float(Draw1000() - 500) * 0.001f;
        const float r6 = float(Draw1000()) * 0.001f;
        const float r7 = float(Draw1000()) * 0.001f;
        const float r8 = float(Draw1000()) * 0.001f;

        auto* puff = new ExtSprite();
        if (mImgSmoke) {
            puff->mImage = mImgSmoke.get();
            puff->mCells = 1;
            puff->mAdditive = false;
            puff->mAnchorX = float(mImgSmoke->GetWidth()) / 2.0f;
            puff->mAnchorY = float(mImgSmoke->GetHeight()) / 2.0f;
        }
        puff->mScaleX = 0;
        puff->mScaleY = 0;
        puff->mColor.mAlpha = 0;

        auto* fade = new ExtSprite_Action_Sequence();
        fade->AddAction(new ExtSprite_Action_FadeTo(1.0f, 0.4f + 0.1f * r2));
        // The hold lasts 0 to about 0.2, since r4 may be negative; at r4 = −0.5 the fade-out
        // follows the fade-in at once.
        fade->AddAction(new ExtSprite_Action_Wait(0.1f + 0.2f * r4));
        fade->AddAction(new ExtSprite_Action_FadeTo(0.0f, 0.4f + 0.1f * r3));
        // The direction is random; the distance is 70 to 240 pixels horizontally and 70 to 290
        // vertically.
        const float t = r6 * 3.1415f * 2.0f;
        auto* burst = new ExtSprite_Action_Spawn();
        burst->AddAction(fade);
        burst->AddAction(new ExtSprite_Action_ScaleTo(5.0f, 5.0f, 1.3f + 0.1f * r5));
        burst->AddAction(new ExtSprite_Action_MoveTo(std::cos(t) * (70.0f + 170.0f * r7),
                                                     std::sin(t) * (70.0f + 220.0f * r8), 1.2f + 0.1f * r5));
        burst->AddAction(new ExtSprite_Action_RotateTo(900.0f, 2.0f));
        auto* steps = new ExtSprite_Action_Sequence();
        // One after another over about 1.25 s, from 2.2 to 2.4 s on.
        steps->AddAction(new ExtSprite_Action_Wait(2.3f + 0.007f * float(i) + 0.2f * r1));
        steps->AddAction(burst);
        puff->SetAction(steps);
        mSmokeRoot.AddChild(puff);
    }
}

void MGGorgon::MouseMove(int x, int y)
{
    // The close button follows the board's frame.
    SetCloseHover(*this, x, y, mOriginX, mOriginY, kBoardWidth);
    MiniGameBase::MouseMove(x, y);
    if (mHelpState != kHelpHidden)
        return;
    // The cursor is a pointer by default and a hand wherever a press acts: off the board (the
    // press closes), on an eye before waking, and on the keyhole once it is active.
    SetCursorType(CURSOR_POINTER);
    if (OutsideBoard(x, y))
        SetCursorType(CURSOR_HAND);
    if (!mEyesDone)
        for (const Eye& eye : mEyes)
            if (eye.Contains(float(x), float(y)))
                SetCursorType(CURSOR_HAND);
    if (mKeyholeActive && std::hypot(float(x - mOriginX - mKeyholeX), float(y - mOriginY - mKeyholeY)) < kKeyholeRadius)
        SetCursorType(CURSOR_HAND);
}

void MGGorgon::MouseDown(int x, int y, bool right)
{
    MiniGameBase::MouseDown(x, y, right);
    // The press that puts the help away, or any while it shows, stays there.
    if (mHelpState != kHelpHidden)
        return;
    // The play rectangle covers the whole canvas, so closing on a press off the board is handled
    // here.
    if (OutsideBoard(x, y)) {
        Close(false);
        return;
    }
    // From all unlit, pressing eyes 0, 6 and 7 lights {0, 2, 5}, {6} and {7, 3, 4, 1}: each eye
    // once, for an mLitCount of 8. The loop goes on after a hit, but with no overlapping circles
    // only one eye matches.
    if (mLitCount < kEyes) {
        for (Eye& eye : mEyes) {
            if (!eye.Contains(float(x), float(y)))
                continue;
            Play(L"MGGorgon_Click");
            for (int j : mLinks[size_t(&eye - mEyes.data())]) {
                Eye& other = mEyes[size_t(j)];
                // This is the same visible-and-lit test GetSpecData saves. Every toggled eye ends
                // visible and restarts its fade.
                if (other.mVisible && other.mLit) {
                    other.mLit = false;
                    --mLitCount;
                } else {
                    other.mLit = true;
                    ++mLitCount;
                }
                other.mVisible = true;
                other.mFadeTime = 0;
            }
            if (mLitCount == kEyes)
                Play(L"MGGorgon_EyesDone");
        }
    }
    // The keyhole is active only once the face is awake. The first press with the key puts it in,
    // the next starts the turn, and later presses do nothing.
    if (mKeyholeActive &&
        std::hypot(float(x - mOriginX - mKeyholeX), float(y - mOriginY - mKeyholeY)) < kKeyholeRadius) {
        if (mKeyInserted) {
            if (!mKeyTurning) {
                Play(L"MGGorgon_Key");
                mKeyTimer = 0;
                mKeyTurning = true;
            }
        } else if (UseHeldItem(mStage, L"L02_Key")) {
            Play(L"MGGorgon_KeyInsert");
            mKeyTimer = 0;
            mKeyInserted = true;
        } else if (mStage && !mStage->GetHeldItem()) {
            // Another item is the scene's to answer.
            ShowCaption(mStage, L"MG_GORGON_MOUTH_TEXT");
        }
    }
}

void MGGorgon::Skip()
{
    // Lights the eyes directly instead of through presses, then runs Update's waking steps itself;
    // because StartMouth sets mEyesDone, Update does not run them again.
    for (Eye& eye : mEyes) {
        eye.mVisible = true;
        eye.mLit = true;
        eye.mFadeTime = 0;
    }
    mLitCount = kEyes;
    Play(L"MGGorgon_EyesDone");
    UnlockScene();
    StartMouth();
    mSkipButton->mState = ImageButton::STATE_DISABLED;
}

std::wstring MGGorgon::GetSpecData()
{
    std::wstring line;
    for (const Eye& eye : mEyes)
        line += eye.mVisible && eye.mLit ? L'Y' : L'N';
    line += mKeyInserted ? L'Y' : L'N';
    line += mKeyTurning ? L'Y' : L'N';
    return line;
}

void MGGorgon::SetSpecData(const std::wstring& data)
{
    // Any line that is not exactly ten letters is ignored, and the puzzle keeps its state.
    if (data.size() != 10)
        return;
    mLitCount = 0;
    // Only 'Y' changes an eye; any other letter leaves it as it stands, and mLitCount counts only
    // the 'Y's.
    for (int i = 0; i < kEyes; ++i)
        if (data[size_t(i)] == L'Y') {
            mEyes[size_t(i)].mVisible = true;
            mEyes[size_t(i)].mLit = true;
            mEyes[size_t(i)].mFadeTime = 0;
            ++mLitCount;
        }
    // If a turning key is saved, Update counts mKeyTimer up from its current value and reports the
    // win at 2.7.
    mKeyInserted = data[8] == L'Y';
    mKeyTurning = data[9] == L'Y';
    // Without the key in, eight saved 'Y's leave mEyesDone false, so the next Update wakes the
    // face again, smoke and scene changes included.
    if (mKeyInserted) {
        // The face shown awake at once, without its smoke or the scene's
        // changes, which were made when it first woke.
        mSkipButton->mState = ImageButton::STATE_DISABLED;
        // A value of 3 shows the lids, the eyes and the dropped jaw complete, and it is the time
        // at which Update opens the keyhole.
        mMouthTimer = 3.0f;
        mKeyholeActive = true;
        mEyesDone = true;
    }
}

void MGGorgon::StopSounds()
{
    for (const wchar_t* sound : kSounds)
        SoundBank::GetInstance()->UnloadSound(sound);
}
