/*
 * Builds archives with BuildPak into a temporary folder, registers them with AddPakFile and checks
 * what PakInterface makes of them: how request names are normalised, which opens reach an archive
 * entry and which reach the disk, how entry reads behave at their edges, which archive wins a
 * shared name, and which damaged archives are refused. Every fixture open goes through Handle, a
 * unique_ptr whose deleter calls FClose on the interface that opened the file. The free Pak calls
 * are checked with and without the published gPakInterface, and one test reads a handle after its
 * interface is destroyed.
 */
#include "engine/pak/PakInterface.h"

#include "engine/platform/files/FileSystem.h"
#include "engine/util/StringUtil.h"
#include "tests/engine/pak/TestFiles.h"
#include "tools/mkpak/PakWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

struct Closer {
    // The interface must still be alive when the handle is reset; the fixture's handles are
    // locals, so they go before mPak.
    PakInterface* pak;
    void operator()(PakFile* f) const { pak->FClose(f); }
};
using Handle = std::unique_ptr<PakFile, Closer>;

// A temporary folder holding archives built from entries.
class PakFixture : public ::testing::Test {
protected:
    // EXPECT rather than ASSERT because the helper returns a value; a failed build is reported and
    // the path is still returned.
    std::string MakePak(const std::string& name, const std::vector<Jorl::PakEntry>& entries)
    {
        std::string bytes, error;
        EXPECT_TRUE(Jorl::BuildPak(entries, &bytes, &error)) << error;
        return MakeFile(name, bytes);
    }
    std::string MakeFile(const std::string& name, const std::string& bytes)
    {
        JorlTest::WriteFile(mDir / name, bytes);
        return mDir / name;
    }
    // Wraps FOpen's result, possibly null, so the file is closed through mPak when the handle
    // goes.
    Handle Open(const std::string& name, const char* mode = "rb") { return Handle(mPak.FOpen(name, mode), {&mPak}); }
    std::string ReadAll(PakFile* f)
    {
        std::string out;
        char buf[7]; // small on purpose: many reads
        size_t n;
        // FRead counts elements of size 1, so n is the number of bytes read; 0 ends the loop.
        while ((n = mPak.FRead(buf, 1, sizeof buf, f)) > 0)
            out.append(buf, n);
        return out;
    }

    // Declared before mPak, so the folder is removed only after the interface is destroyed.
    JorlTest::TempFolder mDir;
    PakInterface mPak; // not published: the process's own interface is
};

const std::string kSounds = "<sounds>\r\n</sounds>\r\n";

} // namespace

TEST(PakNormalizeName, Table)
{
    // The current folder lets one case show that a path inside it loses that prefix.
    const std::string cwd = Jorl::Platform::CurrentFolder();
    // Names become upper case with backslashes, repeated separators collapse and '..' removes the
    // folder before it, while a leading '..', a '.' and bytes above 0x7F stay as they are.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"data/sound/sounds.xml", "DATA\\SOUND\\SOUNDS.XML"},
        {"DATA\\SOUND\\SOUNDS.XML", "DATA\\SOUND\\SOUNDS.XML"},
        {"data//sound\\/sounds.xml", "DATA\\SOUND\\SOUNDS.XML"},
        {cwd + "/data/sound/sounds.xml", "DATA\\SOUND\\SOUNDS.XML"},
        {"data/sub/../x.xml", "DATA\\X.XML"},
        {"sub/../x.xml", "X.XML"},
        {"data/a/b/../../x.xml", "DATA\\X.XML"},
        {"../x.xml", "..\\X.XML"},
        {"data/./x.xml", "DATA\\.\\X.XML"},
        {"caf\xc3\xa9.png", "CAF\xc3\xa9.PNG"},
        {"/elsewhere/x", "\\ELSEWHERE\\X"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_TRUE(PakInterface::NormalizeName(c.in, &out)) << c.in;
        EXPECT_EQ(out, c.out) << c.in;
    }
    std::string out;
    // 259 characters normalise and 260 do not, so requests fail from 260 on.
    EXPECT_TRUE(PakInterface::NormalizeName(std::string(259, 'a'), &out));
    EXPECT_FALSE(PakInterface::NormalizeName(std::string(260, 'a'), &out));
}

