// The scene as a whole: reading the scene file, linking parents, loading
// pictures, the hint object, reset, and the per-update steps that act on
// objects.
#include "tests/game/scene/SceneFixture.h"

#include "engine/image/MemoryImage.h"
#include "game/app/TextTable.h"
#include "game/fx/FxBaseClass.h"
#include "game/fx/FxList.h"
#include "game/minigames/MiniGameBase.h"
#include "game/scene/Procedure.h"
#include "game/scene/TopTextBar.h"
#include "game/ui/FoundItemWindow.h"
#include "game/ui/InterfacePanel.h"
#include "game/ui/InventoryItem.h"

namespace {

using SceneTest::SceneFixture;
using SceneTest::UpdateObjects;

// Fixture for whole-scene tests: each test loads scene text through the SceneFixture helpers and
// checks the reported errors through Boxes(), where an empty list means nothing was reported.
class LevelTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // A 10 by 10 picture of one colour that states name as img="data/l/square", so that
        // pictures, hit tests and the shared image table have a real file to load.
        WritePicture("data/l/square.png", 10, 10, [](int, int) { return 0xFF336699u; });
    }

    // Object names in the order of mObjects, which lets tests check the order of the file, nested
    // objects included.
    std::vector<std::wstring> Names(const Level& level)
    {
        std::vector<std::wstring> names;
        for (const auto& object : level.mObjects)
            names.push_back(object->mName);
        return names;
    }
};

TEST_F(LevelTest, TheFileGivesObjectsInOrderBlocksByNameAndSkipsWhatItDoesNotKnow)
{
    // The text opens with <scene>, closes with </level> and has an object after the end: only a,
    // the object nested in the unknown decor block, and b are read, while lamp, on_complete and
    // after_the_end are not.
    auto level = LoadScene("Read", R"(<?xml version="1.0"?>
<scene>
  <object name="a"><state name="s"/></object>
  <decor><object name="nested"><state name="s"/></object><lamp/></decor>
  <procedure name="OnEnter"><play_sound name="x"/></procedure>
  <procedure name="OnEnter"/>
  <procedure/>
  <clues_list><clue name="c"/><on_complete/></clues_list>
  <object name="b"/>
</level>
<object name="after_the_end"/>)",
                           false);
    EXPECT_EQ(Names(*level), (std::vector<std::wstring>{L"a", L"nested", L"b"}));
    ASSERT_EQ(level->mProcedures.size(), 3u);
    // A repeated procedure name points the index at the later block, so running OnEnter runs the
    // second block and never the first.
    EXPECT_EQ(level->mProcedureIndex.at(L"OnEnter"), 1);
    // The procedure without a name is kept and found under the empty name.
    EXPECT_TRUE(level->HasProcedure(L""));
    EXPECT_FALSE(level->HasProcedure(L"OnLeave"));
    level->RunProcedure(L"OnEnter");
    // A name with no block runs nothing and is not reported.
    level->RunProcedure(L"OnLeave");
    EXPECT_EQ(level->mProcedures[0]->mRunCount, 0);
    EXPECT_EQ(level->mProcedures[1]->mRunCount, 1);
    EXPECT_TRUE(level->mClueList);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(LevelTest, AMissingFileGivesAnEmptySceneAndABrokenOneKeepsWhatCameBeforeTheFault)
{
    // Loading a name with no file leaves the scene empty, with no clue list at all.
    Level missing;
    missing.Load("NoSuchScene");
    EXPECT_TRUE(missing.mObjects.empty());
    EXPECT_TRUE(missing.mProcedures.empty());
    EXPECT_FALSE(missing.mClueList);

    // The fault is inside b's tag, so a is kept, b is dropped, and no error is reported.
    auto broken = LoadScene("Broken", R"(<level><object name="a"><state name="s"/></object>
        <object name="b" <<< </level>)");
    EXPECT_EQ(Names(*broken), std::vector<std::wstring>{L"a"});
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(LevelTest, RepeatedNamesAreReportedAndBothKept)
{
    // One message per repeat: the second state "s" gives one, and each of the two extra objects
    // named a gives one, which makes three.
    auto level = LoadScene("Dup", R"(<level>
  <object name="a"><state name="s"/><state name="s" pos="5,5"/></object>
  <object name="a"/>
  <object name="a"/>
</level>)");
    EXPECT_EQ(Boxes(), (std::vector<std::wstring>{L"Error: Two states with name \"s\" in object \"a\".",
                                                  L"Error: Two objects with name \"a\" in level \"Dup\".",
                                                  L"Error: Two objects with name \"a\" in level \"Dup\"."}));
    EXPECT_EQ(level->mObjects.size(), 3u);
    // With repeated names FindObject gives the last one loaded, and SetState below picks the later
    // of the two states named s (index 1).
    EXPECT_EQ(level->FindObject(L"a"), level->mObjects[2].get());
    SceneObject& first = *level->mObjects[0];
    EXPECT_EQ(first.mStates.size(), 2u);
    first.SetState(L"s");
    EXPECT_EQ(first.mCurrentState, 1);
}

TEST_F(LevelTest, ParentsAreLinkedAfterTheWholeFileAndALoopIsLeftOpen)
{
    // child names a parent that is defined further down, so links can only be made once every
    // object is read; a parent name that no object has leaves the link null.
    auto level = LoadScene("Parents", R"(<level>
  <object name="child" parent="later"><state name="s" img="data/l/square" pos="5,0"/></object>
  <object name="later"><state name="s" pos="100,100"/></object>
  <object name="orphan" parent="nobody"/>
  <object name="x" parent="y"><state name="s" img="data/l/square"/></object>
  <object name="y" parent="x"><state name="s" img="data/l/square"/></object>
  <object name="self" parent="self"><state name="s" img="data/l/square"/></object>
</level>)");
    SceneObject* child = level->FindObject(L"child");
    SceneObject* later = level->FindObject(L"later");
    EXPECT_EQ(child->mParent, later);
    EXPECT_EQ(later->mChildren, std::vector<SceneObject*>{child});
    EXPECT_EQ(level->FindObject(L"orphan")->mParent, nullptr);
    // child sits at 5,0 inside a parent at 100,100, so its 10 by 10 picture covers 105 to 114 by
    // 100 to 109, and (105, 100) hits it.
    EXPECT_TRUE(child->HitTest(105, 100));

    // x hangs from y; y's link back to x would close the loop.
    EXPECT_EQ(level->FindObject(L"x")->mParent, level->FindObject(L"y"));
    EXPECT_EQ(level->FindObject(L"y")->mParent, nullptr);
    EXPECT_EQ(level->FindObject(L"self")->mParent, nullptr);
    // Two reports: y's link back to x, and self's link to itself.
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find(L"\"y\" in level \"Parents\""), std::wstring::npos);
    EXPECT_NE(boxes[1].find(L"\"self\""), std::wstring::npos);

    // Every walk up the parents ends.
    EXPECT_GT(level->FindObject(L"y")->GetVisibleAlpha(), 0);
    level->Update();
    // An update and a hit test run over the scene with its loop left open.
    EXPECT_NE(level->ObjectAt(5, 5), nullptr);
}

