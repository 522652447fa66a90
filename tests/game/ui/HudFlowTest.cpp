// The heads-up display in play, driven through the in-game root widget as
// the player's pointer would: the hammer found in the coach, shown, flown
// into its slot, taken onto the mouse and used on the plaster of the
// Gorgon gate; a held item given back by a wrong click, a right click and
// a change of scene.
#include "tests/game/ui/OverlayFixture.h"

#include "engine/app/AppBase.h"
#include "engine/util/MersenneTwister.h"
#include "game/fx/FxBaseClass.h"
#include "game/fx/FxList.h"
#include "game/scene/Level.h"
#include "game/scene/TopTextBar.h"
#include "game/ui/FoundItemWindow.h"
#include "game/ui/Inventory.h"
#include "game/ui/InventoryItem.h"

#include <gtest/gtest.h>

namespace {

using OverlayTest::OverlayFixture;

class HudFlowTest : public OverlayFixture {
protected:
    void SetUp() override
    {
        OverlayFixture::SetUp();
        Inventory::GetInstance()->Clear();
        // The inventory tip has its own test; here it would take the pointer.
        InventoryItem::sHammerTipAsked = true;
    }

    Level& Play(const wchar_t* scene)
    {
        Level& level = Enter(scene);
        Widget();
        Tutorial::GetInstance()->mEnabled = false;
        // Drawn once, so that each object knows where it shows.
        Frame([&](Jorl::Graphics& g) { Widget().Draw(&g); });
        Played();
        return level;
    }

    void Click(int x, int y, bool right = false)
    {
        Widget().MouseMove(x, y);
        Widget().MouseDown(x, y, right ? Jorl::MOUSE_BUTTON_RIGHT : Jorl::MOUSE_BUTTON_LEFT, 1);
        Widget().MouseUpAt(x, y);
    }

    static InventoryItem& Item(const wchar_t* name) { return *Inventory::GetInstance()->FindItem(name); }

    // The pointer rests on the item's slot until the panel has risen, then
    // presses it.
    void TakeFromSlot(InventoryItem& item)
    {
        Widget().MouseMove(int(item.mSlotX) + 35, 726);
        Updates(30);
        ASSERT_EQ(InterfacePanel::GetInstance()->mSlideState, 2) << "raised under the pointer";
        Click(int(item.mSlotX) + 35, int(item.mSlotY) + 35);
    }

    // The item arrived in its slot, as a find would leave it.
    void Carry(const wchar_t* name)
    {
        Inventory* inventory = Inventory::GetInstance();
        inventory->CollectItem(name, true);
        Updates(191);
        ASSERT_TRUE(inventory->HasItem(name));
        ASSERT_TRUE(Item(name).mFlights.empty());
        Played();
    }

