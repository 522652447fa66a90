// The level manager's scene change: the fade and its colour, the switch at
// the midpoint with the leave and enter blocks and the ambient loop, the
// hold while the target loads, dropped requests, deferred unloads and the
// maps under a load on another thread.
#include "ScriptFixture.h"
#include "TestPuzzle.h"

#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/platform/system/Threads.h"
#include "engine/util/DebugOutput.h"
#include "engine/xml/XMLWriter.h"
#include "game/audio/SoundBank.h"
#include "game/scene/Level.h"
#include "game/scene/LevelManager.h"
#include "tests/engine/platform/ThreadGate.h"

#include <chrono>
#include <functional>
#include <thread>

namespace {

using ScriptTest::ScriptFixture;

class LevelManagerTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        // Both blocks leave their mark on one pending state: the later one wins.
        AddReady("A", "<level>"
                      "<procedure name=\"OnLeave\"><toggle_object_state level=\"Log\" object=\"o\" state=\"left A\"/>"
                      "</procedure>"
                      "<procedure name=\"Twice\"><change_level level=\"B\"/><change_level level=\"C\"/></procedure>"
                      "</level>");
        AddReady("B", "<level><procedure name=\"OnEnter\">"
                      "<toggle_object_state level=\"Log\" object=\"o\" state=\"entered B\"/></procedure></level>");
    }

    Level& AddReady(const std::string& name, const std::string& xml)
    {
        Level& level = AddScene(name, xml);
        level.Activate();
        return level;
    }

    LevelManager& Manager() { return *LevelManager::GetInstance(); }
    std::wstring Logged() { return PendingState(L"Log", L"o"); }
    std::wstring CurrentName() { return Manager().mCurrentLevel ? Manager().mCurrentLevel->mName : L"none"; }

    // Updates until the timer passes the value; the number of updates taken.
    int RunUntil(float timer)
    {
        int updates = 0;
        while (Manager().mTimer >= 0.0f && Manager().mTimer < timer && updates < 1000) {
            Manager().Update();
            ++updates;
        }
        return updates;
    }
};

TEST_F(LevelManagerTest, AChangeSwitchesAtTheMidpointAndTakes120Updates)
{
    Manager().ChangeLevel(L"B");
    ASSERT_EQ(Manager().mNextLevelName, L"B");
    int updates = 0;
    int switchedAt = 0;
    while (!(Manager().mTimer < 0.0f) && updates < 500) {
        Manager().Update();
        ++updates;
        if (!switchedAt && CurrentName() == L"B")
            switchedAt = updates;
    }
    // The overlay shows after each of 120 updates; the 121st ends it.
    EXPECT_EQ(updates, 121);
    EXPECT_EQ(switchedAt, 61) << "the first update with the timer past 0.6";
    EXPECT_EQ(Logged(), L"entered B") << "A's OnLeave ran first";
    Level* a = Manager().GetLevel(L"A");
    EXPECT_EQ(a->mProcedures[size_t(a->mProcedureIndex[L"OnLeave"])]->mRunCount, 1);
    EXPECT_TRUE(Manager().mNextLevelName.empty());
}

