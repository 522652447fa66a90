#pragma once
// The garden gnome's tiles: a 6 x 6 grid of four kinds of tile on two stone
// panels, one kind to each quadrant. A press on a tile off the outer ring
// turns the eight tiles around it one step clockwise; the grid is solved
// when every quadrant holds only its own kind. It waits for its missing
// tile ("GnomeTile"); once solved it glows, the panels slide apart over a
// gem, and the next press hands out "Grave_Gem" and completes.
//
// Saved as "Locked", "Opened", or the 36 kinds column by column, each
// followed by a blank.
#include "game/minigames/MiniGameBase.h"

#include <array>
#include <memory>

class ExtSprite;

class MGGardenGnome : public MiniGameBase {
public:
    static constexpr int kSide = 6;
    static constexpr int kTiles = kSide * kSide;
    static constexpr int kKinds = 4;

    struct Tile {
        int kind = 0;
        // Where it stands, and where it slides to (-1 when it is still).
        int column = 0;
        int row = 0;
        int targetColumn = -1;
        int targetRow = -1;
        bool hovered = false;
        float progress = 0;
        // -1 without a glow.
        float glowTime = -1;
    };

    MGGardenGnome(const std::wstring& name, const std::wstring& onWin);
    ~MGGardenGnome() override;

    void Draw(Jorl::Graphics* g) override;
    void Update() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, bool right) override;
    void Skip() override;
    std::wstring GetSpecData() override;
    void SetSpecData(const std::wstring& line) override;
    void StopSounds() override;

    // The tile's kind, whose pictures it shows from then on.
    void SetTileKind(int kind, Tile& tile);
    // Every position holds a tile of its quadrant's kind, counting each
    // tile where the array has it, also while it still slides.
    bool IsSolved() const;
    // The kind that belongs at a position.
    static int QuadrantKind(int column, int row);
    static int CentreX(int column) { return 236 + 80 * column; }
    static int CentreY(int row) { return 82 + 78 * row; }

    // Every puzzle coordinate is relative to the panel's corner.
    int mOriginX = 81;
    int mOriginY = 50;
    std::unique_ptr<ExtSprite> mBack;
    ExtSprite* mTopPanel = nullptr;
    ExtSprite* mBottomPanel = nullptr;
    ExtSprite* mLeftLock = nullptr;
    ExtSprite* mRightLock = nullptr;
    // Indexed column x 6 + row.
    std::array<std::unique_ptr<Tile>, kTiles> mTiles;
    int mHoverColumn = -1;
    int mHoverRow = -1;
    bool mOpened = false;
    bool mLocked = true;
    bool mNearRim = false;
    // -1 until won.
    float mWinTime = -1;

private:
    void DrawTile(const Tile& tile, Jorl::Graphics* g, int offsetX, int offsetY, float alpha);
    void TurnRing(int column, int row);

    // A kind's pictures, shared by its tiles: base, shadow, over glow,
    // pressed glow.
    enum { kBase, kShadow, kOverGlow, kPressedGlow, kPictures };
    std::array<std::array<std::unique_ptr<Jorl::DDImage>, kPictures>, kKinds + 1> mKindPictures;
};
