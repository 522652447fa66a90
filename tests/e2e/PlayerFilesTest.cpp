// Each player's save stays that player's: the real program from planted
// player files, through the players menu, a new player, a save whose list
// cannot be written, and a list changed on disk while the program runs;
// every save file's bytes checked once it ends.
#include "GameRuns.h"

#include "tests/engine/pak/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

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

    std::map<std::string, std::string> Files() const { return JorlTest::FolderFiles(AppData()); }
};

// Tess's crafted save with its scene changed: another player's game.
std::string SaveIn(const std::string& scene)
{
    std::string save = ReadFile(Runs() + "relaunch.save.xml");
    const std::string tessScene = "cur_level=\"L04\"";
    const size_t at = save.find(tessScene);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos)
        save.replace(at, tessScene.size(), "cur_level=\"" + scene + "\"");
    return save;
}

// The game of relaunch.save.xml as the game writes it: its scene, its held
// items, the intro seen.
void ExpectTessesGame(const std::string& save)
{
    for (const char* part : {"<episode cur_level=\"L04\">", "<item name=\"Angel\" count=\"1\" />",
                             "<item name=\"PuzzleTiles\" count=\"1\" />", "<intro full_watched=\"true\" />"})
        EXPECT_NE(save.find(part), std::string::npos) << part << " in\n" << save;
}

// A list as an edit by hand or another copy of the game leaves it.
std::string ListOf(const std::string& current, const std::vector<std::pair<std::string, int>>& players)
{
    std::string list = "<list cur=\"" + current + "\" fullscreen=\"false\" >\n\n";
    for (const auto& [name, number] : players)
        list += "\t<player name=\"" + name + "\" num=\"" + std::to_string(number) +
                "\" sound=\"50\" music=\"50\" extras_unlocked=\"false\" custom_cursors=\"true\" />\n";
    return list + "\n</list>\n";
}

// The players of a list file in their order there, as "name=number".
std::vector<std::string> Listed(const std::string& list)
{
    std::vector<std::string> players;
    for (size_t at = list.find("<player name=\""); at != std::string::npos; at = list.find("<player name=\"", at + 1)) {
        const size_t name = at + 14, nameEnd = list.find('"', name);
        const size_t num = list.find("num=\"", nameEnd) + 5;
        players.push_back(list.substr(name, nameEnd - name) + "=" + list.substr(num, list.find('"', num) - num));
    }
    return players;
}

// The folder after a run that followed a list changed on disk to `changed`:
// the list the game wrote names `listed` with Tess current and keeps
// `changed` as its backup, Tess's game is in `save`, and every other file
// is `rest`, byte for byte.
void ExpectTessKept(std::map<std::string, std::string> files, const std::vector<std::string>& listed,
                    const std::string& changed, const std::string& save,
                    const std::map<std::string, std::string>& rest)
{
    const std::string list = files["List.xml"];
    EXPECT_EQ(Listed(list), listed) << list;
    EXPECT_NE(list.find("cur=\"Tess\""), std::string::npos) << list;
    EXPECT_EQ(files["List.xml.bak"], changed);
    ExpectTessesGame(files[save]);
    for (const std::string& name : {std::string("List.xml"), std::string("List.xml.bak"), save})
        files.erase(name);
    EXPECT_EQ(files, rest);
}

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

// The list changes on disk while the players menu shows Tess (number 0)
// and Bo (1): Bo is gone from it, and Ann has his number, with her own save
// and its backup. Choosing Bo, or deleting him, from the lines still shown
// tells that he is gone and changes nothing: Ann's files keep their bytes,
// nothing is read as Bo's, and the list the close box's save writes names
// Tess and Ann, each with their own number.
TEST_F(PlayerFilesTest, AListChangedWhileTheMenuIsOpenIsFollowedByName)
{
    const std::string tess = ReadFile(Runs() + "relaunch.save.xml");
    const std::string bo = SaveIn("L05"), ann = SaveIn("L07"), annBefore = SaveIn("L06");
    const std::string changed = ListOf("Tess", {{"Tess", 0}, {"Ann", 1}});
    for (const char* run : {"list-changed-select", "list-changed-delete"}) {
        SCOPED_TRACE(run);
        fs::remove_all(AppData());
        fs::create_directories(AppData());
        WriteFile(AppData() + "List.xml", ListOf("Tess", {{"Tess", 0}, {"Bo", 1}}));
        WriteFile(AppData() + "SaveFile_0.xml", tess);
        WriteFile(AppData() + "SaveFile_1.xml", bo);

        const Outcome outcome = Run(run, {}, [&] {
            WriteFile(AppData() + "List.xml", changed);
            WriteFile(AppData() + "SaveFile_1.xml", ann);
            WriteFile(AppData() + "SaveFile_1.xml.bak", annBefore);
        });
        EXPECT_EQ(outcome.mExitCode, 0) << outcome.mOutput;
        EXPECT_EQ(Check(outcome, "gone", "dialog"), "player-gone");
        for (const char* label : {"gone", "listed", "menu"})
            EXPECT_EQ(Check(outcome, label, "player"), "Tess") << label;
        EXPECT_EQ(Check(outcome, "listed", "dialog"), "-");
        EXPECT_EQ(Check(outcome, "listed", "stage"), "profiles");
        EXPECT_EQ(Check(outcome, "menu", "stage"), "menu");

        // The quit's save is Tess's game, her save before it the backup.
        ExpectTessKept(Files(), {"Tess=0", "Ann=1"}, changed, "SaveFile_0.xml",
                       {{"SaveFile_0.xml.bak", tess}, {"SaveFile_1.xml", ann}, {"SaveFile_1.xml.bak", annBefore}});
    }
}

// Tess is current as number 0; in the main menu another program replaces
// the list with one that gives number 0 to a new player, Cy, and puts Cy's
// save in that file. The close box's save keeps Tess's game under a free
// number that the list it writes names; Cy's save keeps its bytes and gets
// no backup of Tess's.
TEST_F(PlayerFilesTest, AQuitSaveNeverGoesToTheFileTheListGaveAnother)
{
    Craft("relaunch.save.xml");
    const std::string tess = Save();
    const std::string cy = SaveIn("L09");
    const std::string changed = ListOf("Cy", {{"Cy", 0}});

    const Outcome outcome = Run("list-changed-quit", {}, [&] {
        // As another copy of the game writes it: a new file renamed over it.
        WriteFile(AppData() + "List.xml.new", changed);
        fs::rename(AppData() + "List.xml.new", AppData() + "List.xml");
        WriteFile(AppData() + "SaveFile_0.xml", cy);
    });
    EXPECT_EQ(outcome.mExitCode, 0) << outcome.mOutput;
    EXPECT_EQ(Check(outcome, "menu", "player"), "Tess");

    // Tess's game in a file of its own; nothing else written.
    ExpectTessKept(Files(), {"Tess=1", "Cy=0"}, changed, "SaveFile_1.xml", {{"SaveFile_0.xml", cy}});
    EXPECT_NE(tess, cy);
}

} // namespace
