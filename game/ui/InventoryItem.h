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
    void LoadImages() { mImagesLoaded = true; }
    void FreeImages() { mImagesLoaded = false; }
    // Where it is drawn while held on the cursor.
    void SetPosition(float x, float y)
    {
        mX = x;
        mY = y;
    }
    // One more of the item flies from (x, y) to its slot.
    void StartFlight(int x, int y, bool immediate, bool withSound);

    std::wstring mName;
    int mCount = 0;
    bool mImagesLoaded = false;
    // Keeps the item's slot while its count is 0.
    bool mSlotKept = false;
    float mX = 0;
    float mY = 0;
};
