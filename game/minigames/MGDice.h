#pragma once
// The dice on the cloister's sliding plate: fourteen cells in three rows
// and nine columns, five red dice (1 to 5) on the right and five green
// (11 to 15) on the left with four free cells between. One die at a time
// is dragged into a free neighbour, a cell past half a cell's drag; the
// groups swap, each die onto the mirror image of its start. The red 5
// is missing until "L10_Dice" is used; when both groups are home the dice
// flash, the plate slides away, and the next press gives "PhotoPlate" and
// wins. The skip sets the dice home and leaves the ending to the player.
//
// Saved line: "Locked", "Opened" (the plate down), or the fourteen cells'
// values in their order, column by column, a carried die in the cell it
// has reached.
#include "game/minigames/MiniGameBase.h"

#include <array>
#include <memory>

class MGDice : public MiniGameBase {
public:
    MGDice(const std::wstring& name, const std::wstring& onWin);
    ~MGDice() override;

    void Draw(Jorl::Graphics* g) override;
    void Update() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, bool right) override;
    void MouseUp(int x, int y) override;
    void Skip() override;
    std::wstring GetSpecData() override;
    void SetSpecData(const std::wstring& data) override;
    void StopSounds() override;

    static constexpr int kColumns = 9;
    static constexpr int kRows = 3;
    static constexpr int kHole = -1;
    // Board positions, column * 3 + row: -1 no cell, 0 free, 1..5 the red
    // dice, 11..15 the green.
    using Board = std::array<int, kColumns * kRows>;
    static Board StartBoard();
    // Each die on the cell of column 8 - c of its start.
    static Board GoalBoard();
    // The fourteen cells in the saved line's order.
    static const std::array<int, 14>& SaveOrder();

    int mPanelX = 38;
    int mPanelY = 25;
    // The plate's corner from the panel's; the dice ride on it.
    float mPlateX = 152.0f;
    float mPlateY = 135.0f;
    float mPlateStartY = 135.0f;
    float mPlateEndY = 555.0f;
    // The plate sliding away, 0 to 1; -1 at rest.
    float mPlateProgress = -1.0f;
    std::unique_ptr<Jorl::DDImage> mBack;
    std::unique_ptr<Jorl::DDImage> mCover;
    std::unique_ptr<Jorl::DDImage> mMask;
    Board mBoard{};
    // By die value: 1..5 red, 11..15 green.
    std::array<std::unique_ptr<Jorl::DDImage>, 16> mDieImages;
    // The die carried and the cell it has reached; -1 for none.
    int mHeldValue = -1;
    int mHeldColumn = -1;
    int mHeldRow = -1;
    // The middle of that cell, and the carried die's offset from it.
    int mAnchorX = 0;
    int mAnchorY = 0;
    int mDragX = 0;
    int mDragY = 0;
    bool mDieMissing = true;
    bool mPlateReady = false;
    std::unique_ptr<Jorl::DDImage> mAddRed;
    std::unique_ptr<Jorl::DDImage> mAddGreen;
    std::unique_ptr<Jorl::DDImage> mStarRed;
    std::unique_ptr<Jorl::DDImage> mStarGreen;
    float mStarRedPhase = 0;
    float mStarRedDelay = 0;
    float mStarGreenPhase = 0;
    float mStarGreenDelay = 0;
    // The flashes of all the dice and of each group, 0 to 1; -1 idle.
    float mFlashAll = -1.0f;
    float mFlashRed = -1.0f;
    float mFlashGreen = -1.0f;

    int At(int column, int row) const { return mBoard[size_t(column * kRows + row)]; }

private:
    // Every die of values lo..hi on its goal cell.
    bool GroupHome(int lo, int hi) const;
    void DrawDie(Jorl::Graphics* g, int value, int x, int y);
};
