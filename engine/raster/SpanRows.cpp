#include "engine/raster/SpanRows.h"

#include "engine/raster/OverAvx2.h"
#include "engine/util/CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace Jorl {

#if defined(__x86_64__) || defined(__i386__)

namespace {

#define JORL_AVX2 __attribute__((target("avx2"), always_inline))

// Every product of the stage's formulas is below 2^32: the low 32 bits of
// the signed product are the unsigned one.
JORL_AVX2 inline __m256i Mul(__m256i a, __m256i b)
{
    return _mm256_mullo_epi32(a, b);
}

JORL_AVX2 inline __m256i Splat(uint32_t v)
{
    return _mm256_set1_epi32(int(v));
}

// Each colour channel of x times its factor, divided by 256 (the alpha
// byte drops): red and blue in the 16-bit halves of a lane, with the
// factors fRB = fr << 16 | fb, and green with fg. The factors are at most
// 256, so each product fits its half.
JORL_AVX2 inline __m256i Modulate(__m256i x, __m256i fRB, __m256i fG)
{
    const __m256i rb = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(x, Splat(0xFF00FF)), fRB), 8);
    const __m256i g = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(x, 8), Splat(0xFF)), fG), 8);
    return _mm256_or_si256(rb, _mm256_slli_epi32(g, 8));
}

// A lane's value in both its 16-bit halves.
JORL_AVX2 inline __m256i BothHalves(__m256i x)
{
    return _mm256_or_si256(x, _mm256_slli_epi32(x, 16));
}

// ScaleRgb888 lane by lane, a being at most 256.
JORL_AVX2 inline __m256i ScaleRgb(__m256i x, __m256i a)
{
    return Modulate(x, BothHalves(a), a);
}

// A group's eight pixels, or its live lanes at the row's end.
JORL_AVX2 inline __m256i LoadPixels(const int* at, bool whole, __m256i live)
{
    return whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)) : _mm256_maskload_epi32(at, live);
}

JORL_AVX2 inline void StorePixels(int* at, bool whole, __m256i live, __m256i result)
{
    if (whole)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), result);
    else
        _mm256_maskstore_epi32(at, live, result);
}

// Texels at index, 0 outside the texel array and in the lanes not live.
JORL_AVX2 inline __m256i GatherTexels(const int* texels, __m256i index, __m256i live, __m256i count, __m256i flip)
{
    const __m256i inside = _mm256_and_si256(live, _mm256_cmpgt_epi32(count, _mm256_xor_si256(index, flip)));
    return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), texels, index, inside, 4);
}

// FilterTexelBase lane by lane.
JORL_AVX2 inline __m256i FilterBase(__m256i v)
{
    const __m256i whole = _mm256_and_si256(v, Splat(0xFFFF0000u));
    return _mm256_sub_epi32(whole, _mm256_andnot_si256(_mm256_cmpgt_epi32(v, _mm256_setzero_si256()), Splat(0x10000u)));
}

// The eight texels when they lie on two neighbouring texture rows within
// eight columns of each other (a picture drawn at its size or larger,
// turned or not): two loads and shuffles. u0, u7, v0 and v7 are the first
// and last lanes' columns and rows; the lanes step evenly by less than the
// window (the caller's row test), so those two bound them all, and a group
// whose positions wrap spreads too far to pass. Gives false, leaving c,
// where they do not fit or where the loads would leave the texel array.
JORL_AVX2 inline bool WindowTexels(const int* texels, uint32_t width, uint64_t count, __m256i U, __m256i V,
                                   uint32_t u0, uint32_t u7, uint32_t v0, uint32_t v7, bool level, __m256i& c)
{
    const uint32_t uMin = u0 < u7 ? u0 : u7, vMin = v0 < v7 ? v0 : v7;
    const uint32_t uMax = u0 < u7 ? u7 : u0, vMax = v0 < v7 ? v7 : v0;
    const uint64_t base = uint64_t(width) * vMin + uMin;
    if (uMax - uMin > 7 || vMax - vMin > 1 || base + width + 8 > count)
        return false;
    const __m256i du = _mm256_sub_epi32(_mm256_srli_epi32(U, 16), Splat(uMin));
    const int* top = texels + base;
    const __m256i upper = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(top)), du);
    // A level row (one that steps a row down or up only every few hundred
    // pixels) keeps to one row nearly always, and the branch on it is
    // foreseen.
    if (level && v0 == v7) {
        c = upper;
        return true;
    }
    // Both rows always: whether a turned row's group reaches the second
    // changes from group to group, and a branch on it mispredicts.
    const __m256i dv = _mm256_sub_epi32(_mm256_srli_epi32(V, 16), Splat(vMin));
    const __m256i lower =
        _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + width)), du);
    c = _mm256_blendv_epi8(upper, lower, _mm256_cmpeq_epi32(dv, Splat(1)));
    return true;
}

