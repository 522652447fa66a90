// Puzzles in a scene: opening, closing and reopening, the win block, unloading
// and the save, the input an open puzzle takes, where it is drawn, and the
// plain panel a name without a puzzle gets.
#include "tests/game/scene/ScriptFixture.h"
#include "tests/game/scene/TestPuzzle.h"

#include "engine/image/Graphics.h"
#include "engine/image/ImageLib.h"
#include "engine/image/MemoryImage.h"
#include "engine/xml/XMLWriter.h"
#include "game/fx/FxBaseClass.h"
#include "game/fx/FxList.h"
#include "game/minigames/CreateMiniGame.h"
#include "game/minigames/MiniGameBase.h"
#include "game/scene/SceneOverlayStage.h"
#include "game/scene/TopTextBar.h"
#include "game/ui/ImageButton.h"
#include "game/ui/InterfacePanel.h"
#include "game/ui/Inventory.h"
#include "game/ui/InventoryItem.h"
#include "game/ui/OverlayStage.h"
#include "game/ui/Tutorial.h"

#include <typeinfo>

namespace {

using SceneTest::TestPuzzle;
using ScriptTest::ScriptFixture;

// The door fills the top left corner: it answers a press with "bell" and a hover
// with "crow".
const char kHall[] = R"(<level>
<object name="door"><state name="Shut" img="data/door">
  <on_down><play_sound name="bell"/></on_down>
  <on_enter><play_sound name="crow"/></on_enter>
</state></object>
<procedure name="Won"><play_sound name="drip"/></procedure>
<procedure name="Other"/>
</level>)";

constexpr int kInsideX = 512, kInsideY = 340; // in the play rectangle
constexpr int kOutsideX = 60, kOutsideY = 60;

class MiniGameHostingTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        mTexts[L"WRONG_INVITEM_CLICK"] = L"That does not work here";
        for (const char* name : {"zoom_in", "zoom_out"}) {
            Sound(name);
        }
        Write("data/sound/sounds.xml", "<sounds><s name=\"bell\" path=\"bell\"/><s name=\"crow\" path=\"crow\"/>"
                                       "<s name=\"drip\" path=\"drip\"/><s name=\"zoom_in\" path=\"zoom_in\"/>"
                                       "<s name=\"zoom_out\" path=\"zoom_out\"/></sounds>");
        SoundBank::GetInstance()->Reset();
        SoundBank::GetInstance()->ReadSoundTable("data/sound/sounds.xml");
        ImageLib::Image door;
        ASSERT_TRUE(door.Allocate(200, 200));
        std::fill(door.GetBits(), door.GetBits() + 200 * 200, 0xFF804020u);
        ASSERT_TRUE(ImageLib::WritePNG((mFolder / "data/door.png").c_str(), door));
    }

    Level& Hall()
    {
        Level& level = AddScene("Hall", kHall);
        level.Activate();
        return level;
    }
    static TestPuzzle* Current(Level& level) { return static_cast<TestPuzzle*>(level.GetCurrentMiniGame()); }
    static void Updates(Level& level, int n)
    {
        for (int i = 0; i < n; ++i)
            level.Update();
    }
    int Count(const wchar_t* sound)
    {
        int n = 0;
        for (const std::wstring& name : PlayedNames())
            n += name == sound;
        return n;
    }
    const Procedure& Block(Level& level, const wchar_t* name)
    {
        return *level.mProcedures[size_t(level.mProcedureIndex[name])];
    }

    SceneTest::TestPuzzleMaker mPuzzles;
};

