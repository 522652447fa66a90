// Dust, motes, ghosts, rain, snow and fog made through the factory from the
// seeded generator: where their particles go, how many draws each takes,
// and the update at which each ends.
#include "tests/game/fx/AtmosphereFixture.h"

#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/raster/SpanFillers.h"
#include "game/fx/CreateEffect.h"
#include "game/fx/FxList.h"
#include "game/fx/FxDust.h"
#include "game/fx/FxFog.h"
#include "game/fx/FxGhost.h"
#include "game/fx/FxMotes.h"
#include "game/fx/FxRainSnow.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using FxTest::AtmosphereFixture;
using FxTest::DrewExactly;

// The fixture provides the pictures and the OpaquePixels and DrewExactly helpers used below.
class AtmosphereEffectsTest : public AtmosphereFixture {};

// Every mote spawned while the effect runs, where it started: the update
// that spawns one zeroes the spawn timer and moves the new mote once.
template <class Check>
void ForEachSpawnedMote(FxMotes& motes, Check check)
{
    int spawned = 0;
    // Runs at most 1000 updates. The spawn timer reads zero only on an update that spawned, and
    // the new mote is then last in the list.
    for (int i = 0; i < 1000 && !motes.IsFinished(); ++i) {
        motes.Update();
        if (motes.mSpawnTimer != 0)
            continue;
        ++spawned;
        const FxMotes::Mote& m = motes.mMotes.back();
        // Undoes the spawning update's one move. With life 3 and dx 1, the mote started 2 × 1 ×
        // 0.05 = 0.1 to the left of where it is now.
        check(m.mX - (m.mLife - 1) * m.mDx * 0.05f, m.mY - (m.mLife - 1) * m.mDy * 0.05f);
    }
    // Each motes effect spawns 27 motes, one every 0.11 s over 3 s.
    EXPECT_EQ(spawned, 27);
}

