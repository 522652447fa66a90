#pragma once
// The base of the widget tree: an ordered list of child widgets (bottom
// first), the links to the parent and to the manager of the tree, the
// rectangle in the parent's coordinates, the dirty flag, and the walks over
// the tree: update, fractional update, drawing, hit testing, dirty marking.
// Containers do not own their children.
#include "engine/util/Geometry.h"

#include <list>

namespace Jorl {

class Graphics;
class Widget;
class WidgetManager;

inline constexpr int WIDGET_FLAG_UPDATE = 0x01;
inline constexpr int WIDGET_FLAG_DIRTY = 0x02;
inline constexpr int WIDGET_FLAG_DRAW = 0x04;
inline constexpr int WIDGET_FLAG_CLIP = 0x08;
inline constexpr int WIDGET_FLAG_MOUSE = 0x10;
inline constexpr int WIDGET_FLAG_FOCUS = 0x20;
inline constexpr int WIDGET_FLAGS_DEFAULT = 0x3D;
inline constexpr int WIDGET_FLAGS_BLOCKED_BY_MODAL = 0x30;

// Applied to a flag word: (word OR add) AND NOT remove.
struct FlagChange {
    int mAdd = 0;
    int mRemove = 0;
    constexpr int Apply(int flags) const { return (flags | mAdd) & ~mRemove; }
    constexpr bool operator==(const FlagChange&) const = default;
};

// The flag words a walk carries: those above the modal widget (over) and
// those below it (under). Once the walk has passed the modal widget it
// stays over.
struct ModalFlagState {
    int mOverFlags = 0;
    int mUnderFlags = 0;
    bool mIsOver = false;
    int Flags() const { return mIsOver ? mOverFlags : mUnderFlags; }
};

class WidgetContainer {
public:
    using ChildList = std::list<Widget*>;

    ChildList mChildren;
    WidgetManager* mManager = nullptr;
    WidgetContainer* mParent = nullptr;
    bool mUpdateStepTaken = false;
    ChildList::iterator mUpdatePosition = mChildren.end();
    int mLastManagerUpdate = 0;
    int mUpdateCount = 0;
    bool mDirty = false;
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    bool mHasAlpha = false;
    bool mClip = true;
    FlagChange mFlagChange;
    int mPriority = 0;
    int mZOrder = 0;

    WidgetContainer() = default;
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;
    // Frees the list only: children are not owned.
    virtual ~WidgetContainer();

    virtual Rect GetRect() const;
    // Rectangles that only share an edge do not intersect.
    virtual bool Intersects(const WidgetContainer* other) const;
    // Nothing when the widget is a child already.
    virtual void AddWidget(Widget* widget);
    // Detaches the widget from the manager; does not delete it.
    virtual void RemoveWidget(Widget* widget);
    virtual bool HasWidget(const Widget* widget) const;
    virtual void DropWidgetInput(Widget* widget);
    virtual void RemoveAllWidgets(bool deleteChildren, bool recursive);
    virtual void SetFocus(Widget* widget);
    // a comes before b in drawing order, or a is an ancestor of b.
    virtual bool IsBelow(const Widget* a, const Widget* b) const;
    virtual void MarkAllDirty();
    virtual void BringToFront(Widget* widget);
    virtual void SendToBack(Widget* widget);
    virtual void PlaceBehind(Widget* widget, Widget* reference);
    virtual void PlaceInFront(Widget* widget, Widget* reference);
    virtual Point GetAbsolutePosition() const;
    virtual void MarkChildDirty(Widget* child);
    virtual void MarkDirty();
    virtual void MarkChildDirtyDeep(Widget* child);
    // Also marks what lies under this container at top level.
    virtual void MarkDirtyDeep();
    virtual void AddedToManager(WidgetManager* manager);
    virtual void RemovedFromManager(WidgetManager* manager);
    virtual void Update();
    virtual void UpdateTree(ModalFlagState* state);
    virtual void UpdateFraction(float fraction);
    virtual void UpdateFractionTree(ModalFlagState* state, float fraction);
    virtual void Draw(Graphics* graphics);
    // Draw must not add, remove or move widgets.
    virtual void DrawTree(ModalFlagState* state, Graphics* graphics);
    virtual void SystemColorsChangedTree();
    virtual void SystemColorsChanged();

    // The topmost widget under (x, y), a point in this container's
    // coordinates, with flags the word in force above it; found and the
    // local coordinates are written when given.
    Widget* GetWidgetAtFlags(int x, int y, int flags, bool* found, int* localX, int* localY);
    // Inserts from the hint so that the list stays sorted by z-order.
    void InsertByZOrder(ChildList::iterator hint, Widget* widget);

protected:
    // Takes a child out of the list, moving a running update walk past it.
    void TakeOut(ChildList::iterator it);
    // Takes the child out and puts it back from the hint; nothing when it is
    // not a child. The hint is computed after the child is out.
    template <typename HintFn>
    void Reinsert(Widget* widget, HintFn hint);
    bool IsTopLevel() const { return mParent == nullptr; }
    // The update walks' pass over the children, one step each.
    template <typename Step>
    void WalkChildren(ModalFlagState* state, Step step);
};

} // namespace Jorl
