// The sample game's scenes that start the atmosphere effects, read from the
// game's data.
#include "tests/game/fx/FxClock.h"
#include "tests/game/scene/GameDataFixture.h"

#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/raster/SpanFillers.h"
#include "engine/util/MersenneTwister.h"
#include "game/fx/FxDust.h"
#include "game/fx/FxFog.h"
#include "game/fx/FxGhost.h"
#include "game/fx/FxList.h"
#include "game/fx/FxMotes.h"
#include "game/fx/FxRainSnow.h"
#include "game/scene/ObjectState.h"
#include "game/scene/Procedure.h"
#include "game/scene/ScriptCommand.h"
#include "game/scene/TextLayer.h"
#include "game/ui/FoundItemWindow.h"
#include "game/ui/InventoryItem.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

class AtmosphereScenesTest : public SceneTest::GameDataFixture {
protected:
    // The kinds of the scene's running effects.
    static std::multiset<int> Kinds(Level& level)
    {
        std::multiset<int> kinds;
        for (FxBaseClass* effect : level.mEffects->mEffects)
            kinds.insert(effect->mKind);
        return kinds;
    }
    static std::wstring StateOf(Level& level, const wchar_t* object)
    {
        return level.FindObject(object)->GetCurrentState()->mName;
    }
    // A press with an item held, through the scene's own press handling.
    void ClickWith(Level& level, const wchar_t* item, int x, int y)
    {
        mHeld.mName = item;
        mHeld.mCount = 1;
        level.mCursorItem = &mHeld;
        level.MouseDown(x, y, false);
    }
    // The pixels in which a frame of the scene with its effects differs
    // from one without them; the effects stay.
    static int PixelsTheEffectsChange(Level& level)
    {
        Jorl::InitSpanFillers();
        Jorl::MemoryImage screen;
        screen.CreateEmpty(1024, 768);
        Jorl::Graphics g(&screen);
        level.Draw(&g);
        const std::vector<uint32_t> with(screen.GetPixels(), screen.GetPixels() + 1024 * 768);
        std::unique_ptr<FxList> effects = std::move(level.mEffects);
        level.mEffects = std::make_unique<FxList>();
        level.Draw(&g);
        level.mEffects = std::move(effects);
        int changed = 0;
        for (size_t i = 0; i < with.size(); ++i)
            changed += with[i] != screen.GetPixels()[i];
        return changed;
    }

    InventoryItem mHeld;
};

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

// The UnFoger lit in the cemetery's lantern stops the fog's clock: the bank
// on its way fades, and no new one comes.
TEST_F(AtmosphereScenesTest, TheUnFogerInTheLanternClearsTheCemeteryFog)
{
    Jorl::SeedRandom(15);
    Level& yard = Enter(L"L15");
    yard.RunProcedure(L"OnEnter");
    ASSERT_EQ(Kinds(yard), (std::multiset<int>{22}));
    ASSERT_EQ(NameAt(yard, 940, 390), L"fog_lamp");

    // Another item is given back; the lantern stays empty.
    ClickWith(yard, L"GraveDiadem", 940, 390);
    EXPECT_EQ(StateOf(yard, L"fog_lamp"), L"Empty");
    EXPECT_EQ(StateOf(yard, L"fog_clock"), L"Foggy");

    ClickWith(yard, L"UnFoger", 940, 390);
    EXPECT_EQ(StateOf(yard, L"fog_lamp"), L"Lit");
    EXPECT_EQ(StateOf(yard, L"fog_clock"), L"Clear");
    EXPECT_EQ(yard.mCursorItem, nullptr) << "used up";
    EXPECT_EQ(yard.mTextLayer->GetKey(0), L"L15_TEXT_FOG_CLEARED");

    // The bank already closing in ends after its 16 s, 5 of them gone when
    // the yard opened; none follows.
    int steps = 0;
    while (!yard.mEffects->mEffects.empty() && steps < 3100) {
        const size_t before = yard.mEffects->mEffects.size();
        yard.Update();
        ++steps;
        ASSERT_LE(yard.mEffects->mEffects.size(), before) << "a new bank at step " << steps;
    }
    EXPECT_EQ(steps, StepsToPass(16.0f) - 500) << "the bank pre-run by 5 s ends as its clock passes 16 s";
    for (int step = 0; step < 2000; ++step)
        yard.Update();
    EXPECT_TRUE(yard.mEffects->mEffects.empty());
    EXPECT_TRUE(mMissing.empty());
}

