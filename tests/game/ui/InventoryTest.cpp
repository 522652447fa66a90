// The inventory over the sample game's items on the headless backend: the
// item file read once, the slots and their scrolling, the save element,
// pieces flying on their curve, a slot clicked onto the cursor, and the
// slots drawn with their counts, faint icons and a hovered caption.
#include "tests/game/ui/OverlayFixture.h"
#include "tests/game/ui/UiTestSupport.h"

#include "engine/display/DDImage.h"
#include "engine/xml/XMLParser.h"
#include "engine/xml/XMLWriter.h"
#include "game/scene/Level.h"
#include "game/ui/Inventory.h"
#include "game/ui/InventoryItem.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <numeric>

namespace {

using OverlayTest::OverlayFixture;

class InventoryTest : public OverlayFixture {
protected:
    void SetUp() override
    {
        OverlayFixture::SetUp();
        Widget(); // reads the game's items
        Inv().Clear();
        Inv().SetScroll(0);
        // On the canvas, so that the slots can be clicked and drawn.
        Inv().SetPosition(133, 600);
        Played();
    }

    static Inventory& Inv() { return *Inventory::GetInstance(); }
    static InventoryItem& Item(const wchar_t* name)
    {
        InventoryItem* item = Inv().FindItem(name);
        EXPECT_NE(item, nullptr) << Jorl::WStringToString(name);
        return *item;
    }
    // The items of the slots, front first.
    static std::vector<std::wstring> Slots()
    {
        std::vector<std::wstring> names;
        for (size_t i = 0; i < Inv().mSlots.size(); ++i)
            names.push_back(Inv().SlotItem(i) ? Inv().SlotItem(i)->mName : L"(none)");
        return names;
    }
    // A piece of the item that has arrived in its slot.
    static void Give(const wchar_t* name, int pieces = 1)
    {
        Item(name).mCount += pieces;
        Inv().AddItem(name);
        Place();
    }
    // The slots where the scene would put them on each update.
    static void Place() { Inv().SetPosition(133, 600); }
    std::string WriteFile(const std::string& name, const std::string& text)
    {
        const std::string path = mFolder.Path() + "/" + name;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path;
    }
};

TEST_F(InventoryTest, TheItemFileGivesItsItemsInOrderAndStopsAtItsEnd)
{
    const std::string path = WriteFile("items.xml", R"(<anything>
  <note>an element it does not know</note>
  <item name="hammer" full="data/a" icon="data/a_icon" text="INV_L01_ST_HAMMER"><extra/>text</item>
  <item/>
  <item name="hammer" icon="data/b_icon"/>
</inventory>
<item name="after the end"/>)");
    const auto items = Inventory::ReadDefinitions(path);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->mName, L"hammer");
    EXPECT_EQ(items[0]->mFullPath, L"data/a");
    EXPECT_EQ(items[0]->mIconPath, L"data/a_icon");
    EXPECT_EQ(items[0]->mTextKey, L"INV_L01_ST_HAMMER");
    EXPECT_EQ(items[0]->mCaption, L"A hammer from the coach") << "looked up as it is read";
    EXPECT_EQ(items[1]->mName, L"");
    EXPECT_EQ(items[1]->mWidth, 71);
    EXPECT_EQ(items[2]->mIconPath, L"data/b_icon");
    EXPECT_TRUE(items[2]->mFullPath.empty());
    EXPECT_TRUE(Inventory::ReadDefinitions(mFolder.Path() + "/missing.xml").empty());
}

