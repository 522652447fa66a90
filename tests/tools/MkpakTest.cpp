// The mkpak tool end to end: pack a folder, read it back through the
// archive-aware file calls.
#include "engine/pak/PakInterface.h"
#include "tests/engine/pak/TestFiles.h"
#include "tests/tools/RunTool.h"
#include "tools/mkpak/PakWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Runs the built mkpak with its output discarded and returns its exit status.
int RunMkpak(const std::string& args) { return ToolTest::RunTool(MKPAK_PATH, args); }

// Reads a whole file through the global archive calls by its name, or returns "<missing>" when
// PakFOpen finds nothing.
std::string ReadThroughPak(const std::string& name)
{
    PakFile* f = PakFOpen(name, "rb");
    if (!f)
        return "<missing>";
    std::string out;
    // A five-byte buffer makes each file take several reads, so both full reads and a short last
    // read are exercised. The 1013-byte binary takes 203 reads, the last of them 3 bytes.
    char buf[5];
    size_t n;
    while ((n = PakFRead(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    PakFClose(f);
    return out;
}

} // namespace

TEST(Mkpak, PackedFolderReadsBackThroughEveryCall)
{
    JorlTest::TempFolder dir;
    // Holds NUL bytes, carriage returns and bytes above 0x7F, so any translation on the way
    // through would change the result.
    const std::string binary = "\x89PNG\r\n\x1a\n\0\0\r\r\n"s + std::string(1000, '\xAB');
    JorlTest::WriteFile(dir / "base/mkpaktest/sound/sounds.xml", "<sounds>\r\n</sounds>\r\n");
    JorlTest::WriteFile(dir / "base/mkpaktest/Images/Pic.PNG", binary);
    JorlTest::WriteFile(dir / "base/mkpaktest/empty.txt", "");
    JorlTest::WriteFile(dir / "base/outside.txt", "not packed");
    // One billion seconds after the Unix epoch, given to empty.txt so its stored time can be
    // checked exactly.
    const auto when = std::chrono::sys_seconds(std::chrono::seconds(1'000'000'000));
    fs::last_write_time(dir / "base/mkpaktest/empty.txt", std::chrono::file_clock::from_sys(when));

    // The arguments are the archive to write, the base folder, and the folder under it to pack;
    // outside.txt lies in base but outside mkpaktest.
    ASSERT_EQ(RunMkpak(dir / "out.pak" + " " + dir / "base" + " mkpaktest"), 0);

    PakInterface local;
    ASSERT_TRUE(local.AddPakFile(dir / "out.pak"));
    const auto& entries = local.GetDirectory();
    EXPECT_EQ(entries.size(), 4u); // three files and the archive itself
    // Directory keys are upper case with backslashes, while the stored name keeps the file's own
    // case.
    EXPECT_EQ(entries.at("MKPAKTEST\\IMAGES\\PIC.PNG").mStoredName, "mkpaktest\\Images\\Pic.PNG");
    // Stored times are 100-nanosecond ticks since 1601: the Unix seconds plus the 11644473600
    // seconds between the two epochs, times 10^7, which here gives 126444736000000000.
    EXPECT_EQ(entries.at("MKPAKTEST\\EMPTY.TXT").mFileTime, (1'000'000'000ull + 11644473600ull) * 10'000'000ull);

    // The free Pak calls below go through gPakInterface, so the archive is added there as well.
    ASSERT_TRUE(gPakInterface->AddPakFile(dir / "out.pak"));
    // Lookup ignores case and accepts forward slashes as well as backslashes.
    EXPECT_EQ(ReadThroughPak("mkpaktest/images/pic.png"), binary);
    EXPECT_EQ(ReadThroughPak("MKPAKTEST\\SOUND\\SOUNDS.XML"), "<sounds>\r\n</sounds>\r\n");
    EXPECT_EQ(ReadThroughPak("mkpaktest/empty.txt"), "");
    EXPECT_EQ(ReadThroughPak("outside.txt"), "<missing>");

    // The doubled slash and the ".." resolve to the same entry, and "r" opens the file in text
    // mode.
    PakFile* f = PakFOpen("mkpaktest//sound/../sound/sounds.xml", "r");
    ASSERT_NE(f, nullptr);
    // Whence follows fseek: 2 is the end, 1 the current place and 0 the start. The file is 21
    // bytes: "<sounds>" and "</sounds>", each followed by CR LF.
    EXPECT_EQ(PakFSeek(f, 0, 2), 0);
    EXPECT_EQ(PakFTell(f), 21);
    EXPECT_NE(PakFEof(f), 0);
    // Three back from 21 is offset 18, the final '>'; the CR is at 19 and the LF at 20.
    EXPECT_EQ(PakFSeek(f, -3, 1), 0);
    EXPECT_EQ(PakFGetC(f), '>');
    EXPECT_EQ(PakFGetC(f), '\n'); // the carriage return is skipped
    EXPECT_EQ(PakFGetC(f), -1);
    // Pushing back the LF moves the position back to 20.
    EXPECT_EQ(PakUnGetC('\n', f), '\n');
    EXPECT_EQ(PakFTell(f), 20);
    EXPECT_EQ(PakFSeek(f, 0, 0), 0);
    // Reads two bytes, the first taken as the low byte.
    EXPECT_EQ(PakFGetWC(f), '<' | 's' << 8);
    char line[32];
    // Text mode drops the CR, so each line ends with a lone LF.
    EXPECT_STREQ(PakFGetS(line, sizeof line, f), "ounds>\n");
    EXPECT_STREQ(PakFGetS(line, sizeof line, f), "</sounds>\n");
    EXPECT_EQ(PakFGetS(line, sizeof line, f), nullptr);
    EXPECT_EQ(PakFClose(f), 0);
}

// With a fixed time, packing the same files gives the same archive even
// after they were touched; excluded files and folders stay out, and only
// they (not a name that merely begins alike).
TEST(Mkpak, AFixedTimeGivesTheSameArchiveAndExcludedPathsStayOut)
{
    JorlTest::TempFolder dir;
    JorlTest::WriteFile(dir / "base/data/locbase.xml", "<Root/>");
    JorlTest::WriteFile(dir / "base/data/locbase.xml.bak", "kept");
    JorlTest::WriteFile(dir / "base/data/music/a.ogg", "song");
    JorlTest::WriteFile(dir / "base/data/musical.txt", "kept");
    JorlTest::WriteFile(dir / "base/data/L01.xml", "<level/>");
    // Excludes a file and a folder, each given relative to the base folder, then names the
    // archive, the base folder and data as the folder to pack.
    auto args = [&](const char* archive) {
        return " --exclude=data/locbase.xml --exclude=data/music " + dir / archive + " " + dir / "base data";
    };
    // With --time, every file's stored time is the given number of seconds instead of its own
    // modification time.
    ASSERT_EQ(RunMkpak("--time=1000000000" + args("one.pak")), 0);
    // Touching a file between the two runs must not change the archive's bytes.
    fs::last_write_time(dir / "base/data/L01.xml", fs::file_time_type::clock::now() - std::chrono::hours(5));
    ASSERT_EQ(RunMkpak("--time=1000000000" + args("two.pak")), 0);
    EXPECT_EQ(JorlTest::ReadFile(dir / "one.pak"), JorlTest::ReadFile(dir / "two.pak"));

    PakInterface local;
    ASSERT_TRUE(local.AddPakFile(dir / "one.pak"));
    std::vector<std::string> names;
    for (const auto& [key, entry] : local.GetDirectory())
        if (entry.mStoredName.rfind("data", 0) == 0) // not the archive's own entry
            names.push_back(entry.mStoredName);
    std::sort(names.begin(), names.end());
    // Exclusions match whole names only: locbase.xml.bak and musical.txt stay, while locbase.xml
    // and everything under music are left out.
    EXPECT_EQ(names, (std::vector<std::string>{"data\\L01.xml", "data\\locbase.xml.bak", "data\\musical.txt"}));
    EXPECT_EQ(local.GetDirectory().at("DATA\\L01.XML").mFileTime, (1'000'000'000ull + 11644473600ull) * 10'000'000ull);
    // A time that is not a number and an unknown option both exit with status 2.
    EXPECT_EQ(RunMkpak("--time=soon" + args("x.pak")), 2);
    EXPECT_EQ(RunMkpak("--shout" + args("x.pak")), 2);
}

// The build links the sample data's files into the program's folder: each
// is packed under the link's own name, and an excluded link stays out.
TEST(Mkpak, LinkedFilesArePackedUnderTheirOwnNames)
{
    JorlTest::TempFolder dir;
    JorlTest::WriteFile(dir / "source/L01.xml", "<level/>");
    JorlTest::WriteFile(dir / "source/locbase.xml", "<Root/>");
    fs::create_directories(dir / "base/data");
    // Each link carries a name under base/data, while its target lies in source.
    fs::create_symlink(dir / "source/L01.xml", dir / "base/data/L01.xml");
    fs::create_symlink(dir / "source/locbase.xml", dir / "base/data/locbase.xml");
    ASSERT_EQ(RunMkpak("--exclude=data/locbase.xml " + dir / "linked.pak" + " " + dir / "base data"), 0);
    PakInterface local;
    ASSERT_TRUE(local.AddPakFile(dir / "linked.pak"));
    std::vector<std::string> names;
    for (const auto& [key, entry] : local.GetDirectory())
        if (entry.mStoredName.find(".xml") != std::string::npos)
            names.push_back(entry.mStoredName);
    // Only the link's name appears, never the target's, and the excluded link is absent.
    EXPECT_EQ(names, (std::vector<std::string>{"data\\L01.xml"}));
}

TEST(Mkpak, RefusesWhatTheFormatCannotHold)
{
    JorlTest::TempFolder dir;
    // Running with no arguments exits with 2; a folder that does not exist exits with 1 and leaves
    // no archive behind.
    EXPECT_EQ(RunMkpak(""), 2);
    EXPECT_EQ(RunMkpak(dir / "x.pak" + " " + dir / "nothing"), 1);
    EXPECT_FALSE(fs::exists(dir / "x.pak"));

    // BuildPak is also called directly on entry lists, each entry led by its name, to check the
    // names the format refuses. Names that differ only in case are refused, because lookups ignore
    // case.
    const struct {
        const char* name;
        std::vector<Jorl::PakEntry> entries;
    } cases[] = {
        {"empty name", {{"", "x", 0}}},
        {"name over 255 bytes", {{std::string(256, 'n'), "x", 0}}},
        {"names differing in case only", {{"a\\b.txt", "1", 0}, {"A\\B.TXT", "2", 0}}},
    };
    for (const auto& c : cases) {
        std::string archive, error;
        EXPECT_FALSE(Jorl::BuildPak(c.entries, &archive, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    std::string archive, error;
    // A name of exactly 255 bytes is accepted, one byte under the refused case.
    EXPECT_TRUE(Jorl::BuildPak({{std::string(255, 'n'), "x", 0}}, &archive, &error));
    // An empty list is allowed, and the exact bytes of the archive it produces are pinned.
    EXPECT_TRUE(Jorl::BuildPak({}, &archive, &error));
    EXPECT_EQ(archive, "\xC0\x4A\xC0\xBA\0\0\0\0\x80"s);
}
