// The interface panel over the sample game's data: its slides and their
// reversal, the hint's recharge, the tabs, the scroll arrows against the
// inventory's slots, presses that act at once, the per-pixel panel test, the
// endings that hide it, and its frames lowered and raised.
#include "tests/game/ui/OverlayFixture.h"

#include "engine/util/MersenneTwister.h"
#include "engine/xml/XMLParser.h"
#include "game/fx/FxHint.h"
#include "game/fx/FxList.h"
#include "game/scene/TopTextBar.h"
#include "game/ui/Guide.h"
#include "game/ui/ImageButton.h"
#include "game/ui/Inventory.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using OverlayTest::OverlayFixture;

class InterfacePanelTest : public OverlayFixture {
protected:
    void SetUp() override
    {
        OverlayFixture::SetUp();
        EmptyInventory();
    }
    void TearDown() override
    {
        EmptyInventory();
        OverlayFixture::TearDown();
    }

    static void EmptyInventory()
    {
        Inventory::GetInstance()->Clear();
        Inventory::GetInstance()->SetScroll(0);
    }

    static InterfacePanel& Panel() { return *InterfacePanel::GetInstance(); }
    static int StateOf(int button) { return Panel().mButtons[size_t(button)]->mState; }

    static void PanelUpdates(int n)
    {
        for (int i = 0; i < n; ++i)
            Panel().Update();
    }

    // Updates until the slide comes to rest, at most 2 s; the count.
    static int UntilAtRest()
    {
        int n = 0;
        while (n < 200 && (Panel().mSlideState == InterfacePanel::SLIDE_RAISING ||
                           Panel().mSlideState == InterfacePanel::SLIDE_LOWERING)) {
            Panel().Update();
            ++n;
        }
        return n;
    }

    static void RaiseFully()
    {
        Panel().Raise();
        UntilAtRest();
        ASSERT_EQ(Panel().mSlideState, InterfacePanel::SLIDE_RAISED);
    }

    // The player carries the first n items of the game's item list, as a
    // save would give them back.
    void Carry(int n)
    {
        static const wchar_t* const kItems[] = {L"L01_ST_Hammer", L"L02_Key",    L"PuzzleTiles", L"SkerrinKey",
                                                L"Owl_Gear_1",    L"Owl_Gear_2", L"Owl_Gear_3",  L"Owl_Gear_4",
                                                L"Coin_25cents",  L"Angel"};
        ASSERT_LE(n, 10);
        Widget(); // the game's item list is read with the root widget
        std::ofstream out(mFolder.Path() + "/carried.xml", std::ios::binary | std::ios::trunc);
        out << "<inventory>\n";
        for (int i = n - 1; i >= 0; --i)
            out << "\t<item name=\"" << Jorl::WStringToString(kItems[i]) << "\" count=\"1\" />\n";
        out << "</inventory>\n";
        out.close();
        Jorl::XMLParser parser;
        ASSERT_TRUE(parser.Open("carried.xml"));
        Jorl::XMLToken token;
        ASSERT_TRUE(parser.NextToken(&token));
        Inventory::GetInstance()->Load(parser, token);
        ASSERT_EQ(Inventory::GetInstance()->GetSlotCount(), n);
    }

    // Where the buttons are with the panel raised.
    static constexpr int kDiaryX = 57, kDiaryY = 715;
    static constexpr int kHintX = 962, kHintY = 700;
    static constexpr int kScrollY = 674 + 23 + 32;
    static constexpr int kFirstX = 133 + 38 + 20, kLastX = 133 + 758 - 77 + 20;
    static constexpr int kToolsX = 462, kCluesX = 562, kTabY = 674 - 20 + 12;
};

