// The descriptor language: how a file is cut into commands, how a command
// is tokenised, and the conversions the command handlers use.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/font/DescParser.h"
#include "engine/pak/PakInterface.h"
#include "engine/util/StringUtil.h"
#include "tests/engine/font/FontFixtures.h"
#include "tests/engine/pak/TestFiles.h"
#include "tools/mkpak/PakWriter.h"

namespace {

using Jorl::DataElement;
using Jorl::DescParser;
using Jorl::ListDataElement;
using Jorl::SingleDataElement;

// Records every command it is handed; the command word FAIL fails.
class Recorder : public DescParser {
public:
    // One handled command, copied while HandleCommand runs, because mCommandLine and mCommandText
    // are cleared once the read finishes.
    struct Command {
        std::wstring mDisplay;
        int mLine;
        std::wstring mText;
    };
    std::vector<Command> mCommands;
    std::vector<std::wstring> mErrors;

    // Records the message, then defers to the base class, which sets mErrorText; HandleCommand
    // returns the base result, so a FAIL command makes LoadDescriptor report failure.
    bool Error(const std::wstring& message) override
    {
        mErrors.push_back(message);
        return DescParser::Error(message);
    }
    bool HandleCommand(ListDataElement* command) override
    {
        mCommands.push_back({DataToDisplayString(command), mCommandLine, mCommandText});
        // The cast relies on the tokeniser's rule that a command begins with a word; a leading
        // list is refused with "Missing Command" before any handler runs.
        const auto* word = static_cast<const SingleDataElement*>(command->At(0));
        // The comparison ignores case, so "fail" and "Fail" fail too.
        if (Jorl::WStringToUpper(word->mToken) == L"FAIL")
            return Error(L"failed");
        return true;
    }

    // Reduces the records to one field so that a test can compare a whole read with a single
    // EXPECT_EQ.
    std::vector<std::wstring> Displays() const
    {
        std::vector<std::wstring> out;
        for (const Command& c : mCommands)
            out.push_back(c.mDisplay);
        return out;
    }
    std::vector<int> Lines() const
    {
        std::vector<int> out;
        for (const Command& c : mCommands)
            out.push_back(c.mLine);
        return out;
    }
    // The value tree of one command's text.
    std::unique_ptr<ListDataElement> Parse(const std::wstring& text)
    {
        auto list = std::make_unique<ListDataElement>();
        // A failed parse prints the parser's error text with the failing expectation, but the list
        // is still returned, so a caller may get a partial tree.
        EXPECT_TRUE(ParseToList(text, list.get(), false, nullptr)) << Jorl::WStringToString(mErrorText);
        return list;
    }
};

class DescParserTest : public ::testing::Test {
protected:
    JorlTest::TempFolder mDir;

