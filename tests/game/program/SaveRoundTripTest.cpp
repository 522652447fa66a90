// A player's whole save through the game's parts: what is saved comes back
// field by field into fresh owners, and saving again gives the same bytes.
#include "engine/platform/files/FileSystem.h"
#include "engine/util/Folders.h"
#include "engine/xml/XMLParser.h"
#include "engine/xml/XMLWriter.h"
#include "game/program/GameSaveParts.h"
#include "game/app/ProfileCheck.h"
#include "game/app/TextTable.h"
#include "game/audio/MusicManager.h"
#include "game/profile/ProfileManager.h"
#include "game/scene/LevelManager.h"
#include "game/scene/LevelState.h"
#include "game/ui/Controller.h"
#include "game/ui/Diary.h"
#include "game/ui/Guide.h"
#include "game/ui/Inventory.h"
#include "game/ui/InventoryItem.h"
#include "game/ui/Tutorial.h"
#include "tests/engine/pak/TestFiles.h"
#include "tests/engine/xml/HostileNames.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using JorlTest::ReadFile;

// A scene's state with something in every part: timed objects, a clue
// part found, two puzzles (the second one open), texts waiting (one for a
// press), an item held and the found-item window open.
LevelState FullState(const std::wstring& scene, const std::wstring& oddText)
{
    LevelState s;
    s.mLevelName = scene;
    s.mCursorItem = L"key";
    s.mObjects = {{L"door", L"open", 1250}, {L"candle " + oddText, L"lit", 0}, {L"clock", L"tick", 61000}};
    s.mClues = {{2, L"letter"}, {0, oddText}};
    s.mMiniGames = {{L"3;1;4;1;5", 0, L"safe", L"door_opens"}, {oddText, 2, L"tiles", L""}};
    s.mTexts = {{L"HINT_DOOR", 1500}, {L"SAY_" + oddText, -1}};
    s.mWindowItem = L"lamp";
    s.mWindowText = oddText;
    return s;
}

std::map<std::wstring, LevelState> PendingStates()
{
    std::map<std::wstring, LevelState> states;
    for (const auto& [name, state] : LevelManager::GetInstance()->mPendingStates)
        states[name] = *state;
    return states;
}

class SaveRoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        Jorl::SetAppDataFolder(mDir.Path());
        // The game's scenes, whose names alone a save may give.
        mOldFolder = Jorl::Platform::CurrentFolder();
        ASSERT_TRUE(Jorl::Platform::ChangeFolder(mStart.Path()));
        for (const char* scene : {"L01", "L02", "L03", "L04", "L05", "H1", "H2", "H3", "H4", "H5", "H6", "H7"})
            JorlTest::WriteFile(mStart / ("data/" + std::string(scene) + ".xml"), "<level/>");
        if (!gTextTable)
            gTextTable = new TextTable();
        (*gTextTable)[L"DEFAULT_PLAYER_NAME"] = L"Anna";
        RegisterGameSaveParts();
        MusicManager::GetInstance()->Reset();
        ASSERT_TRUE(pm->LoadProfileList());
    }
    void TearDown() override
    {
        pm->SetSaveParts(nullptr);
        GameSaveParts::GetInstance()->Reset();
        LevelManager::GetInstance()->Reset();
        MusicManager::GetInstance()->Reset();
        Jorl::SetAppDataFolder("");
        Jorl::Platform::ChangeFolder(mOldFolder);
    }

    ProfileManager* pm = ProfileManager::GetInstance();
    JorlTest::TempFolder mDir;
    JorlTest::TempFolder mStart;
    std::string mOldFolder;
};

