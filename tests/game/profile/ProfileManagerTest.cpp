// The player list and the save files through the profile manager: what it
// writes the start-up check accepts and it reads back, player numbers stay
// each player's own, and no failure of the disk or of a file loses a
// player's progress unseen.
#include "game/profile/ProfileManager.h"

#include "engine/platform/files/AtomicFile.h"
#include "engine/platform/files/FileMove.h"
#include "engine/platform/files/FileSystem.h"
#include "engine/util/Folders.h"
#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"
#include "engine/xml/XMLWriter.h"
#include "game/app/PlayerEntries.h"
#include "game/app/PlayerList.h"
#include "game/app/ProfileCheck.h"
#include "game/app/TextTable.h"
#include "game/profile/SaveParts.h"
#include "tests/engine/pak/TestFiles.h"
#include "tests/engine/xml/HostileNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

namespace {

using JorlTest::ReadFile;
using JorlTest::WriteFile;

const char kBom[] = "\xEF\xBB\xBF";
const char kNewGame[] = "\xEF\xBB\xBF<save>\r\n\r\n<episode cur_level=\"L01\" />\r\n\r\n</save>";

// The manager's players, in list order.
std::vector<std::wstring> Names(const ProfileManager* pm)
{
    std::vector<std::wstring> names;
    for (const PlayerListEntry& player : pm->mPlayers)
        names.push_back(player.mName);
    return names;
}

// The listed player of that name; a test fails on none.
const PlayerListEntry& Player(const ProfileManager* pm, const std::wstring& name)
{
    static const PlayerListEntry kNobody;
    const PlayerListEntry* player = pm->FindPlayer(name);
    EXPECT_NE(player, nullptr) << Jorl::WStringToUtf8(name.substr(0, 40));
    return player ? *player : kNobody;
}

// Stands for the game's parts: writes an episode naming its scene and
// records what it is asked to do.
class RecordingParts : public SaveParts {
public:
    void Write(Jorl::XMLWriter& writer) override
    {
        if (mOnWrite)
            mOnWrite();
        writer.Write("<episode cur_level=\"" + Jorl::XMLEscape(mScene) + "\">\n\n</episode>\n\n");
    }
    void Read(Jorl::XMLParser&, const Jorl::XMLToken& start) override
    {
        mRead.push_back(start.mValue + L":" + Jorl::AttributeText(start, L"cur_level"));
        if (start.mValue == L"episode" && mOnEpisode)
            mOnEpisode();
    }
    void Reset() override { mRead.push_back(L"reset"); }
    void StartFirstScene() override { mRead.push_back(L"first scene"); }
    void ShowPointer() override {}

    std::wstring mScene = L"L01";
    std::vector<std::wstring> mRead;
    std::function<void()> mOnEpisode;
    // Called as a save's text is made.
    std::function<void()> mOnWrite;
};

class Profiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        Jorl::SetAppDataFolder(mDir.Path());
        if (!gTextTable)
            gTextTable = new TextTable();
        (*gTextTable)[L"DEFAULT_PLAYER_NAME"] = L"Anna";
        // The manager lives for the process: every test starts it afresh.
        pm->mCurrentNumber = 0;
        pm->mCurrentName.clear();
        pm->mPlayers.clear();
        pm->mUnlisted.clear();
        pm->mWindowed = true;
        pm->SetSaveParts(&mParts);
    }
    void TearDown() override
    {
        pm->FinishWrites();
        Jorl::Platform::SetAtomicFileByteLimitForTests(-1);
        pm->SetSaveParts(nullptr);
        Jorl::SetAppDataFolder("");
    }
    std::string File(const std::string& name) const { return mDir / name; }
    // Writes a list of players by name and number, the first one current.
    void WriteList(const std::vector<std::pair<std::wstring, int>>& players)
    {
        Jorl::XMLWriter w;
        w.Write("<list cur=\"" + Jorl::XMLEscape(players.front().first) + "\" fullscreen=\"false\" >\n");
        for (const auto& [name, number] : players)
            w.Write("<player name=\"" + Jorl::XMLEscape(name) + "\" num=\"" + std::to_string(number) +
                    "\" sound=\"50\" music=\"50\" />\n");
        w.Write("</list>\n");
        ASSERT_TRUE(w.Commit(File("List.xml")));
    }

    // The players Ann (number 0, sound 7, music 8) and "Odd" with the
    // attributes given, then the players `after`; Ann or Odd current.
    static void WriteListWithOdd(const std::string& path, bool oddIsCurrent, const std::string& oddAttributes,
                                 const std::string& after = "")
    {
        WriteFile(path, std::string("<list cur=\"") + (oddIsCurrent ? "Odd" : "Ann") + "\" fullscreen=\"true\" >\n" +
                            "<player name=\"Ann\" num=\"0\" sound=\"7\" music=\"8\" />\n<player name=\"Odd\" " +
                            oddAttributes + " />\n" + after + "</list>\n");
    }

    ProfileManager* pm = ProfileManager::GetInstance();
    JorlTest::TempFolder mDir;
    RecordingParts mParts;
};

TEST_F(Profiles, FirstRunWritesTheDefaultPlayerAndANewGame)
{
    EXPECT_TRUE(pm->LoadProfileList());
    EXPECT_EQ(ReadFile(File("List.xml")),
              std::string(kBom) + "<list cur=\"Anna\" fullscreen=\"true\" >\r\n\r\n\t<player name=\"Anna\" num=\"0\" "
                                  "sound=\"50\" music=\"50\" extras_unlocked=\"false\" custom_cursors=\"true\" />\r\n"
                                  "\r\n</list>\r\n");
    EXPECT_EQ(pm->mCurrentName, L"Anna");
    EXPECT_EQ(pm->mCurrentNumber, 0);
    EXPECT_FALSE(pm->mWindowed);

    pm->LoadGame();
    EXPECT_EQ(ReadFile(File("SaveFile_0.xml")), kNewGame);
    EXPECT_EQ(mParts.mRead, (std::vector<std::wstring>{L"first scene", L"episode:L01"}));
    EXPECT_TRUE(CheckProfilesAndSaves());
    // Read again, the list is there: no first run.
    EXPECT_FALSE(pm->LoadProfileList());
}

// A list whose current player was left out, and no player kept: nobody is
// current (-1), and nothing is written for anybody.
TEST_F(Profiles, ACurrentNameOfAPlayerLeftOutWithNoneKeptGivesNumberMinusOne)
{
    WriteFile(File("List.xml"), "<list cur=\"Di\" fullscreen=\"false\" >\n"
                                "<player name=\"\" num=\"4\" />\n"
                                "<player name=\"Cy\" num=\"-1\" /><player name=\"Di\" />\n</list>\n");
    EXPECT_TRUE(CheckProfilesAndSaves());
    EXPECT_FALSE(pm->LoadProfileList());
    EXPECT_EQ(pm->mCurrentNumber, -1);
    EXPECT_TRUE(pm->mPlayers.empty());
    EXPECT_TRUE(pm->mWindowed);
    EXPECT_FALSE(pm->SaveGame(false));
    EXPECT_FALSE(Jorl::Platform::EntryExists(File("SaveFile_-1.xml")));
}