// What AdditiveStage does to D in each lane: the pixel that the write makes
// of a clear one, added weighted by its alpha. The colour x (0x00RRGGBB)
// is the source terms' high bytes and sa its weight; over a clear pixel the
// divisor is sa and the alpha written sa - 1, so each channel becomes
// (x << 8) / sa (the quotient as OverArgb8888Avx2 takes it, exact) and adds
// that times sa - 1, over 255 (by 0x8081, exact below 2^16). Lanes in
// `opaque` add the colour c as it is; lanes in `none`, and lanes of weight
// 0, add nothing.
JORL_AVX2 inline __m256i AddOverClear(__m256i D, __m256i x, __m256i sa, __m256i c, __m256i opaque, __m256i none)
{
    const __m256i byte = Splat(0xFF);
    const __m256 inverse = _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_cvtepi32_ps(sa));
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256i alpha = _mm256_sub_epi32(sa, Splat(1));
    // Weight 0 makes the inverse infinite and every quotient's low byte 0.
    auto term = [&](int shift) JORL_AVX2 {
        const __m256i n = _mm256_slli_epi32(_mm256_and_si256(_mm256_srli_epi32(x, shift), byte), 8);
        const __m256i q = _mm256_and_si256(
            _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_add_ps(_mm256_cvtepi32_ps(n), half), inverse)), byte);
        const __m256i weighted = _mm256_mulhi_epu16(_mm256_mullo_epi16(q, alpha), Splat(0x8081));
        return _mm256_slli_epi32(_mm256_srli_epi32(weighted, 7), shift);
    };
    __m256i added = _mm256_or_si256(_mm256_or_si256(term(16), term(8)), term(0));
    added = _mm256_blendv_epi8(added, _mm256_and_si256(c, Splat(0xFFFFFFu)), opaque);
    return _mm256_adds_epu8(D, _mm256_andnot_si256(none, added));
}

