/*
 * Keeps 624 words of state, refills them all at once in Regenerate when Next has used every word,
 * and tempers each word as it is handed out; the free functions share one generator made on first
 * use.
 */
#include "engine/util/MersenneTwister.h"

namespace Jorl {

void MersenneTwister::Seed(uint32_t seed)
{
    // A seed of 0 becomes the default 4357, so SeedRandom(0) gives the same draws as a fresh
    // generator.
    mState[0] = seed == 0 ? 4357u : seed;
    for (uint32_t i = 1; i < 624; ++i)
        mState[i] = 1812433253u * (mState[i - 1] ^ (mState[i - 1] >> 30)) + i;
    mIndex = 624;
}

void MersenneTwister::Regenerate()
{
    constexpr uint32_t kUpper = 0x80000000u, kLower = 0x7FFFFFFFu, kMatrix = 0x9908B0DFu;
    for (int i = 0; i < 624; ++i) {
        uint32_t y = (mState[i] & kUpper) | (mState[(i + 1) % 624] & kLower);
        mState[i] = mState[(i + 397) % 624] ^ (y >> 1) ^ ((y & 1) ? kMatrix : 0u);
    }
    mIndex = 0;
}

uint32_t MersenneTwister::Next()
{
    if (mIndex >= 624)
        Regenerate();
    uint32_t y = mState[mIndex++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y & 0x7FFFFFFFu;
}

MersenneTwister& GlobalRandom()
{
    static MersenneTwister generator;
    return generator;
}

int RandomInt(int range)
{
    if (range <= 0)
        return 0;
    return int(GlobalRandom().NextInt(uint32_t(range)));
}

// Next tops out at 2147483647, the divisor in NextFloat, so scale itself can be drawn.
float RandomFloat(float scale) { return GlobalRandom().NextFloat(scale); }

void SeedRandom(int seed) { GlobalRandom().Seed(uint32_t(seed)); }

} // namespace Jorl
