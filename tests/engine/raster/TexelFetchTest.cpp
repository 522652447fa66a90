// Nearest and four-texel fetches at the texture's edges and inside.
#include "RasterFixtures.h"
#include "RasterReference.h"

#include "engine/raster/TexelFetch.h"

#include <gtest/gtest.h>

using namespace Jorl;

namespace {

constexpr int32_t kHalf = 0x8000;
constexpr int32_t kOne = 0x10000;

TEST(TexelFetchTest, FilterTexelBase)
{
    const std::pair<int32_t, int32_t> cases[] = {
        {0x28000, 0x20000}, {0x10000, 0x10000}, {1, 0},         {0, -0x10000},
        {-1, -0x20000},     {-0x4000, -0x20000}, {-0x10000, -0x20000}, {-0x18000, -0x30000},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(FilterTexelBase(in), out) << std::hex << in;
}

struct Texture4x3 {
    // 4 x 3 texels, each a different colour and alpha.
    uint32_t texels[12];
    SpanTexture span{texels, 4, 12};
    Texture4x3()
    {
        for (int i = 0; i < 12; ++i)
            texels[i] = uint32_t(0x10 + i * 0x11) << 24 | uint32_t(i * 20) << 16 | uint32_t(255 - i * 20) << 8 | 0x40;
    }
};

TEST(TexelFetchTest, NearestReadsThePositionsTexelWithoutWrappingOrClamping)
{
    Texture4x3 t;
    struct Case {
        int32_t u, v;
        uint32_t expected;
    };
    const Case cases[] = {
        {0, 0, t.texels[0]},
        {3 * kOne + 0xFFFF, 2 * kOne + 0xFFFF, t.texels[11]},
        {kOne + kHalf, kOne, t.texels[5]},
        {4 * kOne, 0, t.texels[4]},      // beyond the row's end: the next row
        {5 * kOne, 2 * kOne, 0},         // beyond the last texel
        {0, 3 * kOne, 0},                // beyond the last row
        {-1, kOne, 0},                   // negative: column 65535
        {0, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FetchTexel(t.span, c.u, c.v), c.expected) << std::hex << c.u << " " << c.v;
    // A texel count of 0 makes every read 0.
    SpanTexture empty{t.texels, 4, 0};
    EXPECT_EQ(FetchTexel(empty, 0, 0), 0u);
    EXPECT_EQ(FetchTexelFiltered(empty, kOne + kHalf, kOne + kHalf), 0u);
}

TEST(TexelFetchTest, FourTexelFilterAtTheCentresEdgesAndCorners)
{
    std::vector<uint32_t> white(16, 0xFFFFFFFF);
    const SpanTexture opaque{white.data(), 4, 16};
    // At a texel centre away from the first row and column: alpha one less,
    // channels times 254/256.
    EXPECT_EQ(FetchTexelFiltered(opaque, kOne + kHalf, 2 * kOne + kHalf), 0xFEFDFDFDu);
    // Exactly between four opaque white texels.
    EXPECT_EQ(FetchTexelFiltered(opaque, 2 * kOne, 2 * kOne), 0xFCFBFBFBu);
    // Three quarters into the last row: the rows below read 0.
    EXPECT_EQ(FetchTexelFiltered(opaque, kOne + kHalf, 3 * kOne + 0xC000) >> 24, 191u);
    // At the centre of the first row the footprint starts on the row above,
    // which reads 0.
    EXPECT_EQ(FetchTexelFiltered(opaque, kOne, kHalf) >> 24, 0u);
    // A fully transparent footprint yields 0.
    std::vector<uint32_t> clear(16, 0x00FFFFFF);
    EXPECT_EQ(FetchTexelFiltered(SpanTexture{clear.data(), 4, 16}, 2 * kOne, 2 * kOne), 0u);

    Texture4x3 t;
    const uint32_t half = 0x80FF0000; // half-transparent red
    uint32_t texels[16];
    std::fill(std::begin(texels), std::end(texels), half);
    EXPECT_EQ(FetchTexelFiltered(SpanTexture{texels, 4, 16}, kOne + kHalf, kOne + kHalf), 0x7F7E0000u);
    // At the centre of column 0 of row 1 the sample is the last texel of
    // row 0, alpha one less, channels scaled.
    const uint32_t last = t.texels[3];
    const uint32_t a = (last >> 24) - 1;
    const uint32_t expected = a << 24 | ((((last >> 16) & 255) * a) >> 8) << 16 |
                              ((((last >> 8) & 255) * a) >> 8) << 8 | (((last & 255) * a) >> 8);
    EXPECT_EQ(FetchTexelFiltered(t.span, kHalf, kOne + kHalf), expected);
}

TEST(TexelFetchTest, BothFetchesMatchTheReferenceEverywhere)
{
    std::mt19937 random(9);
    for (int trial = 0; trial < 20; ++trial) {
        const int w = 1 + int(random() % 9), h = 1 + int(random() % 9);
        const std::vector<uint32_t> texels = RasterTest::RandomTexture(random, w, h);
        const SpanTexture texture{texels.data(), w, w * h};
        for (int i = 0; i < 2000; ++i) {
            const int32_t u = int32_t(random() % uint32_t((w + 4) << 16)) - 2 * kOne;
            const int32_t v = int32_t(random() % uint32_t((h + 4) << 16)) - 2 * kOne;
            ASSERT_EQ(FetchTexel(texture, u, v), RasterReference::FetchTexel(texture, u, v));
            ASSERT_EQ(FetchTexelFiltered(texture, u, v), RasterReference::FetchTexelFiltered(texture, u, v));
        }
    }
}

} // namespace
