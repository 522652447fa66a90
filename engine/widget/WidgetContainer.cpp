/*
 * Keeps a container's children sorted by z-order, bottom first, and runs the recursive walks over
 * them: update, fractional update, drawing, hit testing and dirty marking. The update and draw
 * walks carry a ModalFlagState. Each container applies its own FlagChange for the span of its call
 * through ScopedFlags, and the walk switches to the over word once it reaches the manager's modal
 * widget. Taking a child out or moving it goes through TakeOut, which steps mUpdatePosition past
 * it, so children may reshape the list while an update walk runs. Dirty marks climb parents to the
 * root and, among the root's children, spread to overlapping siblings.
 */
#include "engine/widget/WidgetContainer.h"

#include "engine/image/Graphics.h"
#include "engine/widget/Widget.h"
#include "engine/widget/WidgetManager.h"

#include <algorithm>

namespace Jorl {

namespace {

// Both flag words of a walk with a container's change applied, put back
// on every way out.
class ScopedFlags {
public:
    // Saves both words, then applies the change to each. mIsOver is not saved, so once a subtree
    // has passed the modal widget the walk stays over for the siblings that follow it too.
    ScopedFlags(ModalFlagState* state, const FlagChange& change)
        : mState(state), mOver(state->mOverFlags), mUnder(state->mUnderFlags)
    {
        state->mOverFlags = change.Apply(state->mOverFlags);
        state->mUnderFlags = change.Apply(state->mUnderFlags);
    }
    ~ScopedFlags()
    {
        // Runs on every exit, UpdateTree's early return without a manager included, so a
        // container's change never reaches its siblings.
        mState->mOverFlags = mOver;
        mState->mUnderFlags = mUnder;
    }
    ScopedFlags(const ScopedFlags&) = delete;
    ScopedFlags& operator=(const ScopedFlags&) = delete;

private:
    ModalFlagState* mState;
    int mOver;
    int mUnder;
};

} // namespace

WidgetContainer::~WidgetContainer() = default;

Rect WidgetContainer::GetRect() const { return Rect(mX, mY, mWidth, mHeight); }

bool WidgetContainer::Intersects(const WidgetContainer* other) const
{
    return GetRect().Intersects(other->GetRect());
}

// Forward past lower z-orders, then back past higher ones, so the list stays sorted from any hint.
// With z-orders [0,1,1,2] and a new 1: from end it steps back over the 2 and lands after both 1s;
// from begin it steps over the 0 and lands before them. Equal z-orders thus go to the end or start
// of their run depending on the hint.
void WidgetContainer::InsertByZOrder(ChildList::iterator hint, Widget* widget)
{
    auto it = hint;
    while (it != mChildren.end() && (*it)->mZOrder < widget->mZOrder)
        ++it;
    while (it != mChildren.begin() && (*std::prev(it))->mZOrder > widget->mZOrder)
        --it;
    mChildren.insert(it, widget);
}

void WidgetContainer::TakeOut(ChildList::iterator it)
{
    // Erasing the element the walk points at would leave it dangling, so the walk is moved to the
    // next one first. The flag tells WalkChildren not to advance again. Erasing any other element
    // leaves std::list iterators valid.
    if (it == mUpdatePosition) {
        ++mUpdatePosition;
        mUpdateStepTaken = true;
    }
    mChildren.erase(it);
}

template <typename HintFn>
void WidgetContainer::Reinsert(Widget* widget, HintFn hint)
{
    auto it = std::find(mChildren.begin(), mChildren.end(), widget);
    if (it == mChildren.end())
        return;
    TakeOut(it);
    // The hint is taken only now, so a lookup cannot return the erased position. A reference that
    // is missing, or is the widget itself, yields end, and the z-order loops then place the
    // widget.
    InsertByZOrder(hint(), widget);
    widget->ZOrderChanged();
}

void WidgetContainer::AddWidget(Widget* widget)
{
    // A duplicate would be drawn and hit-tested twice, so it is ignored.
    if (HasWidget(widget))
        return;
    InsertByZOrder(mChildren.end(), widget);
    // The manager pointer is set before AddedToManager, which only passes it on to the widget's
    // own children.
    widget->mManager = mManager;
    widget->mParent = this;
    if (mManager) {
        widget->AddedToManager(mManager);
        widget->MarkDirtyDeep();
        // The new widget may now lie under the pointer, so hover is computed again.
        mManager->RecheckMouseOver();
    }
    MarkDirty();
}

void WidgetContainer::RemoveWidget(Widget* widget)
{
    auto it = std::find(mChildren.begin(), mChildren.end(), widget);
    if (it == mChildren.end())
        return;
    // mParent is still set here. The header says the detach marks the area under the widget, and
    // MarkDirtyDeep reaches that area through mParent.
    widget->DetachFromManager();
    widget->mParent = nullptr;
    // Taken out last, through TakeOut, so an update walk running over this list steps past it.
    TakeOut(it);
}

bool WidgetContainer::HasWidget(const Widget* widget) const
{
    return std::find(mChildren.begin(), mChildren.end(), widget) != mChildren.end();
}

void WidgetContainer::DropWidgetInput(Widget*) {}

void WidgetContainer::RemoveAllWidgets(bool deleteChildren, bool recursive)
{
    // RemoveWidget erases the front each time, so the loop ends once every child is out.
    while (!mChildren.empty()) {
        Widget* child = mChildren.front();
        RemoveWidget(child);
        // Grandchildren are taken out of the child before it is deleted; without recursion they
        // stay attached to it.
        if (recursive)
            child->RemoveAllWidgets(deleteChildren, recursive);
        if (deleteChildren)
            delete child;
    }
}

void WidgetContainer::SetFocus(Widget*) {}

namespace {

// Depth first, each child before its own children: 1 when a is met first,
// -1 when b is, 0 when neither.
int FindFirstOf(const WidgetContainer* container, const Widget* a, const Widget* b)
{
    for (const Widget* child : container->mChildren) {
        if (child == a)
            return 1;
        if (child == b)
            return -1;
        if (int found = FindFirstOf(child, a, b))
            return found;
    }
    return 0;
}

} // namespace

// FindFirstOf visits a parent before its children, so an ancestor counts as below its descendants.
// With children [P, Q] and P holding R, IsBelow(R, Q) is true and IsBelow(Q, R) is false.
bool WidgetContainer::IsBelow(const Widget* a, const Widget* b) const { return FindFirstOf(this, a, b) == 1; }

void WidgetContainer::MarkAllDirty()
{
    // This container is marked through its parent. Its children's flags are set directly, so they
    // are not spread as overlaps here.
    MarkDirty();
    for (Widget* child : mChildren) {
        child->mDirty = true;
        child->MarkAllDirty();
    }
}

void WidgetContainer::BringToFront(Widget* widget)
{
    Reinsert(widget, [this] { return mChildren.end(); });
}

void WidgetContainer::SendToBack(Widget* widget)
{
    Reinsert(widget, [this] { return mChildren.begin(); });
}

void WidgetContainer::PlaceBehind(Widget* widget, Widget* reference)
{
    Reinsert(widget, [this, reference] { return std::find(mChildren.begin(), mChildren.end(), reference); });
}

void WidgetContainer::PlaceInFront(Widget* widget, Widget* reference)
{
    Reinsert(widget, [this, reference] {
        auto it = std::find(mChildren.begin(), mChildren.end(), reference);
        return it == mChildren.end() ? it : std::next(it);
    });
}

Point WidgetContainer::GetAbsolutePosition() const
{
    // The root adds its own offset, so absolute positions include the manager's mX and mY.
    if (!mParent)
        return Point(mX, mY);
    Point p = mParent->GetAbsolutePosition();
    return Point(p.mX + mX, p.mY + mY);
}

void WidgetContainer::MarkChildDirty(Widget* child)
{
    // The flag is set before any recursion, so two overlapping widgets marking each other stop at
    // the second call.
    if (child->mDirty)
        return;
    MarkDirty();
    child->mDirty = true;
    // Overlap spreading happens only among the root's children. Deeper down the container redraws
    // itself whole.
    if (!IsTopLevel())
        return;
    // A see-through widget shows what lies below it, which must be redrawn
    // too; an opaque one only needs those above it that overlap it.
    if (child->mHasAlpha) {
        MarkChildDirtyDeep(child);
        return;
    }
    auto it = std::find(mChildren.begin(), mChildren.end(), child);
    if (it == mChildren.end())
        return;
    // Only widgets after the child in the list, that is drawn over it, can cover the changed area.
    for (++it; it != mChildren.end(); ++it) {
        Widget* above = *it;
        if (above->mVisible && above->Intersects(child))
            MarkChildDirty(above);
    }
}

void WidgetContainer::MarkDirty()
{
    // The cast relies on every container with a parent being a Widget, as AddWidget only ever sets
    // mParent on one.
    if (mParent)
        mParent->MarkChildDirty(static_cast<Widget*>(this));
    else
        mDirty = true;
}

void WidgetContainer::MarkChildDirtyDeep(Widget* child)
{
    // Marking this container deep first carries the change up to the root.
    MarkDirtyDeep();
    child->mDirty = true;
    if (!IsTopLevel())
        return;
    auto self = std::find(mChildren.begin(), mChildren.end(), child);
    if (self == mChildren.end())
        return;

    // Downward, to the first opaque visible widget that covers the child.
    const Rect r = child->GetRect().Intersection(Rect(0, 0, mWidth, mHeight));
    // A reverse iterator built from self first yields the element just below the child, so the
    // walk runs downward.
    for (auto it = std::make_reverse_iterator(self); it != mChildren.rend(); ++it) {
        Widget* below = *it;
        if (!below->mVisible)
            continue;
        // Both corners in a plain, opaque, visible widget mean nothing below it shows through.
        // That widget is marked and the walk stops.
        if (!below->mHasAlpha && !below->mHasTransparencies && below->Contains(r.mX, r.mY) &&
            below->Contains(r.mX + r.mWidth - 1, r.mY + r.mHeight - 1)) {
            below->MarkDirty();
            break;
        }
        // See-through or partial covers are marked only where they overlap, and the walk goes on
        // below them.
        if (below->Intersects(child))
            MarkChildDirty(below);
    }
    // Upward, from the child itself to the top.
    for (auto it = self; it != mChildren.end(); ++it) {
        Widget* above = *it;
        if (above->mVisible && above->Intersects(child))
            MarkChildDirty(above);
    }
}

void WidgetContainer::MarkDirtyDeep()
{
    if (mParent)
        mParent->MarkChildDirtyDeep(static_cast<Widget*>(this));
    else
        mDirty = true;
}

void WidgetContainer::AddedToManager(WidgetManager* manager)
{
    // Each child gets the manager before recursing, so the whole subtree carries the same pointer.
    for (Widget* child : mChildren) {
        child->mManager = manager;
        child->AddedToManager(manager);
        MarkDirty();
    }
}

void WidgetContainer::RemovedFromManager(WidgetManager* manager)
{
    for (Widget* child : mChildren) {
        // The manager drops hover, press, focus and modal references before the recursion, so the
        // child's LostFocus and mouse-up callbacks run while its manager is still set.
        manager->DropWidgetInput(child);
        child->RemovedFromManager(manager);
        child->mManager = nullptr;
    }
    if (manager->mPopupWidget == this)
        manager->mPopupWidget = nullptr;
}

// The base only counts calls; subclasses override it for per-frame work.
void WidgetContainer::Update() { ++mUpdateCount; }

template <typename Step>
void WidgetContainer::WalkChildren(ModalFlagState* state, Step step)
{
    // Children may take one another out or move one another during the
    // walk; TakeOut keeps the position valid.
    mUpdatePosition = mChildren.begin();
    // mUpdatePosition is a member, so a TakeOut made anywhere during step moves it. When the
    // current child is erased, the position already points at the next one and the flag stops a
    // second advance.
    while (mUpdatePosition != mChildren.end()) {
        mUpdateStepTaken = false;
        Widget* child = *mUpdatePosition;
        // The modal widget and every child after it in the list run with the over word.
        if (mManager && child == mManager->mModalWidget)
            state->mIsOver = true;
        step(child);
        if (!mUpdateStepTaken)
            ++mUpdatePosition;
    }
    // A step that starts a walk on this same container leaves the position at end. The flag set
    // here keeps the outer loop from stepping past end.
    mUpdateStepTaken = true;
}

void WidgetContainer::UpdateTree(ModalFlagState* state)
{
    // Declared first so this container's change governs its own Update and its children's walks,
    // and is undone on return.
    ScopedFlags flags(state, mFlagChange);
    if (state->Flags() & WIDGET_FLAG_DIRTY)
        MarkDirty();
    // A tree not yet under a manager is marked dirty but neither updated nor walked.
    if (!mManager)
        return;
    // Update runs at most once per manager frame, even if the tree is walked more than once within
    // it.
    if ((state->Flags() & WIDGET_FLAG_UPDATE) && mLastManagerUpdate != mManager->mUpdateCount) {
        mLastManagerUpdate = mManager->mUpdateCount;
        Update();
    }
    WalkChildren(state, [state](Widget* child) { child->UpdateTree(state); });
}

void WidgetContainer::UpdateFraction(float) {}

void WidgetContainer::UpdateFractionTree(ModalFlagState* state, float fraction)
{
    ScopedFlags flags(state, mFlagChange);
    // Unlike UpdateTree, there is neither a manager check nor a once-per-frame guard.
    if (state->Flags() & WIDGET_FLAG_UPDATE)
        UpdateFraction(fraction);
    WalkChildren(state, [state, fraction](Widget* child) { child->UpdateFractionTree(state, fraction); });
}

void WidgetContainer::Draw(Graphics*) {}

void WidgetContainer::DrawTree(ModalFlagState* state, Graphics* graphics)
{
    // Overlays queued at priorities below this container's are drawn before it, so it appears over
    // them. With overlays at 1 and 3 and mPriority 2, only the one at 1 is drawn here.
    if (mManager && mPriority > mManager->mLowestOverlayPriority)
        mManager->FlushDeferredOverlays(mPriority);
    ScopedFlags flags(state, mFlagChange);
    // The graphics are already translated to this container, so the clip is its own rectangle.
    if (mClip && (state->Flags() & WIDGET_FLAG_CLIP))
        graphics->IntersectClipRect(0, 0, mWidth, mHeight);
    if (mChildren.empty()) {
        if (state->Flags() & WIDGET_FLAG_DRAW)
            Draw(graphics);
        return;
    }
    if (state->Flags() & WIDGET_FLAG_DRAW) {
        // The children start from the state as it was before Draw.
        graphics->PushState();
        Draw(graphics);
        graphics->PopState();
    }
    for (Widget* child : mChildren) {
        if (!child->mVisible)
            continue;
        if (mManager && child == mManager->mModalWidget)
            state->mIsOver = true;
        // Each child gets its own copy translated to its offset, so one child's translation or
        // clip never reaches the next.
        Graphics copy(*graphics);
        copy.Translate(child->mX, child->mY);
        child->DrawTree(state, &copy);
        // Cleared after drawing, so marks made during the child's draw are dropped.
        child->mDirty = false;
    }
}

void WidgetContainer::SystemColorsChangedTree()
{
    SystemColorsChanged();
    for (Widget* child : mChildren)
        child->SystemColorsChangedTree();
}

void WidgetContainer::SystemColorsChanged() {}

Widget* WidgetContainer::GetWidgetAtFlags(int x, int y, int flags, bool* found, int* localX, int* localY)
{
    // Apply gives the same word when run twice, so a child applying its own change again at the
    // top of its call changes nothing.
    flags = mFlagChange.Apply(flags);
    bool belowModal = false;
    // From the top of the list down, so the first hit is the topmost widget.
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it) {
        Widget* child = *it;
        int childFlags = child->mFlagChange.Apply(flags);
        // belowModal is set only after the modal child has been tested, so the modal widget itself
        // keeps the normal word and every sibling under it gets mBelowModalChange.
        if (belowModal && mManager)
            childFlags = mManager->mBelowModalChange.Apply(childFlags);
        // A child without the mouse flag is skipped with its whole subtree.
        if ((childFlags & WIDGET_FLAG_MOUSE) && child->mVisible) {
            const int cx = x - child->mX;
            const int cy = y - child->mY;
            bool inner = false;
            // Its children are tested first, so a widget inside a child wins over the child.
            // Coordinates shift by the child's offset: the child at (40,30) sees (50,35) as
            // (10,5).
            if (Widget* hit = child->GetWidgetAtFlags(cx, cy, childFlags, &inner, localX, localY); inner) {
                if (found)
                    *found = true;
                return hit;
            }
            // The inset rectangle is tested in this container's coordinates, HitTestPoint in the
            // child's. When either fails, the search goes on to the widgets below.
            if (child->mMouseVisible && child->GetInsetRect().Contains(x, y) && child->HitTestPoint(cx, cy)) {
                if (found)
                    *found = true;
                if (localX)
                    *localX = cx;
                if (localY)
                    *localY = cy;
                return child;
            }
        }
        if (mManager && child == mManager->mModalWidget)
            belowModal = true;
    }
    if (found)
        *found = false;
    return nullptr;
}

} // namespace Jorl
