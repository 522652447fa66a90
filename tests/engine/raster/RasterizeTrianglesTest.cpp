// The rasteriser's entry: strips, clipping, fixed-point conversion, the
// flags it works out, and what it refuses to draw.
#include "RasterFixtures.h"
#include "RasterReference.h"

#include "engine/raster/RasterizeTriangles.h"
#include "engine/raster/TriangleClipper.h"
#include "engine/util/CpuFeatures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Jorl;

namespace {

// Opaque white as the constant colour, passed by most cases below; the flag cases set it apart
// from Color(255, 255, 255, 254), which selects a different table index.
constexpr Color kWhite(255, 255, 255, 255);

// Brace-initialises a TriVertex in its field order x, y, u, v, color; texture position and colour
// default to zero, so untextured calls can pass positions only.
TriVertex V(float x, float y, float u = 0, float v = 0, uint32_t color = 0)
{
    return TriVertex{x, y, u, v, color};
}

// The four corners of a matrix blit: a w x h picture turned by `angle`
// about (cx, cy), in strip order.
std::vector<TriVertex> RotatedQuad(float w, float h, double angle, float cx, float cy)
{
    // Turns each corner offset by the angle, then moves it to the centre less half a pixel; at
    // angle 0 a 40-wide quad about x 32 runs from 11.5 to 51.5.
    const double c = std::cos(angle), s = std::sin(angle);
    // Corners in strip order (top-left, top-right, bottom-left, bottom-right), each with its
    // texture position at 0 or 1, so the strip's triangles 0-1-2 and 1-3-2 cover the rectangle.
    const float corners[4][4] = {{-w / 2, -h / 2, 0, 0}, {w / 2, -h / 2, 1, 0}, {-w / 2, h / 2, 0, 1}, {w / 2, h / 2, 1, 1}};
    std::vector<TriVertex> quad;
    for (const auto& k : corners)
        quad.push_back(V(float(c * k[0] - s * k[1] + cx - 0.5), float(s * k[0] + c * k[1] + cy - 0.5), k[2], k[3]));
    return quad;
}

// Each test starts with the span filler table set up, and ends with every CPU form allowed again,
// because several tests limit dispatch to the baseline and an ASSERT leaving a loop early would
// otherwise carry that limit into later tests.
class RasterizeTest : public ::testing::Test {
protected:
    void SetUp() override { InitSpanFillers(); }
    void TearDown() override { LimitCpuForms(CpuForms::All); }
};

// Differential check of the entry against RasterReference::DrawStrip over eight format, filter,
// texture-alpha and colour combinations, each at five angles.
TEST_F(RasterizeTest, ATexturedQuadMatchesTheReferencePixelForPixel)
{
    // A fixed seed makes textures and destinations the same on every run, so a failing angle
    // reproduces.
    std::mt19937 random(3);
    struct Case {
        int32_t format;
        bool filter;
        bool textureHasAlpha;
        uint32_t color;
    };
    // Colours are packed alpha, red, green, blue; 0x80FF8040 tests a half-transparent tinted
    // constant colour.
    const Case cases[] = {
        {kFormatArgb8888, false, false, 0xFFFFFFFF}, {kFormatArgb8888, false, true, 0xFFFFFFFF},
        {kFormatArgb8888, true, false, 0xFFFFFFFF},  {kFormatArgb8888, true, true, 0x80FF8040},
        {kFormatRgb888, false, true, 0xFFFFFFFF},    {kFormatRgb888, true, true, 0xC0FFFFFF},
        {kFormatRgb565, false, true, 0xFFFFFFFF},    {kFormatRgb555, true, false, 0xFF80FF80},
    };
    for (const Case& c : cases) {
        // The case is printed in hex with every failure inside this scope.
        SCOPED_TRACE(testing::Message() << std::hex << c.format << " filter " << c.filter << " alpha "
                                        << c.textureHasAlpha << " colour " << c.color);
        for (double angle : {0.0, 0.3, 1.0, 2.5, 4.0}) {
            std::vector<uint32_t> texels = RasterTest::RandomTexture(random, 16, 16);
            // Without alpha every texel is forced opaque, so the texture really matches the
            // textureHasAlpha flag given to both sides.
            if (!c.textureHasAlpha)
                for (uint32_t& t : texels)
                    t |= 0xFF000000;
            // The 5-6-5 and 5-5-5 layouts use two bytes per pixel; the others use four.
            const int bytes = c.format == kFormatRgb565 || c.format == kFormatRgb555 ? 2 : 4;
            RasterTest::GuardedSurface actual(64, 64, bytes);
            // A random destination makes every blend visible; the expected surface is a copy, so
            // both sides start from the same bytes.
            actual.FillRandom(random);
            RasterTest::GuardedSurface expected = actual;
            // Half the quad's diagonal is about 24.4, so at any angle it stays within about 7 to
            // 57 on a 64 by 64 surface, as the unclipping reference needs.
            const std::vector<TriVertex> quad = RotatedQuad(40, 28, angle, 32, 32);
            const RasterTexture texture{texels.data(), 16, 16, c.textureHasAlpha, false};
            // Unpacks the ARGB word into Color(red, green, blue, alpha); 0x80FF8040 becomes 255,
            // 128, 64 with alpha 128.
            const Color color(int((c.color >> 16) & 255), int((c.color >> 8) & 255), int(c.color & 255),
                              int(c.color >> 24));
            // Draw mode 0 and a clip covering the whole surface, with vertex colours off.
            RasterizeTriangles(quad.data(), 4, &texture, color, 0, Rect(0, 0, 64, 64), actual.Origin(),
                               actual.Pitch(), c.format, c.filter, false);
            // The reference is given the packed colour and raw texels, not the RasterTexture and
            // Color.
            RasterReference::DrawStrip(quad.data(), 4, texels.data(), 16, 16, c.textureHasAlpha, c.color,
                                       expected.Origin(), expected.Pitch(), c.format, c.filter, false);
            // Byte-for-byte equality: a single differing channel in any pixel fails the angle.
            ASSERT_EQ(actual.Bytes(), expected.Bytes()) << "angle " << angle;
            ASSERT_NE(actual.Bytes(), RasterTest::GuardedSurface(64, 64, bytes).Bytes());
        }
    }
}

// Soft puffs as a smoke draws them, layer on layer: a picture with a clear
// border and an alpha that falls off, turned, shrunk or grown up to five
// times, at fractional centres and at any constant alpha, over a
// destination whose alpha the layers wear down. The vector rows (their
// texel windows, gathers and clear groups) against the reference.
TEST_F(RasterizeTest, TurnedScaledSoftPicturesLayerOnLayerMatchTheReference)
{
    // Fixed seed for the puff's noise, the destinations and every layer's placement.
    std::mt19937 random(65);
    // The texture is 24 texels square; the surface is 128 pixels square.
    constexpr int kTexture = 24, kSize = 128;
    std::vector<uint32_t> puff(kTexture * kTexture);
    for (int y = 0; y < kTexture; ++y)
        for (int x = 0; x < kTexture; ++x) {
            // Distance from the texture centre in units of 10 texels: 1 or more gives alpha 0, a
            // clear border; nearer texels fall off, e.g. (11, 11) has d about 0.07 and alpha 237
            // plus up to 7 of noise.
            const double d = std::hypot(x - 11.5, y - 11.5) / 10.0;
            const uint32_t a = d >= 1 ? 0 : uint32_t(255 * (1 - d) + (random() % 8));
            // The alpha is clamped to 255 and put in the top byte over random red, green and blue.
            puff[size_t(y) * kTexture + size_t(x)] = std::min(a, 255u) << 24 | (random() & 0xFFFFFF);
        }
    const RasterTexture texture{puff.data(), kTexture, kTexture, true, false};
    // At every level the rows' dispatch can pick.
    for (bool wide : {true, false}) {
        // The same layers are drawn once with all CPU forms and once at the baseline, against one
        // reference.
        LimitCpuForms(wide ? CpuForms::All : CpuForms::Baseline);
        // The four groups map, through the fixtures, to a pixel format and its bytes per pixel.
        for (int group = 0; group < 4; ++group) {
        const int32_t format = RasterTest::FormatOfGroup(group);
        const int bytes = RasterTest::BytesPerPixelOfGroup(group);
        for (bool filter : {false, true}) {
            SCOPED_TRACE(testing::Message() << std::hex << format << " filter " << filter << " wide " << wide);
            RasterTest::GuardedSurface actual(kSize, kSize, bytes);
            actual.FillRandom(random);
            // In 4-byte layouts about seven pixels in eight get alpha 0xFF and the rest keep a
            // random alpha, so both opaque and partly clear destinations are blended onto.
            if (bytes == 4)
                for (int y = 0; y < kSize; ++y)
                    for (int x = 0; x < kSize; ++x)
                        actual.Set(x, y, actual.Get(x, y) | (random() % 8 ? 0xFF000000u : 0));
            RasterTest::GuardedSurface expected = actual;
            // Forty layers are stacked on the same two surfaces and compared after each, so a
            // mismatch is reported at the first layer that shows it.
            for (int layer = 0; layer < 40; ++layer) {
                // Scale runs from 0.5 to 4.99 in steps of 0.01.
                const float scale = 0.5f + float(random() % 450) / 100.0f;
                // The side is capped at 86: with a half-diagonal of about 60.8 and centres from 62
                // to 66, corners stay between about 0.7 and 126.3, inside the 128-pixel surface
                // the reference does not clip to.
                const float side = std::min(kTexture * scale, 86.0f);
                // Angles from 0 to 6.282 radians, nearly a full turn.
                const double angle = double(random() % 6283) / 1000.0;
                // Centres are fractional, from 62.00 to 65.99.
                const float cx = 62.0f + float(random() % 400) / 100.0f, cy = 62.0f + float(random() % 400) / 100.0f;
                // Every fifth layer takes an alpha from the fixtures' InterestingAlpha; the others
                // use low alphas from 2 to 36, as a smoke's faint layers.
                const uint32_t alpha = layer % 5 == 0 ? RasterTest::InterestingAlpha(random) : 2 + random() % 35;
                // Every third layer is tinted with a random colour; the others are white.
                const uint32_t colour = alpha << 24 | (layer % 3 == 0 ? RasterTest::RandomColor(random) & 0xFFFFFF
                                                                       : 0xFFFFFF);
                const std::vector<TriVertex> quad = RotatedQuad(side, side, angle, cx, cy);
                const Color color(int((colour >> 16) & 255), int((colour >> 8) & 255), int(colour & 255), int(alpha));
                RasterizeTriangles(quad.data(), 4, &texture, color, 0, Rect(0, 0, kSize, kSize), actual.Origin(),
                                   actual.Pitch(), format, filter, false);
                RasterReference::DrawStrip(quad.data(), 4, puff.data(), kTexture, kTexture, true, colour,
                                           expected.Origin(), expected.Pitch(), format, filter, false);
                ASSERT_EQ(actual.Bytes(), expected.Bytes()) << "layer " << layer;
            }
            // The guard is checked once, after all forty layers.
            ASSERT_TRUE(actual.GuardIntact());
        }
        }
    }
}

// Pictures drawn at about their own size, level or nearly so, at
// fractional places: the vector rows read a group's texels as eight
// neighbours of one texture row, or from one row of their window, up to
// the texture's last texels.
TEST_F(RasterizeTest, LevelPicturesAtAboutTheirSizeMatchTheReference)
{
    // Fixed seed for the texture sizes, colours, scales, angles and centres of every trial.
    std::mt19937 random(163);
    // The reference draws without clipping: the pictures stay inside.
    constexpr int kSize = 120;
    // Each trial runs with all CPU forms and again at the baseline.
    for (bool wide : {true, false}) {
        LimitCpuForms(wide ? CpuForms::All : CpuForms::Baseline);
        // Forty-eight trials cycle through the four format groups by trial % 4.
        for (int trial = 0; trial < 48; ++trial) {
            const int group = trial % 4;
            const int32_t format = RasterTest::FormatOfGroup(group);
            const int bytes = RasterTest::BytesPerPixelOfGroup(group);
            // Texture widths from 9 to 60 and heights from 2 to 41 texels, so row ends fall at
            // many places.
            const int tw = 9 + int(random() % 52), th = 2 + int(random() % 40);
            std::vector<uint32_t> texels = RasterTest::RandomTexture(random, tw, th);
            // Two trials in three have texture alpha; the third is forced opaque below.
            const bool hasAlpha = trial % 3 != 0;
            if (!hasAlpha)
                for (uint32_t& t : texels)
                    t |= 0xFF000000u;
            // Filtering only when trial % 8 is 6 or 7.
            const bool filter = trial % 8 >= 6;
            // Odd trials draw with white; even trials with a random colour.
            const uint32_t colour = trial % 2 ? 0xFFFFFFFFu : RasterTest::RandomColor(random);
            // One trial in three is scaled by 1.6; the rest are within 0.001 of their own size,
            // e.g. random 50 gives 1 - 0.0005.
            const double scale = trial % 3 == 2 ? 1.6 : 1.0 + (double(random() % 200) - 100.0) / 100000.0;
            // Trials with trial % 5 of 0 or 1 are level; the others are turned by at most 0.002
            // radians.
            const double angle = trial % 5 < 2 ? 0.0 : (double(random() % 400) - 200.0) / 100000.0;
            // The centre leaves at least about 1.5 pixels before the picture and at most 9.99
            // more; the largest case, 60 texels at 1.6, ends near 107.5, inside the 120-pixel
            // surface.
            const float cx = float(tw * scale / 2 + 2.0 + double(random() % 1000) / 100.0);
            const float cy = float(th * scale / 2 + 2.0 + double(random() % 1000) / 100.0);
            SCOPED_TRACE(testing::Message() << "trial " << trial << " wide " << wide << " scale " << scale
                                            << " angle " << angle);
            RasterTest::GuardedSurface actual(kSize, kSize, bytes);
            actual.FillRandom(random);
            RasterTest::GuardedSurface expected = actual;
            const std::vector<TriVertex> quad =
                RotatedQuad(float(tw * scale), float(th * scale), angle, cx, cy);
            const RasterTexture texture{texels.data(), tw, th, hasAlpha, false};
            const Color color(int((colour >> 16) & 255), int((colour >> 8) & 255), int(colour & 255),
                              int(colour >> 24));
            RasterizeTriangles(quad.data(), 4, &texture, color, 0, Rect(0, 0, kSize, kSize), actual.Origin(),
                               actual.Pitch(), format, filter, false);
            RasterReference::DrawStrip(quad.data(), 4, texels.data(), tw, th, hasAlpha, colour, expected.Origin(),
                                       expected.Pitch(), format, filter, false);
            ASSERT_EQ(actual.Bytes(), expected.Bytes());
            ASSERT_TRUE(actual.GuardIntact());
        }
    }
}

// A picture reaching past the clip rectangle on every side fills the whole
// rectangle, its first and last column and row included, and nothing
// outside it: also when its corners lie far apart, where the clipped corners
// are interpolated over thousands of pixels.
TEST_F(RasterizeTest, APictureReachingPastTheClipFillsItToEveryEdgeAndNoFurther)
{
    // A 3072 by 16 texture is wide enough that stretching it over thousands of pixels still maps
    // to texels.
    constexpr int kWide = 3072, kHigh = 16, kSize = 64;
    // Every texel is opaque white and the target starts opaque black, so a low byte above 0x80
    // marks a drawn pixel.
    const std::vector<uint32_t> texels(size_t(kWide) * kHigh, 0xFFFFFFFFu);
    const RasterTexture texture{texels.data(), kWide, kHigh, false, false};
    struct Case {
        const char* what;
        float left, top, right, bottom;
        Rect clip;
    };
    // Corners from half a pixel past the canvas to thousands of pixels past it, and one clip
    // rectangle inside the canvas.
    const Case cases[] = {
        {"just past the canvas", -0.5f, -0.5f, 63.5f, 63.5f, Rect(0, 0, kSize, kSize)},
        {"far past it on the left", -1831.8f, -2.0f, 70.0f, 70.0f, Rect(0, 0, kSize, kSize)},
        {"far past it on the right", -3.0f, -900.3f, 2930.6f, 66.0f, Rect(0, 0, kSize, kSize)},
        {"past a clip inside the canvas", -1000.7f, -0.5f, 2071.3f, 63.5f, Rect(5, 7, 50, 40)},
    };
    // Point-sampled: a filtered picture fades at its own edges.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RasterTest::GuardedSurface target(kSize, kSize, 4);
        target.Fill(0xFF000000u);
        // One strip over the given rectangle with texture positions at 0 and 1.
        const TriVertex strip[4] = {V(c.left, c.top, 0, 0), V(c.right, c.top, 1, 0), V(c.left, c.bottom, 0, 1),
                                    V(c.right, c.bottom, 1, 1)};
        // Point-sampled, opaque texture, whole-surface target and the case's clip.
        RasterizeTriangles(strip, 4, &texture, kWhite, 0, c.clip, target.Origin(), target.Pitch(), kFormatArgb8888,
                           false, false);
        // Every wrong pixel is counted but only the first four are reported.
        int wrong = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Rect holds position and size, so the inside test is x from mX up to but
                // excluding mX + mWidth, and likewise for y.
                const bool inside = x >= c.clip.mX && x < c.clip.mX + c.clip.mWidth && y >= c.clip.mY &&
                                    y < c.clip.mY + c.clip.mHeight;
                const bool drawn = (target.Get32(x, y) & 0xFF) > 0x80;
                if (inside != drawn && wrong++ < 4)
                    ADD_FAILURE() << x << "," << y << (inside ? " left undrawn" : " drawn outside the clip");
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_TRUE(target.GuardIntact());
    }
}

