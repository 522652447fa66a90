// Blits onto surfaces and memory pixels: the pixels each route gives, and
// every fast loop (fixed masks, SIMD at each level, whole pieces) against
// the plain per-pixel loop on random pictures, clipped at every edge, at
// every width from 1 to 67.
#include "DrawFixtures.h"

#include "engine/draw/Blit.h"
#include "engine/draw/Simd.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Jorl;
using namespace Jorl::Draw;
using namespace DrawTest;

namespace {

// A source picture in the forms a memory image keeps for a display format.
class TestSource {
public:
    TestSource(int width, int height, std::vector<uint32_t> pixels, const Format& display)
        : mWidth(width), mHeight(height), mPixels(std::move(pixels)), mDisplay(mPixels.size()),
          mAlphaRuns(mPixels.size()), mAdditiveRuns(mPixels.size())
    {
        for (size_t i = 0; i < mPixels.size(); ++i)
            mDisplay[i] = DisplayWord(mPixels[i], display);
        auto kindOfAlpha = [&](size_t i) {
            const uint32_t a = mPixels[i] >> 24;
            return a == 0 ? 0 : (a == 255 ? 1 : 2);
        };
        auto kindOfAdditive = [&](size_t i) { return (mDisplay[i] & 0xFFFFFF) != 0 ? 1 : 0; };
        Runs(mAlphaRuns, kindOfAlpha);
        Runs(mAdditiveRuns, kindOfAdditive);
        for (int y = 0; y < mHeight; ++y) {
            int first = mWidth, end = 0;
            for (int x = 0; x < mWidth; ++x)
                if (kindOfAdditive(size_t(y) * size_t(mWidth) + size_t(x))) {
                    first = std::min(first, x);
                    end = x + 1;
                }
            mRowSpans.push_back(end ? first : 0);
            mRowSpans.push_back(end);
        }
    }

    // Premultiplied by (alpha + 1) / 256, each channel's top bits in the
    // display's mask, the alpha byte on top.
    static uint32_t DisplayWord(uint32_t v, const Format& f)
    {
        const uint64_t h = (v >> 24) + 1;
        auto part = [&](uint64_t premultiplied, uint32_t down, uint32_t mask) {
            return uint32_t(((premultiplied >> down) << Shift(mask)) & mask);
        };
        return (v & 0xFF000000u) | part(((v & 0xFF0000) * h) >> 8, 24 - std::min(Bits(f.r), 8u), f.r) |
               part(((v & 0xFF00) * h) >> 8, 16 - std::min(Bits(f.g), 8u), f.g) |
               part(((v & 0xFF) * h) >> 8, 8 - std::min(Bits(f.b), 8u), f.b);
    }

    BlitSource Alpha() const { return {mWidth, mHeight, mPixels.data(), nullptr, nullptr, mDisplay.data(), mAlphaRuns.data()}; }
    BlitSource Additive(bool withRowSpans = false) const
    {
        BlitSource s{mWidth, mHeight, mPixels.data(), nullptr, nullptr, mDisplay.data(), mAdditiveRuns.data()};
        if (withRowSpans)
            s.rowSpans = mRowSpans.data();
        return s;
    }
    uint32_t Word(int i) const { return mDisplay[size_t(i)]; }
    // Every display word's colour bits random, its alpha kept: words no
    // picture gives (channels above the alpha), which the rules take all the same.
    void ScrambleDisplay(std::mt19937& random)
    {
        for (uint32_t& word : mDisplay)
            word = (word & 0xFF000000u) | (uint32_t(random()) & 0x00FFFFFFu);
    }
    const std::vector<uint8_t>& AlphaRuns() const { return mAlphaRuns; }

private:
    template <typename KindOf>
    void Runs(std::vector<uint8_t>& out, KindOf kindOf)
    {
        for (int y = 0; y < mHeight; ++y) {
            int run = 0, next = -1;
            for (int x = mWidth - 1; x >= 0; --x) {
                const size_t i = size_t(y) * size_t(mWidth) + size_t(x);
                const int kind = kindOf(i);
                run = kind == next ? run + 1 : 1;
                next = kind;
                out[i] = uint8_t(std::min(run, 255));
            }
        }
    }

