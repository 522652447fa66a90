/*
 * Spawns stars at random integer points of the rectangle, one each time the spawn timer passes
 * 0.1, but only during the first half second. Every star rises, is erased once past its life, and
 * once spawning is over and no star is left, Stop marks the hint finished. Stop can also be called
 * from outside and clears the stars at once.
 */
#include "game/fx/FxSceneHint.h"

#include "engine/image/Graphics.h"
#include "engine/image/Image.h"
#include "engine/util/LazyTransform.h"
#include "engine/util/MersenneTwister.h"
#include "game/fx/FxImages.h"

#include <algorithm>
#include <cmath>

namespace {
Jorl::Image* gStar = nullptr;
bool gStarTried = false;
} // namespace

FxSceneHint::FxSceneHint(int x, int y, int width, int height)
    : FxBaseClass(kKind), mX(x), mY(y), mWidth(width), mHeight(height)
{
    LoadFxImage(gStar, gStarTried, "data/fx/single_blue_star");
}

void FxSceneHint::Stop()
{
    // Clearing the stars makes IsFinished true right away.
    mStopped = true;
    mStars.clear();
}

void FxSceneHint::Update()
{
    mTime += 0.01;
    mSpawnTimer += 0.01;
    if (mSpawnTimer > 0.1f) {
        if (mTime < 0.5f) {
            mSpawnTimer = 0;
            // An empty rectangle has no point to rise from: it spawns
            // nothing and ends when its time is up.
            if (mWidth >= 1 && mHeight >= 1 && !mStopped) {
                Star s;
                s.mX = float(Jorl::RandomInt(mWidth) + mX);
                s.mY = float(Jorl::RandomInt(mHeight) + mY);
                s.mAge = Jorl::RandomFloat(0.5f);
                s.mLife = Jorl::RandomFloat(0.5f) + 2.5f;
                mStars.push_back(s);
            }
        } else if (mStars.empty()) {
            Stop();
        }
    }
    for (size_t i = 0; i < mStars.size();) {
        Star& s = mStars[i];
        s.mAge += 0.01;
        // i is not advanced: the erase moves the next star into slot i.
        if (s.mLife < s.mAge) {
            mStars.erase(mStars.begin() + std::ptrdiff_t(i));
            continue;
        }
        // A star rises 0.3 times (life - 1) per update: 0.45 to 0.6 for lives of 2.5 to 3.
        s.mY -= (s.mLife - 1) * 0.01 * 30;
        ++i;
    }
}

void FxSceneHint::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    FxDrawStateGuard guard(g);
    g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
    g->SetTintImages(true);
    for (const Star& s : mStars) {
        if (!gStar)
            continue;
        float q = std::min(s.mAge / s.mLife, 1.0f);
        float size = std::sin(3.1415f * q);
        Jorl::LazyTransform t;
        t.RotateDegrees(s.mAge * 360);
        t.Scale(0.5f * size, 0.5f * size);
        t.Translate(s.mX, s.mY);
        // Full brightness for the first half of life, then down to 0 at the end: at q 0.75 the
        // factor is 0.5 and v 127.
        float factor = q > 0.5f ? 1 - (q - 0.5f) * 2 : 1.0f;
        int v = int(factor * 255);
        g->SetColor(Jorl::Color(v, v, v, v));
        g->DrawImageTransformedAtFloat(gStar, t, 0, 0);
    }
}
