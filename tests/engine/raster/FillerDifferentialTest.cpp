// Every entry of the table against the reference filler, on random
// triangles, textures, colours and destinations.
#include "RasterFixtures.h"
#include "RasterReference.h"

#include "engine/util/CpuFeatures.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace Jorl;

namespace {

// Each group at every level the rows' dispatch can pick: the vector rows
// where the processor has them, and the stages alone.
class FillerDifferentialTest : public ::testing::TestWithParam<std::tuple<int, bool>> {
protected:
    void SetUp() override
    {
        InitSpanFillers();
        LimitCpuForms(std::get<1>(GetParam()) ? CpuForms::All : CpuForms::Baseline);
    }
    void TearDown() override { LimitCpuForms(CpuForms::All); }
};

TEST_P(FillerDifferentialTest, EveryEntryOfTheGroupMatchesTheReference)
{
    const int group = std::get<0>(GetParam());
    const int bytesPerPixel = RasterTest::BytesPerPixelOfGroup(group);
    std::mt19937 random(1000 + group);
    constexpr int kSize = 48;
    for (int entry = 0; entry < 32; ++entry) {
        const int index = group * 32 + entry;
        SCOPED_TRACE(SpanFillerName(index));
        for (int trial = 0; trial < 60; ++trial) {
            const int tw = 1 + int(random() % 12), th = 1 + int(random() % 12);
            std::vector<uint32_t> texels = RasterTest::RandomTexture(random, tw, th);
            const SpanTexture texture{texels.data(), tw, tw * th};
            SpanColor color = RasterTest::RandomSpanColor(random);
            SpanVertex v[3];
            RasterTest::RandomTriangle(random, kSize, kSize, tw, th, v);
            if (trial % 3 == 0)
                RasterTest::MakeAlphasFull(random, texels, v, color);
            const SpanVertex before[3] = {v[0], v[1], v[2]};

            RasterTest::GuardedSurface actual(kSize, kSize, bytesPerPixel);
            actual.FillRandom(random);
            RasterTest::GuardedSurface expected = actual;
            SpanFillerTable[index](v, actual.Origin(), actual.Pitch(), &texture, &color);
            RasterReference::Fill(index, v, expected.Origin(), expected.Pitch(), texture, color);
            ASSERT_EQ(actual.Bytes(), expected.Bytes()) << "trial " << trial;
            ASSERT_TRUE(actual.GuardIntact());
            // The caller's records reach the next triangle of a fan unchanged.
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(std::memcmp(&v[k], &before[k], sizeof(SpanVertex)), 0);
        }
    }
}

// Wide triangles over mostly opaque pixels, so that the rows drawn eight
// pixels at a time (and the pixels they leave to the stage) are many.
TEST_P(FillerDifferentialTest, WideRowsOverOpaquePixelsMatchTheReference)
{
    const int group = std::get<0>(GetParam());
    const int bytesPerPixel = RasterTest::BytesPerPixelOfGroup(group);
    std::mt19937 random(2000 + group);
    constexpr int kSize = 96;
    for (int entry = 0; entry < 32; ++entry) {
        const int index = group * 32 + entry;
        SCOPED_TRACE(SpanFillerName(index));
        for (int trial = 0; trial < 20; ++trial) {
            const int tw = 1 + int(random() % 40), th = 1 + int(random() % 40);
            std::vector<uint32_t> texels = RasterTest::RandomTexture(random, tw, th);
            const SpanTexture texture{texels.data(), tw, tw * th};
            SpanColor color = RasterTest::RandomSpanColor(random);
            SpanVertex v[3];
            RasterTest::RandomTriangle(random, kSize, kSize, tw, th, v);
            if (trial % 3 == 0)
                RasterTest::MakeAlphasFull(random, texels, v, color);
            RasterTest::GuardedSurface actual(kSize, kSize, bytesPerPixel);
            actual.FillRandom(random);
            if (bytesPerPixel == 4)
                for (int y = 0; y < kSize; ++y)
                    for (int x = 0; x < kSize; ++x)
                        if (random() % 4 != 0)
                            actual.Set(x, y, actual.Get(x, y) | 0xFF000000u);
            RasterTest::GuardedSurface expected = actual;
            SpanFillerTable[index](v, actual.Origin(), actual.Pitch(), &texture, &color);
            RasterReference::Fill(index, v, expected.Origin(), expected.Pitch(), texture, color);
            ASSERT_EQ(actual.Bytes(), expected.Bytes()) << "trial " << trial;
            ASSERT_TRUE(actual.GuardIntact());
        }
    }
}

std::string GroupName(const ::testing::TestParamInfo<std::tuple<int, bool>>& info)
{
    static const char* const kNames[] = {"Argb8888", "Rgb888", "Rgb565", "Rgb555"};
    return std::string(kNames[std::get<0>(info.param)]) + (std::get<1>(info.param) ? "Wide" : "Baseline");
}

INSTANTIATE_TEST_SUITE_P(Groups, FillerDifferentialTest,
                         ::testing::Combine(::testing::Values(0, 1, 2, 3), ::testing::Bool()), GroupName);

} // namespace
