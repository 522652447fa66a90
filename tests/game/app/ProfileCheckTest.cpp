#include "game/app/ProfileCheck.h"

#include "engine/platform/files/FileMove.h"
#include "engine/util/Folders.h"
#include "tests/engine/pak/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

// Every file below a folder, by relative path, with its contents.
std::map<std::string, std::string> Snapshot(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file())
            files[fs::relative(e.path(), folder).string()] = JorlTest::ReadFile(e.path().string());
    return files;
}

class ProfileCheck : public ::testing::Test {
protected:
    void SetUp() override { Jorl::SetAppDataFolder(mDir.Path()); }
    void TearDown() override { Jorl::SetAppDataFolder(""); }

    void Load(const std::string& fixture)
    {
        fs::copy(JORL_TEST_SOURCE_DIR "/fixtures/" + fixture, mDir.Path(), fs::copy_options::recursive);
        JorlTest::WriteFile(mDir / "crash_minidump.dmp", "unrelated");
    }
    void Write(const std::string& name, const std::string& text) { JorlTest::WriteFile(mDir / name, text); }

    JorlTest::TempFolder mDir;
};

const char kList[] = "<list cur=\"Ann\" fullscreen=\"true\" >\n"
                     "<player name=\"Ann\" num=\"0\" sound=\"50\" music=\"50\" />\n"
                     "</list>\n";
const char kNewGame[] = "<save>\n\n<episode cur_level=\"L01\" />\n\n</save>";

} // namespace

