// The hint's smoke: its puffs as made from the seeded generator, the flight
// paths, and the update at which it ends.
#include "game/fx/FxHint.h"

#include "engine/util/MersenneTwister.h"

#include "tests/game/fx/FxClock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A twin generator seeded the same way replays the constructor's draws, so each puff's fields can
// be recomputed in the same order.
TEST(FxHintTest, PuffsAreDrawnFromTheGeneratorInTheirOrderAndTakeNineDrawsEach)
{
    Jorl::SeedRandom(1234);
    // The centre is the box's middle: 600 + 40 / 2 = 620 and 450 + 40 / 2 = 470. The radius grows
    // with the box: 75 here, 125 for 300x200.
    FxHint hint(600, 450, 40, 40);
    EXPECT_EQ(hint.mRadius, 75) << "the smallest radius";
    EXPECT_EQ(hint.mCentreX, 620);
    EXPECT_EQ(hint.mCentreY, 470);
    ASSERT_EQ(hint.mPuffs.size(), 509u);

    Jorl::MersenneTwister twin(1234);
    for (int i = 0; i < 509; ++i) {
        SCOPED_TRACE(i);
        const FxHint::Puff& p = hint.mPuffs[size_t(i)];
        // The order must match the constructor's nine draws per puff: end x, end y, the two
        // offsets, scale, grey, alpha, spin and spin's sign.
        const float endX = twin.NextFloat(15.0f) + 620 - 7.5f;
        const float endY = twin.NextFloat(15.0f) + 470 - 7.5f;
        const float offX = twin.NextFloat(10), offY = twin.NextFloat(10);
        const float scale = twin.NextFloat(0.3f) + 0.2f;
        const int grey = int((twin.NextFloat(0.5f) + 0.5f) * 255);
        const int alpha = int(twin.NextInt(64)) + 32;
        float spin = twin.NextFloat(125) + 75;
        if (twin.NextInt(2) != 0)
            spin = -spin;
        EXPECT_FLOAT_EQ(p.mEndX, endX);
        EXPECT_FLOAT_EQ(p.mEndY, endY);
        EXPECT_FLOAT_EQ(p.mOffsetX, offX);
        EXPECT_FLOAT_EQ(p.mOffsetY, offY);
        EXPECT_FLOAT_EQ(p.mScaleX, scale);
        EXPECT_FLOAT_EQ(p.mScaleY, scale);
        EXPECT_EQ(p.mColor.mRed, grey);
        EXPECT_EQ(p.mColor.mBlue, grey);
        EXPECT_EQ(p.mColor.mAlpha, alpha);
        EXPECT_EQ(p.mBaseAlpha, alpha);
        EXPECT_FLOAT_EQ(p.mSpin, spin);
        // Start times are staggered back from 0. Puff 508 starts at -1.2 x 508 / 500, about
        // -1.219, and its fade time is 3 past its start.
        EXPECT_FLOAT_EQ(p.mT, -1.2f * float(i) / 500);
        EXPECT_FLOAT_EQ(p.mFadeTime, 3 + p.mT);
        EXPECT_FLOAT_EQ(p.mPhase, 6.183f * float(i) / 500);
    }
    // The next value matches only if the constructor made exactly 509 x 9 draws, no more and no
    // fewer.
    EXPECT_EQ(Jorl::RandomInt(1 << 30), int(twin.NextInt(1 << 30))) << "exactly 509 x 9 draws";

    EXPECT_EQ(FxHint(0, 0, 300, 200).mRadius, 125);
}

TEST(FxHintTest, TheFlightPathDependsOnTheQuadrantOfTheCentre)
{
    const float ex = 300, ey = 500;
    struct Case {
        int cx, cy;
        float b;
        float x, y;
    } cases[] = {
        // Lower right: the first quarter's midpoint.
        {700, 500, 0.125f, 656, 483.75f},
        // Upper right: the second quarter's midpoint.
        {700, 300, 0.375f, 203, 510.75f},
        // Upper left: the first third's midpoint.
        {300, 300, 0.165f, 804, 539.75f},
        // Lower left: the last part's midpoint, which comes in 80 pixels left.
        {300, 500, 0.83f, 322.5f, 215},
        // On a dividing line: straight from the jar.
        {512, 300, 0.5f, 606, 587.5f},
        {700, 393, 0.5f, 606, 587.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cx << "," << c.cy << " at " << c.b);
        float x, y;
        // b runs from 0 to 1 along the path; the quadrant of the centre against (512, 393) picks
        // its shape.
        FxHint::FlightPoint(c.cx, c.cy, ex, ey, c.b, x, y);
        EXPECT_NEAR(x, c.x, 0.01);
        EXPECT_NEAR(y, c.y, 0.01);
        // Every quadrant starts at (912, 675) and ends at the given end point.
        FxHint::FlightPoint(c.cx, c.cy, ex, ey, 0, x, y);
        EXPECT_NEAR(x, 912, 0.01);
        EXPECT_NEAR(y, 675, 0.01);
        FxHint::FlightPoint(c.cx, c.cy, ex, ey, 1, x, y);
        EXPECT_NEAR(x, ex, 0.01);
        EXPECT_NEAR(y, ey, 0.01);
    }
}

TEST(FxHintTest, PuffsAreGoneAfterAboutSixSecondsAndTheEffectEndsAfterNine)
{
    // This box gives a centre of (250, 200) and a radius of 125.
    FxHint hint(100, 100, 300, 200);
    auto gone = [&hint] {
        int n = 0;
        for (const auto& p : hint.mPuffs)
            n += p.mStage == 5;
        return n;
    };
    // The single-precision clock passes 9 at this update.
    const int finishAt = StepsToPass(9);
    int update = 0;
    // At 5.8 seconds the last puff is still fading on the circle of radius 125 round the centre.
    for (; update < 580; ++update)
        hint.Update();
    EXPECT_EQ(gone(), 0);
    const FxHint::Puff& last = hint.mPuffs.back();
    EXPECT_EQ(last.mStage, 4) << "fading, round the centre";
    EXPECT_NEAR(std::hypot(last.mX - 250, last.mY - 200), 125, 0.01);
    EXPECT_LT(last.mColor.mAlpha, last.mBaseAlpha);
    for (; update < 600; ++update)
        hint.Update();
    EXPECT_EQ(gone(), 509);
    // Stops one update short, so the next Update is the one that finishes the effect.
    for (; update < finishAt - 1; ++update)
        hint.Update();
    EXPECT_FALSE(hint.IsFinished());
    hint.Update();
    EXPECT_TRUE(hint.IsFinished());
}

} // namespace
