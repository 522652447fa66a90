/*
 * Maps the effect names a script uses to makers that build each effect with new, and looks a name
 * up in that table. Each table row pairs a name with a plain function pointer made from one of
 * three templates: a default-constructed class, a motes effect for one area, or a ghost built from
 * its row of FxGhost::kMembers. CreateEffect walks the table in order and builds on the first
 * exact match. EffectNames lists the same table, so its names are exactly the ones CreateEffect
 * accepts.
 */
#include "game/fx/CreateEffect.h"

#include "game/fx/FxBaseClass.h"
#include "game/fx/FxCreditsText.h"
#include "game/fx/FxDust.h"
#include "game/fx/FxFlyToDiary.h"
#include "game/fx/FxFog.h"
#include "game/fx/FxGhost.h"
#include "game/fx/FxMotes.h"
#include "game/fx/FxQuake_L15.h"
#include "game/fx/FxRainSnow.h"

namespace {

using Maker = FxBaseClass* (*)();

// One maker per effect class: it takes no arguments, so its address fits the table's Maker
// pointer.
template <class T>
FxBaseClass* Make()
{
    return new T();
}

template <FxMotes::Area area>
FxBaseClass* MakeMotes()
{
    return new FxMotes(area);
}

// The ghosts' table is in kind order, 7 to 18.
template <int kind>
FxBaseClass* MakeGhost()
{
    // Kind 7 takes row 0 and kind 18 row 11, so this is only instantiated with the kinds the ghost
    // table holds.
    return new FxGhost(FxGhost::kMembers[kind - 7]);
}

struct Entry {
    const wchar_t* name;
    Maker make;
};

// In the order the names are tried.
constexpr Entry kEffects[] = {
    {L"L10S01_FxDust", MakeMotes<FxMotes::Area::L10S01>},
    {L"L05Hollow_FxDust", MakeMotes<FxMotes::Area::L05Hollow>},
    {L"L09Chest_FxDust", MakeMotes<FxMotes::Area::L09Chest>},
    {L"FxRain", Make<FxRain>},
    {L"L10_GhostIn", MakeGhost<7>},
    {L"L10_GhostOut", MakeGhost<8>},
    {L"L26_GhostIn", MakeGhost<9>},
    {L"L26_GhostOut", MakeGhost<10>},
    {L"CE05_GhostIn", MakeGhost<11>},
    {L"CE05_GhostOut", MakeGhost<12>},
    {L"L35_GhostIn", MakeGhost<13>},
    {L"L35_GhostOut", MakeGhost<14>},
    {L"L32_GhostIn", MakeGhost<15>},
    {L"L32_GhostOut", MakeGhost<16>},
    {L"L22_GhostIn", MakeGhost<17>},
    {L"L22_GhostOut", MakeGhost<18>},
    {L"L09_Dust", Make<FxDust_L09>},
    {L"Dust", Make<FxDust>},
    {L"FxFog", Make<FxFog>},
    {L"L15_Quake", Make<FxQuake_L15>},
    {L"FxSnow", Make<FxSnow>},
    {L"FlyToDiary", Make<FxFlyToDiary>},
    {L"LCredits_Text", Make<FxCreditsText>},
};

} // namespace

std::vector<std::wstring> EffectNames()
{
    std::vector<std::wstring> names;
    for (const Entry& entry : kEffects)
        names.push_back(entry.name);
    return names;
}

FxBaseClass* CreateEffect(std::wstring name, std::wstring args)
{
    for (const Entry& entry : kEffects) {
        if (name != entry.name)
            continue;
        // A row with a null maker gives null, just as an unknown name does.
        FxBaseClass* effect = entry.make ? entry.make() : nullptr;
        if (effect && !args.empty())
            effect->SetParams(args);
        return effect;
    }
    return nullptr;
}
