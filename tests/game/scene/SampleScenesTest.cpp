// The sample game's scenes beyond the gate, from the game's data.
#include "tests/game/scene/GameDataFixture.h"

#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/util/MersenneTwister.h"
#include "game/fx/FxBaseClass.h"
#include "game/fx/FxCreditsText.h"
#include "game/fx/FxList.h"
#include "game/fx/FxQuake_L15.h"
#include "game/profile/ProfileManager.h"
#include "game/scene/LevelManager.h"
#include "game/ui/InventoryItem.h"

#include <array>
#include <cmath>

namespace {

// Every scene of the game, in the order a player meets them.
constexpr const wchar_t* kScenes[] = {L"L01",     L"L01_ST",  L"L02",   L"L02_S01", L"L03",       L"L04",
                                      L"L05_S01", L"L05_S02", L"L06",   L"L07_S01", L"L09",       L"L09_S01",
                                      L"L10_S01", L"L11",     L"L15",   L"L15_S01", L"L28CS",     L"LGoodCity",
                                      L"LCredits", L"LFin",   L"CE00"};

class SampleScenesTest : public SceneTest::GameDataFixture {
protected:
    // Each scene read and activated: every picture of every state shown at
    // first is there, and no box and no missing text on the way.
    void ExpectEverySceneLoads()
    {
        for (const wchar_t* name : kScenes) {
            SCOPED_TRACE(Jorl::WStringToString(name));
            Level& level = Enter(name);
            EXPECT_GE(level.mObjects.size(), 3u);
            for (const auto& object : level.mObjects) {
                const ObjectState* state = object->GetCurrentState();
                if (state && !state->mImagePath.empty() && object->GetVisibleAlpha() > 0) {
                    EXPECT_TRUE(state->GetImage()) << Jorl::WStringToString(object->mName);
                }
            }
        }
        EXPECT_TRUE(Boxes().empty());
        EXPECT_TRUE(mMissing.empty());
    }
};

TEST_F(SampleScenesTest, EachLoadsEveryPictureAndTextWithoutAComplaint)
{
    ExpectEverySceneLoads();
}

// Laying the diadem on the old grave shakes the whole yard: everything
// hangs from "quake_parent", whose state the quake moves and zooms for five
// seconds, leaving it zoomed 1.2 at the corner; the state's own clock sets
// the yard back at rest half a second later.
TEST_F(SampleScenesTest, TheDiademOnTheOldGraveShakesTheCemetery)
{
    Jorl::SeedRandom(15);
    FxQuake_L15::sShakeTimer = 0;
    Level& level = Enter(L"L15");
    InventoryItem diadem;
    diadem.mName = L"GraveDiadem";
    diadem.mCount = 1;
    level.mCursorItem = &diadem;
    ASSERT_EQ(NameAt(level, 512, 540), L"old_grave");
    level.FindObject(L"old_grave")->Click();
    EXPECT_EQ(level.FindObject(L"old_grave")->GetCurrentState()->mName, L"Crowned");
    EXPECT_EQ(level.FindObject(L"quake_parent")->GetCurrentState()->mName, L"ForProgrammChanges");
    ASSERT_EQ(level.mEffects->mEffects.size(), 1u);
    EXPECT_EQ(level.mEffects->mEffects[0]->mKind, FxQuake_L15::kKind);

    Jorl::MemoryImage frame;
    frame.CreateEmpty(1024, 768);
    auto bounds = [&level](const wchar_t* name) {
        std::array<int, 4> b{};
        level.FindObject(name)->GetCurrentState()->GetScreenBounds(b[0], b[1], b[2], b[3]);
        return b;
    };
    auto draw = [&] {
        Jorl::Graphics g(&frame);
        level.Draw(&g);
    };
    draw();
    const std::array<int, 4> rest = bounds(L"back");
    EXPECT_EQ(rest[0], 0);
    EXPECT_EQ(rest[1], 0);
    const int graveOffset = bounds(L"old_grave")[0] - rest[0];

    int moves = 0;
    std::array<int, 4> last = rest;
    for (int step = 1; step <= 490; ++step) {
        level.Update();
        if (step % 5 != 0)
            continue;
        draw();
        const std::array<int, 4> back = bounds(L"back");
        moves += back != last;
        last = back;
        // The grave is carried with the back, its offset zoomed alike.
        const float zoom = float(back[2]) / 1024;
        EXPECT_NEAR(bounds(L"old_grave")[0] - back[0], graveOffset * zoom, 2 + zoom) << step;
    }
    // A jump about every 0.15 s for five seconds.
    EXPECT_GE(moves, 25);
    EXPECT_LE(moves, 40);

    for (int step = 491; step <= 520; ++step)
        level.Update();
    EXPECT_TRUE(level.mEffects->mEffects.empty()) << "the quake is over";
    draw();
    const std::array<int, 4> settled = bounds(L"back");
    EXPECT_EQ(settled[0], 0);
    EXPECT_EQ(settled[1], 0);
    EXPECT_NEAR(settled[2], 1.2 * rest[2], 2) << "zoomed 1.2";

    for (int step = 521; step <= 560; ++step)
        level.Update();
    EXPECT_EQ(level.FindObject(L"quake_parent")->GetCurrentState()->mName, L"Idle");
    draw();
    EXPECT_EQ(bounds(L"back"), rest);
}

TEST_F(SampleScenesTest, TheEndingsLeadFromTheTownThroughTheCreditsToTheLastScreen)
{
    LevelManager* manager = LevelManager::GetInstance();
    Level& city = Enter(L"LGoodCity");
    EXPECT_EQ(NameAt(city, 100, 100), L"GoTo_LCredits");
    city.FindObject(L"GoTo_LCredits")->Click();
    EXPECT_EQ(manager->mNextLevelName, L"LCredits");

    // The credits roll for forty seconds, and then the last scene follows.
    Level& credits = Enter(L"LCredits");
    credits.RunProcedure(L"OnEnter");
    ASSERT_EQ(credits.mEffects->mEffects.size(), 1u);
    EXPECT_EQ(credits.mEffects->mEffects[0]->mKind, FxCreditsText::kKind);
    for (int step = 0; step < 4000; ++step)
        credits.Update();
    EXPECT_TRUE(manager->mNextLevelName.empty());
    for (int step = 0; step < 110; ++step)
        credits.Update();
    EXPECT_TRUE(credits.mEffects->mEffects.empty());
    EXPECT_EQ(manager->mNextLevelName, L"LFin");

    // "OK" quits by its object and state names; "Menu" leads back.
    Level& fin = Enter(L"LFin");
    EXPECT_EQ(NameAt(fin, 412, 560), L"LFin_OkButton");
    EXPECT_EQ(fin.FindObject(L"LFin_OkButton")->GetCurrentState()->mName, L"LFin_OkButton_IdleState");
    EXPECT_EQ(NameAt(fin, 612, 560), L"Menu");
}

} // namespace