// The hollow's motes drift in the shaft of light when the player comes in,
// and again when the lighter is lifted from the moss; each drift spawns for
// three seconds and ends with its last mote.
TEST_F(AtmosphereScenesTest, MotesDriftInTheHollowAndAgainWhenTheLighterIsFound)
{
    Jorl::SeedRandom(5);
    Level& hollow = Enter(L"L05_S01");
    hollow.RunProcedure(L"OnEnter");
    ASSERT_EQ(Kinds(hollow), (std::multiset<int>{FxMotes::kL05HollowKind}));

    ASSERT_EQ(NameAt(hollow, 560, 570), L"lighter");
    hollow.MouseDown(560, 570, false);
    EXPECT_EQ(StateOf(hollow, L"lighter"), L"Taken");
    EXPECT_NE(hollow.mFoundItemWindow->mState, 0) << "the window shows the find";
    const Procedure& taken = *hollow.FindObject(L"lighter")->FindState(L"Idle")->mOnDown;
    const auto shows = std::find_if(taken.mSteps.begin(), taken.mSteps.end(), [](const auto& step) {
        return step->mCommand && step->mCommand->mCode == ScriptCommand::kShowInvItemWindow;
    });
    ASSERT_NE(shows, taken.mSteps.end());
    EXPECT_EQ((*shows)->mCommand->mItem, L"L05_S01_Lighter");
    ASSERT_EQ(Kinds(hollow), (std::multiset<int>{FxMotes::kL05HollowKind, FxMotes::kL05HollowKind}));

    int steps = 0;
    while (!hollow.mEffects->mEffects.empty() && steps < 1000) {
        hollow.Update();
        ++steps;
        if (steps == 150) {
            size_t motes = 0;
            for (FxBaseClass* effect : hollow.mEffects->mEffects)
                motes += static_cast<FxMotes*>(effect)->mMotes.size();
            EXPECT_GE(motes, 2u * 13) << "one mote every 0.11 s in each drift";
            EXPECT_GT(PixelsTheEffectsChange(hollow), 50) << "the motes glow over the scene";
        }
        if (steps <= 300) {
            ASSERT_EQ(hollow.mEffects->mEffects.size(), 2u) << steps;
        }
    }
    EXPECT_GT(steps, 300);
    EXPECT_LE(steps, 297 + 400);
    EXPECT_TRUE(mMissing.empty());
}

// Rain on the sheepfold: a shower from the moment the player comes in,
// each ending at its fifteenth second as the scene's clock starts the next.
TEST_F(AtmosphereScenesTest, RainFallsOnTheSheepfoldInShowersOfFifteenSeconds)
{
    Jorl::SeedRandom(7);
    Level& fold = Enter(L"L07_S01");
    fold.RunProcedure(L"OnEnter");
    ASSERT_EQ(Kinds(fold), (std::multiset<int>{6}));
    const auto* first = dynamic_cast<FxRain*>(fold.mEffects->mEffects[0]);
    ASSERT_NE(first, nullptr);
    for (int step = 0; step < 500; ++step)
        fold.Update();
    EXPECT_GT(PixelsTheEffectsChange(fold), 200) << "drops across the scene";

    // Rain finishes at the first update with time >= 15.0.
    int steps = 500;
    while (fold.mEffects->mEffects.size() == 1 && steps < 1499) {
        fold.Update();
        ++steps;
    }
    ASSERT_EQ(steps, 1499);
    ASSERT_EQ(fold.mEffects->mEffects[0], first);
    EXPECT_LT(first->mTime, 15.0f);
    fold.Update();
    ASSERT_EQ(Kinds(fold), (std::multiset<int>{6}));
    EXPECT_LT(dynamic_cast<FxRain*>(fold.mEffects->mEffects[0])->mTime, 0.05f) << "the clock's next shower";

    // The clock's showers have their first update in the step that starts
    // them, so each ends one step before the clock starts the next.
    std::vector<int> starts;
    float time = dynamic_cast<FxRain*>(fold.mEffects->mEffects[0])->mTime;
    for (steps = 1501; steps <= 4600; ++steps) {
        fold.Update();
        ASSERT_LE(fold.mEffects->mEffects.size(), 1u) << "one shower at a time";
        const float now =
            fold.mEffects->mEffects.empty() ? -1 : dynamic_cast<FxRain*>(fold.mEffects->mEffects[0])->mTime;
        if (now >= 0 && (time < 0 || now < time))
            starts.push_back(steps);
        time = now;
    }
    EXPECT_EQ(starts, (std::vector<int>{3000, 4500}));
    EXPECT_TRUE(mMissing.empty());
}

