#pragma once
// One item the game knows: its pictures, its slot and its flights.
//
// Pictures and flights come with the inventory work; until then an item
// is its name.
#include <string>

namespace Jorl {
class Graphics;
}

class InventoryItem {
public:
    void Update();
    void DrawOnCursor(Jorl::Graphics* g);

    std::wstring mName;
};