TEST_F(LevelTest, PicturesLoadOnActivationThroughTheSharedTableUnlessNeverVisible)
{
    // invisible draws with zero alpha in both colours and hidden_child inherits that through its
    // parent, so their missing pictures are never asked for and never reported; only missing is.
    auto level = LoadScene("Pictures", R"(<level>
  <object name="a"><state name="s" img="data/l/square"/><state name="t" img="data/l/square"/></object>
  <object name="b"><state name="s" img="data/l/square"/></object>
  <object name="invisible"><state name="s" img="data/l/none" s_color="255,255,255,0" f_color="0,0,0,0"/></object>
  <object name="hidden_child" parent="invisible"><state name="s" img="data/l/none"/></object>
  <object name="missing"><state name="s" img="data/l/none"/></object>
</level>)");
    const ObjectState& a = *level->FindObject(L"a")->GetCurrentState();
    const ObjectState& b = *level->FindObject(L"b")->GetCurrentState();
    ASSERT_TRUE(a.GetImage());
    // a and b name the same file and get the same image through the shared table.
    EXPECT_EQ(a.GetImage(), b.GetImage());
    EXPECT_EQ(a.GetImage()->mTextureFlags, Jorl::MemoryImage::TEXTURE_A8R8G8B8);
    // Only current states load.
    EXPECT_FALSE(level->FindObject(L"a")->mStates[1]->GetImage());
    EXPECT_EQ(level->FindObject(L"hidden_child")->GetVisibleAlpha(), 0);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{
                           L"Error: Image not found, object: \"missing\" state: \"s\"  image: \"data/l/none\""});
    // A failed picture is asked for again at the next activation.
    level->Activate();
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_TRUE(level->mReady.load());
}

