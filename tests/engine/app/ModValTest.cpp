// Marked constants: the value parsers, which uses count as marked, the
// re-read of a source file with its comments and strings, its boxes, and a
// mark compiled into this test.
#include "TestApp.h"

#include "engine/platform/files/AtomicFile.h"
#include "engine/util/Folders.h"
#include "engine/util/StringUtil.h"

#include <gtest/gtest.h>

#include <filesystem>

// Last: it defines the macro M.
#include "engine/app/ModValMarks.h"

namespace Jorl {
namespace {

using namespace Platform;
using Testing::ScopedHomes;
using Testing::TestApp;

// clang-format off
constexpr int kTunedLine = __LINE__; int TunedValue() { return M(5); }
// clang-format on

TEST(ModValParseTest, ValuesOfEachKind)
{
    // Each case is the text that follows a mark's opening parenthesis. The value must end right at
    // ')', so "12 )" with a space fails. Hex takes 0x or 0X, but a minus sign before hex fails.
    // "4294967295" is accepted and gives the 32-bit pattern of -1.
    struct IntCase {
        const char* text;
        bool ok;
        int32_t value;
    } ints[] = {{"0x1F)", true, 31}, {"-7)", true, -7}, {"0XaB)", true, 171}, {"12 )", false, 0},
                {"-0x5)", false, 0}, {"2.5f)", false, 0}, {")", false, 0},     {"4294967295)", true, -1}};
    for (const IntCase& c : ints) {
        int32_t value = 0;
        EXPECT_EQ(ParseModValInt(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    // Doubles accept an 'f' suffix and a plain integer ("3" gives 3.0). They reject any other
    // suffix, such as 'g', and a lone dot.
    struct DoubleCase {
        const char* text;
        bool ok;
        double value;
    } doubles[] = {{"2.5f)", true, 2.5}, {"-0.25)", true, -0.25}, {"3)", true, 3.0}, {"1.5g)", false, 0}, {".)", false, 0}};
    for (const DoubleCase& c : doubles) {
        double value = 0;
        EXPECT_EQ(ParseModValDouble(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }
    struct StringCase {
        const char* text;
        bool ok;
        const char* value;
    } strings[] = {{"\"a\\tb\")", true, "a\tb"},   {"\"q\\\"\\\\\\n\" , x)", true, "q\"\\\n"},
                   {"\"bad\\x\")", false, ""},     {"\"open)", false, ""},
                   {" \"space first\")", false, ""}};
    for (const StringCase& c : strings) {
        std::string value;
        EXPECT_EQ(ParseModValString(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }

    // A tag is a path with "<sequence>,<line>" appended. On success SplitModValTag cuts the
    // numbers off, so "src/file.cpp12,40" leaves tag as "src/file.cpp" with 12 and 40. The
    // rejected cases lack either the numbers or the path before them.
    std::string tag = "src/file.cpp12,40";
    int sequence = 0;
    int line = 0;
    EXPECT_TRUE(SplitModValTag(tag, &sequence, &line));
    EXPECT_EQ(tag, "src/file.cpp");
    EXPECT_EQ(sequence, 12);
    EXPECT_EQ(line, 40);
    for (const char* bad : {"no numbers", "12,40", "file.cpp"}) {
        std::string text = bad;
        EXPECT_FALSE(SplitModValTag(text, nullptr, nullptr)) << bad;
    }
}

class ModValTest : public testing::Test {
protected:
    ModValTest()
    {
        // Registrations are global, so they are cleared before Init and again in the destructor;
        // otherwise uses from one test would still be registered in the next.
        ClearModValsForTesting();
        mApp.Init();
        mSource = mHomes.Path() + "/tuning.cpp";
    }
    ~ModValTest() override { ClearModValsForTesting(); }

    // A block for the use on `line`, registered as if the mark had run.
    ModValHolder* Use(int sequence, int line)
    {
        // The tag joins the source path, sequence and line in the form SplitModValTag takes apart.
        // mBlocks owns each block, while RegisterModVal returns the holder that a re-read fills
        // in.
        mBlocks.push_back(std::make_unique<ModValBlock>(mSource + std::to_string(sequence) + "," + std::to_string(line)));
        return RegisterModVal(mBlocks.back().get());
    }
    void WriteSource(const std::string& text, int64_t secondsFromNow)
    {
        ASSERT_TRUE(WriteFileAtomically(mSource, text));
        // The write time is set explicitly, seconds ahead of now, so each write is newer than the
        // last even when writes come faster than the file system's time resolution.
        std::filesystem::last_write_time(mSource, std::filesystem::file_time_type::clock::now() +
                                                      std::chrono::seconds(secondsFromNow));
    }
    std::vector<MessageBoxRecord> Boxes() { return mApp.Headless().MessageBoxTranscript(); }

    ScopedHomes mHomes;
    TestApp mApp;
    std::string mSource;
    std::vector<std::unique_ptr<ModValBlock>> mBlocks;
};

TEST_F(ModValTest, WithNoMarkUsedTheReReadWarnsThatNothingWasParsed)
{
    // With no use registered there is no file to parse, so the re-read returns false and shows one
    // warning box whose file list reads "none".
    EXPECT_FALSE(ReparseModVals());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, L"MODVAL WARNING!");
    EXPECT_EQ(Boxes()[0].text, L"WARNING: No file changes detected.  Files parsed: \r\n  none");
    EXPECT_EQ(Boxes()[0].flags & MB_ICONMASK, MB_ICONWARNING);
}

TEST_F(ModValTest, MarkedUsesTakeTheValuesWrittenInTheSource)
{
    // The sequence numbers match the source below only if marks in the line comment, in the block
    // comment, in the string literal and XM(5) are skipped. M2(...) and M3(...) count as marks.
    ModValHolder* hex = Use(1, 2);
    ModValHolder* two = Use(2, 3);
    ModValHolder* real = Use(3, 4);
    ModValHolder* text = Use(4, 5);
    ModValHolder* nested = Use(5, 8);
    ModValHolder* indented = Use(6, 9);
    ModValHolder* second = Use(7, 9);
    ModValHolder* continued = Use(8, 13);
    WriteSource("// M(100) in a comment is no use\n"
                "int a = M(0x1F);\n"
                "int b = M2(-7);\n"
                "float c = M(2.5f);\n"
                "const char* d = M(\"a\\tb\");\n"
                "int e = XM(5); /* M(1)\n"
                "   M(2) */ const char* s = \"M(3)\";\n"
                "int f = (M(5));\n"
                " M3(5) + M(6);\n"
                "M(5);\n"
                "const char* g = \"spans \\\n"
                "M(4) lines\";\n"
                "int h = M(-12); /*/ still a comment */\n",
                60);
    EXPECT_TRUE(ReparseModVals()) << (Boxes().empty() ? std::string() : WStringToUtf8(Boxes()[0].text));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(hex->mInt, 31);
    EXPECT_EQ(two->mInt, -7);
    EXPECT_DOUBLE_EQ(real->mDouble, 2.5);
    // A double mark leaves mInt at zero.
    EXPECT_EQ(real->mInt, 0);
    EXPECT_EQ(text->mString, "a\tb");
    EXPECT_EQ(nested->mInt, 5);
    EXPECT_EQ(indented->mInt, 5);
    EXPECT_EQ(second->mInt, 6);
    EXPECT_TRUE(continued->mValid);
    EXPECT_EQ(continued->mInt, -12);

    // Nothing changed since: a warning naming the file; the values stay.
    EXPECT_FALSE(ReparseModVals());
    // A second re-read with no newer write reports no change, now naming the parsed file, and
    // leaves the values as they were.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, L"WARNING: No file changes detected.  Files parsed: \r\n  " + Utf8ToWString(mSource));
    EXPECT_EQ(hex->mInt, 31);
}

TEST_F(ModValTest, BrokenSourcesAreReportedWithTheirLine)
{
    // One registered use makes the file a target. The cases are an unclosed string (reported on
    // its own line), an unclosed block comment (at the end of the file), a line comment continued
    // by a trailing backslash, and a mark whose argument parses as no value.
    Use(1, 2);
    struct Case {
        std::string source;
        std::string message;
    } cases[] = {
        {"int a;\nint b = M(1);\nconst char* s = \"open\n", "ERROR in %s on line 3: Error parsing quotes"},
        {"int a;\nint b = M(1);\n/* never closed\n\n", "ERROR in %s on line 4: Error parsing c comment"},
        {"int a;\nint b = M(1); // goes on \\\n", "ERROR in %s on line 2: Error parsing c++ comment"},
        {"int a;\nint b = M(x);\n", "ERROR in %s on line 2.  Parsing Error."},
    };
    // seconds rises by ten per case, so each source written is newer than the one before.
    int seconds = 100;
    for (const Case& c : cases) {
        WriteSource(c.source, seconds += 10);
        size_t before = Boxes().size();
        EXPECT_FALSE(ReparseModVals()) << c.source;
        ASSERT_EQ(Boxes().size(), before + 1) << c.source;
        std::string expected = c.message;
        expected.replace(expected.find("%s"), 2, mSource);
        EXPECT_EQ(Boxes().back().text, Utf8ToWString(expected));
        EXPECT_EQ(Boxes().back().caption, L"MODVAL ERROR");
    }
    // With the file gone, the re-read reports that it cannot open it, under a caption that ends in
    // '!', unlike the parse errors.
    std::filesystem::remove(mSource);
    EXPECT_FALSE(ReparseModVals());
    EXPECT_EQ(Boxes().back().text, Utf8ToWString("ERROR: Unable to open " + mSource + " for reparsing."));
    EXPECT_EQ(Boxes().back().caption, L"MODVAL ERROR!");
}

TEST_F(ModValTest, AMarkInTheProgramRegistersItsFileWhenFirstUsed)
{
    // The mark in TunedValue registers under __FILE__. The file is listed before TunedValue runs,
    // but it only needs a parse once the mark has been reached. One of its entries then records
    // kTunedLine as its line.
    std::string file = __FILE__;
    auto& files = GetModValFiles();
    ASSERT_TRUE(files.count(file));
    EXPECT_FALSE(files[file].mNeedsParse);
    EXPECT_EQ(TunedValue(), 5);
    EXPECT_TRUE(files[file].mNeedsParse);
    bool found = false;
    for (auto& [sequence, entry] : files[file].mEntries)
        found = found || entry.second == kTunedLine;
    EXPECT_TRUE(found);
}

} // namespace
} // namespace Jorl
