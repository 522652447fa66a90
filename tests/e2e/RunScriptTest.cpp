// The run scripts' reader: each action becomes the probe's items at its
// update, "+N" counts on from the line before, and a wrong line is named.
#include "RunScript.h"

#include "GameProcess.h"

#include <gtest/gtest.h>

namespace {

using namespace E2E;

// Each case is parsed alone, so its update is absolute. The numbers are the posted messages in
// decimal: 28 for activate, 256 and 257 for key down and up, 258 for each character and 16 for
// close.
TEST(RunScriptTest, ActionsBecomeProbeItemsAtTheirUpdates)
{
    const struct {
        const char* line;
        const char* items;
    } cases[] = {
        {"1 activate", "post=1,28,1,0"},
        {"160 click splash  # the logos", "click=160,splash"},
        {"5 move book", "move=5,book"},
        {"7 drag gamemenu.music -60 0", "drag=7,gamemenu.music,-60,0"},
        // Carried through several points, each from the press.
        {"7 drag at.300.200 58 0 116 0 116 -57", "drag=7,at.300.200,58,0,116,0,116,-57"},
        {"12 seed 4357", "seed=12,4357"},
        {"9 key F6", "post=9,256,117,0;post=9,257,117,0"},
        {"9 key 0x41", "post=9,256,65,0;post=9,257,65,0"},
        {"9 keydown CTRL", "post=9,256,17,0"},
        {"9 keyup ALT", "post=9,257,18,0"},
        // A letter beyond the single-byte range and one beyond 16 bits.
        {"3 type \xC5\x81" "a#", "post=3,258,321,0;post=3,258,97,0;post=3,258,35,0"},
        {"3 type \xF0\x9F\x98\x80", "post=3,258,55357,0;post=3,258,56832,0"},
        {"4 check after-splash", "check=4,after-splash"},
        {"8 close", "post=8,16,0,0"},
        {"10 wait 18000", "wait=10,18000"},
        {"11 stop", "stop=11"},
    };
    // A valid line must give no error and exactly the listed items. In the "type" case the "#" is
    // kept as character 35 rather than starting a comment.
    for (const auto& c : cases) {
        const Script script = ParseScript(c.line);
        EXPECT_EQ(script.mErrors, "") << c.line;
        EXPECT_EQ(script.mProbe, c.items) << c.line;
    }
}

// The "+20" after 100 gives 120, and the "+5" then gives 125; the absolute 300 resets the count.
// The comment and blank lines produce nothing.
TEST(RunScriptTest, UpdatesCountOnAndLabelsAreKeptInOrder)
{
    const Script script = ParseScript("# a run\n\n100 check a\n+20 check b\n  +5 click x\n300 check c\n");
    EXPECT_EQ(script.mErrors, "");
    EXPECT_EQ(script.mProbe, "check=100,a;check=120,b;click=125,x;check=300,c");
    EXPECT_EQ(script.mLabels, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(RunScriptTest, WrongLinesAreNamed)
{
    // Each line breaks a different rule: "3 drag a 1" and "12 drag a 1 2 3" have an even word
    // count, "13 drag a 1 x" has a non-number offset, and the "type" line ends inside a multi-byte
    // sequence.
    const Script script =
        ParseScript("x click a\n1 jump\n2 click\n3 drag a 1\n4 key NOSUCHKEY\n5 type \xC5\n6 check a b\n7 close now\n"
                    "8 wait\n9 wait 0\n10 wait -5\n11 wait 12x\n12 drag a 1 2 3\n13 drag a 1 x\n14 seed -1\n"
                    "15 seed\n16 seed 1 2\n17 stop now\n");
    for (int line = 1; line <= 17; ++line)
        EXPECT_NE(script.mErrors.find("line " + std::to_string(line) + ":"), std::string::npos)
            << line << "\n" << script.mErrors;
    // Every line fails, so no items are produced at all.
    EXPECT_EQ(script.mProbe, "");
}

TEST(RunScriptTest, ChecksAndFieldsAreReadFromTheOutput)
{
    // The noise line, the plain "PROBE 300" line and the timing line are ignored; only check and
    // end lines are read.
    const std::string output = "noise\n"
                               "PROBE check menu 231 next=5 mouse=1,2 stage=menu player=\\u0141\n"
                               "PROBE 300 next=6 stage=intro\n"
                               "PROBE check game 900 next=7 mouse=3,4 stage=game player=\\u0141\n"
                               "PROBE end 950 next=8 stage=game\n"
                               "PROBE timing wall=1ms\n";
    const auto checks = CheckStates(output);
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(checks.at("menu"), "next=5 mouse=1,2 stage=menu player=\\u0141");
    EXPECT_EQ(EndState(output), "next=8 stage=game");
    EXPECT_EQ(Field(checks.at("game"), "stage"), "game");
    EXPECT_EQ(Field(checks.at("game"), "next"), "7");
    EXPECT_EQ(Field(checks.at("game"), "missing"), "");
    // Without keeps the remaining fields in their original order.
    EXPECT_EQ(Without(checks.at("game"), {"next", "mouse"}), "stage=game player=\\u0141");
}

// A written puzzle's moves stand in the script where it includes them,
// counting on from the line before; a missing file is named.
TEST(RunScriptTest, IncludedMovesCountOnFromTheLineBefore)
{
    TempFolder folder;
    WriteFile(folder.Path() + "/moves.run", "# written\n+20 click at.1.2\n+5 drag at.3.4 108 0\n");
    // The included moves count on from the check at 100 (giving 120 and 125), and the "+300" after
    // them gives 425. The missing include is reported without dropping the other lines.
    WriteFile(folder.Path() + "/run.run", "100 check open\ninclude moves.run\n+300 check won\ninclude gone.run\n");
    const Script script = ReadScript(folder.Path() + "/run.run");
    EXPECT_EQ(script.mProbe, "check=100,open;click=120,at.1.2;drag=125,at.3.4,108,0;check=425,won");
    EXPECT_NE(script.mErrors.find("include gone.run"), std::string::npos) << script.mErrors;
}

} // namespace
