// The tavern's juke box as its scene hosts it: the diadem given from the
// opened compartment, the drawer "Zoom_02" opened by the puzzle's win, and
// the win block that marks the machine played without handing the diadem
// out a second time.
#include "tests/game/scene/GameDataFixture.h"

#include "game/minigames/MGJukeBox.h"
#include "game/scene/LevelManager.h"
#include "game/ui/Inventory.h"
#include "game/ui/InventoryItem.h"
#include "game/ui/Tutorial.h"

namespace {

using JukeboxDrawerTest = SceneTest::GameDataFixture;

TEST_F(JukeboxDrawerTest, TheWinOpensTheDrawerAndGivesTheDiademOnce)
{
    Tutorial::GetInstance()->mEnabled = false;
    Inventory::GetInstance()->LoadDefinitions("data/inventory.xml");
    Level& level = Enter(L"L11");
    level.FindObject(L"jukebox")->Click();
    auto* box = dynamic_cast<MGJukeBox*>(level.GetCurrentMiniGame());
    ASSERT_TRUE(box);
    for (int i = 0; i < 60; ++i)
        level.Update();
    // The tune played and the compartment open, the diadem inside.
    box->mMachineState = MGJukeBox::kPlaying;
    box->mSafeOpen = true;
    box->mSafeTimer = box->mSafeOpenTime;
    const int x = 112 + 575, y = 24 + 487;
    level.MouseMove(x, y);
    level.MouseDown(x, y, false);
    level.MouseUp(x, y);
    for (int i = 0; i < 200; ++i)
        level.Update();
    EXPECT_TRUE(Inventory::GetInstance()->HasItem(L"GraveDiadem"));
    // Laid on the grave before the compartment is clicked again.
    InventoryItem* diadem = Inventory::GetInstance()->FindItem(L"GraveDiadem");
    diadem->mCount = 0;
    Inventory::GetInstance()->RemoveEmptySlots();
    ASSERT_FALSE(Inventory::GetInstance()->HasItem(L"GraveDiadem"));

    level.MouseMove(x, y);
    level.MouseDown(x, y, false);
    level.MouseUp(x, y);
    level.Update();
    EXPECT_EQ(level.FindObject(L"Zoom_02")->GetCurrentState()->mName, L"Open");
    EXPECT_EQ(level.FindObject(L"jukebox")->GetCurrentState()->mName, L"Played");
    for (int i = 0; i < 200; ++i)
        level.Update();
    EXPECT_FALSE(Inventory::GetInstance()->HasItem(L"GraveDiadem")) << "not given a second time";
    EXPECT_EQ(level.GetCurrentMiniGame(), nullptr);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(mMissing.empty());
}

} // namespace
