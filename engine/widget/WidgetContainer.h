#pragma once
// The base of the widget tree: an ordered list of child widgets (bottom
// first), the links to the parent and to the manager of the tree, the
// rectangle, the dirty flag and the walks over the tree.
//
// This is the part of the toolkit the application base needs today: adding
// and removing children, z-order, dirty marking, the update and draw walks.
// The toolkit's own work fills in the rest behind the same names.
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

struct FlagChange {
    int mAdd = 0;
    int mRemove = 0;
    int Apply(int flags) const { return (flags | mAdd) & ~mRemove; }
};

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
    virtual bool Intersects(const WidgetContainer* other) const;
    virtual void AddWidget(Widget* widget);
    virtual void RemoveWidget(Widget* widget);
    virtual bool HasWidget(const Widget* widget) const;
    virtual void DropWidgetInput(Widget* widget);
    virtual void RemoveAllWidgets(bool deleteChildren, bool recursive);
    virtual void SetFocus(Widget* widget);
    virtual void MarkAllDirty();
    virtual void BringToFront(Widget* widget);
    virtual Point GetAbsolutePosition() const;
    virtual void MarkDirty();
    virtual void MarkDirtyDeep();
    virtual void AddedToManager(WidgetManager* manager);
    virtual void RemovedFromManager(WidgetManager* manager);
    virtual void Update();
    virtual void UpdateTree(ModalFlagState* state);
    virtual void UpdateFraction(float fraction);
    virtual void UpdateFractionTree(ModalFlagState* state, float fraction);
    virtual void Draw(Graphics* graphics);
    virtual void DrawTree(ModalFlagState* state, Graphics* graphics);
    virtual void SystemColorsChangedTree();
    virtual void SystemColorsChanged();

    // Inserts after the last child whose z-order is not higher.
    void InsertByZOrder(Widget* widget);

protected:
    // Takes a child out of the list, moving a running update walk past it.
    void TakeOut(ChildList::iterator it);
};

} // namespace Jorl
