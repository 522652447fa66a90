// The container tree: z-order insertion and moves, the update walk while
// children move or leave, dirty marking at top level and below it, the
// draw walk, and the hit test under flags, insets and modal blocking.
#include "InputScript.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Jorl {
namespace {

using Testing::EventLog;
using Testing::FillWidget;
using Testing::PixelAt;

// A widget with a name, a z-order and an update hook.
class Node : public Widget {
public:
    // Sets the z-order and rectangle fields directly rather than through any setter, while no
    // container holds the node yet; the default is a 10 by 10 square at the origin.
    explicit Node(std::string name, int z = 0, Rect r = Rect(0, 0, 10, 10)) : mName(std::move(name))
    {
        mZOrder = z;
        mX = r.mX;
        mY = r.mY;
        mWidth = r.mWidth;
        mHeight = r.mHeight;
    }
    // The base update runs first, then the name is logged, then the hook. So the log shows this
    // node before whatever its hook does to the tree, such as removing or reordering siblings in
    // the middle of the walk.
    void Update() override
    {
        Widget::Update();
        if (mLog)
            mLog->push_back(mName);
        if (mOnUpdate)
            mOnUpdate();
    }
    // Nodes are locals in the test bodies, so each one leaves its parent on destruction. Without
    // this, a container that outlives the node would keep a dangling child pointer.
    ~Node() override
    {
        if (mParent)
            mParent->RemoveWidget(this);
    }
    // Counts each z-order notice, so a test can tell which moves reached this node and which did
    // nothing.
    void ZOrderChanged() override { ++mZOrderChanges; }
    // Lets a test make a visible, mouse-visible node reject the hit test; while refusing, the base
    // test is not consulted at all.
    bool HitTestPoint(int x, int y) override { return !mRefuseHits && Widget::HitTestPoint(x, y); }

    std::string mName;
    EventLog* mLog = nullptr;
    std::function<void()> mOnUpdate;
    int mZOrderChanges = 0;
    bool mRefuseHits = false;
};

// Lists the children's names in container order, back to front, for example "a b c". Each child is
// cast to Node, so this is only for containers whose children are all Nodes.
std::string Order(const WidgetContainer& c)
{
    std::string out;
    for (Widget* w : c.mChildren)
        out += (out.empty() ? "" : " ") + static_cast<Node*>(w)->mName;
    return out;
}

class ContainerTest : public testing::Test {
protected:
    // The manager gets a 100 by 100 view, matching both rects, and every rectangle in these tests
    // lies within it.
    ContainerTest() : mManager(nullptr) { mManager.SetViewRects(Rect(0, 0, 100, 100), Rect(0, 0, 100, 100)); }

    // Clears the dirty mark on the manager and on every widget in its tree, so that a later check
    // sees only the marks made by the step under test. The lambda is held in a std::function so
    // that it can call itself on each subtree.
    void CleanAll()
    {
        mManager.mDirty = false;
        std::function<void(WidgetContainer*)> clean = [&](WidgetContainer* c) {
            for (Widget* w : c->mChildren) {
                w->mDirty = false;
                clean(w);
            }
        };
        clean(&mManager);
    }

