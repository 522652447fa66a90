#pragma once
// The cloister's tilting board: seven blocks on four columns and three
// rows, four arrows that push every block as far as it goes that way, a
// button that sets them back. The left arrow is missing until
// "ArrowForL06MG" is used. When the marked block reaches the bottom right
// cell it glows, the board slides down, and the next press gives "UnFoger"
// and wins. The skip sets the blocks solved and starts the slide at once.
//
// Saved line: "Locked", "Opened" (the board down), or kind, column and row
// of the seven blocks.
#include "game/minigames/MiniGameBase.h"

#include <array>
#include <memory>

class MGSquareParking : public MiniGameBase {
public:
    MGSquareParking(const std::wstring& name, const std::wstring& onWin);
    ~MGSquareParking() override;

    void Draw(Jorl::Graphics* g) override;
    void Update() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, bool right) override;
    void MouseUp(int x, int y) override;
    void Skip() override;
    std::wstring GetSpecData() override;
    void SetSpecData(const std::wstring& data) override;
    void StopSounds() override;

    enum { kUp = 0, kDown = 1, kLeft = 2, kRight = 3 };
    // Kinds: 0 the marked block, 1 one cell, 2 two cells stacked, 3 two
    // side by side.
    struct Block {
        int prevX, prevY; // the cell it slides from; -1 when still
        int x, y;         // its top or left cell
        int kind;
    };
    using Blocks = std::array<Block, 7>;
    static Blocks StartBlocks();
    static Blocks SolvedBlocks();
    // Pushes every block as far as it goes, in passes until none moves;
    // returns how many moved. The previous cells are left alone.
    static int PushBlocks(Blocks& blocks, int direction);
    // A kind the pictures know, on cells of the board.
    static bool IsOnBoard(const Block& block);
    // The seven blocks of the start, in any order, each on the board and no
    // two on one cell: where pushes, the reset and the skip can put them.
    static bool IsLayout(const Blocks& blocks);

    int mPanelX = 137;
    int mPanelY = 40;
    std::unique_ptr<Jorl::DDImage> mBack, mCover, mMask, mCorner, mLightAdd;
    std::unique_ptr<Jorl::DDImage> mUpHover, mUpPressed, mDownHover, mDownPressed, mLeftHider, mLeftHover,
        mLeftPressed, mRightHover, mRightPressed;
    std::unique_ptr<Jorl::DDImage> mBox2, mBox1, mBox3;
    std::unique_ptr<Jorl::DDImage> mResetNormal, mResetHover, mResetPressed;
    bool mResetHovered = false;
    bool mResetDown = false;
    bool mArrowMissing = true;
    bool mOpened = false;
    std::array<bool, 4> mPressed{};
    std::array<bool, 4> mHovered{};
    // The board sliding down, 0 to 1; -1 at rest.
    float mBoardProgress = -1.0f;
    int mBoardX = 163;
    int mBoardY = 103;
    int mBoardStartY = 103;
    int mBoardEndY = 503;
    int mResetX = -2;
    int mResetY = -2;
    Blocks mBlocks;
    // The last push's blocks sliding, 0 to 1; -1 still.
    float mSlideTimer = -1.0f;
    // The marked block's glow at the goal; held at 1 once it has run.
    float mGlowTimer = -1.0f;

private:
    void Push(int direction);
    void EndSlide();
    void DrawBlock(Jorl::Graphics* g, const Block& block);
};
