/*
 * Forwards each stage call of a mini-game to the owning Level: its cursor item, top text bar,
 * object lookup, last pointer position and main-thread queue; the stage keeps no state of its own.
 */
#include "game/scene/SceneMiniGameStage.h"

#include "game/scene/Level.h"
#include "game/scene/SceneObject.h"
#include "game/scene/TopTextBar.h"

InventoryItem* SceneMiniGameStage::GetHeldItem() const { return mLevel.mCursorItem; }

void SceneMiniGameStage::SetHeldItem(InventoryItem* item, bool keepImages) { mLevel.SetCursorItem(item, keepImages); }

// The level's third argument receives the negation of the delayed flag.
void SceneMiniGameStage::ReturnHeldItem(int x, int y, bool delayed) { mLevel.ReturnCursorItem(x, y, !delayed); }

void SceneMiniGameStage::MarkItemUsed() { mLevel.mCursorItemUsed = true; }

bool SceneMiniGameStage::SetCaption(const std::wstring& text)
{
    // Without a text bar the caption is dropped, and false tells the mini-game so.
    if (!mLevel.mTopTextBar)
        return false;
    mLevel.mTopTextBar->SetText(text);
    return true;
}

void SceneMiniGameStage::SetObjectState(const std::wstring& object, const std::wstring& state)
{
    if (SceneObject* found = mLevel.FindObject(object))
        found->SetState(state);
}

void SceneMiniGameStage::GetLastPointer(int& x, int& y) const
{
    x = mLevel.mLastMouseX;
    y = mLevel.mLastMouseY;
}

void SceneMiniGameStage::RunOnMainThread(std::function<void()> work) { mLevel.RunOnMainThread(std::move(work)); }