    int mWidth, mHeight;
    std::vector<uint32_t> mPixels, mDisplay;
    std::vector<uint8_t> mAlphaRuns, mAdditiveRuns;
    std::vector<int32_t> mRowSpans;
};

BlitPlace At(int x, int y, Rect source, bool mirrored = false)
{
    return BlitPlace{x, y, source, mirrored};
}

// One row: opaque, transparent, partial.
const std::vector<uint32_t> kRow = {0xFF204080, 0xFF204080, 0x00FFFFFF, 0x00000000, 0x80FF0000, 0x80FF0000};

TEST(SurfaceBlit, RunRouteKeepsTransparentPiecesAndAddsTheSourceWord)
{
    for (const Format& f : {kXrgb8888, kRgb565, kRgb555, kRgb444}) {
        const TestSource src(6, 1, kRow, f);
        TestSurface s(f, 6, 1);
        s.Fill(f.bits == 32 ? 0x00FFFFFF : (f.r | f.g | f.b));
        const uint32_t before = s.At(2, 0);
        SurfaceBlitRuns(s.View(), src.Alpha(), At(0, 0, Rect(0, 0, 6, 1)), WhiteColor);
        const uint32_t low = f.bits == 32 ? 0xFFFFFFFF : 0xFFFF;
        EXPECT_EQ(s.At(0, 0), src.Word(0) & low) << f.name << ": opaque pieces are the word itself";
        EXPECT_EQ(s.At(2, 0), before) << f.name;
        EXPECT_EQ(s.At(3, 0), before) << f.name;
        EXPECT_NE(s.At(4, 0), before) << f.name;
    }
    // 32 bits: the destination's share plus the word, whose alpha lands on top.
    const TestSource src(6, 1, kRow, kXrgb8888);
    TestSurface s(kXrgb8888, 6, 1);
    s.Fill(0x00FFFFFF);
    SurfaceBlitRuns(s.View(), src.Alpha(), At(0, 0, Rect(0, 0, 6, 1)), WhiteColor);
    EXPECT_EQ(s.At(0, 0), 0xFF204080u);
    EXPECT_EQ(s.At(4, 0), 0x007F7F7Fu + 0x80800000u) << "(255 x 128) >> 8 kept, red premultiplied by 129";
    // 5-6-5: the spread blend with 5-bit weights.
    const TestSource src565(6, 1, kRow, kRgb565);
    TestSurface t(kRgb565, 6, 1);
    t.Fill(0xFFFF);
    SurfaceBlitRuns(t.View(), src565.Alpha(), At(0, 0, Rect(0, 0, 6, 1)), WhiteColor);
    EXPECT_EQ(t.At(4, 0), ((15u << 11) | (31u << 5) | 15u) + (src565.Word(4) & 0xFFFF));
}

TEST(SurfaceBlit, AColourAlphaBelowFullMakesOpaquePixelsPartial)
{
    const TestSource src(1, 1, {0xFFFFFFFF}, kXrgb8888);
    TestSurface s(kXrgb8888, 1, 1);
    SurfaceBlitRuns(s.View(), src.Alpha(), At(0, 0, Rect(0, 0, 1, 1)), Color(255, 255, 255, 128));
    // Grey: cr = 128; a' = 128 over black: (255 x 128) >> 8 in each channel.
    EXPECT_EQ(s.At(0, 0), 0x007F7F7Fu);
    TestSurface t(kXrgb8888, 1, 1);
    SurfaceBlitRuns(t.View(), src.Alpha(), At(0, 0, Rect(0, 0, 1, 1)), Color(255, 0, 0));
    EXPECT_EQ(t.At(0, 0), 0x00FE0000u) << "not grey: channel by channel, top byte 0";
}

TEST(SurfaceBlit, GreyColoursOnFiveSixFiveTakeTheSpreadLoop)
{
    const TestSource src(1, 1, {0xFFFFFFFF}, kRgb565);
    const struct {
        Color color;
        uint32_t expected;
    } cases[] = {
        // k = 16: each channel halved in 5-bit steps.
        {Color(128, 128, 128, 255), (15u << 11) | (31u << 5) | 15u},
        // k = 8 and a' = 128 over black.
        {Color(128, 128, 128, 128), (7u << 11) | (15u << 5) | 7u},
        // Not grey: the mask loop, ((S & M) x c) >> 8 per channel.
        {Color(255, 0, 0, 255), (30u << 11)},
    };
    for (const auto& c : cases) {
        TestSurface s(kRgb565, 1, 1);
        SurfaceBlitRuns(s.View(), src.Alpha(), At(0, 0, Rect(0, 0, 1, 1)), c.color);
        EXPECT_EQ(s.At(0, 0), c.expected) << c.color.mRed << "," << c.color.mAlpha;
    }
}

TEST(SurfaceBlit, CopyStoresWordsAndSkipsKeyedPixels)
{
    const TestSource src(3, 1, {0xFF112233, 0x00445566, 0xFF778899}, kXrgb8888);
    TestSurface s(kXrgb8888, 3, 1);
    s.Fill(0x00ABCDEF);
    SurfaceBlitCopy(s.View(), src.Alpha(), At(0, 0, Rect(0, 0, 3, 1)), true);
    EXPECT_EQ(s.At(0, 0), 0xFF112233u) << "the top byte is the source's alpha";
    EXPECT_EQ(s.At(1, 0), 0x00ABCDEFu);
    SurfaceBlitCopy(s.View(), src.Alpha(), At(0, 0, Rect(0, 0, 3, 1)), false);
    EXPECT_EQ(s.At(1, 0), 0u) << "unkeyed, a transparent word is stored too";
}

TEST(SurfaceBlit, DynamicRouteBlendsTheStraightPixels)
{
    const std::vector<uint32_t> pixels = {0x80FF0000, 0x00FFFFFF, 0xFF00FF00};
    const TestSource src(3, 1, pixels, kXrgb8888);
    const struct {
        Format format;
        bool ordered;
        uint32_t fill, first, second;
    } cases[] = {
        {kXrgb8888, true, 0xFF000000, 0x007F0000, 0},
        {kXrgb8888, false, 0x00000000, 0x007F0000, 0},
        {kRgb565, true, 0, 15u << 11, 0},
        {kRgb565, false, 0, 15u << 11, 0},
    };
    for (const auto& c : cases) {
        TestSurface s(c.format, 3, 1);
        s.Fill(c.fill);
        SurfaceBlitDynamic(s.View(), src.Alpha(), At(0, 0, Rect(0, 0, 3, 1)), c.ordered);
        EXPECT_EQ(s.At(0, 0), c.first) << c.format.name << c.ordered;
        EXPECT_EQ(s.At(1, 0), c.second) << c.format.name << c.ordered << ": alpha 0 keeps the colour";
    }
}

TEST(SurfaceBlit, AdditiveSaturatesAndSkipsBlack)
{
    const TestSource src(3, 1, {0xFF000000, 0xFF808080, 0x80FF0000}, kRgb565);
    TestSurface s(kRgb565, 3, 1);
    s.Fill((20u << 11) | (40u << 5) | 20u);
    SurfaceBlitAdditive(s.View(), s.Channels(), src.Additive(), At(0, 0, Rect(0, 0, 3, 1)), WhiteColor);
    EXPECT_EQ(s.At(0, 0), (20u << 11) | (40u << 5) | 20u) << "black adds nothing";
    EXPECT_EQ(s.At(1, 0), (31u << 11) | (63u << 5) | 31u) << "16 + 20 saturates at 31";
    EXPECT_EQ(s.At(2, 0), (31u << 11) | (40u << 5) | 20u);
    TestSurface t(kXrgb8888, 1, 1);
    t.Fill(0xFF102030);
    const TestSource white(1, 1, {0xFFFFFFFF}, kXrgb8888);
    SurfaceBlitAdditive(t.View(), t.Channels(), white.Additive(), At(0, 0, Rect(0, 0, 1, 1)), Color(0, 128, 64, 255));
    EXPECT_EQ(t.At(0, 0), 0x00109F6Fu) << "colourised: (channel x c x ca / 255) >> 8 added, top byte 0";
}

TEST(SurfaceBlit, MirroredLandsRightToLeft)
{
    const TestSource src(6, 1, kRow, kXrgb8888);
    TestSurface s(kXrgb8888, 8, 1);
    s.Fill(0x00FFFFFF);
    SurfaceBlitRuns(s.View(), src.Alpha(), At(1, 0, Rect(0, 0, 6, 1), true), WhiteColor);
    EXPECT_EQ(s.At(6, 0), 0xFF204080u) << "the first column on the last";
    EXPECT_EQ(s.At(5, 0), 0xFF204080u);
    EXPECT_EQ(s.At(4, 0), 0x00FFFFFFu);
    EXPECT_EQ(s.At(3, 0), 0x00FFFFFFu);
    EXPECT_EQ(s.At(2, 0), 0x007F7F7Fu + 0x80800000u);
    EXPECT_EQ(s.At(1, 0), 0x007F7F7Fu + 0x80800000u);
    EXPECT_EQ(s.At(0, 0), 0x00FFFFFFu);
    EXPECT_EQ(s.At(7, 0), 0x00FFFFFFu);
    // One column wide, mirrored and plain agree.
    TestSurface a(kXrgb8888, 2, 1), b(kXrgb8888, 2, 1);
    SurfaceBlitRuns(a.View(), src.Alpha(), At(1, 0, Rect(4, 0, 1, 1), true), WhiteColor);
    SurfaceBlitRuns(b.View(), src.Alpha(), At(1, 0, Rect(4, 0, 1, 1), false), WhiteColor);
    EXPECT_EQ(a.Bytes(), b.Bytes());
}

TEST(SurfaceBlit, PlacesOutsideEitherImageAreCut)
{
    std::mt19937 random(8);
    std::vector<uint32_t> pixels(25);
    for (uint32_t& p : pixels)
        p = uint32_t(random()) | 0xFF000000;
    const TestSource src(5, 5, pixels, kXrgb8888);
    auto source = [&](int x, int y) { return pixels[size_t(y) * 5 + size_t(x)]; };
    // The area is 9 x 9 at (-2, -1) from source (1, 1): the source ends
    // after 4 columns and rows, the surface cuts the rest.
    TestSurface plain(kXrgb8888, 4, 4, 0);
    SurfaceBlitRuns(plain.View(), src.Alpha(), At(-2, -1, Rect(1, 1, 9, 9)), WhiteColor);
    EXPECT_EQ(plain.At(0, 0), source(3, 2));
    EXPECT_EQ(plain.At(1, 2), source(4, 4));
    EXPECT_EQ(plain.At(2, 0), 0u);
    EXPECT_EQ(plain.At(0, 3), 0u);
    // Mirrored, source column 1 + i lands on 6 - i: only column 4 reaches
    // the surface, at 3.
    TestSurface mirrored(kXrgb8888, 4, 4, 0);
    SurfaceBlitRuns(mirrored.View(), src.Alpha(), At(-2, -1, Rect(1, 1, 9, 9), true), WhiteColor);
    EXPECT_EQ(mirrored.At(3, 0), source(4, 2));
    EXPECT_EQ(mirrored.At(3, 2), source(4, 4));
    EXPECT_EQ(mirrored.At(2, 0), 0u);
}

// Random sources with alpha 0, 1, 128, 254, 255 and anything, in runs.
std::vector<uint32_t> RandomPicture(std::mt19937& random, size_t count)
{
    static const uint32_t kAlphas[] = {0, 1, 128, 254, 255};
    std::vector<uint32_t> out(count);
    uint32_t alpha = 255;
    for (uint32_t& p : out) {
        if (random() % 4 == 0)
            alpha = random() % 6 == 5 ? random() % 256 : kAlphas[random() % 5];
        p = (alpha << 24) | (uint32_t(random()) & 0xFFFFFF);
    }
    return out;
}

// Random memory pixels made opaque (ground kind 0), clear (1) or left mixed (2).
TestPixels Ground(int w, int h, int kind, std::mt19937& random)
{
    TestPixels pixels(w, h);
    pixels.Randomise(random);
    pixels.SetGround(uint32_t(kind));
    return pixels;
}

// The memory blit of the route an untinted or tinted blit takes over a
// ground that is opaque (kind 0), clear (1) or mixed (2).
void MemoryRoute(TestPixels& p, const BlitSource& source, const BlitPlace& place, const Color& colour, int ground,
                 Loops loops)
{
    if (colour == WhiteColor && ground == 0)
        MemoryBlitRuns(p.View(), source, place, loops);
    else if (colour == WhiteColor)
        MemoryBlitComposite(p.View(), source, place, loops);
    else
        MemoryBlitColourised(p.View(), source, place, colour, loops);
}

TEST(SurfaceBlit, FastLoopsMatchThePlainLoopOnRandomPictures)
{
    std::mt19937 random(77);
    for (int level : {0, 1, 2}) {
        SetSimdLevel(level);
        for (const Format& f : kAllFormats) {
            for (int w = 1; w <= 67; ++w)
            for (int route = 0; route < 4; ++route) {
                const TestSource src(w + 2, 3, RandomPicture(random, size_t(w + 2) * 3), f);
                const bool mirrored = random() % 3 == 0;
                // Cut at a random edge now and then.
                const BlitPlace place = At(int(random() % 5) - 2, int(random() % 3) - 1,
                                           Rect(int(random() % 3), int(random() % 2), w, 2), mirrored);
                // Greys (a text's black shadow) take loops of their own.
                Color color = route == 0 || random() % 2 ? WhiteColor : RandomColor(random);
                if (route == 3 && random() % 2)
                    color.mGreen = color.mBlue = color.mRed;
                TestSurface fast(f, w + 2, 3);
                fast.Randomise(random);
                TestSurface reference = fast;
                switch (route) {
                case 0:
                case 3:
                    SurfaceBlitRuns(fast.View(), src.Alpha(), place, color);
                    SurfaceBlitRuns(reference.View(), src.Alpha(), place, color, Loops::Reference);
                    break;
                case 1:
                    SurfaceBlitAdditive(fast.View(), fast.Channels(), src.Additive(), place, color);
                    SurfaceBlitAdditive(reference.View(), reference.Channels(), src.Additive(), place, color,
                                        Loops::Reference);
                    break;
                default:
                    SurfaceBlitDynamic(fast.View(), src.Alpha(), place, w % 2 == 0);
                    SurfaceBlitDynamic(reference.View(), src.Alpha(), place, w % 2 == 0, Loops::Reference);
                    break;
                }
                ASSERT_EQ(fast.Bytes(), reference.Bytes())
                    << f.name << " width " << w << " route " << route << " level " << level;
            }
        }
    }
    SetSimdLevel(2);
}

// The additive route's whole rectangle against the run walk: pictures with
// clear grounds (black words, whole vectors of them skipped) and black
// words of a faint alpha among lit ones, rows long enough for the aligned
// stores and short ones, with and without the rows' lit spans (rows with
// clear sides, rows all clear), cut at every edge, mirrored now and then,
// untinted, under a translucent white or any colour, on every layout (the 16-bit ones keep the walk) and
// at every SIMD level. The surface's top bytes are random: a black word
// leaves its pixel's, a lit one clears it.
TEST(SurfaceBlit, AdditiveRectanglesMatchTheRunWalk)
{
    std::mt19937 random(6363);
    for (int level : {0, 1, 2}) {
        SetSimdLevel(level);
        for (const Format& f : kAllFormats)
        for (int run = 0; run < 120; ++run) {
            const int w = run % 3 == 0 ? 250 + int(random() % 80) : 1 + int(random() % 70);
            const int h = 1 + int(random() % 6);
            const int W = w + 4, H = h + 3;
            std::vector<uint32_t> pixels = RandomPicture(random, size_t(W) * size_t(H));
            // Clear stretches, a picture's ground, of a vector and more.
            for (int k = 0; k < W * H / 40; ++k) {
                const size_t at = random() % pixels.size(), n = 8 + random() % 40;
                std::fill(pixels.begin() + long(at), pixels.begin() + long(std::min(pixels.size(), at + n)), 0u);
            }
            // Clear sides, and now and then a clear row.
            for (int y = 0; y < H; ++y) {
                const auto row = pixels.begin() + long(y) * W;
                const int left = int(random() % 40), right = random() % 8 == 0 ? W : int(random() % 40);
                std::fill(row, row + std::min(left, W), 0u);
                std::fill(row + std::max(W - right, 0), row + W, 0u);
            }
            const TestSource src(W, H, pixels, f);
            const BlitPlace place = At(int(random() % 7) - 3, int(random() % 5) - 2,
                                       Rect(int(random() % 5), int(random() % 4), w, h), random() % 6 == 0);
            // Untinted, a pulsing glow's white at a partial alpha, or any colour.
            Color color = WhiteColor;
            if (const int tint = int(random() % 3); tint == 1)
                color.mAlpha = int(random() % 256);
            else if (tint == 2)
                color = RandomColor(random);
            TestSurface fast(f, W, H);
            fast.Randomise(random);
            TestSurface reference = fast;
            SurfaceBlitAdditive(fast.View(), fast.Channels(), src.Additive(random() % 2 == 0), place, color);
            SurfaceBlitAdditive(reference.View(), reference.Channels(), src.Additive(), place, color,
                                Loops::Reference);
            ASSERT_EQ(fast.Bytes(), reference.Bytes()) << f.name << " run " << run << " " << w << "x" << h
                                                       << " level " << level;
        }
    }
    SetSimdLevel(2);
}

// A glyph's rectangle in whole-rectangle kernels: every alpha against the
// plain loops, untinted and through greys (black as a text's shadow, opaque
// and translucent), on both 32-bit layouts and onto memory grounds that are
// opaque, clear or mixed, at every width a glyph has and long rows (a
// glow's, which a translucent colour puts in the rectangles too), cut at
// each edge of the destination, at every SIMD level. The surface's words
// are also scrambled, so that sums passing a lane's 16 bits come up.
TEST(SurfaceBlit, GlyphRectanglesMatchThePlainLoopsAtEveryAlpha)
{
    std::mt19937 random(4063);
    const Color colours[] = {WhiteColor,           Color(0, 0, 0, 255),     Color(0, 0, 0, 153),
                             Color(0, 0, 0, 0),    Color(200, 200, 200, 255), Color(77, 77, 77, 1),
                             Color(255, 255, 255, 128), Color(30, 140, 250, 200)};
    const int widths[] = {1, 2, 5, 7, 8, 9, 14, 15, 16, 17, 23, 31, 33, 255, 300, 517};
    // Where the area lies against the destination (W x H = width + 4 x 20):
    // inside, cut on the left, the right, the top, the bottom.
    const int edges[][2] = {{2, 2}, {-3, 2}, {5, 2}, {2, -4}, {2, 9}};
    for (int level : {0, 1, 2}) {
        SetSimdLevel(level);
        for (int w : widths)
        for (const auto& edge : edges) {
            const int W = w + 4, H = 20, h = 16;
            // Each row's alphas: all 256 shuffled over the rectangle, runs of clear and opaque among them.
            std::vector<uint32_t> pixels(size_t(W) * H);
            for (size_t i = 0; i < pixels.size(); ++i) {
                const uint32_t pick = uint32_t(random() % 4);
                const uint32_t alpha = pick == 0 ? 0 : pick == 1 ? 255 : uint32_t(i * 97 % 256);
                pixels[i] = (alpha << 24) | (uint32_t(random()) & 0xFFFFFF);
            }
            const BlitPlace place = At(edge[0], edge[1], Rect(1, 2, w, h));
            for (const Format& f : {kXrgb8888, kXbgr8888}) {
                TestSource src(W, H, pixels, f);
                if (random() % 2)
                    src.ScrambleDisplay(random);
                for (const Color& colour : colours) {
                    TestSurface fast(f, W, H);
                    fast.Randomise(random);
                    TestSurface reference = fast;
                    SurfaceBlitRuns(fast.View(), src.Alpha(), place, colour);
                    SurfaceBlitRuns(reference.View(), src.Alpha(), place, colour, Loops::Reference);
                    ASSERT_EQ(fast.Bytes(), reference.Bytes())
                        << f.name << " width " << w << " at " << edge[0] << "," << edge[1] << " colour "
                        << colour.ToInt() << " level " << level;
                }
            }
            const TestSource src(W, H, pixels, kXrgb8888);
            for (int ground = 0; ground < 3; ++ground)
                for (const Color& colour : colours) {
                    TestPixels fast = Ground(W, H, ground, random), reference = fast;
                    MemoryRoute(fast, src.Alpha(), place, colour, ground, Loops::Fastest);
                    MemoryRoute(reference, src.Alpha(), place, colour, ground, Loops::Reference);
                    ASSERT_EQ(fast.All(), reference.All()) << "memory ground " << ground << " width " << w << " at "
                                                           << edge[0] << "," << edge[1] << " colour "
                                                           << colour.ToInt() << " level " << level;
                }
        }
    }
    SetSimdLevel(2);
}

// A line of glyphs as one call: each part cut to the clip and drawn as
// the run route draws it alone, parts overlapping, running off the clip
// and the surface, on every layout and at every SIMD level.
TEST(SurfaceBlit, RunPartsDrawEachPartCutToTheClip)
{
    std::mt19937 random(1663);
    const int W = 40, H = 12;
    for (int level : {0, 1, 2}) {
        SetSimdLevel(level);
        for (const Format& f : kAllFormats)
            for (int line = 0; line < 6; ++line) {
                const TestSource src(W, H, RandomPicture(random, size_t(W) * H), f);
                std::vector<BlitPlace> parts;
                for (int i = 0; i < 9; ++i)
                    parts.push_back(At(int(random() % 40) - 6, int(random() % 12) - 4,
                                       Rect(int(random() % 30), int(random() % 6), 1 + int(random() % 12),
                                            1 + int(random() % 7))));
                const Rect clip(int(random() % 6), int(random() % 3), 22 + int(random() % 20), 6 + int(random() % 8));
                Color colour = line % 3 == 0 ? WhiteColor : RandomColor(random);
                if (line % 3 == 1)
                    colour.mGreen = colour.mBlue = colour.mRed;
                TestSurface fast(f, 32, 10);
                fast.Randomise(random);
                TestSurface reference = fast;
                SurfaceBlitRunParts(fast.View(), src.Alpha(), parts.data(), int(parts.size()), clip, colour);
                for (const BlitPlace& part : parts) {
                    const Rect d = Rect(part.x, part.y, part.source.mWidth, part.source.mHeight).Intersection(clip);
                    if (d.mWidth > 0 && d.mHeight > 0)
                        SurfaceBlitRuns(reference.View(), src.Alpha(),
                                        At(d.mX, d.mY,
                                           Rect(part.source.mX + d.mX - part.x, part.source.mY + d.mY - part.y,
                                                d.mWidth, d.mHeight)),
                                        colour, Loops::Reference);
                }
                ASSERT_EQ(fast.Bytes(), reference.Bytes()) << f.name << " line " << line << " level " << level;
            }
    }
    SetSimdLevel(2);
}

// The memory image's line of glyphs as one call: each part cut to the clip
// and drawn as the single blit of its route draws it alone (the plain
// loops), parts overlapping and running off every edge of the clip and of
// the pixels, over opaque, clear and mixed grounds, at every SIMD level.
TEST(MemoryBlit, PartsDrawEachPartCutToTheClip)
{
    std::mt19937 random(2663);
    const int W = 40, H = 14;
    const Color colours[] = {WhiteColor, Color(0, 0, 0, 255), Color(0, 0, 0, 127), Color(77, 77, 77, 200),
                             Color(30, 140, 250, 255), Color(255, 255, 255, 128), Color(9, 9, 9, 0)};
    // Past the left, right, top and bottom of a clip at the pixels' edges.
    const BlitPlace edges[] = {At(-3, 2, Rect(1, 1, 8, 5)), At(27, 3, Rect(20, 2, 9, 5)),
                               At(6, -3, Rect(3, 4, 7, 6)), At(12, 7, Rect(30, 0, 10, 6))};
    for (int level : {0, 1, 2}) {
        SetSimdLevel(level);
        for (int line = 0; line < 12; ++line) {
            const TestSource src(W, H, RandomPicture(random, size_t(W) * H), kXrgb8888);
            std::vector<BlitPlace> parts(std::begin(edges), std::end(edges));
            for (int i = 0; i < 9; ++i)
                parts.push_back(At(int(random() % 40) - 6, int(random() % 12) - 4,
                                   Rect(int(random() % 28), int(random() % 7), 1 + int(random() % 12),
                                        1 + int(random() % 7))));
            // The whole pixels and beyond, or a window cutting the parts.
            const Rect clip = line % 2 == 0 ? Rect(-5, -5, 50, 30)
                                            : Rect(int(random() % 6), int(random() % 3), 10 + int(random() % 20),
                                                   3 + int(random() % 6));
            for (int ground = 0; ground < 3; ++ground)
                for (const Color& colour : colours) {
                    TestPixels fast(32, 10);
                    fast.Randomise(random);
                    fast.SetGround(uint32_t(ground));
                    TestPixels reference = fast;
                    // Told opaque (as an opaque picture is) over the opaque ground only.
                    const bool opaque = ground == 0;
                    MemoryBlitParts(fast.View(), src.Alpha(), parts.data(), int(parts.size()), clip, colour, opaque);
                    for (const BlitPlace& part : parts) {
                        const Rect d = Rect(part.x, part.y, part.source.mWidth, part.source.mHeight).Intersection(clip);
                        if (d.mWidth < 1 || d.mHeight < 1)
                            continue;
                        const BlitPlace cut = At(d.mX, d.mY, Rect(part.source.mX + d.mX - part.x,
                                                                  part.source.mY + d.mY - part.y, d.mWidth, d.mHeight));
                        if (!(colour == WhiteColor))
                            MemoryBlitColourised(reference.View(), src.Alpha(), cut, colour, Loops::Reference);
                        else if (opaque)
                            MemoryBlitRuns(reference.View(), src.Alpha(), cut, Loops::Reference);
                        else
                            MemoryBlitComposite(reference.View(), src.Alpha(), cut, Loops::Reference);
                    }
                    ASSERT_EQ(fast.All(), reference.All()) << "line " << line << " ground " << ground << " colour "
                                                           << colour.ToInt() << " level " << level;
                }
        }
    }
    SetSimdLevel(2);
}

TEST(MemoryBlit, EachRouteGivesTheRulesPixels)
{
    const TestSource half(1, 1, {0x80FF0000}, kXrgb8888);
    const TestSource opaque(1, 1, {0xFF123456}, kXrgb8888);
    struct Case {
        const char* what;
        uint32_t before;
        const TestSource* source;
        int route; // 0 runs, 1 composite, 2 colourised, 3 additive
        Color color;
        uint32_t after;
    } cases[] = {
        {"opaque source copied exactly", 0xFF000000, &opaque, 0, WhiteColor, 0xFF123456},
        {"half red onto opaque black: alpha 255 and the mix", 0xFF0000FF, &half, 0, WhiteColor, 0xFF7F007F},
        {"half over nothing: alpha 128, weight 255", 0x00000000, &half, 1, WhiteColor, 0x80FE0000},
        {"half over opaque: alpha 255, weight 128", 0xFF0000FF, &half, 1, WhiteColor, 0xFF7F007F},
        {"colour alpha 0 leaves the pixel", 0x40302010, &opaque, 2, Color(255, 255, 255, 0), 0x40302010},
        {"black is grey: pulled to black", 0xFFFFFFFF, &half, 2, Color(0, 0, 0, 255), 0xFF7F7F7F},
        {"not grey, channel by channel", 0xFF000000, &opaque, 2, Color(255, 0, 255, 255), 0xFF110055},
        {"additive saturates, alpha kept", 0x40C86400, &opaque, 3, WhiteColor, 0x40DA9856},
    };
    for (const Case& c : cases) {
        TestPixels p(1, 1, c.before);
        const BlitPlace place = At(0, 0, Rect(0, 0, 1, 1));
        switch (c.route) {
        case 0: MemoryBlitRuns(p.View(), c.source->Alpha(), place); break;
        case 1: MemoryBlitComposite(p.View(), c.source->Alpha(), place); break;
        case 2: MemoryBlitColourised(p.View(), c.source->Alpha(), place, c.color); break;
        default: MemoryBlitAdditive(p.View(), DefaultAdditiveClamp(), c.source->Alpha(), place, c.color, false);
        }
        EXPECT_EQ(p.At(0, 0), c.after) << c.what;
    }
    // Additive without the has-alpha flag adds a transparent pixel's colour too.
    const TestSource hidden(1, 1, {0x00C80000}, kXrgb8888);
    TestPixels p(1, 1, 0xFF640000);
    MemoryBlitAdditive(p.View(), DefaultAdditiveClamp(), hidden.Alpha(), At(0, 0, Rect(0, 0, 1, 1)), WhiteColor, false);
    EXPECT_EQ(p.At(0, 0), 0xFFFF0000u);
    TestPixels q(1, 1, 0xFF640000);
    MemoryBlitAdditive(q.View(), DefaultAdditiveClamp(), hidden.Alpha(), At(0, 0, Rect(0, 0, 1, 1)), WhiteColor, true);
    EXPECT_EQ(q.At(0, 0), 0xFF640000u) << "with it, alpha 0 weighs the colour to nothing";
}

TEST(MemoryBlit, FastLoopsMatchThePlainLoopOnRandomPictures)
{
    std::mt19937 random(31);
    for (int level : {0, 1, 2}) {
        SetSimdLevel(level);
        for (int w = 1; w <= 67; ++w)
        for (int route = 0; route < 4; ++route) {
            const TestSource src(w + 2, 3, RandomPicture(random, size_t(w + 2) * 3), kXrgb8888);
            const BlitPlace place = At(int(random() % 5) - 2, int(random() % 3) - 1,
                                       Rect(int(random() % 3), int(random() % 2), w, 2));
            TestPixels fast(w + 2, 3);
            fast.Randomise(random);
            // Opaque pictures now and then: their rows composite without quotients.
            if (random() % 2 == 0)
                for (int y = 0; y < 3; ++y)
                    for (int x = 0; x < w + 2; ++x)
                        fast.At(x, y) |= 0xFF000000u;
            TestPixels reference = fast;
            Color color = RandomColor(random);
            if (random() % 2)
                color.mGreen = color.mBlue = color.mRed;
            switch (route) {
            case 0:
                MemoryBlitRuns(fast.View(), src.Alpha(), place);
                MemoryBlitRuns(reference.View(), src.Alpha(), place, Loops::Reference);
                break;
            case 1:
                MemoryBlitComposite(fast.View(), src.Alpha(), place);
                MemoryBlitComposite(reference.View(), src.Alpha(), place, Loops::Reference);
                break;
            case 2:
                MemoryBlitColourised(fast.View(), src.Alpha(), place, color);
                MemoryBlitColourised(reference.View(), src.Alpha(), place, color, Loops::Reference);
                break;
            default:
                MemoryBlitAdditive(fast.View(), DefaultAdditiveClamp(), src.Alpha(), place, color, w % 2);
                MemoryBlitAdditive(reference.View(), DefaultAdditiveClamp(), src.Alpha(), place, color, w % 2,
                                   Loops::Reference);
            }
            ASSERT_EQ(fast.All(), reference.All()) << "width " << w << " route " << route << " level " << level;
        }
    }
    SetSimdLevel(2);
}

// Whole rectangles as the fast loops take them: short rows packed into one
// (across several batches), destinations opaque, clear or mixed, untinted
// blits often, and a picture drawn onto itself.
TEST(MemoryBlit, WholeRectanglesMatchThePlainLoop)
{
    std::mt19937 random(63);
    for (int run = 0; run < 400; ++run) {
        const int w = 1 + int(random() % 70), h = 1 + int(random() % 40);
        const int W = w + 4, H = h + 3;
        const TestSource src(W, H, RandomPicture(random, size_t(W) * size_t(H)), kXrgb8888);
        const BlitPlace place = At(int(random() % 5) - 2, int(random() % 4) - 1,
                                   Rect(int(random() % 3), int(random() % 2), w, h));
        TestPixels fast(W, H);
        fast.Randomise(random);
        const uint32_t ground = random() % 3;
        fast.SetGround(ground);
        TestPixels reference = fast;
        Color color = random() % 2 ? WhiteColor : RandomColor(random);
        // Greys (a fade, a shadow) take rows of their own.
        if (random() % 2)
            color.mGreen = color.mBlue = color.mRed;
        const bool hasAlpha = random() % 4 != 0;
        const int route = int(random() % 4);
        auto draw = [&](TestPixels& pixels, const BlitSource& source, Loops loops) {
            switch (route) {
            case 0:
                MemoryBlitRuns(pixels.View(), source, place, loops);
                break;
            case 1:
                MemoryBlitComposite(pixels.View(), source, place, loops);
                break;
            case 2:
                MemoryBlitColourised(pixels.View(), source, place, color, loops);
                break;
            default:
                MemoryBlitAdditive(pixels.View(), DefaultAdditiveClamp(), source, place, color, hasAlpha, loops);
            }
        };
        // Straight pixels need no run data on the fast side.
        BlitSource bare = src.Alpha();
        bare.runs = nullptr;
        draw(fast, bare, Loops::Fastest);
        draw(reference, src.Alpha(), Loops::Reference);
        ASSERT_EQ(fast.All(), reference.All()) << "run " << run << " route " << route << " " << w << "x" << h;
        if (route == 0)
            continue; // the run route reads run data the pixels do not have
        // Onto itself: the rows are read as they are written.
        TestPixels self = fast, selfReference = fast;
        auto onItself = [&](TestPixels& pixels) {
            BlitSource source;
            source.width = W, source.height = H;
            source.pixels = pixels.View().pixels;
            return source;
        };
        draw(self, onItself(self), Loops::Fastest);
        draw(selfReference, onItself(selfReference), Loops::Reference);
        ASSERT_EQ(self.All(), selfReference.All()) << "onto itself, run " << run << " route " << route;
    }
}

// The additive blit from a picture's weighted form (made once, kept beside
// the pixels) only adds; at every SIMD level it gives the plain loop's
// pixels: every alpha, grounds of any alpha, rows short and long (the long
// ones skip clear blocks and store onto aligned stretches), clipped at
// every edge. Where the source shares the destination's words the form is
// stale as soon as the first row is written: the blit must read the pixels.
TEST(MemoryBlit, AdditiveBlitsFromTheWeightedFormMatchThePlainLoop)
{
    std::mt19937 random(1963);
    for (int level : {0, 1, 2}) {
        SetSimdLevel(level);
        for (int run = 0; run < 300; ++run) {
            const int w = run % 3 == 0 ? 250 + int(random() % 80) : 1 + int(random() % 70);
            const int h = 1 + int(random() % 12);
            const int W = w + 4, H = h + 3;
            std::vector<uint32_t> pixels = RandomPicture(random, size_t(W) * size_t(H));
            // Every alpha against channels at their ends and between.
            for (size_t i = 0; i < pixels.size(); i += 7)
                pixels[i] = uint32_t(i / 7 % 256) << 24 | (random() % 2 ? 0xFF01FEu : uint32_t(random()) & 0xFFFFFF);
            // Clear sides now and then, and a clear row: the long rows add
            // only between their first and last lit words when told them.
            if (run % 2 == 0)
                for (int y = 0; y < H; ++y) {
                    const auto row = pixels.begin() + long(y) * W;
                    const int left = int(random() % 60), right = random() % 9 == 0 ? W : int(random() % 60);
                    std::fill(row, row + std::min(left, W), 0u);
                    std::fill(row + std::max(W - right, 0), row + W, 0u);
                }
            std::vector<uint32_t> weighted(pixels.size());
            WeighByAlpha(pixels.data(), pixels.size(), weighted.data());
            std::vector<int32_t> spans;
            for (int y = 0; y < H; ++y) {
                int first = 0, end = 0;
                for (int x = W - 1; x >= 0; --x)
                    if (weighted[size_t(y) * size_t(W) + size_t(x)] != 0)
                        first = x, end = std::max(end, x + 1);
                spans.push_back(first), spans.push_back(end);
            }
            BlitSource source{W, H, pixels.data()};
            source.alphaWeighted = weighted.data();
            if (run % 4 != 1)
                source.alphaWeightedSpans = spans.data();
            const BlitPlace place = At(int(random() % 7) - 3, int(random() % 5) - 2,
                                       Rect(int(random() % 5), int(random() % 4), w, h));
            TestPixels fast(W, H);
            fast.Randomise(random);
            TestPixels reference = fast;
            MemoryBlitAdditive(fast.View(), DefaultAdditiveClamp(), source, place, WhiteColor, true);
            MemoryBlitAdditive(reference.View(), DefaultAdditiveClamp(), source, place, WhiteColor, true,
                               Loops::Reference);
            ASSERT_EQ(fast.All(), reference.All()) << "level " << level << " run " << run << " " << w << "x" << h;

            // Onto itself, with the form made before the blit.
            TestPixels self = fast, selfReference = fast;
            auto onItself = [&](TestPixels& picture) {
                BlitSource s{W, H, picture.View().pixels};
                s.alphaWeighted = weighted.data();
                WeighByAlpha(s.pixels, pixels.size(), weighted.data());
                return s;
            };
            const BlitPlace shifted = At(int(random() % 3), int(random() % 2), Rect(0, 0, w, h));
            MemoryBlitAdditive(self.View(), DefaultAdditiveClamp(), onItself(self), shifted, WhiteColor, true);
            MemoryBlitAdditive(selfReference.View(), DefaultAdditiveClamp(), onItself(selfReference), shifted,
                               WhiteColor, true, Loops::Reference);
            ASSERT_EQ(self.All(), selfReference.All()) << "onto itself, level " << level << " run " << run;
        }
    }
    SetSimdLevel(2);
}

// Every pair of the pixel's alpha and the ground's, at every SIMD level,
// against the plain loops' divisions: in runs of eight (whole vectors of
// one kind: skipped, opaque, over a clear or an opaque ground) and
// shuffled (mixed vectors, which take the quotient), each row a few pixels
// longer than whole vectors.
TEST(MemoryBlit, EveryPairOfAlphasGivesThePlainLoopsPixels)
{
    std::mt19937 random(2063);
    const int W = 256 * 8 + 5, H = 256;
    for (bool shuffled : {false, true}) {
        std::vector<uint32_t> alphas(size_t(W), 0);
        for (int x = 0; x < W; ++x)
            alphas[size_t(x)] = uint32_t(x / 8 % 256);
        if (shuffled)
            std::shuffle(alphas.begin(), alphas.end(), random);
        std::vector<uint32_t> pixels(size_t(W) * H);
        TestPixels ground(W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                pixels[size_t(y) * W + size_t(x)] = (alphas[size_t(x)] << 24) | (uint32_t(random()) & 0xFFFFFF);
                const uint32_t groundAlpha = shuffled ? uint32_t(random()) % 256 : uint32_t(y);
                ground.At(x, y) = (groundAlpha << 24) | (uint32_t(random()) & 0xFFFFFF);
            }
        const TestSource src(W, H, std::move(pixels), kXrgb8888);
        const BlitPlace place = At(1, 0, Rect(0, 0, W - 1, H));
        for (int level : {0, 1, 2}) {
            SetSimdLevel(level);
            // The runs, composite and additive routes, then tints: in colour,
            // grey (a fade), translucent.
            const Color tints[] = {Color(255, 160, 64, 255), Color(90, 90, 90, 200), Color(13, 200, 255, 77)};
            for (int route = 0; route < 6; ++route) {
                TestPixels fast = ground, reference = ground;
                auto draw = [&](TestPixels& pixels, Loops loops) {
                    if (route == 0)
                        MemoryBlitRuns(pixels.View(), src.Alpha(), place, loops);
                    else if (route == 1)
                        MemoryBlitComposite(pixels.View(), src.Alpha(), place, loops);
                    else if (route == 2)
                        MemoryBlitAdditive(pixels.View(), DefaultAdditiveClamp(), src.Alpha(), place, WhiteColor,
                                           true, loops);
                    else
                        MemoryBlitColourised(pixels.View(), src.Alpha(), place, tints[route - 3], loops);
                };
                draw(fast, Loops::Fastest);
                draw(reference, Loops::Reference);
                ASSERT_EQ(fast.All(), reference.All()) << "route " << route << " level " << level
                                                       << (shuffled ? " shuffled" : " in runs");
            }
        }
    }
    SetSimdLevel(2);
}

// A sprite's words: long runs of clear, opaque and partial pixels, so that
// whole vectors of one kind come up as well as mixed ones.
std::vector<uint32_t> LongRunPicture(std::mt19937& random, size_t count)
{
    std::vector<uint32_t> out(count);
    for (size_t i = 0; i < count;) {
        const uint32_t pick = random() % 3, alpha = pick == 0 ? 0 : (pick == 1 ? 255 : 1 + random() % 254);
        for (size_t n = 1 + random() % 40; n > 0 && i < count; --n, ++i)
            out[i] = (alpha << 24) | (uint32_t(random()) & 0xFFFFFF);
    }
    return out;
}

// The copy route: every display word stored, or, keyed, every word whose
// alpha is not 0, at every SIMD level (the keyed 32-bit rows go by the
// kind of each vector, with masked tails), for every width mod 16, padded
// pitches and places cut at the edges.
TEST(SurfaceBlit, CopyRowsMatchTheRule)
{
    std::mt19937 random(64);
    for (int level : {0, 1, 2})
    for (const Format& f : kAllFormats)
        for (int run = 0; run < 60; ++run) {
            SetSimdLevel(level);
            const int w = 1 + run % 16 + 16 * int(random() % 6), h = 1 + int(random() % 6), W = w + 3, H = h + 2;
            const size_t count = size_t(W) * size_t(H);
            const TestSource src(W, H, run % 2 ? LongRunPicture(random, count) : RandomPicture(random, count), f);
            const bool mirrored = random() % 3 == 0, keyed = random() % 2;
            const BlitPlace place =
                At(int(random() % 5) - 2, int(random() % 3) - 1, Rect(int(random() % 3), 1, w, h), mirrored);
            TestSurface surface(f, W, H, int(random() % 4) * 4);
            surface.Randomise(random);
            TestSurface expected = surface;
            SurfaceBlitCopy(surface.View(), src.Alpha(), place, keyed);
            for (int j = 0; j < h && place.y + j < H; ++j)
                for (int i = 0; i < w; ++i) {
                    const int x = mirrored ? place.x + w - 1 - i : place.x + i;
                    const int sx = place.source.mX + i, sy = place.source.mY + j;
                    if (x < 0 || x >= W || place.y + j < 0 || sx >= W || sy >= H)
                        continue;
                    const uint32_t word = src.Alpha().display[size_t(sy) * size_t(W) + size_t(sx)];
                    if (!keyed || (word >> 24) != 0)
                        expected.Set(x, place.y + j, f.bits == 16 ? word & 0xFFFF : word);
                }
            ASSERT_EQ(surface.Bytes(), expected.Bytes()) << f.name << " run " << run << " level " << level;
        }
    SetSimdLevel(2);
}

TEST(MemoryBlit, TheQuotientsAreExactForEveryOperand)
{
    for (uint32_t x = 0; x <= 255 * 255; ++x)
        ASSERT_EQ(DivideBy255(x), x / 255) << x;
    for (uint32_t t = 1; t < 256; ++t)
        for (uint32_t a = 1; a <= t; ++a)
            ASSERT_EQ(CompositeWeight(a, t), a * 255 / t) << a << " / " << t;
}

} // namespace