TEST_F(AtmosphereEffectsTest, SeededCasesKeepTheirParticlesWhereTheyBelong)
{
    struct Case {
        const wchar_t* name;
        const wchar_t* args;
        std::function<void(FxBaseClass&)> check;
    };
    const auto opaque = [this](const char* mask) { return OpaquePixels(mask); };
    // A point is on the ghost when, taken relative to the mask's offset, it falls on one of the
    // mask's opaque pixels.
    const auto onGhost = [opaque](const FxGhost& ghost, float x, float y) {
        const auto pixels = opaque(ghost.mMember.mMask);
        return pixels.count({int(x) - ghost.mMember.mOffsetX, int(y) - ghost.mMember.mOffsetY}) == 1;
    };
    // The cloud is the square within 800 of (512, 393) on each axis.
    const auto inCloud = [](float x, float y) { return std::fabs(x - 512) <= 800 && std::fabs(y - 393) <= 800; };
    const auto ghostCheck = [onGhost, inCloud](FxBaseClass& effect) {
        auto& ghost = dynamic_cast<FxGhost&>(effect);
        ASSERT_EQ(ghost.mStars.size(), 1000u);
        bool negative = false;
        for (const FxGhost::Star& s : ghost.mStars) {
            // A gathering ghost (mIn) starts its stars in the cloud and ends them on the ghost. A
            // scattering ghost does the reverse.
            const float gx = ghost.mMember.mIn ? s.mEndX : s.mStartX;
            const float gy = ghost.mMember.mIn ? s.mEndY : s.mStartY;
            const float cx = ghost.mMember.mIn ? s.mStartX : s.mEndX;
            const float cy = ghost.mMember.mIn ? s.mStartY : s.mEndY;
            EXPECT_TRUE(onGhost(ghost, gx, gy)) << gx << "," << gy;
            EXPECT_TRUE(inCloud(cx, cy)) << cx << "," << cy;
            negative = negative || gx < 0;
        }
        EXPECT_EQ(negative, ghost.mMember.mOffsetX < 0) << "L35's ghost stands partly left of the screen";
    };
    const Case cases[] = {
        {L"Dust", L"100,200,50,40",
         [](FxBaseClass& effect) {
             auto& dust = dynamic_cast<FxDust&>(effect);
             ASSERT_EQ(dust.mPuffs.size(), 5u);
             ASSERT_EQ(dust.mSparks.size(), 20u);
             for (const FxDust::Spark& s : dust.mSparks) {
                 // Sparks stay inside the rectangle from the args: for 100,200,50,40 that is x 101
                 // to 150 and y 201 to 240.
                 EXPECT_TRUE(101 <= s.mX && s.mX <= 150) << s.mX;
                 EXPECT_TRUE(201 <= s.mY && s.mY <= 240) << s.mY;
             }
             for (const FxDust::Puff& p : dust.mPuffs) {
                 // Puffs may spill past it by 20 on x and 10 on y, and their size is 0.4 to 1.
                 EXPECT_TRUE(81 <= p.mX && p.mX <= 170) << p.mX;
                 EXPECT_TRUE(191 <= p.mY && p.mY <= 250) << p.mY;
                 EXPECT_TRUE(0.4f <= p.mSize && p.mSize <= 1.0f) << p.mSize;
             }
             // Puffs start 0.2 s apart and sparks 0.1 s apart, so the fifth puff waits 0.8 s and
             // the twentieth spark 1.9 s.
             EXPECT_FLOAT_EQ(dust.mPuffs[4].mT, -0.8f) << "0.2 s apart";
             EXPECT_FLOAT_EQ(dust.mSparks[19].mT, -1.9f) << "0.1 s apart";
         }},
        {L"L09_Dust", L"",
         [](FxBaseClass& effect) {
             auto& dust = dynamic_cast<FxDust&>(effect);
             // L09_Dust ignores args and uses kind 20 with its own fixed rectangle.
             EXPECT_EQ(dust.mKind, 20);
             ASSERT_EQ(dust.mPuffs.size(), 5u);
             ASSERT_EQ(dust.mSparks.size(), 20u);
             for (const FxDust::Spark& s : dust.mSparks) {
                 EXPECT_TRUE(503 <= s.mX && s.mX <= 600) << s.mX;
                 EXPECT_TRUE(5 <= s.mY && s.mY <= 53) << s.mY;
             }
         }},
        {L"L09Chest_FxDust", L"",
         [](FxBaseClass& effect) {
             ForEachSpawnedMote(dynamic_cast<FxMotes&>(effect),
                                [](float x, float y) { EXPECT_LT(x + y, 600 + 1e-3f) << x << "," << y; });
         }},
        {L"L10S01_FxDust", L"",
         [](FxBaseClass& effect) {
             ForEachSpawnedMote(dynamic_cast<FxMotes&>(effect), [](float x, float y) {
                 // L10S01 motes start either left of 162, or right of 234 under a slope of 320
                 // over 790. None start in the gap between.
                 EXPECT_FALSE(162.001f <= x && x <= 233.999f) << x;
                 EXPECT_TRUE(x < 162.001f || y < x * 320 / 790) << x << "," << y;
             });
         }},
        {L"L05Hollow_FxDust", L"",
         [](FxBaseClass& effect) {
             ForEachSpawnedMote(dynamic_cast<FxMotes&>(effect), [](float x, float y) {
                 // Hollow motes start in a band from 315 to 666 across and 0 to 700 down.
                 EXPECT_TRUE(314.99f <= x && x <= 666.01f) << x;
                 EXPECT_TRUE(-0.01f <= y && y <= 700.01f) << y;
             });
         }},
        {L"L10_GhostIn", L"", ghostCheck},
        {L"L22_GhostOut", L"", ghostCheck},
        {L"L35_GhostIn", L"", ghostCheck},
        {L"L35_GhostOut", L"", ghostCheck},
        {L"FxRain", L"",
         [](FxBaseClass& effect) {
             auto& rain = dynamic_cast<FxRain&>(effect);
             ASSERT_EQ(rain.mParticles.size(), 500u);
             int big = 0;
             for (const FxFalling::Particle& p : rain.mParticles) {
                 // Each drop falls 768 down and 200 to the left. Drops at scale 1 have alpha 128,
                 // all others 204, and the scale-1 drops make up roughly 30 to 70 percent of the
                 // 500.
                 EXPECT_FLOAT_EQ(p.mEndX, p.mStartX - 200);
                 EXPECT_FLOAT_EQ(p.mEndY, p.mStartY + 768);
                 EXPECT_EQ(p.mAlpha, p.mScale == 1.0f ? 128 : 204);
                 big += p.mScale == 1.0f;
             }
             EXPECT_GT(big, 150);
             EXPECT_LT(big, 350);
         }},
        {L"FxFog", L"512,384",
         [](FxBaseClass& effect) {
             auto& fog = dynamic_cast<FxFog&>(effect);
             ASSERT_EQ(fog.mPuffs.size(), 30u);
             EXPECT_EQ(fog.mCentreX, 512);
             EXPECT_EQ(fog.mCentreY, 384);
             for (const FxFog::Puff& p : fog.mPuffs)
                 EXPECT_NEAR(std::hypot(p.mX - 512, p.mY - 384), 1500, 0.5);
         }},
        {L"FxFog", L"",
         [](FxBaseClass& effect) {
             auto& fog = dynamic_cast<FxFog&>(effect);
             for (const FxFog::Puff& p : fog.mPuffs)
                 EXPECT_NEAR(std::hypot(p.mX, p.mY), 1500, 0.5) << "without args the fog closes on (0, 0)";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.name, c.name + wcslen(c.name)) << " "
                                        << std::string(c.args, c.args + wcslen(c.args)));
        // The factory builds the effect from its name and args, and the test owns the result.
        std::unique_ptr<FxBaseClass> effect(CreateEffect(c.name, c.args));
        ASSERT_NE(effect, nullptr);
        c.check(*effect);
    }
}

