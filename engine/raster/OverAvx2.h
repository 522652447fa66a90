#pragma once
// Argb8888Layout::Over (PixelFormats.h) for eight pixels at once with AVX2,
// for the vector rows of the rasteriser and of the software blits. Each
// channel's quotient is that of a numerator n below 2^16 (the source term
// and the destination's share add up to at most 255 x 256) by a divisor k
// of 1 to 256. Over opaque pixels k is 256 (a shift); over pixels that
// earlier translucent layers left at alpha 254 it is 255, whose quotient
// is the high half of n x 0x8081 shifted by 7 (exact for every n below
// 2^16). Any other divisor is taken as (n + 1/2) times the
// single-precision 1 / k: that product is within 2^-7 / k of (n + 1/2) / k,
// which lies at least 1 / 2k above n / k's integer part and as far below
// the next integer, so truncating it gives the integer quotient. One
// division serves the three channels.
//
// Every product of the formulas has factors of at most 256 and fits 16
// bits, or 17 for the divisor's: they are taken as 16-bit multiplies.
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace Jorl {

#define JORL_OVER_AVX2 __attribute__((target("avx2"), always_inline))

// The product of two 32-bit lanes each below 2^15: one 16-bit multiply and
// add, the high halves being zero.
JORL_OVER_AVX2 inline __m256i MulBelow15Avx2(__m256i a, __m256i b)
{
    return _mm256_madd_epi16(a, b);
}

// The divisor k = 256 - (256 - sa)(256 - da) / 256 of each lane.
JORL_OVER_AVX2 inline __m256i OverDivisorAvx2(__m256i da, __m256i sa)
{
    const __m256i whole = _mm256_set1_epi32(256);
    return _mm256_sub_epi32(
        whole, _mm256_srli_epi32(MulBelow15Avx2(_mm256_sub_epi32(whole, sa), _mm256_sub_epi32(whole, da)), 8));
}

// The source channels xr, xg, xb (each its term's high byte: the term is
// x << 24, << 16, << 8) laid over D with weight sa, D's alpha taken into
// account; a pixel of nothing under nothing (divisor 0) stays.
JORL_OVER_AVX2 inline __m256i OverArgb8888Avx2(__m256i D, __m256i xr, __m256i xg, __m256i xb, __m256i sa)
{
    const __m256i byte = _mm256_set1_epi32(0xFF), whole = _mm256_set1_epi32(256);
    const __m256i da = _mm256_srli_epi32(D, 24);
    const __m256i rest = _mm256_sub_epi32(whole, sa);
    const __m256i k = OverDivisorAvx2(da, sa);
    auto numerator = [&](int place, __m256i x) JORL_OVER_AVX2 {
        const __m256i d = _mm256_srli_epi32(MulBelow15Avx2(_mm256_and_si256(_mm256_srli_epi32(D, place), byte), da), 8);
        return _mm256_add_epi32(MulBelow15Avx2(rest, d), _mm256_slli_epi32(x, 8));
    };
    const __m256i nr = numerator(16, xr), ng = numerator(8, xg), nb = numerator(0, xb);
    __m256i qr, qg, qb;
    // Over opaque pixels (the usual case) every divisor is 256: a shift.
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(k, whole)) == -1) {
        qr = _mm256_srli_epi32(nr, 8), qg = _mm256_srli_epi32(ng, 8), qb = _mm256_srli_epi32(nb, 8);
    } else {
        const __m256 inverse = _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_cvtepi32_ps(k));
        const __m256 half = _mm256_set1_ps(0.5f);
        auto quotient = [&](__m256i n) JORL_OVER_AVX2 {
            return _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_add_ps(_mm256_cvtepi32_ps(n), half), inverse));
        };
        qr = quotient(nr), qg = quotient(ng), qb = quotient(nb);
    }
    const __m256i out = _mm256_or_si256(
        _mm256_or_si256(_mm256_slli_epi32(_mm256_sub_epi32(k, _mm256_set1_epi32(1)), 24),
                        _mm256_slli_epi32(_mm256_and_si256(qr, byte), 16)),
        _mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(qg, byte), 8), _mm256_and_si256(qb, byte)));
    return _mm256_blendv_epi8(out, D, _mm256_cmpeq_epi32(k, _mm256_setzero_si256()));
}

// Each lane's low half copied into its high half. A function, not a
// lambda: a lambda's plain-function form would not carry the AVX2 target,
// and GCC warns that its vectors pass differently.
JORL_OVER_AVX2 inline __m256i BothHalvesAvx2(__m256i x)
{
    return _mm256_or_si256(x, _mm256_slli_epi32(x, 16));
}

