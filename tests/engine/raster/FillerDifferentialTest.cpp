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

// The kinds of trial, each over every entry of the group.
struct Trials {
    const char* what;
    unsigned seed;
    int size;            // of the square destination
    int textureMax;      // largest texture side
    int trials;
    bool mostlyOpaque;   // 32-bit destinations three quarters opaque
    bool opaqueTexels;   // texels mostly opaque, the rest on the thresholds
};

const Trials kTrials[] = {
    // Small triangles over any destination.
    {"small", 1000, 48, 12, 60, false, false},
    // Wide triangles over mostly opaque pixels, so that the rows drawn eight
    // pixels at a time (and the pixels they leave to the stage) are many.
    {"wide", 2000, 96, 40, 20, true, false},
    // Groups of eight written opaque throughout, beside blends and skips.
    {"opaque texels", 3000, 96, 40, 10, true, true},
};

// Texel alphas from 240 up are written opaque, 8 and below leave the pixel.
void MakeTexelsMostlyOpaque(std::mt19937& random, std::vector<uint32_t>& texels)
{
    static const uint32_t kAlphas[] = {255, 255, 255, 255, 255, 254, 240, 240, 239, 9, 8, 0};
    for (uint32_t& t : texels)
        t = (t & 0xFFFFFFu) | kAlphas[random() % std::size(kAlphas)] << 24;
}

TEST_P(FillerDifferentialTest, EveryEntryOfTheGroupMatchesTheReference)
{
    const int group = std::get<0>(GetParam());
    const int bytesPerPixel = RasterTest::BytesPerPixelOfGroup(group);
    for (const Trials& run : kTrials) {
        SCOPED_TRACE(run.what);
        std::mt19937 random(run.seed + unsigned(group));
        for (int entry = 0; entry < 32; ++entry) {
            const int index = group * 32 + entry;
            SCOPED_TRACE(SpanFillerName(index));
            for (int trial = 0; trial < run.trials; ++trial) {
                const int tw = 1 + int(random() % unsigned(run.textureMax));
                const int th = 1 + int(random() % unsigned(run.textureMax));
                std::vector<uint32_t> texels = RasterTest::RandomTexture(random, tw, th);
                if (run.opaqueTexels)
                    MakeTexelsMostlyOpaque(random, texels);
                const SpanTexture texture{texels.data(), tw, tw * th};
                SpanColor color = RasterTest::RandomSpanColor(random);
                SpanVertex v[3];
                RasterTest::RandomTriangle(random, run.size, run.size, tw, th, v);
                // Every other trial, the constant and vertex alphas full, so
                // that modulated and Gouraud groups of eight are written
                // opaque too, not by chance.
                if (run.opaqueTexels && trial % 2 == 0) {
                    color.a = 255;
                    for (SpanVertex& corner : v)
                        corner.a = 255 << 16;
                }
                const SpanVertex before[3] = {v[0], v[1], v[2]};

                RasterTest::GuardedSurface actual(run.size, run.size, bytesPerPixel);
                actual.FillRandom(random);
                if (run.mostlyOpaque && bytesPerPixel == 4)
                    for (int y = 0; y < run.size; ++y)
                        for (int x = 0; x < run.size; ++x)
                            if (random() % 4 != 0)
                                actual.Set(x, y, actual.Get(x, y) | 0xFF000000u);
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
}

std::string GroupName(const ::testing::TestParamInfo<std::tuple<int, bool>>& info)
{
    static const char* const kNames[] = {"Argb8888", "Rgb888", "Rgb565", "Rgb555"};
    return std::string(kNames[std::get<0>(info.param)]) + (std::get<1>(info.param) ? "Wide" : "Baseline");
}

INSTANTIATE_TEST_SUITE_P(Groups, FillerDifferentialTest,
                         ::testing::Combine(::testing::Values(0, 1, 2, 3), ::testing::Bool()), GroupName);

} // namespace
