#pragma once
// The pipes: fifteen elbows on a board of 5 x 4 cells turn a quarter turn
// clockwise per click; five cells hold fixed crossings. After every turn
// the plumbing is rebuilt as a network of points and walked from the inlet
// on the left: when the walk reaches the outlet on the right, the valve
// turns, the water flows, and about five seconds later the puzzle is won.
// Nothing is saved: a restored puzzle starts with new random turns.
#include "game/minigames/MiniGameBase.h"
#include "game/minigames/PointNetwork.h"

#include <memory>

namespace Jorl {
class DDImage;
class Graphics;
} // namespace Jorl

class ExtSprite;

class MGPipes : public MiniGameBase {
public:
    enum { kColumns = 5, kRows = 4 };

    struct Cell {
        // A quarter turn clockwise, sprites with it.
        void Rotate();
        bool IsElbow() const { return sprite != nullptr; }

        int rotation = 0; // 0 left-bottom, 1 left-top, 2 top-right, 3 bottom-right
        ExtSprite* sprite = nullptr; // none for a fixed cell
        ExtSprite* pipe = nullptr;
        ExtSprite* shadow = nullptr;
    };

    MGPipes(const std::wstring& name, const std::wstring& onWin);
    ~MGPipes() override;

    void Draw(Jorl::Graphics* g) override;
    void Update() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, bool right) override;

    // The cell under a point relative to the panel's origin, -1 off the
    // board.
    static int CellColumnAt(float x, float y);
    static int CellRowAt(float x, float y);
    void RebuildNetwork();
    // Walks the chain from the start: true when it ends at the end.
    bool IsConnected(int start, int end) const;
    Cell& CellAt(int column, int row) { return mCells[column * kRows + row]; }

    int mOriginX = 117;
    int mOriginY = 30;
    float mCompletionTime = -1.0f;
    Cell mCells[kColumns * kRows];
    PointNetwork mNetwork{5.0f};
    int mStartNode = -1;
    int mEndNode = -1;
    ExtSprite* mBack = nullptr; // owns every other sprite
    ExtSprite* mValve = nullptr;
    ExtSprite* mStartWater = nullptr;
    ExtSprite* mFinishWater = nullptr;

private:
    void InitCell(Cell& cell, int column, int row, int rotation, ExtSprite* parent);

    // The elbow and its shadow, shown by every elbow cell.
    std::unique_ptr<Jorl::DDImage> mImgPipe;
    std::unique_ptr<Jorl::DDImage> mImgPipeShadow;
};