// Each case records the effect's kind, how many values construction draws from the game's
// generator, and the update on which the effect first reports finished, where 0 means that check
// is skipped.
TEST_F(AtmosphereEffectsTest, EachEffectTakesItsDrawsAtConstructionAndEndsAtItsUpdate)
{
    struct Case {
        const wchar_t* name;
        const wchar_t* args;
        int kind;
        int draws;
        int finishedAt;
    } cases[] = {
        // Base point 2, five puffs of 4, twenty sparks of 2.
        {L"Dust", L"100,200,50,40", 19, 62, 1000},
        // Args that cannot make dust: no draw, and the effect waits out 10 s.
        {L"Dust", L"", 19, 0, 1000},
        {L"Dust", L"100,200", 19, 0, 1000},
        {L"Dust", L"a,b,c,d", 19, 0, 1000},
        {L"Dust", L"100,200,0,40", 19, 0, 1000},
        {L"Dust", L"100,200,50,-1", 19, 0, 1000},
        {L"L09_Dust", L"", 20, 62, 1000},
        // Motes draw as they spawn, not at construction.
        {L"L05Hollow_FxDust", L"", 24, 0, 0},
        {L"L09Chest_FxDust", L"", 21, 0, 0},
        {L"L10S01_FxDust", L"", 5, 0, 0},
        // A fully opaque mask: angle, cloud 2, ghost point 2, t, scale, spin.
        {L"L10_GhostIn", L"", 7, 8000, 301},
        {L"L10_GhostOut", L"", 8, 8000, 301},
        // No opaque pixel, or no mask at all: no star and no draw, 3 s all the same.
        {L"L26_GhostIn", L"", 9, 0, 301},
        {L"L26_GhostOut", L"", 10, 0, 301},
        {L"CE05_GhostIn", L"", 11, 0, 301},
        {L"CE05_GhostOut", L"", 12, 0, 301},
        // t, life, start x, start y, size; the flakes' size from rand instead.
        {L"FxRain", L"", 6, 2500, 1500},
        {L"FxSnow", L"", 26, 2500, 1500},
        {L"FxFog", L"512,384", 22, 60, 1600},
    };
    // The masks of these fixtures are fully opaque.
    Picture("data/L10/mystic/ghost", 24, 32, Solid(0xFFFFFFFFu));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.name, c.name + wcslen(c.name)) << " "
                                        << std::string(c.args, c.args + wcslen(c.args)));
        // The game's generator and a twin get the same seed, so DrewExactly can count how many
        // values construction took by comparing the two.
        Jorl::SeedRandom(99);
        Jorl::MersenneTwister twin(99);
        std::unique_ptr<FxBaseClass> effect(CreateEffect(c.name, c.args));
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->mKind, c.kind);
        // Dust takes 2 + 5 × 4 + 20 × 2 = 62 values, a ghost on an opaque mask 1000 × 8 = 8000,
        // rain 500 × 5 = 2500 and fog 30 × 2 = 60.
        EXPECT_TRUE(DrewExactly(twin, c.draws));
        // Motes draw only as they spawn during updates, so their end is checked in their own test.
        if (!c.finishedAt)
            continue;
        int updates = 0;
        while (updates < 5000) {
            effect->Update();
            ++updates;
            if (effect->IsFinished())
                break;
        }
        // At 0.01 s per update, 1000 updates are 10 s, 1500 are 15 s and 1600 are 16 s. The ghosts
        // finish on the update after their 3 s.
        EXPECT_EQ(updates, c.finishedAt);
    }
}