TEST_F(InterfacePanelTest, SlidesTakeTheirTimeAndTurnBackFromWhereTheyAre)
{
    // Up in 0.25 s, down in 0.2 s; lowered after 0.1 s of rising, it is
    // back down in (1 - 0.1 / 0.25) x 0.2 = 0.08 s.
    const struct {
        const char* what;
        int raiseFor; // updates of rising before the lowering; -1 for none
        int expected;
    } cases[] = {
        {"raise", -1, 25},
        {"lower from the top", 30, 20},
        {"lower after 0.1 s of rising", 10, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InterfacePanel::DeleteInstance();
        Played();
        Panel().Raise();
        EXPECT_EQ(Panel().mSlideState, InterfacePanel::SLIDE_RAISING);
        if (c.raiseFor < 0) {
            EXPECT_EQ(UntilAtRest(), c.expected);
            EXPECT_EQ(Panel().mSlideState, InterfacePanel::SLIDE_RAISED);
            EXPECT_EQ(Panel().mY, 674.0f);
            EXPECT_EQ(Played(), std::vector<std::wstring>{L"iface_panel_up"});
            continue;
        }
        PanelUpdates(c.raiseFor);
        Played();
        const float from = Panel().mY;
        Panel().Lower();
        Panel().Update();
        EXPECT_GT(Panel().mY, from) << "on its way down from where it was";
        EXPECT_EQ(UntilAtRest() + 1, c.expected);
        EXPECT_EQ(Panel().mSlideState, InterfacePanel::SLIDE_LOWERED);
        EXPECT_EQ(Panel().mY, 762.0f);
        EXPECT_EQ(Played(), std::vector<std::wstring>{L"iface_panel_down"});
    }

    // Raising again while lowering turns back: risen 0.1 s of 0.25, then
    // lowered 0.04 s from the matching 0.12 s of 0.2, it climbs on from
    // 0.05 s of 0.25, the same height.
    Panel().Raise();
    PanelUpdates(10);
    Panel().Lower();
    PanelUpdates(4);
    const float y = Panel().mY;
    Panel().Raise();
    EXPECT_NEAR(Panel().mSlideTimer, (1.0f - 0.16f / 0.2f) * 0.25f, 1e-4f);
    Panel().Update();
    EXPECT_LT(Panel().mY, y);
    EXPECT_LT(y - Panel().mY, 4.0f);

    // The tabs and arrows ride along.
    UntilAtRest();
    EXPECT_EQ(Panel().mButtons[InterfacePanel::BUTTON_INVENTORY_TAB]->mX, 412.0f);
    EXPECT_EQ(Panel().mButtons[InterfacePanel::BUTTON_CLUES_TAB]->mX, 512.0f);
    EXPECT_EQ(Panel().mButtons[InterfacePanel::BUTTON_CLUES_TAB]->mY, 654.0f);
    EXPECT_EQ(Panel().mButtons[InterfacePanel::BUTTON_SCROLL_FIRST]->mX, 171.0f);
    EXPECT_EQ(Panel().mButtons[InterfacePanel::BUTTON_SCROLL_LAST]->mX, 814.0f);
    EXPECT_EQ(Panel().mButtons[InterfacePanel::BUTTON_SCROLL_LAST]->mY, 697.0f);
}

TEST_F(InterfacePanelTest, TheHintRechargesOverFortyFiveSecondsAndChimesOnce)
{
    EXPECT_EQ(StateOf(InterfacePanel::BUTTON_HINT), ImageButton::STATE_DISABLED);
    // 4500 steps of 0.00022222221 fall just short of 1: the next one fills it.
    PanelUpdates(4500);
    EXPECT_LT(Panel().mHintCharge, 1.0f);
    EXPECT_EQ(StateOf(InterfacePanel::BUTTON_HINT), ImageButton::STATE_DISABLED);
    Played();
    Panel().Update();
    EXPECT_GE(Panel().mHintCharge, 1.0f);
    EXPECT_EQ(StateOf(InterfacePanel::BUTTON_HINT), ImageButton::STATE_NORMAL);
    PanelUpdates(300);
    EXPECT_EQ(Played(), std::vector<std::wstring>{L"hint_filled"});
    // A full jar keeps up to 300 puffs, one new one per update.
    EXPECT_LE(Panel().mSmoke.size(), 300u);
    EXPECT_GE(Panel().mSmoke.size(), 290u);
}

TEST_F(InterfacePanelTest, TheHintActsOnlyWhenChargedAndRunsTheScenesOwnHint)
{
    Level& level = Enter(L"L01");
    Widget();
    level.Update();
    RaiseFully();

    // Pressed early: the button is disabled and nothing happens.
    Panel().mHintCharge = 0.5f;
    Panel().MouseDown(kHintX, kHintY);
    Panel().MouseUp(kHintX, kHintY);
    EXPECT_EQ(StateOf(InterfacePanel::BUTTON_HINT), ImageButton::STATE_DISABLED);
    EXPECT_TRUE(level.mEffects->mEffects.empty());
    EXPECT_EQ(level.mHintObjectName, L"");

    // Charged: the scene's "OnHint" names the book, whose smoke rises; the
    // jar empties.
    Panel().mHintCharge = 1.0f;
    Panel().SetButtonState(InterfacePanel::BUTTON_HINT, ImageButton::STATE_NORMAL);
    Played();
    Panel().MouseDown(kHintX, kHintY);
    EXPECT_EQ(level.mHintObjectName, L"book");
    ASSERT_EQ(level.mEffects->mEffects.size(), 1u);
    EXPECT_EQ(level.mEffects->mEffects[0]->mKind, FxHint::kKind);
    EXPECT_EQ(Panel().mHintCharge, 0.0f);
    EXPECT_EQ(StateOf(InterfacePanel::BUTTON_HINT), ImageButton::STATE_DISABLED);
    for (const std::wstring& sound : Played())
        EXPECT_NE(sound, L"hint_fx") << "the clue list's sound only";
}

TEST_F(InterfacePanelTest, AHiddenObjectSceneHintsThroughItsClueList)
{
    Level& level = Enter(L"L01_ST");
    Widget();
    level.Update();
    EXPECT_EQ(Panel().mTabMode, InterfacePanel::TAB_CLUES) << "a clue list puts the panel on its tab";
    EXPECT_EQ(Panel().mSlideState, InterfacePanel::SLIDE_RAISING);
    UntilAtRest();
    Panel().mHintCharge = 1.0f;
    Panel().SetButtonState(InterfacePanel::BUTTON_HINT, ImageButton::STATE_NORMAL);
    Played();
    Panel().MouseDown(kHintX, kHintY);
    const std::vector<std::wstring> played = Played();
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.front(), L"hint_fx");
    EXPECT_FALSE(level.mHintObjectName.empty());
    EXPECT_EQ(Panel().mHintCharge, 0.0f);
}