// The chest room: motes in the light of the high window, dust from the
// beam for ten seconds, and the portrait's eyes after the pointer.
TEST_F(AtmosphereScenesTest, TheChestRoomHasMotesDustFromTheBeamAndEyesThatFollow)
{
    Jorl::SeedRandom(9);
    Level& room = Enter(L"L09");
    room.RunProcedure(L"OnEnter");
    ASSERT_EQ(Kinds(room), (std::multiset<int>{FxMotes::kL09ChestKind}));

    ASSERT_EQ(NameAt(room, 550, 29), L"beam");
    room.MouseDown(550, 29, false);
    ASSERT_EQ(Kinds(room), (std::multiset<int>{FxMotes::kL09ChestKind, 20}));
    const auto* dust = dynamic_cast<FxDust*>(room.mEffects->mEffects[1]);
    ASSERT_NE(dust, nullptr);
    EXPECT_TRUE(dust->GetName().empty()) << "over the whole scene";
    for (int step = 0; step < 100; ++step)
        room.Update();
    EXPECT_GT(PixelsTheEffectsChange(room), 50);
    for (int step = 100; step < 999; ++step)
        room.Update();
    EXPECT_EQ(Kinds(room), (std::multiset<int>{20})) << "the motes are gone, the dust waits";
    room.Update();
    EXPECT_TRUE(room.mEffects->mEffects.empty()) << "over at its 1000th update";

    // The eyes hang from the one object the scene moves with the pointer.
    Jorl::MemoryImage screen;
    screen.CreateEmpty(1024, 768);
    auto eyeAt = [&](int x, int y) {
        room.MouseMove(x, y);
        room.Update();
        Jorl::Graphics g(&screen);
        room.Draw(&g);
        int left = 0, top = 0, width = 0, height = 0;
        room.FindObject(L"eye_left")->GetCurrentState()->GetScreenBounds(left, top, width, height);
        return std::pair{left, top};
    };
    const auto topLeft = eyeAt(0, 0);
    const auto bottomRight = eyeAt(1024, 768);
    EXPECT_EQ(bottomRight.first - topLeft.first, 6);
    EXPECT_EQ(bottomRight.second - topLeft.second, 5);
    EXPECT_TRUE(mMissing.empty());
}

