// Data paths, atomic writes and the clocks of the platform layer.
#include "engine/platform/files/AtomicFile.h"
#include "engine/platform/files/DiskFile.h"
#include "engine/platform/files/FileMove.h"
#include "engine/platform/files/FileSystem.h"
#include "engine/platform/system/Time.h"

#include "tests/engine/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <cstdio>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace Jorl::Platform {
namespace {

using Testing::ReadWholeFile;
using Testing::TempFolder;
using Testing::WriteWholeFile;

TEST(DataPaths, BackslashesAndCaseAreResolved)
{
    TempFolder t;
    ASSERT_TRUE(MakeFolderTree(t / "data/Images/Scenes"));
    WriteWholeFile(t / "data/Images/Scenes/Garden.PNG", "png");
    WriteWholeFile(t / "data/locbase.xml", "xml");
    struct {
        std::string in;
        std::string out;
    } rows[] = {
        {t.Path() + "\\data\\locbase.xml", t / "data/locbase.xml"},
        {t.Path() + "\\DATA\\images\\scenes\\garden.png", t / "data/Images/Scenes/Garden.PNG"},
        {t.Path() + "/Data/Images/", t / "data/Images/"},
        // Nothing matches: the native form, unchanged in case.
        {t.Path() + "\\data\\Missing\\x.png", t / "data/Missing/x.png"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ResolveDataPath(r.in), r.out) << r.in;

    // A name missing from a folder found as written is told apart: there is
    // nothing to read (the common miss: a picture looked for under several
    // names). A folder not found as written gives no such word.
    struct {
        std::string in;
        std::string out;
        bool missing;
    } misses[] = {
        {t / "data/locbase.xml", t / "data/locbase.xml", false},
        {t / "data/Images/Scenes/garden.png", t / "data/Images/Scenes/Garden.PNG", false},
        {t / "data/Images/Scenes/_garden.png", t / "data/Images/Scenes/_garden.png", true},
        {t / "data/images/scenes/_garden.png", t / "data/images/scenes/_garden.png", false},
        {t / "data/Images/Scenes/", t / "data/Images/Scenes/", false},
    };
    for (const auto& m : misses) {
        bool missing = !m.missing;
        EXPECT_EQ(ResolveDataPath(m.in, &missing), m.out) << m.in;
        EXPECT_EQ(missing, m.missing) << m.in;
    }
    DiskFile file;
    EXPECT_FALSE(file.Open(t / "data/Images/Scenes/_garden.png", "rb"));
    EXPECT_TRUE(file.Open(t / "data/Images/Scenes/GARDEN.png", "rb"));
    file.Close();
    // Writing makes what reading found missing.
    ASSERT_TRUE(file.Open(t / "data/Images/Scenes/_garden.png", "wb"));
    file.Close();
    EXPECT_TRUE(file.Open(t / "data/Images/Scenes/_garden.png", "rb"));
    file.Close();

    EXPECT_EQ(ReadWholeFile(ResolveDataPath(t.Path() + "\\DATA\\IMAGES\\SCENES\\GARDEN.png")), "png");
    EXPECT_EQ(NativePath("a\\b/c"), "a/b/c");

    // Relative names resolve from the current folder.
    std::string before = CurrentFolder();
    ASSERT_TRUE(ChangeFolder(t.Path()));
    EXPECT_EQ(ResolveDataPath("DATA\\LOCBASE.XML"), "data/locbase.xml");
    ASSERT_TRUE(ChangeFolder(before));
}

// The case-blind lookups keep a settled folder's listing; a file added,
// renamed or removed afterwards is seen at once.
TEST(DataPaths, AFolderThatChangesIsReadAgain)
{
    TempFolder t;
    ASSERT_TRUE(MakeFolderTree(t / "pictures"));
    WriteWholeFile(t / "pictures/Old.png", "old");
    // Only a folder unchanged for two seconds has its listing kept.
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    EXPECT_EQ(ResolveDataPath(t / "PICTURES/OLD.PNG"), t / "pictures/Old.png");
    EXPECT_EQ(ResolveDataPath(t / "pictures/NEW.PNG"), t / "pictures/NEW.PNG") << "not there yet";
    WriteWholeFile(t / "pictures/New.png", "new");
    EXPECT_EQ(ResolveDataPath(t / "pictures/NEW.PNG"), t / "pictures/New.png");
    ASSERT_EQ(std::rename((t / "pictures/Old.png").c_str(), (t / "pictures/Older.png").c_str()), 0);
    EXPECT_EQ(ResolveDataPath(t / "PICTURES/OLD.PNG"), t / "PICTURES/OLD.PNG") << "gone: the name unresolved";
    EXPECT_EQ(ResolveDataPath(t / "PICTURES/OLDER.PNG"), t / "pictures/Older.png");
}

// One listing gives every entry's name as it stands: files, folders and
// links (a dangling one too), case kept; "." and ".." are left out.
TEST(FolderListings, EveryEntryByItsOwnName)
{
    TempFolder t;
    WriteWholeFile(t / "SaveFile_0.xml", "a");
    WriteWholeFile(t / "savefile_0.xml", "b");
    ASSERT_TRUE(MakeFolder(t / "SaveFile_1.xml"));
    ASSERT_EQ(symlink((t / "nowhere").c_str(), (t / "SaveFile_2.xml").c_str()), 0);
    std::vector<std::string> names = {"stale"};
    ASSERT_TRUE(ListEntryNames(t.Path(), &names));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"SaveFile_0.xml", "SaveFile_1.xml", "SaveFile_2.xml", "savefile_0.xml"}));
    EXPECT_FALSE(ListEntryNames(t / "missing", &names));
    EXPECT_TRUE(names.empty());
}