// Each return to the main menu builds a new game widget: the items are
// read the first time only, and the scenes' pointers stay good.
TEST_F(InventoryTest, RebuildingTheGameWidgetKeepsTheOneSetOfItems)
{
    const size_t count = Inv().mDefinitions.size();
    ASSERT_GE(count, 36u);
    InventoryItem* hammer = &Item(L"L01_ST_Hammer");
    for (int i = 0; i < 2; ++i) {
        mWidget.reset();
        Widget();
    }
    EXPECT_EQ(Inv().mDefinitions.size(), count);
    EXPECT_EQ(Inv().FindItem(L"L01_ST_Hammer"), hammer);
    for (const wchar_t* name : {L"L05_S01_Lighter", L"CE_Blowtorch", L"Gears_from_L05_S02", L"Owl_Gear_1",
                                L"Owl_Gear_2", L"Owl_Gear_3", L"Owl_Gear_4"})
        EXPECT_NE(Inv().FindItem(name), nullptr) << Jorl::WStringToString(name);
}

TEST_F(InventoryTest, TheSavedSlotsAreWrittenLastFirstAndComeBackInOrder)
{
    Give(L"Owl_Gear_1", 3);
    Give(L"L02_Key");
    Give(L"L01_ST_Hammer");
    ASSERT_EQ(Slots(), (std::vector<std::wstring>{L"L01_ST_Hammer", L"L02_Key", L"Owl_Gear_1"}));
    Jorl::XMLWriter writer;
    Inv().Save(&writer);
    Inv().Save(nullptr); // no file: nothing
    EXPECT_EQ(writer.GetText(), "\xEF\xBB\xBF<inventory>\r\n"
                                "\t<item name=\"Owl_Gear_1\" count=\"3\" />\r\n"
                                "\t<item name=\"L02_Key\" count=\"1\" />\r\n"
                                "\t<item name=\"L01_ST_Hammer\" count=\"1\" />\r\n"
                                "</inventory>\r\n\r\n");

    // Read back into an empty inventory, with what a save may also hold:
    // an item of count 0, one without a count and one the game does not know.
    Inv().Clear();
    std::string body = writer.GetText().substr(3);
    body.resize(body.find("</inventory>"));
    const std::string path = WriteFile("save.xml", body +
                                                       "\t<item name=\"Angel\" count=\"0\" />"
                                                       "<item name=\"DogButton\" /><item name=\"Nobody\" count=\"2\" />"
                                                       "</inventory>");
    Jorl::XMLParser parser;
    ASSERT_TRUE(parser.Open(path));
    Jorl::XMLToken start;
    ASSERT_TRUE(parser.NextToken(&start));
    Inv().SetScroll(-3);
    Inv().Load(parser, start);
    EXPECT_EQ(Slots(), (std::vector<std::wstring>{L"L01_ST_Hammer", L"L02_Key", L"Owl_Gear_1"}));
    EXPECT_EQ(Item(L"Owl_Gear_1").mCount, 3);
    EXPECT_EQ(Inv().GetScrollOffset(), 0);
    EXPECT_FALSE(Inv().HasItem(L"Angel"));
    EXPECT_FALSE(Inv().HasItem(L"DogButton"));
}

// A second piece of a carried item moves its slot to the front; the scroll
// shows an item's slot at the last visible position.
TEST_F(InventoryTest, SlotsMoveToTheFrontAndScrollToShowAnItemLast)
{
    Give(L"L02_Key");
    Give(L"Angel");
    Give(L"L02_Key");
    EXPECT_EQ(Slots(), (std::vector<std::wstring>{L"L02_Key", L"Angel"}));
    EXPECT_EQ(Item(L"L02_Key").mCount, 2);

    Inv().Clear();
    const wchar_t* names[10] = {L"Angel",    L"DogButton",   L"L02_Key",       L"PuzzleTiles", L"SkerrinKey",
                                L"L10_Dice", L"PhotoPlate", L"Negative_1", L"PuzzlePiece", L"UnFoger"};
    for (int i = 9; i >= 0; --i)
        Give(names[i]);
    ASSERT_EQ(Inv().GetSlotCount(), 10);
    const struct {
        const wchar_t* name;
        int offset;
    } cases[] = {{L"UnFoger", -2}, {L"PuzzlePiece", -1}, {L"Negative_1", 0}, {L"L02_Key", 0}, {L"Nobody", 0}};
    for (const auto& c : cases) {
        Inv().SetScroll(0);
        Inv().ScrollToItem(c.name);
        EXPECT_EQ(Inv().GetScrollOffset(), c.offset) << Jorl::WStringToString(c.name);
    }
    Inv().SetScroll(-2);
    Inv().ScrollToItem(L"Nobody");
    EXPECT_EQ(Inv().GetScrollOffset(), -2) << "no match leaves the offset";
    EXPECT_EQ(Inv().SlotItem(9)->mSlotX, 740.0f) << "the tenth slot shows last";
    EXPECT_FALSE(Inv().IsSlotVisible(1));
}

