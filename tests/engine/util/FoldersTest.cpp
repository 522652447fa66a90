/*
 * Checks folder helpers against a fresh mkdtemp folder that TearDown removes. The tests create
 * nested folders with owner-only permissions, delete a tree without following symbolic links, and
 * refuse empty, root, relative and missing paths. They also read a file's modification date
 * directly and through a wildcard pattern.
 */
#include "engine/util/Folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using namespace Jorl;

namespace {

class FoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/jorl-folders-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        mRoot = tmpl;
    }
    // Removes the whole temporary tree after each test.
    void TearDown() override { std::system(("rm -rf '" + mRoot + "'").c_str()); }

    static bool Exists(const std::string& p)
    {
        // lstat rather than stat, so a link counts as existing in its own right.
        struct stat st{};
        return lstat(p.c_str(), &st) == 0;
    }
    static void Touch(const std::string& p) { std::ofstream(p) << "x"; }

    std::string mRoot;
};

} // namespace

TEST_F(FoldersTest, MakeFolderPathCreatesPrivateFolders)
{
    // The backslash is taken as a separator, so the folders made are a/b/c.
    std::string deep = mRoot + "/a\\b/c";
    MakeFolderPath(deep);
    MakeFolderPath(deep); // existing folders are fine
    struct stat st{};
    ASSERT_EQ(stat((mRoot + "/a/b/c").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Only the owner may read, write and enter the folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(FoldersTest, DeleteRemovesTreeButNeverFollowsLinks)
{
    std::string outside = mRoot + "/outside";
    MakeFolderPath(outside);
    Touch(outside + "/keep.txt");

    std::string victim = mRoot + "/victim";
    MakeFolderPath(victim + "/sub/deeper");
    Touch(victim + "/a.txt");
    Touch(victim + "/sub/deeper/b.txt");
    // A link inside the tree that points to a folder outside it.
    ASSERT_EQ(symlink(outside.c_str(), (victim + "/sub/link").c_str()), 0);

    EXPECT_TRUE(DeleteFolderContents(victim));
    EXPECT_FALSE(Exists(victim));
    EXPECT_TRUE(Exists(outside + "/keep.txt"));

    // A link given as the folder itself is not followed either.
    std::string link = mRoot + "/link";
    ASSERT_EQ(symlink(outside.c_str(), link.c_str()), 0);
    EXPECT_FALSE(DeleteFolderContents(link));
    EXPECT_TRUE(Exists(outside + "/keep.txt"));
}

TEST_F(FoldersTest, DeleteRefusesDangerousPaths)
{
    for (const char* p : {"", "/", "//", "relative/dir", "x"})
        EXPECT_FALSE(DeleteFolderContents(p)) << p;
    EXPECT_FALSE(DeleteFolderContents(mRoot + "/missing"));
}

TEST_F(FoldersTest, FileDateAndAppDataFolder)
{
    std::string f = mRoot + "/dated.xml";
    Touch(f);
    // utimbuf holds the access time, then the modification time; only the second is expected back.
    utimbuf times{1000000000, 1234567890};
    ASSERT_EQ(utime(f.c_str(), &times), 0);
    EXPECT_EQ(GetFileDate(f), 1234567890);
    // The wildcard matches dated.xml and yields its date; a name with no match gives 0.
    EXPECT_EQ(GetFileDate(mRoot + "/*.xml"), 1234567890);
    EXPECT_EQ(GetFileDate(mRoot + "/none.xml"), 0);

    SetAppDataFolder("/home/u/.local/share/Co/Game");
    // A trailing slash is added, while an empty folder stays empty.
    EXPECT_EQ(GetAppDataFolder(), "/home/u/.local/share/Co/Game/");
    SetAppDataFolder("");
    EXPECT_EQ(GetAppDataFolder(), "");

    EXPECT_TRUE(RestrictFolderToUser(mRoot));
    EXPECT_FALSE(GetCurrentFolder().empty());
}