TEST_F(PakFixture, NamesInAnyCaseAndSeparatorOpenTheEntry)
{
    ASSERT_TRUE(mPak.AddPakFile(MakePak("main.pak", {{"data\\sound\\sounds.xml", kSounds, 0}})));
    const std::string cwd = Jorl::Platform::CurrentFolder();
    for (const std::string& name : {"data/sound/sounds.xml"s, "DATA\\SOUND\\SOUNDS.XML"s, "data//sound/sounds.xml"s,
                                    cwd + "/data/sound/sounds.xml", "data/sound/x/../sounds.xml"s}) {
        // Each mode, upper-case RB included, opens the same entry.
        for (const char* mode : {"r", "rb", "rt", "RB"}) {
            Handle f = Open(name, mode);
            ASSERT_TRUE(f) << name << " " << mode;
            EXPECT_TRUE(f->IsEntry());
            EXPECT_EQ(ReadAll(f.get()), kSounds);
        }
    }
    // A name of 300 characters is past the 259 limit and opens nothing.
    EXPECT_FALSE(Open(std::string(300, 'x')));
}

TEST_F(PakFixture, WritingModesAndMissingNamesGoToDisk)
{
    // An entry stored under the temporary folder's own path, so that the
    // same name reaches the archive for reading and the disk otherwise.
    const std::string disk = MakeFile("w.txt", "on disk");
    std::string stored;
    // Storing the normalised disk path puts the same name in the archive and on the disk.
    ASSERT_TRUE(PakInterface::NormalizeName(disk, &stored));
    ASSERT_TRUE(mPak.AddPakFile(MakePak("main.pak", {{stored, "archived", 0}})));

    // Mode r reads the archive entry, while r+ and a below reach the disk file.
    Handle entry = Open(disk, "r");
    ASSERT_TRUE(entry);
    EXPECT_EQ(ReadAll(entry.get()), "archived");
    Handle update = Open(disk, "r+");
    ASSERT_TRUE(update);
    EXPECT_FALSE(update->IsEntry());
    EXPECT_EQ(ReadAll(update.get()), "on disk");
    Handle append = Open(disk, "a");
    ASSERT_TRUE(append);
    EXPECT_FALSE(append->IsEntry());
    // Neither the archive nor the disk holds this name, so nothing opens.
    EXPECT_FALSE(Open(mDir / "missing.txt"));
    EXPECT_FALSE(Open(disk, "x")); // not a mode
}

