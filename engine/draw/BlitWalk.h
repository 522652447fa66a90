#pragma once
// What every blit loop shares: cutting the place to both images, reading a
// source word through the palette indices or directly, and the run walk.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/draw/Blit.h"
#include "engine/draw/Simd.h"

namespace Jorl::Draw::detail {

// Cuts the source rectangle to the source image and the drawn area to the
// destination, keeping which source column lands where; false when nothing
// is left to draw.
inline bool ClipPlace(BlitPlace& p, int destWidth, int destHeight, int sourceWidth, int sourceHeight)
{
    Rect& r = p.source;
    if (r.mWidth <= 0 || r.mHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return false;
    // Dropping source columns at either end moves the area's left edge
    // when those columns landed there.
    auto dropLeft = [&](int64_t n) {
        r.mX += int(n);
        r.mWidth -= int(n);
        if (!p.mirrored)
            p.x += int(n);
    };
    auto dropRight = [&](int64_t n) {
        r.mWidth -= int(n);
        if (p.mirrored)
            p.x += int(n);
    };
    auto dropTop = [&](int64_t n) {
        r.mY += int(n);
        r.mHeight -= int(n);
        p.y += int(n);
    };
    if (r.mX < 0)
        dropLeft(std::min<int64_t>(-int64_t(r.mX), r.mWidth));
    if (r.mY < 0)
        dropTop(std::min<int64_t>(-int64_t(r.mY), r.mHeight));
    if (int64_t(r.mX) + r.mWidth > sourceWidth)
        dropRight(std::min<int64_t>(int64_t(r.mX) + r.mWidth - sourceWidth, r.mWidth));
    if (int64_t(r.mY) + r.mHeight > sourceHeight)
        r.mHeight -= int(std::min<int64_t>(int64_t(r.mY) + r.mHeight - sourceHeight, r.mHeight));
    if (r.mWidth <= 0 || r.mHeight <= 0)
        return false;
    if (p.x < 0) {
        const int64_t n = std::min<int64_t>(-int64_t(p.x), r.mWidth);
        if (p.mirrored)
            dropRight(n);
        else
            dropLeft(n);
    }
    if (int64_t(p.x) + r.mWidth > destWidth) {
        const int64_t n = std::min<int64_t>(int64_t(p.x) + r.mWidth - destWidth, r.mWidth);
        if (p.mirrored)
            dropLeft(n);
        else
            dropRight(n);
    }
    if (p.y < 0)
        dropTop(std::min<int64_t>(-int64_t(p.y), r.mHeight));
    if (int64_t(p.y) + r.mHeight > destHeight)
        r.mHeight -= int(std::min<int64_t>(int64_t(p.y) + r.mHeight - destHeight, r.mHeight));
    return r.mWidth > 0 && r.mHeight > 0 && p.x >= 0 && p.y >= 0;
}

// One of many unmirrored parts (a line's glyphs) cut to `clip`, then as
// ClipPlace cuts it; false when nothing is left to draw.
inline bool ClipPart(const BlitPlace& part, const Rect& clip, BlitPlace& p, int destWidth, int destHeight,
                     int sourceWidth, int sourceHeight)
{
    const Rect d = Rect(part.x, part.y, part.source.mWidth, part.source.mHeight).Intersection(clip);
    if (d.mWidth < 1 || d.mHeight < 1)
        return false;
    p = BlitPlace{d.mX, d.mY,
                  Rect(part.source.mX + d.mX - part.x, part.source.mY + d.mY - part.y, d.mWidth, d.mHeight), false};
    return ClipPlace(p, destWidth, destHeight, sourceWidth, sourceHeight);
}

// A source form read pixel by pixel: a word array, or a 256-entry table
// through the index bytes.
struct DirectWords {
    const uint32_t* words;
    uint32_t operator[](size_t i) const { return words[i]; }
    const uint32_t* Contiguous(size_t i) const { return words + i; }
};
struct IndexedWords {
    const uint32_t* table;
    const uint8_t* indices;
    uint32_t operator[](size_t i) const { return table[indices[i]]; }
    const uint32_t* Contiguous(size_t) const { return nullptr; }
};

// Calls fn(words) with the display-format form, direct or through the
// palette, and gives back what it gives.
template <typename Fn>
decltype(auto) WithDisplayWords(const BlitSource& s, Fn&& fn)
{
    if (s.indices)
        return fn(IndexedWords{s.display, s.indices});
    else
        return fn(DirectWords{s.display});
}

// The same for the 32-bit colours: the palette when there is one.
template <typename Fn>
decltype(auto) WithColourWords(const BlitSource& s, Fn&& fn)
{
    if (s.indices && s.palette)
        return fn(IndexedWords{s.palette, s.indices});
    else
        return fn(DirectWords{s.pixels});
}

// A source rectangle as straight rows of words for the whole-rectangle
// loops: direct words where they lie; words through a palette (a font's
// picture as the game keeps it) looked up into a buffer a band of whole
// rows at a time, the rows `width` words apart there. rect(words, stride,
// first row, rows) draws a band and says whether it did: the kernels
// decline only by the processor's level, never for a band of the buffer,
// so a first band declined means nothing is drawn and false comes back.
// False too where a row is longer than the buffer.
template <typename Words, typename Band>
bool StraightBands(const Words& words, size_t origin, ptrdiff_t stride, int width, int height, Band&& band)
{
    if (const uint32_t* from = words.Contiguous(origin))
        return band(from, stride, 0, height);
    constexpr int kBandWords = 4096;
    if (width <= 0 || width > kBandWords)
        return false;
    uint32_t buffer[kBandWords];
    const int rows = kBandWords / width;
    for (int j = 0; j < height; j += rows) {
        const int n = std::min(rows, height - j);
        uint32_t* out = buffer;
        for (int k = 0; k < n; ++k, out += width) {
            const size_t at = origin + size_t(j + k) * size_t(stride);
            for (int i = 0; i < width; ++i)
                out[i] = words[at + size_t(i)];
        }
        if (!band(static_cast<const uint32_t*>(buffer), ptrdiff_t(width), j, n) && j == 0)
            return false;
    }
    return true;
}

// The destination of one row: the pixel under source column i and the step
// from one source column to the next.
template <typename Pixel>
struct DestRow {
    Pixel* first; // under source column 0 of the rectangle
    int step;     // +1, or -1 when mirrored
    Pixel* At(int i) const { return first + ptrdiff_t(i) * step; }
};

// The run walk: for each row, pieces of n pixels of one kind, each given
// as (row, source index of its first pixel, its column in the rectangle, n).
template <typename Piece>
void WalkRuns(const BlitSource& s, const BlitPlace& p, Piece&& piece)
{
    const Rect& r = p.source;
    for (int j = 0; j < r.mHeight; ++j) {
        const size_t rowStart = size_t(r.mY + j) * size_t(s.width) + size_t(r.mX);
        const uint8_t* runs = s.runs + rowStart;
        for (int i = 0; i < r.mWidth;) {
            // A run byte counts its own pixel: 0 would stand still.
            const int n = std::min(std::max(int(runs[i]), 1), r.mWidth - i);
            piece(j, rowStart + size_t(i), i, n);
            i += n;
        }
    }
}

// Every pixel of the rectangle, row by row: (row, source index, column).
template <typename Visit>
void WalkPixels(const BlitSource& s, const BlitPlace& p, Visit&& visit)
{
    const Rect& r = p.source;
    for (int j = 0; j < r.mHeight; ++j) {
        const size_t rowStart = size_t(r.mY + j) * size_t(s.width) + size_t(r.mX);
        visit(j, rowStart, r.mWidth);
    }
}

// A piece's formula over a straight row, as a plain loop the compiler
// vectorises: once for AVX2, once for the base instruction set. Integer
// lanes give exactly the scalar result.
template <typename Pixel, typename Op>
__attribute__((target("avx2"))) void MapRowAvx2(Pixel* d, const uint32_t* s, int n, const Op& op)
{
    for (int i = 0; i < n; ++i)
        d[i] = Pixel(op(uint32_t(d[i]), s[i]));
}

template <typename Pixel, typename Op>
void MapRowBase(Pixel* d, const uint32_t* s, int n, const Op& op)
{
    for (int i = 0; i < n; ++i)
        d[i] = Pixel(op(uint32_t(d[i]), s[i]));
}

template <typename Pixel, typename Op>
void MapRow(Pixel* d, const uint32_t* s, int n, const Op& op)
{
    if (SimdLevel() >= 2)
        MapRowAvx2(d, s, n, op);
    else
        MapRowBase(d, s, n, op);
}

// A short copy between two buffers that do not overlap, in a few moves of
// fixed size (the last one overlapping the one before) instead of a call:
// the packing below copies a glyph's rows of a few dozen bytes each.
inline void CopyShort(void* to, const void* from, size_t bytes)
{
    auto* d = static_cast<uint8_t*>(to);
    const auto* s = static_cast<const uint8_t*>(from);
    auto move = [&](size_t at, auto size) { std::memcpy(d + at, s + at, decltype(size)::value); };
    using S32 = std::integral_constant<size_t, 32>;
    using S16 = std::integral_constant<size_t, 16>;
    using S8 = std::integral_constant<size_t, 8>;
    using S4 = std::integral_constant<size_t, 4>;
    using S2 = std::integral_constant<size_t, 2>;
    if (bytes >= 32) {
        for (size_t at = 0; at + 32 <= bytes; at += 32)
            move(at, S32{});
        move(bytes - 32, S32{});
    } else if (bytes >= 16) {
        move(0, S16{}), move(bytes - 16, S16{});
    } else if (bytes >= 8) {
        move(0, S8{}), move(bytes - 8, S8{});
    } else if (bytes >= 4) {
        move(0, S4{}), move(bytes - 4, S4{});
    } else if (bytes >= 2) {
        move(0, S2{}), move(bytes - 2, S2{});
    } else if (bytes == 1) {
        *d = *s;
    }
}

// Straight rows over every pixel of a rectangle: rows of `width` pixels,
// the destination's `pitch` and the source's `stride` pixels apart, each
// drawn by run(destination, source, count). Long rows go one at a time;
// short ones (a glyph's, a small sprite's) are packed one after another
// into a buffer first, so that they make one long row for the vector loop
// instead of many short tails; rows of whole vectors need no packing.
template <typename Pixel, typename Run>
void RunRect(Pixel* d, ptrdiff_t pitch, const uint32_t* s, ptrdiff_t stride, int width, int height, const Run& run)
{
    constexpr int kPacked = 512;
    // A source within the destination's rows (an image drawn onto itself)
    // is read row by row as the rows are written, as the plain loops do.
    const auto* first = reinterpret_cast<const uint8_t*>(d);
    const auto* last = reinterpret_cast<const uint8_t*>(d + (height - 1) * pitch + width);
    const auto* from = reinterpret_cast<const uint8_t*>(s);
    const bool overlaps = from < last && from + size_t(height) * size_t(stride) * 4 > first;
    // Rows of whole vectors have no tails to save.
    if (width >= 64 || width % 8 == 0 || width <= 0 || overlaps) {
        for (int j = 0; j < height; ++j)
            run(d + j * pitch, s + j * stride, width);
        return;
    }
    Pixel pd[kPacked];
    uint32_t ps[kPacked];
    const int rows = kPacked / width;
    for (int j = 0; j < height; j += rows) {
        const int count = std::min(rows, height - j);
        for (int k = 0; k < count; ++k) {
            CopyShort(pd + k * width, d + (j + k) * pitch, size_t(width) * sizeof(Pixel));
            CopyShort(ps + k * width, s + (j + k) * stride, size_t(width) * 4);
        }
        run(pd, ps, count * width);
        for (int k = 0; k < count; ++k)
            CopyShort(d + (j + k) * pitch, pd + k * width, size_t(width) * sizeof(Pixel));
    }
}

// A piece's formula over every pixel of a rectangle, as RunRect runs rows.
template <typename Pixel, typename Op>
void MapRect(Pixel* d, ptrdiff_t pitch, const uint32_t* s, ptrdiff_t stride, int width, int height, const Op& op)
{
    RunRect(d, pitch, s, stride, width, height, [&op](Pixel* to, const uint32_t* from, int n) { MapRow(to, from, n, op); });
}

// Whether a clamp table is min(i, max): then a saturating sum needs no
// table and the loops vectorise.
inline bool IsPlainClamp(const int* table, int size, int max)
{
    // Without an early way out, so that the look runs as a vector loop.
    int differs = 0;
    for (int i = 0; i < size; ++i)
        differs |= table[i] ^ (i < max ? i : max);
    return differs == 0;
}

} // namespace Jorl::Draw::detail