TEST_F(InterfacePanelTest, ScrollArrowsFollowTheSlots)
{
    RaiseFully();
    Inventory* inventory = Inventory::GetInstance();
    auto arrows = [] {
        return std::make_pair(StateOf(InterfacePanel::BUTTON_SCROLL_FIRST),
                              StateOf(InterfacePanel::BUTTON_SCROLL_LAST));
    };
    const int off = ImageButton::STATE_DISABLED, on = ImageButton::STATE_NORMAL;

    Carry(8);
    Panel().UpdateScrollButtons();
    EXPECT_EQ(arrows(), std::make_pair(off, off)) << "eight slots all show";
    Panel().MouseDown(kLastX, kScrollY);
    EXPECT_EQ(inventory->GetScrollOffset(), 0);

    // Nine: one step towards the last slot shows it, then one step back.
    EmptyInventory();
    Carry(9);
    Panel().UpdateScrollButtons();
    EXPECT_EQ(arrows(), std::make_pair(off, on));
    Played();
    Panel().MouseDown(kLastX, kScrollY);
    EXPECT_EQ(inventory->GetScrollOffset(), -1) << "acts on the press";
    EXPECT_EQ(arrows(), std::make_pair(on, off));
    Panel().MouseUp(kLastX, kScrollY);
    Panel().MouseDown(kFirstX, kScrollY);
    EXPECT_EQ(inventory->GetScrollOffset(), 0);
    EXPECT_EQ(arrows().first, off);
    Panel().MouseUp(kFirstX, kScrollY);
    EXPECT_EQ(arrows(), std::make_pair(off, on));
    EXPECT_EQ(Played(), (std::vector<std::wstring>{L"inv_scroll", L"inv_scroll"}));

    // Ten: two steps to the end.
    EmptyInventory();
    Carry(10);
    Panel().UpdateScrollButtons();
    Panel().MouseDown(kLastX, kScrollY);
    Panel().MouseUp(kLastX, kScrollY);
    EXPECT_EQ(inventory->GetScrollOffset(), -1);
    EXPECT_EQ(arrows(), std::make_pair(on, int(ImageButton::STATE_HOVERED)));
    Panel().MouseDown(kLastX, kScrollY);
    EXPECT_EQ(inventory->GetScrollOffset(), -2);
    EXPECT_EQ(arrows(), std::make_pair(on, off));

    // On the clues tab the arrows are out of play; the inventory tab brings
    // them back as the slots say.
    Panel().OnButton(InterfacePanel::BUTTON_CLUES_TAB, true);
    Panel().UpdateScrollButtons();
    EXPECT_EQ(arrows(), std::make_pair(off, off));
    EXPECT_FALSE(Panel().IsOverButton(kFirstX, kScrollY));
    Panel().MouseDown(kFirstX, kScrollY);
    EXPECT_EQ(inventory->GetScrollOffset(), -2);
    Panel().OnButton(InterfacePanel::BUTTON_INVENTORY_TAB, true);
    EXPECT_EQ(arrows(), std::make_pair(on, off));
    EXPECT_TRUE(Panel().IsOverButton(kFirstX, kScrollY));
}

