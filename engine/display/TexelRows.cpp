/*
 * Converts rows of 0xAARRGGBB pixel words into device texels: 16-bit 5-6-5 or 4-4-4-4 texels,
 * 32-bit words with 5-6-5 widening, or palette indices through a 256-entry lookup. Each vector
 * routine handles whole blocks and returns how many elements it did. The caller's scalar loop,
 * using the same bit layout as PixelTo565, PixelTo4444 and Widened565, finishes from that count.
 * On x86 the widest vector form is picked at run time from CpuHasAvx2 and CpuHasAvx512. Alpha
 * scanning rides along with the word conversion, so each pixel is loaded once.
 */
#include "engine/display/TexelRows.h"

#include <cstring>

#include "engine/image/AlphaSpread.h"
#include "engine/util/CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace Jorl {

using namespace Platform;

namespace {

#if defined(__SSE2__)
// 5-6-5 texels of four pixels, each in the low half of its 32-bit lane. Red
// and blue, masked to their top five bits, are moved into place by one
// multiply-add of 16-bit halves (blue times 4, red times 0x2000); green,
// masked, is already where it belongs. The texel is then bits 5 to 20.
inline __m128i Texels565x4(__m128i v)
{
    const __m128i redBlue = _mm_and_si128(v, _mm_set1_epi32(0x00F800F8));
    const __m128i green = _mm_and_si128(v, _mm_set1_epi32(0x0000FC00));
    // E.g. red 0xFF masks to 0xF8 in the upper half; times 0x2000 that gives 0x1F0000, which the
    // shift brings to 0xF800. All products are positive, so the signed multiply is exact.
    return _mm_srli_epi32(_mm_or_si128(_mm_madd_epi16(redBlue, _mm_set1_epi32(0x20000004)), green), 5);
}

// The top nibble of each channel, shifted to bits 12-15 for alpha, 8-11 for red, 4-7 for green and
// 0-3 for blue: the same texel as PixelTo4444.
inline __m128i Texels4444x4(__m128i v)
{
    const __m128i alpha = _mm_and_si128(_mm_srli_epi32(v, 16), _mm_set1_epi32(0xF000));
    const __m128i red = _mm_and_si128(_mm_srli_epi32(v, 12), _mm_set1_epi32(0x0F00));
    const __m128i green = _mm_and_si128(_mm_srli_epi32(v, 8), _mm_set1_epi32(0x00F0));
    const __m128i blue = _mm_and_si128(_mm_srli_epi32(v, 4), _mm_set1_epi32(0x000F));
    return _mm_or_si128(_mm_or_si128(alpha, red), _mm_or_si128(green, blue));
}

// Eight texels from two vectors of four 32-bit lanes that each hold a
// 16-bit value: sign-extending the low halves lets the signed pack keep
// every bit pattern.
inline __m128i PackLow16(__m128i a, __m128i b)
{
    // E.g. 0xF800 becomes -2048, which packs back to 0xF800 without saturating.
    a = _mm_srai_epi32(_mm_slli_epi32(a, 16), 16);
    b = _mm_srai_epi32(_mm_slli_epi32(b, 16), 16);
    return _mm_packs_epi32(a, b);
}

// Eight pixels a step into sixteen bytes of texels. It returns the count done, a multiple of
// eight, and leaves the rest to the caller.
template <bool kFiveSixFive>
int To16Sse2(const uint32_t* pixels, uint8_t* texels, int count)
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i + 4));
        __m128i packed;
        if constexpr (kFiveSixFive)
            packed = PackLow16(Texels565x4(a), Texels565x4(b));
        else
            packed = PackLow16(Texels4444x4(a), Texels4444x4(b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(texels + size_t(i) * 2), packed);
    }
    return i;
}
#endif

