#include "game/app/ProfileCheck.h"

#include "engine/platform/files/FileMove.h"
#include "engine/util/DebugOutput.h"
#include "engine/util/Folders.h"
#include "engine/util/StringUtil.h"
#include "game/app/PlayerEntries.h"
#include "game/app/PlayerList.h"
#include "tests/game/app/CollidingNames.h"
#include "tests/engine/pak/TestFiles.h"
#include "tests/engine/platform/files/KilledWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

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
        // The list alone: its players' saves are sound and stay.
        {"truncated_list", false, {"List.xml"}},
        // A save that is not there is no damage: it is made when chosen.
        {"missing_save", true, {}},
        {"damaged_save", false, {"SaveFile_3.xml"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        JorlTest::TempFolder dir;
        Jorl::SetAppDataFolder(dir.Path());
        fs::copy(std::string(JORL_TEST_SOURCE_DIR "/fixtures/") + c.fixture, dir.Path(), fs::copy_options::recursive);
        JorlTest::WriteFile(dir / "crash_minidump.dmp", "unrelated");
        const auto before = JorlTest::FolderFiles(dir.Path());

        EXPECT_EQ(CheckProfilesAndSaves(), c.passes);

        auto expected = before;
        for (const std::string& name : c.moved) {
            expected["damaged/" + name] = expected[name];
            expected.erase(name);
        }
        EXPECT_EQ(JorlTest::FolderFiles(dir.Path()), expected);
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
        {"first element not the list", "<players cur=\"Ann\" fullscreen=\"true\">" + player + "</players>", false},
        {"not XML", "<list cur=\"Ann\" fullscreen=\"true\">" + player + "<</list>", false},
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
        // A sound save stays where it is, whatever the list.
        EXPECT_EQ(JorlTest::ReadFile(mDir / "SaveFile_0.xml"), kNewGame);
        EXPECT_FALSE(fs::exists(mDir / "damaged/SaveFile_0.xml"));
    }
}