TEST_F(AtmosphereEffectsTest, MotesSpawnFromTheirDrawsForThreeSecondsAndEndWithTheLast)
{
    // The twin has the seed of the generator the motes draw from, so each spawn's values can be
    // replayed in order.
    Jorl::MersenneTwister twin(2024);
    FxMotes motes(FxMotes::Area::L10S01);
    std::vector<int> spawnedAt;
    int updates = 0;
    bool hadMotes = false;
    while (!motes.IsFinished() && updates < 2000) {
        // Records whether motes were left before this update, which shows that the finishing
        // update removed the last one.
        hadMotes = !motes.mMotes.empty();
        motes.Update();
        ++updates;
        if (motes.mSpawnTimer != 0)
            continue;
        spawnedAt.push_back(updates);
        float x, y;
        // The position is drawn by rejection: x and y are drawn again until they fall in the left
        // strip or in the right triangle under the slope.
        do {
            x = twin.NextFloat(1024);
            y = twin.NextFloat(668);
        } while (!((0 < x && x < 162 && 0 < y && y < 668) ||
                   (234 < x && x < 1024 && 0 < y && y < 360 && (x - 234) / 790 > y / 320)));
        // After the position, each spawn draws the direction, a head start, a life of 2.5 to 4 s
        // and a size of 0.5 to 1, in that order.
        const float dx = twin.NextFloat(2) - 1, dy = twin.NextFloat(2) - 1;
        const float age = twin.NextFloat(0.5f), life = twin.NextFloat(1.5f) + 2.5f;
        const float size = twin.NextFloat(0.5f) + 0.5f;
        const FxMotes::Mote& m = motes.mMotes.back();
        EXPECT_FLOAT_EQ(m.mLife, life);
        EXPECT_FLOAT_EQ(m.mSize, size);
        EXPECT_FLOAT_EQ(m.mDx, dx);
        EXPECT_FLOAT_EQ(m.mDy, dy);
        // The spawning update ages the mote one 0.01 s step past its drawn head start.
        EXPECT_NEAR(m.mAge, age + 0.01f, 1e-6);
        EXPECT_NEAR(m.mX, x + (life - 1) * dx * 0.05f, 1e-3);
        EXPECT_NEAR(m.mY, y + (life - 1) * dy * 0.05f, 1e-3);
    }
    ASSERT_EQ(spawnedAt.size(), 27u) << "one every 0.11 s while the time is up to 3 s";
    // A spawn comes every 11 updates, from 11 to 297, 27 in all.
    EXPECT_EQ(spawnedAt.front(), 11);
    EXPECT_EQ(spawnedAt.back(), 297);
    EXPECT_TRUE(motes.mStopped);
    EXPECT_TRUE(motes.IsFinished());
    EXPECT_TRUE(hadMotes) << "finished in the update that removed the last mote";
    // The last mote, born at 2.97 s, lives at most 4 s less its head start.
    EXPECT_GT(updates, 300);
    // The last mote lives at most 4 s, 400 updates, after its spawn.
    EXPECT_LE(updates, 297 + 400);
    // Equal next values show that the generator and the twin are at the same place, so nothing was
    // drawn after the last spawn.
    EXPECT_EQ(Jorl::RandomInt(1 << 30), int(twin.NextInt(1 << 30))) << "no draw after the last spawn";
}