#if defined(__x86_64__) || defined(__i386__)
// The 4-4-4-4 texels of eight pixels, as Texels4444x4 makes them for four.
__attribute__((target("avx2"))) inline __m256i Texels4444x8(__m256i v)
{
    const __m256i alpha = _mm256_and_si256(_mm256_srli_epi32(v, 16), _mm256_set1_epi32(0xF000));
    const __m256i red = _mm256_and_si256(_mm256_srli_epi32(v, 12), _mm256_set1_epi32(0x0F00));
    const __m256i green = _mm256_and_si256(_mm256_srli_epi32(v, 8), _mm256_set1_epi32(0x00F0));
    const __m256i blue = _mm256_and_si256(_mm256_srli_epi32(v, 4), _mm256_set1_epi32(0x000F));
    return _mm256_or_si256(_mm256_or_si256(alpha, red), _mm256_or_si256(green, blue));
}

// The same on eight pixels per vector; the pack works within each 128-bit
// half, so the 64-bit quarters are put back in order after it.
template <bool kFiveSixFive>
__attribute__((target("avx2"))) int To16Avx2(const uint32_t* pixels, uint8_t* texels, int count)
{
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + i));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + i + 8));
        // The 5-6-5 path repeats Texels565x4's masked multiply-add on each vector.
        if constexpr (kFiveSixFive) {
            const __m256i redBlue = _mm256_set1_epi32(0x00F800F8), green = _mm256_set1_epi32(0x0000FC00);
            const __m256i place = _mm256_set1_epi32(0x20000004);
            a = _mm256_srli_epi32(
                _mm256_or_si256(_mm256_madd_epi16(_mm256_and_si256(a, redBlue), place), _mm256_and_si256(a, green)), 5);
            b = _mm256_srli_epi32(
                _mm256_or_si256(_mm256_madd_epi16(_mm256_and_si256(b, redBlue), place), _mm256_and_si256(b, green)), 5);
        } else {
            a = Texels4444x8(a);
            b = Texels4444x8(b);
        }
        // Every lane holds at most 0xFFFF, which the unsigned pack keeps.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8);
        // After the pack the quarters hold pixels 0-3, 8-11, 4-7 and 12-15. 0xD8 picks quarters 0,
        // 2, 1 and 3, so the 32 bytes stored are texels 0 to 15 in order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(texels + size_t(i) * 2), packed);
    }
    return i;
}
#endif

template <bool kFiveSixFive>
void To16(const uint32_t* pixels, uint8_t* texels, int count)
{
    int i = 0;
#if defined(__x86_64__) || defined(__i386__)
    // Without either vector branch i stays 0 and the scalar loop converts every pixel.
    i = CpuHasAvx2() ? To16Avx2<kFiveSixFive>(pixels, texels, count) : To16Sse2<kFiveSixFive>(pixels, texels, count);
#elif defined(__SSE2__)
    i = To16Sse2<kFiveSixFive>(pixels, texels, count);
#endif
    for (; i < count; ++i) {
        const uint16_t t = kFiveSixFive ? PixelTo565(pixels[i]) : PixelTo4444(pixels[i]);
        // memcpy writes the texel at any byte alignment.
        std::memcpy(texels + size_t(i) * 2, &t, 2);
    }
}

// The 5-6-5 texel's widening done on the pixel itself: its kept bits in
// place, each channel's top bits repeated below them (red and blue three,
// green two).
inline uint32_t Widened565(uint32_t pixel)
{
    const uint32_t kept = pixel & 0x00F8FCF8u;
    // E.g. red 0x80 keeps 0x80 and gains 0x04 from its top three bits, giving 0x84; white
    // 0x00FFFFFF gives 0xFFFFFFFF.
    return 0xFF000000u | kept | ((kept >> 5) & 0x00070007u) | ((kept >> 6) & 0x00000300u);
}

