// Triangles drawn additively in one pass against the two-pass way they are
// defined by: drawn normally into a clear argb8888 picture, whose pixels
// are then added to the destination weighted by their alpha.
#include "RasterFixtures.h"
#include "RasterReference.h"

#include "engine/raster/PixelStages.h"
#include "engine/raster/RasterizeTriangles.h"
#include "engine/raster/SpanFillers.h"
#include "engine/util/CpuFeatures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <type_traits>

using namespace Jorl;

namespace {

// The picture's pixels added onto the destination's: each channel plus the
// picture's channel times its alpha over 255, at most 255; alpha kept.
void AddPicture(const RasterTest::GuardedSurface& picture, RasterTest::GuardedSurface& destination)
{
    for (int y = 0; y < destination.Height(); ++y)
        for (int x = 0; x < destination.Width(); ++x) {
            const uint32_t s = picture.Get32(x, y), d = destination.Get32(x, y);
            uint32_t out = d & 0xFF000000u;
            for (int shift : {16, 8, 0}) {
                const uint32_t sum = ((d >> shift) & 255) + ((s >> shift) & 255) * (s >> 24) / 255;
                out |= std::min(sum, 255u) << shift;
            }
            destination.Set(x, y, out);
        }
}

// Every set of feature bits, at every level the rows' dispatch can pick.
class AdditiveFillerTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        InitSpanFillers();
        LimitCpuForms(GetParam() ? CpuForms::All : CpuForms::Baseline);
    }
    void TearDown() override { LimitCpuForms(CpuForms::All); }
};

TEST_P(AdditiveFillerTest, EachFillerAddsWhatItsNormalFillerDrawsOntoAClearPicture)
{
    std::mt19937 random(63);
    for (unsigned flags = 0; flags < 32; ++flags) {
        SCOPED_TRACE(SpanFillerName(int(flags)));
        // Small triangles for the edges, wide ones (over mostly opaque
        // pixels) for the rows drawn eight at a time.
        for (int trial = 0; trial < 45; ++trial) {
            const int size = trial % 3 == 0 ? 80 : 40;
            const int tw = 1 + int(random() % (size == 96 ? 40 : 12)), th = 1 + int(random() % (size == 96 ? 40 : 12));
            const std::vector<uint32_t> texels = RasterTest::RandomTexture(random, tw, th);
            const SpanTexture texture{texels.data(), tw, tw * th};
            const SpanColor color = RasterTest::RandomSpanColor(random);
            SpanVertex v[3];
            RasterTest::RandomTriangle(random, size, size, tw, th, v);

            RasterTest::GuardedSurface actual(size, size, 4);
            actual.FillRandom(random);
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    if (random() % 4 != 0)
                        actual.Set(x, y, actual.Get32(x, y) | 0xFF000000u);
            RasterTest::GuardedSurface expected = actual, picture(size, size, 4);
            DispatchAdditiveSpanFiller((flags & kSpanTextured) != 0, (flags & kSpanBlended) != 0,
                                       (flags & kSpanVertexColours) != 0, (flags & kSpanModulated) != 0, v,
                                       actual.Origin(), actual.Pitch(), &texture, &color,
                                       (flags & kSpanFiltered) != 0);
            RasterReference::Fill(int(flags), v, picture.Origin(), picture.Pitch(), texture, color);
            AddPicture(picture, expected);
            ASSERT_EQ(actual.Bytes(), expected.Bytes()) << "trial " << trial;
            ASSERT_TRUE(actual.GuardIntact());
        }
    }
}