TEST(AtomicFiles, CommitReplacesAndAbortKeeps)
{
    TempFolder t;
    std::string path = t / "players.xml";
    WriteWholeFile(path, "old");
    {
        AtomicFile f;
        ASSERT_TRUE(f.Open(path));
        ASSERT_TRUE(f.Write(std::string("new half")));
        // Until the commit the old contents stand.
        EXPECT_EQ(ReadWholeFile(path), "old");
        f.Abort();
    }
    EXPECT_EQ(ReadWholeFile(path), "old");
    ASSERT_TRUE(WriteFileAtomically(path, "new"));
    EXPECT_EQ(ReadWholeFile(path), "new");
    EXPECT_FALSE(WriteFileAtomically(t / "missing/folder/file", "x"));
}

// The player's files stay theirs; what is opened to everyone gets its mode
// on commit, whatever the umask, and until then is the user's alone like
// any other temporary file, so a killed writer's leftover is still known.
// A folder that exists keeps its mode.
TEST(AtomicFiles, TheTargetsAccessIsSetOnCommit)
{
    TempFolder t;
    const auto mode = [](const std::string& path) {
        struct stat st{};
        return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    std::optional<Testing::ScopedUmask> privateUmask(std::in_place, 077);
    const struct {
        FileAccess access;
        mode_t file, folder;
    } cases[] = {{FileAccess::UserOnly, 0600, 0700}, {FileAccess::Everyone, 0644, 0755}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.access));
        const std::string top = t / std::to_string(int(c.access));
        ASSERT_TRUE(MakeFolderTree(top + "/sub", c.access));
        EXPECT_EQ(mode(top), c.folder);
        EXPECT_EQ(mode(top + "/sub"), c.folder);
        AtomicFile f;
        ASSERT_TRUE(f.Open(top + "/sub/file", c.access));
        ASSERT_TRUE(f.Write(std::string("x")));
        std::vector<std::string> names;
        ASSERT_TRUE(ListEntryNames(top + "/sub", &names));
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(mode(top + "/sub/" + names[0]), 0600u) << names[0];
        ASSERT_TRUE(f.Commit());
        EXPECT_EQ(mode(top + "/sub/file"), c.file);
    }
    ASSERT_TRUE(MakeFolderTree(t / "0/sub/more", FileAccess::Everyone));
    privateUmask.reset();
    EXPECT_EQ(mode(t / "0/sub"), 0700u);
    EXPECT_EQ(mode(t / "0/sub/more"), 0755u);
    // A replaced file takes the new access.
    ASSERT_TRUE(WriteFileAtomically(t / "0/sub/file", "y", FileAccess::Everyone));
    EXPECT_EQ(mode(t / "0/sub/file"), 0644u);
}

TEST(Clocks, VirtualClockDrivesEveryTimeSource)
{
    // Starts just below the 32-bit wrap of the tick count.
    VirtualClock clock((0xFFFFFFFFull - 5) * 1'000'000ull);
    ScopedClock scoped(clock);
    uint32_t t0 = GetTickCount();
    int64_t p0 = QueryPerformanceCounter();
    EXPECT_EQ(t0, 0xFFFFFFFFu - 5);
    Sleep(10); // a sleep moves the virtual clock
    EXPECT_EQ(GetTickCount() - t0, 10u);
    EXPECT_LT(GetTickCount(), t0); // wrapped
    EXPECT_EQ(GetMultimediaTime(), GetTickCount());
    EXPECT_EQ(QueryPerformanceCounter() - p0, 10 * QueryPerformanceFrequency() / 1000);
    clock.AdvanceNanoseconds(500);
    EXPECT_EQ(QueryPerformanceCounter() - p0, 10'000'500);
    EXPECT_TRUE(CurrentClock().IsVirtual());
}

TEST(Clocks, SystemClockMoves)
{
    EXPECT_FALSE(CurrentClock().IsVirtual());
    int64_t a = QueryPerformanceCounter();
    Sleep(2);
    EXPECT_GE(QueryPerformanceCounter() - a, 2 * QueryPerformanceFrequency() / 1000);
}

} // namespace
} // namespace Jorl::Platform