// Odd values in a player's entry, each through both readers of the list:
// the start-up check passes exactly when the manager reads the list, sets
// nothing aside, and the manager keeps the other players as they were. A
// player whose number is no integer by the engine's rules is left out by
// both; missing volumes are 50 for both.
TEST_F(Profiles, OddPlayerEntriesReadAlikeByTheCheckAndTheManager)
{
    const struct {
        const char* name;
        std::string attributes; // of the player "Odd", after its name
        bool kept;
        int number, sound, music;
    } cases[] = {
        {"num 1e3", "num=\"1e3\" sound=\"1\" music=\"2\"", false, 0, 0, 0},
        {"num with a blank", "num=\" 5\" sound=\"1\" music=\"2\"", false, 0, 0, 0},
        {"num with a plus", "num=\"+5\" sound=\"1\" music=\"2\"", false, 0, 0, 0},
        {"num empty", "num=\"\" sound=\"1\" music=\"2\"", false, 0, 0, 0},
        {"num missing", "sound=\"1\" music=\"2\"", false, 0, 0, 0},
        {"num taken", "num=\"0\" sound=\"1\" music=\"2\"", false, 0, 0, 0},
        {"num in hex", "num=\"0x10\" sound=\"1\" music=\"2\"", true, 16, 1, 2},
        {"sound missing", "num=\"5\" music=\"2\"", true, 5, 50, 2},
        {"music missing", "num=\"5\" sound=\"1\"", true, 5, 1, 50},
        {"both missing", "num=\"5\"", true, 5, 50, 50},
        {"sound no number", "num=\"5\" sound=\"loud\" music=\"2\"", true, 5, 0, 2},
        {"flags odd", "num=\"5\" sound=\"1\" music=\"2\" extras_unlocked=\"TRUE\" custom_cursors=\"no\"", true, 5,
         1, 2},
    };
    for (const auto& c : cases) {
        for (bool oddIsCurrent : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (oddIsCurrent ? ", current" : ""));
            JorlTest::TempFolder dir;
            Jorl::SetAppDataFolder(dir.Path());
            WriteListWithOdd(dir / "List.xml", oddIsCurrent, c.attributes,
                             "<player name=\"Bo\" num=\"3\" sound=\"9\" music=\"10\" />\n");
            WriteFile(dir / "SaveFile_0.xml", kNewGame);
            WriteFile(dir / "SaveFile_3.xml", kNewGame);

            EXPECT_TRUE(CheckProfilesAndSaves());
            EXPECT_FALSE(Jorl::Platform::EntryExists(dir / "damaged"));
            ASSERT_FALSE(pm->LoadProfileList());
            EXPECT_EQ(Player(pm, L"Ann").mNumber, 0);
            EXPECT_EQ(Player(pm, L"Bo").mNumber, 3);
            EXPECT_EQ(Player(pm, L"Bo").mSound, 9);
            EXPECT_EQ(Player(pm, L"Bo").mMusic, 10);
            EXPECT_EQ(pm->FindPlayer(L"Odd") != nullptr, c.kept);
            if (c.kept) {
                EXPECT_EQ(Names(pm), (std::vector<std::wstring>{L"Ann", L"Odd", L"Bo"}));
                EXPECT_EQ(Player(pm, L"Odd").mNumber, c.number);
                EXPECT_EQ(Player(pm, L"Odd").mSound, c.sound);
                EXPECT_EQ(Player(pm, L"Odd").mMusic, c.music);
                EXPECT_FALSE(Player(pm, L"Odd").mExtrasUnlocked);
            }
            // A current player left out gives its place to the first kept.
            EXPECT_EQ(pm->mCurrentName, oddIsCurrent && c.kept ? L"Odd" : L"Ann");
            // The manager's own list, written back, passes as well.
            ASSERT_TRUE(pm->SaveProfileList(false));
            EXPECT_TRUE(CheckProfilesAndSaves());
        }
    }
    Jorl::SetAppDataFolder(mDir.Path());
}

// Volumes and flags are a listed player's own and go into the list it
// writes; a deleted player's stay behind under its name (a player created
// again under it finds its flags), and those stored for a current name that
// names nobody listed are read back for it.
TEST_F(Profiles, SettingsFollowTheirPlayerAndOutliveADeletion)
{
    WriteFile(File("List.xml"), "<list cur=\"Ann\" fullscreen=\"true\" >\n"
                                "<player name=\"Ann\" num=\"0\" sound=\"7\" music=\"8\" />\n"
                                "<player name=\"Bo\" num=\"1\" sound=\"9\" music=\"10\" extras_unlocked=\"true\" "
                                "custom_cursors=\"false\" />\n</list>\n");
    ASSERT_FALSE(pm->LoadProfileList());
    EXPECT_EQ(pm->GetSoundVolume(), 7);
    pm->SetVolumes(11, 12);
    pm->SetExtrasUnlocked();
    pm->SetCustomCursors(false);
    ASSERT_TRUE(pm->SaveProfileList(false));
    EXPECT_NE(ReadFile(File("List.xml")).find("name=\"Ann\" num=\"0\" sound=\"11\" music=\"12\" "
                                              "extras_unlocked=\"true\" custom_cursors=\"false\""),
              std::string::npos);

    pm->DeleteProfile(L"Bo");
    EXPECT_EQ(pm->FindPlayer(L"Bo"), nullptr);
    for (const wchar_t* name : {L"Bo", L"Cy"}) {
        ASSERT_TRUE(pm->CreateProfile(name));
        const PlayerListEntry& created = Player(pm, name);
        const bool again = std::wstring(name) == L"Bo";
        EXPECT_EQ(created.mExtrasUnlocked, again) << again;
        EXPECT_EQ(created.mCustomCursors, !again) << again;
    }

    // A current name of nobody listed: the defaults, then what is stored.
    pm->mCurrentName = L"Nobody";
    EXPECT_EQ(std::tuple(pm->GetSoundVolume(), pm->GetMusicVolume(), pm->GetCustomCursors()),
              std::tuple(100, 75, true));
    pm->SetVolumes(3, 4);
    pm->SetCustomCursors(false);
    EXPECT_EQ(std::tuple(pm->GetSoundVolume(), pm->GetMusicVolume(), pm->GetCustomCursors()),
              std::tuple(3, 4, false));
    EXPECT_EQ(pm->FindPlayer(L"Nobody"), nullptr);
    EXPECT_EQ(Names(pm), (std::vector<std::wstring>{L"Ann", L"Bo", L"Cy"}));
}

// A new player takes one more than the highest number listed, passing over
// numbers whose save or backup is on disk: those belong to players the list
// does not name (left out, or missing from a list taken from its backup),
// and the new player would read their game and write over it.
TEST_F(Profiles, NewPlayersAreNumberedAfterTheHighestAndNeverTakeASaveOnDisk)
{
    const struct {
        std::vector<std::pair<std::wstring, int>> listed;
        const wchar_t* deleted;
        std::vector<const char*> onDisk;
        int expected;
    } cases[] = {
        {{{L"A", 0}}, nullptr, {}, 1},
        {{{L"A", 0}, {L"B", 3}}, nullptr, {}, 4},
        {{{L"A", 0}, {L"B", 3}}, L"B", {}, 1},
        {{{L"A", 5}}, L"A", {}, 0},
        // At the highest number allowed, the lowest free one.
        {{{L"A", kMaxPlayerNumber}}, nullptr, {}, 0},
        {{{L"A", 0}, {L"B", 1}, {L"C", kMaxPlayerNumber}}, nullptr, {}, 2},
        // Saves nobody listed owns, or only their backups.
        {{{L"A", 0}}, nullptr, {"SaveFile_1.xml"}, 2},
        {{{L"A", 0}}, nullptr, {"SaveFile_1.xml.bak"}, 2},
        {{{L"A", 0}}, nullptr, {"SaveFile_1.xml", "SaveFile_2.xml.bak", "SaveFile_4.xml"}, 3},
        {{{L"A", 0}, {L"B", 3}}, L"B", {"SaveFile_1.xml"}, 2},
        {{{L"A", kMaxPlayerNumber}}, nullptr, {"SaveFile_0.xml", "SaveFile_1.xml.bak"}, 2},
    };
    for (const auto& c : cases) {
        WriteList(c.listed);
        ASSERT_FALSE(pm->LoadProfileList());
        if (c.deleted)
            pm->DeleteProfile(c.deleted);
        for (const char* name : c.onDisk)
            WriteFile(File(name), kNewGame);
        ASSERT_TRUE(pm->CreateProfile(L"New"));
        EXPECT_EQ(Player(pm, L"New").mNumber, c.expected)
            << c.listed.size() << (c.deleted ? " deleted " : " ") << c.onDisk.size() << " on disk";
        for (const char* name : c.onDisk) {
            EXPECT_EQ(ReadFile(File(name)), kNewGame) << name;
            Jorl::Platform::DeleteFile(File(name));
        }
    }
}

