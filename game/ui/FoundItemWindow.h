#pragma once
// The window that presents an item the player has just found.
//
// Its pictures and fades come with the inventory work; until then it only
// keeps what it was asked to show.
#include <string>

namespace Jorl {
class Graphics;
}

class FoundItemWindow {
public:
    void Show(const std::wstring& itemName, const std::wstring& textKey);
    void Update();
    void Draw(Jorl::Graphics* g);
    // Puts the shown item into the inventory.
    void Collect() {}
    std::wstring GetItemName() const { return mItemName; }

    // 0 hidden, 1 fading in, 2 shown, 3 fading out.
    int mState = 0;
    float mClock = 0;
    std::wstring mItemName;
    std::wstring mTextKey;
};
