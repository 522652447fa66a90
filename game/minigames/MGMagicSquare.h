#pragma once
// The magic square: sixteen numbered tiles on a 4 x 4 board. Two presses
// swap two tiles; half a second later every row whose numbers add up to 34
// lights, with a sound and the "34" sign for each row lit anew, and when
// all four rows are lit the puzzle is won and closes two seconds later.
// Only rows count. It waits for the tile with the 7 ("MagicSqareBlock").
//
// Saved as "Locked", or the tile in each cell (0 to 15, cell column x 4 +
// row), each followed by a blank.
#include "game/minigames/MiniGameBase.h"

#include <array>
#include <memory>

class ExtSprite;

class MGMagicSquare : public MiniGameBase {
public:
    static constexpr int kCells = 16;
    // The tile brought to unlock: index 6 shows the 7.
    static constexpr int kMissingTile = 6;

    MGMagicSquare(const std::wstring& name, const std::wstring& onWin);
    ~MGMagicSquare() override;

    void Draw(Jorl::Graphics* g) override;
    void Update() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, bool right) override;
    void Skip() override;
    std::wstring GetSpecData() override;
    void SetSpecData(const std::wstring& line) override;
    void StopSounds() override;

    // Lights the rows that add up to 34 and dims the others; the sound and
    // the sign for each row lit anew; the win when all four are.
    void CheckRows();
    // The top-left corner of a cell's tile, in panel coordinates.
    static float CellX(int cell) { return float(196 + 84 * (cell / 4)); }
    static float CellY(int cell) { return float(82 + 84 * (cell % 4)); }

    int mPanelX = 136;
    int mPanelY = 30;
    bool mTileMissing = true;
    // -1 while idle.
    float mWinCountdown = -1;
    std::unique_ptr<ExtSprite> mRoot;
    ExtSprite* mSign = nullptr;
    // By tile index; each glow is its tile's only child.
    std::array<ExtSprite*, kCells> mTileSprites{};
    std::array<ExtSprite*, kCells> mGlowSprites{};
    // The tile in each cell.
    std::array<int, kCells> mCells{};
    int mSelectedColumn = -1;
    int mSelectedRow = -1;
    // -1 while idle; the rows are checked 50 updates after a swap.
    float mRowCheckTimer = -1;

private:
    void PlaceTiles();
};
