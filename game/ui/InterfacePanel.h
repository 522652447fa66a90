#pragma once
// The heads-up panel along the bottom of the canvas: inventory or clue-list
// tabs, the menu, diary and hint buttons.
//
// Its slides, buttons and artwork come with the interface-panel work; until
// then it rests lowered with no tabs.
namespace Jorl {
class Graphics;
}

class InterfacePanel {
public:
    static InterfacePanel* GetInstance();

    void Update();
    void Draw(Jorl::Graphics* g);
    void OnButton(int index, bool silent);
    void Raise();
    void Lower();
    void ShowInventory();
    void UpdateScrollButtons();
    bool IsHiddenForLevel() const;
    void SetButtonState(int index, int state);
    // The point is the panel's: inside it, on a button or on its tab.
    bool CapturesPoint(int x, int y) const;
    bool IsOverPanel(int x, int y) const;
    bool IsOverButton(int x, int y) const;
    bool IsInventoryTab() const { return mTabMode == 0 || mTabMode == 1; }
    void MouseMove(int x, int y);
    void MouseDown(int x, int y);
    void MouseUp(int x, int y);

    float mX = 133;
    float mY = 762;
    // 0 lowered, 1 raising, 2 raised, 3 lowering.
    int mSlideState = 0;
    // 0 inventory alone, 1 inventory tab, 2 clues tab.
    int mTabMode = 0;
    float mHintCharge = 0;

private:
    InterfacePanel() = default;
};
