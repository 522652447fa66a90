// Each player's save stays that player's: the real program from planted
// player files, through the players menu, a new player and a save whose
// list cannot be written; every save file's bytes checked once it ends.
#include "GameRuns.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace E2E;

class PlayerFilesTest : public ShortRunTest {
protected:
    std::string Check(const Outcome& run, const std::string& label, const std::string& field)
    {
        const std::map<std::string, std::string> checks = CheckStates(run.mOutput);
        auto it = checks.find(label);
        return it == checks.end() ? "(no check " + label + ")" : Field(it->second, field);
    }
    bool Exists(const std::string& name) const { return fs::exists(AppData() + name); }
};

// Tess is current; "TESS" differs from her only in case, so the list leaves
// that player out, and its save (the same game further on, in L11) lies
// there with nobody listed for it. Ann, made in the players menu, gets a
// number of her own and a new game: opening the menu again and closing it,
// Start and the close box's save touch neither of the other saves.
TEST_F(PlayerFilesTest, ANewPlayerGetsANewGameOfHerOwnAndNoOtherSaveChanges)
{
    const std::string tess = ReadFile(Runs() + "relaunch.save.xml");
    std::string unlisted = tess;
    const std::string scene = "cur_level=\"L04\"";
    ASSERT_NE(unlisted.find(scene), std::string::npos);
    unlisted.replace(unlisted.find(scene), scene.size(), "cur_level=\"L11\"");
    std::string list = ReadFile(Runs() + "tess.list.xml");
    const std::string line = "\t<player name=\"Tess\"";
    const size_t at = list.find(line);
    ASSERT_NE(at, std::string::npos);
    list.insert(list.find('\n', at) + 1, "\t<player name=\"TESS\" num=\"1\" sound=\"50\" music=\"50\" "
                                         "extras_unlocked=\"false\" custom_cursors=\"true\" />\n");
    WriteFile(AppData() + "List.xml", list);
    WriteFile(AppData() + "SaveFile_0.xml", tess);
    WriteFile(AppData() + "SaveFile_1.xml", unlisted);

    const Outcome run = Run("new-player");
    EXPECT_EQ(run.mExitCode, 0) << run.mOutput;
    for (const char* label : {"created", "reopened", "closed", "started"}) {
        EXPECT_EQ(Check(run, label, "player"), "Ann") << label;
        EXPECT_EQ(Check(run, label, "inventory"), "-") << label << ": Ann's own game";
    }
    EXPECT_EQ(Check(run, "reopened", "stage"), "profiles");
    EXPECT_EQ(Check(run, "closed", "stage"), "menu");
    EXPECT_EQ(Check(run, "started", "stage"), "intro");

    // Neither Tess's save nor the unlisted one was written, nor backed up.
    EXPECT_EQ(ReadFile(AppData() + "SaveFile_0.xml"), tess);
    EXPECT_EQ(ReadFile(AppData() + "SaveFile_1.xml"), unlisted);
    EXPECT_FALSE(Exists("SaveFile_0.xml.bak"));
    EXPECT_FALSE(Exists("SaveFile_1.xml.bak"));
    // Ann's save: a new game, nothing of Tess's in it (her intro seen).
    const std::string ann = ReadFile(AppData() + "SaveFile_2.xml");
    EXPECT_NE(ann.find("cur_level=\"L01\""), std::string::npos) << ann;
    EXPECT_EQ(ann.find("Angel"), std::string::npos) << ann;
    EXPECT_EQ(ann.find("full_watched=\"true\""), std::string::npos) << ann;
    const std::string written = ReadFile(AppData() + "List.xml");
    EXPECT_NE(written.find("cur=\"Ann\""), std::string::npos) << written;
    EXPECT_NE(written.find("name=\"Ann\" num=\"2\""), std::string::npos) << written;
    EXPECT_NE(written.find("name=\"Tess\" num=\"0\""), std::string::npos) << written;
}

// The player list cannot be written at quit (a folder has taken the name
// of its backup), the save file can: the program does not end as if all
// was saved. The notice shows, the end follows its OK, and the exit status
// tells of the failed save. The list's bytes stand; the save holds Tess's
// game, the one before as its backup.
TEST_F(PlayerFilesTest, AListThatCannotBeWrittenAtQuitIsToldAndTheExitStatusSaysSo)
{
    Craft("relaunch.save.xml");
    const std::string list = ReadFile(AppData() + "List.xml");
    const std::string save = ReadFile(AppData() + "SaveFile_0.xml");
    fs::create_directories(AppData() + "List.xml.bak/kept");

    const Outcome run = Run("quit-list-fails");
    EXPECT_EQ(run.mExitCode, 2) << run.mOutput;
    EXPECT_EQ(Check(run, "menu", "dialog"), "-");
    EXPECT_EQ(Check(run, "quit-told", "dialog"), "save-failed");
    EXPECT_EQ(Check(run, "quit-told", "stage"), "menu");

    EXPECT_EQ(ReadFile(AppData() + "List.xml"), list);
    EXPECT_TRUE(fs::is_directory(AppData() + "List.xml.bak/kept"));
    EXPECT_EQ(ReadFile(AppData() + "SaveFile_0.xml.bak"), save);
    const std::string written = ReadFile(AppData() + "SaveFile_0.xml");
    EXPECT_NE(written.find("cur_level=\"L04\""), std::string::npos) << written;
    EXPECT_NE(written.find("Angel"), std::string::npos) << written;
}

} // namespace
