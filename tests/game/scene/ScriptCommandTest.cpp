// Script commands: how their attributes are read, and what they do to the
// scene that is current when they run.
#include "tests/game/scene/ScriptFixture.h"
#include "tests/game/ui/UiTestSupport.h"

#include "engine/util/DebugOutput.h"
#include "game/fx/FxBaseClass.h"
#include "game/fx/FxList.h"
#include "game/fx/FxSceneHint.h"
#include "game/minigames/MiniGameBase.h"
#include "game/profile/ProfileManager.h"
#include "game/scene/ClueList.h"
#include "game/scene/LevelState.h"
#include "game/scene/TextLayer.h"
#include "game/scene/TopTextBar.h"
#include "game/ui/Diary.h"
#include "game/ui/FoundItemWindow.h"
#include "game/ui/InventoryItem.h"

#include <cmath>

namespace {

using ScriptTest::ScriptFixture;

// Each helper wraps a fragment in an on_down element, so ScriptFixture's ReadBlock reads it as one
// block of steps.
class ScriptCommandTest : public ScriptFixture {
protected:
    // Reads a single command. If the fragment yields no step, or a step without a command, the
    // size check records the failure and a default-constructed command comes back, so the field
    // checks that follow fail rather than dereference nothing.
    ScriptCommand Command(const std::string& xml)
    {
        auto block = ReadBlock("<on_down>" + xml + "</on_down>");
        EXPECT_EQ(block->mSteps.size(), 1u) << xml;
        if (block->mSteps.empty() || !block->mSteps[0]->mCommand)
            return ScriptCommand();
        // Moved out because the block is local and goes when this returns, and the command's
        // fields must outlive it.
        ScriptCommand command = std::move(*block->mSteps[0]->mCommand);
        return command;
    }
    // Reads and runs every step of the fragment at once. The block is a temporary, so only the
    // commands' effects on the game remain.
    void Run(const std::string& xml) { ReadBlock("<on_down>" + xml + "</on_down>")->Run(); }
};

TEST_F(ScriptCommandTest, AttributesReadAsTheCommandsNumbersFlagsAndPairs)
{
    // Each row holds a command and the fields expected once it is read. A show_text without delay
    // has time -1. "0x10" is read as 16 but "1.5" as 0. A play_sound without pos lands at 512,384
    // with volume 100. Volume "abc" reads as 0. Pos "7" gives 7,0 and "x,5" gives 0,0. Only the
    // lower-case "true" sets a flag.
    const struct {
        const char* xml;
        int time, volume, x, y;
        bool flag;
    } cases[] = {
        {"<show_text text=\"HELLO\"/>", -1, 100, 0, 0, false},
        {"<show_text delay=\"1500\"/>", 1500, 100, 0, 0, false},
        {"<show_text delay=\"0x10\"/>", 16, 100, 0, 0, false},
        {"<show_text delay=\"1.5\"/>", 0, 100, 0, 0, false},
        {"<start_fx name=\"Dust\"/>", 0, 100, 0, 0, false},
        {"<start_fx time=\"25\"/>", 25, 100, 0, 0, false},
        {"<play_sound name=\"bell\"/>", 0, 100, 512, 384, false},
        {"<play_sound pos=\"0,0\" vol=\"50\"/>", 0, 50, 0, 0, false},
        {"<play_sound pos=\"7\" vol=\"abc\"/>", 0, 0, 7, 0, false},
        {"<play_sound pos=\"x,5\" vol=\"-20\" loop=\"true\"/>", 0, -20, 0, 0, true},
        {"<play_sound loop=\"True\"/>", 0, 100, 512, 384, false},
        {"<find_clue pos=\"10,20\" no_fly=\"TRUE\"/>", 0, 100, 10, 20, false},
        {"<find_clue no_fly=\"true\"/>", 0, 100, 0, 0, true},
    };
    for (const auto& c : cases) {
        ScriptCommand command = Command(c.xml);
        EXPECT_EQ(command.mTime, c.time) << c.xml;
        EXPECT_EQ(command.mVolume, c.volume) << c.xml;
        EXPECT_EQ(command.mX, c.x) << c.xml;
        EXPECT_EQ(command.mY, c.y) << c.xml;
        // One flag column serves both play_sound's loop and find_clue's no_fly, so the two are
        // checked together through the OR.
        EXPECT_EQ(command.mLoop || command.mNoFly, c.flag) << c.xml;
    }
}

TEST_F(ScriptCommandTest, ShowTextQueuesOnTheCurrentSceneAndShowIdeaCaptionsIt)
{
    Level& first = AddScene("First", "<level/>");
    Level& second = AddScene("Second", "<level/>");
    // The second scene is made current by hand, so the checks below show that the commands follow
    // the current scene and not the first one added.
    LevelManager::GetInstance()->mCurrentLevel = &second;
    Run("<show_text text=\"HELLO\"/><show_text text=\"IDEA\" delay=\"1500\"/><show_idea text=\"IDEA\"/>");
    EXPECT_TRUE(first.mTextLayer->mKeys.empty()) << "not the scene that owns the block";
    ASSERT_EQ(second.mTextLayer->mKeys.size(), 2u);
    EXPECT_EQ(second.mTextLayer->mTexts[0], L"Hello");
    // A show_text without delay carries time -1, and -1 ms divided by 1000 is -0.001 s. The 1500
    // ms delay becomes 1.5 s.
    EXPECT_FLOAT_EQ(second.mTextLayer->mDelays[0], -0.001f);
    EXPECT_FLOAT_EQ(second.mTextLayer->mDelays[1], 1.5f);
    EXPECT_EQ(second.mTopTextBar->mText, L"An idea");

    // With no current scene, both show_text and show_idea have nowhere to go, and the second
    // scene's queue stays at two.
    LevelManager::GetInstance()->mCurrentLevel = nullptr;
    Run("<show_text text=\"HELLO\"/><show_idea text=\"HELLO\"/>"); // no scene: nothing
    EXPECT_EQ(second.mTextLayer->mKeys.size(), 2u);
}

TEST_F(ScriptCommandTest, PlaySoundPansAcrossTheCanvasAndScalesTheVolume)
{
    Run("<play_sound name=\"bell\"/>"
        "<play_sound name=\"bell\" pos=\"0,0\" vol=\"50\"/>"
        "<play_sound name=\"creak\" pos=\"1024,0\" vol=\"abc\"/>"
        "<play_sound name=\"unknown\"/>"
        "<stop_sound name=\"bell\"/>");
    const auto played = PlayedSounds();
    ASSERT_EQ(played.size(), 2u) << "the first bell is stopped, the unknown one never plays";
    // Volume 50 becomes 0.5, and x 0 gives the full left pan of -10000. The creak at x 1024 gets
    // the full right pan of 10000, with "abc" read as volume 0.
    EXPECT_EQ(played[0], (Played{L"bell", 0.5, -10000}));
    EXPECT_EQ(played[1], (Played{L"creak", 0.0, 10000}));
    // Three channels are expected. The stopped first bell keeps its entry with its instance
    // cleared, and the unknown name opens none.
    ASSERT_EQ(SoundBank::GetInstance()->mChannels.size(), 3u);
    EXPECT_EQ(SoundBank::GetInstance()->mChannels[0].instance, nullptr);
}

TEST_F(ScriptCommandTest, ToggleObjectStateReachesLoadedScenesOrWaitsForThem)
{
    const char* scene = "<level><object name=\"door\"><state name=\"Shut\"/><state name=\"Open\"/></object></level>";
    Level& current = AddScene("Here", scene);
    Level& other = AddScene("There", scene);
    Run("<toggle_object_state object=\"door\" state=\"Open\"/>"
        "<toggle_object_state level=\"There\" object=\"door\" state=\"Open\"/>"
        "<toggle_object_state level=\"Later\" object=\"door\" state=\"Open\"/>"
        "<toggle_object_state object=\"nobody\" state=\"Open\"/>");
    EXPECT_EQ(current.FindObject(L"door")->GetCurrentState()->mName, L"Open");
    EXPECT_EQ(other.FindObject(L"door")->GetCurrentState()->mName, L"Open") << "not current, changed at once";
    // Of the four toggles, only the one aimed at the unloaded "Later" is kept for later. The
    // unknown object "nobody" adds no pending entry either.
    auto& pending = LevelManager::GetInstance()->mPendingStates;
    ASSERT_EQ(pending.size(), 1u);
    ASSERT_EQ(pending[L"Later"]->mObjects.size(), 1u);
    EXPECT_EQ(pending[L"Later"]->mObjects[0].mObjectName, L"door");
    EXPECT_EQ(pending[L"Later"]->mObjects[0].mStateName, L"Open");
    // The pending entry waits for the scene to be loaded by something else; the toggle itself must
    // not load it.
    EXPECT_FALSE(LevelManager::GetInstance()->IsLevelLoaded(L"Later")) << "not loaded by the command";
}

TEST_F(ScriptCommandTest, ChangeLevelOnlyNamesTheTargetAndLaterStepsActOnTheOldScene)
{
    Level& here = AddScene("Here", "<level/>");
    // The show_text after change_level still lands on Here, so change_level only records the name
    // and does not switch scenes inside the block.
    Run("<change_level level=\"There\"/><show_text text=\"HELLO\"/>");
    EXPECT_EQ(LevelManager::GetInstance()->mNextLevelName, L"There");
    EXPECT_EQ(here.mTextLayer->mKeys.size(), 1u);
    Run("<change_level level=\"Here\"/>");
    EXPECT_EQ(LevelManager::GetInstance()->mNextLevelName, L"There") << "the current scene is no target";
}

TEST_F(ScriptCommandTest, ExecProcedureNestsUpToItsCapAndSaysSoOnce)
{
    std::vector<std::string> debug;
    // The sink collects debug lines so the test can count how often the cap is reported.
    Jorl::SetDebugSink([&debug](const std::string& text) { debug.push_back(text); });
    // Each run calls itself twice: without the cap's stop this would not end.
    Level& level = AddScene("Loop", R"(<level>
  <procedure name="Again"><exec_procedure name="Again"/><exec_procedure name="Again"/></procedure>
  <procedure name="Once"><exec_procedure name="Missing"/><exec_procedure name="Leaf"/></procedure>
  <procedure name="Leaf"/>
</level>)");
    // A run count of exactly kMaxProcedureNesting + 1 shows the self-calls stopped at the cap. The
    // single debug line shows it was reported once, not for each refused call.
    level.RunProcedure(L"Again");
    // Cleared so later debug output is not collected and the sink keeps no reference to debug past
    // this point.
    Jorl::SetDebugSink({});
    EXPECT_EQ(level.mProcedures[0]->mRunCount, ScriptCommand::kMaxProcedureNesting + 1);
    EXPECT_EQ(debug.size(), 1u);

    // Once names a missing procedure first. The Leaf after it is still expected to run once, so an
    // unknown name neither stops the block nor is blocked by the earlier cap.
    level.RunProcedure(L"Once");
    EXPECT_EQ(level.mProcedures[2]->mRunCount, 1) << "a later block calls again";
}

TEST_F(ScriptCommandTest, FindClueFliesAPieceOrStrikesTheClueSilently)
{
    Level& level = AddScene("Clues", "<level><clues_list><clue name=\"cup\"/><clue name=\"key\"/>"
                                     "<clue name=\"ring\"/></clues_list></level>");
    Run("<find_clue clue=\"cup\" pos=\"10,10\"/>"
        "<find_clue clue=\"key\" is_silent=\"true\"/>"
        "<find_clue clue=\"ring\" no_fly=\"true\" is_silent=\"false\"/>"
        "<find_clue clue=\"none\"/>");
    const auto& clues = level.mClueList->mClues;
    // The cup flies from the given x of 10. The key still flies although it is silent. The ring,
    // with no_fly, starts its strike instead of a flight. The unknown "none" touches no clue.
    EXPECT_EQ(clues[0]->mFlights.size(), 1u);
    EXPECT_EQ(clues[0]->mFlights[0].mStartX, 10);
    EXPECT_EQ(clues[1]->mFlights.size(), 1u);
    EXPECT_TRUE(clues[2]->mFlights.empty());
    EXPECT_TRUE(clues[2]->mStrikeRunning);
    EXPECT_EQ(PlayedNames(), std::vector<std::wstring>{L"correct_objclick"});
}

// An effect that only counts its Update calls, so the number PreRunEffect performs can be read
// back.
class CountingEffect : public FxBaseClass {
public:
    CountingEffect() : FxBaseClass(99) {}
    void Update() override { ++mUpdates; }
    int mUpdates = 0;
};

TEST_F(ScriptCommandTest, EffectsPreRunOnceForEachStartedTenMilliseconds)
{
    const struct {
        int time, updates;
    } cases[] = {{-5, 0}, {0, 0}, {1, 1}, {10, 1}, {11, 2}, {25, 3}};
    for (const auto& c : cases) {
        CountingEffect effect;
        PreRunEffect(effect, c.time);
        EXPECT_EQ(effect.mUpdates, c.updates) << c.time;
    }
    Level& level = AddScene("Fx", "<level/>");
    Run("<start_fx name=\"NoSuchEffect\" time=\"25\"/>"
        "<start_scene_hint pos=\"10,20\" size=\"30,40\" object=\"door\"/>");
    ASSERT_EQ(level.mEffects->mEffects.size(), 1u) << "an unknown effect adds nothing";
    // The cast is checked by the kind comparison right after it.
    auto* hint = static_cast<FxSceneHint*>(level.mEffects->mEffects[0]);
    EXPECT_EQ(hint->mKind, FxSceneHint::kKind);
    EXPECT_EQ(std::vector<int>({hint->mX, hint->mY, hint->mWidth, hint->mHeight}), std::vector<int>({10, 20, 30, 40}));
    EXPECT_EQ(hint->GetName(), L"door");
}

TEST_F(ScriptCommandTest, TheHeldItemAndTheScenesOtherPartsFollowTheirCommands)
{
    Level& level = AddScene("Parts", R"(<level>
  <object name="door"><state name="s"><on_hint><play_sound name="crow"/></on_hint></state></object>
  <procedure name="Won"/>
</level>)");
    Inventory::GetInstance()->Clear();
    InventoryItem& held = *UiTest::InventoryItemNamed(L"key");
    held.mSlotKept = true;
    level.mCursorItem = &held;
    // use_cursor_item only marks the held item as used. The item stays on the cursor until
    // clean_cursor_item removes it.
    Run("<use_cursor_item/>");
    EXPECT_TRUE(level.mCursorItemUsed);
    Run("<clean_cursor_item/>");
    EXPECT_EQ(level.mCursorItem, nullptr);
    EXPECT_FALSE(held.mSlotKept) << "an item not dropped loses its empty slot";

    Run("<set_hint_object object=\"door\"/><open_minigame name=\"Puzzle\" on_win=\"Won\"/>"
        "<show_inv_item_window item=\"key\" text=\"HELLO\"/><unlock_diary_page page=\"3\"/><unlock_extras/>");
    EXPECT_EQ(level.mHintObjectName, L"door");
    // The only crow is in the door's on_hint block, so set_hint_object is expected to run that
    // block.
    EXPECT_EQ(PlayedNames(), std::vector<std::wstring>{L"crow"});
    ASSERT_TRUE(level.GetCurrentMiniGame());
    EXPECT_EQ(level.GetCurrentMiniGame()->mOnWin, L"Won");
    EXPECT_EQ(level.mFoundItemWindow->GetItemName(), L"key");
    // Unlocking page 3 is expected to leave four pages unlocked.
    EXPECT_EQ(Diary::GetInstance()->mUnlockedPages, 4);
    const ProfileManager* profiles = ProfileManager::GetInstance();
    // The current profile is either a listed player or an entry in mUnlisted, whose optional flag
    // counts as false while unset.
    const PlayerListEntry* current = profiles->FindPlayer(profiles->mCurrentName);
    EXPECT_TRUE(current ? current->mExtrasUnlocked
                        : profiles->mUnlisted.at(profiles->mCurrentName).mExtrasUnlocked.value_or(false));
    Run("<unload_minigame name=\"Puzzle\"/>");
    EXPECT_EQ(level.GetCurrentMiniGame(), nullptr);
}

// An unload asked for by a block waits until no block runs, and the current
// scene's until it is current no more.
TEST_F(ScriptCommandTest, AnUnloadWaitsUntilTheSceneIsOutOfUse)
{
    AddScene("Here", "<level><procedure name=\"P\"><unload_level level=\"Here\"/>"
                     "<unload_level level=\"There\"/><show_text text=\"HELLO\"/></procedure></level>");
    AddScene("There", "<level/>");
    LevelManager* manager = LevelManager::GetInstance();
    // Inside the procedure both unloads are only recorded. The show_text after them still reaches
    // Here, the current scene.
    manager->mCurrentLevel->RunProcedure(L"P");
    EXPECT_TRUE(manager->IsLevelLoaded(L"Here"));
    EXPECT_TRUE(manager->IsLevelLoaded(L"There")) << "not under a running block";
    EXPECT_EQ(manager->mCurrentLevel->mTextLayer->mKeys.size(), 1u);

    // Once no block runs, the update unloads There but keeps Here while it is current.
    manager->Update();
    EXPECT_TRUE(manager->IsLevelLoaded(L"Here")) << "still current";
    EXPECT_FALSE(manager->IsLevelLoaded(L"There"));

    // Only after Here stops being current does the next update unload it.
    manager->mCurrentLevel = nullptr;
    manager->Update();
    EXPECT_FALSE(manager->IsLevelLoaded(L"Here"));
}

} // namespace
