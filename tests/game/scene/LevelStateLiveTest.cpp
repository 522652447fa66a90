// A live scene's state taken for the save and put back into a newly
// loaded scene, and the level manager's pending states around them.
#include "tests/game/scene/ScriptFixture.h"

#include "engine/platform/system/Threads.h"
#include "engine/xml/XMLWriter.h"
#include "game/minigames/MiniGameBase.h"
#include "game/scene/ClueList.h"
#include "game/scene/LevelState.h"
#include "game/scene/TextLayer.h"
#include "game/ui/FoundItemWindow.h"
#include "game/ui/InventoryItem.h"
#include "tests/game/scene/TestPuzzle.h"
#include "tests/game/ui/UiTestSupport.h"

namespace {

using ScriptTest::ScriptFixture;

const char kScene[] = "<level>"
                      "<object name=\"door\"><state name=\"Shut\"/><state name=\"Open\"/></object>"
                      "<object name=\"lamp\"><state name=\"Off\"/><state name=\"On\"/></object>"
                      "<object name=\"rug\"><state name=\"Flat\"/></object>"
                      "</level>";

class LevelStateLive : public ScriptFixture {
protected:
    // Puzzles that keep the data they are given.
    SceneTest::TestPuzzleMaker mPuzzles;

    // A scene with every part of its state in play.
    Level& BusyScene(const std::string& name)
    {
        Level& level = AddScene(name, kScene);
        level.FindObject(L"door")->SetState(L"Open");
        level.FindObject(L"door")->mTimeInState = 1.5f;
        level.FindObject(L"lamp")->SetState(L"On");
        level.mCursorItem = &mKey;
        level.mClueList = ThreeClues();
        level.mClueList->mClues[0]->mFound = 1;
        level.mClueList->mClues[0]->AddFlight(0, 0); // a piece in flight counts
        level.mClueList->mClues[2]->StartStrike();
        level.AddMiniGame(L"safe", L"safe_won");
        level.mMiniGames.back()->SetSpecData(L"3;1;4");
        level.OpenMiniGame(L"tiles", L"");
        level.mMiniGames.back()->mState = 2;
        level.mMiniGames.back()->SetSpecData(L"a&b");
        level.mTextLayer->AddText(L"HELLO", 2.0f);
        level.mTextLayer->AddText(L"IDEA", -1.0f);
        level.mTextLayer->mTime = 0.5f;
        level.ShowFoundItemWindow(L"lamp", L"IDEA");
        return level;
    }

    // Three clues of one piece each, nothing found.
    static std::unique_ptr<ClueList> ThreeClues()
    {
        auto list = std::make_unique<ClueList>();
        for (const wchar_t* name : {L"letter", L"ring", L"coin"}) {
            list->mIndex[name] = int(list->mClues.size());
            list->mClues.push_back(std::make_unique<Clue>());
            list->mClues.back()->mName = name;
            list->mClues.back()->mNeeded = 1;
        }
        return list;
    }

    void SetUp() override
    {
        ScriptFixture::SetUp();
        UiTest::InventoryItemNamed(L"lamp");
    }

