// The row forms of the hot fill and blit formulas: AVX2 for eight pixels at a time
// when the processor has it, SSE2 for four, the per-pixel formula for the
// rest of a row. Channel products are taken in 16-bit lanes, where a
// channel times a weight of at most 256 fits exactly, so every lane gives
// what the 32-bit word formula gives.
#include "engine/draw/RowKernels.h"
#include "engine/draw/RectAvx2.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "engine/draw/Fill.h"
#include "engine/draw/Simd.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define JORL_DRAW_X86 1
#endif

namespace Jorl::Draw {

namespace {

int DetectSimdLevel()
{
#ifdef JORL_DRAW_X86
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return 2;
    return 1;
#else
    return 0;
#endif
}

std::atomic<int>& CurrentLevel()
{
    static std::atomic<int> level{DetectSimdLevel()};
    return level;
}

} // namespace

int SimdLevel()
{
    return CurrentLevel().load(std::memory_order_relaxed);
}

void SetSimdLevel(int level)
{
    const int best = DetectSimdLevel();
    CurrentLevel().store(level < 0 ? 0 : (level > best ? best : level), std::memory_order_relaxed);
}

namespace detail {

#ifdef JORL_DRAW_X86

namespace {

// Each pixel's 32-bit weight w repeated in the four 16-bit lanes of its
// channels, for the pixels of the low and high halves of an unpack.
inline void SpreadWeights(__m128i w, __m128i& low, __m128i& high)
{
    const __m128i both = _mm_or_si128(w, _mm_slli_epi32(w, 16));
    low = _mm_unpacklo_epi32(both, both);
    high = _mm_unpackhi_epi32(both, both);
}

inline __m128i BlendWhite32x4(__m128i d, __m128i s)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i keep = _mm_sub_epi32(_mm_set1_epi32(256), _mm_srli_epi32(s, 24));
    __m128i kl, kh;
    SpreadWeights(keep, kl, kh);
    const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), kl), 8);
    const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), kh), 8);
    const __m128i kept = _mm_and_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(0x00FFFFFF));
    return _mm_add_epi32(kept, s);
}

__attribute__((target("avx2"))) inline void SpreadWeights256(__m256i w, __m256i& low, __m256i& high)
{
    const __m256i both = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
    low = _mm256_unpacklo_epi32(both, both);
    high = _mm256_unpackhi_epi32(both, both);
}

__attribute__((target("avx2"))) int BlendWhite32ByKindAvx2(uint32_t* dst, const uint32_t* src, int n)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i mask = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i full = _mm256_set1_epi32(256);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i kl, kh;
        SpreadWeights256(_mm256_sub_epi32(full, _mm256_srli_epi32(s, 24)), kl, kh);
        const __m256i lo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), kl), 8);
        const __m256i hi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), kh), 8);
        const __m256i kept = _mm256_and_si256(_mm256_packus_epi16(lo, hi), mask);
        // Alpha 0 leaves the pixel as it was.
        const __m256i out = _mm256_blendv_epi8(_mm256_add_epi32(kept, s), d,
                                               _mm256_cmpeq_epi32(_mm256_srli_epi32(s, 24), zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
    }
    return i;
}

__attribute__((target("avx2"))) int KeepAndAdd32Avx2(uint32_t* dst, int n, uint32_t keep, uint32_t add)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i k = _mm256_set1_epi64x(int64_t(0x0000000100010001ull * keep)); // alpha lane 0
    const __m256i a = _mm256_set1_epi32(int(add));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i lo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), k), 8);
        const __m256i hi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), k), 8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_add_epi32(_mm256_packus_epi16(lo, hi), a));
    }
    return i;
}

// CompositeOver (Fill.h) of eight pixels of any alpha. Its two divisions
// have numerators below 2^16 ((255 - da) t and 255 t) and divisors of 1 to
// 255: (n + 1/2) times the single-precision 1 / k truncates to the integer
// quotient (engine/raster/OverAvx2.h says why). Every channel's sum of
// products is at most 255 x 256: 16-bit lanes, red and blue together.
__attribute__((target("avx2"), always_inline)) inline __m256i CompositeOverAny32Avx2(__m256i d, uint32_t color,
                                                                                      uint32_t t)
{
    const __m256i byte = _mm256_set1_epi32(0xFF), redBlue = _mm256_set1_epi32(0xFF00FF);
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256i da = _mm256_srli_epi32(d, 24);
    const __m256i cover = _mm256_mullo_epi16(_mm256_sub_epi32(byte, da), _mm256_set1_epi32(int(t)));
    const __m256i na = _mm256_add_epi32(
        da, _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_add_ps(_mm256_cvtepi32_ps(cover), half), _mm256_set1_ps(1.0f / 255.0f))));
    const __m256 inverse = _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_cvtepi32_ps(na));
    const __m256i w = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_set1_ps(float(t * 255) + 0.5f), inverse));
    const __m256i w2 = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
    const __m256i keep2 = _mm256_sub_epi16(_mm256_set1_epi16(256), w2);
    const __m256i cRB = _mm256_set1_epi32(int(color & 0xFF00FFu)), cG = _mm256_set1_epi32(int((color >> 8) & 0xFFu));
    const __m256i rb = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(d, redBlue), keep2), _mm256_mullo_epi16(cRB, w2)), 8);
    const __m256i g = _mm256_and_si256(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(d, 8), byte), keep2),
                         _mm256_mullo_epi16(cG, w2)),
        _mm256_set1_epi32(0xFF00));
    return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(na, 24), _mm256_and_si256(rb, redBlue)), g);
}

