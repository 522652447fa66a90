// The scripts' data check: each kind of problem in a small scene, the
// names it resolves across scenes, and the sample game's data passing clean.
#include "tools/checkdata/ScriptCheck.h"

#include "tests/engine/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using Jorl::DataCheck::CheckScripts;

// The fixture's temporary folder stands in for a game's data folder: each test writes scene files
// into it and runs CheckScripts on the whole folder.
class ScriptCheckTest : public ::testing::Test {
protected:
    void Write(const std::string& name, const std::string& text)
    {
        // Truncating makes each call replace the file, so a case that rewrites S.xml never sees
        // the text of the case before it.
        std::ofstream(mFolder / name, std::ios::binary | std::ios::trunc) << text;
    }
    // The problems of one scene "S.xml" beside a scene "Other.xml".
    std::vector<std::string> Check(const std::string& body)
    {
        // Other.xml gives references with level="Other" an object far that has one state, Away.
        Write("Other.xml", "<level><object name=\"far\"><state name=\"Away\"/></object></level>");
        Write("S.xml", "<level>\n<object name=\"door\"><state name=\"Shut\"/><state name=\"Open\"/></object>\n"
                       "<procedure name=\"P\">\n" +
                           body + "\n</procedure>\n</level>\n");
        // Every file in the folder is checked, Other.xml included.
        return CheckScripts(mFolder.Path());
    }

    Jorl::Platform::Testing::TempFolder mFolder;
};

TEST_F(ScriptCheckTest, EachProblemIsNamedWithItsFileAndLine)
{
    // Each case pairs a body for procedure P with the start of the first problem expected. State
    // names match with their case, a level attribute is looked up as a scene file in the folder,
    // and P calling itself counts as a known procedure.
    const struct {
        const char* body;
        const char* problem; // empty: none
    } cases[] = {
        {"<toggle_object_state object=\"door\" state=\"Open\"/>", ""},
        {"<toggle_object_state level=\"Other\" object=\"far\" state=\"Away\"/>", ""},
        {"<if><and><not><tutorial_enabled/></not><object_in_state object=\"door\" state=\"Shut\"/></and></if>"
         "<then><exec_procedure name=\"P\"/></then><else/>",
         ""},
        {"<open_door/>", "S.xml:4: unknown command \"open_door\""},
        {"<if><lucky/></if><then/><else/>", "S.xml:4: unknown condition \"lucky\": always false"},
        {"<if><tutorial_enabled/></if><then/>", "S.xml:4: \"if\" is not followed by \"then\" and \"else\""},
        {"<if><tutorial_enabled/></if><then/><show_text/>", "S.xml:4: \"if\" is not followed by \"then\" and \"else\""},
        {"<if/><then/><else/>", "S.xml:4: \"if\" without a condition: neither block runs"},
        {"<if><tutorial_enabled/><no_inv_window/></if><then/><else/>",
         "S.xml:4: \"if\" holds more than one condition: only the first is used"},
        {"<if><and><tutorial_enabled/></and></if><then/><else/>", "S.xml:4: \"and\" needs 2 operands, has 1"},
        {"<if><not/></if><then/><else/>", "S.xml:4: \"not\" needs 1 operand, has 0"},
        {"<if><no_inv_window><x/></no_inv_window></if><then/><else/>",
         "S.xml:4: \"no_inv_window\" holds elements"},
        {"<toggle_object_state object=\"window\" state=\"Open\"/>", "S.xml:4: no object \"window\" in S.xml"},
        {"<toggle_object_state object=\"door\" state=\"open\"/>", "S.xml:4: object \"door\" has no state \"open\""},
        {"<toggle_object_state level=\"Nowhere\" object=\"door\" state=\"Open\"/>", "S.xml:4: no scene \"Nowhere\""},
        {"<toggle_object_state level=\"Other\" object=\"door\" state=\"Open\"/>",
         "S.xml:4: no object \"door\" in Other.xml"},
        {"<if><object_in_state object=\"door\" state=\"Ajar\"/></if><then/><else/>",
         "S.xml:4: object \"door\" has no state \"Ajar\""},
        {"<exec_procedure name=\"Q\"/>", "S.xml:4: no procedure \"Q\" in this scene"},
        {"<open_minigame name=\"M\" on_win=\"Won\"/>", "S.xml:4: no procedure \"Won\" in this scene"},
        {"<set_hint_object object=\"lamp\"/>", "S.xml:4: no object \"lamp\" in S.xml"},
        // Inside blocks of blocks, and inside an element that is not a command.
        {"<if><tutorial_enabled/></if><then><decor><stop_music/></decor></then><else/>",
         "S.xml:4: unknown command \"decor\""},
    };
    // Both files are rewritten for each case, so no case leaks into the next.
    for (const auto& c : cases) {
        const auto problems = Check(c.body);
        // An empty expected problem means the check must report nothing at all.
        if (*c.problem == 0) {
            EXPECT_TRUE(problems.empty()) << c.body << "\n" << (problems.empty() ? "" : problems[0]);
        } else {
            ASSERT_FALSE(problems.empty()) << c.body;
            // Only the first problem is compared, and only up to the length of the expected text,
            // so a longer message such as one ending in ": always false" still matches.
            EXPECT_EQ(problems[0].substr(0, std::string(c.problem).size()), c.problem) << c.body;
        }
    }
}

