#pragma once
// The hint's smoke, the scene's newest effect, sent to the centre of the
// object the hint names; the hint jar emptied.
#include "game/fx/FxHint.h"
#include "game/fx/FxList.h"
#include "game/scene/Level.h"
#include "game/scene/ObjectState.h"
#include "game/scene/SceneObject.h"
#include "game/ui/InterfacePanel.h"

#include <gtest/gtest.h>

namespace SceneTest {

inline void ExpectHintSmokeOn(Level& level, const wchar_t* object)
{
    ASSERT_FALSE(level.mEffects->mEffects.empty());
    auto* smoke = static_cast<FxHint*>(level.mEffects->mEffects.back());
    ASSERT_EQ(smoke->mKind, FxHint::kKind);
    int left, top, width, height;
    level.FindObject(object)->GetCurrentState()->GetScreenBounds(left, top, width, height);
    EXPECT_EQ(smoke->mCentreX, left + width / 2);
    EXPECT_EQ(smoke->mCentreY, top + height / 2);
    EXPECT_EQ(InterfacePanel::GetInstance()->mHintCharge, 0.0f);
}

} // namespace SceneTest
