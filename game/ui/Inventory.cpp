#include "game/ui/Inventory.h"

#include "game/ui/InventoryItem.h"

Inventory* Inventory::GetInstance()
{
    static Inventory* instance = new Inventory();
    return instance;
}

void Inventory::Update() {}
void Inventory::SetPosition(float, float) {}
void Inventory::Draw(Jorl::Graphics*) {}
InventoryItem* Inventory::FindItem(const std::wstring& name)
{
    for (const auto& item : mDefinitions)
        if (item->mName == name)
            return item.get();
    return nullptr;
}
bool Inventory::HasItem(const std::wstring&) const { return false; }
void Inventory::AddItem(InventoryItem*) {}
void Inventory::RemoveEmptySlots() {}
void Inventory::ScrollToItem(InventoryItem*) {}
void Inventory::MouseMove(int, int) {}
void Inventory::MouseDown(int, int) {}
void Inventory::MouseUp(int, int) {}