// Over an opaque pixel the composite keeps alpha 255 and weighs each channel
// by t and 256 - t; a block with any other alpha takes the whole formula.
__attribute__((target("avx2"))) int CompositeOverOpaque32Avx2(uint32_t* dst, int n, uint32_t color, uint32_t t)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i keep = _mm256_set1_epi16(short(256 - t));
    const __m256i c = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(color)), zero);
    const __m256i add = _mm256_mullo_epi16(c, _mm256_set1_epi16(short(t)));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(d, alpha), alpha)) != -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), CompositeOverAny32Avx2(d, color, t));
            continue;
        }
        const __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), keep), add), 8);
        const __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), keep), add), 8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_or_si256(_mm256_packus_epi16(lo, hi), alpha));
    }
    return i;
}

__attribute__((target("avx2"))) int SaturatingAdd32RowAvx2(uint32_t* dst, const uint32_t* add, int n)
{
    const __m256i mask = _mm256_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i a = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(add + i)), mask);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_and_si256(_mm256_adds_epu8(d, a), mask));
    }
    return i;
}

// WeightedByAlpha32 of eight pixels: each channel c weighted as c x a >> 8,
// which is the high half of (c << 8) x a; the alpha's term is 0.
__attribute__((target("avx2"), always_inline)) inline __m256i WeightedByAlphaAvx2(__m256i s)
{
    const __m256i green = _mm256_set1_epi32(0x0000FF00);
    // Each pixel's alpha byte into both of its 16-bit lanes.
    const __m256i spread = _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, 3, -1, 3, -1, 7,
                                            -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
    const __m256i a = _mm256_shuffle_epi8(s, spread);
    const __m256i even = _mm256_mulhi_epu16(_mm256_slli_epi16(s, 8), a);    // blue, red
    const __m256i odd = _mm256_mulhi_epu16(_mm256_and_si256(s, green), a); // green; the alpha's term 0
    return _mm256_or_si256(even, _mm256_slli_epi16(odd, 8));
}

__attribute__((target("avx2"))) int AddWeighted32RowAvx2(uint32_t* dst, const uint32_t* src, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_adds_epu8(d, WeightedByAlphaAvx2(s)));
    }
    return i;
}

__attribute__((target("avx2"))) size_t WeighByAlpha32Avx2(uint32_t* out, const uint32_t* src, size_t n)
{
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            WeightedByAlphaAvx2(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i))));
    return i;
}

__attribute__((target("avx2"))) int SaturatingAdd32Avx2(uint32_t* dst, int n, uint32_t add)
{
    const __m256i a = _mm256_set1_epi32(int(add & 0x00FFFFFF));
    const __m256i mask = _mm256_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_and_si256(_mm256_adds_epu8(d, a), mask));
    }
    return i;
}

// Rising indices eight at a time: when eight indices lie within 8, 16 or
// 24 words of the first, those words are loaded at once and put in place
// by permutations (the processor's own gather is slower here).
// Every offset from 0 to bound - 1, compared unsigned.
__attribute__((target("avx2"))) inline bool Below(__m256i offsets, int bound)
{
    return _mm256_movemask_epi8(_mm256_cmpgt_epi32(_mm256_xor_si256(offsets, _mm256_set1_epi32(INT32_MIN)),
                                                   _mm256_set1_epi32(INT32_MIN + bound - 1))) == 0;
}

__attribute__((target("avx2"))) int GatherAvx2(uint32_t* out, const uint32_t* words, const int* index, int n,
                                               int limit)
{
    const auto load = [words](int at) { return reinterpret_cast<const __m256i*>(words + at); };
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const int first = index[i];
        const __m256i offsets =
            _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + i)), _mm256_set1_epi32(first));
        __m256i gathered;
        if (first >= 0 && first <= limit - 8 && Below(offsets, 8)) {
            gathered = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(load(first)), offsets);
        } else if (first >= 0 && first <= limit - 24 && Below(offsets, 24)) {
            // Each word from the window its offset falls in.
            const __m256i w0 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(load(first)), offsets);
            const __m256i w1 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(load(first + 8)), offsets);
            const __m256i w2 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(load(first + 16)), offsets);
            const __m256i inSecond = _mm256_cmpgt_epi32(offsets, _mm256_set1_epi32(7));
            const __m256i inThird = _mm256_cmpgt_epi32(offsets, _mm256_set1_epi32(15));
            gathered = _mm256_blendv_epi8(_mm256_blendv_epi8(w0, w1, inSecond), w2, inThird);
        } else {
            for (int k = i; k < i + 8; ++k)
                out[k] = words[index[k]];
            continue;
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), gathered);
    }
    return i;
}

