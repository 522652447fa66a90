#include "engine/draw/Fill.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "engine/draw/BlitWalk.h"
#include "engine/draw/PixelFormats.h"
#include "engine/draw/RowKernels.h"
#include "engine/draw/Simd.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace Jorl::Draw {

namespace {

Rect Inside(const Rect& rect, int width, int height)
{
    return rect.Intersection(Rect(0, 0, width, height));
}

bool Saturating8(const ChannelInfo& info)
{
    if (info.bits != 8 || info.clampSize < 511)
        return false;
    for (int i = 0; i < 511; ++i) {
        if (info.clamp[i] != (i < 255 ? i : 255))
            return false;
    }
    return true;
}

// An opaque fill's run of `count` pixels: one value stored. With AVX2, the
// run's two ends are each one unaligned vector and everything between goes
// in aligned vectors (overlapping the ends), so no store crosses a cache
// line and no lane is stored through a mask or a loop. Runs shorter than a
// vector, or pixels not on their own size's boundary, take the plain loop.
#if defined(__x86_64__) || defined(__i386__)
template <typename Pixel>
__attribute__((target("avx2"))) bool StoreRunAvx2(Pixel* run, size_t count, uint32_t value)
{
    const size_t bytes = count * sizeof(Pixel);
    if (bytes < 32)
        return false;
    const __m256i v = sizeof(Pixel) == 2 ? _mm256_set1_epi16(short(value)) : _mm256_set1_epi32(int(value));
    auto* first = reinterpret_cast<uint8_t*>(run);
    uint8_t* const end = first + bytes;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(first), v);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(end - 32), v);
    for (uint8_t* p = first + (32 - (reinterpret_cast<uintptr_t>(first) & 31)); p + 32 <= end; p += 32)
        _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
    return true;
}
#endif

// Long runs go as the processor's own string store, which writes whole
// cache lines without reading them first.
template <typename Pixel>
void StoreRun(Pixel* run, size_t count, uint32_t value, int level)
{
#if defined(__x86_64__) || defined(__i386__)
    constexpr size_t kStringBytes = 2048;
    if (reinterpret_cast<uintptr_t>(run) % sizeof(Pixel) == 0 && level >= 1) {
        if (count * sizeof(Pixel) >= kStringBytes) {
            void* to = run;
            size_t n = count;
            if constexpr (sizeof(Pixel) == 2)
                asm volatile("rep stosw" : "+D"(to), "+c"(n) : "a"(value) : "memory");
            else
                asm volatile("rep stosl" : "+D"(to), "+c"(n) : "a"(value) : "memory");
            return;
        }
        if (level >= 2 && StoreRunAvx2(run, count, value))
            return;
    }
#endif
    std::fill(run, run + count, Pixel(value));
}

// The rectangle's rows as runs of pixels: whole rows with nothing between
// them (the rectangle as wide as the pitch) are one run, so a full-screen
// fill is one call of its row loop.
template <typename Format, typename Fn>
void ForEachRun(const SurfaceView& view, const Rect& r, Fn&& fn)
{
    using Pixel = typename Format::Pixel;
    if (r.mWidth <= 0 || r.mHeight <= 0)
        return;
    const size_t whole = size_t(r.mWidth) * size_t(r.mHeight);
    if (ptrdiff_t(r.mWidth) * ptrdiff_t(sizeof(Pixel)) == view.pitch && whole <= size_t(INT32_MAX)) {
        fn(PixelRow<Format>(view, r.mY), whole);
        return;
    }
    for (int y = r.mY; y < r.mY + r.mHeight; ++y)
        fn(PixelRow<Format>(view, y) + r.mX, size_t(r.mWidth));
}

