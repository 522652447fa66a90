// The scene's pointer input (hover with its cursor, caption and enter and
// leave blocks; presses with their blocks, the plain click's sound and the
// multi-click penalty) and the in-game root widget's routing of it past the
// tutorial, a pending change and a load.
#include "ScriptFixture.h"
#include "TestPuzzle.h"

#include "engine/image/ImageLib.h"
#include "game/scene/GameWidget.h"
#include "game/scene/Level.h"
#include "game/scene/LevelManager.h"
#include "game/scene/TextLayer.h"
#include "game/scene/TopTextBar.h"
#include "game/ui/Tutorial.h"

namespace {

using ScriptTest::ScriptFixture;

// Two 50 x 50 squares side by side (a at 100,100, b at 200,100) and a plain
// one (c at 300,100) with no press block. Each block leaves its mark on the
// pending states of the scene "Log".
std::string Objects()
{
    auto mark = [](const char* object, const char* state) {
        return std::string("<toggle_object_state level=\"Log\" object=\"") + object + "\" state=\"" + state + "\"/>";
    };
    auto square = [&](const char* name, int x, const std::string& attributes, const std::string& blocks) {
        return std::string("<object name=\"") + name + "\"><state name=\"s\" img=\"data/t/square\" pos=\"" +
               std::to_string(x) + ",100\" " + attributes + ">" + blocks + "</state></object>";
    };
    return square("a", 100, "cursor=\"gofront\" idea=\"HELLO\"",
                  "<on_enter>" + mark("enter", "a") + "</on_enter><on_leave>" + mark("order", "leave a") +
                      "</on_leave><on_down>" + mark("down", "a") + "</on_down>") +
           square("b", 200, "idea=\"IDEA\"",
                  "<on_enter>" + mark("enter", "b") + mark("order", "enter b") + "</on_enter>") +
           square("c", 300, "", "");
}

class GameWidgetTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        ImageLib::Image square;
        ASSERT_TRUE(square.Allocate(50, 50));
        std::fill(square.GetBits(), square.GetBits() + 50 * 50, 0xFF808080u);
        Jorl::Platform::MakeFolderTree(mFolder / "data/t");
        ASSERT_TRUE(ImageLib::WritePNG(mFolder / "data/t/square.png", square));
        mApp->mCustomCursors = false;
    }

    void TearDown() override
    {
        Tutorial* tutorial = Tutorial::GetInstance();
        tutorial->mTip = 0;
        tutorial->mWindowState = 0;
        ScriptFixture::TearDown();
    }

    Level& Scene(bool clues)
    {
        Level& level = AddScene("S", "<level>" + Objects() + (clues ? "<clues_list/>" : "") + "</level>");
        level.Activate();
        return level;
    }

    std::wstring Mark(const wchar_t* object) { return PendingState(L"Log", object); }
    int Cursor() const { return mApp->mCursorType; }
    int RegularClicks()
    {
        int clicks = 0;
        for (const std::wstring& name : PlayedNames())
            clicks += name == L"regular_click";
        return clicks;
    }
};

TEST_F(GameWidgetTest, HoverSetsCursorAndCaptionAndRunsEnterBeforeLeave)
{
    Level& level = Scene(false);
    level.MouseMove(125, 125);
    EXPECT_EQ(Mark(L"enter"), L"a");
    EXPECT_EQ(Cursor(), 1) << "a's own cursor";
    EXPECT_EQ(level.mTopTextBar->mText, L"Hello");
    LevelManager::GetInstance()->SetPendingObjectState(L"Log", L"enter", L"x");
    level.MouseMove(130, 125);
    EXPECT_EQ(Mark(L"enter"), L"x") << "the same object: its enter block does not run again";

    level.MouseMove(225, 125);
    EXPECT_EQ(Mark(L"enter"), L"b");
    EXPECT_EQ(Mark(L"order"), L"leave a") << "b's enter ran before a's leave";
    EXPECT_EQ(Cursor(), 0) << "b has the pointer";
    EXPECT_EQ(level.mTopTextBar->mText, L"An idea");

    // Empty space: the pointer, and no leave block for b yet.
    level.MouseMove(600, 600);
    EXPECT_EQ(Cursor(), 0);
    EXPECT_EQ(level.mHoverObjectName, L"b");
}

TEST_F(GameWidgetTest, PressesRunTheBlockOrPlayTheRegularClick)
{
    Level& level = Scene(false);
    level.MouseDown(125, 125, false);
    EXPECT_EQ(Mark(L"down"), L"a");
    EXPECT_EQ(RegularClicks(), 0);
    level.MouseDown(325, 125, false);
    EXPECT_EQ(RegularClicks(), 1);
    level.MouseDown(600, 600, false); // nothing there: silent
    EXPECT_EQ(RegularClicks(), 1);
}

