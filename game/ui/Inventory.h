#pragma once
// The items the player carries, shown eight at a time on the panel.
//
// Items and slots come with the inventory work; until then it knows no
// item and holds none.
#include <string>

class InventoryItem;

namespace Jorl {
class Graphics;
}

class Inventory {
public:
    static Inventory* GetInstance();

    void Update();
    void SetPosition(float x, float y);
    void Draw(Jorl::Graphics* g);
    // The item definition of that name, or null.
    InventoryItem* FindItem(const std::wstring& name);
    bool HasItem(const std::wstring& name) const;
    void AddItem(InventoryItem* item);
    void RemoveEmptySlots();
    void ScrollToItem(InventoryItem* item);
    void MouseMove(int x, int y);
    void MouseDown(int x, int y);
    void MouseUp(int x, int y);

private:
    Inventory() = default;
};
