// The atelier's and the cloister's item puzzles in their scenes from the
// sample data: each opened by its object, given the item it waits for,
// skipped (the puzzles' own business) and ended by the player; the tile
// lock fades the atelier's inner door and its win block opens the lock;
// the camera, the dice and the tilting board hand out their items and
// their win blocks mark their objects done.
#include "tests/game/scene/GameDataFixture.h"

#include "game/minigames/MiniGameBase.h"
#include "game/ui/Inventory.h"
#include "game/ui/InventoryItem.h"
#include "game/ui/Tutorial.h"

namespace {

class AtelierAndCloisterPuzzlesTest : public SceneTest::GameDataFixture {
protected:
    void SetUp() override
    {
        GameDataFixture::SetUp();
        Tutorial::GetInstance()->mEnabled = false;
        Inventory::GetInstance()->LoadDefinitions("data/inventory.xml");
    }
    // The object's puzzle, opened by a click on it and open.
    MiniGameBase& OpenedBy(Level& level, const wchar_t* object)
    {
        level.FindObject(object)->Click();
        MiniGameBase* game = level.GetCurrentMiniGame();
        EXPECT_TRUE(game) << "nothing opened";
        Run(level, 60);
        return *game;
    }
    // A press in the middle of the canvas with the item on the pointer.
    void PressWith(Level& level, const wchar_t* item)
    {
        mHeld.mName = item;
        mHeld.mCount = 0;
        level.mCursorItem = &mHeld;
        level.MouseDown(512, 300, false);
        level.MouseUp(512, 300);
    }
    static void Run(Level& level, int updates)
    {
        for (int i = 0; i < updates; ++i)
            level.Update();
    }
    static std::wstring State(Level& level, const wchar_t* object)
    {
        return level.FindObject(object)->GetCurrentState()->mName;
    }

    InventoryItem mHeld;
};

TEST_F(AtelierAndCloisterPuzzlesTest, TheCameraGivesTheNegativeAndTheTileLockFadesTheDoor)
{
    Level& level = Enter(L"L04");
    MiniGameBase& camera = OpenedBy(level, L"camera");
    EXPECT_EQ(camera.mName, L"L14_Camera");
    PressWith(level, L"PhotoRotater");
    EXPECT_TRUE(Inventory::GetInstance()->HasItem(L"Negative_1"));
    Run(level, 1);
    EXPECT_EQ(State(level, L"camera"), L"Used");
    Run(level, 60);
    MiniGameBase& lock = OpenedBy(level, L"door_lock");
    EXPECT_EQ(lock.mName, L"L04_Skerrin");
    EXPECT_EQ(lock.GetSpecData(), L"Locked");
    PressWith(level, L"PuzzleTiles");
    EXPECT_EQ(level.mCursorItem, nullptr);
    EXPECT_NE(lock.GetSpecData(), L"Locked");
    lock.Skip();
    EXPECT_EQ(State(level, L"atelie_door_mg"), L"FadeOut") << "the puzzle fades the door";
    Run(level, 250);
    PressWith(level, L"SkerrinKey");
    Run(level, 60);
    level.MouseDown(512, 300, false);
    // A second to turn, half a second to close.
    Run(level, 160);
    EXPECT_EQ(level.GetCurrentMiniGame(), nullptr);
    EXPECT_EQ(State(level, L"door_lock"), L"Opened") << "the win block ran";

    EXPECT_TRUE(mMissing.empty());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(AtelierAndCloisterPuzzlesTest, TheDiceAndTheBoardHandOutTheirItems)
{
    Level& level = Enter(L"L06");
    MiniGameBase& dice = OpenedBy(level, L"dice_table");
    EXPECT_EQ(dice.mName, L"L06_Dice");
    PressWith(level, L"L10_Dice");
    EXPECT_EQ(dice.GetSpecData(), L"15 13 14 11 12 0 0 0 0 1 2 3 4 5");
    dice.Skip();
    level.MouseUp(100, 100);
    Run(level, 170);
    EXPECT_EQ(dice.GetSpecData(), L"Opened");
    level.MouseDown(512, 300, false);
    EXPECT_TRUE(Inventory::GetInstance()->HasItem(L"PhotoPlate"));
    Run(level, 60);
    EXPECT_EQ(State(level, L"dice_table"), L"Won");

    MiniGameBase& board = OpenedBy(level, L"parking_board");
    EXPECT_EQ(board.mName, L"L06_SquareParking");
    PressWith(level, L"ArrowForL06MG");
    EXPECT_EQ(board.GetSpecData(), L"2 0 0 1 1 0 1 2 0 2 3 0 1 0 2 0 1 2 3 2 2");
    board.Skip();
    Run(level, 130);
    EXPECT_EQ(board.GetSpecData(), L"Opened");
    level.MouseDown(512, 300, false);
    EXPECT_TRUE(Inventory::GetInstance()->HasItem(L"UnFoger"));
    Run(level, 1);
    EXPECT_EQ(State(level, L"parking_board"), L"Won");
    EXPECT_TRUE(mMissing.empty());
    EXPECT_TRUE(Boxes().empty());
}

} // namespace
