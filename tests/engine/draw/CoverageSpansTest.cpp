// Coverage spans: weights, the memory compositing, the surface blend and the
// fast loops against the mask loop.
#include "DrawFixtures.h"

#include "engine/draw/CoverageSpans.h"
#include "engine/draw/Simd.h"

#include <gtest/gtest.h>

using namespace Jorl;
using namespace Jorl::Draw;
using namespace DrawTest;

namespace {

TEST(CoverageSpans, MemoryCompositesEachPixelByItsCoverage)
{
    // One span over a row of transparent pixels; the middle is uncovered.
    const uint8_t coverage[] = {255, 127, 0, 0, 255, 1};
    // The span is row 2 from column 10 for 6 pixels, and the coverage rows start at (10, 2) and
    // are 6 bytes long, so coverage[i] weighs pixel 10 + i of row 2.
    const Span span{2, 10, 6};
    TestPixels p(16, 4);
    MemoryFillSpansWithCoverage(p.View(), &span, 1, Color(255, 255, 255), Coverage{coverage, 10, 2, 6});
    EXPECT_EQ(p.At(10, 2), 0xFFFEFEFEu) << "full coverage: alpha 255, channels (c x 255) >> 8";
    EXPECT_EQ(p.At(11, 2), 0x7FFEFEFEu) << "coverage 127: alpha 127, weight 255 on a transparent pixel";
    EXPECT_EQ(p.At(12, 2), 0u);
    EXPECT_EQ(p.At(13, 2), 0u);
    EXPECT_EQ(p.At(14, 2), 0xFFFEFEFEu) << "after the gap at its own position";
    EXPECT_EQ(p.At(15, 2), 0x01FEFEFEu) << "coverage 1 with alpha 255 weighs 1";
    // Column 9 lies just left of the span, so it stays at the zeroed value.
    EXPECT_EQ(p.At(9, 2), 0u);
}

TEST(CoverageSpans, SurfaceBlendsTheColourChannelsOnly)
{
    // Weight 255 and weight 0, each given as a one-byte coverage row.
    const uint8_t full = 255, none = 0;
    const Span span{0, 0, 1};
    // On 5-6-5 only red is blended in, so green and blue keep the 0 the buffer starts with.
    TestSurface s(kRgb565, 2, 1);
    SurfaceFillSpansWithCoverage(s.View(), &span, 1, Color(255, 0, 0), Coverage{&full, 0, 0, 1});
    EXPECT_EQ(s.At(0, 0), 29u << 11) << "red converts to 30 and weight 255 takes one more step";
    TestSurface t(kXrgb8888, 1, 1);
    // The top byte is set first, so the result shows that the blend clears it even where weight 0
    // keeps the colour bytes.
    t.Fill(0xFF123456);
    SurfaceFillSpansWithCoverage(t.View(), &span, 1, Color(255, 0, 0), Coverage{&none, 0, 0, 1});
    EXPECT_EQ(t.At(0, 0), 0x00123456u) << "weight 0 keeps the colour, the top byte becomes 0";
}

TEST(CoverageSpans, SpansReachingOutsideAreCut)
{
    const uint8_t coverage[32] = {255, 255, 255, 255, 255, 255, 255, 255};
    // Row 0 from column -2 for 8 pixels is cut to columns 0 to 3. Rows 5 and -1 lie outside the
    // 2-row view and draw nothing.
    const Span spans[] = {{0, -2, 8}, {5, 0, 2}, {-1, 0, 2}};
    TestPixels p(4, 2);
    // The coverage row starts at column -2, so pixel 0 reads coverage[2]. Only the first 8 bytes
    // are 255 and the rest are 0.
    MemoryFillSpansWithCoverage(p.View(), spans, 3, Color(0, 0, 255), Coverage{coverage, -2, 0, 8});
    EXPECT_EQ(p.At(0, 0), 0xFF0000FEu);
    EXPECT_EQ(p.At(3, 0), 0xFF0000FEu);
    // Row 1 has no span, so it stays clear.
    EXPECT_EQ(p.At(0, 1), 0u);
    // The word after the last pixel shows that no write ran past the buffer.
    EXPECT_EQ(p.Guard(), 0x4BEEFADEu);
}

TEST(CoverageSpans, FastLoopsMatchTheMaskLoopOnRandomSpans)
{
    // Rows wide enough for whole vectors and their tails, at every SIMD level.
    std::mt19937 random(5);
    constexpr int kW = 70;
    for (int level : {0, 1, 2}) {
        SetSimdLevel(level);
        for (const Format& f : kAllFormats) {
            for (int round = 0; round < 100; ++round) {
                TestSurface fast(f, kW, 6);
                fast.Randomise(random);
                // An exact copy with the padding included, so any byte that differs comes from the
                // two loops disagreeing.
                TestSurface reference = fast;
                std::vector<uint8_t> coverage(kW * 6);
                // About a third of the weights are 0 and a quarter of the rest are 255, so
                // skipped, full and partial pixels all come up in one row.
                for (uint8_t& c : coverage)
                    c = uint8_t(random() % 3 == 0 ? 0 : random() % 4 == 0 ? 255 : random());
                std::vector<Span> spans;
                for (int i = 0; i < 4; ++i) {
                    // Rows run from -1 to 5 on a 6-row surface, starts from column -2, and lengths
                    // from 0 to kW + 3 - x. Spans therefore cross the top, left and right edges,
                    // and some are empty.
                    const int x = int(random() % kW) - 2;
                    spans.push_back(Span{int(random() % 7) - 1, x, int(random() % (kW + 4 - x))});
                }
                const Color c = RandomColor(random);
                // Both calls take the same spans, colour and coverage. The first runs the loop the
                // current SIMD level picks, and the second runs the reference mask loop.
                SurfaceFillSpansWithCoverage(fast.View(), spans.data(), 4, c, Coverage{coverage.data(), 0, 0, kW});
                SurfaceFillSpansWithCoverage(reference.View(), spans.data(), 4, c, Coverage{coverage.data(), 0, 0, kW},
                                             Loops::Reference);
                ASSERT_EQ(fast.Bytes(), reference.Bytes()) << f.name << " round " << round << " level " << level;
            }
        }
    }
    SetSimdLevel(2);
}

} // namespace