// WhiteMix::Channels for eight pixels at weights w (0 to 255, one a 32-bit
// lane): per channel d x (256 - w) + p x w in 16-bit lanes, where both
// products fit, blue and red in the even bytes' lanes, green (and alpha)
// in the odd ones'. Red and green are shifted once, blue term by term, as
// the word formula does. The alpha byte is cleared. Weight 0 gives d.
__attribute__((target("avx2"), always_inline)) inline __m256i MixWhiteAvx2(__m256i d, __m256i s, __m256i w)
{
    const __m256i even = _mm256_set1_epi32(0x00FF00FF);
    const __m256i w2 = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
    const __m256i k2 = _mm256_sub_epi16(_mm256_set1_epi16(256), w2);
    // Blue's terms lose their low bytes before the sum (the even pair's low lane).
    const __m256i cut = _mm256_set1_epi32(int(0xFFFFFF00u));
    const __m256i blueRed =
        _mm256_srli_epi16(_mm256_add_epi16(_mm256_and_si256(_mm256_mullo_epi16(_mm256_and_si256(d, even), k2), cut),
                                           _mm256_and_si256(_mm256_mullo_epi16(_mm256_and_si256(s, even), w2), cut)),
                          8);
    const __m256i green = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(d, 8), k2),
                                           _mm256_mullo_epi16(_mm256_srli_epi16(s, 8), w2));
    return _mm256_or_si256(blueRed, _mm256_and_si256(green, _mm256_set1_epi32(0x0000FF00)));
}

// MixWhiteAvx2 at weight 255 (the pixel opaque, or the ground clear) in
// bytes: red and green are (d + 255 p) >> 8, which is p less one where
// d < p; blue is d >> 8 plus 255 p >> 8, which is p less one unless 0. The
// alpha byte is cleared.
__attribute__((target("avx2"), always_inline)) inline __m256i MixWhiteWhole(__m256i d, __m256i s)
{
    const __m256i below = _mm256_xor_si256(_mm256_cmpeq_epi8(_mm256_max_epu8(d, s), d), _mm256_set1_epi8(-1));
    const __m256i redGreen = _mm256_add_epi8(s, below); // adding 0xFF takes one away
    const __m256i blue = _mm256_subs_epu8(s, _mm256_set1_epi32(1));
    return _mm256_and_si256(_mm256_blendv_epi8(redGreen, blue, _mm256_set1_epi32(0xFF)), _mm256_set1_epi32(0x00FFFFFF));
}

// `bits` in the lanes a masked step reads, for tests of the ground: lanes
// past the row read as 0, which would make an opaque ground's end look
// mixed and take the quotients there.
__attribute__((target("avx2"), always_inline)) inline __m256i LiveLanes(__m256i bits)
{
    return bits;
}
__attribute__((target("avx2"), always_inline)) inline __m256i LiveLanes(__m256i bits, __m256i mask)
{
    return _mm256_and_si256(bits, mask);
}

// Composite<Quotients<false>> with WhiteMix. The new alpha A and the weight
// a x 255 / A need no quotient where A is 255 (the ground opaque, or the
// pixel) or A is a (the ground clear): weight a, or 255. Elsewhere the
// weight is CompositeWeight's single-precision quotient, the same
// operations on eight lanes.
__attribute__((target("avx2"))) void CompositeWhiteRectAvx2(uint32_t* dst, ptrdiff_t pitch, const uint32_t* src,
                                                            ptrdiff_t stride, int w, int h)
{
    const __m256i zero = _mm256_setzero_si256(), byte = _mm256_set1_epi32(255), one = _mm256_set1_epi32(1);
    const __m256i by255 = _mm256_set1_epi32(0x8081), alpha = _mm256_set1_epi32(int(0xFF000000u));
    auto step = [&](const uint32_t* at, __m256i s, __m256i& out, auto... mask) __attribute__((target("avx2"), always_inline)) {
        if (_mm256_testz_si256(s, alpha))
            return false; // nothing to lay
        const __m256i d = LoadRow(at, mask...);
        // Opaque pixels (a picture's inside) give alpha 255 at weight 255 over any ground.
        if (_mm256_testc_si256(s, alpha)) {
            out = _mm256_or_si256(MixWhiteWhole(d, s), alpha);
            return true;
        }
        const __m256i a = _mm256_srli_epi32(s, 24);
        // Over an opaque ground the new alpha is 255, the weight a.
        if (_mm256_testc_si256(d, LiveLanes(alpha, mask...))) {
            out = _mm256_or_si256(MixWhiteAvx2(d, s, a), alpha);
            return true;
        }
        // Over a clear ground (a picture being made) the new alpha is a, the weight 255.
        if (_mm256_testz_si256(d, alpha)) {
            out = _mm256_blendv_epi8(_mm256_or_si256(MixWhiteWhole(d, s), _mm256_and_si256(s, alpha)), d,
                                     _mm256_cmpeq_epi32(a, zero));
            return true;
        }
        const __m256i da = _mm256_srli_epi32(d, 24);
        // (255 - da) x a is below 2^16: the 16-bit multiply gives it whole
        // in 32-bit lanes, and its quotient by 255 is the high half of its
        // product with 0x8081, shifted by 7.
        const __m256i x = _mm256_mullo_epi16(_mm256_sub_epi32(byte, da), a);
        const __m256i A = _mm256_add_epi32(_mm256_srli_epi32(_mm256_mulhi_epu16(x, by255), 7), da);
        // Exact for every 1 <= a <= A <= 255 (CompositeWeight), so also
        // where A is 255; clear pixels get 0 (over A, or 1 where A is 0).
        const __m256i weight = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(_mm256_mullo_epi16(a, byte)),
                                                                 _mm256_cvtepi32_ps(_mm256_max_epi32(A, one))));
        out = _mm256_or_si256(MixWhiteAvx2(d, s, weight), _mm256_slli_epi32(A, 24)); // a = 0: weight 0, A = da
        return true;
    };
    RectAvx2(dst, pitch, src, stride, w, h, step);
}