// The new-player dialog's player: the list naming it as current is written
// before anything else changes. On a full disk it is not made: the players,
// the current player (whose game was not touched) and what a deleted player
// of that name left stay as they were, and the failure is told. Once there
// is room, it is made, listed as current, with a new game of its own.
TEST_F(Profiles, APlayerWhoseListCannotBeWrittenIsNotMade)
{
    WriteList({{L"Tess", 0}, {L"Bo", 1}});
    ASSERT_FALSE(pm->LoadProfileList());
    pm->SelectProfile(L"Bo");
    pm->SetExtrasUnlocked();
    pm->DeleteProfile(L"Bo");
    pm->SelectProfile(L"Tess");
    ASSERT_EQ(pm->mCurrentName, L"Tess");
    const std::string list = ReadFile(File("List.xml"));
    mParts.mRead.clear();

    Jorl::Platform::SetAtomicFileByteLimitForTests(0);
    EXPECT_FALSE(pm->AddPlayer(L"Bo"));
    Jorl::Platform::SetAtomicFileByteLimitForTests(-1);
    EXPECT_EQ(Names(pm), std::vector<std::wstring>{L"Tess"});
    EXPECT_EQ(std::tuple(pm->mCurrentName, pm->mCurrentNumber), std::tuple(std::wstring(L"Tess"), 0));
    EXPECT_TRUE(mParts.mRead.empty()) << "the game in memory is still Tess's";
    EXPECT_EQ(ReadFile(File("List.xml")), list);
    EXPECT_FALSE(Jorl::Platform::EntryExists(File("SaveFile_1.xml")));
    std::string why;
    EXPECT_TRUE(pm->TakeUnreportedWriteFailure(&why));
    EXPECT_EQ(why, "No space left on device");

    ASSERT_TRUE(pm->AddPlayer(L"Bo"));
    EXPECT_EQ(Names(pm), (std::vector<std::wstring>{L"Tess", L"Bo"}));
    EXPECT_EQ(std::tuple(pm->mCurrentName, pm->mCurrentNumber), std::tuple(std::wstring(L"Bo"), 1));
    EXPECT_TRUE(Player(pm, L"Bo").mExtrasUnlocked) << "what the deleted Bo left is taken up";
    EXPECT_EQ(mParts.mRead, (std::vector<std::wstring>{L"reset", L"first scene", L"episode:L01"}));
    EXPECT_NE(ReadFile(File("List.xml")).find("cur=\"Bo\""), std::string::npos);
    EXPECT_EQ(ReadFile(File("SaveFile_1.xml")), kNewGame);
    EXPECT_FALSE(pm->TakeUnreportedWriteFailure(&why));
}

// Choosing a name nobody listed has changes nothing: the current player
// stays, with the game in memory, and saves still go to that player's file.
TEST_F(Profiles, SelectingANameNobodyHasChangesNothing)
{
    WriteList({{L"Tess", 0}, {L"Bo", 1}});
    ASSERT_FALSE(pm->LoadProfileList());
    mParts.mRead.clear();
    for (const wchar_t* name : {L"", L"Nobody", L"bo"})
        EXPECT_FALSE(pm->SelectProfile(name)) << Jorl::WStringToUtf8(name);
    EXPECT_EQ(std::tuple(pm->mCurrentName, pm->mCurrentNumber), std::tuple(std::wstring(L"Tess"), 0));
    EXPECT_TRUE(mParts.mRead.empty());
    mParts.mScene = L"L05";
    ASSERT_TRUE(pm->SaveGame(false));
    EXPECT_NE(ReadFile(File("SaveFile_0.xml")).find("L05"), std::string::npos);
    EXPECT_FALSE(Jorl::Platform::EntryExists(File("SaveFile_1.xml")));
}

// The list is damaged, has no backup, and nothing can be set aside ("damaged"
// is a file): the saves beside it stay, their owners unknown. The first-run
// placeholder takes a number none of them has, plays a new game of its own,
// and goes with its own file when the new player replaces it; the saves
// left keep their bytes through all of it.
TEST_F(Profiles, TheFirstRunPlayerNeverTakesASaveLeftOnDisk)
{
    const std::string tess = std::string(kBom) + "<save>\r\n<episode cur_level=\"L04\" />\r\n</save>";
    WriteFile(File("List.xml"), "<list cur=\"Tess\" fullscreen=\"false\" >\n<player name");
    WriteFile(File("SaveFile_0.xml"), tess);
    WriteFile(File("SaveFile_1.xml.bak"), tess);
    WriteFile(File("damaged"), "x");
    EXPECT_FALSE(CheckProfilesAndSaves());
    EXPECT_TRUE(pm->LoadProfileList());
    EXPECT_EQ(std::tuple(pm->mCurrentName, pm->mCurrentNumber), std::tuple(std::wstring(L"Anna"), 2));
    EXPECT_NE(ReadFile(File("List.xml")).find("name=\"Anna\" num=\"2\""), std::string::npos);
    mParts.mRead.clear();
    pm->LoadGame();
    EXPECT_EQ(mParts.mRead, (std::vector<std::wstring>{L"first scene", L"episode:L01"}));
    EXPECT_EQ(ReadFile(File("SaveFile_2.xml")), kNewGame);

    ASSERT_TRUE(pm->AddPlayer(L"Dee"));
    pm->DeleteFirstRunPlayer();
    ASSERT_TRUE(pm->SaveProfileList(false));
    EXPECT_EQ(Names(pm), std::vector<std::wstring>{L"Dee"});
    EXPECT_EQ(Player(pm, L"Dee").mNumber, 3);
    mParts.mScene = L"L02";
    ASSERT_TRUE(pm->SaveGame(false));
    EXPECT_FALSE(Jorl::Platform::EntryExists(File("SaveFile_2.xml")));
    EXPECT_NE(ReadFile(File("SaveFile_3.xml")).find("L02"), std::string::npos);
    EXPECT_EQ(ReadFile(File("SaveFile_0.xml")), tess);
    EXPECT_EQ(ReadFile(File("SaveFile_1.xml.bak")), tess);
}

// The player deleted takes only its own files: the number is not read
// after its entries are gone (which gave 0, another player's save).
// A player is found by its exact name wherever the list has moved it since
// the last look-up, and a name the list no longer has is found nowhere.
TEST_F(Profiles, PlayersAreFoundWhereverTheListMovedThem)
{
    for (const wchar_t* name : {L"Ann", L"Bo", L"Cy"})
        ASSERT_TRUE(pm->CreateProfile(name));
    EXPECT_EQ(Player(pm, L"Cy").mNumber, 2);
    pm->mPlayers.erase(pm->mPlayers.begin());
    EXPECT_EQ(Player(pm, L"Cy").mNumber, 2);
    std::swap(pm->mPlayers[0], pm->mPlayers[1]);
    EXPECT_EQ(Player(pm, L"Bo").mNumber, 1);
    EXPECT_EQ(Player(pm, L"Cy").mNumber, 2);
    pm->mPlayers[0].mName = L"Dee";
    EXPECT_EQ(pm->FindPlayer(L"Cy"), nullptr);
    EXPECT_EQ(pm->FindPlayer(L"cy"), nullptr) << "the exact name";
    EXPECT_EQ(Player(pm, L"Bo").mNumber, 1);
    EXPECT_EQ(pm->FindPlayer(L"Ann"), nullptr);
}

TEST_F(Profiles, DeletingAPlayerRemovesOnlyItsOwnSave)
{
    WriteList({{L"Ann", 0}, {L"Bo", 3}});
    ASSERT_FALSE(pm->LoadProfileList());
    for (const char* name : {"SaveFile_0.xml", "SaveFile_3.xml", "SaveFile_3.xml.bak"})
        WriteFile(File(name), kNewGame);
    pm->DeleteProfile(L"Bo");
    EXPECT_TRUE(Jorl::Platform::EntryExists(File("SaveFile_0.xml")));
    EXPECT_FALSE(Jorl::Platform::EntryExists(File("SaveFile_3.xml")));
    EXPECT_FALSE(Jorl::Platform::EntryExists(File("SaveFile_3.xml.bak")));
    EXPECT_EQ(pm->GetProfileCount(), 1);
    EXPECT_EQ(pm->GetProfileName(0), L"Ann");
    EXPECT_EQ(pm->GetProfileName(1), L"");
    pm->DeleteProfile(L"Nobody");
    EXPECT_EQ(pm->GetProfileCount(), 1);
}