// Pixel words into texel words, scanning alpha (ScanAlpha's flags) on the
// way when asked: the pixels are read once.
#if defined(__x86_64__) || defined(__i386__)
template <bool kWiden, bool kScan>
__attribute__((target("avx2"))) int TexelWordsAvx2(const uint32_t* pixels, uint32_t* words, int count,
                                                   bool& transparent, bool& partial)
{
    // The same constants as Widened565, so every lane matches the scalar result.
    const __m256i keep = _mm256_set1_epi32(int(0x00F8FCF8u)), opaque = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i top3 = _mm256_set1_epi32(0x00070007), top2 = _mm256_set1_epi32(0x00000300);
    AlphaSpread256 spread, spread2;
    auto convert = [=](__m256i v) __attribute__((always_inline, target("avx2"))) {
        if constexpr (kWiden) {
            const __m256i kept = _mm256_and_si256(v, keep);
            v = _mm256_or_si256(_mm256_or_si256(opaque, kept),
                                _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(kept, 5), top3),
                                                _mm256_and_si256(_mm256_srli_epi32(kept, 6), top2)));
        }
        return v;
    };
    int i = 0;
    // Two vectors a step, each with its own spread: independent loads and
    // stores keep the memory busy.
    for (; i + 16 <= count; i += 16) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + i + 8));
        // Alpha is scanned from the pixels as loaded, before any widening.
        if constexpr (kScan) {
            spread.Add(a);
            spread2.Add(b);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(words + i), convert(a));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(words + i + 8), convert(b));
    }
    // One more eight-pixel step when 8 to 15 pixels remain; fewer than eight are left to the
    // caller.
    for (; i + 8 <= count; i += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + i));
        if constexpr (kScan)
            spread.Add(v);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(words + i), convert(v));
    }
    // The two spreads are combined before their findings go to the flags, so the pixels of both
    // vectors count.
    if constexpr (kScan) {
        spread.Merge(spread2);
        spread.Flags(transparent, partial);
    }
    return i;
}

// Pixel words copied whole with their alpha scanned on the way, 64 a step.
__attribute__((target("avx512f,avx512bw"), noinline)) int CopyScanningAvx512(const uint32_t* pixels, uint32_t* words,
                                                                  int count, bool& transparent, bool& partial)
{
    AlphaSpread512 spread;
    int i = 0;
    // Four 16-pixel vectors a step. The words are stored as loaded because this path only serves
    // the unwidened copy.
    for (; i + 64 <= count; i += 64) {
        const __m512i a = _mm512_loadu_si512(pixels + i), b = _mm512_loadu_si512(pixels + i + 16);
        const __m512i c = _mm512_loadu_si512(pixels + i + 32), d = _mm512_loadu_si512(pixels + i + 48);
        spread.AddFour(a, b, c, d);
        _mm512_storeu_si512(words + i, a);
        _mm512_storeu_si512(words + i + 16, b);
        _mm512_storeu_si512(words + i + 32, c);
        _mm512_storeu_si512(words + i + 48, d);
    }
    spread.Flags(transparent, partial);
    return i;
}

template <bool kWiden, bool kScan>
int TexelWordsSse2(const uint32_t* pixels, uint32_t* words, int count, bool& transparent, bool& partial)
{
    const __m128i keep = _mm_set1_epi32(int(0x00F8FCF8u)), opaque = _mm_set1_epi32(int(0xFF000000u));
    const __m128i top3 = _mm_set1_epi32(0x00070007), top2 = _mm_set1_epi32(0x00000300);
    AlphaSpread128 spread;
    int i = 0;
    // Four pixels a step, so the count returned is a multiple of four.
    for (; i + 4 <= count; i += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
        if constexpr (kScan)
            spread.Add(v);
        if constexpr (kWiden) {
            const __m128i kept = _mm_and_si128(v, keep);
            v = _mm_or_si128(_mm_or_si128(opaque, kept), _mm_or_si128(_mm_and_si128(_mm_srli_epi32(kept, 5), top3),
                                                                      _mm_and_si128(_mm_srli_epi32(kept, 6), top2)));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(words + i), v);
    }
    if constexpr (kScan)
        spread.Flags(transparent, partial);
    return i;
}
#endif