TEST_F(LevelTest, SysDeInitedFreesThePicturesOfTheObjectAndItsChildren)
{
    // Entering Sys_DeInited drops the pictures of every state of p and the current state of its
    // child c.
    auto level = LoadScene("DeInit", R"(<level>
  <object name="p"><state name="s" img="data/l/square"/><state name="Sys_DeInited"/></object>
  <object name="c" parent="p"><state name="s" img="data/l/square"/></object>
</level>)");
    SceneObject& p = *level->FindObject(L"p");
    SceneObject& c = *level->FindObject(L"c");
    ASSERT_TRUE(c.GetCurrentState()->GetImage());
    p.SetState(L"Sys_DeInited");
    EXPECT_FALSE(p.mStates[0]->GetImage());
    EXPECT_FALSE(c.GetCurrentState()->GetImage());
    // Any other name loads them again, whether the object has it or not.
    p.SetState(L"not_there");
    EXPECT_TRUE(c.GetCurrentState()->GetImage());
}

TEST_F(LevelTest, TheHintObjectRunsItsHintBlockOncePerChange)
{
    // a has a picture and b has none; both get an on_hint block whose run count is checked.
    auto level = LoadScene("Hint", R"(<level>
  <object name="a"><state name="s" img="data/l/square" pos="30,40"><on_hint/></state></object>
  <object name="b"><state name="s"><on_hint/></state></object>
</level>)");
    Procedure& aHint = *level->FindObject(L"a")->GetCurrentState()->mOnHint;
    Procedure& bHint = *level->FindObject(L"b")->GetCurrentState()->mOnHint;
    level->SetHintObject(L"a");
    // Setting the same name again is not a change, so a's block runs only once.
    level->SetHintObject(L"a");
    EXPECT_EQ(aHint.mRunCount, 1);
    level->SetHintObject(L"b");
    // An unknown name and the empty name run no block, but they do count as changes, so the return
    // to a runs its block a second time.
    level->SetHintObject(L"nobody");
    level->SetHintObject(L"");
    level->SetHintObject(L"a");
    EXPECT_EQ(aHint.mRunCount, 2);
    EXPECT_EQ(bHint.mRunCount, 1);
}

TEST_F(LevelTest, ShowHint)
{
    // The table is a local, so gTextTable is set back to null at the end, before the table is
    // destroyed.
    TextTable table{{L"EMPTY_HINT_FOR_QUEST_LOCATIONS", L"Nothing here"}};
    gTextTable = &table;
    auto level = LoadScene("ShowHint", R"(<level>
  <object name="a"><state name="s" img="data/l/square" pos="30,40"/></object>
</level>)");
    InterfacePanel* panel = InterfacePanel::GetInstance();

    // Without a hint object: the caption.
    level->ShowHint();
    EXPECT_EQ(level->mTopTextBar->mText, L"Nothing here");

    // A hint object that is not there: nothing, the charge stays.
    panel->mHintCharge = 0.5f;
    level->SetHintObject(L"gone");
    level->ShowHint();
    EXPECT_EQ(panel->mHintCharge, 0.5f);
    EXPECT_TRUE(level->mEffects->mEffects.empty());

    // With a real hint object the whole charge is spent and one effect is added, of kind 2 and
    // with an empty name.
    level->SetHintObject(L"a");
    level->ShowHint();
    EXPECT_EQ(panel->mHintCharge, 0.0f);
    ASSERT_EQ(level->mEffects->mEffects.size(), 1u);
    EXPECT_EQ(level->mEffects->mEffects[0]->mKind, 2);
    EXPECT_TRUE(level->mEffects->mEffects[0]->GetName().empty());
    gTextTable = nullptr;
}

TEST_F(LevelTest, ResetPutsObjectsBackToTheirFirstStateAtTheirStartTime)
{
    // start_time is in milliseconds: 250 becomes 0.25 seconds in the first state after a reset.
    auto level = LoadScene("Reset", R"(<level>
  <object name="a" start_time="250"><state name="first"/><state name="second"/></object>
</level>)");
    SceneObject& a = *level->FindObject(L"a");
    a.SetState(L"second");
    UpdateObjects(*level, 10);
    InventoryItem held;
    level->mCursorItem = &held;
    level->mTopTextBar->SetText(L"caption");
    // Everything a scene holds is put in play, so the checks after ResetObjects show each part
    // cleared.
    level->ShowFoundItemWindow(L"Hammer", L"HAMMER_TEXT");
    EXPECT_EQ(level->mFoundItemWindow->mState, 1);
    level->mMiniGames.push_back(std::make_unique<MiniGameBase>(L"Game", L"OnWin"));
    level->mMiniGameIndex[L"Game"] = 0;
    level->mCurrentMiniGame = 0;
    level->mEffects->Add(new FxBaseClass(7), L"a");

    level->ResetObjects();
    EXPECT_EQ(a.mCurrentState, 0);
    EXPECT_FLOAT_EQ(a.mTimeInState, 0.25f);
    EXPECT_EQ(level->mCursorItem, nullptr);
    EXPECT_TRUE(level->mTopTextBar->mText.empty());
    EXPECT_EQ(level->mFoundItemWindow->mState, 0);
    EXPECT_TRUE(level->mMiniGames.empty());
    EXPECT_EQ(level->mCurrentMiniGame, -1);
    EXPECT_TRUE(level->mEffects->mEffects.empty());
}