// A palettised picture (a font's sheet as the game keeps it) on the fast
// loops: its words looked up a band of rows at a time give what the plain
// loops give from the same words held straight, on every route that draws
// it, each layout and ground, at every SIMD level: glyph-sized rectangles,
// rectangles of several bands and rows too long for one (which keep the
// walk), cut at the edges.
TEST(Blit, PalettisedSourcesMatchThePlainLoopsOfTheirWords)
{
    std::mt19937 random(7411);
    const struct {
        int w, h;
    } sizes[] = {{1, 3}, {7, 16}, {12, 20}, {33, 9}, {300, 30}, {4100, 2}};
    const Color colours[] = {WhiteColor, Color(0, 0, 0, 255), Color(90, 90, 90, 140), Color(30, 140, 250, 200)};
    for (int level : {0, 1, 2}) {
        SetSimdLevel(level);
        for (const auto& size : sizes) {
            const int W = size.w + 4, H = size.h + 3;
            // At most 256 colours, every kind of alpha among them.
            const std::vector<uint32_t> palette = RandomPicture(random, 256);
            std::vector<uint8_t> indices(size_t(W) * size_t(H));
            std::vector<uint32_t> pixels(indices.size());
            for (size_t i = 0; i < indices.size(); ++i) {
                indices[i] = uint8_t(random() % 3 == 0 ? 0 : random() % 256);
                pixels[i] = palette[indices[i]];
            }
            const BlitPlace place = At(int(random() % 5) - 2, int(random() % 3) - 1,
                                       Rect(int(random() % 3), int(random() % 2), size.w, size.h));
            for (const Format& f : kAllFormats) {
                const TestSource straight(W, H, pixels, f);
                std::vector<uint32_t> table(256);
                for (size_t i = 0; i < table.size(); ++i)
                    table[i] = TestSource::DisplayWord(palette[i], f);
                BlitSource indexed = straight.Alpha();
                indexed.display = table.data(), indexed.indices = indices.data(), indexed.pixels = nullptr;
                for (const Color& colour : colours) {
                    TestSurface fast(f, W, H);
                    fast.Randomise(random);
                    TestSurface reference = fast;
                    SurfaceBlitRuns(fast.View(), indexed, place, colour);
                    SurfaceBlitRuns(reference.View(), straight.Alpha(), place, colour, Loops::Reference);
                    ASSERT_EQ(fast.Bytes(), reference.Bytes()) << f.name << " " << size.w << "x" << size.h
                                                               << " colour " << colour.ToInt() << " level " << level;
                    const BlitPlace whole = At(0, 0, Rect(0, 0, W, H));
                    SurfaceBlitRunParts(fast.View(), indexed, &place, 1, Rect(0, 1, W, H - 2), colour);
                    SurfaceBlitRunParts(reference.View(), straight.Alpha(), &place, 1, Rect(0, 1, W, H - 2), colour);
                    SurfaceBlitRuns(fast.View(), indexed, whole, colour);
                    SurfaceBlitRuns(reference.View(), straight.Alpha(), whole, colour);
                    ASSERT_EQ(fast.Bytes(), reference.Bytes()) << "parts, " << f.name << " " << size.w << "x"
                                                               << size.h << " level " << level;
                }
            }
            const TestSource straight(W, H, pixels, kXrgb8888);
            BlitSource indexed = straight.Alpha();
            indexed.palette = palette.data(), indexed.indices = indices.data(), indexed.pixels = nullptr;
            for (int ground = 0; ground < 3; ++ground)
                for (const Color& colour : colours) {
                    TestPixels fast = Ground(W, H, ground, random), reference = fast;
                    MemoryRoute(fast, indexed, place, colour, ground, Loops::Fastest);
                    MemoryRoute(reference, straight.Alpha(), place, colour, ground, Loops::Reference);
                    ASSERT_EQ(fast.All(), reference.All()) << "memory ground " << ground << " " << size.w << "x"
                                                           << size.h << " colour " << colour.ToInt() << " level "
                                                           << level;
                    MemoryBlitParts(fast.View(), indexed, &place, 1, Rect(1, 0, W - 2, H), colour, ground == 0);
                    MemoryBlitParts(reference.View(), straight.Alpha(), &place, 1, Rect(1, 0, W - 2, H), colour,
                                    ground == 0);
                    ASSERT_EQ(fast.All(), reference.All()) << "memory parts, ground " << ground << " " << size.w
                                                           << "x" << size.h << " level " << level;
                }
        }
    }
    SetSimdLevel(2);
}