// TintMix::Channels for eight pixels at weights w, the colour's channels
// r, g, b: d x (256 - w) and the pixel's term per channel in 16-bit lanes,
// blue and red in the even bytes' lanes, green in the odd ones'. Each
// term's quotients are high halves of 16-bit products: a x b >> 16 is
// mulhi(a, b), a x c >> 8 is mulhi(a, c << 8). The alpha byte is cleared;
// weight 0 gives d.
template <bool Grey, bool Black>
__attribute__((target("avx2"), always_inline)) inline __m256i MixTintAvx2(__m256i d, __m256i s, __m256i w, __m256i evenColour,
                                                                        __m256i oddColour)
{
    const __m256i even = _mm256_set1_epi32(0x00FF00FF), cut = _mm256_set1_epi32(int(0xFFFFFF00u));
    const __m256i w2 = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
    const __m256i k2 = _mm256_sub_epi16(_mm256_set1_epi16(256), w2);
    if constexpr (Black)
        return KeepChannelsAvx2(d, k2); // every term 0
    const __m256i keptEven = _mm256_mullo_epi16(_mm256_and_si256(d, even), k2);
    const __m256i keptOdd = _mm256_mullo_epi16(_mm256_srli_epi16(d, 8), k2);
    // Green: (d x (256 - w) + (p x w x g >> 8)) >> 8, in place in its byte.
    const __m256i green = _mm256_and_si256(
        _mm256_add_epi16(keptOdd, _mm256_mulhi_epu16(_mm256_mullo_epi16(_mm256_srli_epi16(s, 8), w2), oddColour)),
        _mm256_set1_epi32(0x0000FF00));
    __m256i blueRed;
    if constexpr (Grey) {
        // The pixel's channel first scaled by the grey (p x c >> 8), then
        // weighted: red is shifted once, blue term by term.
        const __m256i scaled = _mm256_mulhi_epu16(_mm256_slli_epi16(s, 8), evenColour);
        const __m256i term = _mm256_mullo_epi16(scaled, w2);
        blueRed = _mm256_srli_epi16(_mm256_add_epi16(_mm256_and_si256(keptEven, cut), _mm256_and_si256(term, cut)), 8);
    } else {
        // Blue: d x (256 - w) >> 8 plus p x w x b >> 16; red as green.
        const __m256i term = _mm256_mulhi_epu16(_mm256_mullo_epi16(_mm256_and_si256(s, even), w2), evenColour);
        const __m256i once = _mm256_srli_epi16(_mm256_add_epi16(keptEven, term), 8);
        const __m256i apart = _mm256_add_epi16(_mm256_srli_epi16(keptEven, 8), term);
        blueRed = _mm256_blend_epi16(once, apart, 0x55);
    }
    return _mm256_or_si256(blueRed, green);
}

// Composite<Quotients<false>> with TintMix: the pixel's weight is its alpha
// times the colour's over 255; then as the untinted composite, an opaque
// ground taking the weight as it is and a clear one weight 255.
template <bool Grey, bool Black>
__attribute__((target("avx2"))) void CompositeTintRectAvx2(uint32_t* dst, ptrdiff_t pitch, const uint32_t* src,
                                                           ptrdiff_t stride, int w, int h, uint32_t r, uint32_t g,
                                                           uint32_t b, uint32_t ca)
{
    const __m256i zero = _mm256_setzero_si256(), byte = _mm256_set1_epi32(255), one = _mm256_set1_epi32(1);
    const __m256i by255 = _mm256_set1_epi32(0x8081), alpha = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i colourAlpha = _mm256_set1_epi32(int(ca));
    // The multipliers of each lane's term: grey scales blue and red by the
    // grey alone; otherwise blue by b (>> 16), red and green by c << 8 (>> 8).
    const __m256i evenColour = Grey ? _mm256_set1_epi16(short(r)) : _mm256_set1_epi32(int(b | (r << 24)));
    const __m256i oddColour = _mm256_set1_epi32(int(Grey ? r << 8 : g << 8));
    auto by255Of = [&](__m256i x) __attribute__((target("avx2"), always_inline)) {
        return _mm256_srli_epi32(_mm256_mulhi_epu16(x, by255), 7); // x below 2^16
    };
    auto step = [&](const uint32_t* at, __m256i s, __m256i& out, auto... mask) __attribute__((target("avx2"), always_inline)) {
        const __m256i a = by255Of(_mm256_mullo_epi16(_mm256_srli_epi32(s, 24), colourAlpha));
        if (_mm256_testz_si256(a, a))
            return false;
        const __m256i d = LoadRow(at, mask...);
        if (_mm256_testc_si256(d, LiveLanes(alpha, mask...))) {
            // An opaque ground: alpha 255, weight a (0 leaves the pixel).
            out = _mm256_or_si256(MixTintAvx2<Grey, Black>(d, s, a, evenColour, oddColour), alpha);
            return true;
        }
        if (_mm256_testz_si256(d, alpha)) {
            out = _mm256_blendv_epi8(_mm256_or_si256(MixTintAvx2<Grey, Black>(d, s, byte, evenColour, oddColour),
                                                     _mm256_slli_epi32(a, 24)),
                                     d, _mm256_cmpeq_epi32(a, zero));
            return true;
        }
        const __m256i da = _mm256_srli_epi32(d, 24);
        const __m256i A = _mm256_add_epi32(by255Of(_mm256_mullo_epi16(_mm256_sub_epi32(byte, da), a)), da);
        const __m256i weight = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(_mm256_mullo_epi16(a, byte)),
                                                                 _mm256_cvtepi32_ps(_mm256_max_epi32(A, one))));
        out = _mm256_or_si256(MixTintAvx2<Grey, Black>(d, s, weight, evenColour, oddColour), _mm256_slli_epi32(A, 24));
        return true;
    };
    RectAvx2(dst, pitch, src, stride, w, h, step);
}

