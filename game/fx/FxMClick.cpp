/*
 * Builds the penalty's puffs, each starting at a corner of the 1024 by 768 screen and heading for
 * a random point in that corner's quarter. Update advances time by 0.01 per call, moves each puff
 * in a straight line to its end within half its life, and marks the effect finished once mTime
 * passes mDuration. Draw lays a grey veil over the screen and tints every puff with the same
 * rising and falling alpha.
 */
#include "game/fx/FxMClick.h"

#include "engine/image/Graphics.h"
#include "engine/util/LazyTransform.h"
#include "engine/util/MersenneTwister.h"
#include "game/audio/SoundBank.h"
#include "game/fx/FxImages.h"

#include <algorithm>
#include <cmath>

namespace {
// Its own slot, though the file is the hint's.
Jorl::Image* gSmoke = nullptr;
bool gSmokeTried = false;
} // namespace

FxMClick::FxMClick() : FxBaseClass(kKind)
{
    LoadFxImage(gSmoke, gSmokeTried, "data/fx/smoke");
    mPuffs.reserve(kPuffs);
    for (int i = 0; i < kPuffs; ++i) {
        Puff p;
        // 0 is top left, 1 top right, 2 bottom left, 3 bottom right; corner 3 starts at (1024,
        // 768) and ends at x from 512 and y from 394.
        int corner = Jorl::RandomInt(4);
        bool right = corner == 1 || corner == 3;
        bool bottom = corner >= 2;
        p.mStartX = right ? 1024.0f : 0.0f;
        p.mStartY = bottom ? 768.0f : 0.0f;
        p.mEndX = (right ? 512 : 0) + Jorl::RandomFloat(512);
        p.mEndY = (bottom ? 394 : 0) + Jorl::RandomFloat(394);
        p.mScaleX = p.mScaleY = Jorl::RandomFloat(10) + 10;
        float sign = Jorl::RandomInt(2) != 0 ? 1.0f : -1.0f;
        p.mSpin = (Jorl::RandomFloat(60) + 40) * sign;
        p.mRotation = Jorl::RandomFloat(360);
        p.mX = p.mStartX;
        p.mY = p.mStartY;
        mPuffs.push_back(p);
    }
    if (SoundBank* bank = SoundBank::GetInstance())
        bank->PlaySound(L"multiclick_fx", 1.0f, 0.0f, false);
}

void FxMClick::Update()
{
    mTime += 0.01;
    if (mTime > mDuration)
        mFinished = true;
    for (Puff& p : mPuffs) {
        p.mRotation += p.mSpin * 0.01;
        p.mAge += 0.01;
        // With mLife 3 the puff reaches its end at age 1.5, after 150 updates, and rests there for
        // the rest of the effect.
        float b = std::min(p.mAge / (p.mLife * 0.5f), 1.0f);
        p.mX = p.mStartX + b * (p.mEndX - p.mStartX);
        p.mY = p.mStartY + b * (p.mEndY - p.mStartY);
    }
}

int FxMClick::VeilAlpha() const
{
    float f = std::min(mTime / mDuration, 1.0f);
    // At mTime 2.5 of 5, f is 0.5, the sine is about 1 and the alpha about 196.
    return int(std::sin(3.1415f * f) * 196);
}

void FxMClick::Draw(Jorl::Graphics* g)
{
    if (!g || mFinished)
        return;
    FxDrawStateGuard guard(g);
    int a = VeilAlpha();
    g->SetColor(Jorl::Color(128, 128, 128, a));
    g->FillRect(0, 0, 1024, 768);
    g->SetTintImages(true);
    g->SetColor(Jorl::Color(255, 255, 255, a));
    for (const Puff& p : mPuffs) {
        // Without the smoke image only the veil is drawn.
        if (!gSmoke)
            continue;
        Jorl::LazyTransform t;
        t.Scale(p.mScaleX, p.mScaleY);
        t.RotateDegrees(p.mRotation);
        t.Translate(p.mX, p.mY);
        g->DrawImageTransformed(gSmoke, t, 0, 0);
    }
}
