#pragma once
// The sliding gears: eight gears in four colours on a board of 9 x 5 cells
// with fixed walls. A press picks a cell and the release over another cell
// in its row or column gives a direction; the gear slides that way until a
// wall, another gear or the edge stops it. When every mark in the bottom
// row holds a gear of its colour, the three big gears turn and the panel
// closes. It waits for its missing gear ("SokobanTile").
//
// Saved as "Locked", or empty once the gear is in: the board is not saved.
#include "game/minigames/MiniGameBase.h"

#include <array>
#include <memory>

class ExtSprite;

class MGSokoban : public MiniGameBase {
public:
    static constexpr int kColumns = 9;
    static constexpr int kRows = 5;
    static constexpr int kCells = kColumns * kRows;
    enum { kWall = -1, kFree = 0, kYellow = 1, kBlue = 2, kPink = 3, kGreen = 4 };

    MGSokoban(const std::wstring& name, const std::wstring& onWin);
    ~MGSokoban() override;

    void Draw(Jorl::Graphics* g) override;
    void Update() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, bool right) override;
    void MouseUp(int x, int y) override;
    void Skip() override;
    std::wstring GetSpecData() override;
    void SetSpecData(const std::wstring& line) override;

    static int Cell(int column, int row) { return column * kRows + row; }
    // The cell under a canvas point; false off the board.
    bool CellAt(int x, int y, int& column, int& row) const;
    // Where a gear that slides from the cell one step at a time (dx, dy)
    // comes to rest: the last free cell on the board before something
    // stops it.
    void SlideEnd(int column, int row, int dx, int dy, int& endColumn, int& endRow) const;
    // Every mark of the bottom row holds a gear of its colour.
    bool AllPlaced() const;

    int mOriginX = 119;
    int mOriginY = 30;
    bool mLocked = true;
    std::unique_ptr<ExtSprite> mRoot;
    std::array<ExtSprite*, 3> mBigGears{};
    // The sprite of the gear in each cell, or null.
    std::array<ExtSprite*, kCells> mGearSprites{};
    std::array<int, kCells> mBoard{};
    int mSelectedColumn = -1;
    int mSelectedRow = -1;
    int mHoverColumn = -1;
    int mHoverRow = -1;
    bool mSolved = false;
    // -1 while idle: the wait from the win to the closing.
    float mWinTimer = -1;
    // -1 while idle: the wait before a gear that reached its mark sounds.
    float mPlaceTimer = -1;

private:
    // Whether each mark holds its colour.
    std::array<bool, 8> Marks() const;
    void WinTest();
    // The direction from the selected cell toward the hovered one, when
    // they share a row or a column; false otherwise.
    bool Direction(int& dx, int& dy) const;
};
