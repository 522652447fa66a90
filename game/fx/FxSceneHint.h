#pragma once
// A few blue stars that twinkle up from a rectangle of the scene for about
// three seconds, started by a script to point the player at it; stopped when
// the scene is left.
#include "game/fx/FxBaseClass.h"

#include <vector>

class FxSceneHint : public FxBaseClass {
public:
    static constexpr int kKind = 3;

    struct Star {
        float mX, mY;
        float mAge;
        float mLife;
    };

    FxSceneHint(int x, int y, int width, int height);
    // Ends the hint at the next update: no star is left and none is spawned.
    void Stop();
    void Draw(Jorl::Graphics* g) override;
    void Update() override;
    bool IsFinished() override { return mStopped && mStars.empty(); }

    int mX, mY, mWidth, mHeight;
    bool mStopped = false;
    float mTime = 0;
    float mSpawnTimer = 0;
    std::vector<Star> mStars;
};
