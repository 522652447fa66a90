#pragma once
// Player names crafted to share one 32-bit FNV-1a hash, as a hostile player
// list would bring them: 2^stages names of 4 x stages units, each a choice
// of one of two blocks of four units at every stage. The two blocks of a
// stage leave the same hash from the hash the stages before it leave (a
// birthday search over blocks of capital letters and digits), so every
// choice ends on the same hash. The names are their own letter-case keys,
// and the same on every run.
#include "engine/util/Fnv1a.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace CollidingNames {

inline constexpr wchar_t kUnits[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
inline constexpr uint32_t kUnitCount = 36;

// The hash of a name's units, two bytes a unit, lowest first.
inline uint32_t Hash(const std::wstring& name, uint32_t start = Jorl::Fnv1a32::kOffset)
{
    Jorl::Fnv1a32 hash(start);
    for (wchar_t c : name)
        hash.AddUnit(uint16_t(c));
    return hash.Value();
}

inline std::wstring Block(uint32_t index)
{
    std::wstring block(4, L' ');
    for (wchar_t& c : block) {
        c = kUnits[index % kUnitCount];
        index /= kUnitCount;
    }
    return block;
}

// Two blocks of four units that leave the same hash from `start`.
inline std::pair<std::wstring, std::wstring> CollidingBlocks(uint32_t start)
{
    std::unordered_map<uint32_t, uint32_t> seen;
    seen.reserve(1 << 18);
    for (uint32_t index = 0;; ++index) {
        const std::wstring block = Block(index);
        const auto [it, fresh] = seen.emplace(Hash(block, start), index);
        if (!fresh)
            return {Block(it->second), block};
    }
}

// The first `count` (at most 2^stages) names of one hash.
inline std::vector<std::wstring> Make(int stages, size_t count)
{
    std::vector<std::pair<std::wstring, std::wstring>> blocks;
    uint32_t state = Jorl::Fnv1a32::kOffset;
    for (int s = 0; s < stages; ++s) {
        blocks.push_back(CollidingBlocks(state));
        state = Hash(blocks.back().first, state);
    }
    std::vector<std::wstring> names;
    for (size_t n = 0; n < count && n >> stages == 0; ++n) {
        std::wstring name;
        for (int s = 0; s < stages; ++s)
            name += (n >> s & 1) ? blocks[size_t(s)].second : blocks[size_t(s)].first;
        names.push_back(std::move(name));
    }
    return names;
}

} // namespace CollidingNames