// Waits 0.5 s at its start, flies 1.4 s and is gone 1.9 s after it
// started; an immediate piece leaves at once.
TEST_F(InventoryTest, APieceWaitsThenFliesOnItsCurveIntoTheSlot)
{
    Item(L"Angel").StartFlight(477, 230, false, false);
    Inv().AddItem(L"Angel");
    Place();
    EXPECT_EQ(PlayedForItems(), std::vector<std::wstring>{L"invitem_fly"});
    InventoryItem& angel = Item(L"Angel");
    EXPECT_EQ(angel.mCount, 1);
    EXPECT_TRUE(Inv().IsAnyItemFlying());
    const float X = angel.mSlotX, Y = angel.mSlotY;
    ASSERT_EQ(X, 215.0f);
    auto after = [&](int updates) {
        for (int i = 0; i < updates; ++i)
            Inv().Update();
    };
    after(50);
    EXPECT_EQ(angel.mFlights[0].mX, 477.0f);
    EXPECT_EQ(angel.mFlights[0].mY, 230.0f) << "still waiting after 0.5 s";
    after(10);
    EXPECT_LT(angel.mFlights[0].mX, 477.0f) << "first towards the top left";
    EXPECT_LT(angel.mFlights[0].mY, 230.0f);
    after(60); // t = 0.5: each end weighs 1/8, each control point 3/8
    EXPECT_NEAR(angel.mFlights[0].mX, (477 + 3 * 100 + 3 * X + X) / 8, 0.5);
    EXPECT_NEAR(angel.mFlights[0].mY, (230 - 3 * 100 + 3 * (Y - 600) + Y) / 8, 0.5);
    after(70);
    EXPECT_NEAR(angel.mFlights[0].mX, X, 0.01);
    EXPECT_NEAR(angel.mFlights[0].mY, Y, 0.01);
    after(1);
    EXPECT_TRUE(angel.mFlights.empty()) << "removed on the 191st update";
    EXPECT_FALSE(Inv().IsAnyItemFlying());
    EXPECT_EQ(angel.mCount, 1);

    angel.StartFlight(600, 400, true, true);
    EXPECT_TRUE(PlayedForItems().empty()) << "silent";
    after(1);
    EXPECT_LT(angel.mFlights[0].mX, 600.0f) << "immediate: no wait";
    after(139);
    EXPECT_EQ(angel.mFlights.size(), 1u);
    after(1);
    EXPECT_TRUE(angel.mFlights.empty()) << "1.4 s of flight";
}

TEST_F(InventoryTest, TheFirstHammerToArriveAsksForTheInventoryTipOncePerRun)
{
    InventoryItem::sHammerTipAsked = false;
    Tutorial* tips = Tutorial::GetInstance();
    for (int round = 0; round < 2; ++round) {
        tips->mTip = Tutorial::TIP_NONE;
        tips->mTipName.clear();
        Inv().CollectItem(L"L01_ST_Hammer", true);
        Place();
        for (int i = 0; i < 190; ++i)
            Inv().Update();
        EXPECT_EQ(tips->mTip, Tutorial::TIP_NONE) << "not before it arrives";
        Inv().Update();
        EXPECT_EQ(tips->mTipName, round == 0 ? L"INV_ITEM" : L"") << round;
    }
}

