#pragma once
// The alpha of many colours in a few vector operations: with each alpha
// byte less one (wrapping), alpha 0 becomes 255 and the partial ones
// (1 to 254) fall below 254, so the running byte-wise maximum and minimum
// tell whether some colour was transparent and whether some was partial,
// with no branch per colour. The alpha scan of memory images and the
// uploads that scan as they copy share these.
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace Jorl {

struct AlphaSpread128 {
    __m128i lo = _mm_set1_epi8(-1);
    __m128i hi = _mm_setzero_si128();

    void Add(__m128i colours)
    {
        const __m128i less = _mm_add_epi8(colours, _mm_set1_epi8(-1));
        lo = _mm_min_epu8(lo, less);
        hi = _mm_max_epu8(hi, less);
    }
    void Merge(const AlphaSpread128& other)
    {
        lo = _mm_min_epu8(lo, other.lo);
        hi = _mm_max_epu8(hi, other.hi);
    }
    // Sets the flags found; leaves each alone otherwise.
    void Flags(bool& transparent, bool& partial) const
    {
        const __m128i alphaBytes = _mm_set1_epi32(int(0xFF000000u));
        const __m128i zeroAlpha = _mm_and_si128(_mm_cmpeq_epi8(hi, _mm_set1_epi8(-1)), alphaBytes);
        const __m128i partAlpha =
            _mm_and_si128(_mm_cmpeq_epi8(_mm_min_epu8(lo, _mm_set1_epi8(char(253))), lo), alphaBytes);
        transparent = transparent || _mm_movemask_epi8(zeroAlpha) != 0;
        partial = partial || _mm_movemask_epi8(partAlpha) != 0;
    }
};

struct AlphaSpread256 {
    __m256i lo, hi;

    __attribute__((target("avx2"))) AlphaSpread256() : lo(_mm256_set1_epi8(-1)), hi(_mm256_setzero_si256()) {}
    __attribute__((target("avx2"))) void Add(__m256i colours)
    {
        const __m256i less = _mm256_add_epi8(colours, _mm256_set1_epi8(-1));
        lo = _mm256_min_epu8(lo, less);
        hi = _mm256_max_epu8(hi, less);
    }
    __attribute__((target("avx2"))) void Merge(const AlphaSpread256& other)
    {
        lo = _mm256_min_epu8(lo, other.lo);
        hi = _mm256_max_epu8(hi, other.hi);
    }
    __attribute__((target("avx2"))) void Flags(bool& transparent, bool& partial) const
    {
        const __m256i alphaBytes = _mm256_set1_epi32(int(0xFF000000u));
        const __m256i zeroAlpha = _mm256_and_si256(_mm256_cmpeq_epi8(hi, _mm256_set1_epi8(-1)), alphaBytes);
        const __m256i partAlpha =
            _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(lo, _mm256_set1_epi8(char(253))), lo), alphaBytes);
        transparent = transparent || _mm256_movemask_epi8(zeroAlpha) != 0;
        partial = partial || _mm256_movemask_epi8(partAlpha) != 0;
    }
};

// Four 64-byte vectors a step, folded into one minimum and one maximum
// before they meet the running ones: fewer instructions per byte for a
// copy that scans on the way, which then runs close to a plain copy.
struct AlphaSpread512 {
    __m512i lo, hi;

    __attribute__((target("avx512f,avx512bw"))) AlphaSpread512()
        : lo(_mm512_set1_epi8(-1)), hi(_mm512_setzero_si512())
    {
    }
    __attribute__((target("avx512f,avx512bw"))) void AddFour(__m512i a, __m512i b, __m512i c, __m512i d)
    {
        const __m512i one = _mm512_set1_epi8(-1);
        a = _mm512_add_epi8(a, one);
        b = _mm512_add_epi8(b, one);
        c = _mm512_add_epi8(c, one);
        d = _mm512_add_epi8(d, one);
        lo = _mm512_min_epu8(lo, _mm512_min_epu8(_mm512_min_epu8(a, b), _mm512_min_epu8(c, d)));
        hi = _mm512_max_epu8(hi, _mm512_max_epu8(_mm512_max_epu8(a, b), _mm512_max_epu8(c, d)));
    }
    __attribute__((target("avx512f,avx512bw"))) void Flags(bool& transparent, bool& partial) const
    {
        const uint64_t alphaBytes = 0x8888888888888888ull;
        transparent = transparent || (_mm512_cmpeq_epi8_mask(hi, _mm512_set1_epi8(-1)) & alphaBytes) != 0;
        partial = partial ||
                  (_mm512_cmpeq_epi8_mask(_mm512_min_epu8(lo, _mm512_set1_epi8(char(253))), lo) & alphaBytes) != 0;
    }
};

} // namespace Jorl
#endif

namespace Jorl {

// One colour at a time, for the tails the vectors leave.
inline void AddAlphaOf(uint32_t colour, bool& transparent, bool& partial)
{
    if (colour < 0x01000000u)
        transparent = true;
    else if (colour < 0xFF000000u)
        partial = true;
}

} // namespace Jorl
