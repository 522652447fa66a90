// The scene's pointer input: hovering objects, pressing them, releasing,
// and the inventory item held on the cursor.
#include "game/app/TextTable.h"
#include "game/audio/SoundBank.h"
#include "game/fx/FxList.h"
#include "game/minigames/MiniGameBase.h"
#include "game/scene/ClueList.h"
#include "game/scene/Level.h"
#include "game/scene/TextLayer.h"
#include "game/scene/TopTextBar.h"
#include "game/ui/Cursors.h"
#include "game/ui/Diary.h"
#include "game/ui/FoundItemWindow.h"
#include "game/ui/Guide.h"
#include "game/ui/InterfacePanel.h"
#include "game/ui/Inventory.h"
#include "game/ui/InventoryItem.h"

namespace {

// The interface panel's clue tab.
constexpr int kCluesTab = 2;

// Without a loaded text table the caption gets an empty string and no lookup is made.
std::wstring TextOrEmpty(const wchar_t* key) { return gTextTable ? GetText(key) : std::wstring(); }

} // namespace

// The point belongs to the heads-up display, except over the open clue
// list's background, where the scene stays clickable.
static bool IsHudPoint(const Level& level, int x, int y)
{
    // A point the panel does not capture is always the scene's, whatever tab is open.
    InterfacePanel* panel = InterfacePanel::GetInstance();
    if (!panel->CapturesPoint(x, y))
        return false;
    // All five conditions must hold for the scene to get the point. For example, a point on the
    // clue tab's background, off its buttons, with no held item, the diary closed and the guide
    // hidden, returns false. The same point over a clue button returns true.
    const bool throughClues = panel->IsOverPanel(x, y) && !panel->IsOverButton(x, y) &&
                              panel->mTabMode == kCluesTab && !level.mCursorItem &&
                              Diary::GetInstance()->mState == Diary::STATE_CLOSED && !Guide::GetInstance()->IsVisible();
    return !throughClues;
}

void Level::MouseMove(int x, int y)
{
    Diary::GetInstance()->MouseMove(x, y);
    Guide::GetInstance()->MouseMove(x, y);
    // During a multi-click penalty the pointer is not even recorded, so a later SetCursorItem
    // places an item at the last position from before the penalty.
    if (mPenaltyTimer > 0.0f)
        return;
    mLastMouseX = x;
    mLastMouseY = y;
    // The position is still recorded while the found-item window shows, but nothing below it is
    // hovered.
    if (mFoundItemWindow->mState != FoundItemWindow::kHidden)
        return;

    HoverAt(x, y);
    // The held item follows the pointer. The hand cursor overrides whatever cursor HoverAt just
    // chose.
    if (mCursorItem) {
        mCursorItem->SetPosition(float(x), float(y));
        SetCursorType(CURSOR_HAND);
    }
}

