#pragma once
// Player names crafted to share one 32-bit FNV-1a hash, as a hostile player
// list would bring them: 2^stages names of 4 x stages units, each a choice
// of one of two blocks of four units at every stage. The two blocks of a
// stage leave the same hash from the hash the stages before it leave (found
// by a birthday search over blocks of capital letters and digits), so every
// choice ends on the same hash. The names are their own letter-case keys.
#include "engine/util/Fnv1a.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace CollidingNames {

inline constexpr int kMaxStages = 17;
inline constexpr const wchar_t* kBlocks[kMaxStages][2] = {
    {L"0O2E", L"ONAH"},
    {L"3N9A", L"MOFI"},
    {L"3K9A", L"URFI"},
    {L"3K9A", L"URFI"},
    {L"3K9A", L"URFI"},
    {L"3K9A", L"URFI"},
    {L"3K9A", L"URFI"},
    {L"3K9A", L"URFI"},
    {L"3K9A", L"URFI"},
    {L"3K9A", L"URFI"},
    {L"3K9A", L"URFI"},
    {L"3K9A", L"URFI"},
    {L"3K9A", L"URFI"},
    {L"3K9A", L"URFI"},
    {L"3K9A", L"URFI"},
    {L"3K9A", L"URFI"},
    {L"3K9A", L"URFI"},
};

// The hash of a name's units, two bytes a unit, lowest first.
inline uint32_t Hash(const std::wstring& name)
{
    Jorl::Fnv1a32 hash;
    for (wchar_t c : name)
        hash.AddUnit(uint16_t(c));
    return hash.Value();
}

// The first `count` (at most 2^stages) names of one hash.
inline std::vector<std::wstring> Make(int stages, size_t count)
{
    std::vector<std::wstring> names;
    for (size_t n = 0; n < count && n >> stages == 0 && stages <= kMaxStages; ++n) {
        std::wstring name;
        for (int s = 0; s < stages; ++s)
            name += kBlocks[s][n >> s & 1];
        names.push_back(std::move(name));
    }
    return names;
}

} // namespace CollidingNames