TEST_F(InterfacePanelTest, TabsSwitchOnThePressAndLoweringOnTheInventoryTabComesBackOnTheClues)
{
    Panel().OnButton(InterfacePanel::BUTTON_CLUES_TAB, true);
    RaiseFully();
    Played();
    Panel().MouseDown(kToolsX, kTabY);
    EXPECT_EQ(Panel().mTabMode, InterfacePanel::TAB_INVENTORY) << "before the release";
    EXPECT_EQ(StateOf(InterfacePanel::BUTTON_INVENTORY_TAB), ImageButton::STATE_SELECTED);
    EXPECT_EQ(StateOf(InterfacePanel::BUTTON_CLUES_TAB), ImageButton::STATE_NORMAL);
    Panel().MouseUp(kToolsX, kTabY);
    EXPECT_EQ(StateOf(InterfacePanel::BUTTON_INVENTORY_TAB), ImageButton::STATE_SELECTED);
    EXPECT_EQ(Played(), std::vector<std::wstring>{L"iface_tools_clues_change"});
    // Pressing the tab already shown changes nothing, its mark included.
    Panel().MouseDown(kToolsX, kTabY);
    Panel().MouseUp(kToolsX, kTabY);
    EXPECT_EQ(Panel().mTabMode, InterfacePanel::TAB_INVENTORY);
    EXPECT_EQ(StateOf(InterfacePanel::BUTTON_INVENTORY_TAB), ImageButton::STATE_SELECTED);
    EXPECT_TRUE(Played().empty());

    // Lowered on the inventory tab, the panel goes down and comes back up
    // on the clues tab, silently.
    Panel().Lower();
    PanelUpdates(20);
    EXPECT_EQ(Panel().mSlideState, InterfacePanel::SLIDE_RAISING);
    EXPECT_EQ(Panel().mY, 762.0f);
    EXPECT_EQ(Panel().mTabMode, InterfacePanel::TAB_CLUES);
    EXPECT_EQ(StateOf(InterfacePanel::BUTTON_CLUES_TAB), ImageButton::STATE_SELECTED);
    EXPECT_EQ(StateOf(InterfacePanel::BUTTON_SCROLL_LAST), ImageButton::STATE_DISABLED);
    EXPECT_EQ(UntilAtRest(), 25);
    EXPECT_EQ(Panel().mSlideState, InterfacePanel::SLIDE_RAISED);
    EXPECT_EQ(Played(), std::vector<std::wstring>{L"iface_panel_down"});

    // A lowering that ends on the clues tab rests up as well, instead of
    // sliding on off the canvas.
    Panel().Lower();
    PanelUpdates(60);
    EXPECT_EQ(Panel().mSlideState, InterfacePanel::SLIDE_RAISED);
    EXPECT_EQ(Panel().mY, 674.0f);

    // Without tabs the tab places take no press.
    InterfacePanel::DeleteInstance();
    RaiseFully();
    Panel().MouseDown(kCluesX, kTabY);
    EXPECT_EQ(Panel().mTabMode, InterfacePanel::TABS_NONE);
}

