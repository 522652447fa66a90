/*
 * Finds the pose "ForProgrammChanges" of "quake_parent" once, only in scene L15. Update then jumps
 * it to a random offset and zoom each time the shared timer passes 0.15; past mDuration it holds
 * the pose at the origin with scale 1.2 on every update.
 */
#include "game/fx/FxQuake_L15.h"

#include "engine/util/MersenneTwister.h"
#include "game/fx/FxStage.h"

#include <algorithm>
#include <cmath>

float FxQuake_L15::sShakeTimer = 0;

FxQuake_L15::FxQuake_L15() : FxBaseClass(kKind)
{
    FxStage* stage = FxStage::Get();
    if (!stage || stage->GetSceneName() != L"L15")
        return;
    if (FxActor* object = stage->FindActor(L"quake_parent"))
        mState = object->FindPose(L"ForProgrammChanges");
}

float FxQuake_L15::JumpScale(float dx)
{
    // A jump of exactly 0 would zoom without limit: none smaller than 0.01
    // counts.
    return 10 / std::max(std::fabs(dx), 0.01f) + 1;
}

void FxQuake_L15::Update()
{
    mTime += 0.01;
    if (!mState)
        return;
    sShakeTimer += 0.01;
    if (mTime > mDuration) {
        mState->SetPosition(0, 0);
        mState->HoldScale(1.2f);
        return;
    }
    if (sShakeTimer > 0.15f) {
        sShakeTimer = 0;
        const float dx = Jorl::RandomFloat(100) - 50;
        const float dy = Jorl::RandomFloat(100) - 50;
        const float f = JumpScale(dx);
        mState->HoldScale(f);
        // A quarter of the zoom's growth is taken off the offset; with f 1.2 the x shift is dx
        // minus 51.2.
        mState->SetPosition(dx - (f * 1024 - 1024) * 0.25f, dy - (f * 768 - 768) * 0.25f);
    }
}