// Whole blits as the images make them: a picture's four corners turned,
// scaled, at fractional places, partly outside the clip, so that both
// triangles of the strip meet along a slanted edge and the clip makes
// polygons of several triangles. A pixel drawn twice would be added twice.
TEST_P(AdditiveFillerTest, TurnedScaledClippedStripsAddWhatTheNormalDrawMakesOfAClearPicture)
{
    std::mt19937 random(163);
    constexpr int kSize = 96;
    for (int trial = 0; trial < 160; ++trial) {
        const int tw = 2 + int(random() % 40), th = 2 + int(random() % 40);
        std::vector<uint32_t> texels = RasterTest::RandomTexture(random, tw, th);
        const bool hasAlpha = trial % 4 != 0;
        if (!hasAlpha)
            for (uint32_t& t : texels)
                t |= 0xFF000000u;
        const RasterTexture texture{texels.data(), tw, th, hasAlpha, false};
        const bool filter = trial % 2 == 1;
        const uint32_t c = trial % 3 == 0 ? 0xFFFFFFFFu : RasterTest::RandomColor(random);
        const Color colour(int((c >> 16) & 255), int((c >> 8) & 255), int(c & 255), int(c >> 24));
        // Level and nearly level, at the picture's own size and about it,
        // now and then: each group's texels neighbours on one texture row.
        const double angle = trial % 5 == 0   ? 0.0
                             : trial % 5 == 1 ? (double(random() % 200) - 100.0) / 100000.0
                                              : double(random() % 6283) / 1000.0;
        const double scale = trial % 4 == 0 ? 1.0 + (double(random() % 200) - 100.0) / 100000.0
                                            : 0.3 + double(random() % 300) / 100.0;
        const double cx = double(random() % (kSize * 100)) / 100.0, cy = double(random() % (kSize * 100)) / 100.0;
        const double cs = std::cos(angle) * scale, sn = std::sin(angle) * scale;
        TriVertex strip[4];
        const float corners[4][4] = {{-0.5f, -0.5f, 0, 0}, {0.5f, -0.5f, 1, 0}, {-0.5f, 0.5f, 0, 1}, {0.5f, 0.5f, 1, 1}};
        for (int k = 0; k < 4; ++k) {
            const double px = corners[k][0] * tw, py = corners[k][1] * th;
            strip[k] = TriVertex{float(cs * px - sn * py + cx), float(sn * px + cs * py + cy), corners[k][2],
                                 corners[k][3], 0};
        }
        const int clipX = int(random() % 30), clipY = int(random() % 30);
        const Rect clip(clipX, clipY, kSize - clipX - int(random() % 30), kSize - clipY - int(random() % 30));
        SCOPED_TRACE(testing::Message() << "trial " << trial << " filter " << filter << " angle " << angle);

        RasterTest::GuardedSurface actual(kSize, kSize, 4);
        actual.FillRandom(random);
        RasterTest::GuardedSurface expected = actual, picture(kSize, kSize, 4);
        AddTriangles(strip, 4, &texture, colour, clip, actual.Origin(), actual.Pitch(), filter, false);
        RasterizeTriangles(strip, 4, &texture, colour, 0, clip, picture.Origin(), picture.Pitch(), kFormatArgb8888,
                           filter, false);
        AddPicture(picture, expected);
        ASSERT_EQ(actual.Bytes(), expected.Bytes());
        ASSERT_TRUE(actual.GuardIntact());
    }
}

// The vector rows against the stage pixel by pixel for every texel alpha
// and every channel value, through colours that modulate or not: each
// row reads a texture row whose alpha is the row's number.
TEST(AdditiveRowsTest, VectorRowsAddWhatTheStageAddsForEveryAlphaAndChannel)
{
    if (!CpuHasAvx2())
        GTEST_SKIP() << "no AVX2";
    std::vector<uint32_t> texels(256 * 256);
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x)
            texels[y * 256 + x] = y << 24 | x << 16 | (255 - x) << 8 | ((x * 7) & 255);
    const SpanTexture texture{texels.data(), 256, 256 * 256};
    const SpanColor colours[] = {{255, 255, 255, 255}, {37, 255, 200, 100}, {254, 10, 255, 128}, {128, 255, 255, 255}};
    std::mt19937 random(6363);
    for (const SpanColor& colour : colours)
        for (bool blended : {false, true}) {
            const bool modulated = colour.a != 255 || colour.r != 255 || colour.g != 255 || colour.b != 255;
            SCOPED_TRACE(testing::Message() << "alpha " << colour.a << " blended " << blended);
            for (uint32_t y = 0; y < 256; ++y) {
                uint32_t vector[256], scalar[256];
                for (uint32_t& d : vector)
                    d = uint32_t(random());
                std::copy(std::begin(vector), std::end(vector), scalar);
                const int32_t v = int32_t(y << 16 | 0x8000);
                ASSERT_EQ(TexturedRowAvx2(SpanRowKind{true, blended, modulated, false, true}, vector, 256, 0x8000, v,
                                          0x10000, 0, texture, colour),
                          256);
                for (int32_t x = 0; x < 256; ++x) {
                    const int32_t q[2] = {x << 16 | 0x8000, v};
                    auto add = [&](auto flags) {
                        AdditiveStage<TexturedStage<Argb8888Layout, decltype(flags)::value>>(&texture, &colour)(
                            &scalar[x], q);
                    };
                    constexpr unsigned kT = kSpanTextured, kB = kSpanBlended, kM = kSpanModulated;
                    if (blended && modulated)
                        add(std::integral_constant<unsigned, kT | kB | kM>{});
                    else if (blended)
                        add(std::integral_constant<unsigned, kT | kB>{});
                    else if (modulated)
                        add(std::integral_constant<unsigned, kT | kM>{});
                    else
                        add(std::integral_constant<unsigned, kT>{});
                }
                for (int x = 0; x < 256; ++x)
                    ASSERT_EQ(vector[x], scalar[x]) << std::hex << "texel " << texels[y * 256 + uint32_t(x)];
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Levels, AdditiveFillerTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Wide" : "Baseline"; });

} // namespace