// Each fixture folder: the result, and which files end up in damaged/.
// Nothing is ever deleted: every file is still there, moved or not.
TEST_F(ProfileCheck, FixtureFolders)
{
    const struct {
        const char* fixture;
        bool passes;
        std::vector<std::string> moved;
    } cases[] = {
        {"valid", true, {}},
        {"no_list", true, {}},
        {"truncated_list", false, {"List.xml", "SaveFile_0.xml", "SaveFile_3.xml"}},
        {"missing_save", false, {}},
        {"damaged_save", false, {"SaveFile_3.xml"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        JorlTest::TempFolder dir;
        Jorl::SetAppDataFolder(dir.Path());
        fs::copy(std::string(JORL_TEST_SOURCE_DIR "/fixtures/") + c.fixture, dir.Path(), fs::copy_options::recursive);
        JorlTest::WriteFile(dir / "crash_minidump.dmp", "unrelated");
        const auto before = Snapshot(dir.Path());

        EXPECT_EQ(CheckProfilesAndSaves(), c.passes);

        auto expected = before;
        for (const std::string& name : c.moved) {
            expected["damaged/" + name] = expected[name];
            expected.erase(name);
        }
        EXPECT_EQ(Snapshot(dir.Path()), expected);
    }
}

TEST_F(ProfileCheck, PlayerListRules)
{
    const std::string player = "<player name=\"Ann\" num=\"0\" sound=\"50\" music=\"50\" />";
    const struct {
        const char* name;
        std::string list;
        bool passes;
    } cases[] = {
        {"valid", kList, true},
        {"extra attributes ignored", "<list cur=\"Ann\" fullscreen=\"x\"><player name=\"Ann\" num=\"0\" sound=\"1\" "
                                     "music=\"2\" extras_unlocked=\"?\" custom_cursors=\"?\" /></list>",
         true},
        {"empty file", "", false},
        {"no cur", "<list fullscreen=\"true\">" + player + "</list>", false},
        {"no fullscreen", "<list cur=\"Ann\">" + player + "</list>", false},
        {"cur names nobody", "<list cur=\"Zed\" fullscreen=\"true\">" + player + "</list>", false},
        {"no players", "<list cur=\"\" fullscreen=\"true\"></list>", false},
        {"num not a number", "<list cur=\"Ann\" fullscreen=\"true\"><player name=\"Ann\" num=\"x\" sound=\"1\" "
                             "music=\"1\" /></list>",
         false},
        {"sound missing", "<list cur=\"Ann\" fullscreen=\"true\"><player name=\"Ann\" num=\"0\" music=\"1\" /></list>",
         false},
        {"other element", "<list cur=\"Ann\" fullscreen=\"true\">" + player + "<extra/></list>", false},
        {"no end tag", "<list cur=\"Ann\" fullscreen=\"true\">" + player, false},
        {"declaration first", "<?xml version=\"1.0\"?>" + std::string(kList), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(mDir / "damaged");
        Write("List.xml", c.list);
        Write("SaveFile_0.xml", kNewGame);
        EXPECT_EQ(CheckProfilesAndSaves(), c.passes);
        EXPECT_EQ(fs::exists(mDir / "damaged/List.xml"), !c.passes);
        // The saves of a damaged list have no owner: they go with it.
        EXPECT_EQ(fs::exists(mDir / "SaveFile_0.xml"), c.passes);
        EXPECT_EQ(fs::exists(mDir / "damaged/SaveFile_0.xml"), !c.passes);
    }
}

TEST_F(ProfileCheck, SaveFileRules)
{
    const struct {
        const char* name;
        const char* save;
        bool passes;
    } cases[] = {
        {"new game", kNewGame, true},
        {"elements in any order", "<save><guide page=\"1\"/><intro full_watched=\"false\"/><diary pages=\"1\"/></save>",
         true},
        {"tutorial content not examined", "<save><tutorial><anything at=\"all\"><deep/></anything></tutorial></save>",
         true},
        {"skipped level parts", "<save><episode cur_level=\"L\"><level><clues_list><x/></clues_list><minigames><y/>"
                                "</minigames><text_layer><z/></text_layer></level></episode></save>",
         true},
        {"object without time", "<save><episode cur_level=\"L\"><level><object name=\"a\" state=\"b\"/></level>"
                                "</episode></save>",
         false},
        {"item window without text", "<save><episode cur_level=\"L\"><level><inv_item_window item=\"k\"/></level>"
                                     "</episode></save>",
         false},
        {"unknown element in a level", "<save><episode cur_level=\"L\"><level><odd/></level></episode></save>", false},
        {"episode holding something else", "<save><episode cur_level=\"L\"><odd/></episode></save>", false},
        {"episode without cur_level", "<save><episode/></save>", false},
        {"ends inside a level", "<save><episode cur_level=\"L\"><level>", false},
        {"ends inside inventory", "<save><inventory><item name=\"k\"/>", false},
        {"diary pages not a number", "<save><diary pages=\"many\"/></save>", false},
        {"guide without page", "<save><guide/></save>", false},
        {"intro without full_watched", "<save><intro/></save>", false},
        {"unknown top element", "<save><odd/></save>", false},
        {"no closing save", "<save><diary pages=\"1\"/>", false},
        {"root is not save", "<game></game>", false},
        {"empty file", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("SaveFile_7.xml", c.save);
        EXPECT_EQ(CheckSaveFile(7), c.passes);
    }
    EXPECT_FALSE(CheckSaveFile(8)); // missing
}

// Damaged files are set aside without replacing earlier ones, and links are
// moved as links, never followed.
TEST_F(ProfileCheck, SettingAsideIsSafe)
{
    Write("List.xml", "<list>");
    ASSERT_FALSE(CheckProfilesAndSaves());
    Write("List.xml", "<list>");
    ASSERT_FALSE(CheckProfilesAndSaves());
    EXPECT_TRUE(fs::exists(mDir / "damaged/List.xml"));
    EXPECT_TRUE(fs::exists(mDir / "damaged/List.xml.1"));
    EXPECT_FALSE(fs::exists(mDir / "List.xml"));

    // A list that is a link: the link moves, its target stays untouched.
    JorlTest::TempFolder other;
    JorlTest::WriteFile(other / "target.xml", "<list>");
    fs::create_symlink(other / "target.xml", mDir / "List.xml");
    ASSERT_FALSE(CheckProfilesAndSaves());
    EXPECT_TRUE(fs::is_symlink(mDir / "damaged/List.xml.2"));
    EXPECT_EQ(JorlTest::ReadFile(other / "target.xml"), "<list>");

    // A damaged/ that is a link is refused: nothing moves anywhere.
    fs::remove_all(mDir / "damaged");
    fs::create_directory_symlink(other.Path(), mDir / "damaged");
    Write("List.xml", "<list>");
    EXPECT_FALSE(CheckProfilesAndSaves());
    EXPECT_TRUE(fs::exists(mDir / "List.xml"));
    EXPECT_FALSE(fs::exists(other / "List.xml"));
}

TEST(MoveIntoSubfolder, RefusesUnsafeFolders)
{
    using Jorl::Platform::MoveIntoSubfolder;
    for (const char* folder : {"", "relative/folder", "/", "//"})
        EXPECT_FALSE(MoveIntoSubfolder(folder, "List.xml", "damaged")) << folder;
    JorlTest::TempFolder dir;
    JorlTest::WriteFile(dir / "a.xml", "a");
    fs::create_directory(dir / "sub");
    for (const char* name : {"", ".", "..", "../a.xml", "sub", "missing.xml"})
        EXPECT_FALSE(MoveIntoSubfolder(dir.Path(), name, "damaged")) << name;
    EXPECT_FALSE(MoveIntoSubfolder(dir.Path(), "a.xml", "../out"));
    EXPECT_TRUE(MoveIntoSubfolder(dir.Path() + "/", "a.xml", "damaged"));
    EXPECT_EQ(JorlTest::ReadFile(dir / "damaged/a.xml"), "a");
}