// Letter case is that of the engine's upper-casing: the Latin letters.
TEST_F(Profiles, NamesDifferingOnlyInCaseOrEmptyAreRefused)
{
    WriteList({{L"Anna", 0}, {L"Bo O'Neil", 1}});
    ASSERT_FALSE(pm->LoadProfileList());
    for (const wchar_t* name : {L"anna", L"ANNA", L"aNnA", L"bo o'neil", L""})
        EXPECT_FALSE(pm->CreateProfile(name)) << Jorl::XMLEscape(name);
    EXPECT_EQ(pm->GetProfileCount(), 2);
    EXPECT_TRUE(pm->CreateProfile(L"Annabel"));
    EXPECT_EQ(pm->GetProfileCount(), 3);
}

// Names a player may type survive the list, their own save and the
// start-up check, and each player's save comes back to that player.
TEST_F(Profiles, HostileNamesSurviveListSaveAndCheck)
{
    ASSERT_TRUE(pm->LoadProfileList());
    pm->LoadGame();
    for (const std::wstring& name : JorlTest::kHostileNames) {
        if (!name.empty()) {
            ASSERT_TRUE(pm->CreateProfile(name)) << Jorl::XMLEscape(name);
        }
    }
    for (const std::wstring& name : JorlTest::kHostileNames) {
        if (name.empty())
            continue;
        pm->SelectProfile(name);
        mParts.mScene = name; // the scene's name comes from data, but is escaped alike
        ASSERT_TRUE(pm->SaveGame(false)) << pm->GetLastWriteError();
    }
    EXPECT_TRUE(CheckProfilesAndSaves());
    EXPECT_FALSE(Jorl::Platform::EntryExists(File("damaged")));

    // The current player is written first; the rest keep their order.
    std::map<std::wstring, int> numbers;
    for (const PlayerListEntry& player : pm->mPlayers)
        numbers[player.mName] = player.mNumber;
    const std::wstring current = pm->mCurrentName;
    EXPECT_FALSE(pm->LoadProfileList());
    for (const auto& [name, number] : numbers)
        EXPECT_EQ(Player(pm, name).mNumber, number) << Jorl::XMLEscape(name);
    EXPECT_EQ(pm->mPlayers.size(), numbers.size());
    EXPECT_EQ(pm->mCurrentName, current);
    for (const std::wstring& name : JorlTest::kHostileNames) {
        if (name.empty())
            continue;
        mParts.mRead.clear();
        pm->SelectProfile(name);
        EXPECT_EQ(mParts.mRead, (std::vector<std::wstring>{L"reset", L"episode:" + name})) << Jorl::XMLEscape(name);
    }
}

// A damaged save goes aside as the start-up check sets it, and the last
// good one, kept as ".bak", is read in its place.
TEST_F(Profiles, ADamagedSaveFallsBackToItsBackup)
{
    ASSERT_TRUE(pm->LoadProfileList());
    mParts.mScene = L"L03";
    ASSERT_TRUE(pm->SaveGame(false));
    mParts.mScene = L"L04";
    ASSERT_TRUE(pm->SaveGame(false));
    const std::string damaged = "<save>\r\n<episode cur_level=\"L0";
    WriteFile(File("SaveFile_0.xml"), damaged);

    mParts.mRead.clear();
    pm->LoadGame();
    EXPECT_EQ(mParts.mRead, std::vector<std::wstring>{L"episode:L03"});
    EXPECT_EQ(ReadFile(File("damaged/SaveFile_0.xml")), damaged);
    EXPECT_TRUE(CheckSaveFile(0));

    // With no sound backup either, only then a new game; the damaged file
    // is still kept.
    WriteFile(File("SaveFile_0.xml"), damaged);
    WriteFile(File("SaveFile_0.xml.bak"), "<save>");
    mParts.mRead.clear();
    pm->LoadGame();
    EXPECT_EQ(mParts.mRead, (std::vector<std::wstring>{L"first scene", L"episode:L01"}));
    EXPECT_EQ(ReadFile(File("SaveFile_0.xml")), kNewGame);
    EXPECT_TRUE(Jorl::Platform::EntryExists(File("damaged")));
}

// One launch of the game as far as the player files go: the start-up
// check, the list, the current player's save read, and the save that
// reading the episode asks for.
void Launch(ProfileManager* pm)
{
    CheckProfilesAndSaves();
    pm->LoadProfileList();
    pm->LoadGame();
}

// A damaged save beside a good backup: both launches resume from the
// backup, damaged/ keeps the bad file, and the backup survives the saves
// that follow (each replaces it only with a save that came from it).
TEST_F(Profiles, TwoLaunchesWithADamagedSaveResumeFromTheBackup)
{
    WriteList({{L"Ann", 0}});
    const std::string good = std::string(kBom) + "<save>\r\n<episode cur_level=\"L07\" />\r\n</save>";
    const std::string bad = "<save>\r\n<episode cur_level=\"L0";
    WriteFile(File("SaveFile_0.xml"), bad);
    WriteFile(File("SaveFile_0.xml.bak"), good);
    for (int launch = 1; launch <= 2; ++launch) {
        SCOPED_TRACE(launch);
        mParts.mRead.clear();
        Launch(pm);
        EXPECT_EQ(mParts.mRead, std::vector<std::wstring>{L"episode:L07"});
        EXPECT_EQ(ReadFile(File("damaged/SaveFile_0.xml")), bad);
        EXPECT_FALSE(Jorl::Platform::EntryExists(File("damaged/SaveFile_0.xml.1")));
        // The game goes on in L07 and saves.
        mParts.mScene = L"L07";
        ASSERT_TRUE(pm->SaveGame(false));
        EXPECT_EQ(ReadFile(File("SaveFile_0.xml.bak")).find("L07") != std::string::npos, true);
        EXPECT_TRUE(CheckSaveFile(0));
    }

    // With a backup that is damaged too, the new game never replaces it:
    // it was set aside.
    WriteFile(File("SaveFile_0.xml"), bad);
    WriteFile(File("SaveFile_0.xml.bak"), "<save>");
    mParts.mRead.clear();
    Launch(pm);
    EXPECT_EQ(mParts.mRead, (std::vector<std::wstring>{L"first scene", L"episode:L01"}));
    mParts.mScene = L"L02";
    ASSERT_TRUE(pm->SaveGame(false));
    EXPECT_EQ(ReadFile(File("damaged/SaveFile_0.xml.bak")), "<save>");
}

// The damaged save cannot be set aside ("damaged" is taken by a file): the
// game resumes from the backup, read in place, and the backup's bytes stay
// as they are through the load and the save that follows it; the damaged
// file is replaced by that save, never made the backup. Once the save
// file is the game's own again, saves keep their backup as always.
TEST_F(Profiles, ADamagedSaveThatCannotGoAsideResumesFromTheBackupInPlace)
{
    WriteList({{L"Ann", 0}});
    const std::string good = std::string(kBom) + "<save>\r\n<episode cur_level=\"L04\" />\r\n</save>";
    const std::string bad = "<save>\n<episode cur_level=\"L04\">";
    WriteFile(File("SaveFile_0.xml"), bad);
    WriteFile(File("SaveFile_0.xml.bak"), good);
    WriteFile(File("damaged"), "x");

    mParts.mRead.clear();
    mParts.mScene = L"L04";
    mParts.mOnEpisode = [&] { pm->SaveGame(false); }; // the saved scene is asked for
    Launch(pm);
    mParts.mOnEpisode = nullptr;
    EXPECT_EQ(mParts.mRead, std::vector<std::wstring>{L"episode:L04"});
    EXPECT_EQ(ReadFile(File("SaveFile_0.xml.bak")), good);
    EXPECT_NE(ReadFile(File("SaveFile_0.xml")).find("cur_level=\"L04\""), std::string::npos);
    EXPECT_TRUE(CheckSaveFile(0));

    mParts.mScene = L"L05";
    ASSERT_TRUE(pm->SaveGame(false));
    EXPECT_NE(ReadFile(File("SaveFile_0.xml.bak")).find("cur_level=\"L04\""), std::string::npos);
    EXPECT_NE(ReadFile(File("SaveFile_0.xml")).find("cur_level=\"L05\""), std::string::npos);
}

