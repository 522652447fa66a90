#pragma once
// Per-pixel formulas of the hot fill and blit loops, and whole-row forms of
// them that use SIMD where the processor has it. A row form gives exactly what
// the per-pixel formula gives on every pixel; the tests hold it to that.
#include <cstddef>
#include <cstdint>

namespace Jorl::Draw::detail {

// An untinted partial pixel on 32 bits: the destination's share of each
// channel plus the premultiplied source word (its alpha lands on top).
inline uint32_t BlendWhite32(uint32_t D, uint32_t S)
{
    const uint32_t keep = 256 - (S >> 24);
    return (((D & 0xFF00FF) * keep >> 8) & 0xFF00FF) + (((D & 0xFF00) * keep >> 8) & 0xFF00) + S;
}

// The same over a whole row by each pixel's own kind: alpha 0 leaves the
// pixel, 255 stores the word, anything else blends. Equal to the run walk
// wherever the runs describe the words.
inline uint32_t BlendWhite32ByKind(uint32_t D, uint32_t S)
{
    return (S >> 24) == 0 ? D : BlendWhite32(D, S);
}

// A straight-alpha pixel over an opaque memory pixel; the result is opaque.
inline uint32_t BlendOverOpaque(uint32_t D, uint32_t P)
{
    const uint32_t a = P >> 24, keep = 256 - a;
    return 0xFF000000u | (((((D & 0xFF00FF) * keep) >> 8) + (((P & 0xFF00FF) * a) >> 8)) & 0xFF00FF) |
           (((((D & 0xFF00) * keep) >> 8) + (((P & 0xFF00) * a) >> 8)) & 0xFF00);
}

// Each 8-bit colour channel of a 32-bit pixel weighted by keep (at most
// 256), the top byte cleared, plus a word: the translucent fill on 32 bits.
inline uint32_t KeepAndAdd32(uint32_t D, uint32_t keep, uint32_t add)
{
    return (((D & 0xFF0000) * keep >> 8) & 0xFF0000) + (((D & 0xFF00) * keep >> 8) & 0xFF00) +
           (((D & 0xFF) * keep >> 8) & 0xFF) + add;
}

// Each 8-bit colour channel plus the word's, saturating; the top byte cleared.
inline uint32_t SaturatingAdd32(uint32_t D, uint32_t add)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t sum = ((D >> shift) & 0xFF) + ((add >> shift) & 0xFF);
        out |= (sum > 255 ? 255 : sum) << shift;
    }
    return out;
}

// Each colour channel of a pixel weighted by its own alpha (c x a >> 8),
// the alpha byte 0: what the additive memory blit of an untinted picture
// with partial alpha adds for the pixel.
inline uint32_t WeightedByAlpha32(uint32_t P)
{
    const uint32_t a = P >> 24;
    return (((P >> 16 & 0xFF) * a >> 8) << 16) | (((P >> 8 & 0xFF) * a >> 8) << 8) | ((P & 0xFF) * a >> 8);
}

// Each byte of the word plus the other's, saturating: an addend whose top
// byte is 0 leaves the destination's alpha.
inline uint32_t AddBytes32(uint32_t D, uint32_t add)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t sum = ((D >> shift) & 0xFF) + ((add >> shift) & 0xFF);
        out |= (sum > 255 ? 255 : sum) << shift;
    }
    return out;
}

// Each colour channel plus the pixel's channel weighted by its own alpha,
// saturating; the destination's alpha stays: the additive memory blit of
// an untinted picture with partial alpha.
inline uint32_t AddWeighted32(uint32_t D, uint32_t P)
{
    return AddBytes32(D, WeightedByAlpha32(P));
}

// out[i] = words[index[i]] for n words, every index below `limit`; indices
// that rise by at most three a word (a picture widened, or narrowed to a
// third) are gathered eight at a time.
void GatherRow(uint32_t* out, const uint32_t* words, const int* index, int n, int limit);

// Whether every pixel of a row is opaque; whether every one is clear.
bool AllOpaque(const uint32_t* row, int n);
bool AllClear(const uint32_t* row, int n);

