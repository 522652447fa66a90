#include "game/fx/CreateEffect.h"

#include "game/fx/FxBaseClass.h"
#include "game/fx/FxCreditsText.h"
#include "game/fx/FxFlyToDiary.h"
#include "game/fx/FxQuake_L15.h"

namespace {

using Maker = FxBaseClass* (*)();

template <class T>
FxBaseClass* Make()
{
    return new T();
}

struct Entry {
    const wchar_t* name;
    // Null while the effect's class is not part of the game yet: the name
    // is known and gives no effect.
    Maker make;
};

// In the order the names are tried.
constexpr Entry kEffects[] = {
    {L"L10S01_FxDust", nullptr}, {L"L05Hollow_FxDust", nullptr}, {L"L09Chest_FxDust", nullptr},
    {L"FxRain", nullptr},        {L"L10_GhostIn", nullptr},      {L"L10_GhostOut", nullptr},
    {L"L26_GhostIn", nullptr},   {L"L26_GhostOut", nullptr},     {L"CE05_GhostIn", nullptr},
    {L"CE05_GhostOut", nullptr}, {L"L35_GhostIn", nullptr},      {L"L35_GhostOut", nullptr},
    {L"L32_GhostIn", nullptr},   {L"L32_GhostOut", nullptr},     {L"L22_GhostIn", nullptr},
    {L"L22_GhostOut", nullptr},  {L"L09_Dust", nullptr},         {L"Dust", nullptr},
    {L"FxFog", nullptr},         {L"L15_Quake", Make<FxQuake_L15>},        {L"FxSnow", nullptr},
    {L"FlyToDiary", Make<FxFlyToDiary>},    {L"LCredits_Text", Make<FxCreditsText>},
};

} // namespace

FxBaseClass* CreateEffect(std::wstring name, std::wstring args)
{
    for (const Entry& entry : kEffects) {
        if (name != entry.name)
            continue;
        FxBaseClass* effect = entry.make ? entry.make() : nullptr;
        if (effect && !args.empty())
            effect->SetParams(args);
        return effect;
    }
    return nullptr;
}
