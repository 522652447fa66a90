// The 32-bit pixel stages on the values where their arithmetic shows: the
// thresholds, the two compositions, modulation, the constant colour acting
// twice, and the four-texel filter's weighting.
#include "PixelFixture.h"
#include "RasterFixtures.h"
#include "engine/raster/OverAvx2.h"
#include "engine/raster/PixelFormats.h"
#include "engine/util/CpuFeatures.h"

#include <gtest/gtest.h>

namespace {

using RasterTest::At;
using RasterTest::PixelCase;

// Table entries by name.
enum : int {
    kArgbG = 4, kArgbT = 16, kArgbTM = 18, kArgbTG = 20, kArgbTB = 24, kArgbTBM = 26, kArgbTBG = 28, kArgbTBF = 25,
    kRgbG = 36, kRgbGM = 38, kRgbT = 48, kRgbTM = 50, kRgbTGM = 54, kRgbTB = 56, kRgbTBF = 57, kRgbTBM = 58,
    kRgbTBMF = 59, kRgbTBG = 60, kRgbTBGF = 61, kRgbTBGMF = 63,
};
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kNone = 0; // vertex colour of fillers that read none

TEST(PixelStage32Test, EdgeCases)
{
    const PixelCase cases[] = {
        // Over, group 0: onto an opaque pixel the alpha stays 255.
        {kArgbTB, 0x80FF0000, kNone, kWhite, 0xFF0000FF, 0xFF7F007F},
        // Onto a fully transparent pixel: alpha sa - 1, the source colour.
        {kArgbTB, 0x80FF0000, kNone, kWhite, 0x000000FF, 0x7FFE0000},
        // Nothing over nothing leaves the pixel (no division by zero).
        {kArgbTBM, 0xFFFFFFFF, kNone, 0x00FFFFFF, 0x00123456, 0x00123456},
        {kArgbTG, 0xFFFFFFFF, 0x00FFFFFF, kWhite, 0x00654321, 0x00654321},
        // Mix, group 1: white at 128 into black; the top byte becomes 0xFF.
        {kRgbTB, 0x80FFFFFF, kNone, kWhite, 0x00000000, 0xFF7F7F7F},
        {kRgbTB, 0x80FFFFFF, kNone, kWhite, 0x12FFFFFF, 0xFFFDFDFD},

        // Vertex colours: alpha 255 opaque in both groups, alpha 0 nothing.
        {kArgbG, 0, 0xFF102030, kWhite, 0x00ABCDEF, 0xFF102030},
        {kRgbG, 0, 0xFF102030, kWhite, 0x00ABCDEF, 0xFF102030},
        {kRgbG, 0, 0x00FFFFFF, kWhite, 0x00ABCDEF, 0x00ABCDEF},
        // Exactly 240.0 blends with sa = 240; exactly 8.0 draws nothing.
        {kRgbG, 0, 0xF0FFFFFF, kWhite, 0x00000000, 0xFFEFEFEF},
        {kRgbG, 0, 0x08FFFFFF, kWhite, 0x00000000, 0x00000000},
        {kRgbG, 0, 0x09FFFFFF, kWhite, 0x00000000, 0xFF080808},
        // The constant alpha 128 turns vertex alpha 255 into 127.5: sa = 127.
        {kRgbGM, 0, 0xFFFFFFFF, 0x80FFFFFF, 0x00000000, 0xFF7E7E7E},

        // Plain textured: the texel with its top byte set, in both groups.
        {kArgbT, 0x12345678, kNone, kWhite, 0x00ABCDEF, 0xFF345678},
        {kRgbT, 0x00345678, kNone, kWhite, 0x00ABCDEF, 0xFF345678},
        // Blended texels: 8 nothing, 9 sa = 9, 239 blends, 240 opaque and
        // not dimmed.
        {kRgbTB, 0x08FFFFFF, kNone, kWhite, 0xFF000000, 0xFF000000},
        {kRgbTB, 0x09FFFFFF, kNone, kWhite, 0xFF000000, 0xFF080808},
        {kRgbTB, 0xEFFFFFFF, kNone, kWhite, 0xFF000000, 0xFFEEEEEE},
        {kRgbTB, 0xF0FF0000, kNone, kWhite, 0xFF0000FF, 0xFFFF0000},
        {kRgbTB, 0xFEFF0000, kNone, kWhite, 0xFF0000FF, 0xFFFF0000},
        // An opaque texture under the constant alpha 128 composites with
        // sa = 127 although the filler has no B.
        {kRgbTM, 0xFFFFFFFF, kNone, 0x80FFFFFF, 0xFF000000, 0xFF7E7E7E},
        {kArgbTM, 0xFFFFFFFF, kNone, 0x80FFFFFF, 0xFF000000, 0xFF7E7E7E},
        // With white vertex colours as well the constant acts twice: sa = 62.
        {kRgbTGM, 0xFFFFFFFF, 0xFFFFFFFF, 0x80FFFFFF, 0xFF000000, 0xFF3D3D3D},
        // Modulated alpha 0 after a texel that passed the skip test: the
        // destination is dimmed by 255/256 and gets its top byte.
        {kRgbTBG, 0xFFFFFFFF, 0x00FFFFFF, kWhite, 0x00FFFFFF, 0xFFFEFEFE},
        {kRgbTBG, 0x08FFFFFF, 0x00FFFFFF, kWhite, 0x00FFFFFF, 0x00FFFFFF},
        // K.a 255 gives A = 254 (opaque, each channel one lower), 241 gives
        // A = 240 (opaque), 240 gives 239 (blend).
        {kRgbTBM, 0xFFFFFFFF, kNone, kWhite, 0xFF000000, 0xFFFEFEFE},
        {kRgbTBM, 0xFFFFFFFF, kNone, 0xF1FFFFFF, 0xFF000000, 0xFFFEFEFE},
        {kRgbTBM, 0xFFFFFFFF, kNone, 0xF0FFFFFF, 0xFF000000, 0xFFEDEDED},
        {kRgbTBM, 0xFFFFFFFF, kNone, 0xFF80FF00, 0xFF000000, 0xFF7FFE00},
        // The skip reads the texel's alpha alone: 9 under K.a 128 blends
        // with A = 4.
        {kRgbTBM, 0x09000000, kNone, 0x80FFFFFF, 0xFFFFFFFF, 0xFFFAFAFA},

        // Four-texel filter: a filtered alpha of 8 skips, 9 blends, 240 is
        // written opaque; an opaque white texture at a texel centre gives
        // 253, between four texels 251.
        {kRgbTBF, 0x09FFFFFF, kNone, kWhite, 0xFF000000, 0xFF000000},
        {kRgbTBF, 0x0AFFFFFF, kNone, kWhite, 0xFF000000, 0xFF080808},
        {kRgbTBF, 0xF1FFFFFF, kNone, kWhite, 0xFF000000, 0xFFEFEFEF},
        {kRgbTBF, 0xFFFFFFFF, kNone, kWhite, 0xFF000000, 0xFFFDFDFD},
        {kRgbTBF, 0xFFFFFFFF, kNone, kWhite, 0xFF000000, 0xFFFBFBFB, At::BetweenFour},
        // Half-transparent red over white.
        {kRgbTBF, 0x80FF0000, kNone, kWhite, 0xFFFFFFFF, 0xFFFD7F7F},
        // fa = 0 still rewrites every pixel that passed the skip test.
        {kRgbTBMF, 0xFFFFFFFF, kNone, 0x00FFFFFF, 0xFFFFFFFF, 0xFFFEFEFE},
        {kRgbTBGF, 0xFFFFFFFF, 0x00FFFFFF, kWhite, 0xFF010101, 0xFF000000},
        // White under white vertices: 251 at texel centres, 249 between four.
        {kRgbTBGF, 0xFFFFFFFF, 0xFFFFFFFF, kWhite, 0xFF000000, 0xFFFBFBFB},
        {kRgbTBGF, 0xFFFFFFFF, 0xFFFFFFFF, kWhite, 0xFF000000, 0xFFF9F9F9, At::BetweenFour},
        // Both constant and vertex alpha: fa 253 at CA 255, 241 at CA 249.
        {kRgbTBGMF, 0xFFFFFFFF, 0xFFFFFFFF, 0xF9FFFFFF, 0xFF000000, 0xFFEBEBEB},
        // The premultiplied over in group 0.
        {kArgbTBF, 0x80FF0000, kNone, kWhite, 0xFFFFFFFF, 0xFFFD7F7F},
    };
    for (const PixelCase& c : cases)
        EXPECT_EQ(RasterTest::DrawOnePixel(c), c.expected)
            << Jorl::SpanFillerName(c.entry) << std::hex << " texel " << c.texel << " vertex " << c.vertex
            << " constant " << c.constant << " before " << c.before;
}

TEST(PixelStage32Test, The888FillersNeverReadTheTopByteAndWrite0xFFIntoIt)
{
    Jorl::InitSpanFillers();
    std::mt19937 random(888);
    for (int entry = 0; entry < 32; ++entry) {
        const int index = 32 + entry;
        SCOPED_TRACE(Jorl::SpanFillerName(index));
        for (int trial = 0; trial < 30; ++trial) {
            const int tw = 1 + int(random() % 8), th = 1 + int(random() % 8);
            const std::vector<uint32_t> texels = RasterTest::RandomTexture(random, tw, th);
            const Jorl::SpanTexture texture{texels.data(), tw, tw * th};
            const Jorl::SpanColor color = RasterTest::RandomSpanColor(random);
            Jorl::SpanVertex v[3];
            RasterTest::RandomTriangle(random, 24, 24, tw, th, v);
            // Two destinations alike but for their top bytes.
            RasterTest::GuardedSurface a(24, 24, 4), b(24, 24, 4);
            a.FillRandom(random);
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 24; ++x)
                    b.Set(x, y, a.Get32(x, y) ^ (uint32_t(random()) & 0xFF000000u));
            const RasterTest::GuardedSurface before = a;
            Jorl::SpanFillerTable[index](v, a.Origin(), a.Pitch(), &texture, &color);
            Jorl::SpanFillerTable[index](v, b.Origin(), b.Pitch(), &texture, &color);
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 24; ++x) {
                    const uint32_t pa = a.Get32(x, y), pb = b.Get32(x, y);
                    ASSERT_EQ(pa & 0xFFFFFF, pb & 0xFFFFFF) << x << "," << y;
                    if (pa != before.Get32(x, y)) {
                        ASSERT_EQ(pa >> 24, 0xFFu) << x << "," << y;
                        ASSERT_EQ(pb >> 24, 0xFFu) << x << "," << y;
                    }
                }
        }
    }
}