// The fill's colour terms differ by depth: 16 bits round up by the whole
// mask and premultiply with +128, 32 bits store 255 as 254, premultiply
// with +127 and keep without rounding.
template <typename Format>
void FillNormal(const SurfaceView& view, const Rect& r, const Color& c, Format f)
{
    using Pixel = typename Format::Pixel;
    constexpr bool k16 = sizeof(Pixel) == 2;
    const uint32_t a = uint32_t(c.mAlpha);
    if (a == 255) {
        const uint32_t value = k16 ? (ScaleToMask(c.mRed, f.R(), f.R()) | ScaleToMask(c.mGreen, f.G(), f.G()) |
                                      ScaleToMask(c.mBlue, f.B(), f.B()))
                                   : (ScaleToMask(c.mRed, f.R(), 0) | ScaleToMask(c.mGreen, f.G(), 0) |
                                      ScaleToMask(c.mBlue, f.B(), 0));
        if constexpr (std::is_same_v<Format, Generic16> || std::is_same_v<Format, Generic32>) {
            // The mask loops, which every faster loop is held to.
            for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
                Pixel* row = PixelRow<Format>(view, y) + r.mX;
                std::fill(row, row + r.mWidth, Pixel(value));
            }
            return;
        }
        const int level = SimdLevel();
        ForEachRun<Format>(view, r, [&](Pixel* run, size_t n) { StoreRun(run, n, value, level); });
        return;
    }
    const uint32_t round = k16 ? 128 : 127;
    const uint32_t source =
        ScaleToMask((uint32_t(c.mRed) * a + round) >> 8, f.R(), f.R()) +
        ScaleToMask((uint32_t(c.mGreen) * a + round) >> 8, f.G(), f.G()) +
        ScaleToMask((uint32_t(c.mBlue) * a + round) >> 8, f.B(), f.B());
    if constexpr (std::is_same_v<Format, Xrgb8888>) {
        ForEachRun<Format>(view, r,
                           [&](uint32_t* run, size_t n) { detail::KeepAndAdd32Row(run, int(n), 256 - a, source); });
        return;
    }
    for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
        Pixel* row = PixelRow<Format>(view, y) + r.mX;
        for (int x = 0; x < r.mWidth; ++x) {
            const uint32_t d = row[x];
            const uint32_t kr = k16 ? f.R() : 0, kg = k16 ? f.G() : 0, kb = k16 ? f.B() : 0;
            row[x] = Pixel(source + KeepPart(d, f.R(), a, kr) + KeepPart(d, f.G(), a, kg) +
                           KeepPart(d, f.B(), a, kb));
        }
    }
}

#if defined(__x86_64__) || defined(__i386__)
// One channel of sixteen pixels. A function, not a lambda: a lambda's
// plain-function form would not carry the AVX2 target, and GCC warns that
// its vectors pass differently.
__attribute__((always_inline, target("avx2"))) inline __m256i AddSaturatedChannelAvx2(__m256i d, uint32_t mask,
                                                                                       uint32_t term)
{
    const int shift = int(MaskShift(mask));
    const __m256i c = _mm256_srli_epi16(_mm256_and_si256(d, _mm256_set1_epi16(short(mask))), shift);
    const __m256i sum = _mm256_min_epi16(_mm256_add_epi16(c, _mm256_set1_epi16(short(term))),
                                         _mm256_set1_epi16(short(mask >> shift)));
    return _mm256_slli_epi16(sum, shift);
}

// The additive fill of a 16-bit row whose clamp tables are plain minimums,
// sixteen or eight pixels at a time: each channel taken down to its low
// bits, the term added, held at the channel's maximum (at most 63, so the
// sums fit any 16-bit lane) and put back. Returns the pixels done.
template <typename Format>
__attribute__((target("avx2"))) int AddSaturated16Avx2(uint16_t* row, int n, uint32_t sr, uint32_t sg, uint32_t sb)
{
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i));
        const __m256i out = _mm256_or_si256(
            _mm256_or_si256(AddSaturatedChannelAvx2(d, Format::R(), sr), AddSaturatedChannelAvx2(d, Format::G(), sg)),
            AddSaturatedChannelAvx2(d, Format::B(), sb));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), out);
    }
    return i;
}

template <typename Format>
int AddSaturated16Sse2(uint16_t* row, int n, uint32_t sr, uint32_t sg, uint32_t sb)
{
    auto channel = [](__m128i d, uint32_t mask, uint32_t term) __attribute__((always_inline)) {
        const int shift = int(MaskShift(mask));
        const __m128i c = _mm_srli_epi16(_mm_and_si128(d, _mm_set1_epi16(short(mask))), shift);
        const __m128i sum =
            _mm_min_epi16(_mm_add_epi16(c, _mm_set1_epi16(short(term))), _mm_set1_epi16(short(mask >> shift)));
        return _mm_slli_epi16(sum, shift);
    };
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i out =
            _mm_or_si128(_mm_or_si128(channel(d, Format::R(), sr), channel(d, Format::G(), sg)), channel(d, Format::B(), sb));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), out);
    }
    return i;
}
#endif

