#pragma once
// The stars a script sets over a rectangle of the scene to point the player
// at it, until the scene is left.
//
// The stars come with the effects work; until then the hint keeps its
// rectangle, draws nothing and ends when stopped.
#include "game/fx/FxBaseClass.h"

class FxSceneHint : public FxBaseClass {
public:
    static constexpr int kKind = 3;

    FxSceneHint(int x, int y, int width, int height)
        : FxBaseClass(kKind), mX(x), mY(y), mWidth(width), mHeight(height)
    {
    }
    void Stop() { mStopped = true; }
    bool IsFinished() override { return mStopped; }

    int mX, mY, mWidth, mHeight;
    bool mStopped = false;
};