void Level::HoverAt(int x, int y)
{
    const int textState = mTextLayer->mState;
    // While the text layer is in any state other than idle or shown, only the pointer cursor is
    // set. No panel, mini-game or object sees the move.
    if (textState != TextLayer::kIdle && textState != TextLayer::kShown) {
        SetCursorType(CURSOR_POINTER);
        return;
    }
    // A text waiting for its click keeps the heads-up display out.
    if (textState == TextLayer::kIdle) {
        InterfacePanel* panel = InterfacePanel::GetInstance();
        panel->MouseMove(x, y);
        // Over the heads-up display only the inventory (on its tab), an open diary and a visible
        // guide get the move. Scene objects keep their hover state unchanged.
        if (IsHudPoint(*this, x, y)) {
            if (panel->IsInventoryTab())
                Inventory::GetInstance()->MouseMove(x, y);
            if (Diary::GetInstance()->mState != Diary::STATE_CLOSED)
                Diary::GetInstance()->MouseMove(x, y);
            if (Guide::GetInstance()->mAlpha > 0.01f)
                Guide::GetInstance()->MouseMove(x, y);
            return;
        }
    }
    // Any current mini-game, even a closed one, hides the scene's objects from hover. Only an
    // unclosed one gets the move.
    if (MiniGameBase* game = GetCurrentMiniGame()) {
        if (game->mState != MiniGameBase::kClosed) {
            SetCursorType(CURSOR_POINTER);
            game->MouseMove(x, y);
        }
        return;
    }
    SceneObject* object = ObjectAt(x, y);
    if (!object) {
        // The hover name stays: leaving to empty space runs no block.
        SetCursorType(CURSOR_POINTER);
        return;
    }
    object->MouseOver(x, y);
    SetCursorType(object->GetCursorType());
    const std::wstring text = object->GetText();
    // An object with no text leaves the caption as it was.
    if (!text.empty())
        mTopTextBar->SetText(text);
    // Moving within the same object re-sends MouseOver and the caption, but runs its enter block
    // only once.
    if (object->mName == mHoverObjectName)
        return;
    // The new object's enter comes before the old one's leave.
    const std::wstring previous = mHoverObjectName;
    mHoverObjectName = object->mName;
    object->RunOnEnter();
    // The first hover of a scene has no previous name, so no leave block runs.
    if (!previous.empty()) {
        if (SceneObject* left = FindObject(previous))
            left->RunOnLeave();
    }
}

void Level::MouseDown(int x, int y, bool right)
{
    Diary* diary = Diary::GetInstance();
    Guide* guide = Guide::GetInstance();
    diary->MouseDown(x, y);
    guide->MouseDown(x, y);
    // Both panels see every press first. While either shows or a penalty runs, the press stops
    // there.
    if (diary->mState != Diary::STATE_CLOSED || guide->mAlpha > 0.01f || mPenaltyTimer > 0.0f)
        return;

    SceneObject* object = ObjectAt(x, y);
    if (mFoundItemWindow->mState != FoundItemWindow::kHidden) {
        // A press while the window is fully shown collects the item and restarts the window's
        // clock for the fade-out. Presses during its other visible states are swallowed.
        if (mFoundItemWindow->mState == FoundItemWindow::kShown) {
            mFoundItemWindow->Collect();
            mFoundItemWindow->mClock = 0;
            mFoundItemWindow->mState = FoundItemWindow::kFadingOut;
        }
        return;
    }
    InterfacePanel* panel = InterfacePanel::GetInstance();
    // A right press with a held item always returns it at once, whatever lies under the pointer.
    if (right && mCursorItem) {
        ReturnCursorItem(x, y, true);
        panel->ShowInventory();
        panel->Raise();
        return;
    }

    const int textState = mTextLayer->mState;
    if (textState == TextLayer::kIdle || textState == TextLayer::kShown) {
        // Only an idle text layer lets the heads-up display take the press. With text shown, the
        // press goes to the scene below.
        if (textState == TextLayer::kIdle && IsHudPoint(*this, x, y)) {
            if (panel->IsOverPanel(x, y)) {
                Inventory* inventory = Inventory::GetInstance();
                if (mCursorItem) {
                    // Dropped on the panel: back at once, without a flight.
                    if (!inventory->HasItem(mCursorItem->mName))
                        inventory->AddItem(mCursorItem->mName);
                    // The item's count goes back up here instead of through ReturnCursorItem, so
                    // the item reappears with no flight animation.
                    ++mCursorItem->mCount;
                    mCursorItem->mSlotKept = false;
                    inventory->RemoveEmptySlots();
                    mCursorItem = nullptr;
                    panel->ShowInventory();
                } else if (panel->IsInventoryTab()) {
                    inventory->MouseDown(x, y);
                }
            }
        } else {
            // Cleared before the mini-game or object handles the press. If it is still false
            // afterwards, the held item is treated as misused and sent back with the wrong-item
            // caption.
            mCursorItemUsed = false;
            if (MiniGameBase* game = GetCurrentMiniGame()) {
                if (game->mState != MiniGameBase::kClosed)
                    game->MouseDown(x, y, right);
            } else if (object) {
                // Only objects without a press block get the generic click sound. They count
                // toward the multi-click penalty only in scenes that have a clue list.
                const bool plain = !object->HasOnDown();
                if (plain)
                    SoundBank::GetInstance()->PlaySound(L"regular_click", 1.0f, 0.0f, false);
                mTopTextBar->SkipHold();
                if (plain && mClueList)
                    ++mMultiClickCount;
                object->Click();
            }
            if (mCursorItem && !mCursorItemUsed) {
                mTopTextBar->SetText(TextOrEmpty(L"WRONG_INVITEM_CLICK"));
                ReturnCursorItem(x, y, true);
                panel->ShowInventory();
                panel->Raise();
            }
        }
        // The state is read again because the click above may have opened text. The panel then
        // gets the press only if the layer is still idle.
        if (mTextLayer->mState == TextLayer::kIdle)
            panel->MouseDown(x, y);
    }
    // Every press that passes the early returns reaches the text layer and the effects, including
    // presses during text transitions.
    mTextLayer->MouseDown();
    if (mEffects)
        mEffects->Click(x, y);
}

