// The widget manager driven by real input: the user's steps go through the
// headless window system and the application's window procedure. Hover,
// capture, nested widgets' own coordinates, focus and Tab, the modal stack
// and pop-ups, the application losing the focus, and the screen draw.
#include "InputScript.h"

#include "engine/platform/window/Cursors.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Jorl {
namespace {

using namespace Platform;
using Testing::EventLog;
using Testing::FillWidget;
using Testing::LogWidget;
using Testing::WidgetAppTest;

// Fixture whose LogWidgets all write into the one shared log mLog, so the order of events across
// several widgets can be checked.
class ManagerInputTest : public WidgetAppTest {
protected:
    // Each widget made here logs its events under the given name, with coordinates in that
    // widget's own space.
    LogWidget* Log(const std::string& name, const Rect& r) { return MakeTop<LogWidget>(&mLog, name, r); }
    // The log from here on.
    EventLog Take()
    {
        EventLog out;
        // Swapping leaves mLog empty, so the next Take returns only what happened after this call;
        // the tests call it to drop the events from setting up.
        out.swap(mLog);
        return out;
    }
};

TEST_F(ManagerInputTest, ThePointerEntersMovesOverAndLeavesWidgets)
{
    LogWidget* a = Log("a", Rect(0, 0, 100, 100));
    LogWidget* b = Log("b", Rect(200, 0, 100, 100));
    b->mWantsHandCursor = true;
    Take();
    mInput.Move(10, 10);
    mInput.Move(20, 30);
    // a sits at the origin, so its own coordinates equal the window's.
    EXPECT_EQ(Take(), (EventLog{"a enter", "a move 10,10", "a move 20,30"}));
    EXPECT_TRUE(a->mIsOver);
    mInput.Move(250, 5);
    // The leave comes before the enter; b starts at x 200, so window 250,5 is b's 50,5.
    EXPECT_EQ(Take(), (EventLog{"a leave", "b enter", "b move 50,5"}));
    EXPECT_FALSE(a->mIsOver);
    EXPECT_EQ(Manager().mHoverWidget, b);
    EXPECT_EQ(mApp.Headless().CurrentCursor(), CursorShape::Hand) << "asked for by the widget";
    // 150 lies in the gap between a (0 to 100) and b (200 to 300), so nothing is hovered and the
    // cursor goes back to the arrow.
    mInput.Move(150, 5);
    EXPECT_EQ(Take(), (EventLog{"b leave"}));
    EXPECT_EQ(mApp.Headless().CurrentCursor(), CursorShape::Arrow);
    EXPECT_EQ(Manager().mHoverWidget, nullptr);

    // Out of the window: the timer step notices and the widget is left.
    mInput.Move(30, 30);
    mInput.LeaveWindow();
    mInput.Tick(20);
    // The enter and move come from the Move to 30,30; only the leave comes after the tick.
    EXPECT_EQ(Take(), (EventLog{"a enter", "a move 30,30", "a leave"}));
    EXPECT_FALSE(Manager().mMouseInWindow);
}

TEST_F(ManagerInputTest, APressCapturesTheWidgetUntilItsLastButtonComesUp)
{
    LogWidget* panel = Log("panel", Rect(100, 100, 200, 200));
    // inner is placed in panel's coordinates, so in the window it covers 110,120 to 160,170.
    auto* inner = Make<LogWidget>(&mLog, "inner", Rect(10, 20, 50, 50));
    panel->AddWidget(inner);
    LogWidget* other = Log("other", Rect(400, 100, 100, 100));
    Take();
    // Pressed inside the nested widget, dragged out over another widget.
    mInput.Drag(115, 125, {Point(130, 140), Point(450, 150)});
    // inner's leave arrives while it is still captured, and the next drag still goes to it; hover
    // passes to other only after the release, at 450 - 400, 150 - 100 = 50,50.
    EXPECT_EQ(Take(), (EventLog{"inner enter", "inner move 5,5", "inner down 0x1 5,5", "inner drag 20,20",
                                "inner drag 340,30", "inner leave", "inner drag 340,30", "inner up 0 340,30",
                                "other enter",
                                "other move 50,50"}))
        << "drags and the release in the pressed widget's own coordinates, nothing for the widget passed over";
    // Releasing the last button clears both the capture and the button mask.
    EXPECT_EQ(Manager().mPressedWidget, nullptr);
    EXPECT_EQ(Manager().mPressedButtons, 0);
    (void)other;
}

TEST_F(ManagerInputTest, ASecondButtonGoesToThePressedWidget)
{
    LogWidget* a = Log("a", Rect(0, 0, 100, 100));
    Log("b", Rect(200, 0, 100, 100));
    // The earlier click puts the pointer in a, and Take then drops its events.
    mInput.Click(1, 1);
    Take();
    mInput.Press(10, 10);
    mInput.Move(250, 20);
    // The right press lands over b but goes to a, in a's coordinates, as "1x1": button 1, one
    // click.
    mInput.Press(250, 20, MouseButton::Right);
    mInput.Release(250, 20, MouseButton::Right);
    EXPECT_EQ(Manager().mPressedWidget, a) << "held until all its buttons are up";
    mInput.Release(250, 20);
    // Each message also moves the pointer, which drags the pressed widget.
    EventLog toA;
    for (const std::string& e : Take()) {
        // rfind at position 0 checks for the prefix "a ", and the drags are dropped because every
        // pointer move while a is held adds one.
        if (e.rfind("a ", 0) == 0 && e.find("drag") == std::string::npos)
            toA.push_back(e);
    }
    // "up 1" is the right button's release, which leaves a captured, and "up 0" is the left
    // button's release, which ends the capture.
    EXPECT_EQ(toA, (EventLog{"a move 10,10", "a down 0x1 10,10", "a leave", "a down 1x1 250,20", "a up 1 250,20",
                             "a up 0 250,20"}));
    // Once a is released, hover is worked out again from the pointer's position, which is over b.
    EXPECT_EQ(Manager().mHoverWidget, Manager().GetWidgetAt(250, 20, nullptr, nullptr));
}

TEST_F(ManagerInputTest, APressOnEmptySpaceMakesADragThatNobodyHears)
{
    Log("a", Rect(100, 0, 100, 100));
    Take();
    mInput.Move(10, 10);
    // 10,10 lies left of a, which starts at x 100, so the press hits no widget.
    mInput.Press(10, 10);
    mInput.Move(150, 50);
    mInput.Move(160, 50);
    EXPECT_TRUE(Take().empty());
    // The button is still recorded as held even though no widget took it.
    EXPECT_EQ(Manager().mPressedButtons, MOUSE_BIT_LEFT);
    EXPECT_EQ(Manager().mPressedWidget, nullptr);
    mInput.Release(160, 50);
    // Hover starts only on release, at a's own 160 - 100, 50 = 60,50.
    EXPECT_EQ(Take(), (EventLog{"a enter", "a move 60,50"}));
}

TEST_F(ManagerInputTest, ADisabledWidgetIsNeitherHoveredNorClickedAndHidesWhatIsBelow)
{
    Log("below", Rect(0, 0, 300, 300));
    // off is made after below and covers part of it.
    LogWidget* off = Log("off", Rect(0, 0, 100, 100));
    off->SetDisabled(true);
    Take();
    // The click falls on off, which is disabled, and below gets nothing either, because off hides
    // it.
    mInput.Click(50, 50);
    EXPECT_TRUE(Take().empty());
    // Enabled under the pointer: hovered at once.
    off->SetDisabled(false);
    // Re-enabling checks hover at once, at the pointer's last position of 50,50.
    EXPECT_EQ(Take(), (EventLog{"off enter", "off move 50,50"}));
}

TEST_F(ManagerInputTest, DisablingThePressedWidgetEndsItsCaptureHoverAndFocus)
{
    LogWidget* a = Log("a", Rect(0, 0, 100, 100));
    a->mWantsFocus = true;
    mInput.Move(10, 10);
    mInput.Press(10, 10);
    // Two buttons are held, left and middle, both captured by a.
    mInput.Press(10, 10, MouseButton::Middle);
    Take();
    a->SetDisabled(true);
    // The order is leave, then an up for each held button (0 left, 2 middle) at the last position,
    // then unfocus.
    EXPECT_EQ(Take(), (EventLog{"a leave", "a up 0 10,10", "a up 2 10,10", "a unfocus"}));
    EXPECT_EQ(Manager().mPressedWidget, nullptr);
    EXPECT_EQ(Manager().mFocusWidget, nullptr);
    mInput.Release(10, 10);
    // The capture is gone, so the real release reaches no widget.
    EXPECT_TRUE(Take().empty());
}

TEST_F(ManagerInputTest, TabAndShiftTabMoveTheFocusAlongTheLinks)
{
    LogWidget* a = Log("a", Rect(0, 0, 100, 100));
    LogWidget* b = Log("b", Rect(100, 0, 100, 100));
    LogWidget* c = Log("c", Rect(200, 0, 100, 100));
    for (LogWidget* w : {a, b, c})
        w->mWantsFocus = true;
    // The links are one-way: a to b and b to c forward, b to a backward; c has no forward link and
    // a has no backward one.
    a->mTabNext = b;
    b->mTabPrevious = a;
    b->mTabNext = c;
    // A click on a widget that wants focus gives it the focus.
    mInput.Click(10, 10);
    EXPECT_EQ(Manager().mFocusWidget, a);
    Take();
    mInput.Key(VK_TAB);
    EXPECT_EQ(Manager().mFocusWidget, b) << "forward through the manager";
    EXPECT_TRUE(b->mHasFocus);
    EXPECT_FALSE(a->mHasFocus);
    mInput.Key(VK_TAB);
    EXPECT_EQ(Manager().mFocusWidget, c);
    mInput.Key(VK_TAB);
    EXPECT_EQ(Manager().mFocusWidget, c) << "no link: the focus stays";
    mInput.Chord({VK_SHIFT}, VK_TAB);
    EXPECT_EQ(Manager().mFocusWidget, c) << "no backward link either";
    // Focus set directly, without input, still sends b a focus event.
    Manager().SetFocus(b);
    mInput.Chord({VK_SHIFT}, VK_TAB);
    EXPECT_EQ(Manager().mFocusWidget, a);
    EventLog log = Take();
    // One focus event comes from the Tab and one from SetFocus.
    EXPECT_EQ(std::count(log.begin(), log.end(), "b focus"), 2);
}

TEST_F(ManagerInputTest, CtrlTabSendsTheTabCharacterToTheDefaultTabWidget)
{
    LogWidget* focus = Log("focus", Rect(0, 0, 100, 100));
    LogWidget* tabber = Log("tabber", Rect(100, 0, 100, 100));
    Manager().SetFocus(focus);
    Take();
    mInput.Chord({VK_CONTROL}, VK_TAB);
    // Key codes 17 and 9 are VK_CONTROL and VK_TAB; the focus widget gets both key-downs, while
    // Tab's key-up never arrives.
    EXPECT_EQ(Take(), (EventLog{"focus keydown 17", "focus keydown 9", "focus keyup 17"}))
        << "the character is dropped without a default-tab widget and the key-up swallowed";
    Manager().mDefaultTabWidget = tabber;
    mInput.Chord({VK_CONTROL}, VK_TAB);
    // Only the Tab character is redirected to tabber; the key events still go to the focus widget.
    EXPECT_EQ(Take(), (EventLog{"focus keydown 17", "focus keydown 9", "tabber char 9", "focus keyup 17"}));
    mInput.Type("q");
    mInput.Wheel(2);
    mInput.Wheel(-1);
    // 113 is the character code of 'q'; wheel steps also go to the focus widget, with their sign
    // kept.
    EXPECT_EQ(Take(), (EventLog{"focus char 113", "focus wheel 2", "focus wheel -1"}));
    Manager().mDefaultTabWidget = nullptr;
}

TEST_F(ManagerInputTest, LosingTheApplicationFocusReleasesKeysAndButtons)
{
    LogWidget* a = Log("a", Rect(0, 0, 100, 100));
    a->mWantsFocus = true;
    mInput.Click(10, 10);
    // Three keys and the left button are held when the focus is lost.
    mInput.KeyDown(VK_CONTROL);
    mInput.KeyDown(VK_TAB);
    mInput.KeyDown('K');
    mInput.Press(10, 10);
    Take();
    mInput.FocusLost();
    // Ascending key order: the Tab goes up while Ctrl is still marked down.
    EXPECT_EQ(Take(), (EventLog{"a keyup 17", "a keyup 75", "a unfocus", "a up 0 10,10"}));
    EXPECT_FALSE(Manager().mKeyDown[VK_CONTROL]);
    EXPECT_EQ(Manager().mHeldButtons, 0);
    EXPECT_EQ(Manager().mFocusWidget, a) << "the focus widget survives";
    // Because mFocusWidget was kept, regaining the application focus sends the focus back to a.
    mInput.FocusGained();
    EXPECT_EQ(Take(), (EventLog{"a focus"}));
}

TEST_F(ManagerInputTest, AModalWidgetTakesHoverCaptureAndFocusFromTheWidgetsBelow)
{
    LogWidget* a = Log("a", Rect(0, 0, 100, 100));
    a->mWantsFocus = true;
    mInput.Move(10, 10);
    // Pressing a, which wants focus, gives it hover, capture and focus.
    mInput.Press(10, 10);
    LogWidget* dialog = Log("dialog", Rect(300, 300, 100, 100));
    auto* inside = Make<LogWidget>(&mLog, "inside", Rect(10, 10, 20, 20));
    dialog->AddWidget(inside);
    Take();
    Manager().PushModal(dialog);
    // Pushing the modal ends all three for a, in the order leave, button up, unfocus.
    EXPECT_EQ(Take(), (EventLog{"a leave", "a up 0 10,10", "a unfocus"}));
    // The release reaches nobody, since the capture already ended.
    mInput.Release(10, 10);
    mInput.Click(20, 20);
    EXPECT_TRUE(Take().empty()) << "blocked below the dialog";
    mInput.Click(315, 315);
    // inside lies at 310,310 in the window, so 315,315 is its 5,5; the Click's own move produces
    // the drag between the down and the up.
    EXPECT_EQ(Take(), (EventLog{"inside enter", "inside move 5,5", "inside down 0x1 5,5", "inside drag 5,5",
                                "inside up 0 5,5"}));

    // A pop-up above the dialog goes when a press lands outside it.
    LogWidget* popup = Log("popup", Rect(600, 0, 50, 50));
    Manager().mPopupWidget = popup;
    // A press inside the pop-up keeps it.
    mInput.Click(620, 20);
    EXPECT_TRUE(Manager().HasWidget(popup));
    Take();
    // This press lands in the dialog, outside the pop-up, which removes the pop-up from the
    // manager and clears mPopupWidget.
    mInput.Click(350, 350);
    EXPECT_FALSE(Manager().HasWidget(popup));
    EXPECT_EQ(Manager().mPopupWidget, nullptr);

    // a is not the top of the stack, so the pop does nothing.
    Manager().PopModal(a);
    EXPECT_EQ(Manager().mModalWidget, dialog) << "only the newest entry pops";
    Manager().PopModal(dialog);
    EXPECT_EQ(Manager().mModalWidget, nullptr);
    EXPECT_EQ(Manager().mFocusWidget, a) << "the focus goes back to where it was";
    // Popping the last entry restores the flag change made for the widgets below to its default.
    EXPECT_EQ(Manager().mBelowModalChange, FlagChange{});
}

TEST_F(ManagerInputTest, PoppingReturnsTheFocusOnlyWhenNobodyHasIt)
{
    LogWidget* a = Log("a", Rect(0, 0, 100, 100));
    LogWidget* field = Log("field", Rect(300, 300, 100, 100));
    field->mWantsFocus = true;
    Manager().SetFocus(a);
    Manager().PushModal(field);
    // The click gives field the focus while it is modal.
    mInput.Click(310, 310);
    EXPECT_EQ(Manager().mFocusWidget, field);
    Manager().PopModal(field);
    // Focus goes back to a only when no widget holds it, and field still does.
    EXPECT_EQ(Manager().mFocusWidget, field);
}

TEST_F(ManagerInputTest, EntriesWhoseModalWidgetLeftArePoppedWithTheOneAbove)
{
    LogWidget* first = Log("first", Rect(0, 0, 100, 100));
    LogWidget* second = Log("second", Rect(200, 0, 100, 100));
    Manager().PushModal(first);
    Manager().PushModal(second);
    Manager().RemoveWidget(first);
    // Entry 1 belongs to second; its previous modal widget was first, which is cleared when first
    // is removed.
    EXPECT_EQ(Manager().mModalStack[1].mPreviousModalWidget, nullptr);
    // Popping second also pops the entry under it, whose widget has left, so the stack ends up
    // empty.
    Manager().PopModal(second);
    EXPECT_TRUE(Manager().mModalStack.empty());
    EXPECT_EQ(Manager().mModalWidget, nullptr);
    Manager().AddWidget(first);
}

TEST(RemapMouseTest, WindowPositionsMapOntoTheCanvas)
{
    // A manager built on its own, outside the fixture's application.
    WidgetManager manager(nullptr);
    // The last pointer position starts at -1,-1, before any input arrives.
    EXPECT_EQ(manager.mLastMouseX, -1);
    EXPECT_EQ(manager.mLastMouseY, -1);
    struct Case {
        Rect source, destination;
        Point in, out;
    } cases[] = {
        {Rect(0, 0, 800, 600), Rect(0, 0, 1024, 768), Point(400, 300), Point(512, 384)},
        {Rect(0, 0, 800, 600), Rect(0, 0, 1024, 768), Point(799, 599), Point(1022, 766)},
        {Rect(10, 20, 1024, 768), Rect(0, 0, 1024, 768), Point(10, 20), Point(0, 0)},
        {Rect(0, 0, 800, 600), Rect(112, 84, 800, 600), Point(-8, 0), Point(104, 84)},
        // A minimised window: no division by zero, the point stays.
        {Rect(0, 0, 0, 0), Rect(0, 0, 1024, 768), Point(33, 44), Point(33, 44)},
    };
    for (const Case& c : cases) {
        // The destination comes first and the source second.
        manager.SetViewRects(c.destination, c.source);
        Point p = c.in;
        manager.RemapMouse(p.mX, p.mY);
        EXPECT_EQ(p, c.out) << c.in.mX << "," << c.in.mY;
    }
    manager.SetViewRects(Rect(112, 84, 800, 600), Rect(0, 0, 800, 600));
    // The expected canvas is the destination with its offset on both sides: 800 + 2 * 112 = 1024
    // and 600 + 2 * 84 = 768.
    EXPECT_EQ(manager.GetRect(), Rect(0, 0, 1024, 768));
}

} // namespace
} // namespace Jorl
