// Two real copies of the game on one player's files: the first stands at
// its menu while everything beside the player files in its folder is taken
// away or replaced by a link, and a second copy is started; the second is
// refused all the same, and the files are those the first alone leaves.
#include "GameRuns.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

namespace fs = std::filesystem;
using namespace E2E;

// Every entry of the folder, by name: a file's bytes, or what it is.
std::map<std::string, std::string> Contents(const std::string& folder)
{
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_symlink())
            contents[name] = "(link to " + fs::read_symlink(entry.path()).string() + ")";
        else if (entry.is_regular_file())
            contents[name] = ReadFile(entry.path().string());
        else
            contents[name] = "(not a file)";
    }
    return contents;
}

bool IsPlayerFile(const std::string& name) { return name.rfind("List.xml", 0) == 0 || name.rfind("SaveFile_", 0) == 0; }

class SecondCopyTest : public ShortRunTest {};

TEST_F(SecondCopyTest, IsRefusedWhenTheFilesBesideThePlayersAreTakenAway)
{
    // Tess is current and Bo listed, each with a save.
    const std::string tessList = ReadFile(Runs() + "tess.list.xml");
    const std::string line = "\t<player name=\"Tess\"";
    ASSERT_NE(tessList.find(line), std::string::npos);
    std::string list = tessList;
    list.insert(list.find('\n', list.find(line)) + 1, "\t<player name=\"Bo\" num=\"1\" sound=\"50\" music=\"50\" "
                                                      "extras_unlocked=\"false\" custom_cursors=\"true\" />\n");
    WriteFile(AppData() + "List.xml", list);
    WriteFile(AppData() + "SaveFile_0.xml", ReadFile(Runs() + "relaunch.save.xml"));
    WriteFile(AppData() + "SaveFile_1.xml", ReadFile(Runs() + "new-game.save.xml"));

    const Script firstScript = Load("second-copy-a");
    const std::string firstFrames = FramesFolder("second-copy-a");
    Game first(mHomes, "second-copy-a", {"-changedir=" + mProgram}, JORL_SOURCE_DIR,
               {ProbeEnvironment(firstScript, firstFrames)});
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(first.WaitUntilStopped(900)) << first.Errors();

    // What the first copy has written by its menu (its start writes both
    // files), and then the rest taken away: its socket, whatever else lies
    // there; a link takes the name earlier versions kept their lock under.
    std::map<std::string, std::string> atMenu;
    for (const auto& [name, bytes] : Contents(AppData())) {
        if (IsPlayerFile(name))
            atMenu[name] = bytes;
        else
            fs::remove(AppData() + name);
    }
    EXPECT_EQ(atMenu.count("SaveFile_1.xml"), 1u) << "Bo's save";
    fs::create_symlink("/nonexistent", AppData() + "Umbrafold_HarrowmereMutex.lock");

    const Script secondScript = Load("second-copy-b");
    Game second(mHomes, "second-copy-b", {"-changedir=" + mProgram}, JORL_SOURCE_DIR,
                {ProbeEnvironment(secondScript, FramesFolder("second-copy-b"))});
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(second.Wait(900), 0) << second.Errors();
    ExpectNoSanitizerReport(second.Errors());
    EXPECT_EQ(second.Errors().find("Update Count"), std::string::npos) << "the second copy ran:\n" << second.Errors();
    std::map<std::string, std::string> afterSecond = Contents(AppData());
    afterSecond.erase("Umbrafold_HarrowmereMutex.lock");
    EXPECT_EQ(afterSecond, atMenu) << "the second copy changed the player files";

    // The first copy goes on: Bo deleted, the window closed at the menu.
    first.Continue();
    const int code = first.Wait(900);
    const std::string output = first.Errors();
    EXPECT_EQ(code, 0) << output;
    ExpectNoSanitizerReport(output);
    ExpectPinned("second-copy-a", firstScript, output, firstFrames);

    // Bo's save is gone and the list names Tess alone (its backup the same
    // list, written at the deletion); her save is her game as she left it,
    // written at the close, the planted one its backup. Nothing of Ann's.
    const std::string tessAlone =
        "\xEF\xBB\xBF<list cur=\"Tess\" fullscreen=\"true\" >\r\n\r\n\t<player name=\"Tess\" num=\"0\" sound=\"50\" "
        "music=\"50\" extras_unlocked=\"false\" custom_cursors=\"true\" />\r\n\r\n</list>\r\n";
    std::map<std::string, std::string> left = Contents(AppData());
    const std::string tess = left["SaveFile_0.xml"];
    for (const char* part : {"cur_level=\"L04\"", "<item name=\"Angel\" count=\"1\" />", "specdata=\"Locked 11\"",
                             "full_watched=\"true\""})
        EXPECT_NE(tess.find(part), std::string::npos) << part << " in\n" << tess;
    left.erase("SaveFile_0.xml");
    const std::map<std::string, std::string> expected = {
        {"List.xml", tessAlone},
        {"List.xml.bak", tessAlone},
        {"SaveFile_0.xml.bak", ReadFile(Runs() + "relaunch.save.xml")},
        {"Umbrafold_HarrowmereMutex.lock", "(link to /nonexistent)"},
    };
    EXPECT_EQ(left, expected);
}

} // namespace
