/*
 * Flies a named scene actor to the diary button while shedding sparks. SetParams finds the actor
 * on the current stage, makes it fully opaque, records its pose position as the start and
 * activates it. Update plays the sound once, moves, shrinks, turns and fades the actor along a
 * straight line over mDuration, ages the sparks and adds new ones near the actor. Draw renders the
 * sparks additively with a file-level star image. The destructor deactivates the actor, so it
 * stays active exactly as long as the effect exists.
 */
#include "game/fx/FxFlyToDiary.h"

#include "engine/image/Graphics.h"
#include "engine/image/Image.h"
#include "engine/util/LazyTransform.h"
#include "engine/util/MersenneTwister.h"
#include "game/audio/SoundBank.h"
#include "game/fx/FxImages.h"
#include "game/fx/FxStage.h"

#include <algorithm>

namespace {
Jorl::Image* gStar = nullptr;
bool gStarTried = false;
// The diary button.
constexpr float kTargetX = 50, kTargetY = 730;
} // namespace

FxFlyToDiary::FxFlyToDiary() : FxBaseClass(kKind) { LoadFxImage(gStar, gStarTried, "data/fx/single_blue_star"); }

FxFlyToDiary::~FxFlyToDiary()
{
    if (mObject)
        mObject->Deactivate();
}

void FxFlyToDiary::SetParams(std::wstring args)
{
    std::wstring name = std::move(args);
    // With pos 0, compare works on strings shorter than two characters too, so an empty or
    // one-letter name simply counts as not prefixed.
    if (name.compare(0, 2, L"S:") == 0) {
        mSilent = true;
        name.erase(0, 2);
    }
    FxStage* stage = FxStage::Get();
    if (!stage)
        return;
    mObject = stage->FindActor(name);
    if (!mObject)
        return;
    if (FxPose* pose = mObject->GetCurrentPose()) {
        pose->SetAlpha(255);
        mStartX = pose->GetX();
        mStartY = pose->GetY();
    }
    mObject->Activate();
}

void FxFlyToDiary::Update()
{
    // The sound starts on the first Update rather than in SetParams, so it plays even without
    // args, unless "S:" was read.
    if (!mSoundDone) {
        mSoundDone = true;
        if (!mSilent) {
            if (SoundBank* bank = SoundBank::GetInstance())
                bank->PlaySound(L"fly_to_diary", 1.0f, 0.0f, false);
        }
    }
    mTime += 0.01;
    // Without an actor, x and y stay 0, so sparks are emitted round the origin.
    float x = 0, y = 0;
    if (mObject) {
        // d goes from 0 to 1 over 1.5 s. At 0.75 s, d is 0.5: the actor is halfway, at scale 0.55,
        // alpha 127, and turned 180 degrees.
        const float d = std::clamp(mTime / mDuration, 0.0f, 1.0f);
        x = mStartX + d * (kTargetX - mStartX);
        y = mStartY + d * (kTargetY - mStartY);
        const float scale = 0.9f * (1 - d) + 0.1f;
        const float fade = 1 - d;
        const float turn = 360 * d;
        if (FxPose* pose = mObject->GetCurrentPose()) {
            pose->SetAlpha(int(fade * 255));
            pose->SetPosition(x, y);
            pose->HoldScale(scale);
            pose->HoldRotation(turn);
        }
    }
    for (size_t i = 0; i < mSparks.size();) {
        Spark& s = mSparks[i];
        s.mAge += 0.01;
        s.mX += s.mVX * 0.01;
        s.mY += s.mVY * 0.01;
        s.mAngle += s.mSpin * 0.01;
        // Removed in place: i stays put, so the spark moved into slot i is checked next.
        if (s.mLife < s.mAge) {
            mSparks.erase(mSparks.begin() + std::ptrdiff_t(i));
            continue;
        }
        ++i;
    }
    mSparkTimer += 0.01;
    // No sparks are added after the flight. IsFinished then waits for the last ones to live out
    // their one-second life.
    if (mSparkTimer > 0.01f && mTime < mDuration) {
        Spark s;
        s.mScale = Jorl::RandomFloat(0.6f) + 0.2f;
        s.mX = Jorl::RandomFloat(40) + x - 20;
        s.mY = Jorl::RandomFloat(40) + y - 20;
        // Velocities drift left and up: x from -20 to 10 and y from -30 to -10 pixels per second.
        s.mVX = Jorl::RandomFloat(30) - 20;
        s.mVY = Jorl::RandomFloat(20) - 30;
        s.mSpin = Jorl::RandomFloat(120) + 30;
        mSparks.push_back(s);
        mSparkTimer = 0;
    }
}

int FxFlyToDiary::SparkAlpha(float q)
{
    // Ramps in over the first fifth, holds, then fades over the last quarter. q 0.1 gives 127, q
    // 0.875 gives 128, and q 1 gives 0.
    if (q < 0.2f)
        return int(q * 255 * 5);
    if (q > 0.75f)
        return 255 - int((q - 0.75f) * 255 * 4);
    return 255;
}

void FxFlyToDiary::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    FxDrawStateGuard guard(g);
    g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
    for (const Spark& s : mSparks) {
        if (!gStar)
            continue;
        // q is capped at 1, so SparkAlpha never goes below 0.
        const float q = std::min(s.mAge / s.mLife, 1.0f);
        g->SetColor(Jorl::Color(255, 255, 255, SparkAlpha(q)));
        g->SetTintImages(true);
        Jorl::LazyTransform t;
        t.Scale(s.mScale, s.mScale);
        t.RotateDegrees(s.mAngle);
        t.Translate(s.mX, s.mY);
        g->DrawImageTransformed(gStar, t, 0, 0);
        g->SetTintImages(false);
    }
}