// The stage's form is fixed for the whole row: one body per form, so no
// choice is made per pixel and nothing is reread from the caller's
// records after a store.
template <bool kArgb8888, bool kBlended, bool kModulated, bool kAdded = false>
__attribute__((target("avx2"))) int64_t Rows(uint32_t* p, int64_t n, int32_t u, int32_t v, int32_t du, int32_t dv,
                                             const SpanTexture& texture, const SpanColor& color)
{
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i U = _mm256_add_epi32(Splat(uint32_t(u)), Mul(lanes, Splat(uint32_t(du))));
    __m256i V = _mm256_add_epi32(Splat(uint32_t(v)), Mul(lanes, Splat(uint32_t(dv))));
    const __m256i stepU = Splat(uint32_t(du) * 8u), stepV = Splat(uint32_t(dv) * 8u);
    const uint32_t widthValue = uint32_t(texture.width);
    const __m256i width = Splat(widthValue);
    // Unsigned index < count, as signed compares after flipping the top bit.
    const __m256i flip = Splat(0x80000000u);
    const __m256i count = _mm256_xor_si256(Splat(uint32_t(texture.texelCount)), flip);
    const uint64_t texelCount = uint32_t(texture.texelCount);
    const __m256i fa = Splat(uint32_t(color.a)), fRB = Splat(uint32_t(color.r) << 16 | uint32_t(color.b)),
                  fG = Splat(uint32_t(color.g));
    const __m256i alpha = Splat(0xFF000000u);
    const int* texels = reinterpret_cast<const int*>(texture.pixels);
    // Whether a group's texels fit a window (two rows, eight columns) is
    // settled for the row by its steps: a group spans less than one texel
    // down and less than seven across, so only the texture's last rows
    // fail. A row that steps further gathers throughout; choosing group by
    // group would mispredict more than the gathers cost.
    const bool windows = int64_t(dv) * 7 > -0x10000 && int64_t(dv) * 7 < 0x10000 && int64_t(du) * 7 > -0x70000 &&
                         int64_t(du) * 7 < 0x70000;
    // A row at about the texture's own scale and about level: a group whose
    // last lane is seven columns on from its first and on its row reads
    // eight neighbours of one texture row, by one load (each step moves at
    // most one column, and nothing wraps: the columns and rows are the
    // lanes' own).
    const bool neighbours = windows && du > 0 && du <= 0x10000;
    const bool level = dv > -0x100 && dv < 0x100;
    for (int64_t k = 0; k < n; k += 8, U = _mm256_add_epi32(U, stepU), V = _mm256_add_epi32(V, stepV)) {
        // The row's last pixels fewer than eight: the lanes past its end
        // neither read nor write.
        const bool whole = k + 8 <= n;
        const __m256i live = _mm256_cmpgt_epi32(Splat(uint32_t(whole ? 8 : n - k)), lanes);
        __m256i c;
        const uint32_t u0 = uint32_t(u) + uint32_t(k) * uint32_t(du), u7 = u0 + 7u * uint32_t(du);
        const uint32_t v0 = uint32_t(v) + uint32_t(k) * uint32_t(dv), v7 = v0 + 7u * uint32_t(dv);
        const uint32_t first = widthValue * (v0 >> 16) + (u0 >> 16);
        if (neighbours && whole && (u7 >> 16) - (u0 >> 16) == 7 && (v7 >> 16) == (v0 >> 16) &&
            uint64_t(first) + 8 <= texelCount)
            c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + first));
        else if (!windows || !whole || !WindowTexels(texels, widthValue, texelCount, U, V, u0 >> 16, u7 >> 16, v0 >> 16,
                                                         v7 >> 16, level, c)) {
            const __m256i index = _mm256_add_epi32(Mul(width, _mm256_srli_epi32(V, 16)), _mm256_srli_epi32(U, 16));
            c = GatherTexels(texels, index, live, count, flip);
        }
        __m256i sa = Splat(255);
        __m256i skip = _mm256_setzero_si256();
        if constexpr (kBlended) {
            sa = _mm256_srli_epi32(c, 24);
            skip = _mm256_cmpgt_epi32(Splat(9), sa);
            // Eight texels of alpha 8 or less leave the pixels as they are.
            if (_mm256_testc_si256(skip, live))
                continue;
        }
        if constexpr (kModulated) {
            sa = _mm256_srli_epi32(MulBelow15Avx2(sa, fa), 8);
            c = Modulate(c, fRB, fG);
        }
        int* at = reinterpret_cast<int*>(p + k);
        const __m256i opaque = _mm256_cmpgt_epi32(sa, Splat(239));
        if constexpr (kAdded) {
            const __m256i D = LoadPixels(at, whole, live);
            StorePixels(at, whole, live, AddOverClear(D, ScaleRgb(c, sa), sa, c, opaque, skip));
            continue;
        }
        // Blended texels written opaque throughout (and so none skipped):
        // the destination need not be read. Plain textured rows read it all
        // the same: stores alone, each waiting for its line, are slower
        // than loads that fetch the lines ahead of them.
        if (kBlended && _mm256_testc_si256(opaque, live)) {
            StorePixels(at, whole, live, _mm256_or_si256(c, alpha));
            continue;
        }
        const __m256i D = LoadPixels(at, whole, live);
        __m256i blended;
        if constexpr (kArgb8888)
            blended = OverStraightArgb8888Avx2(D, c, sa);
        else
            blended = _mm256_or_si256(
                _mm256_add_epi32(ScaleRgb(c, sa), ScaleRgb(D, _mm256_sub_epi32(Splat(255), sa))), alpha);
        __m256i result = _mm256_blendv_epi8(blended, _mm256_or_si256(c, alpha), opaque);
        if constexpr (kBlended)
            result = _mm256_blendv_epi8(result, D, skip);
        StorePixels(at, whole, live, result);
    }
    return n;
}