    InventoryItem& mKey = *UiTest::InventoryItemNamed(L"key");
};

TEST_F(LevelStateLive, ALiveSceneGivesEveryPartOfItsState)
{
    const LevelState state = LevelState::Capture(BusyScene("Hall"));
    EXPECT_EQ(state.mLevelName, L"Hall");
    EXPECT_EQ(state.mCursorItem, L"key");
    // The rug never left its first state: nothing to keep.
    EXPECT_EQ(state.mObjects, (std::vector<SavedObjectState>{{L"door", L"Open", 1500}, {L"lamp", L"On", 0}}));
    EXPECT_EQ(state.mClues, (std::vector<SavedClue>{{2, L"letter"}, {1, L"coin"}}));
    EXPECT_EQ(state.mMiniGames,
              (std::vector<SavedMiniGame>{{L"3;1;4", 0, L"safe", L"safe_won"}, {L"a&b", 2, L"tiles", L""}}));
    // The timed text keeps what is left of its time; the other waits.
    EXPECT_EQ(state.mTexts, (std::vector<SavedText>{{L"HELLO", 1500}, {L"IDEA", -1000}}));
    EXPECT_EQ(state.mWindowItem, L"lamp");
    EXPECT_EQ(state.mWindowText, L"IDEA");
}

// Saved, then put back into the same scene loaded anew: the state taken
// again is the one saved.
TEST_F(LevelStateLive, AStatePutBackIntoANewSceneIsTakenAgainUnchanged)
{
    LevelState saved = LevelState::Capture(BusyScene("Hall"));
    LevelManager::GetInstance()->Reset();
    mKey.FreeImages();

    Level& fresh = AddScene("Hall", kScene);
    fresh.mClueList = ThreeClues();
    auto& pending = LevelManager::GetInstance()->mPendingStates;
    pending[L"Hall"] = std::make_unique<LevelState>(saved);
    LevelManager::GetInstance()->ApplyPendingStates();
    EXPECT_TRUE(pending.empty()) << "applied to the loaded scene and dropped";

    EXPECT_EQ(fresh.FindObject(L"door")->GetCurrentState()->mName, L"Open");
    EXPECT_FLOAT_EQ(fresh.FindObject(L"door")->mTimeInState, 1.5f);
    ASSERT_EQ(fresh.mMiniGames.size(), 2u);
    EXPECT_EQ(fresh.mMiniGames[0]->GetSpecData(), L"3;1;4");
    EXPECT_EQ(fresh.GetCurrentMiniGame(), fresh.mMiniGames[1].get()) << "the one saved open opens";
    EXPECT_EQ(fresh.mFoundItemWindow->mState, 1);
    EXPECT_EQ(fresh.mCursorItem, &mKey);
    EXPECT_TRUE(mKey.mImagesLoaded) << "held again with its pictures";

    // The opened puzzle has finished opening; the texts' time runs anew
    // from what was left.
    fresh.mMiniGames[1]->mState = 2;
    LevelState again = LevelState::Capture(fresh);
    saved.mClues = {{2, L"letter"}, {1, L"coin"}};
    EXPECT_EQ(again, saved);
}

// A puzzle saved open is made even when another is open; only the one
// already open stays open.
TEST_F(LevelStateLive, APuzzleSavedOpenWaitsWhenAnotherIsOpen)
{
    Level& level = AddScene("Hall", kScene);
    level.OpenMiniGame(L"other", L"");
    LevelState state;
    state.mLevelName = L"Hall";
    state.mMiniGames = {{L"x", 2, L"tiles", L""}, {L"y", 0, L"safe", L""}};
    LevelManager::GetInstance()->mPendingStates[L"Hall"] = std::make_unique<LevelState>(state);
    LevelManager::GetInstance()->ApplyPendingStates();
    ASSERT_EQ(level.mMiniGames.size(), 3u);
    EXPECT_EQ(level.GetCurrentMiniGame()->mName, L"other");
    EXPECT_EQ(level.mMiniGames[1]->GetSpecData(), L"x");
    EXPECT_EQ(level.mMiniGames[2]->GetSpecData(), L"y");
}

// Applied on the loading thread, what plays a sound or sets the cursor
// (the window, opening a puzzle) waits for the main thread's update.
TEST_F(LevelStateLive, SoundsAndTheCursorWaitForTheMainThread)
{
    Level& level = AddScene("Hall", kScene);
    LevelState state;
    state.mLevelName = L"Hall";
    state.mMiniGames = {{L"", 2, L"tiles", L""}};
    state.mWindowItem = L"lamp";
    auto& mainThread = Jorl::gApp->mMainThreadId;
    mainThread = Jorl::Platform::CurrentThreadId() + 1;
    state.ApplyTo(level);
    EXPECT_EQ(level.mFoundItemWindow->mState, 0);
    EXPECT_EQ(level.GetCurrentMiniGame(), nullptr);
    ASSERT_EQ(level.mMiniGames.size(), 1u) << "made on the loading thread";
    EXPECT_TRUE(PlayedNames().empty());
    mainThread = 0;
    level.Update();
    EXPECT_EQ(level.mFoundItemWindow->mState, 1);
    EXPECT_EQ(level.GetCurrentMiniGame(), level.mMiniGames[0].get());
}

// The save writes a loaded scene's live state in place of its pending
// one, and pending states of scenes not loaded as they are.
TEST_F(LevelStateLive, TheEpisodeWritesLoadedScenesLiveAndOthersPending)
{
    BusyScene("Hall");
    LevelManager* levels = LevelManager::GetInstance();
    levels->SetPendingObjectState(L"Hall", L"door", L"Shut");
    levels->SetPendingObjectState(L"Yard", L"gate", L"Open");
    levels->SetPendingObjectState(L"Yard", L"gate", L"Shut");
    Jorl::XMLWriter writer;
    levels->WriteEpisode(writer);
    const std::string text = writer.GetText();
    // The scene made current by the fixture is the one to come back to.
    EXPECT_NE(text.find("<episode cur_level=\"Hall\">"), std::string::npos) << text;
    EXPECT_NE(text.find("name=\"door\" state=\"Open\" time=\"1500\""), std::string::npos) << text;
    EXPECT_EQ(text.find("state=\"Shut\" time=\"0\"/>\r\n\t\t<object name=\"door\""), std::string::npos) << text;
    EXPECT_NE(text.find("<level name=\"Yard\" >"), std::string::npos) << text;
    EXPECT_NE(text.find("name=\"gate\" state=\"Shut\""), std::string::npos) << text;
    EXPECT_EQ(text.find("name=\"gate\" state=\"Open\""), std::string::npos) << "one entry per object";
    EXPECT_EQ(levels->FindLevelState(L"Hall"), nullptr);
}

// An unloaded scene keeps everything a save holds: the saves that follow
// read byte for byte as had it stayed loaded (its place among the loaded
// scenes included), and a visit back finds it as it was left. A new game
// forgets it.
TEST_F(LevelStateLive, AnUnloadedSceneSavesAsHadItStayedAndComesBackAsLeft)
{
    AddScene("Hall", kScene); // current
    BusyScene("Attic");
    BusyScene("Yard");
    LevelManager* levels = LevelManager::GetInstance();
    levels->SetPendingObjectState(L"Cellar", L"gate", L"Open");
    auto episode = [&] {
        Jorl::XMLWriter writer;
        levels->WriteEpisode(writer);
        return writer.GetText();
    };
    const std::string stayed = episode();
    ASSERT_NE(stayed.find("<level name=\"Attic\""), std::string::npos) << stayed;

    levels->UnloadLevel(L"Attic");
    levels->UnloadLevel(L"Yard");
    ASSERT_FALSE(levels->IsLevelLoaded(L"Attic"));
    EXPECT_EQ(episode(), stayed);
    EXPECT_EQ(episode(), stayed) << "and at every save after";

    // Back again: the scene is read from its file and given what it held.
    levels->LoadLevel(L"Attic");
    Level* attic = levels->GetLevel(L"Attic");
    ASSERT_NE(attic, nullptr);
    EXPECT_EQ(attic->FindObject(L"door")->GetCurrentState()->mName, L"Open");
    EXPECT_FLOAT_EQ(attic->FindObject(L"door")->mTimeInState, 1.5f);
    EXPECT_EQ(attic->FindObject(L"lamp")->GetCurrentState()->mName, L"On");
    ASSERT_EQ(attic->mMiniGames.size(), 2u);
    EXPECT_EQ(attic->mMiniGames[0]->GetSpecData(), L"3;1;4");

    levels->Reset();
    EXPECT_EQ(levels->FindLevelState(L"Yard"), nullptr);
    EXPECT_EQ(episode().find("Yard"), std::string::npos);
}

} // namespace
