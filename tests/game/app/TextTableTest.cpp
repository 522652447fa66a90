/*
 * Tests loading the XML text table and looking texts up by key. SetUp points the global gTextTable
 * at the fixture's own map and routes reports to a recording hook, so both the loaded entries and
 * any error messages can be checked. TearDown undoes both, so nothing carries over into the next
 * test. Load writes the given XML into a temporary folder, runs LoadTextTable on it and returns a
 * copy of the filled map.
 */
#include "game/app/TextTable.h"

#include "engine/util/DebugOutput.h"
#include "tests/engine/pak/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every (text, caption) pair passed to the message hook, in call order; SetUp clears it.
std::vector<std::pair<std::wstring, std::wstring>> gMessages;
void RecordMessage(const std::wstring& text, const std::wstring& caption) { gMessages.emplace_back(text, caption); }

class TextTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // LoadTextTable fills, and GetText reads, whatever gTextTable points at, so the pointer
        // must be set before any load.
        gTextTable = &mTable;
        gMessages.clear();
        SetTextMessageHook(&RecordMessage);
    }
    void TearDown() override
    {
        // Reset so the global does not outlive the fixture's mTable.
        gTextTable = nullptr;
        SetTextMessageHook(nullptr);
    }
    TextTable Load(const std::string& xml)
    {
        // A load does not empty the table itself (a missing file leaves it as it was), so each
        // case starts from an empty map here.
        mTable.clear();
        JorlTest::WriteFile(mDir / "locbase.xml", xml);
        // The path is widened byte by byte, each char becoming one wchar_t.
        const std::string path = mDir / "locbase.xml";
        LoadTextTable(std::wstring(path.begin(), path.end()));
        // Returns a copy, so the result survives the next Load clearing mTable.
        return mTable;
    }

    TextTable mTable;
    JorlTest::TempFolder mDir;
};

} // namespace

TEST_F(TextTableTest, FileContents)
{
    // Only a root named Root is read, and a leading XML declaration stops the read. Text directly
    // under Root/T has each space doubled ("one two" becomes "one  two"), while a T deeper down
    // collapses runs of spaces and drops trailing ones. A stray '>' ends parsing but keeps what
    // came before, including B's partial text. Input that ends inside text keeps it raw, with
    // entities left undecoded.
    const struct {
        const char* name;
        std::string xml;
        TextTable expected;
    } cases[] = {
        {"last definition wins", "<Root><T key=\"A\">x</T><T key=\"A\">y</T></Root>", {{L"A", L"y"}}},
        {"self-closing and empty T", "<Root><T key=\"S\"/><T key=\"E\"></T></Root>", {{L"S", L""}, {L"E", L""}}},
        {"T without key", "<Root><T>x</T><T id=\"A\">y</T></Root>", {}},
        {"declaration first", "<?xml version=\"1.0\"?><Root><T key=\"A\">x</T></Root>", {}},
        {"other root", "<Texts><T key=\"A\">x</T></Texts>", {}},
        {"comments, mark and white space before Root",
         "\xEF\xBB\xBF<!-- texts -->\n<Root>\n<T key=\"A\">x</T></Root>",
         {{L"A", L"x"}}},
        {"spaces under Root/T stay", "<Root><T key=\"A\">one two</T></Root>", {{L"A", L"one  two"}}},
        {"deeper T collapses", "<Root><G><T key=\"A\">one   two </T></G></Root>", {{L"A", L"one two"}}},
        {"entities", "<Root><T key=\"A\">a&amp;b</T><T key=\"&lt;k\">v</T></Root>", {{L"A", L"a&b"}, {L"<k", L"v"}}},
        {"always UTF-8", "<Root><T key=\"A\">caf\xC3\xA9</T></Root>", {{L"A", L"caf\u00E9"}}},
        {"element after T gives empty text", "<Root><T key=\"A\"><b>x</b></T></Root>", {{L"A", L""}}},
        {"parse error keeps what was read", "<Root><T key=\"A\">x</T><T key=\"B\">y > z</T><T key=\"C\">c</T></Root>",
         {{L"A", L"x"}, {L"B", L"y  "}}},
        {"end inside text keeps the raw text", "<Root><T key=\"A\">a &amp; b", {{L"A", L"a  &amp;  b"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load(c.xml), c.expected);
    }
    // None of the malformed or ignored inputs above produces a report.
    EXPECT_TRUE(gMessages.empty());
}

TEST_F(TextTableTest, ShippedTextsShowSingleSpaces)
{
    // The sample game's texts sit below Root's children so their spaces
    // are not doubled.
    const std::string shipped = JORL_SOURCE_DIR "/data/locbase.xml";
    LoadTextTable(std::wstring(shipped.begin(), shipped.end()));
    EXPECT_EQ(mTable.at(L"APP_TITLE"), L"Umbrafold: Harrowmere");
    for (const auto& [key, text] : mTable)
        EXPECT_EQ(text.find(L"  "), std::wstring::npos) << std::string(key.begin(), key.end());
    // During play only the mouse is answered (keys reach nothing in the
    // game): the prompts ask for a click.
    for (const wchar_t* prompt : {L"PRESS_ANY_KEY_TO_CONTINUE", L"PRESS_ANY_KEY_TO_CLOSE"}) {
        EXPECT_NE(mTable.at(prompt).find(L"Click"), std::wstring::npos);
        EXPECT_EQ(mTable.at(prompt).find(L"key"), std::wstring::npos);
    }
}

TEST_F(TextTableTest, MissingFileLeavesTheTableAlone)
{
    // Seeded so the test can see that a failed load neither clears nor adds entries.
    mTable[L"KEEP"] = L"kept";
    LoadTextTable(L"no/such/locbase.xml");
    EXPECT_EQ(mTable, (TextTable{{L"KEEP", L"kept"}}));
    EXPECT_TRUE(gMessages.empty());
}

TEST_F(TextTableTest, MissingKeyIsReportedOncePerKey)
{
    Load("<Root><T key=\"APP_TITLE\">Game</T></Root>");
    EXPECT_EQ(GetText(L"APP_TITLE"), L"Game");
    // Each missing key is looked up three times, but is reported only on its first miss, in
    // first-seen order.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(GetText(L"MISSING_ONE"), L"");
        EXPECT_EQ(GetText(L"MISSING_TWO"), L"");
    }
    using Message = std::pair<std::wstring, std::wstring>;
    EXPECT_EQ(gMessages, (std::vector<Message>{{L"Text not found, key: \"MISSING_ONE\"", L"Error"},
                                               {L"Text not found, key: \"MISSING_TWO\"", L"Error"}}));
    // A missing key is not inserted into the table, so the record of reported keys lives outside
    // it.
    EXPECT_EQ(mTable.count(L"MISSING_ONE"), 0u);
}

TEST_F(TextTableTest, DefaultReportGoesToTheDebugOutput)
{
    // Without a hook, reports go to the debug sink as "caption: text" plus a newline.
    SetTextMessageHook(nullptr);
    std::string logged;
    Jorl::SetDebugSink([&](const std::string& text) { logged += text; });
    // With no table at all, GetText still returns an empty string and reports the key.
    gTextTable = nullptr; // no table yet: every key is missing
    EXPECT_EQ(GetText(L"NO_TABLE_KEY"), L"");
    // The sink is cleared before the check, so later output cannot reach the lambda's captured
    // string.
    Jorl::SetDebugSink(nullptr);
    EXPECT_EQ(logged, "Error: Text not found, key: \"NO_TABLE_KEY\"\n");
}