// The overlay's alpha rises to opaque at the midpoint and falls after it;
// read from the drawn frame.
// Scene names read from a save are plain names of the game's own scenes.
// A separator, "..", an absolute path, a name no scene file has (or whose
// file is no scene), a scene's name in other letter case (its file opens,
// but the game would play and save it as a second scene) and the empty
// name fall back to the first scene with a line in the log; a saved state under such a name is left out, and the
// rest of the save is kept. No file outside the scenes is read.
TEST_F(LevelManagerTest, SceneNamesFromASaveStayInsideTheGamesScenes)
{
    // A scene file a path out of data/ would reach, and a file in data/
    // that is no scene.
    Write("evil.xml", "<level><object name=\"trap\"><state name=\"Sprung\"/></object></level>");
    Write("data/notes.xml", "<notes/>");
    Write("data/C.xml", "<level/>");
    std::string log;
    Jorl::SetDebugSink([&](const std::string& text) { log += text; });
    struct SinkGone {
        ~SinkGone() { Jorl::SetDebugSink({}); }
    } sinkGone;
    auto read = [&](const std::string& scene, const std::string& stateName) {
        Write("save.xml", "<episode cur_level=\"" + scene + "\">"
                          "<level name=\"C\"><object name=\"o\" state=\"Kept\" time=\"0\"/></level>"
                          "<level name=\"" + stateName + "\"><object name=\"trap\" state=\"Sprung\" time=\"0\"/></level>"
                          "</episode>");
        Manager().mNextLevelName.clear();
        Manager().mPendingStates.clear();
        log.clear();
        Jorl::XMLParser parser;
        Jorl::XMLToken start;
        ASSERT_TRUE(parser.Open("save.xml") && parser.NextToken(&start));
        Manager().ReadEpisode(&parser, &start);
    };
    const char* hostile[] = {"../evil", "data/../../evil", "..\\evil", "/tmp/evil", "..", ".", "", "L99", "notes",
                             "C:evil", "C&#x9;", "C/D", "c"};
    for (const char* name : hostile) {
        SCOPED_TRACE(name);
        read(name, name);
        EXPECT_EQ(Manager().mNextLevelName, L"L01");
        EXPECT_NE(log.find("the game goes on from the first scene"), std::string::npos) << log;
        ASSERT_NE(Manager().FindLevelState(L"C"), nullptr);
        EXPECT_EQ(PendingState(L"C", L"o"), L"Kept");
        EXPECT_EQ(Manager().mPendingStates.size(), 1u);
        if (*name) {
            EXPECT_NE(log.find("a saved state names no scene of the game"), std::string::npos) << log;
        }
    }
    for (const auto& [name, level] : Manager().mLevels)
        EXPECT_TRUE(name == L"A" || name == L"B") << Jorl::WStringToUtf8(name);

    // The game's own scenes, loaded or not, are taken as they are.
    read("C", "B");
    EXPECT_EQ(Manager().mNextLevelName, L"C");
    read("B", "C");
    EXPECT_EQ(Manager().mNextLevelName, L"B");
}

TEST_F(LevelManagerTest, TheFadeIsReadFromTheFrame)
{
    Jorl::MemoryImage screen;
    screen.CreateEmpty(1024, 768);
    auto drawnRed = [&] {
        Jorl::Graphics g(&screen);
        g.SetColor(Jorl::Color(255, 0, 0, 255));
        g.FillRect(0, 0, 1024, 768);
        Manager().Draw(&g);
        return int((screen.GetPixels()[768 / 2 * 1024 + 512] >> 16) & 0xFF);
    };
    EXPECT_EQ(drawnRed(), 255) << "idle: no overlay";
    Manager().ChangeLevel(L"B");
    RunUntil(0.295f);
    EXPECT_NEAR(Manager().mTimer, 0.3f, 0.006f);
    EXPECT_NEAR(drawnRed(), 128, 3) << "half-way to black at 0.3";
    RunUntil(0.595f);
    EXPECT_NEAR(drawnRed(), 0, 2) << "opaque at 0.6";
    RunUntil(0.895f);
    EXPECT_NEAR(drawnRed(), 128, 3) << "half-way back at 0.9";
}

// While the target loads the timer stays at 0.6 and the overlay opaque; the
// switch follows once loading is cleared.
TEST_F(LevelManagerTest, TheFadeHoldsWhileASlowLoadRuns)
{
    Write("data/Slow.xml", "<level><procedure name=\"OnEnter\"/></level>");
    Manager().mLoading = true;
    Manager().ChangeLevel(L"Slow");
    std::thread loader([] { LevelManager::GetInstance()->LoadLevel(L"Slow"); });
    for (int i = 0; i < 200; ++i)
        Manager().Update();
    EXPECT_FLOAT_EQ(Manager().mTimer, 0.6f);
    EXPECT_FLOAT_EQ(Manager().OverlayAlpha(), 1.0f);
    EXPECT_EQ(CurrentName(), L"A");
    loader.join();
    Manager().mLoading = false;
    Manager().Update();
    EXPECT_EQ(CurrentName(), L"Slow");
    EXPECT_EQ(RunUntil(2.0f), 60) << "then the rest of the fade";
}