// And where no save can be written there at all (a folder stands at the
// save's path, "damaged" is a file): each launch resumes from the backup,
// every save fails and is told, and the backup never changes.
TEST_F(Profiles, ASaveThatCannotBeWrittenLeavesTheBackupAlone)
{
    WriteList({{L"Ann", 0}});
    const std::string good = std::string(kBom) + "<save>\r\n<episode cur_level=\"L04\" />\r\n</save>";
    WriteFile(File("SaveFile_0.xml/inside"), "x");
    WriteFile(File("SaveFile_0.xml.bak"), good);
    WriteFile(File("damaged"), "x");
    for (int launch = 1; launch <= 2; ++launch) {
        SCOPED_TRACE(launch);
        mParts.mRead.clear();
        Launch(pm);
        EXPECT_EQ(mParts.mRead, std::vector<std::wstring>{L"episode:L04"});
        mParts.mScene = L"L06";
        EXPECT_FALSE(pm->SaveGame(false));
        std::string why;
        EXPECT_TRUE(pm->TakeUnreportedWriteFailure(&why));
        EXPECT_EQ(ReadFile(File("SaveFile_0.xml.bak")), good);
    }
}

// A damaged list that cannot go aside: the players come from its backup,
// read in place; the list written next replaces the damaged one and leaves
// the backup as it was. The same whether the manager takes the list the
// check read (as at start) or looks for it itself.
TEST_F(Profiles, ADamagedListThatCannotGoAsideIsReadFromItsBackup)
{
    for (bool handed : {true, false}) {
        SCOPED_TRACE(handed ? "handed by the check" : "read by the manager");
        WriteList({{L"Ann", 0}, {L"Bo", 3}});
        const std::string list = ReadFile(File("List.xml"));
        WriteFile(File("List.xml.bak"), list);
        WriteFile(File("List.xml"), "<list cur=\"Ann\" fullscreen=\"false\" >\n<player name");
        WriteFile(File("damaged"), "x");
        CheckedPlayerList checked;
        EXPECT_FALSE(CheckProfilesAndSaves(&checked));
        EXPECT_EQ(checked.mRead, PlayerListRead::Read);
        EXPECT_TRUE(checked.mFromBackup);
        EXPECT_FALSE(handed ? pm->LoadProfileList(checked) : pm->LoadProfileList());
        if (handed) {
            EXPECT_TRUE(checked.mList.mPlayers.empty()) << "the players are taken, not copied";
        }
        EXPECT_EQ(Names(pm), (std::vector<std::wstring>{L"Ann", L"Bo"}));
        ASSERT_TRUE(pm->SaveProfileList(false));
        EXPECT_EQ(ReadFile(File("List.xml.bak")), list);
        EXPECT_TRUE(CheckProfilesAndSaves());
        Jorl::Platform::DeleteFile(File("damaged"));
    }
}

// A name of 2 MB units: written whole (the formatter would cut it and lose
// the closing quote), and cut to a sane length with a message when read.
// The other players' list entries and saves come through two starts
// untouched; nothing is set aside.
TEST_F(Profiles, ALongNameIsWrittenWholeAndCutWhenRead)
{
    const std::wstring longName(2 << 20, L'n');
    WriteList({{L"Ann", 0}, {L"Bo", 2}});
    ASSERT_FALSE(pm->LoadProfileList());
    PlayerListEntry longPlayer;
    longPlayer.mName = longName;
    longPlayer.mNumber = 5;
    pm->mPlayers.push_back(longPlayer);
    ASSERT_TRUE(pm->SaveProfileList(false));
    EXPECT_NE(ReadFile(File("List.xml")).find(std::string(2 << 20, 'n') + "\" num=\"5\""), std::string::npos);

    const std::string boSave = std::string(kBom) + "<save>\r\n<episode cur_level=\"L09\" />\r\n</save>";
    WriteFile(File("SaveFile_2.xml"), boSave);
    WriteFile(File("SaveFile_5.xml"), boSave);
    for (int launch = 1; launch <= 2; ++launch) {
        SCOPED_TRACE(launch);
        EXPECT_TRUE(CheckProfilesAndSaves());
        ASSERT_FALSE(pm->LoadProfileList());
        pm->LoadGame();
        ASSERT_TRUE(pm->SaveGame(false));
        EXPECT_EQ(Names(pm), (std::vector<std::wstring>{L"Ann", L"Bo", longName.substr(0, kMaxPlayerNameLength)}));
        EXPECT_EQ(Player(pm, L"Bo").mNumber, 2);
        EXPECT_EQ(ReadFile(File("SaveFile_2.xml")), boSave);
        EXPECT_EQ(ReadFile(File("SaveFile_5.xml")), boSave);
        EXPECT_FALSE(Jorl::Platform::EntryExists(File("damaged")));
    }
    EXPECT_FALSE(pm->CreateProfile(std::wstring(kMaxPlayerNameLength + 1, L'x')));
}

// Numbers outside 0..kMaxPlayerNumber are refused on reading, by their true
// value; a refused current player gives its place to the first one kept (no
// "SaveFile_-1.xml"), and no other player's save is taken over.
TEST_F(Profiles, PlayerNumbersOutsideTheRangeAreRefused)
{
    const struct {
        const char* num;
    } cases[] = {{"2147483647"}, {"-5"}, {"4294967296"}, {"0x100000000"}, {"1000000"}};
    const std::string annSave = std::string(kBom) + "<save>\r\n<episode cur_level=\"L04\" />\r\n</save>";
    for (const auto& c : cases) {
        for (bool oddIsCurrent : {false, true}) {
            SCOPED_TRACE(std::string(c.num) + (oddIsCurrent ? " current" : ""));
            JorlTest::TempFolder dir;
            Jorl::SetAppDataFolder(dir.Path());
            WriteListWithOdd(dir / "List.xml", oddIsCurrent, "num=\"" + std::string(c.num) + "\" sound=\"1\" music=\"1\"");
            WriteFile(dir / "SaveFile_0.xml", annSave);
            mParts.mRead.clear();
            Launch(pm);
            EXPECT_EQ(Names(pm), std::vector<std::wstring>{L"Ann"});
            EXPECT_EQ(pm->mCurrentName, L"Ann");
            EXPECT_EQ(pm->mCurrentNumber, 0);
            EXPECT_EQ(mParts.mRead, std::vector<std::wstring>{L"episode:L04"});
            EXPECT_TRUE(pm->SaveGame(false));
            EXPECT_FALSE(Jorl::Platform::EntryExists(dir / "SaveFile_-1.xml"));
            EXPECT_FALSE(Jorl::Platform::EntryExists(dir / "damaged"));
            ASSERT_TRUE(pm->CreateProfile(L"New"));
            EXPECT_EQ(Player(pm, L"New").mNumber, 1);
        }
    }
    Jorl::SetAppDataFolder(mDir.Path());
}

// Names that differ only in letter case are one player, on reading as on
// creating: the first is kept, and the list's current name finds it.
TEST_F(Profiles, NamesDifferingOnlyInCaseAreOnePlayerOnReading)
{
    WriteFile(File("List.xml"), "<list cur=\"TESS\" fullscreen=\"true\" >\n"
                                "<player name=\"Tess\" num=\"0\" sound=\"1\" music=\"1\" />\n"
                                "<player name=\"TESS\" num=\"1\" sound=\"1\" music=\"1\" />\n</list>\n");
    WriteFile(File("SaveFile_0.xml"), kNewGame);
    WriteFile(File("SaveFile_1.xml"), kNewGame);
    EXPECT_TRUE(CheckProfilesAndSaves());
    ASSERT_FALSE(pm->LoadProfileList());
    EXPECT_EQ(Names(pm), std::vector<std::wstring>{L"Tess"});
    EXPECT_EQ(pm->mCurrentName, L"Tess");
    EXPECT_EQ(pm->mCurrentNumber, 0);
    EXPECT_FALSE(pm->CreateProfile(L"tess"));
    // The refused player's save stays where it was.
    EXPECT_EQ(ReadFile(File("SaveFile_1.xml")), kNewGame);
}