// A four-vertex strip must give the same bytes as the triangles 0-1-2 and 1-3-2 drawn one by one.
TEST_F(RasterizeTest, FourVerticesDrawTheTrianglesZeroOneTwoAndOneThreeTwo)
{
    // Each corner has its own opaque colour, so any change in triangle order or winding shows in
    // the interpolated pixels.
    const TriVertex strip[4] = {V(1, 1, 0, 0, 0xFFFF0000), V(20, 2, 0, 0, 0xFF00FF00), V(3, 18, 0, 0, 0xFF0000FF),
                                V(22, 21, 0, 0, 0xFFFFFFFF)};
    RasterTest::GuardedSurface once(24, 24, 4), apart(24, 24, 4);
    // Untextured, with vertex colours on.
    RasterizeTriangles(strip, 4, nullptr, kWhite, 0, Rect(0, 0, 24, 24), once.Origin(), once.Pitch(),
                       kFormatArgb8888, false, true);
    const TriVertex first[3] = {strip[0], strip[1], strip[2]};
    const TriVertex second[3] = {strip[1], strip[3], strip[2]};
    for (const TriVertex* t : {first, second})
        RasterizeTriangles(t, 3, nullptr, kWhite, 0, Rect(0, 0, 24, 24), apart.Origin(), apart.Pitch(),
                           kFormatArgb8888, false, true);
    EXPECT_EQ(once.Bytes(), apart.Bytes());
    // Pixel (10, 10) is inside the strip and all vertex alphas are 0xFF, so its alpha must be
    // 0xFF.
    EXPECT_EQ(once.Get32(10, 10) >> 24, 0xFFu);
    // Fewer than three vertices draw nothing.
    RasterTest::GuardedSurface none(24, 24, 4);
    // A count of 2 must leave the surface exactly as a fresh one.
    RasterizeTriangles(strip, 2, nullptr, kWhite, 0, Rect(0, 0, 24, 24), none.Origin(), none.Pitch(),
                       kFormatArgb8888, false, true);
    EXPECT_EQ(none.Bytes(), RasterTest::GuardedSurface(24, 24, 4).Bytes());
}

