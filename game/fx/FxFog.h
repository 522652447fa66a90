#pragma once
// Fog closing in: thirty puffs start 1500 pixels out in random directions
// and move straight to a centre over fifteen seconds, shrinking from five
// times to once their picture's size and fading as they come.
#include "game/fx/FxBaseClass.h"

#include <string>
#include <vector>

class FxFog : public FxBaseClass {
public:
    static constexpr int kKind = 22;

    struct Puff {
        float mX, mY; // start, 1500 pixels from the centre
        float mT;     // age
        float mLife;
    };
    static constexpr int kPuffs = 30;

    FxFog();
    // "x,y" of the centre; a value that cannot be read is 0. Without args
    // the fog closes on (0, 0).
    void SetParams(std::wstring args) override;
    void Draw(Jorl::Graphics* g) override;
    void Update() override;
    bool IsFinished() override { return mTime > mDuration; }

    float mTime = 0;
    float mDuration = 16.0f;
    float mCentreX = 0, mCentreY = 0;
    std::vector<Puff> mPuffs;
};
