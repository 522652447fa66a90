// The main menu's drops: twenty spread over the whole height at the start,
// new ones only from the bottom band and only while fewer than fifteen
// remain. A menu made without an application loads no pictures.
#include "game/ui/MainMenu.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Speed and scale come from the same birth height.
void ExpectSound(const MenuParticle& p, bool spread)
{
    EXPECT_GE(p.mX, 0.0f);
    EXPECT_LE(p.mX, 600.0f);
    EXPECT_GE(p.mY, spread ? 0.0f : 560.0f);
    EXPECT_LE(p.mY, spread ? 799.0f : 780.0f);
    const float f = p.mScale - 0.2f;
    EXPECT_GE(f, 0.0f);
    EXPECT_LE(f, 1.0f);
    EXPECT_NEAR(p.mSpeed, f * f * 0.5f + 0.01f, 1e-5f);
    EXPECT_GE(p.mAge, 0.0f);
    EXPECT_LT(p.mAge, 5.0f);
    EXPECT_FLOAT_EQ(p.mLife, 5.0f);
    EXPECT_FLOAT_EQ(p.mBirthAge, 1.0f);
}

TEST(MainMenuParticlesTest, TwentySpreadAtTheStartAndNewOnesRiseFromTheBottomWhileFewerThanFifteenRemain)
{
    std::srand(7);
    MainMenu menu;
    ASSERT_EQ(menu.mParticles.size(), 20u);
    int above = 0;
    for (const MenuParticle& p : menu.mParticles) {
        ExpectSound(p, true);
        above += p.mY < 560.0f;
    }
    EXPECT_GT(above, 0) << "spread over the whole height";

    // Long enough for the fast ones to fly off the top (up to ~0.5 px per update).
    int added = 0;
    for (int update = 0; update < 6000; ++update) {
        // The drops that are still on screen after this pass.
        size_t survivors = 0;
        for (const MenuParticle& p : menu.mParticles)
            survivors += (p.mAge > p.mBirthAge ? p.mY - p.mSpeed : p.mY) >= -50.0f;
        menu.Update();
        if (survivors < 15) {
            ASSERT_EQ(menu.mParticles.size(), survivors + 1) << update;
            ExpectSound(menu.mParticles.back(), false);
            ++added;
        } else {
            ASSERT_EQ(menu.mParticles.size(), survivors) << update;
        }
    }
    EXPECT_GT(added, 0);
    EXPECT_GE(menu.mParticles.size(), 14u);
    EXPECT_LE(menu.mParticles.size(), 20u);
    for (const MenuParticle& p : menu.mParticles) {
        EXPECT_GE(p.mY, -50.0f);
        EXPECT_LE(p.mAge, p.mLife) << "a particle past its life starts its picture cycle again";
        EXPECT_GE(p.mAge, 0.0f);
    }
}

} // namespace
