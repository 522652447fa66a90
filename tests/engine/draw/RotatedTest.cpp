// Rotated blits onto memory pixels and surfaces: which pixels a turned or
// fractionally placed part covers, what each sample weighs, every writer's
// pixel, and random turns that never write outside the clip.
#include "DrawFixtures.h"

#include "engine/draw/Rotated.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace Jorl;
using namespace Jorl::Draw;
using namespace DrawTest;

namespace {

// Angles are in radians: kPi / 2 is the quarter turn and kPi the half turn used below.
constexpr double kPi = 3.14159265358979323846;

// A picture whose every texel differs: red = 20 x column, green = 20 x row.
std::vector<uint32_t> Ramp(int w, int h, uint32_t alpha = 0xFF)
{
    // One word per texel, row by row, with blue fixed at 0x40. Red (20 x column) stays below 256
    // only up to column 12. The tests here use 10 x 10, whose largest red and green are 180.
    std::vector<uint32_t> out(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out[size_t(y * w + x)] = alpha << 24 | uint32_t(20 * x) << 16 | uint32_t(20 * y) << 8 | 0x40;
    return out;
}

// Sets only the size and the pixels, leaving every other field at its BlitSource default. The
// result points into the vector, which must outlive every blit that reads it.
BlitSource Source(const std::vector<uint32_t>& pixels, int w, int h)
{
    BlitSource s;
    s.width = w;
    s.height = h;
    s.pixels = pixels.data();
    return s;
}

// A texel as an opaque sample exactly on it (coverage 254) leaves it in memory.
uint32_t OnTexel(uint32_t t)
{
    // Each colour channel becomes (c x 254) >> 8 and alpha is forced to 0xFF: 0xFF gives 0xFD, and
    // 0x40 gives 63 (16256 >> 8).
    auto c = [t](int shift) { return ((((t >> shift) & 0xFF) * 254) >> 8) << shift; };
    return 0xFF000000u | c(16) | c(8) | c(0);
}

// The set counts distinct written pixels. The bounds start at sentinels (1 << 30 and -1) that any
// real pixel beats, so an empty result keeps left above right.
struct Drawn {
    std::set<std::pair<int, int>> pixels;
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};

// The pixels that differ from the fill.
Drawn Written(TestPixels& p, int w, int h, uint32_t fill)
{
    // Scans the whole w x h buffer, so a stray write anywhere counts, not just inside the expected
    // block. A pixel rewritten with exactly the fill value is not counted.
    Drawn d;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (p.At(x, y) != fill) {
                d.pixels.insert({x, y});
                d.left = std::min(d.left, x);
                d.right = std::max(d.right, x);
                d.top = std::min(d.top, y);
                d.bottom = std::max(d.bottom, y);
            }
    return d;
}

// Clips to the whole w x h buffer. When RotatedArea finds no drawable area the blit is skipped and
// the buffer keeps its contents, which the empty-result cases rely on.
void Blit(TestPixels& p, int w, int h, const BlitSource& s, const RotatedPlace& place, const Color& c = WhiteColor,
          bool additive = false)
{
    DoubleRect area;
    if (RotatedArea(place, Rect(0, 0, w, h), area))
        MemoryBlitRotated(p.View(), DefaultAdditiveClamp(), s, place, area, c, additive);
}

TEST(RotatedBlit, WhichPixelsAPartCoversAndWhatEachShows)
{
    const std::vector<uint32_t> ramp = Ramp(10, 10);
    struct Case {
        const char* what;
        RotatedPlace place;
        int left, right, top, bottom; // the written block, all of it
        int x, y, u, v;               // a pixel and the texel it shows
    } cases[] = {
        // The part's first column, last column and last row are left out.
        {"whole position", {Rect(0, 0, 10, 10), 100.0f, 50.0f, 0.0, 0, 0}, 101, 108, 50, 58, 101, 50, 1, 0},
        {"whole position, far corner", {Rect(0, 0, 10, 10), 100.0f, 50.0f, 0.0, 0, 0}, 101, 108, 50, 58, 108, 58, 8, 8},
        // A quarter turn about the middle: the part's right edge on top.
        {"quarter turn", {Rect(0, 0, 10, 10), 100.0f, 100.0f, kPi / 2, 5, 5}, 101, 108, 102, 109, 101, 102, 8, 1},
        {"quarter turn, other corner", {Rect(0, 0, 10, 10), 100.0f, 100.0f, kPi / 2, 5, 5}, 101, 108, 102, 109, 108, 109, 1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written compares against 0, so each case needs a fresh buffer in which only this one
        // blit has drawn.
        TestPixels p(200, 150);
        Blit(p, 200, 150, Source(ramp, 10, 10), c.place);
        const Drawn d = Written(p, 200, 150, 0);
        // The count must equal the bounding block's area, so the block has no holes. At the whole
        // position, columns 101..108 by rows 50..58 give 8 x 9 = 72.
        EXPECT_EQ(d.pixels.size(), size_t((c.right - c.left + 1) * (c.bottom - c.top + 1)));
        EXPECT_EQ(d.left, c.left);
        EXPECT_EQ(d.right, c.right);
        EXPECT_EQ(d.top, c.top);
        EXPECT_EQ(d.bottom, c.bottom);
        // At the whole position, pixel (101, 50) shows texel (1, 0), because the part's first
        // column is left out. The expected value is that texel passed through OnTexel.
        EXPECT_EQ(p.At(c.x, c.y), OnTexel(ramp[size_t(c.v * 10 + c.u)])) << std::hex << p.At(c.x, c.y);
    }
    // The covered area of the quarter turn is the part's own square.
    DoubleRect area;
    // A 10 x 10 part turned a quarter about its middle (5, 5) and placed at (100, 100) maps back
    // onto the same square, spanning x 100..110 and y 100..110. The 1e-5 tolerance absorbs the
    // rounding of cos(kPi / 2).
    ASSERT_TRUE(RotatedArea({Rect(0, 0, 10, 10), 100.0f, 100.0f, kPi / 2, 5, 5}, Rect(0, 0, 200, 150), area));
    EXPECT_NEAR(area.mX, 100, 1e-5);
    EXPECT_NEAR(area.mY, 100, 1e-5);
    EXPECT_NEAR(area.mWidth, 10, 1e-5);
    EXPECT_NEAR(area.mHeight, 10, 1e-5);
}

TEST(RotatedBlit, AFractionalPositionMixesNeighbouringTexels)
{
    // Red then blue: pixel 101 samples x 0.75, a quarter of red and three of blue.
    std::vector<uint32_t> pair(10 * 10, 0xFF0000FFu);
    // Column 0 of every row is opaque red; the other nine columns stay opaque blue.
    for (int y = 0; y < 10; ++y)
        pair[size_t(y * 10)] = 0xFFFF0000u;
    TestPixels p(200, 100);
    Blit(p, 200, 100, Source(pair, 10, 10), {Rect(0, 0, 10, 10), 100.25f, 50.0f, 0.0, 0, 0});
    // Weights (255 x 16382) >> 16 = 63 and (255 x 49152) >> 16 = 191.
    EXPECT_EQ(p.At(101, 50), 0xFF3E00BEu);
    EXPECT_EQ(Written(p, 200, 100, 0).pixels.size(), 72u) << "the same 72 pixels as at a whole position";
}

TEST(RotatedBlit, MemoryWritersFollowCoverageColourAndMode)
{
    // A 3 x 3 part at a whole position shows its middle column, two pixels.
    const std::vector<uint32_t> white(9, 0xFFFFFFFFu);
    const std::vector<uint32_t> faint(9, 0x40FFFFFFu); // alpha 64: coverage 63
    struct Case {
        const char* what;
        const std::vector<uint32_t>* source;
        uint32_t before;
        Color color;
        bool additive;
        uint32_t after;
    } cases[] = {
        {"opaque on its texels: stored opaque, 253", &white, 0x00000000, WhiteColor, false, 0xFFFDFDFD},
        {"thin over nothing: alpha s - 1, (Cs << 8) / s", &faint, 0x00000000, WhiteColor, false, 0x3EFBFBFB},
        {"thin over opaque black", &faint, 0xFF000000, WhiteColor, false, 0xFF3E3E3E},
        // (254 x 254) >> 8 = 252 per weight: still above 250, stored opaque.
        {"alpha 254 counts as a colour", &white, 0x00000000, Color(255, 255, 255, 254), false, 0xFFFBFBFB},
        {"tinted: red by 129, green by 1", &white, 0xFF000000, Color(128, 0, 255, 255), false, 0xFF7E00FC},
        {"additive keeps the alpha and saturates", &white, 0x40102030, WhiteColor, true, 0x40FFFFFF},
        {"additive tinted: channel x colour x alpha", &white, 0x40000000, Color(255, 128, 0, 128), true, 0x407E3F00},
    };
    for (const Case& c : cases) {
        TestPixels p(5, 5, c.before);
        // Placed at (1, 1), the 3 x 3 part writes column 2, rows 1 and 2. As in the first test,
        // its first column, last column and last row are left out.
        Blit(p, 5, 5, Source(*c.source, 3, 3), {Rect(0, 0, 3, 3), 1.0f, 1.0f, 0.0, 0, 0}, c.color, c.additive);
        EXPECT_EQ(p.At(2, 1), c.after) << c.what << std::hex << " got " << p.At(2, 1);
        EXPECT_EQ(p.At(2, 2), c.after) << c.what;
        // Only the two pixels of the middle column may change, under every writer and mode.
        EXPECT_EQ(Written(p, 5, 5, c.before).pixels.size(), 2u) << c.what;
    }
}

TEST(RotatedBlit, APartOneTexelWideOrOnlyTouchingTheClipDrawsNothing)
{
    const std::vector<uint32_t> ramp = Ramp(10, 10);
    // A part 1 texel wide or 1 texel high has nothing left once its outer column and row are
    // dropped. Both parts go into the same buffer, which must stay all zero at every angle.
    for (double angle : {0.0, 0.3, kPi / 2, 2.0}) {
        TestPixels p(40, 40);
        Blit(p, 40, 40, Source(ramp, 10, 10), {Rect(0, 0, 1, 10), 10.5f, 10.5f, angle, 0, 5});
        Blit(p, 40, 40, Source(ramp, 10, 10), {Rect(0, 0, 10, 1), 10.5f, 10.5f, angle, 5, 0});
        EXPECT_TRUE(Written(p, 40, 40, 0).pixels.empty()) << angle;
    }
    DoubleRect area;
    // The part at x 40 starts exactly on the clip's right edge (0 + 40), so the overlap has width
    // 0 and RotatedArea must refuse it.
    EXPECT_FALSE(RotatedArea({Rect(0, 0, 10, 10), 40.0f, 0.0f, 0.0, 0, 0}, Rect(0, 0, 40, 40), area))
        << "an overlap of width 0";
    // A NaN position, or an infinite angle on the next line, must be refused rather than yield an
    // area.
    EXPECT_FALSE(RotatedArea({Rect(0, 0, 10, 10), NAN, 0.0f, 0.0, 0, 0}, Rect(0, 0, 40, 40), area));
    EXPECT_FALSE(RotatedArea({Rect(0, 0, 10, 10), 0.0f, 0.0f, INFINITY, 0, 0}, Rect(0, 0, 40, 40), area));
}

// Turned by 0, or by pi about the middle of the texel grid, the rotated
// blit shows the plain blit's picture, respectively the mirrored blit's for
// a picture whose rows are alike, on the pixels it draws (every pixel but
// the part's outer column and row): the same texels, each channel 254 / 256
// of itself (a coverage of 254 where the plain blit copies).
TEST(RotatedBlit, TurnedByNoneOrByPiItShowsThePlainOrTheMirroredBlit)
{
    std::vector<uint32_t> picture(8 * 6);
    // Every row is alike, because red (30x + 10), green 0x40 and blue (200 - 20x) depend only on
    // the column. Columns 0..7 give red 10..220 and blue 200..60.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            picture[size_t(y * 8 + x)] = 0xFF000000u | uint32_t(30 * x + 10) << 16 | 0x4000u | uint32_t(200 - 20 * x);
    BlitSource source = Source(picture, 8, 6);
    source.display = picture.data(); // opaque 8-8-8 words are the pixels themselves
    const std::vector<uint8_t> runs(picture.size(), 8);
    source.runs = runs.data();
    for (bool turned : {false, true}) {
        SCOPED_TRACE(turned);
        TestSurface rotated(kXrgb8888, 20, 20), plain(kXrgb8888, 20, 20);
        // The half turn is about (3.5, 2.5), the middle of the 8 x 6 grid. With alike rows, this
        // matches the plain blit given turned as its last field.
        const RotatedPlace place{Rect(0, 0, 8, 6), 5.0f, 7.0f, turned ? kPi : 0.0, 3.5f, 2.5f};
        DoubleRect area;
        ASSERT_TRUE(RotatedArea(place, Rect(0, 0, 20, 20), area));
        SurfaceBlitRotated(rotated.View(), rotated.Channels(), source, place, area, WhiteColor, false, true);
        SurfaceBlitRuns(plain.View(), source, BlitPlace{5, 7, Rect(0, 0, 8, 6), turned}, WhiteColor);
        int drawn = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const uint32_t r = rotated.At(x, y), p = plain.At(x, y);
                // Zero marks a pixel the rotated blit did not draw. No texel scaled by 254 / 256
                // can reach 0, since green 0x40 everywhere gives 63.
                if (r == 0)
                    continue;
                ++drawn;
                for (int shift : {0, 8, 16}) {
                    // A channel scaled by 254 / 256 and floored loses at most 2: 250 gives (250 x
                    // 254) >> 8 = 248, a step of 2. A negative step would mean the rotated pixel
                    // is brighter than the plain one.
                    const int step = int((p >> shift) & 0xFF) - int((r >> shift) & 0xFF);
                    EXPECT_TRUE(step >= 0 && step <= 2) << x << "," << y << std::hex << " rotated " << r << " plain " << p;
                }
            }
        // A lower bound, so the comparison cannot pass by drawing next to nothing.
        EXPECT_GE(drawn, 6 * 4);
    }
}

TEST(RotatedBlit, APaletteIsReadThroughItsIndices)
{
    // Only entries 0 and 1 are set; the rest of the palette is zero. Texel (1, 0) has index 1 and
    // every other texel index 0.
    const uint32_t palette[256] = {0xFF102030u, 0xFFC0A080u};
    const uint8_t indices[9] = {0, 1, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<uint32_t> decoy(9, 0xFF000000u); // pixels that are not the picture
    BlitSource s = Source(decoy, 3, 3);
    s.palette = palette;
    s.indices = indices;
    TestPixels p(5, 5);
    Blit(p, 5, 5, s, {Rect(0, 0, 3, 3), 1.0f, 1.0f, 0.0, 0, 0});
    // Pixel (2, 1) shows texel (1, 0), which is palette entry 1. Pixel (2, 2) shows texel (1, 1),
    // which is entry 0. Neither matches the decoy's opaque black.
    EXPECT_EQ(p.At(2, 1), OnTexel(0xFFC0A080u));
    EXPECT_EQ(p.At(2, 2), OnTexel(0xFF102030u));
}

// Surfaces: each writer of the table, by the surface and the channel order.
TEST(RotatedBlit, SurfaceWritersByLayoutOrderAndColour)
{
    const std::vector<uint32_t> white(9, 0xFFFFFFFFu);
    const std::vector<uint32_t> none(9, 0x00FFFFFFu);
    struct Case {
        const char* what;
        Format format;
        bool ordered;
        const std::vector<uint32_t>* source;
        uint32_t before;
        Color color;
        bool additive;
        uint32_t after;
    } cases[] = {
        {"5-6-5 spread: opaque white fills whatever was there", kRgb565, true, &white, 0x1234, WhiteColor, false, 0xFFFF},
        {"5-5-5 spread", kRgb555, true, &white, 0x0000, WhiteColor, false, 0x7FFF},
        {"32 bits ordered: onto black 253", kXrgb8888, true, &white, 0xFF000000, WhiteColor, false, 0x00FDFDFD},
        {"32 bits ordered: onto white 254", kXrgb8888, true, &white, 0x00FFFFFF, WhiteColor, false, 0x00FEFEFE},
        {"no coverage: the colour stays, the top byte goes", kXrgb8888, true, &none, 0xAB123456, WhiteColor, false, 0x00123456},
        {"32 bits unordered: channel by channel", kXrgb8888, false, &white, 0x00000000, WhiteColor, false, 0x00FDFDFD},
        {"5-6-5 unordered: the sums at 5 and 6 bits", kRgb565, false, &white, 0x0000, WhiteColor, false, 0xFFFF},
        {"other masks", kBgr565, true, &white, 0x0000, WhiteColor, false, 0xFFFF},
        {"tinted, red by 129", kXrgb8888, true, &white, 0x00000000, Color(128, 0, 0, 255), false, 0x007E0000},
        // White still weighs by 255: (64770 x 255) >> 16 = 252.
        {"additive untinted", kXrgb8888, true, &white, 0xAA010203, WhiteColor, true, 0x00FDFEFF},
        {"additive onto 5-6-5 saturates", kRgb565, true, &white, 0xFFFF, WhiteColor, true, 0xFFFF},
    };
    for (const Case& c : cases) {
        TestSurface s(c.format, 5, 5);
        s.Fill(c.before);
        DoubleRect area;
        const RotatedPlace place{Rect(0, 0, 3, 3), 1.0f, 1.0f, 0.0, 0, 0};
        ASSERT_TRUE(RotatedArea(place, Rect(0, 0, 5, 5), area));
        SurfaceBlitRotated(s.View(), s.Channels(), Source(*c.source, 3, 3), place, area, c.color, c.additive, c.ordered);
        EXPECT_EQ(s.At(2, 1), c.after) << c.what << std::hex << " got " << s.At(2, 1);
        // Column 3 lies outside the written middle column, so (3, 1) must keep the fill under
        // every writer.
        EXPECT_EQ(s.At(3, 1), c.before) << c.what;
    }
}

// Random parts, turns, centres and positions: nothing outside the clip
// changes, in memory and on every layout, by every writer; and each fixed
// layout draws what the mask loops draw.
TEST(RotatedBlit, RandomTurnsStayInsideTheClipAndFixedLayoutsMatchTheMasks)
{
    // The fixed seed makes every run repeatable, and the run number in each message locates a
    // failing case.
    std::mt19937 random(2024);
    for (int run = 0; run < 400; ++run) {
        const int sw = 1 + int(random() % 24), sh = 1 + int(random() % 24);
        std::vector<uint32_t> pixels(size_t(sw) * size_t(sh));
        for (uint32_t& v : pixels)
            v = uint32_t(random());
        // The part starts anywhere in the source and spans from 1 up to the texels remaining, so
        // it never reaches past the source's right or bottom edge.
        const Rect part(int(random() % uint32_t(sw)), int(random() % uint32_t(sh)), 0, 0);
        const Rect used(part.mX, part.mY, 1 + int(random() % uint32_t(sw - part.mX)),
                        1 + int(random() % uint32_t(sh - part.mY)));
        // The clip starts at 4..11 and spans 0..29 each way, so it ends at 40 at most. That leaves
        // pixels of the 48 x 48 buffers outside it on every side.
        const Rect clip(4 + int(random() % 8), 4 + int(random() % 8), int(random() % 30), int(random() % 30));
        // Positions run from -20.00 to 59.99 in hundredths, so parts fall partly or wholly off the
        // clip. Centres take a quarter of that range, and angles run from -10 to 9.999 radians.
        auto coordinate = [&] { return float(int(random() % 8000) - 2000) / 100.0f; };
        const RotatedPlace place{used, coordinate(), coordinate(), double(int(random() % 20000) - 10000) / 1000.0,
                                 coordinate() / 4, coordinate() / 4};
        const Color color = random() % 2 ? WhiteColor : RandomColor(random);
        const bool additive = random() % 3 == 0;
        DoubleRect area;
        // Only places RotatedArea accepts are drawn, the same rule Blit follows.
        if (!RotatedArea(place, clip, area))
            continue;
        auto outside = [&](int x, int y) {
            return x < clip.mX || y < clip.mY || x >= clip.mX + clip.mWidth || y >= clip.mY + clip.mHeight;
        };
        const int W = 48, H = 48;
        TestPixels memory(W, H);
        memory.Randomise(random);
        const TestPixels before = memory;
        // The blit gets the full buffer view and only the checked area, so staying inside the clip
        // is up to the blit itself.
        MemoryBlitRotated(memory.View(), DefaultAdditiveClamp(), Source(pixels, sw, sh), place, area, color, additive);
        TestPixels original = before;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (outside(x, y)) {
                    ASSERT_EQ(memory.At(x, y), original.At(x, y)) << "run " << run << " at " << x << "," << y;
                }
        // The memory fixture's guard word must still read its fixed value, showing that no write
        // ran past the pixels.
        ASSERT_EQ(memory.Guard(), 0x4BEEFADEu);
        // Each format is drawn twice from the same random start, once by the default loops and
        // once by Loops::Reference, and the bytes must match exactly.
        for (const Format& f : kAllFormats) {
            TestSurface fast(f, W, H);
            fast.Randomise(random);
            TestSurface reference = fast, untouched = fast;
            const bool ordered = random() % 2;
            SurfaceBlitRotated(fast.View(), fast.Channels(), Source(pixels, sw, sh), place, area, color, additive,
                               ordered);
            SurfaceBlitRotated(reference.View(), reference.Channels(), Source(pixels, sw, sh), place, area, color,
                               additive, ordered, Loops::Reference);
            ASSERT_EQ(fast.Bytes(), reference.Bytes()) << f.name << " run " << run;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    if (outside(x, y)) {
                        ASSERT_EQ(fast.At(x, y), untouched.At(x, y)) << f.name << " run " << run;
                    }
            // The padding after each row too.
            for (size_t i = size_t(W * int(f.bits / 8)); i < fast.Bytes().size(); i += size_t(W * int(f.bits / 8) + 8))
                ASSERT_EQ(fast.Bytes()[i], untouched.Bytes()[i]) << f.name;
        }
    }
}

// The vector rows against the plain loops on random pictures, places
// (turned and straight, whole and fractional), tints, modes and
// destinations: memory whose alpha is opaque, clear or partial, and a
// 32-bit surface in channel order.
TEST(RotatedBlit, VectorRowsGiveThePlainLoopsPixels)
{
    std::mt19937 random(63);
    // pick is 0..7: below bias gives 255, 6 gives 0 and the rest a random alpha. Bias 3 gives
    // opaque 3 / 8, clear 1 / 8 and partial 4 / 8 of the time; bias 5 gives 5 / 8, 1 / 8 and 2 /
    // 8.
    auto alpha = [&](int bias) {
        const uint32_t pick = random() % 8;
        return pick < uint32_t(bias) ? 255u : pick == 6 ? 0u : uint32_t(random() % 256);
    };
    for (int run = 0; run < 600; ++run) {
        // Sources are at least 2 x 2, so that a part of at least 2 x 2 always fits.
        const int sw = 2 + int(random() % 48), sh = 2 + int(random() % 40);
        std::vector<uint32_t> pixels(size_t(sw) * size_t(sh));
        for (uint32_t& v : pixels)
            v = alpha(3) << 24 | (uint32_t(random()) & 0xFFFFFF);
        const int px = int(random() % uint32_t(sw - 1)), py = int(random() % uint32_t(sh - 1));
        // With px at most sw - 2, the width 2 + (0..sw - px - 2) ends at sw at most; the same
        // holds down the rows.
        const Rect part(px, py, 2 + int(random() % uint32_t(sw - px - 1)), 2 + int(random() % uint32_t(sh - py - 1)));
        const bool straight = random() % 2;
        auto coordinate = [&] {
            // Whole coordinates run -20..59, and two times in three a fraction in thousandths is
            // added, so both whole and fractional places come up.
            const float whole = float(int(random() % 80) - 20);
            return random() % 3 == 0 ? whole : whole + float(random() % 1000) / 1000.0f;
        };
        const double angle = straight ? 0.0 : double(int(random() % 20000) - 10000) / 1000.0;
        const RotatedPlace place{part, coordinate(), coordinate(), angle, random() % 2 ? 0.0f : coordinate() / 4,
                                 random() % 2 ? 0.0f : coordinate() / 4};
        // A tint of 0 means untinted white, 1 white with a random alpha, and 2 or 3 a random
        // colour.
        const uint32_t tint = random() % 4;
        const Color color = tint == 0 ? WhiteColor
                            : tint == 1 ? Color(255, 255, 255, int(random() % 256))
                                        : RandomColor(random);
        const bool additive = random() % 3 == 0;
        const int W = 72, H = 64;
        DoubleRect area;
        if (!RotatedArea(place, Rect(0, 0, W, H), area))
            continue;
        TestPixels fast(W, H);
        fast.Randomise(random);
        // Only each destination pixel's alpha is replaced, opaque 5 / 8 of the time, so opaque,
        // clear and partial grounds all appear.
        for (uint32_t* p = &fast.At(0, 0); p < &fast.At(0, 0) + W * H; ++p)
            *p = alpha(5) << 24 | (*p & 0xFFFFFF);
        TestPixels plain = fast;
        MemoryBlitRotated(fast.View(), DefaultAdditiveClamp(), Source(pixels, sw, sh), place, area, color, additive);
        MemoryBlitRotated(plain.View(), DefaultAdditiveClamp(), Source(pixels, sw, sh), place, area, color, additive,
                          Loops::Reference);
        // Both copies start identical, so a differing pixel anywhere in the buffer fails the run.
        ASSERT_EQ(fast.All(), plain.All()) << "run " << run << " angle " << angle << " at " << place.x << ","
                                           << place.y << (additive ? " additive" : "");

        TestSurface surface(kXrgb8888, W, H);
        surface.Randomise(random);
        TestSurface plainSurface = surface;
        SurfaceBlitRotated(surface.View(), surface.Channels(), Source(pixels, sw, sh), place, area, color, additive,
                           true);
        SurfaceBlitRotated(plainSurface.View(), plainSurface.Channels(), Source(pixels, sw, sh), place, area, color,
                           additive, true, Loops::Reference);
        ASSERT_EQ(surface.Bytes(), plainSurface.Bytes()) << "surface, run " << run << " angle " << angle;
    }
}

} // namespace