// The edge of a slot is outside it.
TEST_F(InventoryTest, ASlotHoldsOnlyThePointsStrictlyInsideIt)
{
    Give(L"Angel");
    const InventoryItem& angel = Item(L"Angel");
    const struct {
        int x, y;
        bool inside;
    } cases[] = {{215, 650, false}, {216, 650, true}, {285, 650, true}, {286, 650, false},
                 {250, 617, false}, {250, 618, true}, {250, 687, true}, {250, 688, false}};
    for (const auto& c : cases)
        EXPECT_EQ(angel.Contains(c.x, c.y), c.inside) << c.x << "," << c.y;
}

// The slot under the point is found before anything acts: giving back the
// held item puts a new slot in front, which moved the clicked one under
// the walk's next step.
TEST_F(InventoryTest, AClickedSlotGivesItsItemToTheCursorOnce)
{
    Level& level = Enter(L"L02");
    Give(L"L02_Key", 2);
    InventoryItem& key = Item(L"L02_Key");
    InventoryItem& angel = Item(L"Angel");
    if (!angel.mImagesLoaded)
        angel.LoadImages();
    level.SetCursorItem(&angel, false); // held, with no slot of its own
    Played();

    LevelManager::GetInstance()->mTimer = 0.2f; // a scene change runs
    Inv().MouseDown(250, 650);
    EXPECT_EQ(level.mCursorItem, &angel);
    LevelManager::GetInstance()->mTimer = -1.0f;

    Inv().MouseDown(250, 650);
    EXPECT_EQ(level.mCursorItem, &key);
    EXPECT_EQ(key.mCount, 1) << "taken once";
    EXPECT_TRUE(key.mSlotKept);
    EXPECT_EQ(std::vector<int>({key.mCursorX, key.mCursorY}), std::vector<int>({250, 650}));
    EXPECT_EQ(Slots(), (std::vector<std::wstring>{L"Angel", L"L02_Key"})) << "the held one went back";
    EXPECT_EQ(angel.mCount, 1);
    EXPECT_EQ(PlayedForItems(), (std::vector<std::wstring>{L"pick_item_from_inv", L"invitem_fly"}));

    // The last piece taken: the slot stays, faint, at count 0.
    level.SetCursorItem(nullptr, true);
    Place();
    Inv().MouseDown(325, 650);
    EXPECT_EQ(level.mCursorItem, &key);
    EXPECT_EQ(key.mCount, 0);
    Inv().RemoveEmptySlots();
    EXPECT_TRUE(Inv().HasItem(L"L02_Key"));
    // Used up: its kept slot goes, and its pictures with it.
    key.mSlotKept = false;
    Inv().RemoveEmptySlots();
    level.SetCursorItem(nullptr, false);
    EXPECT_FALSE(Inv().HasItem(L"L02_Key"));
    EXPECT_FALSE(key.mImagesLoaded);
}

TEST_F(InventoryTest, TheLighterAndTheBlowtorchCarryFourCelFlames)
{
    for (const wchar_t* name : {L"L05_S01_Lighter", L"CE_Blowtorch", L"Angel"}) {
        InventoryItem& item = Item(name);
        item.FreeImages();
        item.LoadImages();
        ASSERT_TRUE(item.mIcon && item.mFull) << Jorl::WStringToString(name);
        Jorl::DDImage* flame = item.mLighterFlame ? item.mLighterFlame.get() : item.mTorchFlame.get();
        if (std::wstring(name) == L"Angel") {
            EXPECT_EQ(flame, nullptr);
            continue;
        }
        ASSERT_NE(flame, nullptr);
        EXPECT_EQ(flame->mCelColumns, 4);
        EXPECT_EQ(flame->mCelRows, 1);
        ASSERT_TRUE(flame->mAnimation);
        EXPECT_EQ(flame->mAnimation->mKind, Jorl::CelAnimation::KIND_LOOP);
        EXPECT_EQ(flame->mAnimation->mTotal, 480);
    }
}

