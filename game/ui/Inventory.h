#pragma once
// The items the player carries, shown eight at a time on the panel.
//
// Items and slots come with the inventory work; until then it knows no
// item and holds none.
#include <memory>
#include <string>
#include <vector>

class InventoryItem;

namespace Jorl {
class Graphics;
class XMLParser;
class XMLWriter;
struct XMLToken;
} // namespace Jorl

class Inventory {
public:
    static Inventory* GetInstance();

    void Update();
    void SetPosition(float x, float y);
    void Draw(Jorl::Graphics* g);
    // The save's "inventory" element: the slots' items and counts, and
    // back (InventorySave.cpp). Load adds to what is held.
    void Save(Jorl::XMLWriter& writer) const;
    void Load(Jorl::XMLParser& parser, const Jorl::XMLToken& start);
    // No item held, no slot.
    void Clear();
    // The item definition of that name, or null.
    InventoryItem* FindItem(const std::wstring& name);
    bool HasItem(const std::wstring& name) const;
    void AddItem(InventoryItem* item);
    void RemoveEmptySlots();
    void ScrollToItem(InventoryItem* item);
    // Slot i shows at position i + offset (0 or negative); 8 positions show.
    int GetScrollOffset() const { return mScrollOffset; }
    int GetSlotCount() const { return int(mSlots.size()); }
    void SetScroll(int offset) { mScrollOffset = offset; }
    bool IsAnyItemFlying() const { return false; }
    void MouseMove(int x, int y);
    void MouseDown(int x, int y);
    void MouseUp(int x, int y);

    // Until the definitions are read from the game's data, an item named by
    // a save is defined by its name.
    std::vector<std::unique_ptr<InventoryItem>> mDefinitions;
    // The items in their slots, first slot first.
    std::vector<InventoryItem*> mSlots;

private:
    Inventory() = default;
    int mScrollOffset = 0;
};