TEST_F(MiniGameHostingTest, ASecondOpenDoesNothingAndAReopenedPuzzleKeepsItsStateAndWinBlock)
{
    Level& level = Hall();
    level.OpenMiniGame(L"P", L"Won");
    TestPuzzle* puzzle = Current(level);
    ASSERT_TRUE(puzzle);
    EXPECT_EQ(puzzle->mState, MiniGameBase::kOpening);
    EXPECT_TRUE(level.IsMiniGameOpen());
    level.OpenMiniGame(L"Q", L"Other");
    level.OpenMiniGame(L"P", L"Other");
    EXPECT_EQ(level.mMiniGames.size(), 1u);
    EXPECT_EQ(Current(level), puzzle);
    EXPECT_EQ(Count(L"zoom_in"), 1) << "opened once";
    puzzle->mData = L"half solved";

    // A press outside closes it; it stops being current on the update that
    // sees it closed.
    level.MouseDown(kOutsideX, kOutsideY, false);
    EXPECT_EQ(puzzle->mState, MiniGameBase::kClosing);
    EXPECT_FALSE(level.IsMiniGameOpen());
    // Half a second ends on the 51st update.
    Updates(level, 50);
    EXPECT_EQ(puzzle->mState, MiniGameBase::kClosing);
    level.Update();
    EXPECT_EQ(puzzle->mState, MiniGameBase::kClosed);
    EXPECT_EQ(level.GetCurrentMiniGame(), nullptr);

    level.OpenMiniGame(L"P", L"Other");
    EXPECT_EQ(Current(level), puzzle) << "the same puzzle";
    EXPECT_EQ(puzzle->mData, L"half solved");
    EXPECT_EQ(puzzle->mOnWin, L"Won") << "the block it was made with";
    EXPECT_EQ(puzzle->mState, MiniGameBase::kOpening);
}

TEST_F(MiniGameHostingTest, AWinRunsItsBlockOnceInTheUpdateItIsSeen)
{
    Level& level = Hall();
    level.OpenMiniGame(L"P", L"Won");
    TestPuzzle* puzzle = Current(level);
    Updates(level, 60);
    EXPECT_EQ(puzzle->mState, MiniGameBase::kOpen);
    level.MouseDown(kInsideX, kInsideY, false);
    EXPECT_TRUE(puzzle->mCompleted);
    EXPECT_EQ(Block(level, L"Won").mRunCount, 0);
    level.Update();
    EXPECT_EQ(Block(level, L"Won").mRunCount, 1);
    EXPECT_FALSE(puzzle->mCompleted);
    Updates(level, 100);
    EXPECT_EQ(Block(level, L"Won").mRunCount, 1);
    EXPECT_EQ(Count(L"drip"), 1);
    EXPECT_EQ(level.GetCurrentMiniGame(), nullptr) << "closed by its own win";
    EXPECT_EQ(level.mMiniGames.size(), 1u) << "kept, closed";
}

TEST_F(MiniGameHostingTest, AnUnloadedPuzzleStopsItsSoundsLeavesTheSaveAndIsMadeAnew)
{
    Level& level = Hall();
    level.AddMiniGame(L"A", L"Won");
    static_cast<TestPuzzle*>(level.mMiniGames[0].get())->mData = L"a data";
    level.OpenMiniGame(L"B", L"Won");
    Current(level)->mData = L"b data";
    level.UnloadMiniGame(L"none");
    level.UnloadMiniGame(L"B");
    EXPECT_EQ(TestPuzzle::StopCount(), 1);
    EXPECT_EQ(level.GetCurrentMiniGame(), nullptr);
    ASSERT_EQ(level.mMiniGames.size(), 2u);
    EXPECT_EQ(level.mMiniGames[1], nullptr) << "the other positions hold";
    EXPECT_EQ(LevelState::Capture(level).mMiniGames, (std::vector<SavedMiniGame>{{L"a data", 0, L"A", L"Won"}}));
    level.Update(); // a null entry is passed over
    Jorl::MemoryImage screen;
    screen.CreateEmpty(1024, 768);
    Jorl::Graphics g(&screen);
    level.Draw(&g);

    level.OpenMiniGame(L"B", L"Other");
    ASSERT_EQ(level.mMiniGames.size(), 3u);
    EXPECT_EQ(Current(level), level.mMiniGames[2].get());
    EXPECT_EQ(Current(level)->mData, L"") << "fresh";
    EXPECT_EQ(Current(level)->mOnWin, L"Other");

    // Made again while the scene's saved state still holds an entry of the
    // name: the entry's data, used up.
    level.UnloadMiniGame(L"B");
    LevelState saved;
    saved.mMiniGames = {{L"saved b", 0, L"B", L"Won"}, {L"saved c", 0, L"C", L""}};
    LevelManager::GetInstance()->mPendingStates[L"Hall"] = std::make_unique<LevelState>(saved);
    level.OpenMiniGame(L"B", L"Won");
    EXPECT_EQ(Current(level)->mData, L"saved b");
    EXPECT_EQ(LevelManager::GetInstance()->FindLevelState(L"Hall")->mMiniGames,
              (std::vector<SavedMiniGame>{{L"saved c", 0, L"C", L""}}));
}