// A click on the inventory's tab shows the inventory, and the pointer
// resting on the tab keeps it up (the scene judges the hover anew on every
// update); without tabs, a click on the inventory's title opens it.
TEST_F(InterfacePanelTest, AClickOnTheInventorysTabOrTitleOpensTheInventory)
{
    auto rest = [](int x, int y, int updates) {
        for (int i = 0; i < updates; ++i) {
            Panel().MouseMove(x, y);
            Panel().Update();
        }
    };
    Panel().OnButton(InterfacePanel::BUTTON_CLUES_TAB, true);
    RaiseFully();
    rest(kToolsX, kTabY, 5);
    Panel().MouseDown(kToolsX, kTabY);
    Panel().MouseUp(kToolsX, kTabY);
    rest(kToolsX, kTabY, 60);
    EXPECT_EQ(Panel().mTabMode, InterfacePanel::TAB_INVENTORY);
    EXPECT_EQ(Panel().mSlideState, InterfacePanel::SLIDE_RAISED);
    // Off the panel, it goes down and comes back on the clues.
    rest(500, 300, 60);
    EXPECT_EQ(Panel().mTabMode, InterfacePanel::TAB_CLUES);

    InterfacePanel::DeleteInstance();
    // The title's upper rows stand over the clear top of the lowered
    // panel's picture.
    const int titleY = 748;
    ASSERT_FALSE(Panel().IsOverPanel(kToolsX, titleY));
    Panel().MouseDown(kToolsX, titleY);
    Panel().MouseUp(kToolsX, titleY);
    EXPECT_EQ(Panel().mSlideState, InterfacePanel::SLIDE_RAISING);
    rest(kToolsX, titleY, 40);
    EXPECT_EQ(Panel().mSlideState, InterfacePanel::SLIDE_RAISED);
    rest(500, 300, 40);
    EXPECT_EQ(Panel().mSlideState, InterfacePanel::SLIDE_LOWERED);
}

TEST_F(InterfacePanelTest, TheDiaryButtonOpensTheBookOnThePressAndStopsTheFlash)
{
    Enter(L"L01");
    Widget();
    Diary::GetInstance()->UnlockPage(1);
    EXPECT_EQ(Panel().mDiaryFlash, 0.01f);
    Jorl::SeedRandom(4357);
    PanelUpdates(100);
    EXPECT_EQ(Panel().mSparks.size(), 4u) << "one at once, then one each 0.26 s";
    Played();
    Panel().MouseDown(kDiaryX, kDiaryY);
    EXPECT_EQ(Diary::GetInstance()->mState, Diary::STATE_OPENING);
    EXPECT_EQ(Panel().mDiaryFlash, -1.0f);
    EXPECT_EQ(Played(), std::vector<std::wstring>{L"diary_open"});

    // The open book takes the pointer: the panel neither rises nor takes
    // presses, and every point is the heads-up display's.
    EXPECT_TRUE(Panel().CapturesPoint(500, 100));
    Panel().MouseMove(500, 765);
    EXPECT_EQ(Panel().mSlideState, InterfacePanel::SLIDE_LOWERED);

    // The sparks fly out and go.
    PanelUpdates(181);
    EXPECT_TRUE(Panel().mSparks.empty());
}

