#pragma once
// The multi-click penalty: the screen dims under a grey veil while ten large
// smoke clouds roll in from the corners; it lasts five seconds.
#include "engine/util/Color.h"
#include "game/fx/FxBaseClass.h"

#include <vector>

class FxMClick : public FxBaseClass {
public:
    static constexpr int kKind = 4;
    static constexpr int kPuffs = 10;

    struct Puff {
        float mX, mY;
        float mStartX, mStartY;
        float mEndX, mEndY;
        float mScaleX, mScaleY;
        float mSpin;
        float mRotation;
        Jorl::Color mColor{255, 255, 255, 255};
        float mAge = 0;
        float mLife = 3.0f;
    };

    // Plays "multiclick_fx" once its clouds are made.
    FxMClick();
    void Draw(Jorl::Graphics* g) override;
    void Update() override;
    bool IsFinished() override { return mFinished; }

    // The veil's alpha at the current time: 0 at the start and at the end,
    // 196 halfway.
    int VeilAlpha() const;

    float mTime = 0;
    float mDuration = 5.0f;
    bool mFinished = false;
    std::vector<Puff> mPuffs;
};