// MemoryBlitRuns' rule by each pixel's kind: alpha 0 leaves the pixel, 255
// stores the word, anything else is BlendOverOpaque. `WholeOpaque` stores
// eight opaque words without reading the ground: a large sprite's inside.
// In a glyph's short rows the kind changes every few pixels, and that test
// mispredicts more than it saves.
template <bool WholeOpaque>
__attribute__((target("avx2"))) void BlendByKindRectAvx2(uint32_t* dst, ptrdiff_t pitch, const uint32_t* src,
                                                         ptrdiff_t stride, int w, int h)
{
    const __m256i zero = _mm256_setzero_si256(), alpha = _mm256_set1_epi32(int(0xFF000000u));
    auto step = [&](const uint32_t* at, __m256i s, __m256i& out, auto... mask) __attribute__((target("avx2"), always_inline)) {
        const __m256i top = _mm256_and_si256(s, alpha);
        if (_mm256_testz_si256(top, top))
            return false;
        const __m256i full = _mm256_cmpeq_epi32(top, alpha);
        if (WholeOpaque && _mm256_movemask_epi8(full) == -1) {
            out = s;
            return true;
        }
        const __m256i d = LoadRow(at, mask...);
        const __m256i blended = _mm256_or_si256(MixWhiteAvx2(d, s, _mm256_srli_epi32(s, 24)), alpha);
        out = _mm256_blendv_epi8(_mm256_blendv_epi8(blended, d, _mm256_cmpeq_epi32(top, zero)), s, full);
        return true;
    };
    RectAvx2(dst, pitch, src, stride, w, h, step);
}

// AddWeighted32, eight pixels a step.
__attribute__((target("avx2"))) void AddWeightedRectAvx2(uint32_t* dst, ptrdiff_t pitch, const uint32_t* src,
                                                         ptrdiff_t stride, int w, int h)
{
    const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u));
    auto step = [&](const uint32_t* at, __m256i s, __m256i& out, auto... mask) __attribute__((target("avx2"), always_inline)) {
        if (_mm256_testz_si256(s, alpha))
            return false; // every term 0
        out = _mm256_adds_epu8(LoadRow(at, mask...), WeightedByAlphaAvx2(s));
        return true;
    };
    RectAvx2(dst, pitch, src, stride, w, h, step);
}

// RectAvx2 with light steps over a rectangle; with `spans` (a picture's
// rows' first lit column and the one after the last, from the rectangle's
// first row on; `column` the rectangle's first column in them) row by row,
// only the stretch between them.
template <typename Step>
__attribute__((target("avx2"), always_inline)) inline void SpannedRectAvx2(uint32_t* dst, ptrdiff_t pitch,
                                                                         const uint32_t* src, ptrdiff_t stride, int w,
                                                                         int h, const int32_t* spans, int column,
                                                                         const Step& step)
{
    if (!spans) {
        RectAvx2<64>(dst, pitch, src, stride, w, h, step);
        return;
    }
    for (int j = 0; j < h; ++j, dst += pitch, src += stride) {
        const int from = std::max(spans[2 * j] - column, 0), to = std::min(spans[2 * j + 1] - column, w);
        if (from < to)
            RectAvx2<64>(dst + from, pitch, src + from, stride, to - from, 1, step);
    }
}

// AddBytes32: the words added byte by byte. With the rows' lit spans each
// row adds its lit stretch whole: a test of every vector there costs more
// than it saves unless most of the row is clear. Without them long rows
// skip blocks of 0 (a picture's clear ground), whose stores would cost
// more than the test; in short rows the test's mispredictions at every
// edge cost more.
__attribute__((target("avx2"))) void AddBytesRectAvx2(uint32_t* dst, ptrdiff_t pitch, const uint32_t* src,
                                                      ptrdiff_t stride, int w, int h, const int32_t* spans,
                                                      int column)
{
    const bool skip = w >= 256 && !spans;
    auto step = [&](const uint32_t* at, __m256i s, __m256i& out, auto... mask) __attribute__((target("avx2"), always_inline)) {
        if (skip && _mm256_testz_si256(s, s))
            return false;
        out = _mm256_adds_epu8(LoadRow(at, mask...), s);
        return true;
    };
    SpannedRectAvx2(dst, pitch, src, stride, w, h, spans, column, step);
}