TEST_F(InterfacePanelTest, InPlayThePanelRisesUnderThePointerAndItsButtonsKeepTheClickFromTheScene)
{
    Level& level = Enter(L"L01");
    Widget();
    Widget().MouseMove(500, 765);
    Updates(30);
    EXPECT_EQ(Panel().mSlideState, InterfacePanel::SLIDE_RAISED);
    Widget().MouseMove(500, 300);
    Updates(30);
    EXPECT_EQ(Panel().mSlideState, InterfacePanel::SLIDE_LOWERED);

    Widget().MouseMove(kDiaryX, kDiaryY);
    Widget().MouseDown(kDiaryX, kDiaryY, Jorl::MOUSE_BUTTON_LEFT, 1);
    EXPECT_EQ(Diary::GetInstance()->mState, Diary::STATE_OPENING);
    Widget().MouseUpAt(kDiaryX, kDiaryY);
    EXPECT_TRUE(level.mEffects->mEffects.empty()) << "no scene click";
    // The open book has the pointer: the button is let go once it closes.
    EXPECT_EQ(StateOf(InterfacePanel::BUTTON_DIARY), ImageButton::STATE_PRESSED);
    Diary::GetInstance()->mState = Diary::STATE_CLOSED;
    Widget().MouseMove(500, 300);
    EXPECT_EQ(StateOf(InterfacePanel::BUTTON_DIARY), ImageButton::STATE_NORMAL);
}

TEST_F(InterfacePanelTest, TheDiaryFlashEndsOnItsOwn)
{
    Panel().mDiaryFlash = 0.01f;
    PanelUpdates(773);
    EXPECT_GE(Panel().mDiaryFlash, 0.0f);
    PanelUpdates(1);
    EXPECT_EQ(Panel().mDiaryFlash, -1.0f);
}

TEST_F(InterfacePanelTest, ThePanelIsItsPictureNotItsRectangle)
{
    // The picture hangs 55 pixels above the top edge, its top quarter clear.
    const struct {
        int x, y;
        bool lowered, raised;
    } points[] = {
        {500, 765, true, true},   {500, 759, true, true},   {500, 740, false, true},
        {500, 640, false, false}, {132, 765, false, false}, {133, 765, true, true},
        {890, 765, true, true},   {891, 765, false, false}, {500, 700, false, true},
    };
    for (bool raised : {false, true}) {
        if (raised)
            RaiseFully();
        for (const auto& p : points) {
            SCOPED_TRACE(::testing::Message() << p.x << "," << p.y << (raised ? " raised" : " lowered"));
            EXPECT_EQ(Panel().IsOverPanel(p.x, p.y), raised ? p.raised : p.lowered);
        }
    }
    // The buttons belong to it wherever they stick out; a lowered panel
    // rises under the pointer and sinks when it leaves.
    EXPECT_TRUE(Panel().CapturesPoint(20, 760)) << "the menu button";
    EXPECT_TRUE(Panel().CapturesPoint(1010, 680)) << "the hint jar";
    EXPECT_FALSE(Panel().CapturesPoint(500, 300));
    Panel().MouseMove(500, 300);
    EXPECT_EQ(Panel().mSlideState, InterfacePanel::SLIDE_LOWERING);
    UntilAtRest();
    Panel().MouseMove(500, 765);
    EXPECT_EQ(Panel().mSlideState, InterfacePanel::SLIDE_RAISING);
}

TEST_F(InterfacePanelTest, TheEndingsHideThePanel)
{
    for (const wchar_t* name : {L"LFin", L"LGoodCity", L"LCredits", L"L01"}) {
        SCOPED_TRACE(Jorl::WStringToString(name));
        const bool hidden = std::wstring(name) != L"L01";
        InterfacePanel::DeleteInstance();
        Diary::GetInstance()->mState = Diary::STATE_CLOSED;
        Enter(name);
        Widget();
        EXPECT_EQ(Panel().IsHiddenForLevel(), hidden);
        Panel().mHintCharge = 0.5f;
        PanelUpdates(10);
        EXPECT_EQ(Panel().mHintCharge == 0.5f, hidden) << "the charge stands still";
        Panel().MouseDown(kDiaryX, kDiaryY);
        EXPECT_EQ(Diary::GetInstance()->mState != Diary::STATE_CLOSED, !hidden) << "the buttons are dead";
        Diary::GetInstance()->mState = Diary::STATE_CLOSED;
        EXPECT_EQ(Panel().CapturesPoint(500, 765), !hidden) << "the scene keeps its clicks";
        auto frame = Frame([](Jorl::Graphics& g) { Panel().Draw(&g); });
        EXPECT_EQ(At(*frame, 500, 765) == At(*frame, 500, 10), hidden) << "nothing drawn";
    }
    EXPECT_FALSE(Panel().IsHiddenForLevel());
}

} // namespace