TEST_F(AtmosphereEffectsTest, GhostStarsComeFromTheirDrawsAndFlyOnTime)
{
    // L35's sparse mask: most tries miss and draw again, column first.
    const auto opaque = OpaquePixels("data/L35/ghost_mask");
    for (const bool in : {true, false}) {
        SCOPED_TRACE(in ? "in" : "out");
        Jorl::SeedRandom(31);
        Jorl::MersenneTwister twin(31);
        // Members 6 and 7 use L35's mask, with kinds 13 and 14.
        FxGhost ghost(FxGhost::kMembers[in ? 6 : 7]);
        ASSERT_EQ(ghost.mMember.mKind, in ? 13 : 14);
        ASSERT_EQ(ghost.mStars.size(), 1000u);
        // Each ghost point draws a column and then a row, each in 0 to 63, and tries again until
        // that pixel is opaque. It is then shifted by the mask offset of -41, 132.
        const auto ghostPoint = [&] {
            for (;;) {
                const int c = int(twin.NextInt(64)), r = int(twin.NextInt(64));
                if (opaque.count({c, r}))
                    return std::pair{c - 41, r + 132};
            }
        };
        // A cloud point lies at a random fraction of 800 from (512, 393) along angle a, truncated
        // to whole pixels.
        const auto cloudPoint = [&](float a) {
            const int x = int(512 + twin.NextFloat(1) * 800 * std::cos(a));
            const int y = int(393 + twin.NextFloat(1) * 800 * std::sin(a));
            return std::pair{x, y};
        };
        for (const FxGhost::Star& s : ghost.mStars) {
            // For each star the draws come in this order: angle, the two points in the order the
            // direction needs, then t, scale and spin.
            const float a = twin.NextFloat(6.2835f);
            std::pair<int, int> start, end;
            if (in) {
                start = cloudPoint(a);
                end = ghostPoint();
            } else {
                start = ghostPoint();
                end = cloudPoint(a);
            }
            // t lies from -1 to 0 and the duration is 3 + t, so every star ends by 3 s. Scale lies
            // from 0.25 to 1.05 and spin from 400 to 700.
            const float t = -twin.NextFloat(1);
            const float scale = twin.NextFloat(0.8f) + 0.25f;
            const float spin = twin.NextFloat(300) + 400;
            ASSERT_EQ(s.mStartX, float(start.first));
            ASSERT_EQ(s.mStartY, float(start.second));
            ASSERT_EQ(s.mEndX, float(end.first));
            ASSERT_EQ(s.mEndY, float(end.second));
            ASSERT_EQ(s.mT, t);
            ASSERT_EQ(s.mDuration, 3 + t);
            ASSERT_EQ(s.mScale, scale);
            ASSERT_EQ(s.mSpin, spin);
        }
        EXPECT_EQ(Jorl::RandomInt(1 << 30), int(twin.NextInt(1 << 30)));
    }

    // A gathering star arrives after 70 percent of its life and rests there;
    // a scattering one flies all its life.
    FxGhost in(FxGhost::kMembers[0]);
    FxGhost out(FxGhost::kMembers[1]);
    for (FxGhost* ghost : {&in, &out}) {
        FxGhost::Star& s = ghost->mStars[0];
        // The star becomes visible at 0.4 s and then moves for 2.6 s.
        s.mT = -0.4f;
        s.mDuration = 2.6f;
        for (int i = 0; i < 40; ++i)
            ghost->Update();
        EXPECT_NEAR(s.mX, s.mStartX, 0.2f) << "seen first at 0.4 s, at its start";
        // After 222 updates the star has moved for 1.82 s of its 2.6 s, which is 70 percent. A
        // gathering star has arrived by then, and a scattering one is 0.7 of the way along.
        for (int i = 0; i < 182; ++i)
            ghost->Update();
        const float expectedX = ghost->mMember.mIn ? s.mEndX : s.mStartX + 0.7f * (s.mEndX - s.mStartX);
        EXPECT_NEAR(s.mX, expectedX, 0.02f * std::fabs(s.mEndX - s.mStartX) + 0.1f) << "at 2.22 s";
    }
    // Sixty more updates leave the gathering star exactly at its end.
    for (int i = 0; i < 60; ++i)
        in.Update();
    EXPECT_EQ(in.mStars[0].mX, in.mStars[0].mEndX);
    EXPECT_EQ(in.mStars[0].mY, in.mStars[0].mEndY);
}