TEST_F(RasterizeTest, TrianglesAreClippedToTheRectangle)
{
    // A triangle far bigger than the clip rectangle on every side.
    const TriVertex big[3] = {V(-100, -80, 0, 0, 0xFF102030), V(300, 10, 0, 0, 0xFF102030),
                              V(5, 250, 0, 0, 0xFF102030)};
    // Rect(10, 8, 20, 15) covers x 10 to 29 and y 8 to 22.
    const Rect clip(10, 8, 20, 15);
    for (int32_t format : {kFormatArgb8888, kFormatRgb565}) {
        const int bytes = format == kFormatRgb565 ? 2 : 4;
        RasterTest::GuardedSurface surface(40, 30, bytes);
        // The triangle covers the whole rectangle, so every pixel in it becomes nonzero and every
        // pixel outside stays zero.
        RasterizeTriangles(big, 3, nullptr, kWhite, 0, clip, surface.Origin(), surface.Pitch(), format, false, true);
        EXPECT_TRUE(surface.GuardIntact());
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool drawn = x >= 10 && x < 30 && y >= 8 && y < 23;
                EXPECT_EQ(surface.Get(x, y) != 0, drawn) << x << "," << y;
            }
    }
    // A clip rectangle without width or height clips everything away.
    RasterTest::GuardedSurface surface(40, 30, 4);
    // Zero width, zero height and negative width each must draw nothing.
    for (const Rect& empty : {Rect(10, 8, 0, 15), Rect(10, 8, 20, 0), Rect(10, 8, -5, 15)})
        RasterizeTriangles(big, 3, nullptr, kWhite, 0, empty, surface.Origin(), surface.Pitch(), kFormatArgb8888,
                           false, true);
    EXPECT_EQ(surface.Bytes(), RasterTest::GuardedSurface(40, 30, 4).Bytes());
}