TEST_F(PakFixture, EntryReads)
{
    ASSERT_TRUE(mPak.AddPakFile(MakePak("main.pak", {{"first", "xyz", 0}, {"crlf.txt", "a\r\nb", 0},
                                                    {"wide.txt", "A\0\r\0B\0\xFF"s, 0}, {"lines.txt", "one\r\ntwo", 0}})));

    // FRead delivers carriage returns as stored; FGetC skips them.
    Handle f = Open("crlf.txt", "r");
    char buf[8] = {};
    // Asks for 8 bytes and gets the 4 the entry holds.
    EXPECT_EQ(mPak.FRead(buf, 1, 8, f.get()), 4u);
    EXPECT_EQ(std::string(buf, 4), "a\r\nb");
    EXPECT_TRUE(mPak.FEof(f.get()));
    // Origin 0 counts from the start, 1 from the current position and 2 from the end; a seek that
    // is carried out returns 0.
    EXPECT_EQ(mPak.FSeek(f.get(), 0, 0), 0);
    std::vector<int> got;
    for (int i = 0; i < 4; ++i)
        got.push_back(mPak.FGetC(f.get()));
    // FGetC skips the carriage return, so the four calls give a, the line feed, b and then -1 past
    // the end.
    EXPECT_EQ(got, (std::vector<int>{'a', '\n', 'b', -1}));

    // Seeks clamp to the entry; UnGetC never goes below 0.
    EXPECT_EQ(mPak.FSeek(f.get(), 0, 2), 0);
    EXPECT_EQ(mPak.FTell(f.get()), 4);
    // Ten back from position 4 stops at 0.
    EXPECT_EQ(mPak.FSeek(f.get(), -10, 1), 0);
    EXPECT_EQ(mPak.FTell(f.get()), 0);
    EXPECT_EQ(mPak.FSeek(f.get(), 99, 0), 0);
    EXPECT_EQ(mPak.FTell(f.get()), 4);
    EXPECT_EQ(mPak.FSeek(f.get(), 1, 7), 0); // unknown origin: unchanged
    EXPECT_EQ(mPak.FTell(f.get()), 4);
    EXPECT_EQ(mPak.FSeek(f.get(), 0, 0), 0);
    // At position 0 UnGetC still returns the character, but the position stays 0.
    EXPECT_EQ(mPak.UnGetC('q', f.get()), 'q');
    EXPECT_EQ(mPak.FTell(f.get()), 0);
    EXPECT_EQ(mPak.FGetC(f.get()), 'a');
    // After one FGetC, UnGetC steps back so the same byte is read again.
    EXPECT_EQ(mPak.UnGetC('a', f.get()), 'a');
    EXPECT_EQ(mPak.FGetC(f.get()), 'a');

    // Whole elements only; a partial element is consumed.
    EXPECT_EQ(mPak.FSeek(f.get(), 0, 0), 0);
    // Size 3 and count 2 over 4 bytes: one whole element, and position 4 because the partial one
    // is consumed.
    EXPECT_EQ(mPak.FRead(buf, 3, 2, f.get()), 1u);
    EXPECT_EQ(mPak.FTell(f.get()), 4);
    EXPECT_EQ(mPak.FRead(buf, 0, 2, f.get()), 0u);
    EXPECT_EQ(mPak.FSeek(f.get(), 0, 0), 0);
    // SIZE_MAX times 2 overflows; the read returns no element and still moves to the end.
    EXPECT_EQ(mPak.FRead(buf, SIZE_MAX, 2, f.get()), 0u); // an overflowing request reads what is there
    EXPECT_EQ(mPak.FTell(f.get()), 4);

    // FGetWC: two bytes low first, skipping 13, 0xFFFF when under two remain.
    Handle w = Open("wide.txt");
    // The pair 13, 0 between A and B is skipped, and only the single 0xFF byte is left for the
    // third call.
    EXPECT_EQ(mPak.FGetWC(w.get()), 'A');
    EXPECT_EQ(mPak.FGetWC(w.get()), 'B');
    EXPECT_EQ(mPak.FGetWC(w.get()), 0xFFFF);

    // FGetS drops carriage returns and keeps the line feed.
    Handle l = Open("lines.txt");
    char line[16];
    ASSERT_NE(mPak.FGetS(line, sizeof line, l.get()), nullptr);
    EXPECT_STREQ(line, "one\n");
    // A buffer of 3 holds two characters and the terminator, leaving 'o' for the next call.
    ASSERT_NE(mPak.FGetS(line, 3, l.get()), nullptr);
    EXPECT_STREQ(line, "tw");
    ASSERT_NE(mPak.FGetS(line, sizeof line, l.get()), nullptr);
    EXPECT_STREQ(line, "o");
    // At the end of the entry FGetS returns null.
    EXPECT_EQ(mPak.FGetS(line, sizeof line, l.get()), nullptr);

    // The first entry's data starts right after the directory.
    EXPECT_EQ(ReadAll(Open("first").get()), "xyz");
}

