#pragma once
// The bookshelf: nine numbered books on the lower board, one free place
// beside them and three niches above. A drag moves a book one cell: along
// the lower board into the free place, or up into a niche and back down.
// The books in order 1 to 9 complete the puzzle half a second later. It
// waits for its three missing books ("CE_BookN5", "CE_BookN6",
// "CE_BookN9"), which show in their places once brought.
//
// Saved as "%d %d %d": whether books 5, 6 and 9 are in; the order is not
// saved.
#include "game/minigames/MiniGameBase.h"

#include <array>
#include <memory>

class ExtSprite;

class MGBooks : public MiniGameBase {
public:
    static constexpr int kColumns = 10;
    static constexpr int kBooks = 9;
    static constexpr int kEmpty = -1;
    static constexpr int kClosed = 999;

    MGBooks(const std::wstring& name, const std::wstring& onWin);
    ~MGBooks() override;

    void Draw(Jorl::Graphics* g) override;
    void Update() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, bool right) override;
    void MouseUp(int x, int y) override;
    void Skip() override;
    std::wstring GetSpecData() override;
    void SetSpecData(const std::wstring& line) override;

    // The column under x relative to the origin, or -1.
    static int ColumnAt(int x);
    // The row under y relative to the origin, or -1.
    static int RowAt(int y);
    static float BookX(int column) { return float(38 + 65 * column); }
    static float BookY(int row) { return float(50 + 250 * row); }
    bool AllBrought() const { return mBook5Inserted && mBook6Inserted && mBook9Inserted; }

    int mOriginX = 117;
    int mOriginY = 30;
    std::unique_ptr<ExtSprite> mRoot;
    // -1 while idle.
    float mWinTimer = -1;
    // The press of a drag, relative to the origin; -1 without one.
    int mDragX = -1;
    int mDragY = -1;
    bool mBook5Inserted = false;
    bool mBook6Inserted = false;
    bool mBook9Inserted = false;
    // Book i shows the number i + 1.
    std::array<ExtSprite*, kBooks> mBookSprites{};
    // [column][row], row 0 the niches' row: a book's index, kEmpty or
    // kClosed.
    std::array<std::array<int, 2>, kColumns> mGrid{};

private:
    // The book in the cell under a point relative to the origin, or -1.
    int BookAt(int x, int y) const;
};