TEST_F(RasterizeTest, ClippingMakesPolygonsOfUpToSevenCorners)
{
    // The pool holds new corners made by clipping; the output list holds pointers and ends with
    // nullptr.
    ClipVertexPool pool;
    ClipVertexList out;
    // Three edges that each cut a corner off the square: seven corners.
    const TriVertex a = V(5.6f, -3.6f), b = V(-3.6f, 5.6f), c = V(24, 24);
    // Input lists, like output lists, end with nullptr.
    const ClipVertexList triangle = {&a, &b, &c, nullptr};
    // The square from 0 to 10 on both axes.
    const int n = ClipTriangleToRect(pool, out, triangle, 0, 10, 0, 10);
    EXPECT_EQ(n, 7);
    for (int i = 0; i < n; ++i) {
        // A tolerance of 0.001 allows for float rounding in the intersections.
        EXPECT_GE(out[i]->x, -0.001f);
        EXPECT_LE(out[i]->x, 10.001f);
        EXPECT_GE(out[i]->y, -0.001f);
        EXPECT_LE(out[i]->y, 10.001f);
    }
    // The output is terminated at index n.
    EXPECT_EQ(out[n], nullptr);

    // A corner on a bound passes unchanged; one outside is replaced.
    const TriVertex on = V(0, 0), inside = V(5, 5), outside = V(5, -10);
    const ClipVertexList touching = {&on, &inside, &outside, nullptr};
    // Corner (5, -10) lies outside y = 0 and is replaced by two intersections, giving four
    // corners; corners inside or on a bound are passed by pointer, not copied.
    ASSERT_EQ(ClipTriangleToRect(pool, out, touching, 0, 10, 0, 10), 4);
    EXPECT_EQ(out[0], &on);
    EXPECT_EQ(out[1], &inside);

    // New corners carry their colour channels truncated toward zero.
    TriVertex made;
    // x 9 is a tenth of the way from the first vertex to the second, so alpha goes from 0 to 0x20
    // * 0.1 = 3.2, kept as 3, and red to 0xFF * 0.1 = 25.5, kept as 25, 0x19.
    IntersectAtX(made, V(10, 0, 0, 0, 0x00000000), V(0, 0, 0, 0, 0x20FF1916), 9.0f);
    // t = 0.9 of the way to the inside: 0x19 * 0.1 = 2.5 -> 2, 0x16 * 0.1 = 2.2 -> 2.
    EXPECT_EQ(made.color, 0x03190202u);
    // From y 10 to y 0, y 1 lies 0.9 of the way, so blue goes from 12 toward 13 by 0.9.
    TriVertex twelve;
    IntersectAtY(twelve, V(0, 10, 0, 0, 0x0000000Cu), V(0, 0, 0, 0, 0x0000000Du), 1.0f);
    EXPECT_EQ(twelve.color & 0xFF, 12u); // 12.9 becomes 12
    EXPECT_FLOAT_EQ(twelve.y, 1.0f);
}

