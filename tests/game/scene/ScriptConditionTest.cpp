// Script conditions: the truth of each leaf against the game's state, and
// the logical elements, which always evaluate both operands.
#include "tests/game/scene/ScriptFixture.h"

#include "game/ui/FoundItemWindow.h"
#include "game/ui/InventoryItem.h"

namespace {

using ScriptTest::ScriptFixture;

// Conditions are evaluated against Here, whose door has the states Shut and Open and whose "empty"
// object has no state at all.
class ScriptConditionTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        mLevel = &AddScene("Here", R"(<level>
  <object name="door"><state name="Shut"/><state name="Open"/></object>
  <object name="empty"/>
</level>)");
    }

    // The condition read from the element, evaluated.
    bool Truth(const std::string& condition)
    {
        // An if with empty then and else blocks carries the condition, so ReadBlock reads it as a
        // single step.
        auto block = ReadBlock("<on_down><if>" + condition + "</if><then/><else/></on_down>");
        EXPECT_EQ(block->mSteps.size(), 1u);
        // If nothing was read, a null condition fails the check below, and Truth returns false
        // instead of dereferencing it.
        const ScriptCondition* c = block->mSteps.empty() || !block->mSteps[0]->mIf
                                       ? nullptr
                                       : block->mSteps[0]->mIf->mCondition.get();
        EXPECT_TRUE(c) << condition;
        return c && c->Evaluate();
    }

    Level* mLevel = nullptr;
};

TEST_F(ScriptConditionTest, LeavesTestTheCurrentScenesState)
{
    InventoryItem key;
    key.mName = L"Key";
    mLevel->mCursorItem = &key;
    // Object, state and item names are matched case for case. The stateless object never matches,
    // even the empty name. A key held only on the cursor is not in the inventory. An empty not is
    // false. An and with one operand is false, while an or with one operand takes that operand's
    // truth.
    const struct {
        const char* condition;
        bool truth;
    } cases[] = {
        {"<object_in_state object=\"door\" state=\"Shut\"/>", true},
        {"<object_in_state object=\"door\" state=\"shut\"/>", false},
        {"<object_in_state level=\"Here\" object=\"door\" state=\"Shut\"/>", true},
        {"<object_in_state object=\"empty\" state=\"\"/>", false},
        {"<object_in_state object=\"nobody\" state=\"Shut\"/>", false},
        {"<item_on_cursor item=\"Key\"/>", true},
        {"<item_on_cursor item=\"key\"/>", false},
        {"<item_in_inventory item=\"Key\"/>", false},
        {"<no_inv_window/>", true},
        {"<is_sound_playing name=\"bell\"/>", false},
        {"<not><is_sound_playing name=\"bell\"/></not>", true},
        {"<tutorial_enabled/>", false},
        {"<lucky/>", false},
        {"<lucky level=\"Here\"></lucky>", false},
        {"<not><lucky/></not>", true},
        {"<not/>", false},
        {"<and><no_inv_window/><no_inv_window/></and>", true},
        {"<and><no_inv_window/><tutorial_enabled/></and>", false},
        {"<and><no_inv_window/></and>", false},
        {"<or><tutorial_enabled/><no_inv_window/></or>", true},
        {"<or><no_inv_window/></or>", true},
        {"<or><tutorial_enabled/></or>", false},
        {"<or/>", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Truth(c.condition), c.truth) << c.condition;

    // Enabling the tutorial shows the earlier false came from the setting, not from the element.
    Tutorial::GetInstance()->mEnabled = true;
    EXPECT_TRUE(Truth("<tutorial_enabled/>"));
}

TEST_F(ScriptConditionTest, TheFoundItemWindowCountsUntilItIsHidden)
{
    // Window states 1 to 3 all count as a shown window, and only 0 counts as none.
    for (int state : {1, 2, 3}) {
        mLevel->mFoundItemWindow->mState = state;
        EXPECT_FALSE(Truth("<no_inv_window/>")) << state;
    }
    mLevel->mFoundItemWindow->mState = 0;
    EXPECT_TRUE(Truth("<no_inv_window/>"));
    // Without a current scene, both leaves are false.
    LevelManager::GetInstance()->mCurrentLevel = nullptr;
    EXPECT_FALSE(Truth("<no_inv_window/>")) << "no scene";
    EXPECT_FALSE(Truth("<object_in_state object=\"door\" state=\"Shut\"/>"));
}

TEST_F(ScriptConditionTest, BothOperandsAreEvaluatedSoANamedSceneIsLoadedEvenAfterAFalseOne)
{
    LevelManager* manager = LevelManager::GetInstance();
    ASSERT_FALSE(manager->IsLevelLoaded(L"Elsewhere"));
    // The and is false from its first operand, yet the second still loads Elsewhere. The or below
    // is true from its first operand, yet it loads Faraway.
    EXPECT_FALSE(Truth("<and><tutorial_enabled/><object_in_state level=\"Elsewhere\" object=\"a\" state=\"b\"/></and>"));
    EXPECT_TRUE(manager->IsLevelLoaded(L"Elsewhere"));
    EXPECT_TRUE(Truth("<or><no_inv_window/><object_in_state level=\"Faraway\" object=\"a\" state=\"b\"/></or>"));
    EXPECT_TRUE(manager->IsLevelLoaded(L"Faraway"));
}

TEST_F(ScriptConditionTest, AnIfRunsItsThenOrElseBlockAndNeitherWithoutACondition)
{
    mLevel = &AddScene("Blocks", "<level/>");
    LevelManager::GetInstance()->mCurrentLevel = mLevel;
    // Collects the names of the channels opened while the block runs, counting from the channel
    // total before it.
    auto run = [this](const std::string& block) {
        const auto& channels = SoundBank::GetInstance()->mChannels;
        const size_t before = channels.size();
        ReadBlock("<on_down>" + block + "</on_down>")->Run();
        std::vector<std::wstring> names;
        for (size_t i = before; i < channels.size(); ++i)
            names.push_back(channels[i].name);
        return names;
    };
    const std::string thenElse = "<then><play_sound name=\"bell\"/></then><else><play_sound name=\"creak\"/></else>";
    EXPECT_EQ(run("<if><tutorial_enabled/></if>" + thenElse), std::vector<std::wstring>{L"creak"});
    // Lucky is false here, so the else-block plays.
    EXPECT_EQ(run("<if><lucky/></if>" + thenElse), std::vector<std::wstring>{L"creak"});
    EXPECT_TRUE(run("<if></if>" + thenElse).empty());
    // A command where the else-block belongs becomes an empty block.
    EXPECT_TRUE(run("<if><tutorial_enabled/></if><then/><play_sound name=\"drip\"/>").empty());
    Tutorial::GetInstance()->mEnabled = true;
    // With the condition true, the then-block plays, followed by the command after the if.
    EXPECT_EQ(run("<if><tutorial_enabled/></if>" + thenElse + "<play_sound name=\"drip\"/>"),
              (std::vector<std::wstring>{L"bell", L"drip"}));
}

} // namespace
