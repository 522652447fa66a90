#include "game/ui/InventoryItem.h"

void InventoryItem::Update() {}
void InventoryItem::DrawOnCursor(Jorl::Graphics*) {}
void InventoryItem::StartFlight(int, int, bool, bool) { ++mCount; }