TEST_F(AtmosphereEffectsTest, RainDropsStopAtTheirEndAndFlakesKeepGoing)
{
    FxRain rain;
    FxSnow snow;
    FxFalling::Particle& drop = rain.mParticles[0];
    FxFalling::Particle& flake = snow.mParticles[0];
    // The drop lasts 1 s and the flake 4 s, both starting now. The 400 updates cover 4 s.
    drop.mT = 0;
    drop.mLife = 1;
    flake.mT = 0;
    flake.mLife = 4;
    for (int i = 0; i < 400; ++i) {
        rain.Update();
        snow.Update();
    }
    EXPECT_EQ(drop.mX, drop.mEndX);
    EXPECT_EQ(drop.mY, drop.mEndY);
    EXPECT_NEAR(flake.mX, flake.mEndX, 0.01f);
    EXPECT_NEAR(flake.mY, flake.mEndY, 0.01f);
    // 200 more updates make 6 s. The drop stays at its end, while the flake goes on to 1.5 times
    // its run, which is 900 down.
    for (int i = 0; i < 200; ++i) {
        rain.Update();
        snow.Update();
    }
    EXPECT_EQ(drop.mY, drop.mEndY);
    EXPECT_NEAR(flake.mY, flake.mStartY + 1.5f * 900, 0.05f) << "on along the same line";
    EXPECT_NEAR(flake.mX, flake.mStartX + 1.5f * (flake.mEndX - flake.mStartX), 0.05f);

    // The flakes' size comes from rand: the same seed, the same sizes, and
    // the game's generator untouched by it.
    std::srand(5);
    Jorl::SeedRandom(8);
    FxSnow a;
    std::srand(5);
    Jorl::SeedRandom(8);
    // One extra rand before b shifts b's sizes by one flake, so b's flake i gets a's flake i + 1
    // size. The lives come from the game's generator and still match.
    std::rand();
    FxSnow b;
    int differ = 0;
    for (int i = 0; i + 1 < FxFalling::kParticles; ++i) {
        EXPECT_EQ(a.mParticles[size_t(i)].mLife, b.mParticles[size_t(i)].mLife);
        differ += a.mParticles[size_t(i) + 1].mScale != b.mParticles[size_t(i)].mScale;
    }
    EXPECT_EQ(differ, 0) << "one rand per flake";
}