    static int AppCursor() { return Jorl::gApp->mCursorType; }
};

TEST_F(HudFlowTest, TheHammerIsFoundShownAndFliesIntoItsSlot)
{
    Level& coach = Play(L"L01_ST");
    FoundItemWindow& window = *coach.mFoundItemWindow;
    Click(204, 518);
    EXPECT_EQ(StateOf(L"hammer"), L"Taken");
    EXPECT_EQ(window.mState, FoundItemWindow::kFadingIn);
    EXPECT_EQ(PlayedForItems(), std::vector<std::wstring>{L"greatjob_wnd"});

    Updates(20);
    Click(600, 300);
    EXPECT_EQ(window.mState, FoundItemWindow::kFadingIn) << "clicks wait for the window";
    Updates(31);
    ASSERT_EQ(window.mState, FoundItemWindow::kShown);
    Click(600, 300);
    EXPECT_EQ(window.mState, FoundItemWindow::kFadingOut);
    InventoryItem& hammer = Item(L"L01_ST_Hammer");
    EXPECT_EQ(hammer.mCount, 1);
    EXPECT_EQ(PlayedForItems(), std::vector<std::wstring>{L"invitem_fly"});

    // The piece waits half a second where the window showed it, then flies
    // on its curve towards the slot, which follows the panel.
    Updates(50);
    ASSERT_EQ(hammer.mFlights.size(), 1u);
    EXPECT_EQ(hammer.mFlights[0].mX, 477.0f);
    EXPECT_EQ(hammer.mFlights[0].mY, 230.0f);
    for (const int step : {20, 50, 70}) {
        Updates(step - 1);
        const float X = float(int(hammer.mSlotX)), Y = float(int(hammer.mSlotY));
        Updates(1);
        ASSERT_EQ(hammer.mFlights.size(), 1u);
        const float t = (hammer.mFlights[0].mTime - 0.5f) / 1.4f, u = 1 - t;
        EXPECT_NEAR(hammer.mFlights[0].mX, u * u * u * 477 + 3 * t * u * u * 100 + 3 * t * t * u * X + t * t * t * X,
                    0.01);
        EXPECT_NEAR(hammer.mFlights[0].mY,
                    u * u * u * 230 - 3 * t * u * u * 100 + 3 * t * t * u * (Y - 600) + t * t * t * Y, 0.01);
    }
    Updates(1);
    EXPECT_TRUE(hammer.mFlights.empty()) << "landed 1.9 s after the click";
    EXPECT_EQ(Inventory::GetInstance()->SlotItem(0), &hammer);
    EXPECT_EQ(hammer.Arrived(), 1);
    EXPECT_EQ(window.mState, FoundItemWindow::kHidden);

    // Taken from the slot, it rides the mouse under the hand.
    TakeFromSlot(hammer);
    EXPECT_EQ(coach.mCursorItem, &hammer);
    EXPECT_EQ(hammer.mCount, 0);
    EXPECT_TRUE(Inventory::GetInstance()->HasItem(L"L01_ST_Hammer")) << "its slot kept, faint";
    EXPECT_EQ(PlayedForItems(), std::vector<std::wstring>{L"pick_item_from_inv"});
    Widget().MouseMove(700, 300);
    Updates(1);
    EXPECT_EQ(std::vector<int>({hammer.mCursorX, hammer.mCursorY}), std::vector<int>({700, 300}));
    EXPECT_EQ(AppCursor(), Jorl::gApp->mCustomCursors ? 11 : 1) << "the hand";
}

TEST_F(HudFlowTest, AHeldItemGoesBackFromAWrongClickARightClickAndAChangeOfScene)
{
    Level& gate = Play(L"L02");
    Carry(L"L01_ST_Hammer");
    InventoryItem& hammer = Item(L"L01_ST_Hammer");

    // The gate's stone has no use for it: it flies back at once.
    TakeFromSlot(hammer);
    Played();
    Click(512, 400);
    EXPECT_EQ(gate.mCursorItem, nullptr);
    EXPECT_EQ(gate.mTopTextBar->mText, L"That does not fit here.");
    EXPECT_EQ(hammer.mCount, 1);
    ASSERT_EQ(hammer.mFlights.size(), 1u);
    EXPECT_EQ(std::vector<int>({hammer.mFlights[0].mStartX, hammer.mFlights[0].mStartY}), std::vector<int>({512, 400}));
    EXPECT_FLOAT_EQ(hammer.mFlights[0].mTime, 0.5f) << "without the wait";
    EXPECT_EQ(PlayedForItems(), std::vector<std::wstring>{L"invitem_fly"});
    Updates(141);

    // A right click sends it back and clicks nothing: the Gorgon stays shut.
    TakeFromSlot(hammer);
    Click(512, 260, true);
    EXPECT_EQ(gate.mCursorItem, nullptr);
    EXPECT_EQ(gate.GetCurrentMiniGame(), nullptr);
    EXPECT_EQ(hammer.mCount, 1);
    EXPECT_EQ(hammer.mFlights.size(), 1u);
    Updates(141);

    // The way back to the town gate while holding it: it goes back too.
    TakeFromSlot(hammer);
    Played();
    Click(40, 400);
    EXPECT_EQ(LevelManager::GetInstance()->mNextLevelName, L"L01");
    EXPECT_EQ(gate.mCursorItem, nullptr);
    EXPECT_EQ(hammer.mCount, 1);
    EXPECT_TRUE(hammer.mSlotKept);
    EXPECT_EQ(hammer.mFlights.size(), 1u);
    EXPECT_NE(gate.mTopTextBar->mText, L"That does not fit here.") << "given back, not misused";
    EXPECT_EQ(PlayedForItems(), std::vector<std::wstring>{L"invitem_fly"});
}

// Dropped on the panel, a held item is back in its slot at once.
TEST_F(HudFlowTest, AHeldItemDroppedOnThePanelArrivesWithoutAFlight)
{
    Level& gate = Play(L"L02");
    Carry(L"L01_ST_Hammer");
    InventoryItem& hammer = Item(L"L01_ST_Hammer");
    TakeFromSlot(hammer);
    ASSERT_EQ(gate.mCursorItem, &hammer);
    Played();
    Click(600, 740);
    EXPECT_EQ(gate.mCursorItem, nullptr);
    EXPECT_EQ(hammer.mCount, 1);
    EXPECT_TRUE(hammer.mFlights.empty());
    EXPECT_FALSE(hammer.mSlotKept);
    EXPECT_TRUE(PlayedForItems().empty()) << "no flight, no sound";
}

// The first hammer to land asks for the inventory tip; its hole lies over
// the first slot and passes the press to it.
TEST_F(HudFlowTest, TheInventoryTipTakesTheFirstHammerFromItsSlot)
{
    InventoryItem::sHammerTipAsked = false;
    Level& coach = Play(L"L01_ST");
    Click(204, 518);
    Updates(51);
    Click(600, 300);
    Tutorial* tips = Tutorial::GetInstance();
    Updates(190);
    EXPECT_EQ(tips->mTipName, L"");
    Updates(1);
    EXPECT_EQ(tips->mTipName, L"INV_ITEM") << "at the landing";
    for (int i = 0; i < 100 && tips->mWindowState != Tutorial::WINDOW_SHOWN; ++i)
        Updates(1);
    ASSERT_EQ(tips->mWindowState, Tutorial::WINDOW_SHOWN);
    EXPECT_TRUE(InterfacePanel::GetInstance()->IsInventoryTab());
    Click(250, 724);
    EXPECT_EQ(coach.mCursorItem, &Item(L"L01_ST_Hammer"));
    EXPECT_EQ(tips->mWindowState, Tutorial::WINDOW_FADING_OUT);
}

// The gate with the panel raised under the pointer: the slots over the
// panel, the hammer's caption in its box, the gear's count.
TEST_F(HudFlowTest, TheRaisedPanelShowsTheSlotsAndAHoveredCaption)
{
    Jorl::SeedRandom(4357);
    Play(L"L02");
    Carry(L"Owl_Gear_1");
    Carry(L"Owl_Gear_1");
    Carry(L"L01_ST_Hammer");
    Widget().MouseMove(250, 726);
    Updates(60);
    ASSERT_EQ(InterfacePanel::GetInstance()->mSlideState, 2);
    ASSERT_TRUE(Item(L"L01_ST_Hammer").mHovered);
    auto frame = Frame([&](Jorl::Graphics& g) { Widget().Draw(&g); });
    EXPECT_EQ(Hash(*frame, "hud_hovered_slot"), 326174252921225923ull);
}

TEST_F(HudFlowTest, TheHammerBreaksThePlasterAndIsUsedUp)
{
    Level& gate = Play(L"L02");
    Carry(L"L01_ST_Hammer");
    InventoryItem& hammer = Item(L"L01_ST_Hammer");
    TakeFromSlot(hammer);
    Click(200, 420);
    EXPECT_EQ(StateOf(L"plaster"), L"Broken");
    EXPECT_EQ(gate.mCursorItem, nullptr);
    EXPECT_EQ(hammer.mCount, 0);
    EXPECT_TRUE(hammer.mFlights.empty()) << "used, not given back";
    EXPECT_FALSE(Inventory::GetInstance()->HasItem(L"L01_ST_Hammer"));
    EXPECT_FALSE(hammer.mImagesLoaded);
    ASSERT_TRUE(gate.mEffects);
    ASSERT_EQ(gate.mEffects->mEffects.size(), 1u);
    EXPECT_EQ(gate.mEffects->mEffects[0]->GetName(), L"plaster") << "the dust with the plaster";
    EXPECT_NE(gate.mTopTextBar->mText, L"That does not fit here.");
}

} // namespace