// Wherever a damaged file is found, its backup, when sound, takes its
// place; a backup that is not sound goes aside as well, so that no later
// save replaces it. Nothing is deleted.
TEST_F(ProfileCheck, BackupsTakeTheirFilesPlace)
{
    const std::string good = "<save><episode cur_level=\"L07\" /></save>";
    const std::string bad = "<save><episode cur_level=\"L0";
    const std::string twoPlayers = "<list cur=\"Ann\" fullscreen=\"true\" >\n"
                                   "<player name=\"Ann\" num=\"0\" sound=\"50\" music=\"50\" />\n"
                                   "<player name=\"Bo\" num=\"3\" sound=\"50\" music=\"50\" />\n</list>\n";
    const std::string badList = "<list cur=\"Ann\" fullscreen=\"true\" >\n<player name";
    using Files = std::map<std::string, std::string>;
    const struct {
        const char* name;
        Files before;
        bool passes;
        Files after; // the whole folder afterwards
    } cases[] = {
        {"damaged save, sound backup",
         {{"List.xml", kList}, {"SaveFile_0.xml", bad}, {"SaveFile_0.xml.bak", good}},
         false,
         {{"List.xml", kList}, {"SaveFile_0.xml", good}, {"SaveFile_0.xml.bak", good}, {"damaged/SaveFile_0.xml", bad}}},
        {"damaged save, damaged backup",
         {{"List.xml", kList}, {"SaveFile_0.xml", bad}, {"SaveFile_0.xml.bak", "<save>"}},
         false,
         {{"List.xml", kList}, {"damaged/SaveFile_0.xml", bad}, {"damaged/SaveFile_0.xml.bak", "<save>"}}},
        {"missing save, sound backup",
         {{"List.xml", kList}, {"SaveFile_0.xml.bak", good}},
         true,
         {{"List.xml", kList}, {"SaveFile_0.xml", good}, {"SaveFile_0.xml.bak", good}}},
        {"missing save, damaged backup",
         {{"List.xml", kList}, {"SaveFile_0.xml.bak", bad}},
         false,
         {{"List.xml", kList}, {"damaged/SaveFile_0.xml.bak", bad}}},
        {"damaged list, sound backup: the saves stay",
         {{"List.xml", badList}, {"List.xml.bak", twoPlayers}, {"SaveFile_0.xml", good}, {"SaveFile_3.xml", good}},
         false,
         {{"List.xml", twoPlayers},
          {"List.xml.bak", twoPlayers},
          {"SaveFile_0.xml", good},
          {"SaveFile_3.xml", good},
          {"damaged/List.xml", badList}}},
        {"damaged list, damaged backup: the lists go aside, the sound saves stay",
         {{"List.xml", badList}, {"List.xml.bak", "<list>"}, {"SaveFile_0.xml", good}, {"SaveFile_0.xml.bak", good}},
         false,
         {{"damaged/List.xml", badList},
          {"damaged/List.xml.bak", "<list>"},
          {"SaveFile_0.xml", good},
          {"SaveFile_0.xml.bak", good}}},
        {"no list but a damaged backup: a damaged save goes aside, a sound one and a sound backup stay",
         {{"List.xml.bak", badList},
          {"SaveFile_0.xml", good},
          {"SaveFile_3.xml", bad},
          {"SaveFile_3.xml.bak", good},
          {"SaveFile_4.xml.bak", bad}},
         false,
         {{"damaged/List.xml.bak", badList},
          {"SaveFile_0.xml", good},
          {"damaged/SaveFile_3.xml", bad},
          {"SaveFile_3.xml.bak", good},
          {"damaged/SaveFile_4.xml.bak", bad}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JorlTest::TempFolder dir;
        Jorl::SetAppDataFolder(dir.Path());
        for (const auto& [name, text] : c.before)
            JorlTest::WriteFile(dir / name, text);
        EXPECT_EQ(CheckProfilesAndSaves(), c.passes);
        EXPECT_EQ(JorlTest::FolderFiles(dir.Path()), c.after);
        // What the check leaves passes the next start.
        EXPECT_TRUE(CheckProfilesAndSaves());
    }
}

// A folder where the list should be: the list cannot be read, and the
// player's sound save stays where it is, its bytes untouched, with a line
// in the log saying so; only the folder goes aside. The next start is a
// first run beside the save.
TEST_F(ProfileCheck, AnUnreadableListLeavesSoundSavesInPlace)
{
    const std::string tess = "<save>\n<diary pages=\"3\" opened=\"false\" />\n<episode cur_level=\"L04\" />\n</save>";
    Write("List.xml/notes.txt", "x");
    Write("SaveFile_0.xml", tess);
    std::string log;
    Jorl::SetDebugSink([&](const std::string& text) { log += text; });
    CheckedPlayerList checked;
    EXPECT_FALSE(CheckProfilesAndSaves(&checked));
    Jorl::SetDebugSink(nullptr);
    EXPECT_NE(checked.mRead, PlayerListRead::Read);
    EXPECT_EQ(JorlTest::FolderFiles(mDir.Path()),
              (std::map<std::string, std::string>{{"SaveFile_0.xml", tess}, {"damaged/List.xml/notes.txt", "x"}}));
    EXPECT_NE(log.find("SaveFile_0.xml is sound and stays"), std::string::npos) << log;
    EXPECT_EQ(log.find("moved damaged SaveFile_0.xml"), std::string::npos) << log;
    EXPECT_TRUE(CheckProfilesAndSaves());
}

// A long list: the saves found by one listing are each checked by the
// rules above, a player with none costs nothing and is no damage, a name in
// another letter case is no save of the player, and the list the check
// hands on is the one the rule reads.
TEST_F(ProfileCheck, ALongListIsCheckedFromOneListing)
{
    const std::string good = "<save><episode cur_level=\"L07\" /></save>";
    std::string list = "<list cur=\"P1999\" fullscreen=\"false\" >\n";
    for (int n = 0; n < 2000; ++n)
        list += "<player name=\"P" + std::to_string(n) + "\" num=\"" + std::to_string(n) +
                "\" sound=\"50\" music=\"50\" />\n";
    Write("List.xml", list + "</list>\n");
    Write("SaveFile_1999.xml", good);
    Write("SaveFile_7.xml", "<save><episode");
    Write("SaveFile_1500.xml.bak", good);
    Write("savefile_5.xml", "<save>");
    fs::create_directory(mDir / "SaveFile_12.xml");

    CheckedPlayerList checked;
    EXPECT_FALSE(CheckProfilesAndSaves(&checked));
    EXPECT_TRUE(fs::exists(mDir / "damaged/SaveFile_7.xml"));
    EXPECT_TRUE(fs::is_directory(mDir / "damaged/SaveFile_12.xml"));
    EXPECT_EQ(JorlTest::ReadFile(mDir / "SaveFile_1500.xml"), good) << "taken from its backup";
    EXPECT_EQ(JorlTest::ReadFile(mDir / "SaveFile_1999.xml"), good);
    EXPECT_TRUE(fs::exists(mDir / "savefile_5.xml")) << "not the save of player 5";
    EXPECT_FALSE(fs::exists(mDir / "SaveFile_5.xml"));

    PlayerList read;
    ASSERT_EQ(ReadPlayerList((mDir / "List.xml"), &read), PlayerListRead::Read);
    ASSERT_EQ(checked.mRead, PlayerListRead::Read);
    EXPECT_FALSE(checked.mFromBackup);
    ASSERT_EQ(checked.mList.mPlayers.size(), read.mPlayers.size());
    EXPECT_EQ(checked.mList.mCurrentIndex, 1999);
    EXPECT_TRUE(checked.mList.mWindowed);
    for (size_t i = 0; i < read.mPlayers.size(); ++i)
        EXPECT_EQ(checked.mList.mPlayers[i].mName, read.mPlayers[i].mName);
    // What the check leaves passes the next start.
    EXPECT_TRUE(CheckProfilesAndSaves());
}

// Players the profile manager does not keep are left out, and are no damage
// of the list: nothing of the others is set aside.
TEST_F(ProfileCheck, PlayersThatAreNotKeptAreLeftOut)
{
    const std::string head = "<list cur=\"Ann\" fullscreen=\"true\" >\n"
                             "<player name=\"Ann\" num=\"0\" sound=\"50\" music=\"50\" />\n";
    const struct {
        const char* name;
        std::string player;
    } cases[] = {
        {"number 2^31-1", "<player name=\"Odd\" num=\"2147483647\" sound=\"1\" music=\"1\" />"},
        {"number -5", "<player name=\"Odd\" num=\"-5\" sound=\"1\" music=\"1\" />"},
        {"number 2^32", "<player name=\"Odd\" num=\"4294967296\" sound=\"1\" music=\"1\" />"},
        {"name taken in other letter case", "<player name=\"ANN\" num=\"4\" sound=\"1\" music=\"1\" />"},
        {"number taken", "<player name=\"Odd\" num=\"0\" sound=\"1\" music=\"1\" />"},
        {"empty name", "<player name=\"\" num=\"5\" sound=\"1\" music=\"1\" />"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JorlTest::TempFolder dir;
        Jorl::SetAppDataFolder(dir.Path());
        JorlTest::WriteFile(dir / "List.xml", head + c.player + "\n</list>\n");
        JorlTest::WriteFile(dir / "SaveFile_0.xml", kNewGame);
        const auto before = JorlTest::FolderFiles(dir.Path());
        EXPECT_TRUE(CheckProfilesAndSaves());
        EXPECT_EQ(JorlTest::FolderFiles(dir.Path()), before);
    }

    // The current player is found as the manager finds it, letter case not
    // counted; a name of 2 MB units is no damage either.
    JorlTest::TempFolder dir;
    Jorl::SetAppDataFolder(dir.Path());
    const std::string longName(2 << 20, 'n');
    JorlTest::WriteFile(dir / "List.xml", "<list cur=\"ann\" fullscreen=\"true\" >\n"
                                          "<player name=\"Ann\" num=\"0\" sound=\"50\" music=\"50\" />\n"
                                          "<player name=\"" + longName + "\" num=\"1\" sound=\"1\" music=\"1\" />"
                                          "\n</list>\n");
    JorlTest::WriteFile(dir / "SaveFile_0.xml", kNewGame);
    JorlTest::WriteFile(dir / "SaveFile_1.xml", kNewGame);
    EXPECT_TRUE(CheckProfilesAndSaves());
    EXPECT_FALSE(fs::exists(mDir / "damaged"));
}

// Thousands of players, many of them refused for a name taken in another
// letter case or a number taken, read alike by the rule and by a plain model
// of it: a refused player takes neither its name nor its number, so a later
// player may have them.
TEST_F(ProfileCheck, ALongListKeepsThePlayersTheRuleKeeps)
{
    struct Player {
        std::string name;
        int number;
    };
    std::vector<Player> players;
    for (int n = 0; n < 3000; ++n) {
        if (n % 7 == 3)
            players.push_back({"p" + std::to_string(n / 2), 100000 + n}); // an earlier name, lower case
        else if (n % 5 == 2)
            players.push_back({"Q" + std::to_string(n), n / 3}); // an earlier number
        else if (n % 11 == 5)
            players.push_back({"Q" + std::to_string(n - 3), 200000 + n}); // the name of a refused one, or new
        else
            players.push_back({"P" + std::to_string(n), n});
    }
    std::string list = "<list cur=\"p1\" fullscreen=\"true\" >\n";
    for (const Player& player : players)
        list += "<player name=\"" + player.name + "\" num=\"" + std::to_string(player.number) + "\" />\n";
    Write("List.xml", list + "</list>\n");

    std::set<std::wstring> keys;
    std::set<int> numbers;
    std::vector<std::wstring> kept;
    for (const Player& player : players) {
        const std::wstring name = Jorl::StringToWString(player.name);
        if (keys.count(PlayerNameKey(name)) || numbers.count(player.number))
            continue;
        keys.insert(PlayerNameKey(name));
        numbers.insert(player.number);
        kept.push_back(name);
    }
    ASSERT_LT(kept.size(), players.size() * 9 / 10) << "the list refuses many";

    PlayerList read;
    ASSERT_EQ(ReadPlayerList(mDir / "List.xml", &read), PlayerListRead::Read);
    std::vector<std::wstring> names;
    for (const PlayerListEntry& player : read.mPlayers)
        names.push_back(player.mName);
    EXPECT_EQ(names, kept);
    ASSERT_GE(read.mCurrentIndex, 0);
    EXPECT_EQ(read.mPlayers[size_t(read.mCurrentIndex)].mName, L"P1") << "found in another letter case";
}

// A list whose names were made to share one hash: every name is still told
// from every other (letter case not counted), and the look-ups cost a
// logarithm a player, not a comparison with every name before.
TEST(PlayerEntries, NamesSharingOneHashCostALogarithmAPlayer)
{
    const int stages = 12;
    const std::vector<std::wstring> shared = CollidingNames::Make(stages, size_t(1) << stages);
    ASSERT_EQ(shared.size(), size_t(1) << stages);
    for (const std::wstring& name : shared)
        ASSERT_EQ(CollidingNames::Hash(PlayerNameKey(name)), CollidingNames::Hash(PlayerNameKey(shared[0])));

    // Each name of the hash, then now and again one of them again in lower
    // case, a name of the hash already kept, or an ordinary name.
    std::vector<std::wstring> names;
    for (size_t n = 0; n < shared.size(); ++n) {
        names.push_back(shared[n]);
        if (n % 5 == 4)
            names.push_back(shared[n / 2]);
        if (n % 7 == 6) {
            std::wstring lower = shared[n - 3];
            for (wchar_t& c : lower)
                if (c >= L'A' && c <= L'Z')
                    c = wchar_t(c - L'A' + L'a');
            names.push_back(lower);
        }
        if (n % 3 == 0)
            names.push_back(L"Player" + std::to_wstring(n));
    }

    std::vector<PlayerListEntry> kept;
    PlayerEntries entries(&kept);
    std::set<std::wstring> keys;
    std::vector<std::wstring> expected;
    for (size_t n = 0; n < names.size(); ++n) {
        PlayerListEntry player;
        player.mName = names[n];
        player.mNumber = int(n);
        std::string why;
        const bool fresh = keys.insert(PlayerNameKey(names[n])).second;
        if (fresh)
            expected.push_back(names[n]);
        ASSERT_EQ(entries.Admit(player, true, why), fresh) << Jorl::WStringToUtf8(names[n]);
    }
    std::vector<std::wstring> keptNames;
    for (const PlayerListEntry& player : kept)
        keptNames.push_back(player.mName);
    EXPECT_EQ(keptNames, expected);

    // Compared in turn, the names of the hash would cost 8 million
    // comparisons; kept in order, a few times log2(4096) = 12 a player (a
    // look-up and an insertion in a balanced tree).
    const PlayerEntries::Work work = entries.DoneSoFar();
    const size_t lookUps = names.size();
    EXPECT_LE(work.mComparisons, lookUps * 4 * stages) << "comparisons";
    EXPECT_LE(work.mSlots, lookUps * 16) << "slots read";
}

// Two names are one player's exactly when their keys are the same: ASCII
// letters match in either case, nothing else does.
TEST(PlayerNames, SameNameExactlyWhenTheKeysAreTheSame)
{
    const struct {
        const wchar_t* a;
        const wchar_t* b;
    } cases[] = {
        {L"Ann", L"ANN"}, {L"ann", L"aNn"}, {L"Ann", L"Anna"}, {L"", L""}, {L"\u00e9", L"\u00c9"},
        {L"a1", L"A1"},   {L"[", L"{"},     {L"`", L"@"},      {L"z", L"Z"}, {L"Ann ", L"Ann"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SamePlayerName(c.a, c.b), PlayerNameKey(c.a) == PlayerNameKey(c.b)) << Jorl::WStringToUtf8(c.a);
    EXPECT_TRUE(SamePlayerName(L"Ann", L"aNN"));
    EXPECT_FALSE(SamePlayerName(L"\u00e9", L"\u00c9"));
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
    JorlTest::WriteFile(dir / "sub/b.xml", "b");
    fs::create_directory(dir / "damaged");
    for (const char* name : {"", ".", "..", "../a.xml", "damaged", "missing.xml"})
        EXPECT_FALSE(MoveIntoSubfolder(dir.Path(), name, "damaged")) << name;
    EXPECT_FALSE(MoveIntoSubfolder(dir.Path(), "a.xml", "../out"));
    EXPECT_TRUE(MoveIntoSubfolder(dir.Path() + "/", "a.xml", "damaged"));
    EXPECT_EQ(JorlTest::ReadFile(dir / "damaged/a.xml"), "a");
    // A folder goes with what it holds.
    EXPECT_TRUE(MoveIntoSubfolder(dir.Path(), "sub", "damaged"));
    EXPECT_EQ(JorlTest::ReadFile(dir / "damaged/sub/b.xml"), "b");

    // The folder itself may be a link; the entry is moved in its target.
    JorlTest::TempFolder real;
    JorlTest::WriteFile(real / "c.xml", "c");
    fs::create_directory_symlink(real.Path(), dir / "linked");
    EXPECT_TRUE(MoveIntoSubfolder(dir / "linked", "c.xml", "damaged"));
    EXPECT_EQ(JorlTest::ReadFile(real / "damaged/c.xml"), "c");
}

// A damaged save beside a sound backup, in folders where setting it aside
// is hard: the player's progress always comes from the backup, whose bytes
// never change. An application-data folder that is a link works as a real
// one, and so does a folder standing at the save's path; where the damaged
// file truly cannot go aside ("damaged" taken by a file), it stays, the
// backup stays beside it to be read in place, and the check reports the
// damage.
TEST(ProfileCheckFolders, ADamagedSaveNeverCostsItsBackup)
{
    const std::string good = "<save><episode cur_level=\"L04\" /></save>";
    const std::string bad = "<save>\n<episode cur_level=\"L04\">";
    const struct {
        const char* name;
        bool linkedFolder;
        bool damagedIsAFile;
        bool saveIsAFolder;
        Recovery recovery; // what the manager then does
    } cases[] = {
        {"linked folder", true, false, false, Recovery::Restored},
        {"save path a folder", false, false, true, Recovery::Restored},
        {"damaged is a file", false, true, false, Recovery::FromBackup},
        {"damaged is a file, save path a folder", false, true, true, Recovery::FromBackup},
        {"all three", true, true, true, Recovery::FromBackup},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JorlTest::TempFolder real, links;
        const std::string folder = c.linkedFolder ? links / "appdata" : real.Path();
        if (c.linkedFolder)
            fs::create_directory_symlink(real.Path(), folder);
        Jorl::SetAppDataFolder(folder + "/");
        JorlTest::WriteFile(real / "List.xml", kList);
        JorlTest::WriteFile(real / "SaveFile_0.xml.bak", good);
        if (c.saveIsAFolder)
            JorlTest::WriteFile(real / "SaveFile_0.xml/inside", bad);
        else
            JorlTest::WriteFile(real / "SaveFile_0.xml", bad);
        if (c.damagedIsAFile)
            JorlTest::WriteFile(real / "damaged", "x");

        EXPECT_FALSE(CheckProfilesAndSaves());
        EXPECT_EQ(JorlTest::ReadFile(real / "SaveFile_0.xml.bak"), good);
        if (c.recovery == Recovery::Restored) {
            EXPECT_EQ(JorlTest::ReadFile(real / "SaveFile_0.xml"), good);
            EXPECT_TRUE(fs::exists(real / "damaged/SaveFile_0.xml"));
            EXPECT_TRUE(CheckProfilesAndSaves()) << "the next start is clean";
        } else {
            EXPECT_TRUE(fs::exists(real / "SaveFile_0.xml"));
            EXPECT_EQ(RecoverSaveFile(0), Recovery::FromBackup);
            EXPECT_EQ(JorlTest::ReadFile(real / "SaveFile_0.xml.bak"), good);
        }
        Jorl::SetAppDataFolder("");
    }
}

// The same for the player list: its sound backup is read in place, and the
// save files it names stay where they are.
TEST(ProfileCheckFolders, ADamagedListThatCannotGoAsideIsReadFromItsBackup)
{
    JorlTest::TempFolder dir;
    Jorl::SetAppDataFolder(dir.Path());
    const std::string save = "<save><episode cur_level=\"L04\" /></save>";
    JorlTest::WriteFile(dir / "List.xml", "<list cur=\"Ann\"");
    JorlTest::WriteFile(dir / "List.xml.bak", kList);
    JorlTest::WriteFile(dir / "SaveFile_0.xml", save);
    JorlTest::WriteFile(dir / "damaged", "x");
    EXPECT_FALSE(CheckProfilesAndSaves());
    EXPECT_EQ(JorlTest::ReadFile(dir / "List.xml.bak"), kList);
    EXPECT_EQ(JorlTest::ReadFile(dir / "SaveFile_0.xml"), save);
    EXPECT_EQ(RecoverPlayerList(), Recovery::FromBackup);

    // A missing list with a sound backup is taken back from it, no damage.
    fs::remove(dir / "damaged");
    fs::remove(dir / "List.xml");
    EXPECT_TRUE(CheckProfilesAndSaves());
    EXPECT_EQ(JorlTest::ReadFile(dir / "List.xml"), kList);
    Jorl::SetAppDataFolder("");
}

// What saves cut short by a kill left beside the player files goes when the
// copy holding the lock sweeps (the check alone removes nothing); every
// copy the player made stays, whatever its name, a hard link to a live
// file too, and so does a name an earlier version's killed save may have
// left ("List.xml.x9Y8z7"), which nothing tells from such a copy. Killed
// writes of other files, or in a sub-folder, are not the sweep's.
TEST_F(ProfileCheck, OnlyTheWritersLeftoversGoNeverThePlayersCopies)
{
    Write("List.xml", kList);
    Write("SaveFile_0.xml", kNewGame);
    Write("SaveFile_12.xml", kNewGame);
    fs::create_directory(mDir / "sub");
    const struct {
        const char* target;
        bool removed;
    } killed[] = {
        {"List.xml", true},         {"SaveFile_0.xml", true}, {"SaveFile_0.xml", true},
        {"SaveFile_12.xml", true},  {"settings.dat", false},  {"sub/List.xml", false},
        {"SaveFile_012.xml", false},
    };
    std::map<std::string, bool> leftovers; // name: removed
    for (const auto& k : killed) {
        std::set<std::string> before;
        for (const auto& e : fs::recursive_directory_iterator(mDir.Path()))
            before.insert(fs::relative(e.path(), mDir.Path()).string());
        ASSERT_TRUE(JorlTest::KillWriterMidWrite(mDir / k.target, "<save>\r\n<episode cur_lev")) << k.target;
        for (const auto& e : fs::recursive_directory_iterator(mDir.Path()))
            if (const std::string name = fs::relative(e.path(), mDir.Path()).string(); !before.count(name))
                leftovers[name] = k.removed;
    }
    ASSERT_EQ(leftovers.size(), std::size(killed));

    // The player's own copies, private as the game's files are.
    const struct {
        const char* name;
        const char* of;
        bool link;
    } copies[] = {
        {"SaveFile_0.xml.backup", "SaveFile_0.xml", false}, {"SaveFile_0.xml.before", "SaveFile_0.xml", false},
        {"List.xml.old001", "List.xml", false},             {"SaveFile_12.xml.tess01", "SaveFile_12.xml", false},
        {"List.xml.x9Y8z7", "List.xml", false},             {"SaveFile_0.xml.keep01", "SaveFile_0.xml", true},
    };
    for (const auto& c : copies) {
        if (c.link) {
            fs::create_hard_link(mDir / c.of, mDir / c.name);
        } else {
            fs::copy_file(mDir / c.of, mDir / c.name);
            fs::permissions(mDir / c.name, fs::perms::owner_read | fs::perms::owner_write);
        }
    }
    fs::permissions(mDir / "SaveFile_0.xml", fs::perms::owner_read | fs::perms::owner_write);
    const auto all = JorlTest::FolderFiles(mDir.Path());

    EXPECT_TRUE(CheckProfilesAndSaves());
    EXPECT_EQ(JorlTest::FolderFiles(mDir.Path()), all) << "the check alone removes nothing";

    EXPECT_EQ(RemoveUnfinishedSaves(), 4);
    auto kept = all;
    for (const auto& [name, removed] : leftovers)
        if (removed)
            kept.erase(name);
    EXPECT_EQ(JorlTest::FolderFiles(mDir.Path()), kept);
    for (const auto& [name, removed] : leftovers)
        EXPECT_NE(name.find(".unfinished-"), std::string::npos) << name;
}
