#include "game/ui/Inventory.h"

Inventory* Inventory::GetInstance()
{
    static Inventory* instance = new Inventory();
    return instance;
}

void Inventory::Update() {}
void Inventory::SetPosition(float, float) {}
void Inventory::Draw(Jorl::Graphics*) {}