// Scripts start the effects by name: the hammer's dust on the plaster drawn
// with the plaster, pre-run by its time; the endings' snow over the scene.
TEST_F(AtmosphereEffectsTest, ScriptsStartDustOnItsObjectAndSnowOverTheScene)
{
    // The scene has one object, plaster, shown from data/L09/dust1 at 300,200.
    Level& level = AddScene("Plaster", R"(<level>
  <object name="plaster"><state name="Whole" img="data/L09/dust1" pos="300,200"/></object>
</level>)");
    // Each start_fx time is in milliseconds of pre-run: 1000 gives 1 s and 5000 gives 5 s.
    ReadBlock("<on_down><start_fx name=\"Dust\" args=\"300,200,60,40\" object=\"plaster\" time=\"1000\"/>"
              "<start_fx name=\"FxSnow\" time=\"5000\"/></on_down>")
        ->Run();
    ASSERT_EQ(level.mEffects->mEffects.size(), 2u);
    auto* dust = dynamic_cast<FxDust*>(level.mEffects->mEffects[0]);
    auto* snow = dynamic_cast<FxSnow*>(level.mEffects->mEffects[1]);
    ASSERT_TRUE(dust && snow);
    // The dust takes the object's name as its parent, and the snow has none.
    EXPECT_EQ(dust->GetName(), L"plaster");
    EXPECT_EQ(dust->mPuffs.size(), 5u) << "the args reach the dust";
    EXPECT_NEAR(dust->mTime, 1.0f, 1e-4) << "a hundred updates before it is first drawn";
    EXPECT_NEAR(snow->mTime, 5.0f, 1e-4);
    EXPECT_EQ(snow->GetName(), L"");

    // Draws onto a blank 1024 by 768 image and counts the pixels with any colour, ignoring alpha.
    Jorl::InitSpanFillers();
    Jorl::MemoryImage screen;
    screen.CreateEmpty(1024, 768);
    Jorl::Graphics g(&screen);
    const auto lit = [&] {
        const uint32_t* p = screen.GetPixels();
        return std::count_if(p, p + 1024 * 768, [](uint32_t v) { return (v & 0xFFFFFFu) != 0; });
    };
    // Drawing for the parent paints only effects tied to plaster. Drawing the unparented ones
    // afterwards adds the snow.
    level.mEffects->DrawForParent(&g, L"plaster");
    const auto withDust = lit();
    EXPECT_GT(withDust, 0);
    level.mEffects->DrawUnparented(&g);
    EXPECT_GT(lit(), withDust) << "the snow is drawn over the scene";

    // Dust lasts 10 s, snow 15 s: both leave the list on time.
    for (int i = 0; i < 900; ++i)
        level.mEffects->Update();
    // The dust, pre-run 1 s of its 10, leaves within these 900 updates. The snow, pre-run 5 s of
    // its 15, needs 1000 in total.
    EXPECT_EQ(level.mEffects->mEffects.size(), 1u);
    for (int i = 0; i < 600; ++i)
        level.mEffects->Update();
    EXPECT_TRUE(level.mEffects->mEffects.empty());
}

// The game's own generated pictures: every one the effects load is there,
// and each ghost mask yields its thousand stars, L35's sparse one too.
using AtmosphereSampleDataTest = ScriptTest::ScriptFixture;

TEST_F(AtmosphereSampleDataTest, EffectsFindTheirPicturesInTheGeneratedData)
{
    // Links each generated data folder into the test folder's data, so the app loads the game's
    // real pictures.
    for (const char* folder : {"fx", "L09", "L10", "L26", "CE05", "L35", "L32", "L22"})
        std::filesystem::create_directory_symlink(std::string(JORL_GAME_DATA) + "/" + folder,
                                                  mFolder / (std::string("data/") + folder));
    for (const char* picture : {"data/L09/dust1", "data/L09/dust2", "data/L09/particle", "data/fx/mote",
                                "data/fx/rain_drop", "data/fx/snow2", "data/fx/fog", "data/fx/single_blue_star"}) {
        std::unique_ptr<Jorl::DDImage> image(mApp->GetImage(picture, true));
        EXPECT_NE(image, nullptr) << picture;
    }
    // Every member's mask must yield its full 1000 stars.
    for (const FxGhost::Member& member : FxGhost::kMembers) {
        FxGhost ghost(member);
        EXPECT_EQ(ghost.mStars.size(), 1000u) << member.mMask;
    }
}

} // namespace