TEST_F(PakFixture, LaterArchiveWinsAndTheArchiveItselfIsReadable)
{
    ASSERT_TRUE(mPak.AddPakFile(MakePak("one.pak", {{"same.txt", "one", 0}, {"only1.txt", "1", 0}})));
    ASSERT_TRUE(mPak.AddPakFile(MakePak("two.pak", {{"SAME.TXT", "two", 0}})));
    // The later archive answers for same.txt, while only1.txt still comes from the first.
    EXPECT_EQ(ReadAll(Open("same.txt").get()), "two");
    EXPECT_EQ(ReadAll(Open("only1.txt").get()), "1");
    const auto& dir = mPak.GetDirectory();
    // The stored name is the later archive's own spelling.
    EXPECT_EQ(dir.at("SAME.TXT").mStoredName, "SAME.TXT");
    // The archive is registered under its own path, keyed as requests are:
    // every spelling of that path opens the record, never the disk file.
    std::string key;
    // The archive's path normalises to the same key a request for it would use.
    ASSERT_TRUE(PakInterface::NormalizeName(mDir / "two.pak", &key));
    EXPECT_EQ(key.find('/'), std::string::npos);
    // The record spans the whole archive file.
    EXPECT_EQ(dir.at(key).mSize, int64_t(JorlTest::ReadFile(mDir / "two.pak").size()));
    // Plain, upper-case and doubled-slash spellings all open the record.
    for (const std::string& name : {mDir / "two.pak", mDir / "TWO.PAK", mDir.Path() + "//two.pak"}) {
        SCOPED_TRACE(name);
        auto file = Open(name);
        ASSERT_TRUE(file);
        EXPECT_TRUE(file->IsEntry());
        EXPECT_EQ(ReadAll(file.get()), JorlTest::ReadFile(mDir / "two.pak"));
    }
}

TEST_F(PakFixture, StoredForwardSlashIsNeverFound)
{
    // Lookups normalise the request to backslashes, so an entry stored with '/' matches neither
    // spelling.
    ASSERT_TRUE(mPak.AddPakFile(MakePak("main.pak", {{"data/x.txt", "x", 0}})));
    EXPECT_FALSE(Open("data/x.txt"));
    EXPECT_FALSE(Open("data\\x.txt"));
}

TEST_F(PakFixture, EmptyDirectoryStartsDataAtNine)
{
    // Four signature bytes, four zero version bytes and the closing byte: no entries, and data
    // from offset 9.
    ASSERT_TRUE(mPak.AddPakFile(MakeFile("empty.pak", "\xC0\x4A\xC0\xBA\0\0\0\0\x80"s)));
    EXPECT_EQ(mPak.GetDirectory().size(), 1u); // the archive itself
    // An entry appended by hand after a one-entry directory.
    std::string bytes = "\xC0\x4A\xC0\xBA\0\0\0\0"s + "\0\x01q"s + "\x02\0\0\0"s + std::string(8, '\0') + "\x80" + "hi";
    // Start 24 counts the 8 header bytes, the 15-byte record for q with its size of 2, and the
    // closing byte.
    ASSERT_TRUE(mPak.AddPakFile(MakeFile("one.pak", bytes)));
    EXPECT_EQ(ReadAll(Open("q").get()), "hi");
    EXPECT_EQ(mPak.GetDirectory().at("Q").mStart, 9 + 3 + 12);
}