// The four-texel rows: FetchTexelFiltered and the filtered stage's
// premultiplied write, lane by lane.
__attribute__((target("avx2"))) int64_t FilteredRows(const SpanRowKind& kind, uint32_t* p, int64_t n, int32_t u,
                                                     int32_t v, int32_t du, int32_t dv, const SpanTexture& texture,
                                                     const SpanColor& color)
{
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // Centred on the texels: the half texel taken off once for the row.
    __m256i U = _mm256_add_epi32(Splat(uint32_t(u) - 0x8000u), Mul(lanes, Splat(uint32_t(du))));
    __m256i V = _mm256_add_epi32(Splat(uint32_t(v) - 0x8000u), Mul(lanes, Splat(uint32_t(dv))));
    const __m256i stepU = Splat(uint32_t(du) * 8u), stepV = Splat(uint32_t(dv) * 8u);
    const uint32_t widthValue = uint32_t(texture.width);
    const __m256i width = Splat(widthValue);
    const __m256i flip = Splat(0x80000000u);
    const __m256i count = _mm256_xor_si256(Splat(uint32_t(texture.texelCount)), flip);
    const __m256i fa = Splat(uint32_t(color.a)), fRB = Splat(uint32_t(color.r) << 16 | uint32_t(color.b)),
                  fG = Splat(uint32_t(color.g));
    const __m256i alpha = Splat(0xFF000000u), one = Splat(0x10000u), fraction = Splat(0xFFFEu), byte = Splat(0xFF);
    const int* texels = reinterpret_cast<const int*>(texture.pixels);
    const uint64_t texelCount = uint32_t(texture.texelCount);
    for (int64_t k = 0; k < n; k += 8, U = _mm256_add_epi32(U, stepU), V = _mm256_add_epi32(V, stepV)) {
        const bool whole = k + 8 <= n;
        const __m256i live = _mm256_cmpgt_epi32(Splat(uint32_t(whole ? 8 : n - k)), lanes);
        const __m256i bu = FilterBase(U), bv = FilterBase(V);
        const __m256i index = _mm256_add_epi32(Mul(width, _mm256_srai_epi32(bv, 16)), _mm256_srai_epi32(bu, 16));
        __m256i t00, t10, t01, t11;
        // All eight first texels within eight of the first lane's, and the
        // two rows of nine texels inside the array (a picture drawn at its
        // size or larger along the row): four loads and shuffles. Else
        // gathers.
        const uint32_t first = uint32_t(_mm256_cvtsi256_si32(index));
        const __m256i offset = _mm256_sub_epi32(index, Splat(first));
        const bool near = _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_min_epu32(offset, Splat(7)), offset)) == -1;
        if (whole && near && uint64_t(first) + widthValue + 9 <= texelCount) {
            const int* top = texels + first;
            const int* below = top + widthValue;
            t00 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(top)), offset);
            t10 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + 1)), offset);
            t01 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(below)), offset);
            t11 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(below + 1)), offset);
        } else {
            const __m256i i10 = _mm256_add_epi32(index, Splat(1));
            const __m256i i01 = _mm256_add_epi32(index, width);
            t00 = GatherTexels(texels, index, live, count, flip);
            t10 = GatherTexels(texels, i10, live, count, flip);
            t01 = GatherTexels(texels, i01, live, count, flip);
            t11 = GatherTexels(texels, _mm256_add_epi32(i01, Splat(1)), live, count, flip);
        }
        // Four clear texels weigh nothing; a group of them leaves the row as
        // it is (the stage skips alpha 8 and below).
        const __m256i any = _mm256_or_si256(_mm256_or_si256(t00, t10), _mm256_or_si256(t01, t11));
        if (kind.blended && _mm256_testz_si256(_mm256_and_si256(any, live), alpha))
            continue;
        const __m256i fu = _mm256_add_epi32(_mm256_and_si256(_mm256_sub_epi32(U, bu), fraction), Splat(1));
        const __m256i fv = _mm256_add_epi32(_mm256_and_si256(_mm256_sub_epi32(V, bv), fraction), Splat(1));
        const __m256i gu = _mm256_sub_epi32(one, fu), gv = _mm256_sub_epi32(one, fv);
        auto weight = [&](__m256i t, __m256i a, __m256i b) JORL_AVX2 {
            return _mm256_srli_epi32(Mul(_mm256_srli_epi32(t, 24), _mm256_srli_epi32(Mul(a, b), 16)), 16);
        };
        const __m256i w00 = weight(t00, gu, gv), w10 = weight(t10, fu, gv), w01 = weight(t01, gu, fv),
                      w11 = weight(t11, fu, fv);
        auto weighted = [&](uint32_t mask) JORL_AVX2 {
            const __m256i m = Splat(mask);
            const __m256i sum = _mm256_add_epi32(
                _mm256_add_epi32(Mul(_mm256_and_si256(t00, m), w00), Mul(_mm256_and_si256(t10, m), w10)),
                _mm256_add_epi32(Mul(_mm256_and_si256(t01, m), w01), Mul(_mm256_and_si256(t11, m), w11)));
            return _mm256_and_si256(_mm256_srli_epi32(sum, 8), m);
        };
        const __m256i coverage = _mm256_add_epi32(_mm256_add_epi32(w00, w10), _mm256_add_epi32(w01, w11));
        __m256i c = _mm256_or_si256(_mm256_slli_epi32(coverage, 24),
                                    _mm256_or_si256(weighted(0xFF00FFu), weighted(0xFF00u)));
        __m256i sa = Splat(255);
        __m256i skip = _mm256_setzero_si256();
        if (kind.blended) {
            sa = coverage;
            skip = _mm256_cmpgt_epi32(Splat(9), sa);
            if (_mm256_testc_si256(skip, live))
                continue;
        }
        if (kind.modulated) {
            sa = _mm256_srli_epi32(MulBelow15Avx2(sa, fa), 8);
            c = ScaleRgb(Modulate(c, fRB, fG), fa);
        }
        int* at = reinterpret_cast<int*>(p + k);
        const __m256i D = LoadPixels(at, whole, live);
        const __m256i opaque = _mm256_cmpgt_epi32(sa, Splat(239));
        if (kind.added) {
            // The colour is premultiplied: its channels are the terms.
            StorePixels(at, whole, live, AddOverClear(D, c, sa, c, opaque, skip));
            continue;
        }
        __m256i blended;
        if (kind.argb8888) {
            blended = OverArgb8888Avx2(D, _mm256_and_si256(_mm256_srli_epi32(c, 16), byte),
                                       _mm256_and_si256(_mm256_srli_epi32(c, 8), byte), _mm256_and_si256(c, byte), sa);
        } else {
            blended = _mm256_or_si256(_mm256_add_epi32(_mm256_and_si256(c, Splat(0xFFFFFFu)),
                                                       ScaleRgb(D, _mm256_sub_epi32(Splat(255), sa))),
                                      alpha);
        }
        __m256i result = _mm256_blendv_epi8(blended, _mm256_or_si256(c, alpha), opaque);
        result = _mm256_blendv_epi8(result, D, skip);
        StorePixels(at, whole, live, result);
    }
    return n;
}

