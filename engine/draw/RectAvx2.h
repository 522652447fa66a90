#pragma once
// The frame of the whole-rectangle kernels over 32-bit pixels: a step over
// eight pixels at a time, with masked loads and stores at the ends of a
// row, so that rows of any width (a glyph's, a small sprite's) take the
// vector form without packing or a scalar tail.
#include <cstddef>
#include <cstdint>

#include "engine/draw/Simd.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace Jorl::Draw::detail {

// Eight words of a row from `at` on, the first `count` of them (all when
// count >= 8): lanes past the row read as 0 and are not written.
__attribute__((target("avx2"))) inline __m256i TailMask(int count)
{
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// Runs step(d, s, mask) over a rectangle, eight pixels at a time; a row's
// last few go through masked loads and stores, so rows of any width take
// the vector form (and short rows need no packing). A step returns whether
// it changed the pixels, and the result to store.
template <int kAligned = 256, typename Step>
__attribute__((target("avx2"), always_inline)) inline void RectAvx2(uint32_t* dst, ptrdiff_t pitch, const uint32_t* src,
                                                                  ptrdiff_t stride, int w, int h, const Step& step)
{
    // Rows of kAligned pixels and more go in three parts, so that the
    // vectors in the middle store onto whole 32-byte stretches of the
    // destination: the pixels up to such a boundary, whole vectors, the
    // rest; the two ends masked. Short rows would spend more on the extra
    // end than they save, unless the step is so light that stores across
    // two cache lines are its cost.
    // The destination's rows a few ahead are asked for early: a sprite's
    // rows lie a screen's width apart, each a few lines the processor
    // would otherwise wait for one row at a time. Long rows are streams
    // the processor follows by itself.
    const int ahead = w <= 32 ? 8 : 0;
    auto fetch = [&](int row) {
        const char* line = reinterpret_cast<const char*>(dst + ptrdiff_t(row) * pitch);
        for (int i = 0; i < w * 4; i += 64)
            _mm_prefetch(line + i, _MM_HINT_T0);
        _mm_prefetch(line + w * 4 - 1, _MM_HINT_T0);
    };
    for (int j = 0; j < ahead && j < h; ++j)
        fetch(j);
    auto masked = [&](int i, __m256i mask) __attribute__((target("avx2"), always_inline)) {
        const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i), mask);
        __m256i out;
        if (step(dst + i, s, out, mask))
            _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + i), mask, out);
    };
    auto whole = [&](int from, int to) __attribute__((target("avx2"), always_inline)) {
        for (int i = from; i < to; i += 8) {
            const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
            __m256i out;
            if (step(dst + i, s, out))
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
        }
    };
    if (w < kAligned) {
        // Every row alike: whole vectors, then one masked end of the same lanes.
        const int vectors = w / 8 * 8;
        const __m256i end = TailMask(w - vectors);
        for (int j = 0; j < h; ++j, dst += pitch, src += stride) {
            if (j + ahead < h && ahead)
                fetch(ahead);
            whole(0, vectors);
            if (vectors < w)
                masked(vectors, end);
        }
        return;
    }
    for (int j = 0; j < h; ++j, dst += pitch, src += stride) {
        const int head = int((32 - (reinterpret_cast<uintptr_t>(dst) & 31)) & 31) / 4;
        const int vectors = head + (w - head) / 8 * 8;
        if (head > 0)
            masked(0, TailMask(head));
        whole(head, vectors);
        if (vectors < w)
            masked(vectors, TailMask(w - vectors));
    }
}

__attribute__((target("avx2"), always_inline)) inline __m256i LoadRow(const uint32_t* d)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
}

__attribute__((target("avx2"), always_inline)) inline __m256i LoadRow(const uint32_t* d, __m256i mask)
{
    return _mm256_maskload_epi32(reinterpret_cast<const int*>(d), mask);
}

// Whether the words a rectangle's rows span, in the destination and the
// source, share any.
inline bool RectsOverlap(const uint32_t* dst, ptrdiff_t pitch, const uint32_t* src, ptrdiff_t stride, int w, int h)
{
    const uint32_t* dEnd = dst + (h - 1) * pitch + w;
    const uint32_t* sEnd = src + (h - 1) * stride + w;
    return src < dEnd && dst < sEnd;
}

// Runs a rectangle kernel where it may: AVX2 at hand, something to draw,
// and the rectangles apart (an image drawn onto itself is read as it is
// written by the row loops). False, having drawn nothing, otherwise.
template <typename Kernel>
inline bool RunRectAvx2(Kernel kernel, uint32_t* dst, ptrdiff_t pitch, const uint32_t* src, ptrdiff_t stride, int w,
                        int h)
{
    if (SimdLevel() < 2 || w <= 0 || h <= 0 || RectsOverlap(dst, pitch, src, stride, w, h))
        return false;
    kernel(dst, pitch, src, stride, w, h);
    return true;
}

// Each channel of d (alpha cleared) times k2 (the pixel's weight in both
// 16-bit lanes of its word) over 256: red and blue in place, green as the
// low lane's product with its low byte cut.
__attribute__((target("avx2"), always_inline)) inline __m256i KeepChannelsAvx2(__m256i d, __m256i k2)
{
    const __m256i even = _mm256_and_si256(d, _mm256_set1_epi32(0x00FF00FF));
    const __m256i blueRed = _mm256_srli_epi16(_mm256_mullo_epi16(even, k2), 8);
    const __m256i green = _mm256_mullo_epi16(_mm256_srli_epi16(d, 8), k2);
    return _mm256_or_si256(blueRed, _mm256_and_si256(green, _mm256_set1_epi32(0x0000FF00)));
}

__attribute__((target("avx2"), always_inline)) inline __m256i BothLanesAvx2(__m256i w)
{
    return _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
}

} // namespace Jorl::Draw::detail

#endif