TEST(PixelStage32Test, AChannelThatUndershootsZeroReadsAsZero)
{
    // Near a vertex of channel 0 the walk can step a hair below zero. Read
    // as it stands such a channel would be full (an opaque speckle at the
    // edge of a fade); it reads as 0, in every layout.
    Jorl::InitSpanFillers();
    const uint32_t texel = 0xFF000000;
    const Jorl::SpanTexture texture{&texel, 1, 1};
    const Jorl::SpanColor white;
    struct Case {
        int entry;
        uint32_t before, expected;
    };
    const Case cases[] = {
        {4, 0xFF00FF00, 0xFF00FF00},  // untextured: alpha 0, nothing drawn
        {36, 0xFF00FF00, 0xFF00FF00},
        {68, 0x07E0, 0x07E0},
        {100, 0x03E0, 0x03E0},
        {60, 0xFFFFFFFF, 0xFFFEFEFE}, // textured: factor 0, the pixel dims
        {28, 0xFFFFFFFF, 0xFEFEFEFE}, // over with sa = 0 onto an opaque pixel
        {92, 0xFFFF, 0xF7BE},
    };
    for (const Case& c : cases) {
        Jorl::SpanVertex v[3];
        const int32_t xy[3][2] = {{0, 0}, {0x10000, 0}, {0, 0x10000}};
        for (int k = 0; k < 3; ++k) {
            v[k].x = xy[k][0];
            v[k].y = xy[k][1];
            v[k].a = v[k].r = v[k].g = v[k].b = -1;
            v[k].u = v[k].v = 0x8000;
        }
        uint32_t pixel = c.before;
        Jorl::SpanFillerTable[c.entry](v, reinterpret_cast<uint8_t*>(&pixel), 4, &texture, &white);
        EXPECT_EQ(pixel, c.expected) << Jorl::SpanFillerName(c.entry);
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Every source and destination alpha with channels at and beside the ends:
// the vector "over" takes one reciprocal for its three quotients, or a
// shift or a multiply for the divisors 256 and 255, which must give the
// scalar division's quotient every time.
__attribute__((target("avx2"))) void CompareOverForAlphas(uint32_t sa, uint32_t c, uint32_t d, uint32_t* vector,
                                                           uint32_t* straight, uint32_t* uniform, uint32_t* scalar)
{
    alignas(32) uint32_t destination[8];
    alignas(32) int32_t alphas[8];
    for (uint32_t da = 0; da < 256; da += 8) {
        for (int lane = 0; lane < 8; ++lane) {
            destination[lane] = (da + uint32_t(lane)) << 24 | d;
            alphas[lane] = int32_t(sa);
            scalar[da + uint32_t(lane)] = destination[lane];
            Jorl::Argb8888Layout::BlendStraight(&scalar[da + uint32_t(lane)], c, sa);
        }
        const __m256i D = _mm256_load_si256(reinterpret_cast<const __m256i*>(destination));
        const __m256i a = _mm256_load_si256(reinterpret_cast<const __m256i*>(alphas));
        auto weighted = [&](int shift) __attribute__((target("avx2"))) {
            return _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_set1_epi32(int((c >> shift) & 0xFF)), a), 8);
        };
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(vector + da),
                            Jorl::OverArgb8888Avx2(D, weighted(16), weighted(8), weighted(0), a));
        // From the colour word: the 16-bit halves while the divisors are 255
        // and 256 (one lane of another divisor sends all eight the long way).
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(straight + da),
                            Jorl::OverStraightArgb8888Avx2(D, _mm256_set1_epi32(int(c | 0xAB000000u)), a));
    }
    // Eight lanes of one destination alpha, so that every divisor takes
    // the short way where it can.
    for (uint32_t da = 0; da < 256; ++da) {
        const __m256i D = _mm256_set1_epi32(int(da << 24 | d));
        const __m256i over = Jorl::OverStraightArgb8888Avx2(D, _mm256_set1_epi32(int(c)), _mm256_set1_epi32(int(sa)));
        uniform[da] = uint32_t(_mm256_extract_epi32(over, 5));
    }
}

