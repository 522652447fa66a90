#include "engine/widget/WidgetContainer.h"

#include "engine/image/Graphics.h"
#include "engine/widget/Widget.h"
#include "engine/widget/WidgetManager.h"

#include <algorithm>

namespace Jorl {

WidgetContainer::~WidgetContainer() = default;

Rect WidgetContainer::GetRect() const { return Rect(mX, mY, mWidth, mHeight); }

bool WidgetContainer::Intersects(const WidgetContainer* other) const
{
    return GetRect().Intersects(other->GetRect());
}

void WidgetContainer::InsertByZOrder(Widget* widget)
{
    auto it = mChildren.end();
    while (it != mChildren.begin() && (*std::prev(it))->mZOrder > widget->mZOrder)
        --it;
    mChildren.insert(it, widget);
}

void WidgetContainer::TakeOut(ChildList::iterator it)
{
    if (it == mUpdatePosition) {
        ++mUpdatePosition;
        mUpdateStepTaken = true;
    }
    mChildren.erase(it);
}

void WidgetContainer::AddWidget(Widget* widget)
{
    if (HasWidget(widget))
        return;
    InsertByZOrder(widget);
    widget->mManager = mManager;
    widget->mParent = this;
    if (mManager) {
        widget->AddedToManager(mManager);
        widget->MarkDirtyDeep();
    }
    MarkDirty();
}

void WidgetContainer::RemoveWidget(Widget* widget)
{
    auto it = std::find(mChildren.begin(), mChildren.end(), widget);
    if (it == mChildren.end())
        return;
    widget->DetachFromManager();
    widget->mParent = nullptr;
    TakeOut(it);
}

bool WidgetContainer::HasWidget(const Widget* widget) const
{
    return std::find(mChildren.begin(), mChildren.end(), widget) != mChildren.end();
}

void WidgetContainer::DropWidgetInput(Widget*) {}

void WidgetContainer::RemoveAllWidgets(bool deleteChildren, bool recursive)
{
    while (!mChildren.empty()) {
        Widget* child = mChildren.front();
        RemoveWidget(child);
        if (recursive)
            child->RemoveAllWidgets(deleteChildren, recursive);
        if (deleteChildren)
            delete child;
    }
}

void WidgetContainer::SetFocus(Widget*) {}

void WidgetContainer::MarkAllDirty()
{
    MarkDirty();
    for (Widget* child : mChildren) {
        child->mDirty = true;
        child->MarkAllDirty();
    }
}

void WidgetContainer::BringToFront(Widget* widget)
{
    auto it = std::find(mChildren.begin(), mChildren.end(), widget);
    if (it == mChildren.end())
        return;
    TakeOut(it);
    InsertByZOrder(widget);
    widget->ZOrderChanged();
}

Point WidgetContainer::GetAbsolutePosition() const
{
    if (!mParent)
        return Point(mX, mY);
    Point p = mParent->GetAbsolutePosition();
    return Point(p.mX + mX, p.mY + mY);
}

void WidgetContainer::MarkDirty()
{
    // The unit of redrawing is the top-level widget, so marking travels up.
    mDirty = true;
    if (mParent)
        mParent->MarkDirty();
}

void WidgetContainer::MarkDirtyDeep() { MarkDirty(); }

void WidgetContainer::AddedToManager(WidgetManager* manager)
{
    for (Widget* child : mChildren) {
        child->mManager = manager;
        child->AddedToManager(manager);
        MarkDirty();
    }
}

void WidgetContainer::RemovedFromManager(WidgetManager* manager)
{
    for (Widget* child : mChildren) {
        manager->DropWidgetInput(child);
        child->RemovedFromManager(manager);
        child->mManager = nullptr;
    }
}

void WidgetContainer::Update() { ++mUpdateCount; }

void WidgetContainer::UpdateTree(ModalFlagState* state)
{
    int savedOver = state->mOverFlags;
    int savedUnder = state->mUnderFlags;
    state->mOverFlags = mFlagChange.Apply(state->mOverFlags);
    state->mUnderFlags = mFlagChange.Apply(state->mUnderFlags);
    if (state->Flags() & WIDGET_FLAG_DIRTY)
        MarkDirty();
    if (mManager) {
        if ((state->Flags() & WIDGET_FLAG_UPDATE) && mLastManagerUpdate != mManager->mUpdateCount) {
            mLastManagerUpdate = mManager->mUpdateCount;
            Update();
        }
        mUpdatePosition = mChildren.begin();
        while (mUpdatePosition != mChildren.end()) {
            mUpdateStepTaken = false;
            Widget* child = *mUpdatePosition;
            if (child == mManager->mModalWidget)
                state->mIsOver = true;
            child->UpdateTree(state);
            if (!mUpdateStepTaken)
                ++mUpdatePosition;
        }
        mUpdateStepTaken = true;
    }
    state->mOverFlags = savedOver;
    state->mUnderFlags = savedUnder;
}

void WidgetContainer::UpdateFraction(float) {}

void WidgetContainer::UpdateFractionTree(ModalFlagState* state, float fraction)
{
    int savedOver = state->mOverFlags;
    int savedUnder = state->mUnderFlags;
    state->mOverFlags = mFlagChange.Apply(state->mOverFlags);
    state->mUnderFlags = mFlagChange.Apply(state->mUnderFlags);
    if (state->Flags() & WIDGET_FLAG_UPDATE)
        UpdateFraction(fraction);
    for (Widget* child : ChildList(mChildren)) {
        if (mManager && child == mManager->mModalWidget)
            state->mIsOver = true;
        child->UpdateFractionTree(state, fraction);
    }
    state->mOverFlags = savedOver;
    state->mUnderFlags = savedUnder;
}

void WidgetContainer::Draw(Graphics*) {}

void WidgetContainer::DrawTree(ModalFlagState* state, Graphics* graphics)
{
    int savedOver = state->mOverFlags;
    int savedUnder = state->mUnderFlags;
    state->mOverFlags = mFlagChange.Apply(state->mOverFlags);
    state->mUnderFlags = mFlagChange.Apply(state->mUnderFlags);
    if (mClip && (state->Flags() & WIDGET_FLAG_CLIP))
        graphics->IntersectClipRect(0, 0, mWidth, mHeight);
    if (mChildren.empty()) {
        if (state->Flags() & WIDGET_FLAG_DRAW)
            Draw(graphics);
    } else {
        if (state->Flags() & WIDGET_FLAG_DRAW) {
            graphics->PushState();
            Draw(graphics);
            graphics->PopState();
        }
        for (Widget* child : mChildren) {
            if (!child->mVisible)
                continue;
            if (mManager && child == mManager->mModalWidget)
                state->mIsOver = true;
            Graphics copy(*graphics);
            copy.Translate(child->mX, child->mY);
            child->DrawTree(state, &copy);
            child->mDirty = false;
        }
    }
    state->mOverFlags = savedOver;
    state->mUnderFlags = savedUnder;
}

void WidgetContainer::SystemColorsChangedTree()
{
    SystemColorsChanged();
    for (Widget* child : mChildren)
        child->SystemColorsChangedTree();
}

void WidgetContainer::SystemColorsChanged() {}

} // namespace Jorl
