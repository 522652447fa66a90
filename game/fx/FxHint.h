#pragma once
// The answer to the hint button: a stream of smoke puffs leaves the hint jar,
// sweeps round the screen, gathers on the hint object's rectangle, circles it
// and fades.
#include "engine/util/Color.h"
#include "game/fx/FxBaseClass.h"

#include <vector>

class FxHint : public FxBaseClass {
public:
    static constexpr int kKind = 2;
    static constexpr int kPuffs = 509;

    struct Puff {
        float mEndX, mEndY;
        int mCentreX, mCentreY, mRadius;
        float mPhase;
        float mOffsetX, mOffsetY;
        float mX = 0, mY = 0;
        float mScaleX, mScaleY;
        float mRotation = 0;
        Jorl::Color mColor;
        int mBaseAlpha;
        float mSpin;
        int mStage = 0;
        float mT;
        float mFlightTime = 1.6f;
        float mGatherTime = 0.3f;
        float mPauseTime = 0;
        float mCircleTime = 1.0f;
        float mFadeTime;
        float mOrbit = 0;
    };

    // The hint object's rectangle on screen.
    FxHint(int x, int y, int width, int height);

    void Draw(Jorl::Graphics* g) override;
    void Update() override;
    bool IsFinished() override { return mFinished; }

    // The point of the flight from the jar to (endX, endY) at progress b in
    // [0, 1]; the path depends on the quadrant of the centre.
    static void FlightPoint(int centreX, int centreY, float endX, float endY, float b, float& x, float& y);

    float mTime = 0;
    int mCentreX, mCentreY;
    int mWidth, mHeight;
    int mRadius;
    bool mFinished = false;
    std::vector<Puff> mPuffs;
};
