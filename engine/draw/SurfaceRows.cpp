// The run-length blit's rules on 32-bit surfaces over whole rectangles,
// eight pixels a step. Channel products are taken in 16-bit lanes, blue and
// red in the even bytes' lanes, green (and the alpha byte) in the odd
// ones', where a channel times a weight of at most 256 fits exactly; each
// lane gives what the 32-bit word formula gives.
#include "engine/draw/SurfaceRows.h"

#include "engine/draw/RectAvx2.h"

namespace Jorl::Draw::detail {

#if defined(__x86_64__) || defined(__i386__)

namespace {

__attribute__((target("avx2"))) void BlendWhiteRectAvx2(uint32_t* dst, ptrdiff_t pitch, const uint32_t* src,
                                                        ptrdiff_t stride, int w, int h)
{
    const __m256i zero = _mm256_setzero_si256(), alpha = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i full = _mm256_set1_epi32(256);
    auto step = [&](const uint32_t* at, __m256i s, __m256i& out, auto... mask)
                    __attribute__((target("avx2"), always_inline)) {
        const __m256i top = _mm256_and_si256(s, alpha);
        if (_mm256_testz_si256(top, top))
            return false;
        // Alpha 255 keeps nothing of the ground: the word itself.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(top, alpha)) == -1) {
            out = s;
            return true;
        }
        const __m256i d = LoadRow(at, mask...);
        const __m256i kept = KeepChannelsAvx2(d, BothLanesAvx2(_mm256_sub_epi32(full, _mm256_srli_epi32(s, 24))));
        out = _mm256_blendv_epi8(_mm256_add_epi32(kept, s), d, _mm256_cmpeq_epi32(top, zero));
        return true;
    };
    RectAvx2(dst, pitch, src, stride, w, h, step);
}

// The tinted rules. A colour's terms p x c share the multiply between the
// partial rule and, under an opaque colour, the opaque one. A grey sums
// blue and red as one word: where blue's d x keep + p x c passes 16 bits,
// the word formula carries that bit into red's product, and so does this;
// a colour takes each channel by itself. Black (a text's shadow) has no
// terms: the ground's share alone, which alpha 255 under an opaque black
// makes 0, the opaque rule's result.
enum class Rule { Black, Grey, Colour };

template <Rule R, bool OpaqueColour>
__attribute__((target("avx2"))) void TintRectAvx2(uint32_t* dst, ptrdiff_t pitch, const uint32_t* src,
                                                  ptrdiff_t stride, int w, int h, uint32_t evenColour,
                                                  uint32_t oddColour, uint32_t ca)
{
    const __m256i zero = _mm256_setzero_si256(), alpha = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i full = _mm256_set1_epi32(256), one = _mm256_set1_epi32(1);
    const __m256i evenBytes = _mm256_set1_epi32(0x00FF00FF), green = _mm256_set1_epi32(0x0000FF00);
    const __m256i lowLane = _mm256_set1_epi32(0xFFFF), colourAlpha = _mm256_set1_epi32(int(ca));
    const __m256i even = _mm256_set1_epi32(int(evenColour)), odd = _mm256_set1_epi32(int(oddColour));
    auto step = [&](const uint32_t* at, __m256i s, __m256i& out, auto... mask)
                    __attribute__((target("avx2"), always_inline)) {
        const __m256i top = _mm256_and_si256(s, alpha);
        if (_mm256_testz_si256(top, top))
            return false;
        const __m256i d = LoadRow(at, mask...);
        const __m256i a = _mm256_srli_epi32(s, 24);
        // 256 less DivideBy255(a x ca); the product is below 2^16.
        const __m256i x = _mm256_mullo_epi16(a, colourAlpha);
        const __m256i q = _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(x, one), _mm256_srli_epi32(x, 8)), 8);
        const __m256i k2 = BothLanesAvx2(_mm256_sub_epi32(full, q));
        if constexpr (R == Rule::Black) {
            out = _mm256_blendv_epi8(KeepChannelsAvx2(d, k2), d, _mm256_cmpeq_epi32(top, zero));
            return true;
        }
        const __m256i termEven = _mm256_mullo_epi16(_mm256_and_si256(s, evenBytes), even);
        const __m256i termOdd = _mm256_mullo_epi16(_mm256_srli_epi16(s, 8), odd);
        const __m256i keptEven = _mm256_mullo_epi16(_mm256_and_si256(d, evenBytes), k2);
        __m256i sumEven = _mm256_add_epi16(keptEven, termEven);
        if constexpr (R == Rule::Grey) {
            const __m256i carried = _mm256_andnot_si256(
                _mm256_cmpeq_epi16(_mm256_max_epu16(sumEven, keptEven), sumEven), lowLane); // blue's lane wrapped
            sumEven = _mm256_sub_epi16(sumEven, _mm256_slli_epi32(carried, 16));      // red's lane + 1
        }
        const __m256i sumOdd = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(d, 8), k2), termOdd);
        __m256i blended = _mm256_or_si256(_mm256_srli_epi16(sumEven, 8), _mm256_and_si256(sumOdd, green));
        if constexpr (OpaqueColour) {
            const __m256i scaled = _mm256_or_si256(_mm256_srli_epi16(termEven, 8), _mm256_and_si256(termOdd, green));
            blended = _mm256_blendv_epi8(blended, scaled, _mm256_cmpeq_epi32(top, alpha));
        }
        out = _mm256_blendv_epi8(blended, d, _mm256_cmpeq_epi32(top, zero));
        return true;
    };
    RectAvx2(dst, pitch, src, stride, w, h, step);
}

} // namespace