TEST_F(LevelManagerTest, TheCreditsSceneFadesThroughWhiteBothWays)
{
    AddReady("LCredits", "<level/>");
    Manager().ChangeLevel(L"LCredits");
    RunUntil(0.3f);
    EXPECT_TRUE(Manager().OverlayIsWhite());
    RunUntil(0.9f);
    ASSERT_EQ(CurrentName(), L"LCredits");
    EXPECT_TRUE(Manager().mNextLevelName.empty());
    EXPECT_TRUE(Manager().OverlayIsWhite()) << "the current scene keeps it white";

    Manager().ChangeLevel(L"A");
    RunUntil(2.0f);
    Manager().ChangeLevel(L"B");
    Manager().Update();
    EXPECT_FALSE(Manager().OverlayIsWhite());
}

// A second request in one block is dropped; a request for the current scene
// starts nothing.
TEST_F(LevelManagerTest, ASecondRequestIsDropped)
{
    AddReady("C", "<level/>");
    Manager().mCurrentLevel->RunProcedure(L"Twice");
    EXPECT_EQ(Manager().mNextLevelName, L"B");
    RunUntil(2.0f);
    EXPECT_EQ(CurrentName(), L"B");
    Manager().ChangeLevel(L"B");
    EXPECT_TRUE(Manager().mNextLevelName.empty());
    EXPECT_LT(Manager().mTimer, 0.0f);
}

// Every change stops, unloads and plays again the ambient loops; the bank's
// ids come back, so 500 changes leave them bounded.
TEST_F(LevelManagerTest, TheAmbientLoopIsSwappedAndIdsStayBounded)
{
    std::string table = "<sounds>\n";
    for (const char* name : {"AMB_A", "AMB_B"}) {
        Sound(name);
        table += std::string("<s name=\"") + name + "\" path=\"" + name + "\"/>\n";
    }
    Write("data/sound/sounds.xml", table + "</sounds>\n");
    SoundBank* bank = SoundBank::GetInstance();
    bank->ReadSoundTable("data/sound/sounds.xml");

    Manager().ChangeLevel(L"B");
    RunUntil(2.0f);
    ASSERT_GE(Manager().mAmbientChannel, 0);
    EXPECT_TRUE(bank->IsSoundPlaying(L"AMB_B"));
    EXPECT_FALSE(bank->IsSoundPlaying(L"AMB_A"));
    int highest = bank->mNextSoundId;
    for (int i = 0; i < 500; ++i) {
        Manager().ChangeLevel(i % 2 ? L"B" : L"A");
        RunUntil(2.0f);
    }
    EXPECT_EQ(CurrentName(), L"B");
    EXPECT_TRUE(bank->IsSoundPlaying(L"AMB_B"));
    EXPECT_FALSE(bank->IsSoundPlaying(L"AMB_A"));
    EXPECT_LE(bank->mNextSoundId, highest + 4);
}