// Four plain clicks within the first second start the penalty, but only in
// a scene with a clue list; input comes back after 5 s.
TEST_F(GameWidgetTest, TheMultiClickPenalty)
{
    for (bool clues : {false, true}) {
        SCOPED_TRACE(clues ? "with clues" : "without clues");
        LevelManager::DeleteInstance();
        Level& level = Scene(clues);
        for (int i = 0; i < 4; ++i) {
            level.MouseDown(325, 125, false);
            level.Update();
        }
        EXPECT_EQ(level.mPenaltyTimer > 0.0f, clues);
        if (!clues)
            continue;
        level.MouseDown(125, 125, false);
        EXPECT_EQ(Mark(L"down"), L"") << "no press during the penalty";
        level.MouseMove(125, 125);
        EXPECT_EQ(Mark(L"enter"), L"") << "no hover during the penalty";
        int updates = 0;
        while (level.mPenaltyTimer > 0.0f && updates < 1000) {
            level.Update();
            ++updates;
        }
        EXPECT_NEAR(updates, 500, 2);
        level.MouseDown(125, 125, false);
        EXPECT_EQ(Mark(L"down"), L"a");
    }
}

TEST_F(GameWidgetTest, ClicksSpreadOverMoreThanASecondAreNoPenalty)
{
    Level& level = Scene(true);
    for (int i = 0; i < 8; ++i) {
        level.MouseDown(325, 125, false);
        for (int u = 0; u < 40; ++u)
            level.Update();
    }
    EXPECT_LT(level.mPenaltyTimer, 0.0f);
}

// Which moves, presses and mouse-ups reach the scene, by what stands
// before it.
TEST_F(GameWidgetTest, RoutingTable)
{
    struct Case {
        const char* what;
        int tip;         // 0: no tip window
        bool pending;    // a change pending
        bool loading;    // a scene loading
        bool sceneGetsIt;
        bool sceneGetsUps;
    };
    const Case cases[] = {
        {"nothing in front", 0, false, false, true, true},
        {"a tip window up", 3, false, false, false, false},
        {"the NAVIGATION_AREA tip", Tutorial::kNavigationAreaTip, false, false, true, false},
        {"a change pending", 0, true, false, false, false},
        {"a scene loading", 0, false, true, false, false},
    };
    SceneTest::TestPuzzleMaker puzzles;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelManager::DeleteInstance();
        Scene(false);
        GameWidget widget;
        EXPECT_EQ(widget.mWidth, 1024);
        EXPECT_EQ(widget.mHeight, 768);
        Tutorial* tutorial = Tutorial::GetInstance();
        tutorial->mTip = c.tip;
        tutorial->mWindowState = c.tip ? 2 : 0;
        LevelManager* levels = LevelManager::GetInstance();
        if (c.pending)
            levels->mNextLevelName = L"Elsewhere";
        levels->mLoading = c.loading;

        widget.MouseMove(125, 125);
        EXPECT_EQ(Mark(L"enter") == L"a", c.sceneGetsIt) << "move";
        if (!c.sceneGetsIt) {
            EXPECT_EQ(Cursor(), 0) << "a move that stops short leaves the pointer";
        }
        widget.MouseDown(125, 125, Jorl::MOUSE_BUTTON_LEFT, 1);
        EXPECT_EQ(Mark(L"down") == L"a", c.sceneGetsIt) << "press";
        // A drag is a move.
        widget.MouseDrag(225, 125);
        EXPECT_EQ(Mark(L"enter") == L"b", c.sceneGetsIt) << "drag";
        // A scene's mouse-up reaches the puzzle open in it.
        levels->GetCurrentLevel()->OpenMiniGame(L"P", L"");
        auto* puzzle = static_cast<SceneTest::TestPuzzle*>(levels->GetCurrentLevel()->GetCurrentMiniGame());
        ASSERT_NE(puzzle, nullptr);
        widget.MouseUpAt(125, 125);
        EXPECT_EQ(puzzle->mReleases, c.sceneGetsUps ? 1 : 0) << "mouse-up";
        levels->mLoading = false;
        levels->mNextLevelName.clear();
    }
}

// A text that waits for a press keeps presses from the scene while it
// comes in; once it waits, a press on an object runs the object's block and
// sends the text off too.
TEST_F(GameWidgetTest, APressUnderAWaitingTextRunsTheBlockAndTheTextLeaves)
{
    Level& level = Scene(false);
    GameWidget widget;
    TextLayer& texts = *level.mTextLayer;
    texts.AddText(L"HELLO", -0.001f);
    for (int i = 0; i < 200 && texts.mState != TextLayer::kTextIn; ++i)
        widget.Update();
    ASSERT_EQ(texts.mState, TextLayer::kTextIn);
    widget.MouseDown(125, 125, Jorl::MOUSE_BUTTON_LEFT, 1);
    EXPECT_EQ(Mark(L"down"), L"") << "no press reaches the scene while the text comes in";
    EXPECT_EQ(texts.mState, TextLayer::kTextIn);
    for (int i = 0; i < 200 && texts.mState != TextLayer::kShown; ++i)
        widget.Update();
    ASSERT_EQ(texts.mState, TextLayer::kShown);
    for (int i = 0; i < 100; ++i)
        widget.Update();
    ASSERT_EQ(texts.mState, TextLayer::kShown) << "it waits for the press";
    widget.MouseDown(125, 125, Jorl::MOUSE_BUTTON_LEFT, 1);
    EXPECT_EQ(Mark(L"down"), L"a");
    EXPECT_EQ(texts.mState, TextLayer::kTextOut);
}

TEST_F(GameWidgetTest, EveryUpdateMarksItForRedrawing)
{
    Scene(false);
    GameWidget widget;
    for (int i = 0; i < 3; ++i) {
        widget.mDirty = false;
        widget.Update();
        EXPECT_TRUE(widget.mDirty);
    }
}

} // namespace