// A scene's saved state stays pending after its load, until the next save:
// a puzzle made later, after an unload or for a second saved entry of the
// name, takes its data from it.
TEST_F(MiniGameHostingTest, TheSavedStateOfALoadedSceneServesPuzzlesMadeLater)
{
    Write("data/Hall.xml", kHall);
    auto saved = std::make_unique<LevelState>();
    saved->mLevelName = L"Hall";
    saved->mMiniGames = {{L"first", 0, L"P", L"Won"}, {L"second", 0, L"P", L"Won"}, {L"q data", 0, L"Q", L""}};
    LevelManager* levels = LevelManager::GetInstance();
    levels->mPendingStates[L"Hall"] = std::move(saved);
    Level* level = levels->GetLevel(L"Hall");
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->mMiniGames.size(), 2u) << "P once, and Q";
    EXPECT_EQ(static_cast<TestPuzzle*>(level->mMiniGames[0].get())->mData, L"first");
    EXPECT_EQ(static_cast<TestPuzzle*>(level->mMiniGames[1].get())->mData, L"q data");
    LevelState* pending = levels->FindLevelState(L"Hall");
    ASSERT_NE(pending, nullptr) << "kept after the load";
    EXPECT_EQ(pending->mMiniGames, (std::vector<SavedMiniGame>{{L"second", 0, L"P", L"Won"}}));

    level->UnloadMiniGame(L"P");
    level->OpenMiniGame(L"P", L"Won");
    ASSERT_NE(Current(*level), nullptr);
    EXPECT_EQ(Current(*level)->mData, L"second");
    EXPECT_TRUE(pending->mMiniGames.empty());

    // The next save writes the live scene and drops the entry.
    Jorl::XMLWriter writer;
    levels->WriteEpisode(writer);
    EXPECT_EQ(levels->FindLevelState(L"Hall"), nullptr);
    EXPECT_NE(writer.GetText().find("specdata=\"second\""), std::string::npos);
}

TEST_F(MiniGameHostingTest, AnOpenPuzzleTakesTheScenesPointerAndItsObjectsGetNoHover)
{
    Level& level = Hall();
    level.OpenMiniGame(L"P", L"Won");
    TestPuzzle* puzzle = Current(level);
    level.MouseMove(kOutsideX, kOutsideY);
    level.MouseDown(900, kInsideY, false); // outside: closes it
    level.MouseUp(kOutsideX, kOutsideY);
    EXPECT_EQ(puzzle->mMoves, 1);
    EXPECT_EQ(puzzle->mPresses, 1);
    EXPECT_EQ(puzzle->mReleases, 1);
    EXPECT_EQ(Count(L"bell"), 0) << "the door was not pressed";
    EXPECT_EQ(Count(L"crow"), 0) << "nor entered";
    EXPECT_TRUE(level.mHoverObjectName.empty());
    // The update that sees it closed ends it, and judges the hover anew.
    Updates(level, 50);
    EXPECT_EQ(Count(L"crow"), 0);
    level.Update();
    EXPECT_EQ(puzzle->mState, MiniGameBase::kClosed);
    EXPECT_EQ(level.GetCurrentMiniGame(), nullptr);
    level.MouseDown(kOutsideX, kOutsideY, false);
    EXPECT_EQ(Count(L"crow"), 1);
    EXPECT_EQ(Count(L"bell"), 1);
    EXPECT_EQ(puzzle->mPresses, 1);
}