// AddLit32: a black word leaves the pixel (top byte and all), the others
// add their colour saturating and clear the top byte. A block of black
// words, a picture's clear ground, is neither read under nor stored.
__attribute__((target("avx2"))) void AddLitRectAvx2(uint32_t* dst, ptrdiff_t pitch, const uint32_t* src,
                                                    ptrdiff_t stride, int w, int h, const int32_t* spans,
                                                    int column)
{
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF), zero = _mm256_setzero_si256();
    auto step = [&](const uint32_t* at, __m256i s, __m256i& out, auto... mask) __attribute__((target("avx2"), always_inline)) {
        const __m256i c = _mm256_and_si256(s, colour);
        if (_mm256_testz_si256(c, c))
            return false;
        const __m256i d = LoadRow(at, mask...);
        const __m256i sum = _mm256_and_si256(_mm256_adds_epu8(d, c), colour);
        out = _mm256_blendv_epi8(sum, d, _mm256_cmpeq_epi32(c, zero));
        return true;
    };
    SpannedRectAvx2(dst, pitch, src, stride, w, h, spans, column, step);
}

// AddLit32 with each colour channel of a lit word scaled by its tint
// first, (c x t) >> 8, in 16-bit lanes where the product fits exactly: the
// low and high bytes of the even lanes by `even`'s two halves, the middle
// byte by `middle`. A black word leaves the pixel, as untinted.
__attribute__((target("avx2"))) void AddLitTintedRectAvx2(uint32_t* dst, ptrdiff_t pitch, const uint32_t* src,
                                                          ptrdiff_t stride, int w, int h, const int32_t* spans,
                                                          int column, uint32_t even, uint32_t middle)
{
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF), zero = _mm256_setzero_si256();
    const __m256i evenBytes = _mm256_set1_epi32(0x00FF00FF), green = _mm256_set1_epi32(0x0000FF00);
    const __m256i evenTint = _mm256_set1_epi32(int(even)), middleTint = _mm256_set1_epi32(int(middle));
    auto step = [&](const uint32_t* at, __m256i s, __m256i& out, auto... mask) __attribute__((target("avx2"), always_inline)) {
        const __m256i c = _mm256_and_si256(s, colour);
        if (_mm256_testz_si256(c, c))
            return false;
        const __m256i d = LoadRow(at, mask...);
        const __m256i outer = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(s, evenBytes), evenTint), 8);
        const __m256i inner = _mm256_and_si256(_mm256_mullo_epi16(_mm256_srli_epi16(s, 8), middleTint), green);
        const __m256i sum = _mm256_and_si256(_mm256_adds_epu8(d, _mm256_or_si256(outer, inner)), colour);
        out = _mm256_blendv_epi8(sum, d, _mm256_cmpeq_epi32(c, zero));
        return true;
    };
    SpannedRectAvx2(dst, pitch, src, stride, w, h, spans, column, step);
}

} // namespace

__attribute__((target("avx2"))) static uint32_t AndAvx2(const uint32_t* row, int n)
{
    uint32_t all = 0xFFFFFFFFu;
    for (int i = 0; i < n; ++i)
        all &= row[i];
    return all;
}

bool AllOpaque(const uint32_t* row, int n)
{
    if (SimdLevel() >= 2)
        return (AndAvx2(row, n) >> 24) == 0xFF;
    uint32_t all = 0xFFFFFFFFu;
    for (int i = 0; i < n; ++i)
        all &= row[i];
    return (all >> 24) == 0xFF;
}

__attribute__((target("avx2"))) static uint32_t OrAvx2(const uint32_t* row, int n)
{
    uint32_t any = 0;
    for (int i = 0; i < n; ++i)
        any |= row[i];
    return any;
}

bool AllClear(const uint32_t* row, int n)
{
    if (SimdLevel() >= 2)
        return (OrAvx2(row, n) >> 24) == 0;
    uint32_t any = 0;
    for (int i = 0; i < n; ++i)
        any |= row[i];
    return (any >> 24) == 0;
}

void GatherRow(uint32_t* out, const uint32_t* words, const int* index, int n, int limit)
{
    int i = SimdLevel() >= 2 ? GatherAvx2(out, words, index, n, limit) : 0;
    for (; i < n; ++i)
        out[i] = words[index[i]];
}

void KeepAndAdd32Row(uint32_t* dst, int n, uint32_t keep, uint32_t add)
{
    const int level = SimdLevel();
    int i = level >= 2 ? KeepAndAdd32Avx2(dst, n, keep, add) : 0;
    if (level >= 1) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i k = _mm_set1_epi64x(int64_t(0x0000000100010001ull * keep));
        const __m128i a = _mm_set1_epi32(int(add));
        for (; i + 4 <= n; i += 4) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
            const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), k), 8);
            const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), k), 8);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_add_epi32(_mm_packus_epi16(lo, hi), a));
        }
    }
    for (; i < n; ++i)
        dst[i] = KeepAndAdd32(dst[i], keep, add);
}