bool BlendWhite32Rect(uint32_t* dst, ptrdiff_t pitch, const uint32_t* src, ptrdiff_t stride, int w, int h)
{
    return RunRectAvx2(BlendWhiteRectAvx2, dst, pitch, src, stride, w, h);
}

bool TintGrey32Rect(uint32_t* dst, ptrdiff_t pitch, const uint32_t* src, ptrdiff_t stride, int w, int h, uint32_t cr,
                    uint32_t ca)
{
    return RunRectAvx2(
        [&](uint32_t* d, ptrdiff_t dp, const uint32_t* s, ptrdiff_t sp, int ww, int hh) {
            auto kernel = cr == 0      ? TintRectAvx2<Rule::Black, false>
                          : ca == 255 ? TintRectAvx2<Rule::Grey, true>
                                      : TintRectAvx2<Rule::Grey, false>;
            kernel(d, dp, s, sp, ww, hh, cr | cr << 16, cr, ca);
        },
        dst, pitch, src, stride, w, h);
}

bool TintColour32Rect(uint32_t* dst, ptrdiff_t pitch, const uint32_t* src, ptrdiff_t stride, int w, int h,
                      uint32_t low, uint32_t middle, uint32_t high, uint32_t ca)
{
    return RunRectAvx2(
        [&](uint32_t* d, ptrdiff_t dp, const uint32_t* s, ptrdiff_t sp, int ww, int hh) {
            (ca == 255 ? TintRectAvx2<Rule::Colour, true> : TintRectAvx2<Rule::Colour, false>)(
                d, dp, s, sp, ww, hh, low | high << 16, middle, ca);
        },
        dst, pitch, src, stride, w, h);
}

#else

bool BlendWhite32Rect(uint32_t*, ptrdiff_t, const uint32_t*, ptrdiff_t, int, int)
{
    return false;
}

bool TintGrey32Rect(uint32_t*, ptrdiff_t, const uint32_t*, ptrdiff_t, int, int, uint32_t, uint32_t)
{
    return false;
}

bool TintColour32Rect(uint32_t*, ptrdiff_t, const uint32_t*, ptrdiff_t, int, int, uint32_t, uint32_t, uint32_t,
                      uint32_t)
{
    return false;
}

#endif

} // namespace Jorl::Draw::detail
