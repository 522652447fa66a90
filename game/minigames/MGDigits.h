#pragma once
// The digit blocks: nine blocks with a digit on each edge lie in a tray
// under a 3 x 3 frame; the player moves them one at a time into the frame,
// where a block goes only if each edge touching an occupied neighbour shows
// that neighbour's digit. A full frame turns the gears and completes the
// puzzle a second later. It waits for its fourth block ("CE_DigitBlock").
//
// Saved as "Locked", or nineteen integers: the block on the pointer, the
// frame's places (column x 3 + row), the tray's places; -1 for none.
#include "game/minigames/MiniGameBase.h"

#include <array>
#include <memory>

class ExtSprite;

class MGDigits : public MiniGameBase {
public:
    static constexpr int kBlocks = 9;
    // The block that is brought.
    static constexpr int kMissingBlock = 3;
    enum { kLeft, kTop, kRight, kBottom };
    // Each block's digits: left, top, right, bottom.
    static const int kEdges[kBlocks][4];

    MGDigits(const std::wstring& name, const std::wstring& onWin);
    ~MGDigits() override;

    void Draw(Jorl::Graphics* g) override;
    void Update() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, bool right) override;
    void Skip() override;
    std::wstring GetSpecData() override;
    void SetSpecData(const std::wstring& line) override;

    static float SlotX(int column) { return 99.0f * float(column) + 273.0f; }
    static float SlotY(int row) { return 96.0f * float(row) + 117.0f; }
    static float TrayX(int place) { return float(12 + 85 * place); }
    // Places under a point relative to the origin, or -1.
    static int TrayIndexAt(int x, int y);
    static int SlotColumnAt(int x, int y);
    static int SlotRowAt(int x, int y);
    bool IsGridFull() const;
    // Each edge that touches an occupied neighbour shows its digit.
    bool Fits(int column, int row, int block) const;

    int mOriginX = 117;
    int mOriginY = 30;
    std::unique_ptr<ExtSprite> mBackground;
    ExtSprite* mGearSmall = nullptr;
    ExtSprite* mGearLarge = nullptr;
    // Below 0 while unsolved.
    float mWinTimer = -1;
    bool mLocked = true;
    // The block in each place, -1 for none.
    std::array<int, kBlocks> mGrid{};
    std::array<int, kBlocks> mTray{};
    std::array<ExtSprite*, kBlocks> mBlockSprites{};
    int mDragged = -1;

private:
    void PlaceSprites();
    // Puts the dragged block into the place; one there comes to the pointer.
    void PutDown(int& place, float x, float y);
};