TEST_F(SaveRoundTrip, EveryPartComesBackAndSavesTheSameBytes)
{
    // The live game: a scene to return to, two scenes' states (one holding
    // the names a player might type; scene names are the game's own), the
    // diary, guide, intro and music.
    LevelManager* levels = LevelManager::GetInstance();
    levels->Reset();
    levels->ChangeLevel(L"L04");
    levels->mPendingStates[L"L02"] = std::make_unique<LevelState>(FullState(L"L02", L"plain"));
    int scene = 0;
    for (const std::wstring& name : JorlTest::kHostileNames) {
        if (name.empty())
            continue;
        const std::wstring sceneName = L"H" + std::to_wstring(++scene);
        levels->mPendingStates[sceneName] = std::make_unique<LevelState>(FullState(sceneName, name));
    }
    Diary::GetInstance()->mUnlockedPages = 5;
    Diary::GetInstance()->mState = 1;
    // A book of eight pages, so that the saved page is one of them.
    Guide::GetInstance()->mPages.resize(8);
    Guide::GetInstance()->mPageCount = 8;
    Guide::GetInstance()->mPage = 7;
    Controller::GetInstance()->mIntroWatched = true;
    Tutorial* tutorial = Tutorial::GetInstance();
    tutorial->mEnabled = true;
    tutorial->ShowTip(L"CITY_SIGN"); // the first tip shown: none before it
    Inventory* inventory = Inventory::GetInstance();
    for (const std::wstring& name : {std::wstring(L"lamp"), JorlTest::kHostileNames[1], std::wstring(L"key")}) {
        inventory->mDefinitions.push_back(std::make_unique<InventoryItem>());
        inventory->mDefinitions.back()->mName = name;
        inventory->mDefinitions.back()->mCount = int(inventory->mSlots.size()) + 1;
        inventory->mNameToIndex[name] = int(inventory->mDefinitions.size()) - 1;
        inventory->mSlots.push_back(int(inventory->mDefinitions.size()) - 1);
    }
    MusicManager* music = MusicManager::GetInstance();
    music->mPacks[L"Beginning"] = {1, 2, 3};
    music->mCurrentPack = L"Beginning";
    music->mCurrentIndex = 0;

    ASSERT_TRUE(pm->SaveGame(false)) << pm->GetLastWriteError();
    const std::string first = ReadFile(mDir / "SaveFile_0.xml");
    ASSERT_TRUE(CheckSaveFile(0)) << first;
    const auto saved = PendingStates();
    std::vector<std::pair<std::wstring, int>> held;
    for (size_t i = 0; i < inventory->mSlots.size(); ++i)
        held.push_back({inventory->SlotItem(i)->mName, inventory->SlotItem(i)->mCount});

    // Fresh owners: selecting the player sets them back and reads the save.
    music->mCurrentPack.clear();
    music->mCurrentIndex = -1;
    Controller::GetInstance()->mIntroWatched = false;
    pm->SelectProfile(L"Anna");
    EXPECT_EQ(levels->mNextLevelName, L"L04");
    EXPECT_EQ(PendingStates(), saved);
    EXPECT_EQ(Diary::GetInstance()->mUnlockedPages, 5);
    EXPECT_EQ(Diary::GetInstance()->mState, 1);
    EXPECT_EQ(Guide::GetInstance()->mPage, 7);
    EXPECT_TRUE(Controller::GetInstance()->mIntroWatched);
    EXPECT_EQ(music->mPackToResume, L"Beginning");
    EXPECT_TRUE(tutorial->mEnabled);
    EXPECT_EQ(tutorial->mTipName, L"CITY_SIGN");
    EXPECT_EQ(tutorial->mTip, Tutorial::TIP_CITY_SIGN);
    EXPECT_EQ(tutorial->mPrevTip, 0);
    std::vector<std::pair<std::wstring, int>> heldAgain;
    for (size_t i = 0; i < inventory->mSlots.size(); ++i)
        heldAgain.push_back({inventory->SlotItem(i)->mName, inventory->SlotItem(i)->mCount});
    EXPECT_EQ(heldAgain, held) << "the slots in their order, with their counts";

    // The scene the game returns to plays its pack from the start again.
    music->mCurrentPack = music->mPackToResume;
    music->mCurrentIndex = 0;
    ASSERT_TRUE(pm->SaveGame(false));
    EXPECT_EQ(ReadFile(mDir / "SaveFile_0.xml"), first);
}

// A state holding only a held item, a waiting text or an open window is
// still written: the item would be lost otherwise. One holding nothing is
// not written at all.
TEST_F(SaveRoundTrip, AStateWithOnlyAnItemTextOrWindowIsKept)
{
    LevelState item, text, window, nothing;
    item.mLevelName = L"L01";
    item.mCursorItem = L"key";
    text.mLevelName = L"L02";
    text.mTexts = {{L"HINT", -1}};
    window.mLevelName = L"L03";
    window.mWindowItem = L"lamp";
    nothing.mLevelName = L"L05";
    LevelManager* levels = LevelManager::GetInstance();
    levels->Reset();
    for (const LevelState* s : {&item, &text, &window, &nothing})
        levels->mPendingStates[s->mLevelName] = std::make_unique<LevelState>(*s);
    ASSERT_TRUE(pm->SaveGame(false));
    pm->SelectProfile(L"Anna");
    EXPECT_EQ(PendingStates(), (std::map<std::wstring, LevelState>{{L"L01", item}, {L"L02", text}, {L"L03", window}}));
}

// An episode without a scene to return to goes to the first one, not to
// a black screen.
TEST_F(SaveRoundTrip, AnEpisodeWithoutItsSceneStartsAtTheFirst)
{
    JorlTest::WriteFile(mDir / "SaveFile_0.xml", "<save><episode cur_level=\"\"></episode></save>");
    LevelManager::GetInstance()->Reset();
    pm->LoadGame();
    EXPECT_EQ(LevelManager::GetInstance()->mNextLevelName, L"L01");
}

} // namespace
