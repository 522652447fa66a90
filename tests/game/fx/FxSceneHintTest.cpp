// The scene hint's stars: when they are spawned and from which draws, how
// they rise, and when the hint ends or is stopped.
#include "game/fx/FxSceneHint.h"

#include "engine/util/MersenneTwister.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

TEST(FxSceneHintTest, FourStarsRiseFromTheRectangleAndTheHintEndsWithTheLast)
{
    Jorl::SeedRandom(77);
    Jorl::MersenneTwister twin(77);
    FxSceneHint hint(100, 200, 30, 40);
    std::vector<int> spawnedAt;
    int updates = 0;
    while (!hint.IsFinished() && updates < 1000) {
        size_t before = hint.mStars.size();
        hint.Update();
        ++updates;
        if (hint.mStars.size() > before) {
            spawnedAt.push_back(updates);
            const FxSceneHint::Star& s = hint.mStars.back();
            const float x = float(int(twin.NextInt(30)) + 100);
            const float y = float(int(twin.NextInt(40)) + 200);
            const float age = twin.NextFloat(0.5f);
            const float life = twin.NextFloat(0.5f) + 2.5f;
            EXPECT_FLOAT_EQ(s.mX, x);
            EXPECT_FLOAT_EQ(s.mLife, life);
            EXPECT_NEAR(s.mAge, age + 0.01f, 1e-6);
            EXPECT_NEAR(s.mY, y - (life - 1) * 0.3f, 1e-4) << "it rises in the update that makes it";
        }
    }
    EXPECT_EQ(spawnedAt, (std::vector<int>{11, 22, 33, 44}));
    EXPECT_EQ(Jorl::RandomInt(1 << 30), int(twin.NextInt(1 << 30))) << "four draws per star, no more";
    // A star lives 2 to 3 s; the last one is spawned at 0.44 s.
    EXPECT_GT(updates, 44 + 200);
    EXPECT_LE(updates, 44 + 301);
}

TEST(FxSceneHintTest, AnEmptyRectangleOrAStopEndsTheHintWithoutStars)
{
    // Without a size there is nowhere to put a star: no draw, no star, and
    // the hint ends when its spawning time is over.
    Jorl::SeedRandom(5);
    Jorl::MersenneTwister twin(5);
    for (auto [w, h] : {std::pair{0, 40}, std::pair{30, 0}, std::pair{-3, -3}}) {
        FxSceneHint hint(10, 10, w, h);
        int updates = 0;
        while (!hint.IsFinished() && updates < 1000) {
            hint.Update();
            EXPECT_TRUE(hint.mStars.empty());
            ++updates;
        }
        EXPECT_EQ(updates, 55) << "the first update past 0.5 s whose spawn timer is past 0.1 s";
    }
    EXPECT_EQ(Jorl::RandomInt(1 << 30), int(twin.NextInt(1 << 30)));

    FxSceneHint hint(0, 0, 50, 50);
    for (int i = 0; i < 20; ++i)
        hint.Update();
    ASSERT_FALSE(hint.mStars.empty());
    hint.Stop();
    EXPECT_TRUE(hint.IsFinished());
    hint.Update();
    EXPECT_TRUE(hint.IsFinished()) << "a stopped hint never spawns again";
    EXPECT_TRUE(hint.mStars.empty());
}

} // namespace
