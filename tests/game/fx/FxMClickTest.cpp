// The multi-click penalty: its clouds as drawn from the generator, their
// roll in from the corners, the veil's alpha and the update at which it ends.
#include "game/fx/FxMClick.h"

#include "engine/util/MersenneTwister.h"

#include "tests/game/fx/FxClock.h"

#include <gtest/gtest.h>

namespace {

// Re-draws what the constructor should draw from a twin generator with the same seed: 7 draws per
// puff (corner, end x, end y, scale, spin sign, spin, rotation), 10 puffs, 70 draws.
TEST(FxMClickTest, CloudsComeFromTheirCornersWithSevenDrawsEach)
{
    Jorl::SeedRandom(2024);
    Jorl::MersenneTwister twin(2024);
    FxMClick penalty;
    ASSERT_EQ(penalty.mPuffs.size(), 10u);
    for (const FxMClick::Puff& p : penalty.mPuffs) {
        const int corner = int(twin.NextInt(4));
        const float starts[4][2] = {{0, 0}, {1024, 0}, {0, 768}, {1024, 768}};
        // Corners 1 and 3 end in the right half, so endX is in [512, 1024). Corners 2 and 3 end in
        // the lower part, offset by 394.
        const float endX = (corner == 1 || corner == 3 ? 512.0f : 0.0f) + twin.NextFloat(512);
        const float endY = (corner >= 2 ? 394.0f : 0.0f) + twin.NextFloat(394);
        const float scale = twin.NextFloat(10) + 10;
        const float sign = twin.NextInt(2) != 0 ? 1.0f : -1.0f;
        // The spin's size is in [40, 100), and a coin draw picks its direction.
        const float spin = (twin.NextFloat(60) + 40) * sign;
        const float rotation = twin.NextFloat(360);
        EXPECT_EQ(p.mStartX, starts[corner][0]);
        EXPECT_EQ(p.mStartY, starts[corner][1]);
        EXPECT_EQ(p.mX, p.mStartX);
        EXPECT_FLOAT_EQ(p.mEndX, endX);
        EXPECT_FLOAT_EQ(p.mEndY, endY);
        EXPECT_FLOAT_EQ(p.mScaleX, scale);
        EXPECT_FLOAT_EQ(p.mSpin, spin);
        EXPECT_FLOAT_EQ(p.mRotation, rotation);
    }
    // Both generators give the same next value only if the constructor consumed exactly the 70
    // draws mirrored above.
    EXPECT_EQ(Jorl::RandomInt(1 << 30), int(twin.NextInt(1 << 30))) << "exactly 70 draws";
}

TEST(FxMClickTest, TheVeilRisesTo196AtHalfTimeTheCloudsArriveAt1Point5SAndItEndsAfterFive)
{
    FxMClick penalty;
    EXPECT_EQ(penalty.VeilAlpha(), 0);
    // Updates are counted from 1, so i equals the number of updates made.
    const int finishAt = StepsToPass(5.0f);
    for (int i = 1; i <= finishAt; ++i) {
        penalty.Update();
        // Per the test's name, 150 updates is 1.5 s, when every puff has reached its end point to
        // within half a pixel.
        if (i == 150) {
            for (const auto& p : penalty.mPuffs) {
                EXPECT_NEAR(p.mX, p.mEndX, 0.5);
                EXPECT_NEAR(p.mY, p.mEndY, 0.5);
            }
        }
        if (i == 250) {
            EXPECT_EQ(penalty.VeilAlpha(), 196);
        }
        // At 75 updates, half the roll, the first puff is halfway in x, so the roll moves
        // linearly.
        if (i == 75) {
            const auto& p = penalty.mPuffs[0];
            EXPECT_NEAR(p.mX, (p.mStartX + p.mEndX) / 2, 0.5) << "halfway at half the roll";
        }
        // The penalty is unfinished at every earlier update and finished exactly at finishAt.
        EXPECT_EQ(penalty.IsFinished(), i == finishAt);
    }
    // By the end, the veil has faded back to at most 1.
    EXPECT_LE(penalty.VeilAlpha(), 1);
}

} // namespace
