#pragma once
// FNV-1a: a short, stable fingerprint of bytes, the same on every run and
// build (frame hashes, file fingerprints, seeds from names). Not for
// anything an attacker chooses. Header-only, so that the platform layer
// below this folder can use it without linking it.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Jorl {

template <typename Word, Word Offset, Word Prime>
class BasicFnv1a {
public:
    static constexpr Word kOffset = Offset;

    constexpr explicit BasicFnv1a(Word start = Offset) : mValue(start) {}

    constexpr BasicFnv1a& Add(uint8_t byte)
    {
        mValue = (mValue ^ byte) * Prime;
        return *this;
    }
    BasicFnv1a& Add(const void* data, size_t size)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i)
            Add(p[i]);
        return *this;
    }
    constexpr BasicFnv1a& Add(std::string_view text)
    {
        for (char c : text)
            Add(uint8_t(c));
        return *this;
    }
    // A UTF-16 unit's two bytes, lowest first.
    constexpr BasicFnv1a& AddUnit(uint16_t unit) { return Add(uint8_t(unit)).Add(uint8_t(unit >> 8)); }
    // A pixel's four bytes, lowest first, whatever the host's byte order.
    constexpr BasicFnv1a& AddWord(uint32_t word)
    {
        for (int shift = 0; shift < 32; shift += 8)
            Add(uint8_t(word >> shift));
        return *this;
    }
    constexpr BasicFnv1a& AddWords(const uint32_t* words, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            AddWord(words[i]);
        return *this;
    }

    constexpr Word Value() const { return mValue; }

private:
    Word mValue;
};

using Fnv1a32 = BasicFnv1a<uint32_t, 2166136261u, 16777619u>;
using Fnv1a64 = BasicFnv1a<uint64_t, 14695981039346656037ull, 1099511628211ull>;

} // namespace Jorl
