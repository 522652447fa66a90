#pragma once
#include <cstdint>

namespace Jorl {

// MT19937 with 31-bit output (the reference's 32-bit output with the top bit
// cleared), so recorded seeds replay the same draws.
class MersenneTwister {
public:
    MersenneTwister() { Seed(4357); }
    explicit MersenneTwister(uint32_t seed) { Seed(seed); }

    void Seed(uint32_t seed);
    uint32_t Next();
    uint32_t NextInt(uint32_t range) { return Next() % range; }
    float NextFloat(float scale) { return float(double(Next()) / 2147483647.0 * scale); }

private:
    void Regenerate();

    uint32_t mState[624];
    int mIndex = 624;
};

// The process-wide generator behind the shortcuts below.
MersenneTwister& GlobalRandom();
// A range of 0 or less gives 0.
int RandomInt(int range);
float RandomFloat(float scale);
void SeedRandom(int seed);

} // namespace Jorl
