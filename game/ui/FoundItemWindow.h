#pragma once
// The modal window that presents an item the player has just found, with
// its caption; a click on the fully shown window puts the item into the
// inventory. Each scene owns one and sets its state: the window itself
// only fades between the states the scene gives it.
#include <memory>
#include <string>

class InventoryItem;

namespace Jorl {
class DDImage;
class Graphics;
} // namespace Jorl

class FoundItemWindow {
public:
    enum State { kHidden = 0, kFadingIn = 1, kShown = 2, kFadingOut = 3 };

    // The box the caption is wrapped into.
    static constexpr int kCaptionX = 412, kCaptionY = 320, kCaptionWidth = 200, kCaptionHeight = 125;

    FoundItemWindow();
    ~FoundItemWindow();
    FoundItemWindow(const FoundItemWindow&) = delete;
    FoundItemWindow& operator=(const FoundItemWindow&) = delete;

    // Takes the item and the caption; the state is the scene's to set.
    void Show(const std::wstring& itemName, const std::wstring& textKey);
    void Update();
    void Draw(Jorl::Graphics* g);
    // Puts the shown item into the inventory.
    void Collect();
    // The shown item's name; empty without one.
    std::wstring GetItemName() const;

    std::unique_ptr<Jorl::DDImage> mWindowImage;
    int mState = kHidden;
    // Seconds in the current state.
    float mClock = 0;
    float mFadeInTime = 0.5f;
    float mFadeOutTime = 0.5f;
    std::wstring mTextKey;
    std::wstring mCaption;
    InventoryItem* mItem = nullptr;
    int mAlpha = 0;
};