void CompositeOver32Row(uint32_t* dst, int n, uint32_t color, uint32_t t)
{
    if (t == 0)
        return;
    const int level = SimdLevel();
    int i = level >= 2 ? CompositeOverOpaque32Avx2(dst, n, color, t) : 0;
    if (level >= 1) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
        const __m128i keep = _mm_set1_epi16(short(256 - t));
        const __m128i add = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_set1_epi32(int(color)), zero), _mm_set1_epi16(short(t)));
        for (; i + 4 <= n; i += 4) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(d, alpha), alpha)) != 0xFFFF) {
                for (int j = i; j < i + 4; ++j)
                    dst[j] = CompositeOver(dst[j], color, t);
                continue;
            }
            const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), keep), add), 8);
            const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), keep), add), 8);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_packus_epi16(lo, hi), alpha));
        }
    }
    for (; i < n; ++i)
        dst[i] = CompositeOver(dst[i], color, t);
}

void SaturatingAdd32Row(uint32_t* dst, int n, uint32_t add)
{
    const int level = SimdLevel();
    int i = level >= 2 ? SaturatingAdd32Avx2(dst, n, add) : 0;
    if (level >= 1) {
        const __m128i a = _mm_set1_epi32(int(add & 0x00FFFFFF));
        const __m128i mask = _mm_set1_epi32(0x00FFFFFF);
        for (; i + 4 <= n; i += 4) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_and_si128(_mm_adds_epu8(d, a), mask));
        }
    }
    for (; i < n; ++i)
        dst[i] = SaturatingAdd32(dst[i], add);
}

void AddWeighted32Row(uint32_t* dst, const uint32_t* src, int n)
{
    // A source overlapping the row (a picture added onto itself) is read
    // pixel by pixel as the row is written.
    const bool overlaps = src < dst + n && dst < src + n && src != dst;
    int i = SimdLevel() >= 2 && !overlaps ? AddWeighted32RowAvx2(dst, src, n) : 0;
    for (; i < n; ++i)
        dst[i] = AddWeighted32(dst[i], src[i]);
}

void WeighByAlpha32Row(uint32_t* out, const uint32_t* src, size_t n)
{
    size_t i = SimdLevel() >= 2 ? WeighByAlpha32Avx2(out, src, n) : 0;
    for (; i < n; ++i)
        out[i] = WeightedByAlpha32(src[i]);
}

void AddBytes32Row(uint32_t* dst, const uint32_t* add, int n)
{
    const int level = SimdLevel();
    int i = 0;
    if (level >= 1) {
        // Below AVX2 (where the rectangle kernel takes every row).
        for (; i + 4 <= n; i += 4) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(add + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_adds_epu8(d, a));
        }
    }
    for (; i < n; ++i)
        dst[i] = AddBytes32(dst[i], add[i]);
}

void SaturatingAdd32Row(uint32_t* dst, const uint32_t* add, int n)
{
    const int level = SimdLevel();
    int i = level >= 2 ? SaturatingAdd32RowAvx2(dst, add, n) : 0;
    if (level >= 1) {
        const __m128i mask = _mm_set1_epi32(0x00FFFFFF);
        for (; i + 4 <= n; i += 4) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
            const __m128i a = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(add + i)), mask);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_and_si128(_mm_adds_epu8(d, a), mask));
        }
    }
    for (; i < n; ++i)
        dst[i] = SaturatingAdd32(dst[i], add[i]);
}

void BlendWhite32ByKindRow(uint32_t* dst, const uint32_t* src, int n)
{
    const int level = SimdLevel();
    int i = level >= 2 ? BlendWhite32ByKindAvx2(dst, src, n) : 0;
    if (level >= 1) {
        for (; i + 4 <= n; i += 4) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            const __m128i clear = _mm_cmpeq_epi32(_mm_srli_epi32(s, 24), _mm_setzero_si128());
            const __m128i blended = BlendWhite32x4(d, s);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                             _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, blended)));
        }
    }
    for (; i < n; ++i)
        dst[i] = BlendWhite32ByKind(dst[i], src[i]);
}


bool CompositeWhite32Rect(uint32_t* dst, ptrdiff_t pitch, const uint32_t* src, ptrdiff_t stride, int w, int h)
{
    return RunRectAvx2(CompositeWhiteRectAvx2, dst, pitch, src, stride, w, h);
}

bool CompositeTint32Rect(uint32_t* dst, ptrdiff_t pitch, const uint32_t* src, ptrdiff_t stride, int w, int h,
                         uint32_t r, uint32_t g, uint32_t b, uint32_t ca)
{
    const bool grey = r == g && g == b;
    return RunRectAvx2(
        [&](uint32_t* d, ptrdiff_t dp, const uint32_t* s, ptrdiff_t sp, int ww, int hh) {
            auto kernel = !grey ? CompositeTintRectAvx2<false, false>
                                : (r == 0 ? CompositeTintRectAvx2<true, true> : CompositeTintRectAvx2<true, false>);
            kernel(d, dp, s, sp, ww, hh, r, g, b, ca);
        },
        dst, pitch, src, stride, w, h);
}

bool BlendByKind32Rect(uint32_t* dst, ptrdiff_t pitch, const uint32_t* src, ptrdiff_t stride, int w, int h)
{
    // Rows this short (a glyph's, a small sprite's) seldom hold eight opaque pixels in a vector.
    constexpr int kShortRow = 32;
    return RunRectAvx2(w < kShortRow ? BlendByKindRectAvx2<false> : BlendByKindRectAvx2<true>, dst, pitch, src,
                       stride, w, h);
}

