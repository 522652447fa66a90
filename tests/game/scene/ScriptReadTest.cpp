// Reading script blocks: the tree a block becomes, and the malformed forms
// whose end tags stay with their owners so the next sibling is still read.
#include "tests/game/scene/ScriptFixture.h"

#include <sstream>

namespace {

using ScriptTest::ScriptFixture;

// A block as text: commands by element name, "if(condition)[then][else]",
// conditions as "name(operands)"; "-" for a missing part.
std::wstring Describe(const ScriptCondition* c)
{
    // "-" marks an operand or block that the reader left null.
    if (!c)
        return L"-";
    // Indexed by the condition's code, so position 0 is "?" and positions 1 to 9 are short names;
    // a code outside 0 to 9 prints "?" as well.
    static const wchar_t* const names[] = {L"?",       L"not",    L"and",       L"or",   L"in_state",
                                           L"cursor",  L"inv",    L"no_window", L"sound", L"tutorial"};
    std::wstring text = c->mCode >= 0 && c->mCode <= 9 ? names[c->mCode] : L"?";
    // Only not, and and or have operands. This range test relies on kNot to kOr being consecutive
    // codes; not prints one operand and the others two, as in "and(tutorial,-)".
    if (c->mCode >= ScriptCondition::kNot && c->mCode <= ScriptCondition::kOr) {
        text += L"(" + Describe(c->mFirst.get());
        if (c->mCode != ScriptCondition::kNot)
            text += L"," + Describe(c->mSecond.get());
        text += L")";
    }
    return text;
}

std::wstring Describe(const Procedure* p)
{
    if (!p)
        return L"-";
    std::wstring text;
    for (const auto& step : p->mSteps) {
        if (!text.empty())
            text += L" ";
        // A step without a command is taken to be an if, and its mIf is dereferenced unchecked.
        if (step->mCommand)
            text += ScriptCommand::NameFromCode(step->mCommand->mCode);
        else
            text += L"if(" + Describe(step->mIf->mCondition.get()) + L")[" + Describe(step->mIf->mThen.get()) +
                    L"][" + Describe(step->mIf->mElse.get()) + L"]";
    }
    return text;
}

class ScriptReadTest : public ScriptFixture {};

TEST_F(ScriptReadTest, BlocksBecomeStepsInFileOrder)
{
    // The first two cases show that a name is read only for procedure: on_down keeps "__unnamed__"
    // despite name="x", and a procedure with no name gets an empty one.
    const struct {
        const char* xml;
        const wchar_t* name;
        const wchar_t* steps;
    } cases[] = {
        {"<on_down name=\"x\"/>", L"__unnamed__", L""},
        {"<procedure/>", L"", L""},
        {"<procedure name=\"OnEnter\"><change_level level=\"L02\"/></procedure>", L"OnEnter", L"change_level"},
        // Commands inside an element that is not one are read as steps.
        {"<on_end><decor><change_level/><lamp/></decor><stop_sound></stop_sound></on_end>", L"__unnamed__",
         L"change_level stop_sound"},
        // A block ends at the first end tag of its name, also a nested one's.
        {"<then><decor><then/><show_text/></decor></then>", L"__unnamed__", L""},
        {"<on_down><if><tutorial_enabled/></if><then><show_text/></then><else><show_idea/></else>"
         "<resume_music/></on_down>",
         L"__unnamed__", L"if(tutorial)[show_text][show_idea] resume_music"},
        {"<on_down><if><lucky/></if><then/><else/></on_down>", L"__unnamed__", L"if(?)[][]"},
        {"<on_down><if><and><not><is_sound_playing/></not><or><no_inv_window/><item_on_cursor/></or></and></if>"
         "<then/><else/></on_down>",
         L"__unnamed__", L"if(and(not(sound),or(no_window,cursor)))[][]"},
        // A start element after the then-block is still the else-block.
        {"<on_down><if><tutorial_enabled/></if><then/><play_sound name=\"bell\"/><stop_sound/></on_down>",
         L"__unnamed__", L"if(tutorial)[][] stop_sound"},
        {"<on_leave><add_inv_item/><rem_inv_item/><exit_to_extras/></on_leave>", L"__unnamed__",
         L"add_inv_item rem_inv_item exit_to_extras"},
    };
    // Each case is read alone from block.xml, with its first start element handed over as the
    // block's own tag.
    for (const auto& c : cases) {
        auto block = ReadBlock(c.xml);
        EXPECT_EQ(block->mName, c.name) << c.xml;
        EXPECT_EQ(Describe(block.get()), c.steps) << c.xml;
    }
}

TEST_F(ScriptReadTest, AnEndTagIsNeverTakenForAConditionOperandOrBlock)
{
    // Each malformed form sits in the first block; the second must still be
    // read whole, with its command.
    const struct {
        const char* first;
        const wchar_t* steps;
    } cases[] = {
        {"<if></if><then><show_text/></then><else/>", L"if(-)[show_text][]"},
        {"<if/><then/><else/>", L"if(-)[][]"},
        {"<if><tutorial_enabled/></if>", L"if(tutorial)[-][-]"},
        {"<if><tutorial_enabled/></if><then><show_text/></then>", L"if(tutorial)[show_text][-]"},
        {"<if><not></not></if><then/><else/>", L"if(not(-))[][]"},
        {"<if><and><tutorial_enabled/></and></if><then/><else/>", L"if(and(tutorial,-))[][]"},
        {"<if><or/></if><then/><else/>", L"if(or(-,-))[][]"},
        // Extra elements where one is expected are passed over.
        {"<if><tutorial_enabled><x/></tutorial_enabled><no_inv_window/></if><then/><else/>",
         L"if(tutorial)[][]"},
        {"<if><not><tutorial_enabled/><no_inv_window/></not></if><then/><else/>", L"if(not(tutorial))[][]"},
    };
    for (const auto& c : cases) {
        // The malformed form fills procedure A, and procedure B follows it; B coming out whole
        // proves that A's end tag was not consumed as an operand or a block.
        const std::string xml = std::string("<level><procedure name=\"A\">") + c.first +
                                "</procedure><procedure name=\"B\"><pause_music/></procedure></level>";
        Level& level = AddScene("Malformed", xml);
        // Any count other than 2 means a procedure was swallowed or split, and the checks that
        // follow would index wrongly.
        ASSERT_EQ(level.mProcedures.size(), 2u) << c.first;
        EXPECT_EQ(level.mProcedures[0]->mName, L"A");
        EXPECT_EQ(Describe(level.mProcedures[0].get()), c.steps) << c.first;
        EXPECT_EQ(level.mProcedures[1]->mName, L"B") << c.first;
        EXPECT_EQ(Describe(level.mProcedures[1].get()), L"pause_music") << c.first;
        // Dropping the manager discards this case's scene, so the next "Malformed" scene becomes
        // current afresh.
        LevelManager::DeleteInstance();
    }
}

TEST_F(ScriptReadTest, AnObjectStatesEventBlocksEndAtTheirOwnTags)
{
    // State s holds an if with no else and an if with nothing at all; the reads of state t and
    // object p show that neither one ran past its own end tag.
    Level& level = AddScene("Events", R"(<level>
  <object name="o">
    <state name="s">
      <on_down><if><tutorial_enabled/></if><then><show_text/></then></on_down>
      <on_end><if></if></on_end>
    </state>
    <state name="t"/>
  </object>
  <object name="p"/>
</level>)");
    SceneObject* o = level.FindObject(L"o");
    ASSERT_TRUE(o);
    ASSERT_EQ(o->mStates.size(), 2u);
    // The missing else prints "-", while an empty <then/> would print nothing between the
    // brackets.
    EXPECT_EQ(Describe(o->mStates[0]->mOnDown.get()), L"if(tutorial)[show_text][-]");
    EXPECT_EQ(Describe(o->mStates[0]->mOnEnd.get()), L"if(-)[-][-]");
    EXPECT_TRUE(level.FindObject(L"p"));
}

TEST_F(ScriptReadTest, DeepNestingIsCutNotFollowedToTheEndOfTheStack)
{
    std::string conditions, blocks;
    // Each pass wraps the previous text, leaving 1000 nested <not> elements and 1000 nested
    // then/if pairs.
    for (int i = 0; i < 1000; ++i) {
        conditions = "<not>" + conditions + "</not>";
        blocks = "<then><if><tutorial_enabled/></if>" + blocks + "<else/></then>";
    }
    auto a = ReadBlock("<on_down><if>" + conditions + "</if><then/><else/><add_inv_item/></on_down>");
    // Two steps mean the if and then add_inv_item: after the cut, reading resumed at the correct
    // depth.
    ASSERT_EQ(a->mSteps.size(), 2u);
    EXPECT_TRUE(a->mSteps[1]->mCommand);
    a->Run();
    auto b = ReadBlock("<on_down><if><tutorial_enabled/></if>" + blocks + "<else/><add_inv_item/></on_down>");
    ASSERT_EQ(b->mSteps.size(), 2u);
    EXPECT_TRUE(b->mSteps[1]->mCommand);
    // With the tutorial enabled, tutorial_enabled holds, so running b takes the then branch into
    // the nest; the test passes if Run returns.
    Tutorial::GetInstance()->mEnabled = true;
    b->Run();
}

} // namespace
