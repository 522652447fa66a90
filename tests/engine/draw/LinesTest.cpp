// Lines and anti-aliased lines: the pixels the stepper visits, what a plot
// writes in each format, the weights of the anti-aliased stepper, and the
// fast loops against the mask loop.
#include "DrawFixtures.h"

#include "engine/draw/Lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

using namespace Jorl;
using namespace Jorl::Draw;
using namespace DrawTest;

namespace {

using Pixels = std::vector<std::pair<int, int>>;

// Pixels come back in the order StepLine visits them, so the tests check both the set and the
// order.
Pixels Stepped(double x1, double y1, double x2, double y2, bool corrected)
{
    Pixels out;
    StepLine(x1, y1, x2, y2, corrected, [&](int x, int y) { out.emplace_back(x, y); });
    return out;
}

TEST(LineStepper, VisitsThePixelsOfEachCase)
{
    // Each case lists the pixels a line visits, in the order they are visited.
    const struct {
        double x1, y1, x2, y2;
        bool corrected;
        Pixels pixels;
    } cases[] = {
        {0, 0, 5, 2, true, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {5, 2, 0, 0, true, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {0, 0, 3, 3, true, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {0, 0, 2, 5, true, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
        {10, 0, 4, 3, true, {{4, 3}, {5, 3}, {6, 2}, {7, 2}, {8, 1}, {9, 1}, {10, 0}}},
        {0, 0.9, 6, 1.9, true, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 1}, {6, 1}}},
        {0, 0.9, 6, 1.9, false, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 1}}},
        {0, 0.75, 4, 2.75, true, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {0, 0.75, 4, 2.75, false, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
    };
    // The reversed cases give the same list in the same order. Visits run up the major axis: x for
    // shallow lines and y for steep ones. For example, (10, 0) to (4, 3) starts at (4, 3). The 0.9
    // start lies in row 0 either way; the correction moves the change to row 1 from column 6 to
    // column 5. The 0.75 start moves it from column 2 to column 1.
    for (const auto& c : cases)
        EXPECT_EQ(Stepped(c.x1, c.y1, c.x2, c.y2, c.corrected), c.pixels)
            << "(" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", " << c.y2 << ")";
}

// Which kernels correct a fractional start: all but the 32-bit surface
// additive and the memory additive ones.
TEST(Lines, EachKernelWithOrWithoutTheStartCorrection)
{
    // The surface starts zeroed, and a white plot leaves any touched pixel nonzero. Pixel (5, 1)
    // is set only by the corrected stepper, as the stepper cases show, so the result tells which
    // stepper the kernel uses.
    auto onSurface = [](const Format& f, bool additive) {
        TestSurface s(f, 8, 3);
        if (additive)
            SurfaceDrawLineAdditive(s.View(), s.Channels(), 0, 0.9, 6, 1.9, Color(255, 255, 255));
        else
            SurfaceDrawLine(s.View(), 0, 0.9, 6, 1.9, Color(255, 255, 255));
        return s.At(5, 1) != 0;
    };
    EXPECT_TRUE(onSurface(kRgb565, false));
    EXPECT_TRUE(onSurface(kXrgb8888, false));
    EXPECT_TRUE(onSurface(kRgb565, true));
    // The 32-bit additive kernel is the one surface kernel that leaves column 5 in row 0.
    EXPECT_FALSE(onSurface(kXrgb8888, true));
    for (bool additive : {false, true}) {
        TestPixels p(8, 3);
        if (additive)
            MemoryDrawLineAdditive(p.View(), DefaultAdditiveClamp(), 0, 0.9, 6, 1.9, Color(255, 255, 255));
        else
            MemoryDrawLine(p.View(), 0, 0.9, 6, 1.9, Color(255, 255, 255));
        // In memory, the plain line corrects the start and the additive one does not.
        EXPECT_EQ(p.At(5, 1) != 0, !additive);
    }
}

TEST(Lines, PlotsRoundByHalfTheMask)
{
    const struct {
        const char* what;
        Format format;
        uint32_t before;
        Color color;
        bool additive;
        uint32_t after;
    } cases[] = {
        {"opaque white on 5-6-5 is one step below full", kRgb565, 0, Color(255, 255, 255), false,
         (30u << 11) | (62u << 5) | 30u},
        {"opaque white on 32 bits", kXrgb8888, 0xFF000000, Color(255, 255, 255), false, 0x00FEFEFE},
        {"half white over black on 32 bits", kXrgb8888, 0, Color(255, 255, 255, 128), false, 0x007F7F7F},
        {"half white over white on 5-6-5", kRgb565, 0xFFFF, Color(255, 255, 255, 128), false, 0xF7DE},
        {"additive saturates per channel", kXrgb8888, 0x00F01000, Color(32, 32, 32), true, 0x00FF3020},
    };
    // Each case draws from (0, 0) to (3, 2). Both end points are plotted, and (0, 3) lies off the
    // line.
    for (const auto& c : cases) {
        TestSurface s(c.format, 4, 4);
        s.Fill(c.before);
        if (c.additive)
            SurfaceDrawLineAdditive(s.View(), s.Channels(), 0, 0, 3, 2, c.color);
        else
            SurfaceDrawLine(s.View(), 0, 0, 3, 2, c.color);
        EXPECT_EQ(s.At(0, 0), c.after) << c.what;
        EXPECT_EQ(s.At(3, 2), c.after) << c.what;
        EXPECT_EQ(s.At(0, 3), c.before) << c.what;
    }
    // The pixels start as transparent white; the opaque line writes alpha 255 and channels of 254.
    TestPixels p(4, 4, 0x00FFFFFF);
    MemoryDrawLine(p.View(), 0, 0, 3, 2, Color(255, 255, 255));
    EXPECT_EQ(p.At(0, 0), 0xFFFEFEFEu) << "memory lines write alpha 255";
    TestPixels q(4, 4, 0x00F00000);
    // Adding 10 to a red of 0xF0 gives 0xFA with no saturation, and the alpha of 0 becomes 0xFF.
    MemoryDrawLineAdditive(q.View(), DefaultAdditiveClamp(), 0, 1, 3, 3, Color(10, 0, 0, 255));
    EXPECT_EQ(q.At(0, 1), 0xFFFA0000u);
}

// A line with an end point past the right or left edge, or a NaN coordinate, is dropped whole
// rather than cut. Every pixel, guard included, therefore matches a fresh zeroed image.
TEST(Lines, AnEndPointOutsideDrawsNothing)
{
    TestPixels p(4, 4);
    MemoryDrawLine(p.View(), 0, 0, 4.5, 2, Color(255, 255, 255));
    MemoryDrawLine(p.View(), -1.5, 0, 3, 2, Color(255, 255, 255));
    MemoryDrawLine(p.View(), 0, 0, 3, std::nan(""), Color(255, 255, 255));
    EXPECT_EQ(p.All(), TestPixels(4, 4).All());
}

TEST(Lines, FastLoopsMatchTheMaskLoopOnRandomLines)
{
    std::mt19937 random(99);
    // Coordinates fall on quarter pixels from 0 to size - 0.25, so fractional starts exercise the
    // correction.
    auto coordinate = [&](int size) { return double(random() % (size * 4)) / 4.0; };
    for (const Format& f : kAllFormats) {
        for (int round = 0; round < 300; ++round) {
            TestSurface fast(f, 16, 12);
            fast.Randomise(random);
            TestSurface reference = fast;
            const double x1 = coordinate(16), y1 = coordinate(12), x2 = coordinate(16), y2 = coordinate(12);
            const Color c = RandomColor(random);
            // Odd rounds test the additive kernels and even rounds the plain ones. Both use the
            // same random picture, end points and colour.
            if (round % 2) {
                SurfaceDrawLineAdditive(fast.View(), fast.Channels(), x1, y1, x2, y2, c);
                SurfaceDrawLineAdditive(reference.View(), reference.Channels(), x1, y1, x2, y2, c, Loops::Reference);
            } else {
                SurfaceDrawLine(fast.View(), x1, y1, x2, y2, c);
                SurfaceDrawLine(reference.View(), x1, y1, x2, y2, c, Loops::Reference);
            }
            ASSERT_EQ(fast.Bytes(), reference.Bytes()) << f.name << " round " << round;
        }
    }
}

// On a transparent memory image a plot of weight w leaves alpha w, so the
// alpha bytes read back the stepper's weights.
std::vector<std::vector<int>> Weights(double x1, double y1, double x2, double y2, int w, int h,
                                      Color color = Color(255, 255, 255))
{
    // The image starts fully transparent, so each alpha byte reads back the weight of the plot
    // alone.
    TestPixels p(w, h);
    MemoryDrawLineAntiAliased(p.View(), x1, y1, x2, y2, color);
    std::vector<std::vector<int>> out(size_t(h), std::vector<int>(size_t(w), 0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out[size_t(y)][size_t(x)] = int(p.At(x, y) >> 24);
    return out;
}

TEST(AntiAliasedLines, WeightsOfEachCase)
{
    using Grid = std::vector<std::vector<int>>;
    // The two weights of each of columns 1 to 3 add to 255; for example, column 1 has 127 in row 0
    // and 128 in row 1. The start pixel alone takes 255.
    EXPECT_EQ(Weights(0, 0, 4, 2, 5, 3), (Grid{{255, 127, 0, 0, 0}, {0, 128, 255, 127, 0}, {0, 0, 0, 128, 127}}));
    // Drawing the line backwards gives the same grid.
    EXPECT_EQ(Weights(4, 2, 0, 0, 5, 3), Weights(0, 0, 4, 2, 5, 3));
    // A steep line gives the transposed grid, with the weights split across columns instead of
    // rows.
    EXPECT_EQ(Weights(0, 0, 2, 4, 3, 5),
              (Grid{{255, 0, 0}, {127, 128, 0}, {0, 255, 0}, {0, 127, 128}, {0, 0, 127}}));
    // A half-pixel offset shifts the split: column 1 has 63 and 192, and column 2 has 191 and 64,
    // each still adding to 255.
    EXPECT_EQ(Weights(0.5, 0.5, 4.5, 2.5, 5, 3),
              (Grid{{191, 63, 0, 0, 0}, {0, 192, 191, 63, 0}, {0, 0, 64, 192, 63}}));
    // An exact diagonal puts every pixel on the line at full weight and leaves nothing beside it.
    EXPECT_EQ(Weights(0, 0, 3, 3, 4, 4), (Grid{{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}, {0, 0, 0, 255}}));
    // A translucent colour: 255 becomes (255 x 128) >> 8.
    EXPECT_EQ(Weights(0, 0, 3, 3, 4, 4, Color(255, 255, 255, 127))[1][1], 127);
}

TEST(AntiAliasedLines, FullWeightOnTransparentMemoryGivesOpaqueColourBelowFull)
{
    TestPixels p(3, 3);
    MemoryDrawLineAntiAliased(p.View(), 0, 0, 2, 2, Color(255, 255, 255));
    // Weight 255 on a transparent pixel gives alpha 255 and channels of (255 x 255) >> 8 = 254.
    EXPECT_EQ(p.At(0, 0), 0xFFFEFEFEu);
    EXPECT_EQ(p.At(0, 1), 0u) << "weight 0 leaves a transparent pixel";
}

TEST(AntiAliasedLines, SurfacePlotsInEachForm)
{
    const struct {
        const char* what;
        Format format;
        uint32_t before;
        Color color;
        uint32_t start, middle;
    } cases[] = {
        // Start weight 255, the next main pixel 127 over the previous value.
        // The 16-bit weights add up to 32 and round once: the start keeps
        // the colour's own value, as a memory image's line does.
        {"32 bits, fixed masks", kXrgb8888, 0xFF000000, Color(255, 255, 255), 0x00FDFDFD, 0x007E7E7E},
        {"5-6-5 on the spread word", kRgb565, 0, Color(255, 255, 255), (30u << 11) | (62u << 5) | 30u,
         (15u << 11) | (31u << 5) | 15u},
        {"5-5-5 on the spread word", kRgb555, 0, Color(255, 255, 255), (30u << 10) | (30u << 5) | 30u,
         (15u << 10) | (15u << 5) | 15u},
        {"other masks per channel", kRgb444, 0, Color(255, 255, 255), 0x0DDD, 0x0666},
    };
    for (const auto& c : cases) {
        TestSurface s(c.format, 5, 3);
        s.Fill(c.before);
        // The same line as the first weight grid, so (0, 0) has weight 255, (1, 0) has 127 and (2,
        // 2) has 0.
        SurfaceDrawLineAntiAliased(s.View(), 0, 0, 4, 2, c.color);
        EXPECT_EQ(s.At(0, 0), c.start) << c.what;
        EXPECT_EQ(s.At(1, 0), c.middle) << c.what;
        // The expected value drops every bit outside the three masks. So on 32 bits the top byte
        // of 0xFF000000 is cleared even where the weight is 0.
        EXPECT_EQ(s.At(2, 2), c.before & (c.format.r | c.format.g | c.format.b)) << c.what << ": weight 0";
    }
}

TEST(AntiAliasedLines, StayInsideTheViewWhateverTheEndPoints)
{
    // Steps that overshoot the end column, and lines leaving the view.
    TestPixels p(3, 3);
    // The end column 2.99 lets the steps overshoot the last column, and the second line starts and
    // ends far outside the 3 by 3 view.
    MemoryDrawLineAntiAliased(p.View(), 0.9, 0.1, 2.99, 2.05, Color(255, 255, 255));
    MemoryDrawLineAntiAliased(p.View(), -20, -3, 40, 17, Color(255, 255, 255));
    // The guard word after the last pixel shows that no plot went past the image.
    EXPECT_EQ(p.Guard(), 0x4BEEFADEu);
    // On a surface whose rows carry padding, and a guard band after them:
    // both come back as they were, and the line shows inside.
    for (int pad : {0, 4}) {
        SCOPED_TRACE(pad);
        TestSurface s(kRgb565, 3, 3, pad);
        std::mt19937 random(7);
        s.Randomise(random);
        const std::vector<uint8_t> before = s.Bytes();
        SurfaceDrawLineAntiAliased(s.View(), -5, 1, 9, 2, Color(255, 255, 255));
        const std::vector<uint8_t>& after = s.Bytes();
        // Three 2-byte pixels per row plus the padding, the same pitch TestSurface builds.
        const size_t pitch = size_t(3 * 2 + pad);
        for (size_t i = 0; i < after.size(); ++i) {
            // The padding is every byte past the third row, which is the extra tail in the buffer,
            // and each row's bytes past its six pixel bytes.
            const bool padding = i >= 3 * pitch || i % pitch >= 6;
            if (padding) {
                EXPECT_EQ(after[i], before[i]) << "byte " << i;
            }
        }
        // The line crosses rows 1 and 2 inside the three columns, so row 1's six pixel bytes must
        // have changed.
        EXPECT_NE(std::vector<uint8_t>(after.begin() + ptrdiff_t(pitch), after.begin() + ptrdiff_t(pitch) + 6),
                  std::vector<uint8_t>(before.begin() + ptrdiff_t(pitch), before.begin() + ptrdiff_t(pitch) + 6))
            << "drawn in row 1";
    }
}

} // namespace