    WidgetManager mManager;
};

TEST_F(ContainerTest, InsertionKeepsZOrderAndTheMovesPlaceWithinAGroup)
{
    Node a("a"), b("b"), c("c"), d("d");
    for (Node* n : {&a, &b, &c})
        mManager.AddWidget(n);
    EXPECT_EQ(Order(mManager), "a b c");
    mManager.SendToBack(&c);
    EXPECT_EQ(Order(mManager), "c a b");
    mManager.BringToFront(&c);
    EXPECT_EQ(Order(mManager), "a b c");
    // Placing c behind a puts it at the back, because a was first.
    mManager.PlaceBehind(&c, &a);
    EXPECT_EQ(Order(mManager), "c a b");
    mManager.PlaceInFront(&c, &a);
    EXPECT_EQ(Order(mManager), "a c b");
    // A reference that is not a child, or the widget itself, acts as front.
    mManager.PlaceBehind(&a, &d);
    // Here the moved widget is a, so this notice counts on a and not on c.
    EXPECT_EQ(Order(mManager), "c b a");
    mManager.PlaceInFront(&c, &c);
    EXPECT_EQ(Order(mManager), "b a c");
    // These are c's five moves: SendToBack, BringToFront, PlaceBehind, and both PlaceInFront
    // calls, including the one against itself.
    EXPECT_EQ(c.mZOrderChanges, 5);
    // Not a child: nothing, and no notice.
    mManager.BringToFront(&d);
    EXPECT_EQ(d.mZOrderChanges, 0);
    EXPECT_EQ(Order(mManager), "b a c");
}

TEST_F(ContainerTest, ZOrdersDecideAcrossGroups)
{
    Node a("a", 0), b("b", 0), top("top", 2), mid("mid", 1), late("late", 0);
    for (Node* n : {&a, &b, &top})
        mManager.AddWidget(n);
    // mid has z-order 1, so it goes between the z-0 group and top, not at the end.
    mManager.AddWidget(&mid);
    EXPECT_EQ(Order(mManager), "a b mid top");
    // late has z-order 0, so it goes at the front of the z-0 group, still behind mid.
    mManager.AddWidget(&late);
    EXPECT_EQ(Order(mManager), "a b late mid top");
    mManager.SendToBack(&top);
    EXPECT_EQ(Order(mManager), "a b late mid top") << "the bottom of its own group";
    // late cannot pass mid, whose z-order is higher, so staying where it is is the nearest place
    // behind top.
    mManager.PlaceBehind(&late, &top);
    EXPECT_EQ(Order(mManager), "a b late mid top") << "the nearest place that keeps the order";
    mManager.PlaceInFront(&top, &a);
    EXPECT_EQ(Order(mManager), "a b late mid top");
}

TEST_F(ContainerTest, AddingAChildTwiceChangesAndMarksNothing)
{
    Node a("a"), b("b");
    mManager.AddWidget(&a);
    mManager.AddWidget(&b);
    CleanAll();
    mManager.AddWidget(&a);
    EXPECT_EQ(Order(mManager), "a b");
    EXPECT_FALSE(a.mDirty);
    EXPECT_FALSE(mManager.mDirty);
}

TEST_F(ContainerTest, TheUpdateWalkSurvivesChildrenLeavingAndMoving)
{
    EventLog log;
    Node a("a"), b("b"), c("c"), d("d");
    for (Node* n : {&a, &b, &c, &d}) {
        n->mLog = &log;
        mManager.AddWidget(n);
    }
    // a takes b (the next one) out; c takes itself out; then a comes back
    // to the front and is reached again without a second update.
    a.mOnUpdate = [&] { mManager.RemoveWidget(&b); };
    c.mOnUpdate = [&] {
        mManager.RemoveWidget(&c);
        mManager.BringToFront(&a);
    };
    mManager.UpdateFrame();
    EXPECT_EQ(log, (EventLog{"a", "c", "d"}));
    EXPECT_EQ(a.mUpdateCount, 1);
    EXPECT_EQ(Order(mManager), "d a");

    log.clear();
    a.mOnUpdate = nullptr;
    c.mOnUpdate = nullptr;
    mManager.UpdateFrame();
    // The order left by the first frame, with a now at the front, is the order of the next walk.
    EXPECT_EQ(log, (EventLog{"d", "a"}));
}

TEST_F(ContainerTest, TheUpdateWalkSkipsWhatTheFlagsSwitchOffAndDetachedTrees)
{
    Node top("top"), child("child"), loose("loose"), looseChild("looseChild");
    top.AddWidget(&child);
    mManager.AddWidget(&top);
    // top's change takes its update flag away, and child's change puts the update and dirty flags
    // back. Going by the expectations, the first field of FlagChange adds flags and the second
    // removes them.
    top.mFlagChange = FlagChange{0, WIDGET_FLAG_UPDATE};
    child.mFlagChange = FlagChange{WIDGET_FLAG_UPDATE | WIDGET_FLAG_DIRTY, 0};
    loose.AddWidget(&looseChild);
    mManager.UpdateFrame();
    EXPECT_EQ(top.mUpdateCount, 0);
    EXPECT_EQ(child.mUpdateCount, 1) << "a child may switch updating back on";
    EXPECT_TRUE(top.mDirty) << "a child with the dirty flag is marked every update";

    // loose was never added to the manager, so even a direct walk with default flags updates
    // neither it nor its child.
    ModalFlagState state{WIDGET_FLAGS_DEFAULT, WIDGET_FLAGS_DEFAULT, true};
    loose.UpdateTree(&state);
    EXPECT_EQ(loose.mUpdateCount + looseChild.mUpdateCount, 0) << "nothing runs without a manager";
}

TEST_F(ContainerTest, IsBelowFollowsDrawingOrderAndAncestry)
{
    Node a("a"), b("b"), inner("inner"), stranger("stranger");
    a.AddWidget(&inner);
    mManager.AddWidget(&a);
    mManager.AddWidget(&b);
    EXPECT_TRUE(mManager.IsBelow(&a, &b));
    EXPECT_FALSE(mManager.IsBelow(&b, &a));
    EXPECT_TRUE(mManager.IsBelow(&inner, &b));
    EXPECT_TRUE(mManager.IsBelow(&a, &inner)) << "an ancestor is below";
    EXPECT_FALSE(mManager.IsBelow(&inner, &a));
    // A widget counts as below itself.
    EXPECT_TRUE(mManager.IsBelow(&a, &a));
    EXPECT_FALSE(mManager.IsBelow(&stranger, &a));
    // A widget outside the manager's tree is never below anything, and neither is a null widget.
    EXPECT_FALSE(mManager.IsBelow(&stranger, nullptr));
}

TEST_F(ContainerTest, MarkingAtTopLevelReachesOverlappingWidgetsAbove)
{
    Node bottom("bottom", 0, Rect(0, 0, 50, 50));
    // Spans x 50 to 70, so it only touches bottom's right edge at x = 50.
    Node edge("edge", 0, Rect(50, 0, 20, 20)); // shares only an edge with bottom
    // Covers x and y 40 to 60, overlapping bottom in the square 40 to 50.
    Node over("over", 0, Rect(40, 40, 20, 20));
    Node hidden("hidden", 0, Rect(0, 0, 50, 50));
    for (Node* n : {&bottom, &edge, &over, &hidden})
        mManager.AddWidget(n);
    // hidden lies fully over bottom but is invisible, so the marking passes it by.
    hidden.mVisible = false;
    CleanAll();
    bottom.MarkDirty();
    EXPECT_TRUE(bottom.mDirty);
    EXPECT_TRUE(over.mDirty);
    EXPECT_FALSE(edge.mDirty);
    EXPECT_FALSE(hidden.mDirty);
    EXPECT_TRUE(mManager.mDirty);

    // Below the top level only the flag travels up.
    Node inner("inner", 0, Rect(0, 0, 5, 5));
    edge.AddWidget(&inner);
    CleanAll();
    inner.MarkDirty();
    EXPECT_TRUE(inner.mDirty);
    EXPECT_TRUE(edge.mDirty);
    EXPECT_FALSE(bottom.mDirty);
    EXPECT_FALSE(over.mDirty);
}

TEST_F(ContainerTest, DeepMarkingGoesDownToTheFirstOpaqueWidgetThatCoversIt)
{
    Node floor("floor", 0, Rect(0, 0, 100, 100));
    Node cover("cover", 0, Rect(0, 0, 60, 60));
    // Covers 10 to 50 on each axis, so it lies over all of moving but is set see-through below.
    Node glass("glass", 0, Rect(10, 10, 40, 40));
    Node moving("moving", 0, Rect(20, 20, 20, 20));
    for (Node* n : {&floor, &cover, &glass, &moving})
        mManager.AddWidget(n);
    glass.mHasAlpha = true;
    CleanAll();
    // Hiding moving (20 to 40 on each axis) walks down from it: glass has alpha, so it is marked
    // and the walk goes on; cover is opaque and holds all of 20 to 40, so it is marked and the
    // walk stops before floor.
    moving.SetVisible(false);
    EXPECT_TRUE(glass.mDirty) << "see-through: marked, the walk goes on";
    EXPECT_TRUE(cover.mDirty) << "opaque and covering: marked, the walk stops";
    EXPECT_FALSE(floor.mDirty);

    // A widget with alpha marked plainly marks what is below it too.
    moving.SetVisible(true);
    moving.mHasAlpha = true;
    CleanAll();
    moving.MarkDirty();
    EXPECT_TRUE(cover.mDirty);
    EXPECT_FALSE(floor.mDirty);

    // A partly covering opaque widget is marked and the walk goes on.
    cover.Resize(0, 0, 30, 30);
    CleanAll();
    moving.SetVisible(false);
    EXPECT_TRUE(cover.mDirty);
    EXPECT_TRUE(floor.mDirty);
}

TEST_F(ContainerTest, SettersWithTheCurrentValueMarkNothing)
{
    Node w("w", 0, Rect(1, 2, 3, 4));
    mManager.AddWidget(&w);
    CleanAll();
    w.SetVisible(true);
    w.SetDisabled(false);
    w.Resize(1, 2, 3, 4);
    w.Move(1, 2);
    EXPECT_FALSE(w.mDirty);
    EXPECT_FALSE(mManager.mDirty);
}

TEST_F(ContainerTest, RemovingAWidgetDetachesItsTreeAndRedrawsWhatLayUnderIt)
{
    Node floor("floor", 0, Rect(0, 0, 100, 100));
    Node panel("panel", 0, Rect(10, 10, 20, 20));
    Node inner("inner");
    panel.AddWidget(&inner);
    mManager.AddWidget(&floor);
    mManager.AddWidget(&panel);
    EXPECT_EQ(inner.mManager, &mManager);
    CleanAll();
    mManager.RemoveWidget(&panel);
    EXPECT_EQ(panel.mManager, nullptr);
    EXPECT_EQ(inner.mManager, nullptr);
    EXPECT_EQ(panel.mParent, nullptr);
    // Removal detaches the manager pointer from the whole subtree, but panel keeps its own
    // children.
    EXPECT_EQ(inner.mParent, &panel) << "the subtree stays together";
    // floor lay under panel's rectangle, so it must redraw the area panel leaves.
    EXPECT_TRUE(floor.mDirty);
    // Adding it back attaches the whole subtree again.
    mManager.AddWidget(&panel);
    EXPECT_EQ(inner.mManager, &mManager);
    EXPECT_TRUE(panel.mDirty);
}

TEST_F(ContainerTest, RemoveAllWidgetsCanDeleteAndRecurse)
{
    auto* parent = new Node("parent");
    auto* child = new Node("child");
    parent->AddWidget(child);
    mManager.AddWidget(parent);
    // The first two arguments ask for deletion and recursion. The nodes are heap-allocated for
    // this reason, and the test owns neither pointer afterwards.
    mManager.RemoveAllWidgets(true, true); // deletes both; the sanitizer sees any double free
    EXPECT_TRUE(mManager.mChildren.empty());
}

TEST_F(ContainerTest, TheHitTestHonoursVisibilityFlagsInsetsAndRefusals)
{
    Node back("back", 0, Rect(0, 0, 100, 100));
    Node front("front", 0, Rect(10, 10, 50, 50));
    Node inner("inner", 0, Rect(5, 5, 10, 10));
    front.AddWidget(&inner);
    mManager.AddWidget(&back);
    mManager.AddWidget(&front);
    int lx = 0, ly = 0;
    // inner sits at front's (10, 10) plus its own (5, 5), so screen (17, 18) is local (2, 3).
    EXPECT_EQ(mManager.GetWidgetAt(17, 18, &lx, &ly), &inner);
    EXPECT_EQ(Testing::LogWidget::At(lx, ly), "2,3") << "local to the widget found";
    EXPECT_EQ(mManager.GetWidgetAt(40, 40, &lx, &ly), &front);
    EXPECT_EQ(Testing::LogWidget::At(lx, ly), "30,30");

    front.mMouseVisible = false;
    EXPECT_EQ(mManager.GetWidgetAt(40, 40, nullptr, nullptr), &back) << "not hit itself";
    EXPECT_EQ(mManager.GetWidgetAt(17, 18, nullptr, nullptr), &inner) << "its children still are";
    front.mMouseVisible = true;

    // The point (55, 55) is local (45, 45) in front, which is 50 wide; with these insets that
    // point no longer counts as front, so the hit falls through to back.
    front.mMouseInsets = Insets(0, 0, 10, 10);
    EXPECT_EQ(mManager.GetWidgetAt(55, 55, nullptr, nullptr), &back) << "inside the insets";
    // An inset of 60 on a 50-wide widget leaves no hit area at all.
    front.mMouseInsets = Insets(60, 0, 0, 0);
    EXPECT_EQ(mManager.GetWidgetAt(40, 40, nullptr, nullptr), &back) << "insets wider than the widget";
    front.mMouseInsets = Insets();

    front.mRefuseHits = true;
    EXPECT_EQ(mManager.GetWidgetAt(40, 40, nullptr, nullptr), &back);
    front.mRefuseHits = false;

    front.mFlagChange = FlagChange{0, WIDGET_FLAG_MOUSE};
    EXPECT_EQ(mManager.GetWidgetAt(17, 18, nullptr, nullptr), &back) << "neither it nor its children";
    front.mFlagChange = FlagChange{};

    front.mVisible = false;
    EXPECT_EQ(mManager.GetWidgetAt(17, 18, nullptr, nullptr), &back);
    front.mVisible = true;

    front.mDisabled = true;
    // The disabled widget still stops the search, so the result is null rather than back beneath
    // it. GetAnyWidgetAt ignores the disabled state.
    EXPECT_EQ(mManager.GetWidgetAt(40, 40, nullptr, nullptr), nullptr) << "a disabled widget lets nothing through";
    EXPECT_EQ(mManager.GetAnyWidgetAt(40, 40, nullptr, nullptr), &front);
}

TEST_F(ContainerTest, BelowAModalWidgetNothingTakesTheMouse)
{
    Node back("back", 0, Rect(0, 0, 100, 100));
    Node dialog("dialog", 0, Rect(20, 20, 40, 40));
    // Added after the dialog, so it lies in front of it; only widgets behind the modal one lose
    // the mouse.
    Node button("button", 0, Rect(30, 70, 10, 10)); // above the dialog, outside it
    for (Node* n : {&back, &dialog, &button})
        mManager.AddWidget(n);
    mManager.PushModal(&dialog);
    EXPECT_EQ(mManager.GetWidgetAt(5, 5, nullptr, nullptr), nullptr);
    EXPECT_EQ(mManager.GetWidgetAt(30, 30, nullptr, nullptr), &dialog);
    EXPECT_EQ(mManager.GetWidgetAt(35, 75, nullptr, nullptr), &button);
    mManager.PopModal(&dialog);
    EXPECT_EQ(mManager.GetWidgetAt(5, 5, nullptr, nullptr), &back);
}

TEST_F(ContainerTest, DrawingPaintsDirtyTopLevelWidgetsInOrderAndCleansThem)
{
    MemoryImage screen;
    screen.CreateEmpty(100, 100);
    mManager.mScreenImage = &screen;
    EventLog log;
    FillWidget red(&log, "red", Rect(0, 0, 60, 60), Color(255, 0, 0));
    FillWidget green(&log, "green", Rect(40, 40, 60, 60), Color(0, 255, 0));
    // Set at (5, 5) inside green, which is at (40, 40), so it is drawn at screen (45, 45) to (55,
    // 55).
    FillWidget blue(&log, "blue", Rect(5, 5, 10, 10), Color(0, 0, 255)); // child of green, at (45, 45)
    FillWidget ghost(&log, "ghost", Rect(0, 0, 10, 10), Color(255, 255, 255));
    green.AddWidget(&blue);
    mManager.AddWidget(&red);
    mManager.AddWidget(&green);
    mManager.AddWidget(&ghost);
    ghost.mVisible = false;

    // DrawScreen reports whether anything was drawn. Order follows the container, and a child is
    // drawn after its parent.
    EXPECT_TRUE(mManager.DrawScreen());
    EXPECT_EQ(log, (EventLog{"red", "green", "blue"}));
    EXPECT_EQ(PixelAt(screen, 10, 10), 0xFF0000u);
    EXPECT_EQ(PixelAt(screen, 50, 50), 0x0000FFu) << "a child in its own coordinates, over its parent";
    EXPECT_EQ(PixelAt(screen, 41, 41), 0x00FF00u) << "the later widget on top";
    EXPECT_EQ(PixelAt(screen, 5, 95), 0u);
    EXPECT_FALSE(red.mDirty || green.mDirty || blue.mDirty);
    EXPECT_TRUE(ghost.mDirty) << "hidden widgets keep their mark";

    log.clear();
    EXPECT_FALSE(mManager.DrawScreen()) << "only the hidden one is dirty";
    EXPECT_TRUE(log.empty());

    // Marking the inner widget redraws its whole top-level widget, and the
    // widget clips its children to its rectangle.
    blue.Resize(50, 50, 30, 30);
    log.clear();
    EXPECT_TRUE(mManager.DrawScreen());
    EXPECT_EQ(log, (EventLog{"red", "green", "blue"})) << "the old place of blue overlapped red";
    EXPECT_EQ(PixelAt(screen, 95, 95), 0x0000FFu);
    EXPECT_EQ(PixelAt(screen, 50, 50), 0x00FF00u);
    // The image is a local of the test body and is destroyed before the fixture's manager, so the
    // pointer is cleared here.
    mManager.mScreenImage = nullptr;
}

TEST_F(ContainerTest, AModalWidgetDividesTheDrawingFlags)
{
    // Widgets below the modal one draw under the below-modal change.
    MemoryImage screen;
    screen.CreateEmpty(100, 100);
    mManager.mScreenImage = &screen;
    EventLog log;
    FillWidget under(&log, "under", Rect(0, 0, 10, 10), Color(255, 0, 0));
    FillWidget modal(&log, "modal", Rect(20, 0, 10, 10), Color(0, 255, 0));
    FillWidget over(&log, "over", Rect(40, 0, 10, 10), Color(0, 0, 255));
    for (FillWidget* w : {&under, &modal, &over})
        mManager.AddWidget(w);
    // The change removes the draw flag from widgets below modal, so under is not drawn and its
    // pixels stay at the image's initial value.
    mManager.PushModalFlags(&modal, FlagChange{0, WIDGET_FLAG_DRAW});
    mManager.DrawScreen();
    EXPECT_EQ(log, (EventLog{"modal", "over"}));
    EXPECT_EQ(PixelAt(screen, 5, 5), 0u);
    mManager.PopModal(&modal);
    mManager.mScreenImage = nullptr;
}

TEST_F(ContainerTest, OverlaysAreDrawnAfterTheWidgetsLowestPriorityFirst)
{
    class OverlayWidget : public Widget {
    public:
        OverlayWidget(EventLog* log, std::string name) : mLog(log), mName(std::move(name)) {}
        void DrawOverlay(Graphics*) override { mLog->push_back(mName); }
        void Draw(Graphics*) override { mLog->push_back("draw " + mName); }
        EventLog* mLog;
        std::string mName;
    };
    MemoryImage screen;
    screen.CreateEmpty(10, 10);
    mManager.mScreenImage = &screen;
    EventLog log;
    OverlayWidget a(&log, "a"), b(&log, "b"), c(&log, "c");
    // c's priority of 5 sets where its draw falls among the deferred overlays, as the expected log
    // shows.
    c.mPriority = 5;
    a.mDirty = true;
    mManager.AddWidget(&a);
    mManager.AddWidget(&c);
    // Queued while drawing, as a widget would from its Draw.
    class Queuer : public Widget {
    public:
        void Draw(Graphics*) override
        {
            // Queued out of priority order, and b is never added to the manager; the overlays
            // still come out sorted by priority, 1, 3 and then 9.
            mManager->DeferOverlay(mB, 3);
            mManager->DeferOverlay(mA, 1);
            mManager->DeferOverlay(mC, 9);
        }
        Widget *mA, *mB, *mC;
    } queuer;
    queuer.mA = &a;
    queuer.mB = &b;
    queuer.mC = &c;
    mManager.AddWidget(&queuer);
    // The drawing order becomes a, queuer, c, so the overlays are queued after a has drawn but
    // before c has.
    mManager.BringToFront(&c);
    log.clear();
    mManager.DrawScreen();
    // c (priority 5) first flushes what waits below 5.
    EXPECT_EQ(log, (EventLog{"draw a", "a", "b", "draw c", "c"}));
    EXPECT_TRUE(mManager.mDeferredOverlays.empty());
    // OverlayWidget and Queuer do not remove themselves when destroyed, so the locals are taken
    // out here without being deleted.
    mManager.RemoveAllWidgets(false, false);
    mManager.mScreenImage = nullptr;
}

} // namespace
} // namespace Jorl
