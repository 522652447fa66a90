/*
 * Drives the hint effect. kPuffs smoke puffs leave the jar point at (912, 675), 2.4 ms apart, and
 * fly along a curved path, chosen by the target's screen quarter, to a random point near the
 * target's centre. From there they pause, move onto a circle round the target, circle it and fade
 * out. Each puff keeps its own stage from 0 to 5 and resets its age at each change, so the stage
 * times set the pace. The effect stops updating and drawing after 9 s.
 */
#include "game/fx/FxHint.h"

#include "engine/image/Graphics.h"
#include "engine/util/LazyTransform.h"
#include "engine/util/MersenneTwister.h"
#include "game/fx/FxImages.h"

#include <algorithm>
#include <cmath>

namespace {

Jorl::Image* gSmoke = nullptr;
bool gSmokeTried = false;

struct Point {
    float x, y;
};

// Quadratic Bézier from p0 to p2, pulled toward p1, with s running from 0 to 1.
Point Bezier(Point p0, Point p1, Point p2, float s)
{
    float u = 1 - s;
    return {u * u * p0.x + 2 * s * u * p1.x + s * s * p2.x, u * u * p0.y + 2 * s * u * p1.y + s * s * p2.y};
}

constexpr Point kJar{912, 675};

} // namespace

FxHint::FxHint(int x, int y, int width, int height)
    : FxBaseClass(kKind), mCentreX(x + width / 2), mCentreY(y + height / 2), mWidth(width), mHeight(height),
      mRadius(std::max((width + height) / 4, 75))
{
    LoadFxImage(gSmoke, gSmokeTried, "data/fx/smoke");
    mPuffs.reserve(kPuffs);
    for (int i = 0; i < kPuffs; ++i) {
        Puff p;
        p.mT = -1.2f * float(i) / 500;
        // Phases spread the puffs over just under a full turn of radians round the circle.
        p.mPhase = 6.183f * float(i) / 500;
        p.mCentreX = mCentreX;
        p.mCentreY = mCentreY;
        p.mRadius = mRadius;
        // End points scatter within 10 percent of the radius on each side of the centre.
        p.mEndX = Jorl::RandomFloat(0.2f * float(mRadius)) + float(mCentreX) - 0.1f * float(mRadius);
        p.mEndY = Jorl::RandomFloat(0.2f * float(mRadius)) + float(mCentreY) - 0.1f * float(mRadius);
        p.mOffsetX = Jorl::RandomFloat(10);
        p.mOffsetY = Jorl::RandomFloat(10);
        p.mScaleX = p.mScaleY = Jorl::RandomFloat(0.3f) + 0.2f;
        int grey = int((Jorl::RandomFloat(0.5f) + 0.5f) * 255);
        int alpha = Jorl::RandomInt(64) + 32;
        p.mSpin = Jorl::RandomFloat(125) + 75;
        if (Jorl::RandomInt(2) != 0)
            p.mSpin = -p.mSpin;
        p.mColor = Jorl::Color(grey, grey, grey, alpha);
        p.mBaseAlpha = alpha;
        // Later puffs, which have more negative ages, get shorter fades. Puff 250 has mT -0.6, so
        // its fade lasts 2.4 s.
        p.mFadeTime = 3 + p.mT;
        mPuffs.push_back(p);
    }
}

void FxHint::FlightPoint(int centreX, int centreY, float endX, float endY, float b, float& x, float& y)
{
    const Point e{endX, endY};
    Point p;
    auto quarters = [&](Point a1, Point a2, Point a3) {
        // The last quarter always arrives from above along y 120.
        const Point q[4][3] = {{kJar, a1, a2}, {a2, a3, {100, 393}}, {{100, 393}, {100, 120}, {350, 120}},
                               {{350, 120}, {e.x, 120}, e}};
        // b picks one of four legs and rescales it to that leg's own 0 to 1. b 0.6 gives k 2 and s
        // 0.4, while b 1 stays in the last leg through the min.
        int k = std::min(int(b * 4), 3);
        return Bezier(q[k][0], q[k][1], q[k][2], 4 * b - float(k));
    };
    // The legs are split at 0.33 and 0.66. For example, b 0.5 falls on the second leg at s of
    // about 0.52.
    auto thirds = [&](const Point (&q)[3][3]) {
        if (b < 0.33f)
            return Bezier(q[0][0], q[0][1], q[0][2], b / 0.33f);
        if (b < 0.66f)
            return Bezier(q[1][0], q[1][1], q[1][2], (b - 0.33f) / 0.33f);
        return Bezier(q[2][0], q[2][1], q[2][2], (b - 0.66f) / 0.34f);
    };
    // Quarters are split at x 512 and y 393. A centre exactly on either line takes the straight
    // path in the last branch.
    if (centreX > 512 && centreY > 393) {
        p = quarters({650, 380}, {412, 500}, {160, 650});
    } else if (centreX > 512 && centreY < 393) {
        p = quarters({770, 550}, {512, 550}, {100, 550});
    } else if (centreX < 512 && centreY < 393) {
        const Point q[3][3] = {{kJar, {768, 550}, {768, 384}}, {{768, 384}, {768, 220}, {550, 220}},
                               {{550, 220}, {e.x, 220}, e}};
        p = thirds(q);
    } else if (centreX < 512 && centreY > 393) {
        const Point q[3][3] = {{kJar, {500, 450}, {700, 384}}, {{700, 384}, {950, 200}, {550, 120}},
                               {{550, 120}, {e.x - 80, 120}, e}};
        p = thirds(q);
    } else {
        // Straight line from the jar point to the end point.
        p = {kJar.x + b * (e.x - kJar.x), kJar.y + b * (e.y - kJar.y)};
    }
    x = p.x;
    y = p.y;
}