// The same over with the source a colour word c whose channels are not yet
// weighted (Argb8888Layout::BlendStraight): red and blue are worked on
// together in the two 16-bit halves of each lane, green beside them; only
// the quotients by divisors other than 255 and 256 are taken lane by lane.
JORL_OVER_AVX2 inline __m256i OverStraightArgb8888Avx2(__m256i D, __m256i c, __m256i sa)
{
    const __m256i redBlue = _mm256_set1_epi32(0x00FF00FF), byte = _mm256_set1_epi32(0xFF);
    const __m256i whole = _mm256_set1_epi32(256);
    // Each lane's weight in both its halves.
    const __m256i sa2 = BothHalvesAvx2(sa);
    // The source terms' high bytes: (channel x sa) >> 8.
    const __m256i xRB = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(c, redBlue), sa2), 8);
    const __m256i xG = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(c, 8), byte), sa), 8);
    const __m256i rest2 = BothHalvesAvx2(_mm256_sub_epi32(whole, sa));
    // Over opaque pixels (a frame's own, the usual case) the divisor is 256,
    // or 255 where sa is 0, whose quotient is the same; the alpha stays 255,
    // or becomes 254 where sa is 0.
    const __m256i topByte = _mm256_set1_epi32(int(0xFF000000u));
    if (_mm256_testc_si256(D, topByte)) {
        const __m256i opaque = _mm256_set1_epi16(255);
        const __m256i dRB = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(D, redBlue), opaque), 8);
        const __m256i dG = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(D, 8), byte), opaque), 8);
        const __m256i qRB = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(rest2, dRB), _mm256_slli_epi16(xRB, 8)), 8);
        const __m256i qG = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(rest2, dG), _mm256_slli_epi16(xG, 8)), 8);
        const __m256i alpha = _mm256_sub_epi32(
            topByte, _mm256_and_si256(_mm256_cmpeq_epi32(sa, _mm256_setzero_si256()), _mm256_set1_epi32(0x01000000)));
        return _mm256_or_si256(_mm256_or_si256(alpha, _mm256_and_si256(qRB, redBlue)),
                               _mm256_slli_epi32(_mm256_and_si256(qG, byte), 8));
    }
    const __m256i da = _mm256_srli_epi32(D, 24);
    const __m256i k = OverDivisorAvx2(da, sa);
    // The destination's share: (channel x da) >> 8 times 256 - sa, which is
    // at most 256 x 254; the numerator stays below 2^16.
    const __m256i da2 = BothHalvesAvx2(da);
    const __m256i dRB = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(D, redBlue), da2), 8);
    const __m256i dG = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(D, 8), byte), da), 8);
    const __m256i nRB = _mm256_add_epi16(_mm256_mullo_epi16(rest2, dRB), _mm256_slli_epi16(xRB, 8));
    const __m256i nG = _mm256_add_epi16(_mm256_mullo_epi16(rest2, dG), _mm256_slli_epi16(xG, 8));
    const __m256i alpha = _mm256_slli_epi32(_mm256_sub_epi32(k, _mm256_set1_epi32(1)), 24);
    const __m256i at256 = _mm256_cmpeq_epi32(k, whole);
    const __m256i at255 = _mm256_cmpeq_epi32(k, _mm256_set1_epi32(255));
    if (_mm256_movemask_epi8(_mm256_or_si256(at256, at255)) == -1) {
        auto quotient = [&](__m256i n) JORL_OVER_AVX2 {
            const __m256i by255 = _mm256_srli_epi16(_mm256_mulhi_epu16(n, _mm256_set1_epi16(int16_t(0x8081))), 7);
            return _mm256_blendv_epi8(by255, _mm256_srli_epi16(n, 8), at256);
        };
        const __m256i qRB = _mm256_and_si256(quotient(nRB), redBlue);
        const __m256i qG = _mm256_and_si256(quotient(nG), byte);
        return _mm256_or_si256(_mm256_or_si256(alpha, qRB), _mm256_slli_epi32(qG, 8));
    }
    const __m256 inverse = _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_cvtepi32_ps(k));
    const __m256 half = _mm256_set1_ps(0.5f);
    auto quotient = [&](__m256i n) JORL_OVER_AVX2 {
        const __m256i q = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_add_ps(_mm256_cvtepi32_ps(n), half), inverse));
        return _mm256_and_si256(q, byte);
    };
    const __m256i mask16 = _mm256_set1_epi32(0xFFFF);
    const __m256i out = _mm256_or_si256(
        _mm256_or_si256(alpha, _mm256_slli_epi32(quotient(_mm256_srli_epi32(nRB, 16)), 16)),
        _mm256_or_si256(_mm256_slli_epi32(quotient(_mm256_and_si256(nG, mask16)), 8),
                        quotient(_mm256_and_si256(nRB, mask16))));
    // Nothing over nothing (divisor 0) leaves the pixel.
    return _mm256_blendv_epi8(out, D, _mm256_cmpeq_epi32(k, _mm256_setzero_si256()));
}

#undef JORL_OVER_AVX2

} // namespace Jorl
#endif