// The lighter strikes each time it is taken; on the mouse its flame burns
// behind it and the blowtorch's in front of it, both animated.
TEST_F(InventoryTest, TheLighterStrikesWhenTakenAndTheFlamesBurnOnTheMouse)
{
    Level& level = Enter(L"L02");
    Give(L"L05_S01_Lighter", 2);
    for (int take = 0; take < 2; ++take) {
        Inv().MouseDown(250, 650);
        EXPECT_EQ(level.mCursorItem, &Item(L"L05_S01_Lighter"));
        EXPECT_EQ(PlayedForItems(), (std::vector<std::wstring>{L"pick_item_from_inv", L"L05_S01_Lighter"})) << take;
        level.SetCursorItem(nullptr, true);
    }
    InventoryItem& lighter = Item(L"L05_S01_Lighter");
    InventoryItem& torch = Item(L"CE_Blowtorch");
    if (!torch.mImagesLoaded)
        torch.LoadImages();
    lighter.SetPosition(300, 300);
    torch.SetPosition(700, 300);
    lighter.mClock = torch.mClock = 0.25f; // the third cel
    auto frame = Frame([&](Jorl::Graphics& g) {
        lighter.DrawOnCursor(&g);
        torch.DrawOnCursor(&g);
    });
    EXPECT_EQ(Hash(*frame, "flames_on_cursor"), 11735696701535298943ull);
}

// While every piece of an item still flies its icon is faint; the count
// shows once two pieces have arrived.
TEST_F(InventoryTest, SlotsDrawFaintIconsWhilePiecesFlyAndCountsFromTwo)
{
    InventoryItem& gear = Item(L"Owl_Gear_1");
    Inv().CollectItem(L"Owl_Gear_1", true);
    Place();
    auto icon = [&] {
        auto frame = Frame([&](Jorl::Graphics& g) { Inv().Draw(&g); });
        return (At(*frame, 233, 628) >> 16) & 255; // the lit upper left of the wooden gear
    };
    // The bottom right of the slot, where the count is written.
    auto countArea = [&] {
        auto frame = Frame([&](Jorl::Graphics& g) { Inv().Draw(&g); });
        std::vector<uint32_t> area;
        for (int y = 665; y < 688; ++y)
            for (int x = 262; x < 286; ++x)
                area.push_back(At(*frame, x, y));
        return area;
    };
    const auto faint = icon();
    for (int i = 0; i < 191; ++i)
        Inv().Update();
    const auto full = icon();
    EXPECT_GT(full, faint + 60) << "alpha 32, then 255";
    const auto one = countArea();
    Inv().CollectItem(L"Owl_Gear_1", true);
    EXPECT_EQ(icon(), full) << "one piece has arrived";
    EXPECT_EQ(countArea(), one) << "no count while the second still flies";
    for (int i = 0; i < 191; ++i)
        Inv().Update();
    EXPECT_EQ(gear.Arrived(), 2);
    const auto two = countArea();
    EXPECT_GT(std::inner_product(one.begin(), one.end(), two.begin(), 0, std::plus<>(), std::not_equal_to<>()), 5)
        << "the count from two pieces";
}

// A hovered slot's caption in its box over the icons, pinned.
TEST_F(InventoryTest, AHoveredSlotShowsItsCaption)
{
    for (const wchar_t* name : {L"Owl_Gear_1", L"Angel", L"L01_ST_Hammer"}) {
        Inv().CollectItem(name, true);
        Item(name).mHoverFade = 0;
    }
    Item(L"Angel").mCount += 2;
    Place();
    Inv().MouseMove(330, 650);
    EXPECT_TRUE(Item(L"Angel").mHovered);
    EXPECT_FALSE(Item(L"L01_ST_Hammer").mHovered);
    for (int i = 0; i < 191; ++i)
        Inv().Update();
    EXPECT_FLOAT_EQ(Item(L"Angel").mHoverFade, 1.0f);
    auto frame = Frame([&](Jorl::Graphics& g) { Inv().Draw(&g); });
    EXPECT_EQ(Hash(*frame, "inventory_caption"), 6132952071801752710ull);
}

} // namespace