void Level::MouseUp(int x, int y)
{
    Diary::GetInstance()->MouseUp(x, y);
    const int textState = mTextLayer->mState;
    if (mPenaltyTimer > 0.0f || mFoundItemWindow->mState != FoundItemWindow::kHidden ||
        (textState != TextLayer::kIdle && textState != TextLayer::kShown))
        return;
    if (textState == TextLayer::kIdle) {
        InterfacePanel* panel = InterfacePanel::GetInstance();
        panel->MouseUp(x, y);
        // In a scene with a clue list and nothing held or open, a release over the panel is not
        // consumed here. It falls through to the mini-game.
        if (panel->CapturesPoint(x, y) &&
            (!mClueList || mCursorItem || Diary::GetInstance()->mState != Diary::STATE_CLOSED || Guide::GetInstance()->IsVisible())) {
            if (panel->IsInventoryTab())
                Inventory::GetInstance()->MouseUp();
            return;
        }
    }
    MiniGameBase* game = GetCurrentMiniGame();
    if (game && game->mState != MiniGameBase::kClosed)
        game->MouseUp(x, y);
}

void Level::SetCursorItem(InventoryItem* item, bool keepImages)
{
    if (mCursorItem) {
        // Swapping items: the old one starts its non-immediate flight from the last pointer
        // position before the new one takes the cursor.
        if (item) {
            // The held one waits at the pointer before it flies back.
            ReturnCursorItem(mLastMouseX, mLastMouseY, false);
            InterfacePanel::GetInstance()->ShowInventory();
            InterfacePanel::GetInstance()->Raise();
        } else if (!keepImages && mCursorItem->mCount == 0) {
            mCursorItem->FreeImages();
        }
    }
    mCursorItem = item;
    if (!item)
        return;
    // The item is placed at the last known pointer position so it shows under the cursor before
    // the next move.
    item->SetPosition(float(mLastMouseX), float(mLastMouseY));
    if (item->mName == L"L05_S01_Lighter")
        SoundBank::GetInstance()->PlaySound(L"L05_S01_Lighter", 1.0f, 0.0f, false);
}

void Level::ReturnCursorItem(int x, int y, bool immediate)
{
    if (!mCursorItem)
        return;
    Inventory* inventory = Inventory::GetInstance();
    // The slot is added again if emptying it removed it, so the flight has a place to land.
    if (!inventory->HasItem(mCursorItem->mName))
        inventory->AddItem(mCursorItem->mName);
    mCursorItem->StartFlight(x, y, immediate, false);
    InterfacePanel::GetInstance()->ShowInventory();
    // The slot is not kept here, unlike the scene-change path in ChangeLevel, which sets it to
    // true.
    mCursorItem->mSlotKept = false;
    mCursorItem = nullptr;
}