template <typename Format>
void FillAdditive(const SurfaceView& view, const DisplayChannels& ch, const Rect& r, const Color& c, Format f)
{
    using Pixel = typename Format::Pixel;
    const uint32_t a = uint32_t(c.mAlpha);
    const uint32_t sr = AdditiveTerm(c.mRed, a, ch.red), sg = AdditiveTerm(c.mGreen, a, ch.green),
                   sb = AdditiveTerm(c.mBlue, a, ch.blue);
    if constexpr (std::is_same_v<Format, Xrgb8888>) {
        // Tables that saturate at 255 make each channel a saturating byte add.
        if (Saturating8(ch.red) && Saturating8(ch.green) && Saturating8(ch.blue)) {
            ForEachRun<Format>(view, r, [&](uint32_t* run, size_t n) {
                detail::SaturatingAdd32Row(run, int(n), (sr << 16) | (sg << 8) | sb);
            });
            return;
        }
    }
    int level = 0;
#if defined(__x86_64__) || defined(__i386__)
    if constexpr (std::is_same_v<Format, Rgb565> || std::is_same_v<Format, Rgb555>) {
        // Tables that are plain minimums over channels as wide as their masks.
        auto plain = [](const ChannelInfo& info, uint32_t mask) {
            return info.bits == MaskBits(mask) &&
                   (info.plain || detail::IsPlainClamp(info.clamp, info.clampSize, (1 << info.bits) - 1));
        };
        if (plain(ch.red, f.R()) && plain(ch.green, f.G()) && plain(ch.blue, f.B()))
            level = SimdLevel();
    }
#endif
    for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
        Pixel* row = PixelRow<Format>(view, y) + r.mX;
        int x = 0;
#if defined(__x86_64__) || defined(__i386__)
        if constexpr (std::is_same_v<Format, Rgb565> || std::is_same_v<Format, Rgb555>) {
            if (level >= 2)
                x = AddSaturated16Avx2<Format>(row, r.mWidth, sr, sg, sb);
            if (level >= 1)
                x += AddSaturated16Sse2<Format>(row + x, r.mWidth - x, sr, sg, sb);
        }
#endif
        for (; x < r.mWidth; ++x)
            row[x] = Pixel(AddSaturated(row[x], f, ch, sr, sg, sb));
    }
}

} // namespace

const uint8_t* DefaultAdditiveClamp()
{
    static const auto table = [] {
        struct Table {
            uint8_t v[512];
        } t{};
        for (int i = 0; i < 512; ++i)
            t.v[i] = uint8_t(std::min(i, 255));
        return t;
    }();
    return table.v;
}

void SurfaceFillRect(const SurfaceView& view, const Rect& rect, const Color& color, Loops loops)
{
    const Rect r = Inside(rect, view.width, view.height);
    const Color c = Clamped(color);
    WithLoops(view, loops, [&](auto format) { FillNormal(view, r, c, format); });
}

void SurfaceFillRectAdditive(const SurfaceView& view, const DisplayChannels& channels, const Rect& rect,
                             const Color& color, Loops loops)
{
    if (!ChannelsFit(view, channels))
        return;
    const Rect r = Inside(rect, view.width, view.height);
    const Color c = Clamped(color);
    WithLoops(view, loops, [&](auto format) { FillAdditive(view, channels, r, c, format); });
}

void MemoryFillRect(const MemoryView& view, const Rect& rect, const Color& color)
{
    const Rect r = Inside(rect, view.width, view.height);
    const Color c = Clamped(color);
    const uint32_t packed = c.ToInt();
    for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
        uint32_t* row = view.Row(y) + r.mX;
        if (c.mAlpha == 255) {
            std::fill(row, row + r.mWidth, packed);
            continue;
        }
        detail::CompositeOver32Row(row, r.mWidth, packed, uint32_t(c.mAlpha));
    }
}

void MemoryFillRectAdditive(const MemoryView& view, const uint8_t* clamp, const Rect& rect, const Color& color)
{
    const Rect r = Inside(rect, view.width, view.height);
    const Color c = Clamped(color);
    const uint32_t a = uint32_t(c.mAlpha);
    const uint32_t sr = uint32_t(c.mRed) * a / 255, sg = uint32_t(c.mGreen) * a / 255,
                   sb = uint32_t(c.mBlue) * a / 255;
    for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
        uint32_t* row = view.Row(y) + r.mX;
        for (int x = 0; x < r.mWidth; ++x)
            row[x] = AddSaturatedMemory(row[x], clamp, sr, sg, sb);
    }
}

} // namespace Jorl::Draw