// Checks which filler table index the entry selects for each combination of texture, constant
// colour, format, filtering and vertex colours.
TEST_F(RasterizeTest, TheFlagsItWorksOut)
{
    std::vector<uint32_t> texels(16, 0xFFFFFFFF);
    const RasterTexture opaque{texels.data(), 4, 4, false, false};
    const RasterTexture alpha{texels.data(), 4, 4, true, false};
    const RasterTexture transparent{texels.data(), 4, 4, false, true};
    const TriVertex t[3] = {V(0, 0), V(8, 0), V(0, 8)};
    struct Case {
        const RasterTexture* texture;
        Color color;
        int32_t format;
        bool filter, vertexColours;
        int expected;
    };
    const Case cases[] = {
        {nullptr, kWhite, kFormatArgb8888, false, false, 0},
        {nullptr, kWhite, kFormatArgb8888, true, true, 5},       // untextured is never blended
        {nullptr, Color(255, 255, 255, 254), kFormatRgb888, false, true, 38},
        {&opaque, kWhite, kFormatArgb8888, false, false, 16},
        {&opaque, kWhite, kFormatArgb8888, true, false, 25},     // filtering always blends
        {&alpha, kWhite, kFormatRgb565, false, false, 88},
        {&transparent, Color(1, 2, 3), kFormatRgb555, false, true, 126},
    };
    for (const Case& c : cases) {
        // The spy table records the index of each filler the entry calls; one triangle gives
        // exactly one call.
        RasterTest::SpyTable spies;
        // A null destination with pitch 64: only the recorded indices are compared.
        RasterizeTriangles(t, 3, c.texture, c.color, 0, Rect(0, 0, 16, 16), nullptr, 64, c.format, c.filter,
                           c.vertexColours);
        ASSERT_EQ(RasterTest::SpyTable::Calls(), std::vector<int>{c.expected});
    }
}