TEST_F(LevelTest, AWonMiniGameRunsItsBlockOnceAndStopsBeingCurrentWhenClosed)
{
    // State 2 with mCompleted set: the first update runs the Won block and clears the flag, so the
    // second update runs nothing.
    auto level = LoadScene("Games", R"(<level><procedure name="Won"/></level>)");
    level->mMiniGames.push_back(std::make_unique<MiniGameBase>(L"Game", L"Won"));
    level->mCurrentMiniGame = 0;
    MiniGameBase& game = *level->mMiniGames[0];
    game.mState = 2;
    game.mCompleted = true;
    level->Update();
    level->Update();
    EXPECT_EQ(level->mProcedures[0]->mRunCount, 1);
    EXPECT_FALSE(game.mCompleted);
    // In state 2 the game stays current; only once its state is 0 does the next update give -1.
    EXPECT_EQ(level->mCurrentMiniGame, 0);
    game.mState = 0;
    level->Update();
    EXPECT_EQ(level->mCurrentMiniGame, -1);
}

TEST_F(LevelTest, TheEyesOfOneSceneFollowThePointer)
{
    const char* eyes = R"(<level>
  <object name="eyes_parent_ForProgrammChanges"><state name="ForProgrammChanges"/></object>
</level>)";
    // Both scenes have the same object, but only the scene named L09 moves it after the pointer.
    auto l09 = LoadScene("L09", eyes);
    auto other = LoadScene("L10", eyes);
    for (Level* level : {l09.get(), other.get()}) {
        level->mLastMouseX = 1024;
        level->mLastMouseY = 0;
        // At (1024, 0): 1024 / 1024 x 6 - 3 = 3 and 0 / 768 x 5 - 2 = -2.
        level->Update();
    }
    const ObjectState& followed = *l09->mObjects[0]->GetCurrentState();
    EXPECT_FLOAT_EQ(followed.mX, 3.0f);
    EXPECT_FLOAT_EQ(followed.mY, -2.0f);
    EXPECT_EQ(followed.mStartX, 3);
    EXPECT_EQ(followed.mFinalY, -2);
    l09->mLastMouseX = 100;
    l09->mLastMouseY = 400;
    l09->Update();
    // (100 / 1024) x 6 - 3 and (400 / 768) x 5 - 2, stored truncated as start and final.
    EXPECT_NEAR(followed.mX, -2.4140625f, 1e-5);
    EXPECT_EQ(followed.mStartX, -2);
    EXPECT_NEAR(followed.mY, 0.6041667f, 1e-5);
    EXPECT_EQ(followed.mStartY, 0);
    // The same object in L10 stays at 0.
    EXPECT_EQ(other->mObjects[0]->GetCurrentState()->mX, 0.0f);
}

TEST_F(LevelTest, ManyCountedClicksWithinASecondStartThePenaltyWhichEndsAfterFiveSeconds)
{
    auto level = LoadScene("Clicks", "<level/>");
    // Four counted clicks start the penalty on the next update and clear the count.
    level->mMultiClickCount = 4;
    level->Update();
    EXPECT_GT(level->mPenaltyTimer, 0.0f);
    EXPECT_EQ(level->mMultiClickCount, 0);
    // The update above already counts as the first.
    int updates = 1;
    while (level->mPenaltyTimer >= 0.0f && updates < 1000) {
        level->Update();
        ++updates;
    }
    // From 0.01 to 5.0 in steps of 0.01, the first taken in the same update.
    EXPECT_EQ(updates, 499);

    // Three clicks are forgiven once the second is over (the window's clock
    // reaches 1.0 at its 101st update).
    level->mMultiClickCount = 3;
    for (int i = 0; i < 100; ++i)
        level->Update();
    EXPECT_EQ(level->mMultiClickCount, 3);
    level->Update();
    EXPECT_EQ(level->mMultiClickCount, 0);
    EXPECT_LT(level->mPenaltyTimer, 0.0f);
}

} // namespace
