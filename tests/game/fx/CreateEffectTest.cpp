// The factory: exact, case-sensitive names; unknown names give null.
#include "game/fx/CreateEffect.h"

#include "game/fx/FxBaseClass.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(CreateEffectTest, UnknownOrMiscasedNamesGiveNoEffect)
{
    for (const wchar_t* name : {L"", L"dust", L"FLYTODIARY", L"L15_Quake ", L"NoSuchEffect"}) {
        std::unique_ptr<FxBaseClass> effect(CreateEffect(name, L"1,2,3,4"));
        EXPECT_EQ(effect, nullptr) << std::wstring(name).size();
    }
}

} // namespace