// Draw mode 0 and 1 must give identical bytes on the same filtered, alpha-textured quad.
TEST_F(RasterizeTest, TheDrawModeChangesNothing)
{
    std::mt19937 random(5);
    const std::vector<uint32_t> texels = RasterTest::RandomTexture(random, 8, 8);
    const RasterTexture texture{texels.data(), 8, 8, true, false};
    const std::vector<TriVertex> quad = RotatedQuad(20, 20, 0.7, 16, 16);
    RasterTest::GuardedSurface normal(32, 32, 4);
    normal.FillRandom(random);
    RasterTest::GuardedSurface additive = normal;
    RasterizeTriangles(quad.data(), 4, &texture, kWhite, 0, Rect(0, 0, 32, 32), normal.Origin(), normal.Pitch(),
                       kFormatArgb8888, true, false);
    RasterizeTriangles(quad.data(), 4, &texture, kWhite, 1, Rect(0, 0, 32, 32), additive.Origin(),
                       additive.Pitch(), kFormatArgb8888, true, false);
    EXPECT_EQ(normal.Bytes(), additive.Bytes());
}

// A non-finite corner drops only the triangles that use it.
TEST_F(RasterizeTest, CornersThatAreNotFiniteSkipTheirTriangles)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const TriVertex good[4] = {V(0, 0, 0, 0, 0xFFFFFFFF), V(16, 0, 0, 0, 0xFFFFFFFF), V(0, 16, 0, 0, 0xFFFFFFFF),
                               V(16, 16, 0, 0, 0xFFFFFFFF)};
    // The expected result: the first triangle alone.
    RasterTest::GuardedSurface onlyFirst(16, 16, 4);
    RasterizeTriangles(good, 3, nullptr, kWhite, 0, Rect(0, 0, 16, 16), onlyFirst.Origin(), onlyFirst.Pitch(),
                       kFormatArgb8888, false, true);
    // Corner 3 is used only by the second triangle, so a NaN or infinite x or y there must leave
    // exactly what the first triangle draws.
    for (float bad : {nan, inf, -inf}) {
        for (int field = 0; field < 2; ++field) {
            TriVertex strip[4] = {good[0], good[1], good[2], good[3]};
            (field == 0 ? strip[3].x : strip[3].y) = bad;
            RasterTest::GuardedSurface surface(16, 16, 4);
            RasterizeTriangles(strip, 4, nullptr, kWhite, 0, Rect(0, 0, 16, 16), surface.Origin(), surface.Pitch(),
                               kFormatArgb8888, false, true);
            EXPECT_EQ(surface.Bytes(), onlyFirst.Bytes());
        }
    }
    // A texture position that is not finite matters only with a texture.
    TriVertex strip[3] = {good[0], good[1], good[2]};
    // A NaN texture position on an untextured, vertex-coloured triangle still draws it.
    strip[0].u = nan;
    RasterTest::GuardedSurface untextured(16, 16, 4);
    RasterizeTriangles(strip, 3, nullptr, kWhite, 0, Rect(0, 0, 16, 16), untextured.Origin(), untextured.Pitch(),
                       kFormatArgb8888, false, true);
    EXPECT_EQ(untextured.Bytes(), onlyFirst.Bytes());
    const uint32_t texel = 0xFFFFFFFF;
    const RasterTexture texture{&texel, 1, 1, false, false};
    RasterTest::GuardedSurface textured(16, 16, 4);
    // The same triangle with a texture draws nothing at all.
    RasterizeTriangles(strip, 3, &texture, kWhite, 0, Rect(0, 0, 16, 16), textured.Origin(), textured.Pitch(),
                       kFormatArgb8888, false, false);
    EXPECT_EQ(textured.Bytes(), RasterTest::GuardedSurface(16, 16, 4).Bytes());
}