    std::string Write(const std::string& name, const std::string& bytes)
    {
        // Each fixture has its own temporary folder, and the returned path is what LoadDescriptor
        // is given.
        const std::string path = mDir / name;
        JorlTest::WriteFile(path, bytes);
        return path;
    }
};

// Each case writes its text as UTF-16 to a file, reads it back and compares both the display form
// of every handled command and the line on which that command's first character sits.
TEST_F(DescParserTest, FilesAreCutIntoCommands)
{
    struct Case {
        const wchar_t* mText;
        std::vector<std::wstring> mCommands;
        std::vector<int> mLines;
    };
    const Case cases[] = {
        {L"", {}, {}},
        {L"\xFEFF# a comment\n\n  \t\n\t# another\xFEFF\n\xFEFF", {}, {}},
        {L"A 1;B 2", {L"(A, 1)", L"(B, 2)"}, {1, 1}},
        {L";;\n;A;;", {L"(A)"}, {2}},
        {L"\n\nA 1", {L"(A, 1)"}, {3}},
        {L"A;\nB;\nC;\nD;\nE; F", {L"(A)", L"(B)", L"(C)", L"(D)", L"(E)", L"(F)"}, {1, 2, 3, 4, 5, 5}},
        // A '#' after the blanks that follow a ';' starts a comment; a '#'
        // inside a command is an ordinary character.
        {L"Define A 1; # note\nB", {L"(Define, A, 1)", L"(B)"}, {1, 2}},
        {L"Define A #1;", {L"(Define, A, #1)"}, {1}},
        // Commands span lines; a comment line inside one is dropped.
        {L"A\n  # between\n  1 2;", {L"(A, 1, 2)"}, {1}},
        // A quoted text keeps its line feed and loses the next indentation;
        // a '#' line inside quotes is still a comment.
        {L"T 'line one\n    line two';", {L"(T, 'line one\nline two')"}, {1}},
        {L"T 'a\n# not text\nb';", {L"(T, 'a\nb')"}, {1}},
        {L"T 'a;b' \"c;d\" 'x\"y';", {L"(T, 'a;b', \"c;d\", 'x\"y')"}, {1}},
        // Backslashes inside quotes escape all the way to the token.
        {L"T 'a\\b.png' 'a\\\\b.png' 'it\\'s';", {L"(T, 'ab.png', 'a\\b.png', 'it's')"}, {1}},
        // Outside quotes a ';' after a backslash still ends the command, and
        // the pending escape at its end is dropped.
        {L"T a\\;b", {L"(T, a)", L"(b)"}, {1, 1}},
        {L"A\r\n1;\rB", {L"(A, 1)", L"(B)"}, {1, 2}},
        {L"T a,b\tc  (1,2)(3) ((x)) ab'c d'e;", {L"(T, a, b, c, (1, 2), (3), ((x)), ab'c d'e)"}, {1}},
    };
    // Every case uses a fresh Recorder and overwrites the same file name, so no command or error
    // carries over from an earlier case.
    for (const Case& c : cases) {
        SCOPED_TRACE(Jorl::WStringToUtf8(c.mText));
        Recorder parser;
        ASSERT_TRUE(parser.LoadDescriptor(Write("cut.txt", FontTest::Utf16(c.mText))));
        EXPECT_EQ(parser.Displays(), c.mCommands);
        EXPECT_EQ(parser.Lines(), c.mLines);
        EXPECT_TRUE(parser.mErrors.empty());
        // Once the read is over, the line and text of the current command are reset, so they can
        // be trusted only inside HandleCommand.
        EXPECT_EQ(parser.mCommandLine, 0);
        EXPECT_TRUE(parser.mCommandText.empty());
    }
}

TEST_F(DescParserTest, CommandTextIsWhatTheHandlerSees)
{
    Recorder parser;
    ASSERT_TRUE(parser.LoadDescriptor(Write("text.txt", FontTest::Utf16(L"  A  1\n  # c\n  'x\\'y' ; B"))));
    ASSERT_EQ(parser.mCommands.size(), 2u);
    // Worked example: the leading blanks, the comment line and the second line's indentation are
    // dropped, while the line feed, the raw escape \' and the blank before ';' stay in the text.
    EXPECT_EQ(parser.mCommands[0].mText, L"A  1\n'x\\'y' ");
    EXPECT_EQ(parser.mCommands[1].mText, L"B");
}

TEST_F(DescParserTest, TheFirstFailingCommandEndsTheRead)
{
    Recorder parser;
    const std::string path = Write("fail.txt", FontTest::Utf16(L"A;\n\nFAIL 1;\nB;", true));
    EXPECT_FALSE(parser.LoadDescriptor(path));
    // B is never handed over, because the read stops at the first command whose handler fails.
    EXPECT_EQ(parser.Displays(), (std::vector<std::wstring>{L"(A)", L"(FAIL, 1)"}));
    EXPECT_EQ(parser.mCommands[1].mLine, 3);
    EXPECT_EQ(parser.mErrorText, L"failed");
    EXPECT_EQ(parser.mCommandLine, 0);
    EXPECT_TRUE(parser.mCommandText.empty());

    // A quote left open swallows the rest of the file into one command.
    Recorder open;
    // The quote hides every later ';', so the tokeniser gets "A 'x; B; C" as one command and
    // rejects it before any handler runs.
    EXPECT_FALSE(open.LoadDescriptor(Write("open.txt", FontTest::Utf16(L"A 'x; B; C"))));
    EXPECT_TRUE(open.mCommands.empty());
    EXPECT_EQ(open.mErrors, (std::vector<std::wstring>{L"Unterminated Single Quotes"}));

    // The error text is cleared by the next read.
    EXPECT_TRUE(open.LoadDescriptor(Write("good.txt", FontTest::Utf16(L"A"))));
    EXPECT_TRUE(open.mErrorText.empty());
}

TEST_F(DescParserTest, UnreadableAndDamagedFiles)
{
    Recorder missing;
    // No error message is raised for a missing file; only the return value reports it.
    EXPECT_FALSE(missing.LoadDescriptor(mDir / "nothing-here.txt"));
    EXPECT_TRUE(missing.mErrors.empty()) << "a missing file shows nothing";

    // An odd byte count is a cut file: refused before any command runs.
    Recorder odd;
    // UTF-16 needs two bytes per character, so one extra byte makes the count odd, and the whole
    // file is refused before "A" is handled.
    EXPECT_FALSE(odd.LoadDescriptor(Write("odd.txt", FontTest::Utf16(L"A;B") + "C")));
    EXPECT_TRUE(odd.mCommands.empty());
    EXPECT_EQ(odd.mErrors, (std::vector<std::wstring>{L"Incomplete Character at End of File"}));
}

TEST_F(DescParserTest, DescriptorsInsideAnArchive)
{
    std::string bytes, error;
    ASSERT_TRUE(Jorl::BuildPak({{"descparsertest\\good.txt", FontTest::Utf16(L"A 1;\r\nB 2", true), 0},
                                {"descparsertest\\odd.txt", FontTest::Utf16(L"A 1;") + "x", 0}},
                               &bytes, &error))
        << error;
    // Registering the archive with the global pak interface is what lets LoadDescriptor find names
    // that are not on disk.
    ASSERT_TRUE(gPakInterface->AddPakFile(Write("fonts.pak", bytes)));

    Recorder good;
    EXPECT_TRUE(good.LoadDescriptor("descparsertest/good.txt"));
    EXPECT_EQ(good.Displays(), (std::vector<std::wstring>{L"(A, 1)", L"(B, 2)"}));
    EXPECT_EQ(good.Lines(), (std::vector<int>{1, 2}));

    // Inside an archive a stray last byte would never reach the end.
    Recorder odd;
    EXPECT_FALSE(odd.LoadDescriptor("descparsertest/odd.txt"));
    EXPECT_EQ(odd.mErrors, (std::vector<std::wstring>{L"Incomplete Character at End of File"}));
}

TEST(DescParserTokens, ErrorsOfTheTokeniser)
{
    // One level below the limit: kMaxListDepth - 1 opening brackets, each closed, must still
    // parse.
    const std::wstring deepest = L"T " + std::wstring(DescParser::kMaxListDepth - 1, L'(') +
                                 std::wstring(DescParser::kMaxListDepth - 1, L')');
    struct Case {
        std::wstring mText;
        const wchar_t* mError; // null: succeeds
    };
    const Case cases[] = {
        {L"a(1)", L"Unexpected List Start"},
        {L"a 'b'(1)", L"Unexpected List Start"},
        {L"a (1)(2) ((3))", nullptr},
        {L"a b)", L"Unexpected List End"},
        {L"(a b", L"Unterminated List"},
        {L"a ((b)", L"Unterminated List"},
        {L"'abc", L"Unterminated Single Quotes"},
        {L"\"abc", L"Unterminated Double Quotes"},
        {L"'a(b' \"c)\" ('d' e)", nullptr},
        {L"(1) x", L"Missing Command"},
        {L"", nullptr},
        {deepest, nullptr},
        {L"T " + std::wstring(DescParser::kMaxListDepth, L'('), L"List Nesting Too Deep"},
        {L"T " + std::wstring(100000, L'('), L"List Nesting Too Deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Jorl::WStringToUtf8(c.mText.substr(0, 40)));
        Recorder parser;
        // ProcessCommand takes one command's text directly, with no file or line counting, and its
        // result must match whether an error is expected.
        EXPECT_EQ(parser.ProcessCommand(c.mText), c.mError == nullptr);
        if (c.mError)
            EXPECT_EQ(parser.mErrors, (std::vector<std::wstring>{c.mError}));
        else
            EXPECT_TRUE(parser.mErrors.empty());
    }
}

TEST(DescParserTokens, QuotesAndImmediates)
{
    // Worked pairs: a doubled quote inside quotes gives one quote ("'it''s'" gives "it's"), a
    // quoted part joins the letters after it ("'a b'c" gives "a bc"), and a token that does not
    // start with a quote is left as it is.
    const std::pair<const wchar_t*, const wchar_t*> unquoted[] = {
        {L"'abc'", L"abc"},   {L"'it''s'", L"it's"}, {L"'a b'c", L"a bc"}, {L"ab'c d'e", L"ab'c d'e"},
        {L"\"x'y\"", L"x'y"}, {L"''''", L"'''"},      {L"'", L""},          {L"plain", L"plain"},
    };
    for (const auto& [token, expected] : unquoted)
        EXPECT_EQ(DescParser::Unquote(token), expected) << Jorl::WStringToUtf8(token);

    // Judged by the first character alone: a digit, a sign or a quote makes a token immediate, so
    // "9x" counts while ".5", "_1", "#1" and the empty token do not.
    for (const wchar_t* token : {L"0", L"9x", L"-a", L"+5", L"'q'", L"\"q\""})
        EXPECT_TRUE(DescParser::IsImmediate(token)) << Jorl::WStringToUtf8(token);
    for (const wchar_t* token : {L"a", L"_1", L"#1", L".5", L""})
        EXPECT_FALSE(DescParser::IsImmediate(token)) << Jorl::WStringToUtf8(token);
}

TEST(DescParserNumbers, StrictIntegers)
{
    // Hex accepts 0x or 0X and any letter case, leading zeros never count against the width, and
    // eight hex digits fill 32 bits, so 0xFFFFFFFF comes back as -1.
    const std::pair<const wchar_t*, int> good[] = {
        {L"12", 12},   {L"0x0C", 12},         {L"0XfF", 255},          {L"-3", -3}, {L"2147483647", 2147483647},
        {L"000000000012", 12}, {L"-2147483648", INT32_MIN}, {L"0xFFFFFFFF", -1}, {L"0x00000000FF", 255},
    };
    for (const auto& [text, value] : good) {
        int v = 0;
        EXPECT_TRUE(DescParser::StringToInt(text, &v)) << Jorl::WStringToUtf8(text);
        EXPECT_EQ(v, value) << Jorl::WStringToUtf8(text);
    }
    // Refused: a plus sign, a leading blank, a fraction, trailing letters, and anything outside
    // the 32-bit range, in either decimal or hex.
    for (const wchar_t* text :
         {L"", L"+5", L" 1", L"1.5", L"2147483648", L"-2147483649", L"0x100000000", L"99999999999999999999", L"12a"}) {
        int v = 0;
        EXPECT_FALSE(DescParser::StringToInt(text, &v)) << Jorl::WStringToUtf8(text);
    }
}

class DescParserConversions : public ::testing::Test {
protected:
    Recorder mParser;

    // Each test starts with four defines: a number, a quoted text, a flat list and a list holding
    // a list; the tests later name them in other letter cases.
    void SetUp() override
    {
        mParser.SetDefine(L"NUM", new SingleDataElement(L"5"));
        mParser.SetDefine(L"TEXT", new SingleDataElement(L"'x y'"));
        mParser.SetDefine(L"LIST", mParser.Parse(L"1 2 3").release());
        mParser.SetDefine(L"NESTED", mParser.Parse(L"1 (2)").release());
    }
    // The first element of a parsed text.
    std::unique_ptr<ListDataElement> mHolder;
    const DataElement* Value(const std::wstring& text)
    {
        mHolder = mParser.Parse(text);
        return mHolder->At(0);
    }
};

TEST_F(DescParserConversions, ResolvingNames)
{
    ListDataElement out;
    // Worked result: immediates stay, quoted ones unquoted ("'q''s'" becomes q's, "+5" stays +5),
    // names are replaced by their values (num becomes 5), and an inner list is resolved element by
    // element, so (text) keeps the define's quotes.
    ASSERT_TRUE(mParser.DereferenceList(*mParser.Parse(L"'q''s' 7 +5 num List (text) \"d\""), &out));
    EXPECT_EQ(DescParser::DataToDisplayString(&out), L"(q's, 7, +5, 5, (1, 2, 3), ('x y'), d)");
    EXPECT_TRUE(mParser.mErrors.empty());

    ListDataElement bad;
    // The error quotes the unknown name as written, here inside a nested list.
    EXPECT_FALSE(mParser.DereferenceList(*mParser.Parse(L"1 (Abc 2)"), &bad));
    EXPECT_EQ(mParser.mErrors, (std::vector<std::wstring>{L"Unable to Dereference \"Abc\""}));

    EXPECT_EQ(DescParser::DataToDisplayString(Value(L"(1 'a' (2 3))")), L"(1, 'a', (2, 3))");
    EXPECT_EQ(DescParser::DataToDisplayString(mParser.GetDefine(L"text")), L"'x y'");
}

TEST_F(DescParserConversions, Strings)
{
    std::wstring s = L"stale";
    // A quoted token and a text define both come back without quotes; an unknown name comes back
    // as its own spelling, with no error.
    EXPECT_TRUE(mParser.DataToString(Value(L"'it''s'"), s));
    EXPECT_EQ(s, L"it's");
    EXPECT_TRUE(mParser.DataToString(Value(L"Text"), s));
    EXPECT_EQ(s, L"x y");
    EXPECT_TRUE(mParser.DataToString(Value(L"unknown"), s));
    EXPECT_EQ(s, L"unknown");
    // A list, whether from a define or written inline, is refused, and the output is left empty
    // instead of keeping "unknown".
    EXPECT_FALSE(mParser.DataToString(Value(L"LIST"), s));
    EXPECT_FALSE(mParser.DataToString(Value(L"(a)"), s));
    EXPECT_TRUE(s.empty());
    EXPECT_TRUE(mParser.mErrors.empty());

    std::vector<std::wstring> v;
    // Each element is converted on its own, so quoted items are unquoted and defined names are
    // replaced.
    EXPECT_TRUE(mParser.DataToStringVector(Value(L"('a' 1 num)"), v));
    EXPECT_EQ(v, (std::vector<std::wstring>{L"a", L"1", L"5"}));
    EXPECT_TRUE(mParser.DataToStringVector(Value(L"list"), v));
    EXPECT_EQ(v, (std::vector<std::wstring>{L"1", L"2", L"3"}));
    // A list inside the list is refused, and the vector is cleared.
    EXPECT_FALSE(mParser.DataToStringVector(Value(L"(1 (2))"), v));
    EXPECT_TRUE(v.empty());
    EXPECT_FALSE(mParser.DataToStringVector(Value(L"nested"), v));
    EXPECT_FALSE(mParser.DataToStringVector(Value(L"num"), v));
    EXPECT_TRUE(mParser.mErrors.empty()) << "a define that is no list fails silently";
    // Only an undefined name raises an error; this is the first message this test has seen.
    EXPECT_FALSE(mParser.DataToStringVector(Value(L"nothing"), v));
    EXPECT_EQ(mParser.mErrors, (std::vector<std::wstring>{L"Unable to Dereference \"nothing\""}));
}

TEST_F(DescParserConversions, ListsAndNumbers)
{
    ListDataElement list;
    // A define holding a list is copied out whole, inner list included.
    EXPECT_TRUE(mParser.DataToList(Value(L"Nested"), list));
    EXPECT_EQ(DescParser::DataToDisplayString(&list), L"(1, (2))");
    ListDataElement other;
    // Names inside an inline list are resolved: list becomes (1, 2, 3) and 'z' loses its quotes.
    EXPECT_TRUE(mParser.DataToList(Value(L"(list 'z')"), other));
    EXPECT_EQ(DescParser::DataToDisplayString(&other), L"((1, 2, 3), z)");
    // Neither a define holding one number nor an undefined name gives a list.
    EXPECT_FALSE(mParser.DataToList(Value(L"num"), list));
    EXPECT_FALSE(mParser.DataToList(Value(L"missing"), list));

    std::vector<int> ints;
    // Each element passes through the strict integer rules and define lookup, so hex and num both
    // count.
    EXPECT_TRUE(mParser.DataToIntVector(Value(L"(12 0x0C -3 num)"), ints));
    EXPECT_EQ(ints, (std::vector<int>{12, 12, -3, 5}));
    // +5 is immediate (never looked up) but no integer; the values before
    // it stay.
    EXPECT_FALSE(mParser.DataToIntVector(Value(L"(1 +5 3)"), ints));
    EXPECT_EQ(ints, (std::vector<int>{1}));
    // A fraction and a value beyond 32 bits end the conversion with failure.
    EXPECT_FALSE(mParser.DataToIntVector(Value(L"(1 2.5)"), ints));
    EXPECT_FALSE(mParser.DataToIntVector(Value(L"(1 99999999999)"), ints));

    std::vector<double> numbers;
    // "2." and "-1" are accepted as numbers.
    EXPECT_TRUE(mParser.DataToDoubleVector(Value(L"(0.5 -1 2. 7)"), numbers));
    EXPECT_EQ(numbers, (std::vector<double>{0.5, -1, 2, 7}));
    // Exponents, a plus sign, a second dot and an empty quoted text are all refused.
    for (const wchar_t* text : {L"(1e3)", L"(+1)", L"(1.2.3)", L"('')"})
        EXPECT_FALSE(mParser.DataToDoubleVector(Value(text), numbers)) << Jorl::WStringToUtf8(text);
}

TEST(DataElements, CopiesAreDeep)
{
    Recorder parser;
    auto original = parser.Parse(L"1 (2 (3)) 'x'");
    // After the original's elements are cleared, the copy still shows the full tree, so nested
    // lists were copied and not shared.
    std::unique_ptr<DataElement> copy(original->Duplicate());
    original->mElements.clear();
    EXPECT_EQ(DescParser::DataToDisplayString(copy.get()), L"(1, (2, (3)), 'x')");

    ListDataElement assigned;
    assigned.Append(new SingleDataElement(L"old"));
    // Assign replaces the earlier "old" element and copies nested lists rather than sharing them,
    // as the pointer check at index 1 shows.
    assigned.Assign(static_cast<const ListDataElement&>(*copy));
    EXPECT_EQ(DescParser::DataToDisplayString(&assigned), L"(1, (2, (3)), 'x')");
    EXPECT_NE(assigned.At(1), static_cast<ListDataElement&>(*copy).At(1));
}

} // namespace