// A won puzzle cannot be won twice: the win block switches the puzzle's
// opener to a state that does not open it, and keeps the puzzle loaded.
TEST_F(ScriptCheckTest, AWinBlockSwitchesItsOpenerOffAndKeepsItsPuzzle)
{
    // The lock opens puzzle M, with win block Won, from its Shut state and, behind a condition,
    // from Again. Only Open leaves it unable to reopen M, so Won must switch lock to Open:
    // directly, in a branch, through a called procedure, or with its own scene named.
    const struct {
        const char* won; // the body of the win block
        const char* problem; // empty: none
    } cases[] = {
        {"<toggle_object_state object=\"lock\" state=\"Open\"/>", ""},
        {"<if><tutorial_enabled/></if><then><toggle_object_state object=\"lock\" state=\"Open\"/></then><else/>", ""},
        {"<exec_procedure name=\"Close\"/>", ""},
        {"<toggle_object_state level=\"S\" object=\"lock\" state=\"Open\"/>", ""},
        {"<show_text text=\"T\"/>", "S.xml:3: the win block \"Won\" does not switch the opener \"lock\" off"},
        {"<toggle_object_state object=\"lock\" state=\"Shut\"/>", "does not switch the opener \"lock\" off"},
        {"<toggle_object_state object=\"lock\" state=\"Again\"/>", "does not switch the opener \"lock\" off"},
        {"<toggle_object_state object=\"key\" state=\"Open\"/>", "does not switch the opener \"lock\" off"},
        {"<toggle_object_state object=\"lock\" state=\"Open\"/><unload_minigame name=\"M\"/>",
         "S.xml:5: the win block \"Won\" unloads its own puzzle \"M\""},
        {"<toggle_object_state object=\"lock\" state=\"Open\"/><exec_procedure name=\"Tidy\"/>",
         "the win block \"Won\" unloads its own puzzle \"M\""},
        {"<toggle_object_state object=\"lock\" state=\"Open\"/><unload_minigame name=\"N\"/>", ""},
    };
    for (const auto& c : cases) {
        Write("S.xml", std::string("<level>\n<object name=\"key\"><state name=\"Open\"/></object>\n"
                                   "<object name=\"lock\"><state name=\"Shut\"><on_down><open_minigame name=\"M\" "
                                   "on_win=\"Won\"/></on_down></state><state name=\"Open\"/><state name=\"Again\">"
                                   "<on_down><if><no_inv_window/></if><then><open_minigame name=\"M\" on_win=\"Won\"/>"
                                   "</then><else/></on_down></state></object>\n<procedure name=\"Won\">\n") +
                           c.won +
                           "\n</procedure>\n<procedure name=\"Tidy\"><unload_minigame name=\"M\"/></procedure>\n"
                           "<procedure name=\"Close\"><toggle_object_state object=\"lock\" state=\"Open\"/>"
                           "</procedure>\n</level>\n");
        std::string all;
        // All problems are joined, because the expected text may sit in any of them and is
        // searched for rather than compared from the start.
        for (const std::string& problem : CheckScripts(mFolder.Path()))
            all += problem + "\n";
        // Calling Tidy, which unloads M, is reported just as an unload written in Won itself would
        // be.
        if (*c.problem == 0)
            EXPECT_EQ(all, "") << c.won;
        else
            EXPECT_NE(all.find(c.problem), std::string::npos) << c.won << "\n" << all;
    }
    // A puzzle opened from a scene's procedure has no opener to switch off.
    Write("S.xml", "<level><procedure name=\"OnEnter\">\n<open_minigame name=\"M\"/></procedure></level>");
    const auto problems = CheckScripts(mFolder.Path());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind("S.xml:2: \"open_minigame\" outside the states of an object", 0), 0u) << problems[0];
}

TEST_F(ScriptCheckTest, EventBlocksAndAnUnreadableFileAreChecked)
{
    Write("A.xml", "<level><object name=\"o\"><state name=\"s\"><on_down><jump/></on_down>"
                   "<on_end><exec_procedure name=\"none\"/></on_end></state></object>"
                   "<clues_list><on_complete><set_hint_object object=\"x\"/></on_complete></clues_list></level>");
    // Mismatched tags make B.xml unreadable, and its problem names the line where reading failed.
    Write("B.xml", "<level><object></level>");
    // texts.xml holds the same unknown element, yet the total of four problems shows that it is
    // not checked as a scene.
    Write("texts.xml", "<Root><jump/></Root>");
    const auto problems = CheckScripts(mFolder.Path());
    ASSERT_EQ(problems.size(), 4u);
    // The unreadable file's problem comes first, ahead of A.xml's three, which keep their document
    // order.
    EXPECT_EQ(problems[0].rfind("B.xml: line 1", 0), 0u) << problems[0];
    EXPECT_EQ(problems[1], "A.xml:1: unknown command \"jump\"");
    EXPECT_EQ(problems[2], "A.xml:1: no procedure \"none\" in this scene");
    EXPECT_EQ(problems[3], "A.xml:1: no object \"x\" in A.xml");
}

TEST_F(ScriptCheckTest, TheSampleGamePassesClean)
{
    // JORL_SOURCE_DIR comes from the build, and each problem in the sample data becomes its own
    // test failure.
    const auto problems = CheckScripts(std::string(JORL_SOURCE_DIR) + "/data");
    for (const auto& p : problems)
        ADD_FAILURE() << p;
}

} // namespace
