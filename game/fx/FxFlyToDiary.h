#pragma once
// A found scene object flies into the diary button at the lower left,
// shrinking, turning and fading, trailing blue sparks. Args: the object's
// name, prefixed "S:" for a flight without its sound.
#include "game/fx/FxBaseClass.h"

#include <vector>

class FxActor;

class FxFlyToDiary : public FxBaseClass {
public:
    static constexpr int kKind = 25;

    struct Spark {
        float mX, mY;
        float mVX, mVY;
        float mScale;
        float mAge = 0;
        float mLife = 1.0f;
        float mAngle = 0;
        float mSpin;
    };

    FxFlyToDiary();
    // Frees the flown object's pictures: it stays invisible at the button.
    ~FxFlyToDiary() override;
    void SetParams(std::wstring args) override;
    void Draw(Jorl::Graphics* g) override;
    void Update() override;
    bool IsFinished() override { return mTime > mDuration && mSparks.empty(); }

    // A spark's alpha at q, the fraction of its life gone.
    static int SparkAlpha(float q);

    FxActor* mObject = nullptr;
    float mTime = 0;
    float mDuration = 1.5f;
    float mStartX = 0, mStartY = 0;
    float mSparkTimer = 0;
    bool mSilent = false;
    bool mSoundDone = false;
    std::vector<Spark> mSparks;
};
