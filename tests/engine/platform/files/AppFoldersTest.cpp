/*
 * Checks how the data, config and home folders are worked out from HOME and the XDG variables,
 * which company and product names give an app folder, where the running program lives, and that
 * folder trees are made with owner-only modes. EnvGuard records each variable before a test first
 * changes it and puts it back when the test ends, so one test's settings never reach the next.
 */
#include "engine/platform/files/AppFolders.h"

#include "engine/platform/files/FileSystem.h"
#include "engine/platform/settings/SettingsStore.h"

#include "tests/engine/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sys/stat.h>

namespace Jorl::Platform {
namespace {

// Sets or unsets environment variables for one test and puts them back.
class EnvGuard {
public:
    // Restores every recorded variable to its state before the first Set: setenv when it had a
    // value, unsetenv when it was absent.
    ~EnvGuard()
    {
        for (auto& [name, value] : mSaved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    void Set(const char* name, const char* value)
    {
        // Only the first change to a name is recorded, so Set called repeatedly in a loop still
        // restores the original value.
        if (!mSaved.count(name)) {
            const char* old = std::getenv(name);
            // std::nullopt stands for "was not set", as distinct from an empty value.
            mSaved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

private:
    std::map<std::string, std::optional<std::string>> mSaved;
};

// An unset, empty or relative XDG_DATA_HOME falls back to HOME plus /.local/share. A trailing
// slash is dropped from both "/home/tester/" and "/srv/data/", but "/" stays "/", and the app
// folder is then /Company/Game/ with no doubled slash.
TEST(AppFolders, DataHomeFollowsTheBaseDirectoryRules)
{
    struct {
        const char* xdg; // nullptr: unset
        const char* dataHome;
        const char* appData;
    } rows[] = {
        {nullptr, "/home/tester/.local/share", "/home/tester/.local/share/Company/Game/"},
        {"", "/home/tester/.local/share", "/home/tester/.local/share/Company/Game/"},
        {"relative/data", "/home/tester/.local/share", "/home/tester/.local/share/Company/Game/"},
        {"/srv/data/", "/srv/data", "/srv/data/Company/Game/"},
        {"/", "/", "/Company/Game/"},
    };
    EnvGuard env;
    env.Set("HOME", "/home/tester/");
    for (auto r : rows) {
        SCOPED_TRACE(r.xdg ? r.xdg : "(unset)");
        env.Set("XDG_DATA_HOME", r.xdg);
        EXPECT_EQ(DataHomeFolder(), r.dataHome);
        EXPECT_EQ(AppDataFolder("Company", "Game"), r.appData);
    }
}

// An empty company leaves the product directly under the data home. An empty product, ".", "..",
// or a name with a slash or backslash gives an empty result rather than a folder.
TEST(AppFolders, KeysThatCannotNameAFolderGiveNone)
{
    EnvGuard env;
    env.Set("HOME", "/home/tester");
    env.Set("XDG_DATA_HOME", nullptr);
    struct {
        const char* company;
        const char* product;
        const char* folder;
    } rows[] = {
        {"", "Game", "/home/tester/.local/share/Game/"},
        {"Company", "", ""}, // would be the company folder itself
        {"", "", ""},        // would be the whole data home
        {"..", "Game", ""},
        {"Company", ".", ""},
        {"Company", "a/b", ""},
        {"Co\\mpany", "Game", ""},
    };
    for (auto r : rows)
        EXPECT_EQ(AppDataFolder(r.company, r.product), r.folder) << r.company << "|" << r.product;
}

TEST(AppFolders, HomeFallsBackToTheAccountWhenUnusable)
{
    EnvGuard env;
    // HOME unset, empty, relative or "/" is not usable; the result is then either empty or an
    // absolute path other than "/".
    for (const char* home : {static_cast<const char*>(nullptr), "", "relative", "/"}) {
        env.Set("HOME", home);
        std::string h = HomeFolder();
        // Test machines may have accounts without a home; when one is given it is usable.
        if (!h.empty()) {
            EXPECT_EQ(h[0], '/');
            EXPECT_NE(h, "/");
        }
        std::string app = AppDataFolder("Company", "Game");
        if (!app.empty()) {
            EXPECT_EQ(app[0], '/');
        }
    }
}

// XDG_CONFIG_HOME unset or relative falls back to HOME/.config, and the settings file always sits
// at jorl/settings.dat below the config home.
TEST(AppFolders, ConfigHomeAndTheSettingsFile)
{
    EnvGuard env;
    env.Set("HOME", "/home/tester");
    env.Set("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(ConfigHomeFolder(), "/home/tester/.config");
    EXPECT_EQ(DefaultSettingsFile(), "/home/tester/.config/jorl/settings.dat");
    env.Set("XDG_CONFIG_HOME", "conf");
    EXPECT_EQ(ConfigHomeFolder(), "/home/tester/.config");
    env.Set("XDG_CONFIG_HOME", "/etc/xdg/user");
    EXPECT_EQ(DefaultSettingsFile(), "/etc/xdg/user/jorl/settings.dat");
}

TEST(AppFolders, ProgramPathIsThisTest)
{
    std::string path = ProgramPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path[0], '/');
    // The test binary's own name is expected in the path.
    EXPECT_NE(path.find("platform_folders_test"), std::string::npos);
    std::string folder = ProgramFolder();
    EXPECT_EQ(folder.back(), '/');
    // The folder ends with a slash and is a prefix of the full program path.
    EXPECT_EQ(path.substr(0, folder.size()), folder);
}

TEST(AppFolders, FolderTreeIsMadePrivate)
{
    Testing::TempFolder temp;
    std::string deep = temp / "data/Company/Game/";
    EXPECT_TRUE(MakeFolderTree(deep));
    // A tree that already exists still counts as success.
    EXPECT_TRUE(MakeFolderTree(deep)); // already there
    struct stat st{};
    for (const char* level : {"data", "data/Company", "data/Company/Game"}) {
        ASSERT_EQ(stat((temp / level).c_str(), &st), 0) << level;
        // Masking with 0777 keeps only the permission bits; each level, not just the last one,
        // must be 0700.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << level;
    }
    Testing::WriteWholeFile(temp / "file", "x");
    // A path naming an existing regular file cannot become a folder, and an empty path fails.
    EXPECT_FALSE(MakeFolderTree(temp / "file"));
    EXPECT_FALSE(MakeFolderTree(""));
}

} // namespace
} // namespace Jorl::Platform