// A load on another thread registers the scene as under way: look-ups on
// this thread wait for it and never read the scene a second time.
TEST_F(LevelManagerTest, LookUpsDuringALoadWaitForIt)
{
    std::string xml = "<level>";
    for (int i = 0; i < 300; ++i)
        xml += "<object name=\"o" + std::to_string(i) + "\"/>";
    Write("data/Big.xml", xml + "</level>");
    for (int round = 0; round < 5; ++round) {
        std::thread loader([] { LevelManager::GetInstance()->LoadLevel(L"Big"); });
        Level* seen = nullptr;
        for (int i = 0; i < 50 && !seen; ++i) {
            if (Manager().IsLevelLoaded(L"Big"))
                seen = Manager().GetLevel(L"Big");
            EXPECT_TRUE(Manager().IsLevelLoaded(L"A"));
        }
        Level* level = Manager().GetLevel(L"Big");
        loader.join();
        ASSERT_NE(level, nullptr);
        EXPECT_TRUE(level->mReady.load(std::memory_order_acquire));
        EXPECT_EQ(level->mObjects.size(), 300u) << "read once";
        EXPECT_EQ(Manager().GetLevel(L"Big"), level);
        Manager().UnloadLevel(L"Big");
        EXPECT_FALSE(Manager().IsLevelLoaded(L"Big"));
    }
}

// A puzzle that takes its saved data slowly: a load that makes one stays
// under way, its scene registered and half restored, until the gate opens.
Jorl::Platform::Testing::ThreadGate& PuzzleGate()
{
    static Jorl::Platform::Testing::ThreadGate gate;
    return gate;
}

class SlowPuzzle : public SceneTest::TestPuzzle {
public:
    using TestPuzzle::TestPuzzle;
    void SetSpecData(const std::wstring& data) override
    {
        PuzzleGate().Arrive();
        TestPuzzle::SetSpecData(data);
    }
    static MiniGameBase* Make(const std::wstring& name, const std::wstring& onWin)
    {
        return new SlowPuzzle(name, onWin);
    }
};

// A save or a reset asked while a scene loads on the loading thread waits
// for that load: the scene is written with all its progress, or put back
// to its start with nothing of the old game left to come.
TEST_F(LevelManagerTest, ASaveOrAResetDuringABackgroundLoadWaitsForIt)
{
    Write("data/Slow.xml", "<level><object name=\"door\"><state name=\"Shut\"/><state name=\"Open\"/></object>"
                           "</level>");
    SceneTest::TestPuzzleMaker puzzles;
    SetMiniGameMakerForTests(&SlowPuzzle::Make);
    // As in the game, the load leaves the saved open puzzle to this thread.
    mApp->mMainThreadId = Jorl::Platform::CurrentThreadId();
    auto slowLoad = [this](const std::function<void()>& meanwhile) {
        auto saved = std::make_unique<LevelState>();
        saved->mLevelName = L"Slow";
        saved->mObjects = {{L"door", L"Open", 0}};
        saved->mMiniGames = {{L"half", 2, L"P", L""}};
        Manager().mPendingStates[L"Slow"] = std::move(saved);
        PuzzleGate().Reset();
        std::thread loader([] { LevelManager::GetInstance()->LoadLevel(L"Slow"); });
        PuzzleGate().WaitForArrival();
        // Opened a while after this thread has asked.
        std::thread opener([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            PuzzleGate().Open();
        });
        meanwhile();
        opener.join();
        loader.join();
    };

    std::string written;
    slowLoad([&] {
        Jorl::XMLWriter writer;
        Manager().WriteEpisode(writer);
        written = writer.GetText();
    });
    EXPECT_NE(written.find("<object name=\"door\" state=\"Open\""), std::string::npos) << written;
    EXPECT_NE(written.find("specdata=\"half\""), std::string::npos) << "the puzzle the load made\n" << written;

    Manager().UnloadLevel(L"Slow");
    slowLoad([&] { Manager().Reset(); });
    Level* slow = Manager().GetLevel(L"Slow");
    ASSERT_NE(slow, nullptr);
    EXPECT_EQ(slow->FindObject(L"door")->GetCurrentState()->mName, L"Shut");
    EXPECT_TRUE(slow->mMiniGames.empty());
    EXPECT_EQ(Manager().FindLevelState(L"Slow"), nullptr);
    slow->Update();
    EXPECT_EQ(slow->GetCurrentMiniGame(), nullptr) << "the saved puzzle belonged to the game that was reset";
}

} // namespace