TEST(PixelStage32Test, VectorOverMatchesTheScalarOverForEveryAlpha)
{
    if (!Jorl::CpuHasAvx2())
        GTEST_SKIP() << "no AVX2";
    const uint32_t channels[] = {0x000000, 0xFFFFFF, 0x01FE7F, 0x80FF01};
    for (uint32_t sa = 0; sa < 256; ++sa)
        for (uint32_t c : channels)
            for (uint32_t d : channels) {
                uint32_t vector[256], straight[256], uniform[256], scalar[256];
                CompareOverForAlphas(sa, c, d, vector, straight, uniform, scalar);
                for (int da = 0; da < 256; ++da) {
                    ASSERT_EQ(vector[da], scalar[da]) << std::hex << "sa " << sa << " da " << da << " c " << c
                                                      << " d " << d;
                    ASSERT_EQ(straight[da], scalar[da]) << std::hex << "straight, sa " << sa << " da " << da
                                                        << " c " << c << " d " << d;
                    ASSERT_EQ(uniform[da], scalar[da]) << std::hex << "uniform, sa " << sa << " da " << da
                                                       << " c " << c << " d " << d;
                }
            }
}

// An opaque pixel whose three channels are three bijections of d.
constexpr uint32_t OpaqueChannels(uint32_t d)
{
    return 0xFF000000u | d << 16 | (d ^ 0x5A) << 8 | (255 - d);
}

