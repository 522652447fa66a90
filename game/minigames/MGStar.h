#pragma once
// The star of light: a pentagram carved in stone. Five gem stones
// ("Grave_Gem") and the shining star ("ShiningStar") are set into it, in
// either order; then light stands at the top tip and the player draws it
// from point to point along the fifteen rays. A ray lit twice puts all the
// light out and it starts at the top again; all fifteen lit in one trace
// win, and a second later the panel completes.
//
// Points 0 to 4 are the tips, 5 to 9 the crossings; each ray lives in one
// entry [a][b] of the table, the one that holds its picture.
#include "game/minigames/MiniGameBase.h"

#include <memory>
#include <string>

class ExtSprite;

class MGStar : public MiniGameBase {
public:
    static constexpr int kPoints = 10;
    static constexpr int kRays = 15;
    static constexpr int kStones = 5;

    struct Ray {
        bool lit = false;
        ExtSprite* sprite = nullptr; // in the tree; null where no ray is
    };
    struct Point {
        float x, y; // the middle a press aims at, in the play rectangle
        ExtSprite* gemSprite;
        ExtSprite* glowSprite;
    };

    MGStar(const std::wstring& name, const std::wstring& onWin);
    ~MGStar() override;

    void Draw(Jorl::Graphics* g) override;
    void Update() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, bool right) override;
    std::wstring GetSpecData() override;
    void SetSpecData(const std::wstring& data) override;
    void StopSounds() override;

    // The entry of the ray joining a and b, whichever way round; null when
    // none does or a point is off the star.
    Ray* FindRay(int a, int b);
    bool AllLit() const;

    int mStonesPlaced = 0;
    bool mStonesComplete = false;
    bool mStarPlaced = false;
    std::unique_ptr<ExtSprite> mRootSprite;
    Ray mRays[kPoints][kPoints];
    Point mPoints[kPoints] = {};
    ExtSprite* mStoneSprites[kStones] = {};
    ExtSprite* mStarSprite = nullptr;
    ExtSprite* mStarGlowSprite = nullptr;
    int mCurrentPoint = -1;
    int mHoverPoint = -1;
    float mWinTimer = -1.0f;

private:
    void ResetLight();
    void EnableLight();
};
