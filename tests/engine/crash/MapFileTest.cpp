// Map files: reading symbol and line-number lines, and naming the report's
// segment:offset addresses with them.
#include "engine/crash/MapFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace Jorl {
namespace {

// " ssss:oooooooo" then blanks up to index 21, the name, a blank and more.
std::string SymbolLine(const std::string& location, const std::string& name)
{
    std::string line = " " + location;
    // With a 13-character location such as "0001:00000400" the line is 14 characters long, so the
    // resize adds seven blanks and the name starts at index 21.
    line.resize(21, ' ');
    // The address and object after the name are not kept: the symbol test expects the stored name
    // to end at the blank that follows it.
    return line + name + "       00401400 f   game.obj";
}

// One 20-character line-number entry.
std::string Entry(int line, const std::string& location)
{
    std::string number = std::to_string(line);
    // The number is right-aligned in six columns. For example, 10 gives four blanks, "10", a blank
    // and the 13-character location, which is exactly 20 characters.
    std::string e = std::string(6 - number.size(), ' ') + number + " " + location;
    // This only pads when the location is shorter than 13 characters.
    e.resize(20, ' ');
    return e;
}

TEST(MapFileTest, ParseHexNumber)
{
    struct Case {
        const char* mText;
        bool mOk;
        uint32_t mValue;
    };
    const Case cases[] = {
        {"", true, 0}, {"0001", true, 1}, {"00000400", true, 0x400}, {"aBcD", true, 0xABCD},
        {"FFFFFFFF", true, 0xFFFFFFFF}, {"12 4", false, 0}, {"0x10", false, 0}, {"-1", false, 0}, {"g", false, 0},
    };
    for (const Case& c : cases) {
        // 99 shows whether a successful read overwrote the value. After a failed read the value is
        // not checked.
        uint32_t v = 99;
        EXPECT_EQ(ParseHexNumber(c.mText, v), c.mOk) << c.mText;
        if (c.mOk) {
            EXPECT_EQ(v, c.mValue) << c.mText;
        }
    }
}

TEST(MapFileTest, SymbolLinesName)
{
    MapFileTables tables;
    // The heading line and the blank line give no symbols. The "00x1" segment is not hex, so its
    // line is skipped, which leaves three symbols.
    std::string map = " Address         Publics by Value              Rva+Base       Lib:Object\r\n\r\n" +
                      SymbolLine("0001:00000400", "_ZN4Game6UpdateEv") + "\r\n" +
                      SymbolLine("0001:00000800", "?Draw@Game@@QAEXXZ") + "\r\n" +
                      SymbolLine("0002:00000010", "_gData") + "\r\n" +
                      SymbolLine("00x1:00000900", "skipped") + "\r\n";
    ParseMapFile(map, tables);
    ASSERT_EQ(tables.mSymbols.size(), 3u);
    // Symbols are keyed by segment and offset, and the stored name is the raw one, not the
    // readable one.
    EXPECT_EQ(tables.mSymbols.at({1, 0x400}), "_ZN4Game6UpdateEv");

    struct Case {
        const char* mIn;
        const char* mOut;
    };
    // Each address takes the nearest symbol at or below it in the same segment. For example,
    // 0x00FFFFFF - 0x800 = 0xFFF7FF. An exact hit gets no "+0x0".
    const Case cases[] = {
        // A readable name with the distance into the symbol.
        {"at 0001:00000410 x", "at Game::Update()+0x10 x"},
        {"0001:00000400", "Game::Update()"},
        // A name that is no C++ name stays as written.
        {"0001:00000804", "?Draw@Game@@QAEXXZ+0x4"},
        // Above the last symbol of its segment: that symbol.
        {"0001:00FFFFFF", "?Draw@Game@@QAEXXZ+0xFFF7FF"},
        // Below the first symbol of its segment, or an unknown segment.
        {"0001:00000100", "0001:00000100"},
        {"0003:00000500", "0003:00000500"},
        {"Logical Address: 0002:00000014\r\n", "Logical Address: _gData+0x4\r\n"},
    };
    for (const Case& c : cases) {
        std::string report = c.mIn;
        // The address is rewritten in place, and the text around it is kept.
        ApplyMapFile(report, tables);
        EXPECT_EQ(report, c.mOut);
    }
}

TEST(MapFileTest, LineNumberBlocks)
{
    MapFileTables tables;
    // Four entries make one 80-character line.
    std::string full = Entry(10, "0001:00000400") + Entry(12, "0001:00000408") + Entry(15, "0001:00000420") +
                       Entry(20, "0001:00000440");
    ASSERT_EQ(full.size(), 80u);
    // Three entries make a 60-character line.
    std::string three = Entry(30, "0001:00000500") + Entry(31, "0001:00000510") + Entry(32, "0001:00000520");
    // The source name is taken from between the parentheses of the block's heading.
    std::string map = SymbolLine("0001:00000400", "_Z4mainv") + "\n" +
                      "Line numbers for game.obj(c:\\src\\game.cpp) segment .text\n\n" + full + "\n" + three + "\n" +
                      "Line numbers for other.obj(c:\\src\\open.cpp segment .text\n\n" +
                      Entry(7, "0001:00000600") + Entry(8, "0001:00000604") + Entry(9, "0001:00000608") +
                      Entry(11, "0001:0000060C") + "\n";
    ParseMapFile(map, tables);
    EXPECT_EQ(tables.mLines.size(), 8u); // the 60-character line adds nothing
    // The eight entries come from the two 80-character lines, keyed by segment and offset with the
    // source file and line number.
    EXPECT_EQ(tables.mLines.at({1, 0x408}), std::make_pair(std::string("c:\\src\\game.cpp"), 12));
    // No closing parenthesis: the source name runs to the end of the line.
    EXPECT_EQ(tables.mLines.at({1, 0x600}).first, "c:\\src\\open.cpp segment .text");
    // The entry from the 60-character line is absent.
    EXPECT_EQ(tables.mLines.count({1, 0x500}), 0u);

    std::string report = "0001:0000040A\r\n";
    ApplyMapFile(report, tables);
    EXPECT_EQ(report, "main()+0xA\r\n    c:\\src\\game.cpp line 12 +0x2\r\n");
}

TEST(MapFileTest, OverlongLineEndsTheReading)
{
    MapFileTables tables;
    std::string map = SymbolLine("0001:00000400", "before") + "\n" + std::string(5000, 'x') + "\n" +
                      SymbolLine("0001:00000800", "after") + "\n";
    // The 5000-character line stops the reading, so "after" is never read.
    ParseMapFile(map, tables);
    ASSERT_EQ(tables.mSymbols.size(), 1u);
    EXPECT_EQ(tables.mSymbols.begin()->second, "before");
    std::string report = "0001:00000900";
    ApplyMapFile(report, tables);
    // 0x900 falls back to "before", which gives 0x900 - 0x400 = 0x500.
    EXPECT_EQ(report, "before+0x500");
}

TEST(MapFileTest, NameThatReadsAsAnAddressIsNotExpandedAgain)
{
    MapFileTables tables;
    ParseMapFile(SymbolLine("0001:00000400", "a0001:00000400") + "\n", tables);
    std::string report = "0001:00000400 end";
    ApplyMapFile(report, tables);
    // The scan goes on after the inserted name, so the address inside "a0001:00000400" is not
    // replaced a second time.
    EXPECT_EQ(report, "a0001:00000400 end");
}

TEST(MapFileTest, FirstMapFileOfTheCurrentFolder)
{
    char pattern[] = "/tmp/mapfile_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string dir = pattern;
    // b.map is written before a.map, so picking a.map cannot come from the order in which the
    // files were written.
    std::ofstream(dir + "/b.map") << SymbolLine("0001:00000400", "fromB") << "\n";
    std::ofstream(dir + "/a.map") << SymbolLine("0001:00000400", "fromA") << "\n";
    std::string before(4096, '\0');
    ASSERT_NE(getcwd(before.data(), before.size()), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    std::string report = "0001:00000400";
    AddMapFileLineNumbers(report);
    // The working folder is restored and the folder removed before the check, so a failure does
    // not leave later tests in the temporary folder.
    ASSERT_EQ(chdir(before.c_str()), 0);
    std::system(("rm -rf '" + dir + "'").c_str());
    EXPECT_EQ(report, "fromA");
}

} // namespace
} // namespace Jorl