// The 5-6-5 or 5-5-5 word of each lane's colour word (Fields565::Pack,
// Fields555::Pack); the same packs the scaled source of a blend.
template <bool k565>
JORL_AVX2 inline __m256i Pack16(__m256i c)
{
    auto field = [&](int shift, uint32_t mask) JORL_AVX2 {
        return _mm256_and_si256(_mm256_srli_epi32(c, shift), Splat(mask));
    };
    return k565 ? _mm256_or_si256(_mm256_or_si256(field(8, 0xF800), field(5, 0x07E0)), field(3, 0x001F))
                : _mm256_or_si256(_mm256_or_si256(field(9, 0x7C00), field(6, 0x03E0)), field(3, 0x001F));
}

// Eight 16-bit pixels widened to lanes, and back.
JORL_AVX2 inline __m256i Load16(const uint16_t* at)
{
    return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
}

JORL_AVX2 inline void Store16(uint16_t* at, __m256i x)
{
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(x, x), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm256_castsi256_si128(packed));
}

enum class VertexForm { Argb8888, Rgb888, Rgb565, Rgb555 };

// The vertex colour stage's rows. The 32-bit layouts take the row's last
// pixels with masked loads and stores; the 16-bit ones have none, so they
// draw whole groups of eight and leave the rest to the stage.
template <VertexForm kForm, class Pixel>
__attribute__((target("avx2"))) int64_t VertexRows(Pixel* p, int64_t n, const int32_t* q, const int32_t* dq)
{
    constexpr bool kWide = sizeof(Pixel) == 4;
    if constexpr (!kWide)
        n &= ~int64_t(7);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i zero = _mm256_setzero_si256(), top = Splat(0xFFFFFFu), byte = Splat(0xFF);
    const __m256i alpha = Splat(0xFF000000u);
    __m256i Q[4], step[4];
    for (int c = 0; c < 4; ++c) {
        Q[c] = _mm256_add_epi32(Splat(uint32_t(q[c])), Mul(lanes, Splat(uint32_t(dq[c]))));
        step[c] = Splat(uint32_t(dq[c]) * 8u);
    }
    for (int64_t k = 0; k < n; k += 8) {
        const bool whole = k + 8 <= n;
        const __m256i live = _mm256_cmpgt_epi32(Splat(uint32_t(whole ? 8 : n - k)), lanes);
        // ReadChannel: held to 0..0xFFFFFF.
        __m256i ch[4];
        for (int c = 0; c < 4; ++c) {
            ch[c] = _mm256_min_epi32(_mm256_max_epi32(Q[c], zero), top);
            Q[c] = _mm256_add_epi32(Q[c], step[c]);
        }
        const __m256i a = ch[0], r = ch[1], g = ch[2], b = ch[3];
        const __m256i opaque = _mm256_cmpgt_epi32(a, Splat(0xF00000u));
        const __m256i drawn = _mm256_cmpgt_epi32(a, Splat(0x80000u));
        // Nothing drawn in the group: the pixels stay.
        if (_mm256_testz_si256(drawn, live))
            continue;
        const __m256i sa = _mm256_srli_epi32(a, 16);
        // PackVertexChannels.
        const __m256i packed = _mm256_or_si256(
            _mm256_or_si256(_mm256_and_si256(r, Splat(0xFF0000u)), _mm256_and_si256(_mm256_srli_epi32(g, 8), Splat(0xFF00u))),
            _mm256_and_si256(_mm256_srli_epi32(b, 16), byte));
        const __m256i written = kWide ? _mm256_or_si256(packed, alpha) : Pack16<kForm == VertexForm::Rgb565>(packed);
        auto store = [&](__m256i result) JORL_AVX2 {
            if constexpr (kWide)
                StorePixels(reinterpret_cast<int*>(p + k), whole, live, result);
            else
                Store16(p + k, result);
        };
        // Opaque throughout: the destination is not read.
        if (_mm256_testc_si256(opaque, live)) {
            store(written);
            continue;
        }
        __m256i D;
        if constexpr (kWide)
            D = LoadPixels(reinterpret_cast<const int*>(p + k), whole, live);
        else
            D = Load16(p + k);
        __m256i blended;
        if constexpr (kForm == VertexForm::Argb8888) {
            // The terms' high bytes of BlendVertex; red's fraction bits take part.
            const __m256i xr = _mm256_srli_epi32(Mul(r, sa), 24);
            const __m256i xg = _mm256_and_si256(_mm256_srli_epi32(Mul(_mm256_srli_epi32(g, 8), sa), 16), byte);
            const __m256i xb = _mm256_srli_epi32(MulBelow15Avx2(_mm256_srli_epi32(b, 16), sa), 8);
            blended = OverArgb8888Avx2(D, xr, xg, xb, sa);
        } else if constexpr (kForm == VertexForm::Rgb888) {
            blended = _mm256_or_si256(
                _mm256_add_epi32(ScaleRgb(packed, sa), ScaleRgb(D, _mm256_sub_epi32(Splat(255), sa))), alpha);
        } else {
            // Rgb16Layout::BlendScaled: the scaled source packed, plus
            // (255 - A) >> 3 thirty-seconds of each destination field.
            constexpr bool k565 = kForm == VertexForm::Rgb565;
            const uint32_t redBlue = k565 ? 0xF81Fu : 0x7C1Fu, green = k565 ? 0x07E0u : 0x03E0u;
            const __m256i w = _mm256_srli_epi32(_mm256_sub_epi32(Splat(255), sa), 3);
            auto share = [&](uint32_t mask) JORL_AVX2 {
                return _mm256_and_si256(_mm256_srli_epi32(Mul(_mm256_and_si256(D, Splat(mask)), w), 5), Splat(mask));
            };
            blended = _mm256_add_epi32(Pack16<k565>(ScaleRgb(packed, sa)), _mm256_or_si256(share(redBlue), share(green)));
            blended = _mm256_and_si256(blended, Splat(0xFFFF));
        }
        __m256i result = _mm256_blendv_epi8(D, blended, drawn);
        store(_mm256_blendv_epi8(result, written, opaque));
    }
    return n;
}

} // namespace