TEST_F(RasterizeTest, HugeCornersStayInsideTheClipRectangle)
{
    // 3.0e38 is close to the largest float, so differences between corners can overflow to
    // infinity.
    const float far = 3.0e38f;
    const TriVertex cases[][3] = {
        {V(-far, -far), V(far, 5), V(5, far)},
        {V(-far, 5), V(far, 6), V(3, 7)},
        {V(1e9f, -1e9f), V(-1e9f, 3), V(6, 1e9f)},
        {V(5.00001f, 5), V(far, 5.00002f), V(5.00003f, far)},
    };
    for (const auto& t : cases) {
        for (int32_t format : {kFormatArgb8888, kFormatRgb565}) {
            const int bytes = format == kFormatRgb565 ? 2 : 4;
            RasterTest::GuardedSurface surface(20, 20, bytes);
            TriVertex coloured[3] = {t[0], t[1], t[2]};
            for (TriVertex& v : coloured)
                v.color = 0xFFFFFFFF;
            // The clip covers x and y 5 to 14; the guard and every pixel outside must be
            // untouched.
            RasterizeTriangles(coloured, 3, nullptr, kWhite, 0, Rect(5, 5, 10, 10), surface.Origin(),
                               surface.Pitch(), format, false, true);
            ASSERT_TRUE(surface.GuardIntact());
            for (int y = 0; y < 20; ++y) {
                for (int x = 0; x < 20; ++x) {
                    // Only pixels outside the clip are checked; inside may be drawn or not.
                    if (x < 5 || x >= 15 || y < 5 || y >= 15) {
                        ASSERT_EQ(surface.Get(x, y), 0u) << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST_F(RasterizeTest, AnUnknownFormatDrawsNothing)
{
    const TriVertex t[3] = {V(0, 0, 0, 0, 0xFFFFFFFF), V(8, 0, 0, 0, 0xFFFFFFFF), V(0, 8, 0, 0, 0xFFFFFFFF)};
    // Values the entry does not take as a pixel format; each must leave the surface as a fresh
    // one.
    for (int32_t format : {0, 8, 0x8880, 0x565 + 1}) {
        RasterTest::GuardedSurface surface(8, 8, 4);
        RasterizeTriangles(t, 3, nullptr, kWhite, 0, Rect(0, 0, 8, 8), surface.Origin(), surface.Pitch(), format,
                           false, true);
        EXPECT_EQ(surface.Bytes(), RasterTest::GuardedSurface(8, 8, 4).Bytes()) << format;
    }
}

// Colours on clipped fan corners must be modulated the same way in every format.
TEST_F(RasterizeTest, EveryTriangleOfAFanScalesTheSharedCornersAlike)
{
    // A triangle clipped into a fan of several, one colour at every corner,
    // modulated: each pixel of every fan triangle gets the same colour.
    const TriVertex big[3] = {V(-30, -20, 0, 0, 0xFFC08040), V(60, 4, 0, 0, 0xFFC08040),
                              V(3, 50, 0, 0, 0xFFC08040)};
    for (int32_t format : {kFormatArgb8888, kFormatRgb888, kFormatRgb565, kFormatRgb555}) {
        const int bytes = format == kFormatRgb565 || format == kFormatRgb555 ? 2 : 4;
        RasterTest::GuardedSurface surface(20, 20, bytes);
        // The constant colour (200, 255, 128) modulates the vertex colour 0xC08040 at every
        // corner.
        RasterizeTriangles(big, 3, nullptr, Color(200, 255, 128, 255), 0, Rect(2, 2, 16, 16), surface.Origin(),
                           surface.Pitch(), format, false, true);
        // The clip covers 2 to 17, so the loop checks pixels 2 to 16 against the first.
        const uint32_t first = surface.Get(2, 2);
        // Nonzero shows the clipped fan was drawn at all.
        EXPECT_NE(first, 0u);
        for (int y = 2; y < 17; ++y)
            for (int x = 2; x < 17; ++x)
                ASSERT_EQ(surface.Get(x, y), first) << std::hex << format << " " << std::dec << x << "," << y;
    }
}

// Drawing from the last row with the pitch negated must give the vertically mirrored image.
TEST_F(RasterizeTest, ANegativePitchDrawsRowsBottomUp)
{
    std::mt19937 random(8);
    const std::vector<uint32_t> texels = RasterTest::RandomTexture(random, 8, 8);
    const RasterTexture texture{texels.data(), 8, 8, true, false};
    const std::vector<TriVertex> quad = RotatedQuad(20, 14, 0.4, 12, 12);
    RasterTest::GuardedSurface down(24, 24, 4), up(24, 24, 4);
    RasterizeTriangles(quad.data(), 4, &texture, kWhite, 0, Rect(0, 0, 24, 24), down.Origin(), down.Pitch(),
                       kFormatArgb8888, false, false);
    // The origin is row 23 and the pitch negative, so row y is written to surface row 23 - y.
    RasterizeTriangles(quad.data(), 4, &texture, kWhite, 0, Rect(0, 0, 24, 24), up.Row(23), -up.Pitch(),
                       kFormatArgb8888, false, false);
    EXPECT_TRUE(up.GuardIntact());
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(up.Get32(x, 23 - y), down.Get32(x, y)) << x << "," << y;
}

// A picture of one texel alpha, white over opaque black, through the entry
// in every layout, by the vector rows and by the stages alone: alpha 8 and
// below leaves the destination, 9 to 239 blend, 240 and above are written
// as the texel. Under the constant alpha 128 an untextured triangle of
// vertex alpha 255 comes to 127.5 and blends with 127.
TEST_F(RasterizeTest, AlphasAreLeftBlendedOrWrittenByTheirThresholdsInEveryLayout)
{
    // Expected values per layout are the white or black result packed: 8 gives 0x0841 in 5-6-5
    // (red 1 << 11, green 2 << 5, blue 1) and 0x0421 in 5-5-5.
    struct Case {
        int alpha; // the texel's; -1: untextured, white vertices under the constant alpha 128
        uint32_t expected[4]; // 8-8-8-8, 8-8-8, 5-6-5, 5-5-5
    };
    const Case cases[] = {
        {8, {0xFF000000, 0xFF000000, 0x0000, 0x0000}},
        {9, {0xFF080808, 0xFF080808, 0x0841, 0x0421}},
        {239, {0xFFEEEEEE, 0xFFEEEEEE, 0xEF7D, 0x77BD}},
        {240, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF, 0x7FFF}},
        {254, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF, 0x7FFF}},
        {-1, {0xFF7E7E7E, 0xFF7E7E7E, 0x7BEF, 0x3DEF}},
    };
    for (bool wide : {true, false}) {
        LimitCpuForms(wide ? CpuForms::All : CpuForms::Baseline);
        for (const Case& c : cases)
            for (int group = 0; group < 4; ++group) {
                const int32_t format = RasterTest::FormatOfGroup(group);
                SCOPED_TRACE(testing::Message() << "alpha " << c.alpha << " format " << std::hex << format
                                                << " wide " << wide);
                const bool textured = c.alpha >= 0;
                // Sixty-four white texels at the case's alpha; -1 is clamped to 0, and that
                // texture is not passed.
                const std::vector<uint32_t> texels(64, uint32_t(std::max(c.alpha, 0)) << 24 | 0xFFFFFF);
                const RasterTexture texture{texels.data(), 8, 8, true, false};
                // The quad covers the whole 24 by 8 surface with opaque white vertices and texture
                // positions at 0 and 1.
                const std::vector<TriVertex> quad = {V(0, 0, 0, 0, 0xFFFFFFFF), V(24, 0, 1, 0, 0xFFFFFFFF),
                                                     V(0, 8, 0, 1, 0xFFFFFFFF), V(24, 8, 1, 1, 0xFFFFFFFF)};
                RasterTest::GuardedSurface surface(24, 8, RasterTest::BytesPerPixelOfGroup(group));
                // Four-byte layouts start opaque black; two-byte layouts start at zero, which is
                // black.
                surface.Fill(group < 2 ? 0xFF000000u : 0u);
                // The untextured case uses constant alpha 128 with vertex colours on; textured
                // cases use opaque white and no vertex colours.
                RasterizeTriangles(quad.data(), 4, textured ? &texture : nullptr,
                                   textured ? kWhite : Color(255, 255, 255, 128), 0, Rect(0, 0, 24, 8),
                                   surface.Origin(), surface.Pitch(), format, false, !textured);
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 24; ++x)
                        ASSERT_EQ(surface.Get(x, y), c.expected[group]) << std::hex << x << "," << y;
                EXPECT_TRUE(surface.GuardIntact());
            }
    }
}

} // namespace