// While a puzzle is open the panel's jar button is its help: the hint
// waits, the help fades in.
TEST_F(MiniGameHostingTest, ThePanelsHelpButtonShowsTheOpenPuzzlesHelpInsteadOfAHint)
{
    OverlayStage::Register(GetSceneOverlayStage());
    Level& level = Hall();
    level.OpenMiniGame(L"P", L"Won");
    TestPuzzle* puzzle = Current(level);
    InterfacePanel* panel = InterfacePanel::GetInstance();
    panel->mHintCharge = 1.0f;
    panel->SetButtonState(InterfacePanel::BUTTON_HINT, ImageButton::STATE_NORMAL);
    puzzle->mHelpTimer = 0.3f;
    panel->MouseDown(962, 700);
    EXPECT_EQ(puzzle->mHelpState, 1);
    EXPECT_EQ(puzzle->mHelpTimer, 0.0f);
    EXPECT_EQ(panel->mHintCharge, 1.0f) << "no hint while a puzzle is current";
    EXPECT_TRUE(level.mHintObjectName.empty());

    // Closed, the same press is the hint again and the help button idles.
    puzzle->mHelpState = 0;
    puzzle->mState = MiniGameBase::kClosed;
    level.Update();
    ASSERT_EQ(level.GetCurrentMiniGame(), nullptr);
    panel->MouseUp(962, 700);
    panel->SetButtonState(InterfacePanel::BUTTON_HINT, ImageButton::STATE_NORMAL);
    panel->mHintCharge = 1.0f;
    mTexts[L"EMPTY_HINT_FOR_QUEST_LOCATIONS"] = L"Nothing stirs";
    panel->MouseDown(962, 700);
    EXPECT_EQ(puzzle->mHelpState, 0);
    EXPECT_EQ(level.mTopTextBar->mText, L"Nothing stirs") << "the scene's own hint, without a hint object";
}

TEST_F(MiniGameHostingTest, AnItemThePuzzleUsesIsNotSentBack)
{
    Level& level = Hall();
    InventoryItem key;
    key.mName = L"key";
    for (bool takes : {true, false}) {
        SCOPED_TRACE(takes ? "taken" : "not taken");
        level.ResetObjects();
        level.mCursorItem = &key;
        level.OpenMiniGame(L"P", L"Won");
        Current(level)->mTakesItem = takes;
        level.MouseDown(kInsideX, kInsideY, false);
        EXPECT_EQ(level.mCursorItem, takes ? &key : nullptr);
        EXPECT_EQ(level.mTopTextBar->mText, takes ? L"" : L"That does not work here");
        level.mTopTextBar->Clear();
    }
    level.mCursorItem = nullptr;
    Inventory::GetInstance()->Clear();
}

// A fill of one colour over a rectangle, drawn as an effect.
class Fill : public FxBaseClass {
public:
    Fill(int x, int y, int w, int h, Jorl::Color colour) : FxBaseClass(90), mX(x), mY(y), mW(w), mH(h), mColour(colour)
    {
    }
    void Draw(Jorl::Graphics* g) override
    {
        g->SetColor(mColour);
        g->FillRect(mX, mY, mW, mH);
    }
    int mX, mY, mW, mH;
    Jorl::Color mColour;
};

// Over the objects and their effects, under the effects without an object.
TEST_F(MiniGameHostingTest, APuzzleIsDrawnOverTheObjectsAndUnderTheLooseEffects)
{
    SetMiniGameMakerForTests(nullptr); // the plain panel
    Level& level = Hall();
    level.mEffects->Add(new Fill(0, 0, 1024, 768, Jorl::Color(255, 0, 0, 255)), L"door");
    level.mEffects->Add(new Fill(0, 0, 50, 50, Jorl::Color(255, 255, 255, 255)), L"door");
    level.mEffects->Add(new Fill(100, 100, 50, 50, Jorl::Color(255, 255, 255, 255)), L"");
    level.OpenMiniGame(L"CE99_Broken", L"");
    Updates(level, 60);
    Jorl::MemoryImage screen;
    screen.CreateEmpty(1024, 768);
    {
        Jorl::Graphics g(&screen);
        level.Draw(&g);
    }
    auto at = [&](int x, int y) { return screen.GetPixels()[y * 1024 + x] & 0xFFFFFFu; };
    const int dim = 255 - 180 * 255 / 255;
    EXPECT_EQ(at(kInsideX, 200), 0x78A064u) << "the panel (120, 160, 100) over the door";
    EXPECT_NEAR(int(at(20, 20) & 0xFF), dim, 2) << "the door's effect, dimmed";
    EXPECT_NEAR(int(at(20, 700) >> 16), dim, 2) << "the door, dimmed";
    EXPECT_EQ(at(120, 120), 0xFFFFFFu) << "a loose effect over it";
}

