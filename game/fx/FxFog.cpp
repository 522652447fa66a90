/*
 * Drives the fog effect. The constructor places thirty puffs on a 1500-pixel circle round the
 * origin, with random ages up to 5 s. SetParams adds the centre to those starts and records it as
 * the point they close on; each call moves the starts by the centre again. Update ages the puffs
 * and drops any past its 15 s life, and Draw places each between its start and the centre by the
 * fraction of its life gone.
 */
#include "game/fx/FxFog.h"

#include "engine/image/Graphics.h"
#include "engine/util/LazyTransform.h"
#include "engine/util/MersenneTwister.h"
#include "game/fx/FxImages.h"

#include <cmath>
#include <cwchar>

namespace {
Jorl::Image* gFog = nullptr;
bool gFogTried = false;
} // namespace

FxFog::FxFog() : FxBaseClass(kKind)
{
    LoadFxImage(gFog, gFogTried, "data/fx/fog");
    mPuffs.reserve(kPuffs);
    for (int i = 0; i < kPuffs; ++i) {
        Puff p;
        // Up to 5 s into their lives already: the first frame shows them coming.
        p.mT = Jorl::RandomFloat(5);
        // RandomFloat(2) times about pi gives a direction anywhere on a full turn.
        const float a = Jorl::RandomFloat(2) * 3.1415f;
        p.mX = std::cos(a) * 1500;
        p.mY = std::sin(a) * 1500;
        p.mLife = 15;
        mPuffs.push_back(p);
    }
}

void FxFog::SetParams(std::wstring args)
{
    int x = 0, y = 0;
    // Whatever fields swscanf reads are used; the rest stay 0.
    std::swscanf(args.c_str(), L"%d,%d", &x, &y);
    mCentreX = float(x);
    mCentreY = float(y);
    for (Puff& p : mPuffs) {
        p.mX += mCentreX;
        p.mY += mCentreY;
    }
}

void FxFog::Update()
{
    mTime += 0.01;
    for (size_t i = 0; i < mPuffs.size();) {
        Puff& p = mPuffs[i];
        p.mT += 0.01;
        // With starting ages up to 5 s, every puff is gone by about 15 s of effect time, before
        // the 16 s duration ends.
        if (p.mLife < p.mT) {
            mPuffs.erase(mPuffs.begin() + std::ptrdiff_t(i));
            continue;
        }
        ++i;
    }
}

void FxFog::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    FxDrawStateGuard guard(g);
    g->SetDrawMode(Jorl::DRAWMODE_NORMAL);
    for (const Puff& p : mPuffs) {
        // b is the fraction of life gone. At age 7.5 a puff is halfway to the centre, drawn at 3
        // times its size with alpha 127.
        const float b = p.mT / p.mLife;
        if (b < 0 || b > 1)
            continue;
        Jorl::LazyTransform t;
        t.RotateDegrees(p.mT * 30);
        const float scale = (1 - b) * 4 + 1;
        t.Scale(scale, scale);
        t.Translate(p.mX + b * (mCentreX - p.mX), p.mY + b * (mCentreY - p.mY));
        g->SetColor(Jorl::Color(255, 255, 255, int((1 - b) * 255)));
        if (gFog) {
            g->SetTintImages(true);
            g->DrawImageTransformedAtFloat(gFog, t, 0, 0);
            g->SetTintImages(false);
        }
    }
}
