// The sample game's scenes that start the atmosphere effects, read from the
// game's data.
#include "tests/game/scene/GameDataFixture.h"

#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/raster/SpanFillers.h"
#include "engine/util/MersenneTwister.h"
#include "game/fx/FxFog.h"
#include "game/fx/FxList.h"
#include "game/fx/FxRainSnow.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using AtmosphereScenesTest = SceneTest::GameDataFixture;

TEST_F(AtmosphereScenesTest, SnowIsAlreadyFallingOverTheTownWhenTheFirstEndingOpens)
{
    Jorl::SeedRandom(6);
    Level& city = Enter(L"LGoodCity");
    city.RunProcedure(L"OnEnter");
    ASSERT_EQ(city.mEffects->mEffects.size(), 1u);
    auto* snow = dynamic_cast<FxSnow*>(city.mEffects->mEffects[0]);
    ASSERT_NE(snow, nullptr);
    EXPECT_NEAR(snow->mTime, 8.0f, 1e-3);
    const auto falling = std::count_if(snow->mParticles.begin(), snow->mParticles.end(),
                                       [](const FxFalling::Particle& p) { return p.mT >= 0 && p.mY > 100; });
    EXPECT_GT(falling, 100) << "flakes across the screen on the first frame";

    // The flakes show over the town: the frame differs from the town alone.
    Jorl::InitSpanFillers();
    Jorl::MemoryImage screen;
    screen.CreateEmpty(1024, 768);
    Jorl::Graphics g(&screen);
    city.Draw(&g);
    const std::vector<uint32_t> withSnow(screen.GetPixels(), screen.GetPixels() + 1024 * 768);
    city.mEffects->Clear();
    city.Draw(&g);
    int changed = 0;
    for (size_t i = 0; i < withSnow.size(); ++i)
        changed += withSnow[i] != screen.GetPixels()[i];
    EXPECT_GT(changed, 500);

    // It stops seven seconds later.
    Level& again = Enter(L"LGoodCity");
    again.RunProcedure(L"OnEnter");
    for (int i = 0; i < 699; ++i)
        again.Update();
    EXPECT_EQ(again.mEffects->mEffects.size(), 1u);
    again.Update();
    EXPECT_TRUE(again.mEffects->mEffects.empty());
}

TEST_F(AtmosphereScenesTest, FogClosesOnTheCemeteryAgainAndAgainUntilItIsCleared)
{
    Jorl::SeedRandom(15);
    Level& yard = Enter(L"L15");
    yard.RunProcedure(L"OnEnter");
    ASSERT_EQ(yard.mEffects->mEffects.size(), 1u);
    auto* fog = dynamic_cast<FxFog*>(yard.mEffects->mEffects[0]);
    ASSERT_NE(fog, nullptr);
    EXPECT_EQ(fog->mCentreX, 512);
    EXPECT_EQ(fog->mCentreY, 420);
    EXPECT_NEAR(fog->mTime, 5.0f, 1e-3) << "already on its way when the scene opens";

    // Every fifteen seconds a new bank; the first one ends at 16 s.
    int banks = 1;
    for (int step = 0; step < 3100; ++step) {
        const size_t before = yard.mEffects->mEffects.size();
        yard.Update();
        banks += yard.mEffects->mEffects.size() > before;
    }
    EXPECT_EQ(banks, 3);

    // Once cleared, the yard opens without fog.
    yard.FindObject(L"fog_clock")->SetState(L"Clear");
    yard.mEffects->Clear();
    yard.RunProcedure(L"OnEnter");
    for (int step = 0; step < 2000; ++step)
        yard.Update();
    EXPECT_TRUE(yard.mEffects->mEffects.empty());
}

} // namespace
