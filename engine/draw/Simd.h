#pragma once
// Which SIMD level the fast loops use: the best the processor has (AVX2 = 2,
// SSE2 = 1, none = 0), or a lower one that the tests ask for so that every
// level is held to the plain loops.
namespace Jorl::Draw {

int SimdLevel();
void SetSimdLevel(int level);

} // namespace Jorl::Draw
