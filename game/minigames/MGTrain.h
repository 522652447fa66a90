#pragma once
// The train track: the player lays track on an 8 x 8 board between a
// start and a finish from a queue of three random tiles, and may blow a
// laid tile up with the bomb. A locomotive and two wagons wait out a
// 15-second countdown, then run along whatever track they find: at the
// finish the puzzle is won; at an open end they crash and a life goes; the
// third crash brings the lives back and clears the laid track.
//
// Every picture is a sprite under the board's; the track is a network of
// points the cars run along, rebuilt from the board after every change.
#include "game/minigames/MiniGameBase.h"
#include "game/minigames/PointNetwork.h"

#include <memory>

namespace Jorl {
class DDImage;
class Image;
class Graphics;
} // namespace Jorl

class ExtSprite;

class MGTrain : public MiniGameBase {
public:
    enum { kSize = 8, kEmpty = -1, kStart = 100, kFinish = 200, kRock = 300 };

    struct Car {
        float countdown;
        float x, y;
        ExtSprite* sprite;
        int fromPoint = -1;
        int toPoint = -1;
    };

    MGTrain(const std::wstring& name, const std::wstring& onWin);
    ~MGTrain() override;

    void Draw(Jorl::Graphics* g) override;
    void Update() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, bool right) override;
    std::wstring GetSpecData() override;
    void SetSpecData(const std::wstring& data) override;
    void StopSounds() override;

    // The board cell under a point relative to the board's origin: the
    // drawn 60-pixel cells, the quotient truncated toward zero; false
    // outside the board.
    static bool CellAt(int x, int y, int& column, int& row);
    // A cell's centre, relative to the origin.
    static float CellX(int column) { return float(304 + 60 * column); }
    static float CellY(int row) { return float(77 + 60 * row); }

    int mOriginX = 117;
    int mOriginY = 30;
    int mLives = 3;
    bool mBombArmed = false;
    int mHeldTile = -1;
    int mNextTiles[3];
    int mBoard[kSize][kSize]; // by column, then row
    ExtSprite* mCellSprites[kSize][kSize] = {};
    Car mCars[3]; // the locomotive, the loaded wagon, the empty wagon
    PointNetwork mRoute{1.0f};
    bool mFinished = false;
    float mWinTimer = -1.0f;

    // The sprites, all under mBackground, which owns them.
    ExtSprite* mBackground = nullptr;
    ExtSprite* mBomb = nullptr;
    ExtSprite* mLifeIcons[3] = {};
    ExtSprite* mMask = nullptr;
    ExtSprite* mPreviewSprites[3] = {};
    ExtSprite* mHeldSprite = nullptr;
    ExtSprite* mStartSprite = nullptr;
    ExtSprite* mFinishSprite = nullptr;

private:
    void BuildRoute(bool fromCarPositions);
    void UpdateTrain();
    void Crash();
    void GameOver();
    void PutBombBack();
    void Explode(int column, int row);
    void AddCellGeometry(int content, float x, float y);
    ExtSprite* MakeSprite(Jorl::Image* image, bool owned, float x, float y, float anchorX, float anchorY);

    int mStartCol = 0, mStartRow = 0;
    int mFinishCol = 7, mFinishRow = 5;
    // Shared by the sprites that show them.
    std::unique_ptr<Jorl::DDImage> mImgLife;
    std::unique_ptr<Jorl::DDImage> mImgTiles[7];
    std::unique_ptr<Jorl::DDImage> mImgRock;
};
