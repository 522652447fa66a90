#pragma once
// The cemetery's quake: for five seconds the object "quake_parent" of the
// scene "L15" jumps and zooms, and with it the objects that hang from it,
// through its state "ForProgrammChanges". Elsewhere it does nothing.
#include "game/fx/FxBaseClass.h"

class FxPose;

class FxQuake_L15 : public FxBaseClass {
public:
    static constexpr int kKind = 23;

    FxQuake_L15();
    void Update() override;
    bool IsFinished() override { return mTime > mDuration; }

    // The zoom of a jump by dx: the smaller the jump, the closer.
    static float JumpScale(float dx);

    // Shared by every quake and never reset but by a shake, so a quake that
    // follows another may shake at once.
    static float sShakeTimer;

    FxPose* mState = nullptr;
    float mTime = 0;
    float mDuration = 5.0f;
};