void FxHint::Update()
{
    if (mFinished)
        return;
    mTime += 0.01;
    // Puffs still mid-stage at 9 s are never moved or drawn again.
    if (mTime > 9)
        mFinished = true;
    for (Puff& p : mPuffs) {
        p.mT += 0.01;
        p.mRotation += p.mSpin * 0.01;
        auto circlePoint = [&p](float& x, float& y) {
            float c = p.mOrbit + p.mPhase;
            x = std::cos(c) * float(p.mRadius) + float(p.mCentreX);
            y = std::sin(c) * float(p.mRadius) + float(p.mCentreY);
        };
        switch (p.mStage) {
        case 0:
            // Before a puff's start, the clamp holds b at 0, which keeps the puff at the jar point
            // on every path.
            FlightPoint(p.mCentreX, p.mCentreY, p.mEndX, p.mEndY, std::clamp(p.mT / p.mFlightTime, 0.0f, 1.0f),
                        p.mX, p.mY);
            // Each stage change resets mT to 0, so the next stage's time counts from there.
            if (p.mT > p.mFlightTime) {
                p.mStage = 1;
                p.mT = 0;
            }
            break;
        case 1:
            if (p.mT > p.mPauseTime) {
                p.mStage = 2;
                p.mT = 0;
            }
            break;
        case 2: {
            float a = std::clamp(p.mT / p.mGatherTime, 0.0f, 1.0f);
            float cx, cy;
            circlePoint(cx, cy);
            // Blends from the flight's end point onto a moving circle point, so the puff joins the
            // orbit where that orbit will be when it arrives.
            p.mX = p.mEndX + a * (cx - p.mEndX);
            p.mY = p.mEndY + a * (cy - p.mEndY);
            if (p.mT > p.mGatherTime) {
                p.mStage = 3;
                p.mT = 0;
            }
            break;
        }
        case 3:
            circlePoint(p.mX, p.mY);
            if (p.mT > p.mCircleTime) {
                p.mStage = 4;
                p.mT = 0;
            }
            break;
        case 4: {
            circlePoint(p.mX, p.mY);
            float a = std::clamp(p.mT / p.mFadeTime, 0.0f, 1.0f);
            // Alpha goes from the puff's own base to 0 over its fade time.
            p.mColor.mAlpha = int(float(p.mBaseAlpha) * (1 - a));
            if (p.mT > p.mFadeTime) {
                p.mStage = 5;
                p.mT = 0;
            }
            break;
        }
        default:
            break;
        }
        // The orbit advances 0.005 radians per 10 ms update, half a radian per second, in every
        // stage including the flight.
        p.mOrbit += 0.005;
    }
}

void FxHint::Draw(Jorl::Graphics* g)
{
    if (!g || mFinished)
        return;
    FxDrawStateGuard guard(g);
    for (const Puff& p : mPuffs) {
        // Stage 5 means done, and a negative age means not started yet.
        if (p.mT < 0 || p.mStage >= 5)
            continue;
        g->SetTintImages(true);
        Jorl::LazyTransform t;
        // The small offset is applied before scale and rotation, so it is scaled and turned along
        // with the image.
        t.Translate(p.mOffsetX, p.mOffsetY);
        t.Scale(p.mScaleX, p.mScaleY);
        t.RotateDegrees(p.mRotation);
        t.Translate(p.mX, p.mY);
        g->SetColor(p.mColor);
        if (gSmoke)
            g->DrawImageTransformed(gSmoke, t, 0, 0);
        g->SetTintImages(false);
    }
}
