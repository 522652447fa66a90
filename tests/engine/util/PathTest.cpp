/*
 * Checks the path helpers against tables of inputs: resolving a relative path against a base
 * folder, splitting a path into file name and folder, and adding or removing a trailing separator.
 * Each row is checked in a loop, and the failure message names the input so a broken row can be
 * found.
 */
#include "engine/util/Path.h"

#include <gtest/gtest.h>

using namespace Jorl;

// Leading "." and ".." components are consumed against the base. A path starting with a separator
// keeps only the base's drive, and a path with its own drive comes back unchanged. When either
// side holds a backslash, the whole result uses backslashes: "a\\b.png" on "data/x" turns the
// base's slash too.
TEST(PathTest, ResolvePath)
{
    struct Case {
        const char* path;
        const char* base;
        const char* result;
    } cases[] = {
        {"../images/a.png", "data\\fonts", "data\\images\\a.png"},
        {"/x/y.png", "C:\\game\\data", "C:\\x\\y.png"},
        {"D:\\abs\\f.png", "data", "D:\\abs\\f.png"},
        {"a.png", "data/fonts", "data/fonts/a.png"},
        {"./a.png", "data/fonts/", "data/fonts/a.png"},
        {"../../a.png", "data/fonts", "a.png"},
        {"../../../a.png", "data/fonts", "a.png"},     // nothing left: the base stays empty
        {"sub/../x.png", "base", "base/sub/../x.png"}, // only leading components resolve
        {"a/b.png", "", "a/b.png"},
        {"a\\b.png", "data/x", "data\\x\\a\\b.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolvePath(c.path, c.base), c.result) << c.path << " against " << c.base;
}

// Either kind of separator splits name from folder, whichever comes last. The extension is cut at
// the last dot of the name only, so "a.dir" is no extension. With the flag set, the folder keeps
// the separator that followed it, "a/b\\" from "a/b\\c.png".
TEST(PathTest, NameAndFolderParts)
{
    struct Case {
        const char* path;
        const char* name;
        const char* nameNoExt;
        const char* folder;
        const char* folderWithSep;
    } cases[] = {
        {"a\\b.c.png", "b.c.png", "b.c", "a", "a\\"},
        {"a.dir\\file", "file", "file", "a.dir", "a.dir\\"},
        {"a/b\\c.png", "c.png", "c", "a/b", "a/b\\"},
        {"plain.txt", "plain.txt", "plain", "", ""},
        {"dir/", "", "", "dir", "dir/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetFileNamePart(c.path, false), c.name) << c.path;
        EXPECT_EQ(GetFileNamePart(c.path, true), c.nameNoExt) << c.path;
        EXPECT_EQ(GetFolderPart(c.path, false), c.folder) << c.path;
        EXPECT_EQ(GetFolderPart(c.path, true), c.folderWithSep) << c.path;
    }
}

TEST(PathTest, TrailingSeparators)
{
    // Only one separator is dropped per call. AddTrailingSlash leaves an empty string empty and an
    // existing separator alone. Its flag picks a backslash (true) or a slash (false).
    EXPECT_EQ(RemoveTrailingSlash("a/b//"), "a/b/");
    EXPECT_EQ(RemoveTrailingSlash("a\\"), "a");
    EXPECT_EQ(RemoveTrailingSlash(""), "");
    EXPECT_EQ(AddTrailingSlash("", true), "");
    EXPECT_EQ(AddTrailingSlash("a", true), "a\\");
    EXPECT_EQ(AddTrailingSlash("a", false), "a/");
    EXPECT_EQ(AddTrailingSlash("a/", true), "a/");
}