// A long list (20,000 players here; 100,000 took minutes of synced writes):
// the start-up writes no save for the players who have none, and each gets
// one when chosen.
TEST_F(Profiles, ALongListStartsWithoutWritingEveryPlayersSave)
{
    constexpr int kPlayers = 20'000;
    std::string list = "<list cur=\"P0\" fullscreen=\"true\" >\n";
    for (int i = 0; i < kPlayers; ++i)
        list += "\t<player name=\"P" + std::to_string(i) + "\" num=\"" + std::to_string(i) +
                "\" sound=\"50\" music=\"50\" extras_unlocked=\"false\" custom_cursors=\"true\" />\n";
    list += "</list>\n";
    WriteFile(File("List.xml"), list);
    EXPECT_TRUE(CheckProfilesAndSaves());
    ASSERT_FALSE(pm->LoadProfileList());
    EXPECT_EQ(pm->GetProfileCount(), kPlayers);
    pm->LoadGame();
    EXPECT_TRUE(Jorl::Platform::EntryExists(File("SaveFile_0.xml")));
    EXPECT_FALSE(Jorl::Platform::EntryExists(File("SaveFile_1.xml")));
    pm->SelectProfile(L"P19999");
    EXPECT_TRUE(CheckSaveFile(19999));
    EXPECT_FALSE(Jorl::Platform::EntryExists(File("SaveFile_2.xml")));
}

// Reading the episode asks for a save (its scene change): the file being
// read is what it would write, so nothing is written, then or after, and
// the backup stays the one before.
TEST_F(Profiles, ASaveAskedForWhileReadingWritesNothing)
{
    ASSERT_TRUE(pm->LoadProfileList());
    mParts.mScene = L"L05";
    ASSERT_TRUE(pm->SaveGame(false));
    mParts.mScene = L"L06";
    ASSERT_TRUE(pm->SaveGame(false));
    const std::string before = ReadFile(File("SaveFile_0.xml"));
    const std::string backup = ReadFile(File("SaveFile_0.xml.bak"));
    mParts.mScene = L"L07";
    mParts.mOnEpisode = [&] {
        EXPECT_TRUE(pm->IsReadingSave());
        EXPECT_TRUE(pm->SaveGame(false));
        pm->QueueSave();
    };
    pm->LoadGame();
    pm->FinishWrites();
    EXPECT_FALSE(pm->IsReadingSave());
    EXPECT_EQ(ReadFile(File("SaveFile_0.xml")), before);
    EXPECT_EQ(ReadFile(File("SaveFile_0.xml.bak")), backup);
}