// n pixels at once.
void BlendWhite32ByKindRow(uint32_t* dst, const uint32_t* src, int n);
void KeepAndAdd32Row(uint32_t* dst, int n, uint32_t keep, uint32_t add);
// A colour laid over a row of memory pixels at weight t (CompositeOver for
// each): runs of opaque pixels, a translucent screen's usual ground, are
// blended in vectors, where the formula needs no division.
void CompositeOver32Row(uint32_t* dst, int n, uint32_t color, uint32_t t);
void SaturatingAdd32Row(uint32_t* dst, int n, uint32_t add);
// The same with a word a pixel.
void SaturatingAdd32Row(uint32_t* dst, const uint32_t* add, int n);
void AddWeighted32Row(uint32_t* dst, const uint32_t* src, int n);
void AddBytes32Row(uint32_t* dst, const uint32_t* add, int n);
// out[i] = WeightedByAlpha32(src[i]); the two arrays apart.
void WeighByAlpha32Row(uint32_t* out, const uint32_t* src, size_t n);

// Whole rectangles of memory pixels (the destination's rows `pitch` words
// apart, the source's `stride`) in one AVX2 pass that takes its form eight
// pixels at a time: blocks of clear pixels are skipped, and a row's last
// few go through masked loads and stores, so short rows take the vector
// form too. Each returns false, having drawn nothing, below AVX2 or where
// the two rectangles share words (an image drawn onto itself is read as it
// is written by the row loops).
// Composite<Quotients<false>> with WhiteMix (MemoryPixels.h).
bool CompositeWhite32Rect(uint32_t* dst, ptrdiff_t pitch, const uint32_t* src, ptrdiff_t stride, int w, int h);
// Composite<Quotients<false>> with TintMix of the clamped colour r, g, b, ca.
bool CompositeTint32Rect(uint32_t* dst, ptrdiff_t pitch, const uint32_t* src, ptrdiff_t stride, int w, int h,
                         uint32_t r, uint32_t g, uint32_t b, uint32_t ca);
// By each pixel's kind: alpha 0 leaves the pixel, 255 stores the word,
// anything else BlendOverOpaque.
bool BlendByKind32Rect(uint32_t* dst, ptrdiff_t pitch, const uint32_t* src, ptrdiff_t stride, int w, int h);
// AddWeighted32.
bool AddWeighted32Rect(uint32_t* dst, ptrdiff_t pitch, const uint32_t* src, ptrdiff_t stride, int w, int h);
// AddBytes32: a picture's words made by WeightedByAlpha32 added as
// AddWeighted32 adds the picture.
// `spans`, when given, are BlitSource::alphaWeightedSpans from the
// rectangle's first row on and `column` the rectangle's first column in
// them: each row is added only between its first and last words that are
// not 0, with no look at the words between; without them long rows skip
// vectors of 0 words.
bool AddBytes32Rect(uint32_t* dst, ptrdiff_t pitch, const uint32_t* src, ptrdiff_t stride, int w, int h,
                    const int32_t* spans = nullptr, int column = 0);
// The additive display words of a picture onto a 32-bit surface: a word
// whose colour is black leaves the pixel, any other SaturatingAdd32.
// `spans`, when given, are BlitSource::rowSpans from the rectangle's first
// row on and `column` the rectangle's first column in them: each row is
// drawn only between its first and last lit words.
bool AddLit32Rect(uint32_t* dst, ptrdiff_t pitch, const uint32_t* src, ptrdiff_t stride, int w, int h,
                  const int32_t* spans = nullptr, int column = 0);
// AddLit32Rect of a tinted picture: each colour channel of a lit word is
// scaled by its tint (the premultiplied colour's, at most 255) as
// (c x t) >> 8 before it is added; low, middle and high are the tints of
// the word's low, middle and high colour bytes.
bool AddLitTinted32Rect(uint32_t* dst, ptrdiff_t pitch, const uint32_t* src, ptrdiff_t stride, int w, int h,
                        uint32_t low, uint32_t middle, uint32_t high, const int32_t* spans = nullptr,
                        int column = 0);

} // namespace Jorl::Draw::detail