template <bool kWiden, bool kScan>
void TexelWords(const uint32_t* pixels, uint32_t* words, int count, bool& transparent, bool& partial)
{
    int i = 0;
#if defined(__x86_64__) || defined(__i386__)
    // The AVX-512 copy serves only the unwidened scanning case. E.g. of 150 pixels it does 128,
    // AVX2 then does 16 and the scalar loop the last 6.
    if (!kWiden && kScan && CpuHasAvx512())
        i = CopyScanningAvx512(pixels, words, count, transparent, partial);
    // What the widest form left, or all of it.
    const int rest = count - i;
    i += CpuHasAvx2() ? TexelWordsAvx2<kWiden, kScan>(pixels + i, words + i, rest, transparent, partial)
                      : TexelWordsSse2<kWiden, kScan>(pixels + i, words + i, rest, transparent, partial);
#endif
    for (; i < count; ++i) {
        if constexpr (kScan)
            AddAlphaOf(pixels[i], transparent, partial);
        // Each leftover pixel is scanned and converted the same way as in the vector forms.
        words[i] = kWiden ? Widened565(pixels[i]) : pixels[i];
    }
}

} // namespace

void PixelsToTexelWords(const uint32_t* pixels, uint32_t* words, int count, TextureFormat format,
                        AlphaFound* alpha)
{
    if (count <= 0)
        return;
    bool transparent = false, partial = false;
    const bool widen = format == TEXTUREFORMAT_R5G6B5;
    // With no scan and no widening the words are a plain copy. Without `alpha` the flags are local
    // and discarded. Any format but R5G6B5, A4R4G4B4 included, is copied unchanged.
    if (!alpha && !widen)
        std::memcpy(words, pixels, size_t(count) * 4);
    else if (!alpha)
        TexelWords<true, false>(pixels, words, count, transparent, partial);
    else if (widen)
        TexelWords<true, true>(pixels, words, count, alpha->transparent, alpha->partial);
    else
        TexelWords<false, true>(pixels, words, count, alpha->transparent, alpha->partial);
}

void PixelsToTexels(const uint32_t* pixels, uint8_t* texels, int count, TextureFormat format)
{
    if (count <= 0)
        return;
    switch (format) {
    case TEXTUREFORMAT_A8R8G8B8: std::memcpy(texels, pixels, size_t(count) * 4); break;
    case TEXTUREFORMAT_R5G6B5: To16<true>(pixels, texels, count); break;
    case TEXTUREFORMAT_A4R4G4B4: To16<false>(pixels, texels, count); break;
    default: std::memset(texels, 0, size_t(count)); break; // P8 without a palette form
    }
}

PaletteTexels::PaletteTexels(const uint32_t* palette, TextureFormat format) : mPalette(palette), mFormat(format)
{
    // All 256 texels are made up front so Convert is a table lookup. Every format but A4R4G4B4
    // gets 5-6-5 here; only Convert's default branch reads the table.
    for (int i = 0; i < 256; ++i)
        mTexels16[i] = format == TEXTUREFORMAT_A4R4G4B4 ? PixelTo4444(palette[i]) : PixelTo565(palette[i]);
}

void PaletteTexels::Convert(const uint8_t* indices, uint8_t* texels, int count) const
{
    if (count <= 0)
        return;
    // Indices are bytes, so every lookup stays inside the 256 entries. A8R8G8B8 copies the palette
    // word itself; the default case copies the precomputed 16-bit texel.
    switch (mFormat) {
    case TEXTUREFORMAT_P8: std::memcpy(texels, indices, size_t(count)); break;
    case TEXTUREFORMAT_A8R8G8B8:
        for (int i = 0; i < count; ++i)
            std::memcpy(texels + size_t(i) * 4, &mPalette[indices[i]], 4);
        break;
    default:
        for (int i = 0; i < count; ++i)
            std::memcpy(texels + size_t(i) * 2, &mTexels16[indices[i]], 2);
        break;
    }
}

} // namespace Jorl
