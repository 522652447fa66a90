// Stretched blits: which source column each destination column shows, the
// smooth filter's values, the pixel rules of both qualities (a one-to-one
// quick stretch draws what the plain blit draws), and random stretches that
// never write outside the clip nor read outside the source.
#include "DrawFixtures.h"

#include "engine/draw/Blit.h"
#include "engine/draw/RowKernels.h"
#include "engine/draw/Simd.h"
#include "engine/draw/Stretched.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

using namespace Jorl;
using namespace Jorl::Draw;
using namespace DrawTest;

namespace {

BlitSource Colours(const std::vector<uint32_t>& pixels, int w, int h)
{
    BlitSource s;
    s.width = w;
    s.height = h;
    s.pixels = pixels.data();
    return s;
}

// Opaque texels on 8-8-8 are their own display words.
BlitSource Words(const std::vector<uint32_t>& pixels, int w, int h)
{
    BlitSource s = Colours(pixels, w, h);
    s.display = pixels.data();
    return s;
}

StretchPlace Place(const Rect& source, const Rect& dest, const Rect& clip, bool mirrored = false, bool flipped = false)
{
    StretchPlace p;
    EXPECT_TRUE(ClipStretch(source, clip, dest, mirrored, flipped, p));
    return p;
}

TEST(StretchedBlit, QuickColumnMaps)
{
    // Texels 0..3 told apart by their blue. Over a transparent pixel the
    // memory image keeps 255 / 256 of each channel: blue 0x10 becomes 0x0F.
    const std::vector<uint32_t> row = {0xFF000010, 0xFF000020, 0xFF000030, 0xFF000040};
    struct Case {
        const char* what;
        Rect source, dest, clip;
        bool mirrored;
        std::vector<int> columns; // the texel under each pixel of the clipped row, left to right
    } cases[] = {
        {"doubled", Rect(0, 0, 4, 1), Rect(0, 0, 8, 1), Rect(0, 0, 8, 1), false, {0, 0, 1, 1, 2, 2, 3, 3}},
        {"mirrored", Rect(0, 0, 3, 1), Rect(0, 0, 3, 1), Rect(0, 0, 8, 1), true, {2, 1, 0}},
        // The clip cuts the destination's right, where the source's left lands.
        {"mirrored, cut on the right", Rect(0, 0, 3, 1), Rect(0, 0, 3, 1), Rect(0, 0, 2, 1), true, {2, 1}},
        {"halved", Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 8, 1), false, {0, 2}},
        {"cut on the left", Rect(0, 0, 4, 1), Rect(0, 0, 8, 1), Rect(3, 0, 8, 1), false, {1, 2, 2, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StretchPlace place = Place(c.source, c.dest, c.clip, c.mirrored);
        TestSurface surface(kXrgb8888, 8, 1);
        SurfaceStretchQuick(surface.View(), surface.Channels(), Words(row, 4, 1), place, WhiteColor, false);
        TestPixels memory(8, 1);
        MemoryStretchQuick(memory.View(), DefaultAdditiveClamp(), Colours(row, 4, 1), place, WhiteColor, false);
        for (size_t i = 0; i < c.columns.size(); ++i) {
            const int x = place.dest.mX + int(i);
            EXPECT_EQ(surface.At(x, 0), row[size_t(c.columns[i])]) << "surface pixel " << x;
            EXPECT_EQ(memory.At(x, 0), row[size_t(c.columns[i])] - 1) << "memory pixel " << x;
        }
    }
}

// A row of transparent black with one texel of its own.
std::vector<uint32_t> LoneTexel(int width, int at, uint32_t texel)
{
    std::vector<uint32_t> row(size_t(width), 0);
    row[size_t(at)] = texel;
    return row;
}

TEST(StretchedBlit, SmoothFilterValues)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> source;
        int sw, sh;
        Rect dest;
        uint32_t before;
        std::vector<uint32_t> after; // the destination's first row
    } cases[] = {
        // One column widened: weights 257 and 0 across, 256 down: the
        // filtered values are the texel's, composited as (c x a) >> 8.
        {"a column widened", {0xFF80FF00}, 1, 1, Rect(0, 0, 5, 1), 0, std::vector<uint32_t>(5, 0xFF7FFE00)},
        // Halved: 128 of each texel both ways: filtered red 127, alpha 255.
        {"halved", {0xFF000000, 0xFFFF0000, 0xFF000000, 0xFFFF0000}, 2, 2, Rect(0, 0, 1, 1), 0, {0xFF7E0000}},
        {"one to one over an opaque pixel", {0x80FF0000}, 1, 1, Rect(0, 0, 1, 1), 0xFF0000FF, {0xFF7F007F}},
        {"transparent texels leave the pixel", {0x00FFFFFF}, 1, 1, Rect(0, 0, 1, 1), 0x12345678, {0x12345678}},
        // 66 texels onto 18 pixels: texel 54 spans 15.73 to 16.0 (just
        // past 16 in doubles), texel 55 starts at 15.999...: cell 15 takes
        // 70 / 257 of texel 54 and a share of 0 of texel 55, which must not
        // push the first out. Pixel 14: alpha and channels
        // (255 x 70 x 256) >> 16 = 69, laid over nothing: (69 x 69) >> 8 = 18.
        {"a share of 0 beside a true one", LoneTexel(66, 54, 0xFFFFFFFF), 66, 1, Rect(0, 0, 18, 1), 0,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x45121212, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        TestPixels p(18, 1, c.before);
        ASSERT_TRUE(MemoryStretchSmooth(p.View(), DefaultAdditiveClamp(), Colours(c.source, c.sw, c.sh),
                                        Place(Rect(0, 0, c.sw, c.sh), c.dest, Rect(0, 0, 18, 1)), WhiteColor, false));
        for (size_t i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(p.At(int(i), 0), c.after[i]) << c.what << " pixel " << i << std::hex << " got " << p.At(int(i), 0);
    }
}

TEST(StretchedBlit, SmoothStretchesTakeTheColourAndTheDrawMode)
{
    const std::vector<uint32_t> red = {0xFFFF0000}, white = {0xFFFFFFFF};
    struct Case {
        const char* what;
        const std::vector<uint32_t>* source;
        uint32_t before;
        Color color;
        bool additive;
        uint32_t after;
    } cases[] = {
        {"untinted", &red, 0x00000000, WhiteColor, false, 0xFFFE0000},
        {"half the alpha", &red, 0x00000000, Color(255, 255, 255, 128), false, 0x807F0000},
        {"a colour without red", &red, 0xFF000000, Color(0, 255, 255, 255), false, 0xFF000000},
        {"additive keeps the alpha", &white, 0x40102030, WhiteColor, true, 0x40FFFFFF},
        // ((255 x 64) >> 8) x 255) >> 8 added: 63.
        {"additive adds the colour weighted by its alpha", &red, 0x40100000, Color(255, 0, 0, 64), true, 0x404F0000},
    };
    for (const Case& c : cases) {
        TestPixels p(1, 1, c.before);
        MemoryStretchSmooth(p.View(), DefaultAdditiveClamp(), Colours(*c.source, 1, 1),
                            Place(Rect(0, 0, 1, 1), Rect(0, 0, 1, 1), Rect(0, 0, 1, 1)), c.color, c.additive);
        EXPECT_EQ(p.At(0, 0), c.after) << c.what << std::hex << " got " << p.At(0, 0);
    }
}

// The smooth filter written out plainly, one cell of four integers at a
// time in whole buffers: across into a row of w + 4 cells per strip row,
// down into h + 4 rows (cell 0 and row 0 take what lies before the first
// pixel; cell and row numbers held to the buffers), then each filtered
// colour laid over its pixel by its filtered alpha.
void PlainSmoothStretch(TestPixels& p, const std::vector<uint32_t>& pixels, int width, int height,
                        const StretchPlace& place)
{
    using Cells = std::vector<std::array<int64_t, 4>>;
    const DoubleRect& s = place.part;
    const int w = place.dest.mWidth, h = place.dest.mHeight;
    int64_t x0 = int64_t(std::floor(s.mX)), y0 = int64_t(std::floor(s.mY));
    int64_t cols = int64_t(std::ceil(s.mX - double(x0) + s.mWidth));
    int64_t rows = int64_t(std::ceil(s.mY - double(y0) + s.mHeight));
    x0 = std::max<int64_t>(x0, 0);
    y0 = std::max<int64_t>(y0, 0);
    cols = std::min<int64_t>(cols, width - x0);
    rows = std::min<int64_t>(rows, height - y0);
    ASSERT_GE(cols, 1);
    ASSERT_GE(rows, 1);
    auto texel = [&](int64_t x, int64_t y, int c) { return int64_t((pixels[size_t(y * width + x)] >> (8 * c)) & 0xFF); };
    auto held = [](double v, int last) { return int(std::clamp(v, 0.0, double(last))); };
    std::vector<Cells> across(size_t(rows), Cells(size_t(w + 4)));
    for (int64_t n = 0; n < rows; ++n) {
        Cells& row = across[size_t(n)];
        if (w <= s.mWidth) {
            const double m = w / s.mWidth, L = (double(x0) - s.mX) * m + 1;
            for (int64_t i = 0; i < cols; ++i) {
                const double left = double(i) * m + L, right = left + m;
                const int l = held(std::trunc(left), w + 3), r = held(std::trunc(right), w + 3);
                for (int c = 0; c < 4; ++c) {
                    const int64_t t = texel(x0 + i, y0 + n, c);
                    if (l == r) {
                        row[size_t(l)][c] += t * int64_t(257 * m);
                    } else {
                        row[size_t(l)][c] += t * int64_t((r - left) * 257);
                        row[size_t(r)][c] += t * int64_t((right - r) * 257);
                    }
                }
            }
        } else {
            const double B = w == 1 ? s.mWidth / w : (s.mWidth - 1) / (w - 1);
            for (int i = 1; i <= w; ++i) {
                const double K = (i - 1) * B + s.mX;
                const int64_t k = held(std::trunc(K), width - 1), k1 = std::min<int64_t>(k + 1, width - 1);
                const int64_t wl = int64_t((1 - (K - std::trunc(K))) * 257);
                for (int c = 0; c < 4; ++c)
                    row[size_t(i)][c] = texel(k, y0 + n, c) * wl + texel(k1, y0 + n, c) * (257 - wl);
            }
        }
    }
    std::vector<Cells> down(size_t(h + 4), Cells(size_t(w + 4)));
    auto add = [&](int into, int64_t from, int64_t weight) {
        for (int i = 0; i < w + 4; ++i)
            for (int c = 0; c < 4; ++c)
                down[size_t(into)][size_t(i)][c] += across[size_t(from)][size_t(i)][c] * weight;
    };
    if (h <= s.mHeight) {
        const double m = h / s.mHeight, L = (double(y0) - s.mY) * m + 1;
        for (int64_t n = 0; n < rows; ++n) {
            const double top = double(n) * m + L, bottom = top + m;
            const int tt = held(std::floor(top), h + 3), bb = held(std::floor(bottom), h + 3);
            if (tt == bb) {
                add(tt, n, int64_t(256 * m));
            } else {
                add(tt, n, int64_t((bb - top) * 256));
                add(bb, n, int64_t((bottom - bb) * 256));
            }
        }
    } else {
        const double G = h == 1 ? s.mHeight / h : (s.mHeight - 1) / (h - 1);
        for (int i = 1; i <= h; ++i) {
            const double Y = (i - 1) * G + (s.mY - std::trunc(s.mY));
            const int64_t k = held(std::trunc(Y), int(rows) - 1), k1 = std::min<int64_t>(k + 1, rows - 1);
            const int64_t wt = int64_t((1 - (Y - std::trunc(Y))) * 256);
            add(i, k, wt);
            add(i, k1, 256 - wt);
        }
    }
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const auto& cell = down[size_t(j + 1)][size_t(i + 1)];
            uint32_t v[4];
            for (int c = 0; c < 4; ++c)
                v[c] = std::min<uint32_t>(uint32_t(cell[c]) >> 16, 255);
            const int x = place.dest.mX + (place.mirrored ? w - 1 - i : i);
            const int y = place.dest.mY + (place.flipped ? h - 1 - j : j);
            uint32_t& d = p.At(x, y);
            const uint32_t a = v[3], da = d >> 24, inv = 256 - a;
            if (a == 0)
                continue;
            uint32_t out = (da + (255 - da) * a / 255) << 24;
            for (int c = 0; c < 3; ++c)
                out |= (((((d >> (8 * c)) & 0xFF) * inv) >> 8) + ((v[c] * a) >> 8)) << (8 * c);
            d = out;
        }
}

// The filter's passes are arranged for speed (the rows summed down first
// when both axes shrink, running sums across, cells by planes, the
// untinted rows drawn by vectors of their own); every arrangement gives the
// plain filter's values exactly, at every SIMD level.
TEST(StretchedBlit, SmoothStretchesGiveThePlainFiltersValues)
{
    std::mt19937 random(5);
    const int W = 48, H = 40;
    for (int run = 0; run < 1200; ++run) {
        SetSimdLevel(run % 3);
        const int sw = 1 + int(random() % 90), sh = 1 + int(random() % 90);
        std::vector<uint32_t> pixels(size_t(sw) * size_t(sh));
        for (uint32_t& v : pixels)
            v = uint32_t(random());
        // Now and then a palette, whose entries the plain filter reads as pixels.
        BlitSource source = Colours(pixels, sw, sh);
        std::vector<uint32_t> palette(256);
        std::vector<uint8_t> indices(pixels.size());
        if (random() % 4 == 0) {
            for (uint32_t& v : palette)
                v = uint32_t(random());
            for (size_t i = 0; i < pixels.size(); ++i) {
                indices[i] = uint8_t(random());
                pixels[i] = palette[indices[i]];
            }
            source.pixels = nullptr;
            source.palette = palette.data();
            source.indices = indices.data();
        }
        const int sx = int(random() % uint32_t(sw)), sy = int(random() % uint32_t(sh));
        const Rect sourceRect(sx, sy, 1 + int(random() % uint32_t(sw - sx)), 1 + int(random() % uint32_t(sh - sy)));
        const Rect dest(int(random() % 20) - 8, int(random() % 20) - 8, 1 + int(random() % 60),
                        1 + int(random() % 50));
        StretchPlace place;
        if (!ClipStretch(sourceRect, Rect(0, 0, W, H), dest, random() % 2, random() % 2, place))
            continue;
        TestPixels filtered(W, H);
        filtered.Randomise(random);
        TestPixels plain = filtered;
        ASSERT_TRUE(MemoryStretchSmooth(filtered.View(), DefaultAdditiveClamp(), source, place, WhiteColor, false));
        PlainSmoothStretch(plain, pixels, sw, sh, place);
        ASSERT_EQ(filtered.All(), plain.All()) << "run " << run << " level " << run % 3;
    }
    SetSimdLevel(2);
}

// Random pictures with every kind of alpha; black (premultiplied too) only
// where transparent, so that the additive routes agree on what they skip.
std::vector<uint32_t> RandomPicture(std::mt19937& random, size_t count)
{
    static const uint32_t kAlphas[] = {0, 1, 128, 254, 255, 255};
    std::vector<uint32_t> out(count);
    for (uint32_t& p : out) {
        const uint32_t a = random() % 7 == 6 ? random() % 256 : kAlphas[random() % 6];
        p = (a << 24) | (uint32_t(random()) & 0xFFFFFF) | (a ? 0x800000 : 0);
    }
    return out;
}

// Premultiplied 8-8-8 display words of straight pixels.
std::vector<uint32_t> DisplayWords(const std::vector<uint32_t>& pixels)
{
    std::vector<uint32_t> out(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t v = pixels[i], h = (v >> 24) + 1;
        out[i] = (v & 0xFF000000u) | ((((v & 0xFF0000) * h) >> 8) & 0xFF0000) | ((((v & 0xFF00) * h) >> 8) & 0xFF00) |
                 (((v & 0xFF) * h) >> 8);
    }
    return out;
}

// At one to one the quick stretch draws what the plain blit draws, by the
// same rules: in memory every route; on 32-bit surfaces the untinted,
// tinted and additive rules (the blit's own loops for grey and opaque tints
// round otherwise, so the tint here is neither).
TEST(StretchedBlit, OneToOneQuickStretchesDrawAsThePlainBlit)
{
    std::mt19937 random(5);
    for (int run = 0; run < 60; ++run) {
        const int w = 1 + int(random() % 40), h = 1 + int(random() % 4);
        const std::vector<uint32_t> pixels = RandomPicture(random, size_t(w) * size_t(h));
        const std::vector<uint32_t> words = DisplayWords(pixels);
        const std::vector<uint8_t> runs(pixels.size(), 1);
        BlitSource source = Colours(pixels, w, h);
        source.display = words.data();
        source.runs = runs.data();
        const StretchPlace place = Place(Rect(0, 0, w, h), Rect(0, 0, w, h), Rect(0, 0, w, h));
        const BlitPlace plain{0, 0, Rect(0, 0, w, h), false};
        const int green = int(random() % 100);
        const Color tint(green + 100 + int(random() % 50), green, int(random() % 256), 128 + int(random() % 127));
        for (int route = 0; route < 3; ++route) {
            const Color color = route == 1 ? tint : WhiteColor;
            TestPixels stretched(w, h), blitted(w, h);
            stretched.Randomise(random);
            blitted = stretched;
            MemoryStretchQuick(stretched.View(), DefaultAdditiveClamp(), source, place, color, route == 2);
            if (route == 0)
                MemoryBlitComposite(blitted.View(), source, plain);
            else if (route == 1)
                MemoryBlitColourised(blitted.View(), source, plain, color);
            else
                MemoryBlitAdditive(blitted.View(), DefaultAdditiveClamp(), source, plain, color, true);
            ASSERT_EQ(stretched.All(), blitted.All()) << "memory route " << route << " run " << run;
        }
        for (const Format& f : {kXrgb8888, kXbgr8888}) {
            for (int route = 0; route < 3; ++route) {
                const Color color = route == 1 ? tint : WhiteColor;
                TestSurface stretched(f, w, h);
                stretched.Randomise(random);
                TestSurface blitted = stretched;
                SurfaceStretchQuick(stretched.View(), stretched.Channels(), source, place, color, route == 2);
                if (route == 2)
                    SurfaceBlitAdditive(blitted.View(), blitted.Channels(), source, plain, color);
                else
                    SurfaceBlitRuns(blitted.View(), source, plain, color);
                // A tinted texel whose weight comes to 0 leaves the whole pixel
                // to the stretch, only its channels to the blit.
                const uint32_t compared = route == 1 ? 0x00FFFFFF : 0xFFFFFFFF;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        ASSERT_EQ(stretched.At(x, y) & compared, blitted.At(x, y) & compared)
                            << f.name << " route " << route << " run " << run << std::hex << " source "
                            << pixels[size_t(y * w + x)] << " tint " << color.ToInt();
            }
        }
    }
}

// Random stretches of any size and direction, clipped anywhere, from parts
// that may reach outside the source: nothing outside the clip changes, and
// the fixed layouts draw what the mask loops draw.
TEST(StretchedBlit, RandomStretchesStayInsideTheClipAndTheSource)
{
    std::mt19937 random(99);
    const int W = 40, H = 40;
    for (int run = 0; run < 300; ++run) {
        const int sw = 1 + int(random() % 20), sh = 1 + int(random() % 20);
        const std::vector<uint32_t> pixels = RandomPicture(random, size_t(sw) * size_t(sh));
        const std::vector<uint32_t> words = DisplayWords(pixels);
        BlitSource source = Colours(pixels, sw, sh);
        source.display = words.data();
        // Mostly inside the source; now and then reaching past it.
        const bool wild = random() % 4 == 0;
        const int sx = wild ? int(random() % 30) - 10 : int(random() % uint32_t(sw));
        const int sy = wild ? int(random() % 30) - 10 : int(random() % uint32_t(sh));
        const Rect sourceRect(sx, sy, wild ? 1 + int(random() % 30) : 1 + int(random() % uint32_t(sw - sx)),
                              wild ? 1 + int(random() % 30) : 1 + int(random() % uint32_t(sh - sy)));
        const Rect destRect(int(random() % 60) - 10, int(random() % 60) - 10, int(random() % 90) - 30,
                            int(random() % 90) - 30);
        const Rect clip(3 + int(random() % 10), 3 + int(random() % 10), int(random() % 30), int(random() % 30));
        bool mirrored = random() % 2, flipped = false;
        const Rect dest = UnflipRect(destRect, mirrored, flipped);
        StretchPlace place;
        if (!ClipStretch(sourceRect, clip, dest, mirrored, flipped, place))
            continue;
        const Color color = random() % 2 ? WhiteColor : RandomColor(random);
        const bool additive = random() % 3 == 0;
        auto outside = [&](int x, int y) {
            return x < clip.mX || y < clip.mY || x >= clip.mX + clip.mWidth || y >= clip.mY + clip.mHeight;
        };
        for (int quality = 0; quality < 2; ++quality) {
            TestPixels memory(W, H);
            memory.Randomise(random);
            // Opaque pictures now and then: their rows composite without quotients.
            if (random() % 3 == 0)
                for (int y = 0; y < H; ++y)
                    for (int x = 0; x < W; ++x)
                        memory.At(x, y) |= 0xFF000000u;
            TestPixels before = memory, reference = memory;
            if (quality == 0) {
                MemoryStretchQuick(memory.View(), DefaultAdditiveClamp(), source, place, color, additive);
                MemoryStretchQuick(reference.View(), DefaultAdditiveClamp(), source, place, color, additive,
                                   Loops::Reference);
                ASSERT_EQ(memory.All(), reference.All()) << "run " << run;
            } else {
                MemoryStretchSmooth(memory.View(), DefaultAdditiveClamp(), source, place, color, additive);
            }
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    if (outside(x, y)) {
                        ASSERT_EQ(memory.At(x, y), before.At(x, y)) << "quality " << quality << " run " << run;
                    }
            ASSERT_EQ(memory.Guard(), 0x4BEEFADEu);
        }
        for (const Format& f : kAllFormats) {
            TestSurface fast(f, W, H);
            fast.Randomise(random);
            TestSurface reference = fast, untouched = fast;
            SurfaceStretchQuick(fast.View(), fast.Channels(), source, place, color, additive);
            SurfaceStretchQuick(reference.View(), reference.Channels(), source, place, color, additive,
                                Loops::Reference);
            ASSERT_EQ(fast.Bytes(), reference.Bytes()) << f.name << " run " << run;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    if (outside(x, y)) {
                        ASSERT_EQ(fast.At(x, y), untouched.At(x, y)) << f.name << " run " << run;
                    }
        }
    }
}

// Quick stretches onto memory pixels at every SIMD level give the plain
// loop's pixels: shrinking and growing, untinted, tinted in colour and in
// grey, translucent, additive; onto grounds opaque (a screen), clear (a
// picture being made) or mixed, with every texel alpha; rows of any width
// so that the vector rows' masked ends come up.
TEST(StretchedBlit, QuickStretchesOntoMemoryMatchThePlainLoopAtEveryLevel)
{
    std::mt19937 random(2063);
    const Color colours[] = {WhiteColor, Color(255, 160, 64, 255), Color(90, 90, 90, 200), Color(13, 200, 255, 77)};
    for (int level : {0, 1, 2}) {
        SetSimdLevel(level);
        for (int run = 0; run < 120; ++run) {
            const int sw = 1 + int(random() % 60), sh = 1 + int(random() % 8);
            std::vector<uint32_t> pixels = RandomPicture(random, size_t(sw) * size_t(sh));
            for (size_t i = 0; i < pixels.size(); i += 5)
                pixels[i] = uint32_t(random() % 256) << 24 | (uint32_t(random()) & 0xFFFFFF);
            const BlitSource source = Colours(pixels, sw, sh);
            const int W = 1 + int(random() % 90), H = 1 + int(random() % 6);
            const StretchPlace place = Place(Rect(0, 0, sw, sh), Rect(0, 0, W, H), Rect(0, 0, W, H),
                                             random() % 2 == 0, random() % 2 == 0);
            const uint32_t ground = random() % 3;
            for (int route = 0; route < 5; ++route) {
                TestPixels fast(W, H);
                fast.Randomise(random);
                fast.SetGround(ground);
                TestPixels reference = fast;
                const Color color = colours[route % 4];
                const bool additive = route == 4;
                MemoryStretchQuick(fast.View(), DefaultAdditiveClamp(), source, place, color, additive);
                MemoryStretchQuick(reference.View(), DefaultAdditiveClamp(), source, place, color, additive,
                                   Loops::Reference);
                ASSERT_EQ(fast.All(), reference.All())
                    << "level " << level << " run " << run << " route " << route << " " << sw << "x" << sh << " to "
                    << W << "x" << H;
            }
        }
    }
    SetSimdLevel(2);
}

// The rows of a stretch are gathered eight words at a time where the
// columns rise slowly enough: at every level, any slope, up to the end.
TEST(StretchedBlit, GatheredRowsAreTheWordsUnderTheColumns)
{
    std::mt19937 random(17);
    std::vector<uint32_t> words(200);
    for (uint32_t& w : words)
        w = uint32_t(random());
    for (int level : {0, 1, 2}) {
        SetSimdLevel(level);
        for (int run = 0; run < 500; ++run) {
            const int n = 1 + int(random() % 60), limit = 1 + int(random() % 200);
            const double slope = run % 5 == 4 ? -1.0 : double(random() % 40) / 10.0;
            const double start = double(random() % uint32_t(limit));
            std::vector<int> index(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) {
                const int at = random() % 7 == 0 ? int(random() % uint32_t(limit)) : int(start + slope * i);
                index[size_t(i)] = std::clamp(at, 0, limit - 1);
            }
            std::vector<uint32_t> out(static_cast<size_t>(n));
            detail::GatherRow(out.data(), words.data(), index.data(), n, limit);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(out[size_t(i)], words[size_t(index[size_t(i)])]) << "level " << level << " run " << run;
        }
    }
    SetSimdLevel(2);
}

TEST(StretchedBlit, NegativeSizesFlipAndClippingFollowsTheFlip)
{
    bool mirrored = false, flipped = false;
    EXPECT_EQ(UnflipRect(Rect(10, 20, -4, -6), mirrored, flipped), Rect(6, 14, 4, 6));
    EXPECT_TRUE(mirrored);
    EXPECT_TRUE(flipped);
    // Rows told apart by green: flipped, the top row lands at the bottom;
    // cut at the bottom, the source's top rows are the ones skipped.
    const std::vector<uint32_t> column = {0xFF000100, 0xFF000200, 0xFF000300, 0xFF000400};
    TestPixels p(1, 4);
    MemoryStretchQuick(p.View(), DefaultAdditiveClamp(), Colours(column, 1, 4),
                       Place(Rect(0, 0, 1, 4), Rect(0, 0, 1, 4), Rect(0, 0, 1, 3), false, true), WhiteColor, false);
    // (Over a transparent pixel a channel keeps 255 / 256 of itself.)
    EXPECT_EQ(p.At(0, 0), 0xFF000300u);
    EXPECT_EQ(p.At(0, 1), 0xFF000200u);
    EXPECT_EQ(p.At(0, 2), 0xFF000100u);
    EXPECT_EQ(p.At(0, 3), 0u);
}

} // namespace
