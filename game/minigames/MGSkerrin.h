#pragma once
// The tile lock on the atelier's inner door: a board of 5 x 5 tiles in five
// colours, a whole row dragged sideways or a whole column up or down, the
// tiles wrapping round at the edges, until row r holds colour r alone. It
// waits for its missing tile ("PuzzleTiles"); once solved the tiles slide
// apart over a keyhole, the door in the scene fades, and the key
// ("SkerrinKey") goes in and is turned by a click, which wins about a
// second later. The skip solves the board and leaves the key to the player.
//
// Saved line: "Locked", "Opened", "Key" (the key in), or the 25 colours of
// the board by columns, each followed by a blank.
#include "game/minigames/MiniGameBase.h"

#include <array>
#include <memory>

class ExtSprite;

class MGSkerrin : public MiniGameBase {
public:
    MGSkerrin(const std::wstring& name, const std::wstring& onWin);
    ~MGSkerrin() override;

    void Draw(Jorl::Graphics* g) override;
    void Update() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, bool right) override;
    void MouseUp(int x, int y) override;
    void Skip() override;
    std::wstring GetSpecData() override;
    void SetSpecData(const std::wstring& data) override;
    void StopSounds() override;

    // A tile: where it stands on the board and its colour, 0..4.
    struct TileCell {
        int column, row, colour;
    };

    static constexpr int kSize = 5;
    static constexpr int kCell = 108;
    static constexpr int kBoardX = 112; // from the origin
    static constexpr int kBoardY = 19;

    // The corner of the play rectangle; the board's pixels count from it.
    int mOriginX = 136;
    int mOriginY = 30;
    bool mLocked = true;
    bool mOpened = false;
    std::unique_ptr<Jorl::DDImage> mBackground;
    // The press on the board, from the origin; -1 for none.
    int mPressX = -1;
    int mPressY = -1;
    std::array<TileCell, 25> mCells{};
    // The cell standing at each board position, column * 5 + row.
    std::array<int, 25> mGrid{};
    std::array<std::unique_ptr<Jorl::DDImage>, 5> mTileImages;
    std::unique_ptr<Jorl::DDImage> mTileBorder;
    // The line being dragged (at most one) and how far, in pixels.
    int mDragRow = -1;
    int mDragColumn = -1;
    int mDragOffset = 0;
    // The tiles sliding apart, 0.01 to 1; -1 at rest.
    float mOpenProgress = -1.0f;
    // The key under the tiles, a child of a plain parent carrying the
    // panel's fade.
    ExtSprite* mKeySprite = nullptr;
    std::unique_ptr<ExtSprite> mKeyParent;
    // Since the key began to turn; -1 before.
    float mFinishTimer = -1.0f;

    // Row r of colour r throughout.
    bool IsSolved() const;

private:
    void Win();
    void EndDrag();
};