// The plain panel a name without a puzzle gets: it fades in over half a
// second, ignores presses inside, closes with a fade on one outside (a
// second during the fade does not restart it), and keeps no data.
TEST_F(MiniGameHostingTest, ThePlainPanelFadesInAndClosesOnAPressOutside)
{
    std::unique_ptr<MiniGameBase> panel(CreateMiniGame(L"CE99_Broken", L"Won"));
    ASSERT_TRUE(panel);
    const MiniGameBase& made = *panel;
    EXPECT_EQ(typeid(made), typeid(TestPuzzle)) << "the tests' maker comes first";
    SetMiniGameMakerForTests(nullptr);
    panel.reset(CreateMiniGame(L"CE99_Broken", L"Won"));
    const MiniGameBase& plain = *panel;
    EXPECT_EQ(typeid(plain), typeid(MiniGameBase));
    EXPECT_EQ(panel->mOnWin, L"Won");

    panel->Open();
    EXPECT_EQ(Count(L"zoom_in"), 1);
    for (int i = 0; i < 25; ++i)
        panel->Update();
    EXPECT_NEAR(panel->mAlpha, 0.5f, 0.001f);
    int updates = 25;
    while (panel->mState == MiniGameBase::kOpening && updates < 100) {
        panel->Update();
        ++updates;
    }
    EXPECT_EQ(updates, 51) << "half a second ends on the 51st update";
    panel->MouseDown(kInsideX, kInsideY, false);
    EXPECT_EQ(panel->mState, MiniGameBase::kOpen);
    panel->MouseDown(kOutsideX, kOutsideY, true);
    EXPECT_EQ(panel->mState, MiniGameBase::kClosing);
    for (int i = 0; i < 20; ++i)
        panel->Update();
    panel->MouseDown(kOutsideX, kOutsideY, false);
    EXPECT_EQ(Count(L"zoom_out"), 2);
    for (int i = 0; i < 31; ++i)
        panel->Update();
    EXPECT_EQ(panel->mState, MiniGameBase::kClosed) << "the fade was not restarted";
    EXPECT_EQ(panel->mAlpha, 0.0f);
    EXPECT_FALSE(panel->mCompleted);
    panel->SetSpecData(L"anything");
    EXPECT_EQ(panel->GetSpecData(), L"");
}

// The Gorgon's skip tip: once the skip charge passes 0.01 (181 updates at the
// puzzles' three minutes of charge), only with the tutorial on.
TEST_F(MiniGameHostingTest, TheGorgonAsksForItsSkipTipOnceWithTheTutorialOn)
{
    SetMiniGameMakerForTests(nullptr);
    for (bool tutorial : {true, false}) {
        Tutorial::GetInstance()->mEnabled = tutorial;
        std::unique_ptr<MiniGameBase> gorgon(CreateMiniGame(L"L02_Gorgon", L"Won"));
        gorgon->Open();
        int shownAt = 0;
        for (int i = 1; i <= 300 && !shownAt; ++i) {
            gorgon->Update();
            if (gorgon->mSkipTipShown)
                shownAt = i;
        }
        EXPECT_EQ(shownAt, tutorial ? 181 : 0) << tutorial;
    }
    std::unique_ptr<MiniGameBase> other(CreateMiniGame(L"L04_Skerrin", L""));
    Tutorial::GetInstance()->mEnabled = true;
    other->Open();
    for (int i = 0; i < 300; ++i)
        other->Update();
    EXPECT_FALSE(other->mSkipTipShown);
}

} // namespace