int64_t VertexColourRowAvx2(bool argb8888, uint32_t* p, int64_t n, const int32_t* q, const int32_t* dq)
{
    if (n <= 0 || !CpuHasAvx2())
        return 0;
    return argb8888 ? VertexRows<VertexForm::Argb8888>(p, n, q, dq) : VertexRows<VertexForm::Rgb888>(p, n, q, dq);
}

int64_t VertexColourRow16Avx2(bool rgb565, uint16_t* p, int64_t n, const int32_t* q, const int32_t* dq)
{
    if (n <= 0 || !CpuHasAvx2())
        return 0;
    return rgb565 ? VertexRows<VertexForm::Rgb565>(p, n, q, dq) : VertexRows<VertexForm::Rgb555>(p, n, q, dq);
}

int64_t TexturedRowAvx2(const SpanRowKind& kind, uint32_t* p, int64_t n, int32_t u, int32_t v, int32_t du,
                        int32_t dv, const SpanTexture& texture, const SpanColor& color)
{
    if (n <= 0 || !CpuHasAvx2())
        return 0;
    if (kind.filtered)
        return FilteredRows(kind, p, n, u, v, du, dv, texture, color);
    if (kind.added) {
        if (!kind.argb8888)
            return 0;
        using Added = int64_t (*)(uint32_t*, int64_t, int32_t, int32_t, int32_t, int32_t, const SpanTexture&,
                                  const SpanColor&);
        static constexpr Added kAddedForms[4] = {Rows<true, false, false, true>, Rows<true, false, true, true>,
                                                 Rows<true, true, false, true>, Rows<true, true, true, true>};
        return kAddedForms[(kind.blended ? 2 : 0) | (kind.modulated ? 1 : 0)](p, n, u, v, du, dv, texture, color);
    }
    using Form = int64_t (*)(uint32_t*, int64_t, int32_t, int32_t, int32_t, int32_t, const SpanTexture&,
                             const SpanColor&);
    static constexpr Form kForms[8] = {Rows<false, false, false>, Rows<false, false, true>, Rows<false, true, false>,
                                       Rows<false, true, true>,   Rows<true, false, false>, Rows<true, false, true>,
                                       Rows<true, true, false>,   Rows<true, true, true>};
    return kForms[(kind.argb8888 ? 4 : 0) | (kind.blended ? 2 : 0) | (kind.modulated ? 1 : 0)](p, n, u, v, du, dv,
                                                                                              texture, color);
}

#else

int64_t VertexColourRowAvx2(bool, uint32_t*, int64_t, const int32_t*, const int32_t*)
{
    return 0;
}

int64_t VertexColourRow16Avx2(bool, uint16_t*, int64_t, const int32_t*, const int32_t*)
{
    return 0;
}

int64_t TexturedRowAvx2(const SpanRowKind&, uint32_t*, int64_t, int32_t, int32_t, int32_t, int32_t,
                        const SpanTexture&, const SpanColor&)
{
    return 0;
}

#endif

} // namespace Jorl