bool AddWeighted32Rect(uint32_t* dst, ptrdiff_t pitch, const uint32_t* src, ptrdiff_t stride, int w, int h)
{
    return RunRectAvx2(AddWeightedRectAvx2, dst, pitch, src, stride, w, h);
}

// RunRectAvx2 for a kernel that also takes the rows' spans.
using SpannedKernel = void (*)(uint32_t*, ptrdiff_t, const uint32_t*, ptrdiff_t, int, int, const int32_t*, int);
static bool RunSpannedRect(SpannedKernel kernel, uint32_t* dst, ptrdiff_t pitch, const uint32_t* src,
                           ptrdiff_t stride, int w, int h, const int32_t* spans, int column)
{
    return RunRectAvx2(
        [&](uint32_t* d, ptrdiff_t dp, const uint32_t* s, ptrdiff_t sp, int ww, int hh) {
            kernel(d, dp, s, sp, ww, hh, spans, column);
        },
        dst, pitch, src, stride, w, h);
}

bool AddBytes32Rect(uint32_t* dst, ptrdiff_t pitch, const uint32_t* src, ptrdiff_t stride, int w, int h,
                    const int32_t* spans, int column)
{
    return RunSpannedRect(AddBytesRectAvx2, dst, pitch, src, stride, w, h, spans, column);
}

bool AddLit32Rect(uint32_t* dst, ptrdiff_t pitch, const uint32_t* src, ptrdiff_t stride, int w, int h,
                  const int32_t* spans, int column)
{
    return RunSpannedRect(AddLitRectAvx2, dst, pitch, src, stride, w, h, spans, column);
}

bool AddLitTinted32Rect(uint32_t* dst, ptrdiff_t pitch, const uint32_t* src, ptrdiff_t stride, int w, int h,
                        uint32_t low, uint32_t middle, uint32_t high, const int32_t* spans, int column)
{
    return RunRectAvx2(
        [&](uint32_t* d, ptrdiff_t dp, const uint32_t* s, ptrdiff_t sp, int ww, int hh) {
            AddLitTintedRectAvx2(d, dp, s, sp, ww, hh, spans, column, low | high << 16, middle);
        },
        dst, pitch, src, stride, w, h);
}

#else

bool CompositeWhite32Rect(uint32_t*, ptrdiff_t, const uint32_t*, ptrdiff_t, int, int)
{
    return false;
}

bool BlendByKind32Rect(uint32_t*, ptrdiff_t, const uint32_t*, ptrdiff_t, int, int)
{
    return false;
}

bool CompositeTint32Rect(uint32_t*, ptrdiff_t, const uint32_t*, ptrdiff_t, int, int, uint32_t, uint32_t, uint32_t,
                         uint32_t)
{
    return false;
}

bool AddWeighted32Rect(uint32_t*, ptrdiff_t, const uint32_t*, ptrdiff_t, int, int)
{
    return false;
}

bool AddBytes32Rect(uint32_t*, ptrdiff_t, const uint32_t*, ptrdiff_t, int, int, const int32_t*, int)
{
    return false;
}

bool AddLit32Rect(uint32_t*, ptrdiff_t, const uint32_t*, ptrdiff_t, int, int, const int32_t*, int)
{
    return false;
}

bool AddLitTinted32Rect(uint32_t*, ptrdiff_t, const uint32_t*, ptrdiff_t, int, int, uint32_t, uint32_t, uint32_t,
                        const int32_t*, int)
{
    return false;
}

bool AllOpaque(const uint32_t* row, int n)
{
    uint32_t all = 0xFFFFFFFFu;
    for (int i = 0; i < n; ++i)
        all &= row[i];
    return (all >> 24) == 0xFF;
}

bool AllClear(const uint32_t* row, int n)
{
    uint32_t any = 0;
    for (int i = 0; i < n; ++i)
        any |= row[i];
    return (any >> 24) == 0;
}

void GatherRow(uint32_t* out, const uint32_t* words, const int* index, int n, int)
{
    for (int i = 0; i < n; ++i)
        out[i] = words[index[i]];
}

void SaturatingAdd32Row(uint32_t* dst, const uint32_t* add, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = SaturatingAdd32(dst[i], add[i]);
}

void AddWeighted32Row(uint32_t* dst, const uint32_t* src, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = AddWeighted32(dst[i], src[i]);
}

void WeighByAlpha32Row(uint32_t* out, const uint32_t* src, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = WeightedByAlpha32(src[i]);
}

void AddBytes32Row(uint32_t* dst, const uint32_t* add, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = AddBytes32(dst[i], add[i]);
}

void BlendWhite32ByKindRow(uint32_t* dst, const uint32_t* src, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = BlendWhite32ByKind(dst[i], src[i]);
}

void KeepAndAdd32Row(uint32_t* dst, int n, uint32_t keep, uint32_t add)
{
    for (int i = 0; i < n; ++i)
        dst[i] = KeepAndAdd32(dst[i], keep, add);
}

void CompositeOver32Row(uint32_t* dst, int n, uint32_t color, uint32_t t)
{
    for (int i = 0; i < n; ++i)
        dst[i] = CompositeOver(dst[i], color, t);
}

void SaturatingAdd32Row(uint32_t* dst, int n, uint32_t add)
{
    for (int i = 0; i < n; ++i)
        dst[i] = SaturatingAdd32(dst[i], add);
}

#endif

} // namespace detail

} // namespace Jorl::Draw