// Onto opaque pixels (a frame's own, where nearly all drawing lands) the
// vector "over" takes a shorter way of its own: every source alpha, every
// source channel over every destination channel. Each channel of the colour
// word runs through a different bijection of the byte so that red, green and
// blue each meet every pair; the source's alpha byte must be ignored.
__attribute__((target("avx2"))) void OverOntoOpaque(uint32_t sa, uint32_t c, uint32_t* out)
{
    alignas(32) uint32_t destination[8];
    for (uint32_t d = 0; d < 256; d += 8) {
        for (uint32_t lane = 0; lane < 8; ++lane)
            destination[lane] = OpaqueChannels(d + lane);
        const __m256i D = _mm256_load_si256(reinterpret_cast<const __m256i*>(destination));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + d),
                            Jorl::OverStraightArgb8888Avx2(D, _mm256_set1_epi32(int(c)), _mm256_set1_epi32(int(sa))));
    }
}

TEST(PixelStage32Test, VectorOverOntoOpaquePixelsMatchesTheScalarOverForEveryValue)
{
    if (!Jorl::CpuHasAvx2())
        GTEST_SKIP() << "no AVX2";
    for (uint32_t sa = 0; sa < 256; ++sa)
        for (uint32_t s = 0; s < 256; ++s) {
            const uint32_t c = 0xAB000000u | s << 16 | (255 - s) << 8 | (s ^ 0xA5);
            uint32_t vector[256];
            OverOntoOpaque(sa, c, vector);
            for (uint32_t d = 0; d < 256; ++d) {
                uint32_t scalar = OpaqueChannels(d);
                Jorl::Argb8888Layout::BlendStraight(&scalar, c, sa);
                ASSERT_EQ(vector[d], scalar) << std::hex << "sa " << sa << " c " << c << " d " << OpaqueChannels(d);
            }
        }
}
#endif

} // namespace
