#pragma once
// Argb8888Layout::Over (PixelFormats.h) for eight pixels at once with AVX2,
// for the vector rows of the rasteriser and of the software blits. Each
// channel's quotient is that of a numerator n below 2^16 (the source term
// and the destination's share add up to at most 255 x 256) by a divisor k
// of 1 to 256, taken as (n + 1/2) times the single-precision 1 / k: that
// product is within 2^-7 / k of (n + 1/2) / k, which lies at least 1 / 2k
// above n / k's integer part and as far below the next integer, so
// truncating it gives the integer quotient. One division serves the three
// channels.
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace Jorl {

// The source channels xr, xg, xb (each its term's high byte: the term is
// x << 24, << 16, << 8) laid over D with weight sa, D's alpha taken into
// account; a pixel of nothing under nothing (divisor 0) stays.
__attribute__((target("avx2"), always_inline)) inline __m256i OverArgb8888Avx2(__m256i D, __m256i xr, __m256i xg,
                                                                               __m256i xb, __m256i sa)
{
    const __m256i byte = _mm256_set1_epi32(0xFF), whole = _mm256_set1_epi32(256);
    const __m256i da = _mm256_srli_epi32(D, 24);
    const __m256i rest = _mm256_sub_epi32(whole, sa);
    const __m256i k =
        _mm256_sub_epi32(whole, _mm256_srli_epi32(_mm256_mullo_epi32(rest, _mm256_sub_epi32(whole, da)), 8));
    const __m256 inverse = _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_cvtepi32_ps(k));
    const __m256 half = _mm256_set1_ps(0.5f);
    // Over opaque pixels (the usual case) every divisor is 256: a shift.
    const bool shift = _mm256_movemask_epi8(_mm256_cmpeq_epi32(k, whole)) == -1;
    auto channel = [&](int place, __m256i x) __attribute__((target("avx2"), always_inline)) {
        const __m256i d = _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(D, place), byte), da), 8);
        const __m256i n = _mm256_add_epi32(_mm256_mullo_epi32(rest, d), _mm256_slli_epi32(x, 8));
        const __m256i q = shift ? _mm256_srli_epi32(n, 8)
                                : _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_add_ps(_mm256_cvtepi32_ps(n), half), inverse));
        return _mm256_slli_epi32(_mm256_and_si256(q, byte), place);
    };
    const __m256i out = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(_mm256_sub_epi32(k, _mm256_set1_epi32(1)), 24),
                                                        channel(16, xr)),
                                        _mm256_or_si256(channel(8, xg), channel(0, xb)));
    return _mm256_blendv_epi8(out, D, _mm256_cmpeq_epi32(k, _mm256_setzero_si256()));
}

} // namespace Jorl
#endif