// The seance: motes along the curtain; the lighter on the candles brings
// six ghosts, each gathering from its cloud of stars for three seconds, and
// the scene's clock then lets the six scatter for three more.
TEST_F(AtmosphereScenesTest, TheLighterOnTheCandlesCallsSixGhostsAndLetsThemGo)
{
    Jorl::SeedRandom(10);
    Level& seance = Enter(L"L10_S01");
    seance.RunProcedure(L"OnEnter");
    ASSERT_EQ(Kinds(seance), (std::multiset<int>{FxMotes::kL10S01Kind}));

    ASSERT_EQ(NameAt(seance, 560, 465), L"candles");
    seance.MouseDown(560, 465, false);
    EXPECT_EQ(StateOf(seance, L"candles"), L"Unlit") << "no lighter, no light";
    EXPECT_EQ(seance.mEffects->mEffects.size(), 1u);

    ClickWith(seance, L"L05_S01_Lighter", 560, 465);
    EXPECT_EQ(StateOf(seance, L"candles"), L"Lit");
    EXPECT_EQ(StateOf(seance, L"flames"), L"Burning");
    EXPECT_EQ(seance.mCursorItem, nullptr);
    const std::multiset<int> in = {7, 9, 11, 13, 15, 17};
    const std::multiset<int> out = {8, 10, 12, 14, 16, 18};
    std::multiset<int> expected = in;
    expected.insert(FxMotes::kL10S01Kind);
    ASSERT_EQ(Kinds(seance), expected);
    for (FxBaseClass* effect : seance.mEffects->mEffects)
        if (auto* ghost = dynamic_cast<FxGhost*>(effect)) {
            EXPECT_EQ(ghost->mStars.size(), 1000u) << ghost->mKind;
        }

    auto ghostKinds = [&] {
        std::multiset<int> kinds = Kinds(seance);
        kinds.erase(FxMotes::kL10S01Kind);
        return kinds;
    };
    int outFrom = 0, outTo = 0;
    for (int step = 1; step <= 700; ++step) {
        seance.Update();
        const std::multiset<int> kinds = ghostKinds();
        if (step == 250) {
            EXPECT_EQ(StateOf(seance, L"ghost"), L"Appear");
            EXPECT_GT(PixelsTheEffectsChange(seance), 2000) << "six ghosts of stars";
        }
        if (step == 300) {
            EXPECT_EQ(kinds, in) << "gathered until their third second";
        }
        if (step == 301) {
            EXPECT_EQ(kinds, out) << "gone at 3.0 s; the clock has sent them out";
        }
        if (!outFrom && kinds == out)
            outFrom = step;
        if (outFrom && !outTo && kinds.empty())
            outTo = step;
    }
    EXPECT_EQ(outTo - outFrom, 300) << "each scattering ends at its 301st update";
    EXPECT_EQ(StateOf(seance, L"seance"), L"Done");
    EXPECT_EQ(StateOf(seance, L"ghost"), L"Hidden");
    EXPECT_TRUE(seance.mEffects->mEffects.empty());
    EXPECT_TRUE(mMissing.empty());
}

// Each atmosphere effect is started by the scene the design gives it, in
// that scene's own scripts.
TEST_F(AtmosphereScenesTest, EveryAtmosphereEffectIsStartedByItsScene)
{
    const std::map<std::wstring, std::vector<std::wstring>> started = {
        {L"L02", {L"Dust"}},
        {L"L05_S01", {L"L05Hollow_FxDust"}},
        {L"L07_S01", {L"FxRain"}},
        {L"L09", {L"L09_Dust", L"L09Chest_FxDust"}},
        {L"L10_S01",
         {L"L10S01_FxDust", L"L10_GhostIn", L"L10_GhostOut", L"L26_GhostIn", L"L26_GhostOut", L"CE05_GhostIn",
          L"CE05_GhostOut", L"L35_GhostIn", L"L35_GhostOut", L"L32_GhostIn", L"L32_GhostOut", L"L22_GhostIn",
          L"L22_GhostOut"}},
        {L"L15", {L"FxFog"}},
        {L"LGoodCity", {L"FxSnow"}},
    };
    std::function<void(const Procedure*, std::set<std::wstring>&)> collect;
    collect = [&collect](const Procedure* block, std::set<std::wstring>& names) {
        if (!block)
            return;
        for (const auto& step : block->mSteps) {
            if (step->mCommand && step->mCommand->mCode == ScriptCommand::kStartFx)
                names.insert(step->mCommand->mEffect);
            if (step->mIf) {
                collect(step->mIf->mThen.get(), names);
                collect(step->mIf->mElse.get(), names);
            }
        }
    };
    for (const auto& [scene, effects] : started) {
        SCOPED_TRACE(Jorl::WStringToString(scene));
        Level& level = Enter(scene.c_str());
        std::set<std::wstring> names;
        for (const auto& procedure : level.mProcedures)
            collect(procedure.get(), names);
        for (const auto& object : level.mObjects)
            for (const auto& state : object->mStates)
                for (const Procedure* block : {state->mOnDown.get(), state->mOnEnd.get(), state->mOnHint.get(),
                                               state->mOnEnter.get(), state->mOnLeave.get()})
                    collect(block, names);
        for (const std::wstring& effect : effects)
            EXPECT_EQ(names.count(effect), 1u) << Jorl::WStringToString(effect);
    }
}

} // namespace