TEST_F(PakFixture, DamagedArchivesAreRefusedWhole)
{
    std::string good;
    std::string error;
    ASSERT_TRUE(Jorl::BuildPak({{"a.txt", "alpha", 0}, {"b.txt", "beta", 0}}, &good, &error));
    // The last 9 bytes are the entries' data, so directoryEnd is the offset just past the
    // directory.
    const size_t directoryEnd = good.size() - 9; // data: "alpha" "beta"

    std::string bigSize = good;
    // 8 header bytes, the 2 record bytes before the name and the 5-byte name bring index 15 to the
    // first byte of a.txt's size.
    bigSize[8 + 2 + 5] = '\xFF'; // a.txt's size becomes 0xFF + ...
    // Drops the closing byte, leaving the directory without its end.
    std::string noEnd = good.substr(0, directoryEnd - 1);
    const struct {
        const char* name;
        std::string bytes;
        const char* error; // null: refused without a text
    } cases[] = {
        {"wrong signature", "\xC1\x4A\xC0\xBA\0\0\0\0\x80"s, "Invalid File or Invalid Password."},
        {"version 1", "\xC0\x4A\xC0\xBA\x01\0\0\0\x80"s, "Invalid Version or Invalid Password."},
        {"shorter than a signature", "\xC0\x4A"s, "Invalid File or Invalid Password."},
        {"no version", "\xC0\x4A\xC0\xBA"s, "Invalid Version or Invalid Password."},
        {"data cut short", good.substr(0, good.size() - 1), "Damaged Archive Directory."},
        {"directory cut in a record", good.substr(0, 8 + 2 + 3), "Damaged Archive Directory."},
        {"directory without its end", noEnd, "Damaged Archive Directory."},
        {"size past the end", bigSize, "Damaged Archive Directory."},
        {"empty file", "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh interface for each case, so a refusal must leave its directory empty, the
        // archive's own record included.
        PakInterface pak;
        std::string path = MakeFile("bad.pak", c.bytes);
        EXPECT_FALSE(pak.AddPakFile(path));
        // An empty file is refused with an empty error text.
        EXPECT_EQ(pak.GetErrorText(), c.error ? c.error : "");
        EXPECT_TRUE(pak.GetDirectory().empty());
    }
    PakInterface pak;
    EXPECT_FALSE(pak.AddPakFile(mDir / "missing.pak"));
    // A missing file and a folder are refused too.
    EXPECT_FALSE(pak.AddPakFile(mDir.Path())); // a folder

    // Sizes that add up past 4 GiB do not wrap.
    std::string wrap = "\xC0\x4A\xC0\xBA\0\0\0\0"s;
    for (int i = 0; i < 2; ++i)
        wrap += "\0\x01"s + char('a' + i) + "\xFF\xFF\xFF\xFF"s + std::string(8, '\0');
    wrap += "\x80"s + std::string(16, 'z');
    // Two sizes of 0xFFFFFFFF with only 16 bytes of data after the end must be refused.
    EXPECT_FALSE(pak.AddPakFile(MakeFile("wrap.pak", wrap)));
    EXPECT_EQ(pak.GetErrorText(), "Damaged Archive Directory.");
}

TEST_F(PakFixture, SearchListsArchiveEntriesThenDiskFiles)
{
    ASSERT_TRUE(mPak.AddPakFile(MakePak("main.pak", {{"pics\\a.png", "1", 116444736000000000ull},
                                                    {"pics\\sub\\b.png", "22", 0},
                                                    {"pics\\c.jpg", "3", 0}})));
    MakeFile("disk/d.PNG", "4444");
    MakeFile("disk/e.txt", "5");

    std::vector<std::string> names;
    PakFindData data;
    // The pattern matches a.png and the b.png one folder deeper, but not c.jpg; names come back as
    // leaf names.
    PakFindInfo* search = mPak.FindFirstFile("pics\\*.png", &data);
    ASSERT_NE(search, nullptr);
    do
        names.push_back(data.mFileName + ":" + std::to_string(data.mFileSizeLow));
    while (mPak.FindNextFile(search, &data));
    EXPECT_TRUE(mPak.FindClose(search));
    EXPECT_EQ(names, (std::vector<std::string>{"a.png:1", "b.png:2"}));

    // Without '*' only the disk is searched; names match in any case.
    search = mPak.FindFirstFile(mDir / "disk/D.png", &data);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(data.mFileName, "d.PNG");
    EXPECT_EQ(data.mFileSizeLow, 4u);
    EXPECT_FALSE(mPak.FindNextFile(search, &data));
    mPak.FindClose(search);

    // No match gives null rather than a search.
    EXPECT_EQ(mPak.FindFirstFile(mDir / "disk/*.bmp", &data), nullptr);
}

// The free calls, through the interface the process publishes and without
// one.
TEST(PakFreeCalls, ArchiveAndDiskThroughTheGlobalInterface)
{
    // The process must already publish an interface when this test starts.
    ASSERT_NE(gPakInterface, nullptr);
    ASSERT_EQ(GetPakInterface(), gPakInterface);
    JorlTest::TempFolder dir;
    std::string bytes, error;
    ASSERT_TRUE(Jorl::BuildPak({{"freecalls\\t.txt", "ab\r\ncd", 0}}, &bytes, &error));
    JorlTest::WriteFile(dir / "g.pak", bytes);
    ASSERT_TRUE(gPakInterface->AddPakFile(dir / "g.pak"));
    JorlTest::WriteFile(dir / "disk.txt", "ab\r\ncd\r");

    for (const bool published : {true, false}) {
        SCOPED_TRACE(published ? "published" : "no interface");
        if (!published) {
            // The published interface is deleted and cleared, so the free calls must work without
            // one.
            delete gPakInterface;
            gPakInterface = nullptr;
            ASSERT_EQ(GetPakInterface(), nullptr);
        }
        // Text mode on disk drops CR before LF in every read.
        PakFile* f = PakFOpen(dir / "disk.txt", "r");
        ASSERT_NE(f, nullptr);
        char buf[16] = {};
        EXPECT_EQ(PakFRead(buf, 1, sizeof buf, f), 6u);
        // The lone trailing CR has no LF after it, so it is kept.
        EXPECT_EQ(std::string(buf, 6), "ab\ncd\r");
        EXPECT_NE(PakFEof(f), 0);
        EXPECT_EQ(PakFSeek(f, 0, 0), 0);
        EXPECT_EQ(PakFGetC(f), 'a');
        EXPECT_EQ(PakFTell(f), 1);
        EXPECT_EQ(PakUnGetC('a', f), 'a');
        // After UnGetC the pair a, b is read as one unit, low byte first.
        EXPECT_EQ(PakFGetWC(f), 'a' | 'b' << 8); // untranslated pairs
        EXPECT_EQ(PakFGetC(f), '\n');
        // The position counts raw file bytes: a, b, CR and LF make 4.
        EXPECT_EQ(PakFTell(f), 4);
        char line[16];
        EXPECT_STREQ(PakFGetS(line, sizeof line, f), "cd\r");
        EXPECT_EQ(PakFGetS(line, sizeof line, f), nullptr);
        EXPECT_EQ(PakFClose(f), 0);

        // Binary mode delivers every byte.
        f = PakFOpen(dir / "disk.txt", "rb");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(PakFRead(buf, 1, sizeof buf, f), 7u);
        EXPECT_EQ(PakFSeek(f, 0, 2), 0);
        EXPECT_EQ(PakFTell(f), 7);
        EXPECT_EQ(PakFClose(f), 0);

        // A slash and mixed case still reach the archive entry, but only while an interface is
        // published.
        f = PakFOpen("FreeCalls/T.TXT", "r");
        if (published) {
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(PakFRead(buf, 1, sizeof buf, f), 6u);
            EXPECT_EQ(std::string(buf, 6), "ab\r\ncd");
            PakFClose(f);
        } else {
            EXPECT_EQ(f, nullptr);
        }

        // Null handles report the end instead of crashing.
        EXPECT_EQ(PakFRead(buf, 1, 1, nullptr), 0u);
        EXPECT_EQ(PakFGetC(nullptr), -1);
        EXPECT_EQ(PakFGetWC(nullptr), 0xFFFF);
        EXPECT_NE(PakFEof(nullptr), 0);
        EXPECT_EQ(PakFClose(nullptr), -1);
        EXPECT_EQ(PakFOpen(dir.Path(), "r"), nullptr); // a folder
    }
    // A new interface is published again for any later tests.
    gPakInterface = new PakInterface;
    EXPECT_EQ(GetPakInterface(), gPakInterface);
}

// A handle stays readable when the interface that opened it is gone.
TEST_F(PakFixture, OpenHandleOutlivesItsInterface)
{
    // The handle is read through its own Read and freed with delete, since the interface that
    // opened it is gone.
    auto pak = std::make_unique<PakInterface>();
    ASSERT_TRUE(pak->AddPakFile(MakePak("keep.pak", {{"k.txt", "kept", 0}})));
    PakFile* f = pak->FOpen("k.txt", "rb");
    ASSERT_NE(f, nullptr);
    pak.reset();
    char buf[8];
    ASSERT_EQ(f->Read(buf, 1, sizeof buf), 4u);
    EXPECT_EQ(std::string(buf, 4), "kept");
    delete f;
}
