// Rectangle fills on surfaces and memory pixels: the pixels the rules give,
// and every fast loop against the plain mask loop on random pictures.
#include "DrawFixtures.h"

#include "engine/draw/Fill.h"
#include "engine/draw/Simd.h"

#include <gtest/gtest.h>

using namespace Jorl;
using namespace Jorl::Draw;
using namespace DrawTest;

namespace {

struct FillCase {
    const char* what;
    Format format;
    uint32_t before;
    Color color;
    bool additive;
    uint32_t after;
};

TEST(SurfaceFill, StoresTheRuleOfEachDepth)
{
    const FillCase cases[] = {
        {"opaque white fills all 16 bits", kRgb565, 0x1234, Color(255, 255, 255), false, 0xFFFF},
        {"opaque white on 32 bits is 254 with a clear top byte", kXrgb8888, 0xFF123456, Color(255, 255, 255), false,
         0x00FEFEFE},
        {"mid grey on 5-6-5", kRgb565, 0, Color(128, 128, 128), false, (15u << 11) | (31u << 5) | 15u},
        {"mid grey on 32 bits", kXrgb8888, 0, Color(128, 128, 128), false, 0x007F7F7F},
        {"half red over black, 32 bits", kXrgb8888, 0, Color(255, 0, 0, 128), false, 0x007F0000},
        {"half red over white, 32 bits", kXrgb8888, 0x00FFFFFF, Color(255, 0, 0, 128), false, 0x00FE7F7F},
        {"half red over black, 5-6-5", kRgb565, 0, Color(255, 0, 0, 128), false, 15u << 11},
        {"half red over white, 5-6-5", kRgb565, 0xFFFF, Color(255, 0, 0, 128), false,
         (30u << 11) | (31u << 5) | 15u},
        {"additive dark grey on black 5-6-5", kRgb565, 0, Color(8, 8, 8), true, 0x0841},
        {"additive white saturates", kRgb565, 0x1234, Color(255, 255, 255), true, 0xFFFF},
        {"additive alpha 0 adds nothing", kRgb565, 0x1234, Color(255, 255, 255, 0), true, 0x1234},
        {"additive on 32 bits clears the top byte", kXrgb8888, 0xFF102030, Color(250, 10, 0, 255), true,
         0x00FF2A30},
        {"colours outside 0..255 are held to it", kXrgb8888, 0, Color(-40, 300, 128), false, 0x0000FE7F},
        {"additive with a negative channel adds nothing there", kRgb565, 0x0841, Color(-8, 8, -100), true, 0x0881},
    };
    for (const FillCase& c : cases) {
        TestSurface s(c.format, 3, 3);
        s.Fill(c.before);
        if (c.additive)
            SurfaceFillRectAdditive(s.View(), s.Channels(), Rect(1, 1, 1, 1), c.color);
        else
            SurfaceFillRect(s.View(), Rect(1, 1, 1, 1), c.color);
        EXPECT_EQ(s.At(1, 1), c.after) << c.what;
        EXPECT_EQ(s.At(0, 1), c.before) << c.what << ": outside the rectangle";
        EXPECT_EQ(s.At(2, 2), c.before) << c.what << ": outside the rectangle";
    }
}

TEST(SurfaceFill, EmptyRectanglesAndOtherDepthsTouchNothing)
{
    std::mt19937 random(7);
    for (const Format& f : {kRgb565, Format{"24-bit", 24, 0xFF0000, 0xFF00, 0xFF},
                            Format{"8-bit", 8, 0xE0, 0x1C, 0x03}}) {
        TestSurface s(f, 6, 4);
        s.Randomise(random);
        const std::vector<uint8_t> before = s.Bytes();
        const bool drawable = f.bits == 16;
        SurfaceFillRect(s.View(), drawable ? Rect(1, 1, 0, 3) : Rect(0, 0, 6, 4), Color(1, 2, 3));
        SurfaceFillRect(s.View(), drawable ? Rect(1, 1, 3, 0) : Rect(0, 0, 6, 4), Color(1, 2, 3, 100));
        SurfaceFillRectAdditive(s.View(), s.Channels(), drawable ? Rect(0, 0, 0, 0) : Rect(0, 0, 6, 4),
                                Color(1, 2, 3));
        EXPECT_EQ(s.Bytes(), before) << f.name;
    }
}

TEST(SurfaceFill, ARectangleReachingOutsideIsCutToTheSurface)
{
    std::mt19937 random(3);
    TestSurface s(kXrgb8888, 4, 4);
    s.Randomise(random);
    TestSurface expected = s;
    for (int y = 2; y < 4; ++y)
        for (int x = 2; x < 4; ++x)
            expected.Set(x, y, 0xFE);
    SurfaceFillRect(s.View(), Rect(2, 2, 100, 100), Color(0, 0, 255));
    EXPECT_EQ(s.Bytes(), expected.Bytes());
}

// The fixed-layout and SIMD loops against the mask loop, over random
// pictures and colours, in every format and at every SIMD level, for every
// width from 1 to 67 so that each vector tail runs; the padding after each
// row stays untouched.
TEST(SurfaceFill, FastLoopsMatchTheMaskLoopOnRandomPictures)
{
    std::mt19937 random(1234);
    for (int level : {0, 1, 2}) {
        SetSimdLevel(level);
        for (const Format& f : kAllFormats) {
            for (int w = 1; w <= 67; ++w) {
                TestSurface fast(f, w + 3, 3);
                fast.Randomise(random);
                TestSurface reference = fast;
                const Rect r(int(random() % 4), int(random() % 2), w, 1 + int(random() % 2));
                const Color c = RandomColor(random);
                if (w % 2) {
                    SurfaceFillRectAdditive(fast.View(), fast.Channels(), r, c);
                    SurfaceFillRectAdditive(reference.View(), reference.Channels(), r, c, Loops::Reference);
                } else {
                    SurfaceFillRect(fast.View(), r, c);
                    SurfaceFillRect(reference.View(), r, c, Loops::Reference);
                }
                ASSERT_EQ(fast.Bytes(), reference.Bytes()) << f.name << " width " << w << " level " << level;
            }
        }
    }
    SetSimdLevel(2);
}

// Fills of long rows, at every SIMD level: rows that start on any pixel (so
// the aligned vectors start anywhere in the row), rows long enough for the
// string store, and whole surfaces whose rows lie end to end (filled as one
// run) beside padded ones; opaque, translucent and additive colours. The
// padding after each row stays untouched.
TEST(SurfaceFill, LongRowsMatchTheMaskLoop)
{
    std::mt19937 random(4321);
    for (int level : {0, 1, 2}) {
        SetSimdLevel(level);
        for (const Format& f : kAllFormats)
            for (int run = 0; run < 24; ++run) {
                const int width = 16 + run % 16 + 64 * int(random() % 18), height = 1 + int(random() % 3);
                const bool whole = run % 3 == 0;
                TestSurface fast(f, width, height, whole ? 0 : int(random() % 4) * 4);
                fast.Randomise(random);
                TestSurface reference = fast;
                const Rect r = whole ? Rect(0, 0, width, height)
                                     : Rect(int(random() % 5), int(random() % 2), width - int(random() % 9), height);
                Color c = RandomColor(random);
                const int kind = int(random() % 3);
                if (kind == 0)
                    c.mAlpha = 255;
                if (kind == 2) {
                    SurfaceFillRectAdditive(fast.View(), fast.Channels(), r, c);
                    SurfaceFillRectAdditive(reference.View(), reference.Channels(), r, c, Loops::Reference);
                } else {
                    SurfaceFillRect(fast.View(), r, c);
                    SurfaceFillRect(reference.View(), r, c, Loops::Reference);
                }
                ASSERT_EQ(fast.Bytes(), reference.Bytes())
                    << f.name << " width " << width << " run " << run << " kind " << kind << " level " << level;
            }
    }
    SetSimdLevel(2);
}

// A translucent fill over memory pixels at every SIMD level gives what the
// per-pixel composite gives: grounds mostly opaque, as a screen is, with
// translucent and clear pixels scattered so that blocks of each kind and
// mixed blocks come up, for every width from 1 to 67.
TEST(MemoryFill, TranslucentRowsMatchThePixelFormulaOnRandomGrounds)
{
    std::mt19937 random(77);
    for (int level : {0, 1, 2}) {
        SetSimdLevel(level);
        for (int w = 1; w <= 67; ++w) {
            TestPixels p(w + 2, 3);
            p.Randomise(random);
            for (int y = 0; y < 3; ++y) {
                for (int x = 0; x < w + 2; ++x) {
                    if (random() % 16 != 0)
                        p.At(x, y) |= 0xFF000000u;
                }
            }
            std::vector<uint32_t> expected = p.All();
            const Rect r(int(random() % 2), 0, w, 3);
            Color c = RandomColor(random);
            c.mAlpha = int(random() % 255);
            for (int y = 0; y < 3; ++y) {
                for (int x = r.mX; x < r.mX + w; ++x) {
                    uint32_t& e = expected[size_t(y) * size_t(w + 2) + size_t(x)];
                    e = CompositeOver(e, c.ToInt(), uint32_t(c.mAlpha));
                }
            }
            MemoryFillRect(p.View(), r, c);
            ASSERT_EQ(p.All(), expected) << "width " << w << " level " << level << " alpha " << c.mAlpha;
        }
    }
    SetSimdLevel(2);
}

// Every destination alpha under every translucent fill alpha (255 is
// stored), channels at and beside
// their ends: the vector rows' two divisions and mix match the formula's
// wherever the ground is not opaque (a shade over a screen that earlier
// layers left translucent).
TEST(MemoryFill, TranslucentRowsMatchTheFormulaForEveryAlphaPair)
{
    const uint32_t colours[] = {0x000000, 0xFFFFFF, 0x01FE7F, 0x80FF01};
    for (int level : {1, 2}) {
        SetSimdLevel(level);
        for (uint32_t colour : colours)
            for (uint32_t ground : colours) {
                TestPixels p(256, 254);
                for (int t = 1; t < 255; ++t)
                    for (int da = 0; da < 256; ++da)
                        p.At(da, t - 1) = uint32_t(da) << 24 | ground;
                std::vector<uint32_t> expected = p.All();
                for (int t = 1; t < 255; ++t) {
                    const Color c(int(colour >> 16), int((colour >> 8) & 255), int(colour & 255), t);
                    MemoryFillRect(p.View(), Rect(0, t - 1, 256, 1), c);
                    for (int da = 0; da < 256; ++da) {
                        uint32_t& e = expected[size_t(t - 1) * 256 + size_t(da)];
                        e = CompositeOver(e, c.ToInt(), uint32_t(t));
                    }
                }
                ASSERT_EQ(p.All(), expected) << std::hex << "colour " << colour << " ground " << ground
                                             << " level " << level;
            }
    }
    SetSimdLevel(2);
}

TEST(MemoryFill, OpaqueStoresTranslucentCompositesAdditiveSaturates)
{
    struct Case {
        const char* what;
        uint32_t before;
        Color color;
        bool additive;
        uint32_t after;
    } cases[] = {
        {"opaque is stored exactly", 0x12345678, Color(1, 2, 3), false, 0xFF010203},
        {"half red over opaque white", 0xFFFFFFFF, Color(255, 0, 0, 128), false, 0xFFFF7F7F},
        {"half red over nothing takes its alpha", 0x00000000, Color(255, 0, 0, 128), false, 0x80FE0000},
        {"alpha 0 over nothing leaves it", 0x00123456, Color(255, 0, 0, 0), false, 0x00123456},
        {"additive 200 + 100 saturates, alpha kept", 0x40C80A00, Color(100, 20, 0, 255), true, 0x40FF1E00},
        {"additive weighted by alpha", 0xFF000000, Color(255, 255, 255, 51), true, 0xFF333333},
        {"additive alpha 0 over nothing leaves it", 0x00123456, Color(255, 255, 255, 0), true, 0x00123456},
    };
    for (const Case& c : cases) {
        TestPixels p(2, 2, c.before);
        if (c.additive)
            MemoryFillRectAdditive(p.View(), DefaultAdditiveClamp(), Rect(0, 0, 1, 1), c.color);
        else
            MemoryFillRect(p.View(), Rect(0, 0, 1, 1), c.color);
        EXPECT_EQ(p.At(0, 0), c.after) << c.what;
        EXPECT_EQ(p.At(1, 1), c.before) << c.what;
        EXPECT_EQ(p.Guard(), 0x4BEEFADEu);
    }
}

} // namespace
