#pragma once
// What a mini-game needs of the scene that hosts it. The scene sits above
// the mini-games (it makes, drives, draws and saves them), so it implements
// this and gives every mini-game it makes its own stage (MiniGameBase's
// mStage); a mini-game made without one has no scene to act on, and does
// nothing where it would reach for it.
//
// A mini-game restored from a save is made on the loading thread, before
// its scene is current: whatever its restore does to sound, music, the
// pointer or the scene goes through RunOnMainThread.
#include <functional>
#include <string>

class InventoryItem;

class MiniGameStage {
public:
    virtual ~MiniGameStage() = default;

    // The inventory item held on the pointer, or null.
    virtual InventoryItem* GetHeldItem() const = 0;
    // Puts the item on the pointer at the last pointer position; an item
    // held before goes back to the inventory. Null empties the pointer: the
    // pictures of an item with no pieces left are freed unless keepImages.
    virtual void SetHeldItem(InventoryItem* item, bool keepImages) = 0;
    // The held item flies back to its slot from (x, y), after the flight's
    // start wait when delayed; nothing when none is held.
    virtual void ReturnHeldItem(int x, int y, bool delayed) = 0;
    // This press used the held item (or refused it with a text of its
    // own): the scene does not answer with its wrong-item text.
    virtual void MarkItemUsed() = 0;
    // Shows the text in the scene's caption bar; false when it has none.
    virtual bool SetCaption(const std::wstring& text) = 0;
    // Switches the scene's object of that name to the state; nothing when
    // the scene has no such object.
    virtual void SetObjectState(const std::wstring& object, const std::wstring& state) = 0;
    // Where the pointer was last seen over the scene.
    virtual void GetLastPointer(int& x, int& y) const = 0;
    // At once on the main thread, else in the scene's next update there.
    virtual void RunOnMainThread(std::function<void()> work) = 0;
};