// The save of a scene change is written by the writer thread: saves queued
// and waited for land in the order asked for (each one's backup the one
// before), reading the save or the list first waits for them, and a queued
// save that fails is told like any other, the last good file standing.
TEST_F(Profiles, QueuedSavesKeepTheirOrderAndTellTheirFailures)
{
    ASSERT_TRUE(pm->LoadProfileList());
    mParts.mScene = L"L02";
    pm->QueueSave();
    mParts.mScene = L"L03";
    pm->QueueSave();
    mParts.mScene = L"L04";
    ASSERT_TRUE(pm->SaveGame(false));
    EXPECT_NE(ReadFile(File("SaveFile_0.xml")).find("cur_level=\"L04\""), std::string::npos);
    EXPECT_NE(ReadFile(File("SaveFile_0.xml.bak")).find("cur_level=\"L03\""), std::string::npos);
    mParts.mScene = L"L05";
    pm->QueueSave();
    mParts.mRead.clear();
    pm->LoadGame();
    EXPECT_EQ(mParts.mRead, (std::vector<std::wstring>{L"episode:L05"}));

    std::string why;
    EXPECT_FALSE(pm->TakeUnreportedWriteFailure(&why));
    const std::string good = ReadFile(File("SaveFile_0.xml"));
    Jorl::Platform::SetAtomicFileByteLimitForTests(0);
    mParts.mScene = L"L09";
    pm->QueueSave();
    pm->FinishWrites();
    Jorl::Platform::SetAtomicFileByteLimitForTests(-1);
    EXPECT_FALSE(pm->GetLastWriteError().empty());
    EXPECT_TRUE(pm->TakeUnreportedWriteFailure(&why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(ReadFile(File("SaveFile_0.xml")), good);
    // The next save, asked for when the notice is up, is written.
    mParts.mScene = L"L10";
    pm->QueueSave();
    pm->FinishWrites();
    EXPECT_TRUE(pm->GetLastWriteError().empty());
    EXPECT_NE(ReadFile(File("SaveFile_0.xml")).find("cur_level=\"L10\""), std::string::npos);
}

// A save is the list and the save file together: it failed when either
// write failed, whichever came last, and the error stays until a save
// succeeds whole. Written at once (as the quit's is) or queued (as a scene
// change's is), a folder taking the name of one file's backup fails that
// write alone.
TEST_F(Profiles, ASaveFailsWhenAnyOfItsWritesFails)
{
    ASSERT_TRUE(pm->LoadProfileList());
    ASSERT_TRUE(pm->SaveGame(false));
    ASSERT_TRUE(pm->SaveGame(false)); // both files have a backup to replace
    for (bool queued : {false, true})
        for (const char* blocked : {"List.xml.bak", "SaveFile_0.xml.bak", ""}) {
            SCOPED_TRACE(std::string(queued ? "queued, " : "at once, ") + blocked);
            std::string why;
            pm->TakeUnreportedWriteFailure(&why);
            const bool fails = *blocked != 0;
            if (fails) {
                Jorl::Platform::DeleteFile(File(blocked));
                WriteFile(File(std::string(blocked) + "/kept"), "x");
            }
            if (queued) {
                pm->QueueSave();
                pm->FinishWrites();
            } else {
                EXPECT_EQ(pm->SaveGame(false), !fails);
            }
            EXPECT_EQ(pm->GetLastWriteError().empty(), !fails) << pm->GetLastWriteError();
            EXPECT_EQ(pm->TakeUnreportedWriteFailure(&why), fails);
            if (fails) {
                Jorl::Platform::DeleteTree(File(blocked));
                ASSERT_TRUE(pm->SaveGame(false));
                EXPECT_TRUE(pm->GetLastWriteError().empty());
            }
        }
    // The list alone (a volume changed) is a save of its own.
    Jorl::Platform::DeleteFile(File("List.xml.bak"));
    WriteFile(File("List.xml.bak/kept"), "x");
    EXPECT_FALSE(pm->SaveProfileList(false));
    EXPECT_FALSE(pm->GetLastWriteError().empty());
    Jorl::Platform::DeleteTree(File("List.xml.bak"));
    EXPECT_TRUE(pm->SaveProfileList(false));
    EXPECT_TRUE(pm->GetLastWriteError().empty());
}

// A disk that fills up or a folder that cannot be written: the save is
// reported failed with the system's words, the last good save stands, and
// the game goes on in memory; nothing reads or writes in a loop.
TEST_F(Profiles, WriteFailuresAreReportedAndLoseNothing)
{
    ASSERT_TRUE(pm->LoadProfileList());
    mParts.mScene = L"L02";
    ASSERT_TRUE(pm->SaveGame(false));
    const std::string good = ReadFile(File("SaveFile_0.xml"));
    mParts.mScene = L"L09";
    for (long long n : {0LL, 1LL, 40LL, 200LL}) {
        Jorl::Platform::SetAtomicFileByteLimitForTests(n);
        EXPECT_FALSE(pm->SaveGame(false)) << n;
        Jorl::Platform::SetAtomicFileByteLimitForTests(-1);
        EXPECT_FALSE(pm->GetLastWriteError().empty()) << n;
        EXPECT_EQ(ReadFile(File("SaveFile_0.xml")), good) << n;
    }
    ASSERT_TRUE(pm->SaveGame(false));
    EXPECT_TRUE(pm->GetLastWriteError().empty());
    // Each failure waits, once, for the interface to tell the player.
    std::string why;
    ASSERT_TRUE(pm->TakeUnreportedWriteFailure(&why));
    EXPECT_EQ(why, "No space left on device");
    EXPECT_FALSE(pm->TakeUnreportedWriteFailure(&why));

    // A folder that cannot be written (a file stands where it should be):
    // the first run goes on with the default player in memory; a missing
    // save gives a new game in memory.
    JorlTest::TempFolder other;
    WriteFile(other / "blocked", "a file, not a folder");
    Jorl::SetAppDataFolder(other / "blocked");
    EXPECT_TRUE(pm->LoadProfileList());
    EXPECT_EQ(pm->mCurrentName, L"Anna");
    EXPECT_FALSE(pm->GetLastWriteError().empty());
    mParts.mRead.clear();
    pm->LoadGame();
    EXPECT_EQ(mParts.mRead, std::vector<std::wstring>{L"first scene"});
    EXPECT_FALSE(pm->SaveGame(false));
}

} // namespace

namespace {

// A save as the players' files hold it, ending in that scene.
std::string SaveAt(const std::string& scene)
{
    return std::string(kBom) + "<save>\r\n<episode cur_level=\"" + scene + "\" />\r\n</save>";
}

// A list as a hand edit or another program leaves it, current first.
std::string ListText(const std::string& current, const std::vector<std::pair<std::string, int>>& players)
{
    std::string text = "<list cur=\"" + current + "\" fullscreen=\"false\" >\n";
    for (const auto& [name, number] : players)
        text += "<player name=\"" + name + "\" num=\"" + std::to_string(number) + "\" sound=\"50\" music=\"50\" />\n";
    return text + "</list>\n";
}

using PlayerNumbers = std::vector<std::pair<std::wstring, int>>;

PlayerNumbers Numbers(const std::vector<PlayerListEntry>& players)
{
    PlayerNumbers numbers;
    for (const PlayerListEntry& player : players)
        numbers.emplace_back(player.mName, player.mNumber);
    return numbers;
}

// The players of the list file, by number (a written list puts the current
// player first).
PlayerNumbers ListedByNumber(const std::string& path)
{
    PlayerList list;
    EXPECT_EQ(ReadPlayerList(path, &list), PlayerListRead::Read);
    PlayerNumbers numbers = Numbers(list.mPlayers);
    std::sort(numbers.begin(), numbers.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return numbers;
}

// The game in memory, as the manager writes it (the parts' scene L44).
const std::string kTessGame =
    std::string(kBom) + "<save>\r\n\r\n<episode cur_level=\"L44\">\r\n\r\n</episode>\r\n\r\n</save>";

} // namespace

// The list on disk changed behind the running game (it had Tess, current,
// as number 0 and Bo as 1, each with a save; Tess's game in memory is at
// L44). The manager reads it again before it acts: players are found by
// name in it, a player it no longer names is neither chosen nor deleted,
// and Tess's game is written only to a file the list gives her, or under a
// free number it then names. Every file's bytes are checked.
TEST_F(Profiles, AListChangedOnDiskIsActedOnAsItStands)
{
    using Files = std::map<std::string, std::string>;
    const std::string tess = SaveAt("L04"), bo = SaveAt("L05"), ann = SaveAt("L07"), annBefore = SaveAt("L06"),
                      cy = SaveAt("L09"), bo5 = SaveAt("L08"), tessOld = SaveAt("L02");
    const struct {
        const char* name;
        std::string list;        // the list on disk after the change
        Files changed;           // save files written by the change
        std::function<bool(ProfileManager*)> act;
        bool result;
        std::wstring current;
        int number;
        PlayerNumbers players;   // held, and on disk when the list was written
        bool listWritten;
        Files saves;             // every file but the list and its backup
    } cases[] = {
        {"choosing a player the list no longer names",
         ListText("Tess", {{"Tess", 0}, {"Ann", 1}}), {{"SaveFile_1.xml", ann}},
         [](ProfileManager* p) { return p->SelectProfile(L"Bo"); }, false, L"Tess", 0,
         {{L"Tess", 0}, {L"Ann", 1}}, false, {{"SaveFile_0.xml", tess}, {"SaveFile_1.xml", ann}}},
        {"deleting a player the list no longer names",
         ListText("Tess", {{"Tess", 0}, {"Ann", 1}}), {{"SaveFile_1.xml", ann}, {"SaveFile_1.xml.bak", annBefore}},
         [](ProfileManager* p) { return p->DeleteProfile(L"Bo"); }, false, L"Tess", 0,
         {{L"Tess", 0}, {L"Ann", 1}}, false,
         {{"SaveFile_0.xml", tess}, {"SaveFile_1.xml", ann}, {"SaveFile_1.xml.bak", annBefore}}},
        {"saving when the current number was given to another",
         ListText("Cy", {{"Cy", 0}, {"Bo", 1}}), {{"SaveFile_0.xml", cy}},
         [](ProfileManager* p) { return p->SaveGame(false); }, true, L"Tess", 2,
         {{L"Cy", 0}, {L"Bo", 1}, {L"Tess", 2}}, true,
         {{"SaveFile_0.xml", cy}, {"SaveFile_1.xml", bo}, {"SaveFile_2.xml", kTessGame}}},
        {"a scene change's save when the current number was given to another",
         ListText("Cy", {{"Cy", 0}, {"Bo", 1}}), {{"SaveFile_0.xml", cy}},
         [](ProfileManager* p) {
             p->QueueSave();
             p->FinishWrites();
             return p->GetLastWriteError().empty();
         },
         true, L"Tess", 2, {{L"Cy", 0}, {L"Bo", 1}, {L"Tess", 2}}, true,
         {{"SaveFile_0.xml", cy}, {"SaveFile_1.xml", bo}, {"SaveFile_2.xml", kTessGame}}},
        {"choosing another player when the current one is no longer named",
         ListText("Cy", {{"Cy", 0}, {"Bo", 1}}), {{"SaveFile_0.xml", cy}},
         [](ProfileManager* p) { return p->SelectProfile(L"Bo"); }, true, L"Bo", 1,
         {{L"Cy", 0}, {L"Bo", 1}, {L"Tess", 2}}, true,
         {{"SaveFile_0.xml", cy}, {"SaveFile_1.xml", bo}, {"SaveFile_2.xml", kTessGame}}},
        {"saving when the list gives the current player another number",
         ListText("Tess", {{"Tess", 3}, {"Bo", 1}}), {{"SaveFile_3.xml", tessOld}},
         [](ProfileManager* p) { return p->SaveGame(false); }, true, L"Tess", 3, {{L"Tess", 3}, {L"Bo", 1}}, true,
         {{"SaveFile_0.xml", tess},
          {"SaveFile_1.xml", bo},
          {"SaveFile_3.xml", kTessGame},
          {"SaveFile_3.xml.bak", tessOld}}},
        {"deleting a player the list renumbered",
         ListText("Tess", {{"Tess", 0}, {"Bo", 5}}), {{"SaveFile_5.xml", bo5}},
         [](ProfileManager* p) { return p->DeleteProfile(L"Bo"); }, true, L"Tess", 0, {{L"Tess", 0}}, true,
         {{"SaveFile_0.xml", tess}, {"SaveFile_1.xml", bo}}},
        {"choosing a player the list renumbered",
         ListText("Tess", {{"Tess", 0}, {"Bo", 5}}), {{"SaveFile_5.xml", bo5}},
         [](ProfileManager* p) { return p->SelectProfile(L"Bo"); }, true, L"Bo", 5, {{L"Tess", 0}, {L"Bo", 5}},
         false, {{"SaveFile_0.xml", tess}, {"SaveFile_1.xml", bo}, {"SaveFile_5.xml", bo5}}},
        {"a new player passes over the numbers the list gives",
         ListText("Tess", {{"Tess", 0}, {"Bo", 1}, {"Di", 2}}), {},
         [](ProfileManager* p) { return p->AddPlayer(L"Eve"); }, true, L"Eve", 3,
         {{L"Tess", 0}, {L"Bo", 1}, {L"Di", 2}, {L"Eve", 3}}, true,
         {{"SaveFile_0.xml", tess}, {"SaveFile_1.xml", bo}, {"SaveFile_3.xml", kNewGame}}},
        {"a new player's name the list has taken",
         ListText("Tess", {{"Tess", 0}, {"Bo", 1}, {"EVE", 2}}), {},
         [](ProfileManager* p) { return p->AddPlayer(L"Eve"); }, false, L"Tess", 0,
         {{L"Tess", 0}, {L"Bo", 1}, {L"EVE", 2}}, false, {{"SaveFile_0.xml", tess}, {"SaveFile_1.xml", bo}}},
        {"the list written alone, its current player renamed in letter case",
         ListText("TESS", {{"TESS", 0}, {"Ann", 1}}), {{"SaveFile_1.xml", ann}},
         [](ProfileManager* p) { return p->SaveProfileList(false); }, true, L"TESS", 0,
         {{L"TESS", 0}, {L"Ann", 1}}, true, {{"SaveFile_0.xml", tess}, {"SaveFile_1.xml", ann}}},
        {"the list written alone when the current player is no longer named",
         ListText("Ann", {{"Ann", 0}}), {{"SaveFile_0.xml", ann}},
         [](ProfileManager* p) { return p->SaveProfileList(false); }, true, L"Tess", 2,
         {{L"Ann", 0}, {L"Tess", 2}}, true,
         {{"SaveFile_0.xml", ann}, {"SaveFile_1.xml", bo}, {"SaveFile_2.xml", kTessGame}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JorlTest::TempFolder dir;
        Jorl::SetAppDataFolder(dir.Path());
        WriteFile(dir / "List.xml", ListText("Tess", {{"Tess", 0}, {"Bo", 1}}));
        WriteFile(dir / "SaveFile_0.xml", tess);
        WriteFile(dir / "SaveFile_1.xml", bo);
        mParts.mScene = L"L04";
        Launch(pm);
        mParts.mScene = L"L44";
        mParts.mRead.clear();

        WriteFile(dir / "List.xml", c.list);
        for (const auto& [name, bytes] : c.changed)
            WriteFile(dir / name, bytes);
        const std::string listBackup = ReadFile(dir / "List.xml.bak");
        EXPECT_EQ(c.act(pm), c.result);
        pm->FinishWrites();

        EXPECT_EQ(pm->mCurrentName, c.current);
        EXPECT_EQ(pm->mCurrentNumber, c.number);
        EXPECT_EQ(Numbers(pm->mPlayers), c.players);
        Files files = JorlTest::FolderFiles(dir.Path());
        const std::string list = files["List.xml"];
        files.erase("List.xml");
        files.erase("List.xml.bak");
        EXPECT_EQ(files, c.saves);
        if (c.listWritten) {
            PlayerNumbers held = c.players;
            std::sort(held.begin(), held.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
            EXPECT_EQ(ListedByNumber(dir / "List.xml"), held);
        } else {
            EXPECT_EQ(list, c.list) << "the list is not written";
            EXPECT_EQ(ReadFile(dir / "List.xml.bak"), listBackup);
        }
        EXPECT_TRUE(CheckProfilesAndSaves());
    }
    Jorl::SetAppDataFolder(mDir.Path());
}

// The current player's settings are the ones the game runs with; the other
// players' are the list's. A list read again unchanged is not read: what
// the game holds stands.
TEST_F(Profiles, AListReadAgainKeepsTheCurrentPlayersSettings)
{
    WriteList({{L"Tess", 0}, {L"Bo", 1}});
    Launch(pm);
    pm->SetVolumes(11, 22);
    pm->SetExtrasUnlocked();
    WriteFile(File("List.xml"), "<list cur=\"Tess\" fullscreen=\"false\" >\n"
                                "<player name=\"Tess\" num=\"0\" sound=\"90\" music=\"91\" />\n"
                                "<player name=\"Bo\" num=\"1\" sound=\"7\" music=\"8\" extras_unlocked=\"true\" />\n"
                                "</list>\n");
    ASSERT_TRUE(pm->SaveProfileList(false));
    EXPECT_EQ(Player(pm, L"Tess").mSound, 11);
    EXPECT_EQ(Player(pm, L"Tess").mMusic, 22);
    EXPECT_TRUE(Player(pm, L"Tess").mExtrasUnlocked);
    EXPECT_EQ(Player(pm, L"Bo").mSound, 7);
    EXPECT_TRUE(Player(pm, L"Bo").mExtrasUnlocked);
    const std::string written = ReadFile(File("List.xml"));
    EXPECT_NE(written.find("name=\"Tess\" num=\"0\" sound=\"11\" music=\"22\" extras_unlocked=\"true\""),
              std::string::npos)
        << written;

    // Unchanged on disk: a player held only in memory is written as held.
    PlayerListEntry held;
    held.mName = L"Held";
    held.mNumber = 7;
    pm->mPlayers.push_back(held);
    ASSERT_TRUE(pm->SaveProfileList(false));
    EXPECT_NE(ReadFile(File("List.xml")).find("name=\"Held\" num=\"7\""), std::string::npos);
}

// A list changed to something that cannot be read names nobody: the
// players stay as held, the next save replaces it, and it never becomes the
// list's backup.
TEST_F(Profiles, AListChangedIntoDamageKeepsThePlayersAndItsBackup)
{
    WriteList({{L"Tess", 0}, {L"Bo", 1}});
    Launch(pm);
    ASSERT_TRUE(pm->SaveGame(false));
    const std::string backup = ReadFile(File("List.xml.bak"));
    const std::string damaged = "<list cur=\"Tess\" fullscreen=\"false\" >\n<player name";
    WriteFile(File("List.xml"), damaged);
    mParts.mScene = L"L44";
    ASSERT_TRUE(pm->SaveGame(false));
    EXPECT_EQ(Numbers(pm->mPlayers), (PlayerNumbers{{L"Tess", 0}, {L"Bo", 1}}));
    EXPECT_EQ(ReadFile(File("List.xml.bak")), backup);
    // Its bytes kept aside, as the start-up check keeps a damaged list.
    EXPECT_EQ(ReadFile(File("damaged/List.xml")), damaged);
    EXPECT_EQ(ReadFile(File("SaveFile_0.xml")), kTessGame);
    EXPECT_TRUE(CheckProfilesAndSaves());
}

// The list changes while a save's text is being made: its writes, queued
// or waited for, find the list changed and write nothing, so no file the
// new list gives another player is written. A queued save is written once
// the list is read again (its player under a free number); one waited for
// fails and is told.
TEST_F(Profiles, ASaveMadeAsTheListChangesWritesNothingOverIt)
{
    const std::string cy = SaveAt("L09");
    const std::string cyList = ListText("Cy", {{"Cy", 0}});
    for (bool queued : {true, false}) {
        SCOPED_TRACE(queued ? "queued" : "waited for");
        JorlTest::TempFolder dir;
        Jorl::SetAppDataFolder(dir.Path());
        WriteFile(dir / "List.xml", ListText("Tess", {{"Tess", 0}}));
        Launch(pm);
        ASSERT_TRUE(pm->SaveGame(false));
        std::string why;
        pm->TakeUnreportedWriteFailure(&why);
        mParts.mScene = L"L44";
        mParts.mOnWrite = [&] {
            // The list of this save, when queued, is written before the
            // change.
            pm->FinishWrites();
            WriteFile(dir / "List.xml", cyList);
            WriteFile(dir / "SaveFile_0.xml", cy);
        };
        if (queued) {
            pm->QueueSave();
            pm->FinishWrites();
        } else {
            EXPECT_FALSE(pm->SaveGame(false));
        }
        mParts.mOnWrite = nullptr;
        EXPECT_EQ(ReadFile(dir / "List.xml"), cyList);
        EXPECT_EQ(ReadFile(dir / "SaveFile_0.xml"), cy);
        EXPECT_EQ(pm->TakeUnreportedWriteFailure(&why), !queued);

        // The next look at the list finds it changed: Tess's game goes to
        // a number of her own, which the list then names.
        pm->FollowListOnDisk();
        EXPECT_EQ(pm->mCurrentNumber, 1);
        EXPECT_EQ(ReadFile(dir / "SaveFile_0.xml"), cy);
        EXPECT_EQ(ReadFile(dir / "SaveFile_1.xml"), kTessGame);
        EXPECT_EQ(ListedByNumber(dir / "List.xml"), (PlayerNumbers{{L"Cy", 0}, {L"Tess", 1}}));
        EXPECT_TRUE(pm->GetLastWriteError().empty());
    }
    Jorl::SetAppDataFolder(mDir.Path());
}
