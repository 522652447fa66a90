// The memory image's rotated, fractional, stretched, matrix and triangle
// blits: what each draws, which sources and arguments draw nothing, and
// when the pixels are marked changed.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "engine/image/MemoryImage.h"
#include "engine/raster/SpanFillers.h"
#include "engine/raster/TriVertex.h"
#include "engine/util/Matrix3x3.h"

using namespace Jorl;

namespace {

class TransformedBlitTest : public ::testing::Test {
protected:
    // Runs InitSpanFillers before each test, so every blit below draws with the span fillers
    // already set up.
    void SetUp() override { InitSpanFillers(); }

    // Wraps a row-major copy of pixels in a w by h memory image; the vector must hold at least w
    // times h words.
    static std::unique_ptr<MemoryImage> Make(int w, int h, const std::vector<uint32_t>& pixels)
    {
        auto image = std::make_unique<MemoryImage>(nullptr);
        image->AssignPixels(pixels.data(), w, h, true);
        return image;
    }
    static std::unique_ptr<MemoryImage> Filled(int w, int h, uint32_t word)
    {
        return Make(w, h, std::vector<uint32_t>(size_t(w) * size_t(h), word));
    }
    // Every texel distinct: red = 16 x column, green = 16 x row.
    static std::unique_ptr<MemoryImage> Ramp(int w, int h)
    {
        // Sizes are multiplied as size_t, so the count is not computed in int.
        std::vector<uint32_t> p(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p[size_t(y * w + x)] = 0xFF000000u | uint32_t(16 * x) << 16 | uint32_t(16 * y) << 8 | 0x80;
        return Make(w, h, p);
    }
    // Indexes y times mWidth plus x, so it assumes rows are packed with no padding.
    static uint32_t At(MemoryImage& image, int x, int y) { return image.GetPixels()[size_t(y * image.mWidth + x)]; }
    // Counts the pixels that no longer equal fill; on a uniformly filled destination this is the
    // number of pixels a blit changed.
    static int Changed(MemoryImage& image, uint32_t fill)
    {
        int n = 0;
        for (size_t i = 0; i < image.GetPixelCount(); ++i)
            n += image.GetPixels()[i] != fill;
        return n;
    }
};

TEST_F(TransformedBlitTest, FractionalAndRotatedBlitsMarkOnlyWhatTheyDraw)
{
    auto source = Ramp(10, 10);
    // A plain Image with a size but no pixel memory: blits from it find nothing to copy.
    Image notMemory;
    notMemory.mWidth = notMemory.mHeight = 10;
    // In the last case the clip is cut to 200 by 100, and a source at x = 195 leaves 4 columns by
    // 9 rows changed.
    struct Case {
        const char* what;
        Image* source;
        float x;
        Rect clip;
        int drawn;
        bool marked;
    } cases[] = {
        {"a quarter pixel right", source.get(), 100.25f, Rect(0, 0, 200, 100), 72, true},
        {"outside the clip", source.get(), 100.25f, Rect(0, 0, 50, 100), 0, false},
        {"a source without pixels", &notMemory, 100.25f, Rect(0, 0, 200, 100), 0, false},
        // The clip reaches past the image: it is cut to the image.
        {"a clip larger than the image", source.get(), 195.0f, Rect(0, 0, 400, 400), 4 * 9, true},
    };
    for (const Case& c : cases) {
        auto dest = Filled(200, 100, 0);
        // Cleared first, so the check below proves this call set the flag, even in the cases that
        // draw nothing.
        c.source->mUsedAsSource = false;
        // Cases that draw must change the counter and cases that draw nothing must leave it alone.
        const int counter = dest->mChangeCounter;
        dest->BlitImageAtFloat(c.source, c.x, 50.0f, Rect(0, 0, 10, 10), c.clip, WhiteColor, 0);
        EXPECT_TRUE(c.source->mUsedAsSource) << c.what;
        EXPECT_EQ(dest->mChangeCounter != counter, c.marked) << c.what;
        EXPECT_EQ(Changed(*dest, 0), c.drawn) << c.what;
    }
}

TEST_F(TransformedBlitTest, EveryDrawModeButNormalAdds)
{
    // Mid grey over dark grey, so an added result of 0xBF is told apart from a replaced 0x80.
    auto source = Filled(3, 3, 0xFF808080u);
    auto one = Filled(5, 5, 0xFF404040u), two = Filled(5, 5, 0xFF404040u);
    // Modes 1 and 2 draw into separate destinations so the two results can be compared whole at
    // the end.
    for (int mode : {1, 2}) {
        MemoryImage& dest = mode == 1 ? *one : *two;
        // Each mode draws with both the rotated blit at angle 0 and the stretched blit into the
        // bottom two rows.
        dest.BlitImageRotated(source.get(), 1.0f, 1.0f, Rect(0, 0, 3, 3), Rect(0, 0, 5, 5), WhiteColor, mode, 0.0, 0, 0);
        dest.BlitImageStretched(source.get(), Rect(0, 3, 5, 2), Rect(0, 0, 3, 3), Rect(0, 0, 5, 5), WhiteColor, mode,
                                true);
    }
    EXPECT_EQ(At(*one, 2, 1), 0xFFBFBFBFu) << "0x40 + (128 x 254) >> 8";
    EXPECT_EQ(At(*one, 0, 4), 0xFFBFBFBFu) << "0x40 + (128 x 255) >> 8";
    // Modes 1 and 2 must leave all 25 pixels identical.
    EXPECT_EQ(std::vector<uint32_t>(one->GetPixels(), one->GetPixels() + 25),
              std::vector<uint32_t>(two->GetPixels(), two->GetPixels() + 25));
}

TEST_F(TransformedBlitTest, StretchesTakeTheColourInBothQualities)
{
    // Half of a white source's alpha over opaque black: half grey, once.
    auto source = Filled(4, 4, 0xFFFFFFFFu);
    // Both qualities are checked; the tolerance of 2 allows for different rounding of 255 times
    // 128.
    for (bool quick : {true, false}) {
        auto dest = Filled(8, 8, 0xFF000000u);
        dest->BlitImageStretched(source.get(), Rect(0, 0, 8, 8), Rect(0, 0, 4, 4), Rect(0, 0, 8, 8),
                                 Color(255, 0, 255, 128), 0, quick);
        const uint32_t p = At(*dest, 3, 3);
        EXPECT_NEAR(int((p >> 16) & 0xFF), 128, 2) << quick;
        // The colour's green is 0, so the white source's green is scaled to exactly 0.
        EXPECT_EQ((p >> 8) & 0xFF, 0u) << quick;
        EXPECT_NEAR(int(p & 0xFF), 128, 2) << quick;
        EXPECT_EQ(p >> 24, 0xFFu) << quick;
    }
}

TEST_F(TransformedBlitTest, NegativeSizesFlipTheStretchAndTheMirroredStretchTurnsItRound)
{
    auto source = Ramp(4, 4);
    // The unflipped 1:1 stretch that every flipped result is compared with.
    auto plain = Filled(4, 4, 0xFF000000u);
    plain->BlitImageStretched(source.get(), Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), WhiteColor, 0, true);
    for (bool quick : {true, false}) {
        auto flipped = Filled(4, 4, 0xFF000000u);
        // Reaching from (4, 4) back to (0, 0): both ways flipped.
        flipped->BlitImageStretched(source.get(), Rect(4, 4, -4, -4), Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), WhiteColor,
                                    0, quick);
        // Pixel (x, y) of the flipped copy must equal pixel (3 - x, 3 - y) of the plain one, in
        // both qualities.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(At(*flipped, x, y), At(*plain, 3 - x, 3 - y)) << quick << " " << x << "," << y;
    }
    // As on the display's surfaces, the mirrored stretch shows the columns
    // right to left.
    for (bool quick : {true, false}) {
        auto dest = Filled(4, 4, 0xFF000000u);
        const int counter = dest->mChangeCounter;
        dest->BlitImageStretchedMirrored(source.get(), Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), Rect(0, 0, 4, 4),
                                         WhiteColor, 0, quick);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(At(*dest, x, y), At(*plain, 3 - x, y)) << quick << " " << x << "," << y;
        EXPECT_NE(dest->mChangeCounter, counter);
    }
}

TEST_F(TransformedBlitTest, TheQuickStretchMarksAlwaysTheSmoothOneWhenItDraws)
{
    auto source = Ramp(4, 4);
    Image notMemory;
    // A memory source and a pixel-less one through each quality: the quick stretch marks the
    // pixels even when its source has no pixels, the smooth one only with a memory source.
    struct Case {
        Image* source;
        bool quick;
        bool marked;
    } cases[] = {{source.get(), true, true}, {&notMemory, true, true}, {source.get(), false, true}, {&notMemory, false, false}};
    for (const Case& c : cases) {
        auto dest = Filled(8, 8, 0);
        const int counter = dest->mChangeCounter;
        dest->BlitImageStretched(c.source, Rect(0, 0, 8, 8), Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), WhiteColor, 0,
                                 c.quick);
        EXPECT_EQ(dest->mChangeCounter != counter, c.marked) << c.quick << (c.source == &notMemory);
        // Every case, drawn or not, flags the source as used.
        EXPECT_TRUE(c.source->mUsedAsSource);
    }
    // Nothing to draw: a destination of no width, or outside the clip.
    auto dest = Filled(8, 8, 0);
    // Zero destination width through the smooth stretch, then a destination starting at x = 10,
    // right of the 8-wide clip, through the quick one.
    dest->BlitImageStretched(source.get(), Rect(0, 0, 0, 8), Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), WhiteColor, 0, false);
    dest->BlitImageStretched(source.get(), Rect(10, 0, 4, 8), Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), WhiteColor, 0, true);
    EXPECT_EQ(Changed(*dest, 0), 0);
}

TEST_F(TransformedBlitTest, AMatrixBlitLaysTheSourceAboutItsCentre)
{
    // A 6 by 4 ramp, so any misplaced or mirrored texel shows as a different colour.
    auto source = Ramp(6, 4);
    struct Case {
        const char* what;
        float scaleX;
        bool smooth;
        int mode;
    } cases[] = {
        {"identity", 1, false, 0}, {"identity, mode 1 alike", 1, false, 1}, {"mirrored", -1, false, 0},
    };
    for (const Case& c : cases) {
        // (The rasteriser never fills the clip's last column and row: the
        // destination is larger than the picture.)
        auto dest = Filled(8, 6, 0xFF000000u);
        dest->SetAlphaMode(false, false); // known opaque: written as 8-8-8
        Matrix3x3 m;
        // With 1 the drawn pixels equal the source, so the rest of the default matrix leaves the
        // picture in place; -1 mirrors its columns.
        m.m[0][0] = c.scaleX;
        // The centre lands at (x, y) - 0.5: the picture on its own pixels.
        dest->BlitImageMatrix(source.get(), 3.0f, 2.0f, m, Rect(0, 0, 8, 6), WhiteColor, c.mode, Rect(0, 0, 6, 4),
                              c.smooth);
        // Column 6 and row 4 lie just outside the 6 by 4 picture and must stay black.
        EXPECT_EQ(At(*dest, 6, 0), 0xFF000000u) << c.what;
        EXPECT_EQ(At(*dest, 0, 4), 0xFF000000u) << c.what;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                ASSERT_EQ(At(*dest, x, y), At(*source, c.scaleX < 0 ? 5 - x : x, y)) << c.what << " " << x << "," << y;
    }
    // A source without pixels draws nothing but the pixels count as changed.
    Image notMemory;
    auto dest = Filled(6, 4, 0xFF000000u);
    const int counter = dest->mChangeCounter;
    // A default-constructed matrix, as in the identity case, centred on (3, 2).
    dest->BlitImageMatrix(&notMemory, 3.0f, 2.0f, Matrix3x3(), Rect(0, 0, 6, 4), WhiteColor, 0, Rect(0, 0, 6, 4), false);
    EXPECT_EQ(Changed(*dest, 0xFF000000u), 0);
    // Unlike the fractional blit, this path counts the pixels as changed though it drew nothing.
    EXPECT_NE(dest->mChangeCounter, counter);
}

// Random matrices, huge and degenerate ones among them, into every
// destination layout: nothing outside the clip changes.
// Normal and additive draws alike.
TEST_F(TransformedBlitTest, RandomMatricesStayInsideTheClip)
{
    auto source = Ramp(9, 7);
    // A fixed seed makes every run repeat exactly.
    std::mt19937 random(61);
    const int W = 40, H = 30;
    int drawn = 0;
    for (int run = 0; run < 300; ++run) {
        // run % 5 cycles the five layouts, and (run / 5) % 2 below switches the draw mode every
        // five runs, so each layout gets both modes.
        const int format = std::array<int, 5>{0x8888, 0x888, 0x565, 0x555, 0}[size_t(run % 5)];
        // The 5-6-5, 5-5-5 and code-0 layouts take 2 bytes a pixel, the others 4.
        const int bytes = format == 0x565 || format == 0x555 || format == 0 ? 2 : 4;
        // 12 spare bytes end each row, so a write past column 39 lands in padding and fails the
        // check.
        const int pitch = W * bytes + 12;
        std::vector<uint8_t> pixels(size_t(pitch) * H);
        for (uint8_t& b : pixels)
            b = uint8_t(random());
        const std::vector<uint8_t> before = pixels;
        Matrix3x3 m;
        auto value = [&] {
            // 0, 1e9 and -1e-9 each come one time in 30; otherwise the value runs from -4.00 to
            // 3.99 in steps of 0.01.
            switch (random() % 30) {
            case 0: return 0.0f;
            case 1: return 1e9f;
            case 2: return -1e-9f;
            default: return float(int(random() % 800) - 400) / 100.0f;
            }
        };
        // Only the first two rows are random; the third keeps its default.
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                m.m[r][c] = value();
        // At most 9 + 29 = 38 columns and 9 + 19 = 28 rows, so the clip always lies inside the 40
        // by 30 buffer; its width or height may be 0.
        const Rect clip(int(random() % 10), int(random() % 10), int(random() % 30), int(random() % 20));
        MemoryImage scratch(nullptr);
        // The pixels, pitch and format are passed in, so scratch, which holds no pixels, is only
        // the object the call is made on.
        scratch.BitsBlitMatrix(source.get(), float(random() % 40), float(random() % 30), m, clip,
                               random() % 2 ? WhiteColor : Color(200, 100, 50, 128), (run / 5) % 2, Rect(1, 1, 7, 5),
                               pixels.data(), pitch, format, random() % 2);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < pitch; ++x) {
                // A byte is inside when its pixel column x / bytes and its row lie in the clip and
                // it is not row padding.
                const bool inside = x / bytes >= clip.mX && x / bytes < clip.mX + clip.mWidth && x < W * bytes &&
                                    y >= clip.mY && y < clip.mY + clip.mHeight;
                if (!inside) {
                    ASSERT_EQ(pixels[size_t(y * pitch + x)], before[size_t(y * pitch + x)])
                        << "run " << run << " format " << std::hex << format << std::dec << " at byte " << x << "," << y;
                }
            }
        if (format == 0) {
            EXPECT_EQ(pixels, before) << "a layout without a code draws nothing";
        }
        // Counts the runs that changed at least one byte.
        drawn += pixels != before;
    }
    // More than 60 of the 300 runs must draw, so the check above cannot pass by drawing nothing.
    EXPECT_GT(drawn, 60);
}

TEST_F(TransformedBlitTest, AnOpaqueDestinationIsOnlyThatWhenSaidSo)
{
    // A half-transparent source over a transparent pixel: an 8-8-8 target
    // takes the blend as opaque, an 8-8-8-8 one keeps the alpha it makes.
    auto source = Filled(4, 4, 0x80FF0000u);
    struct Case {
        const char* what;
        bool explicitMode, transparency, alpha;
        bool opaqueResult;
    } cases[] = {
        {"said opaque", true, false, false, true},
        {"scanned, though every pixel is opaque", false, false, false, false},
        {"said to have alpha", true, false, true, false},
    };
    for (const Case& c : cases) {
        // The explicit cases start from transparent pixels, which the set mode overrides; the
        // scanned case starts all opaque yet still counts as having alpha.
        auto dest = Filled(4, 4, c.explicitMode ? 0x00000000u : 0xFF000000u);
        if (c.explicitMode)
            dest->SetAlphaMode(c.transparency, c.alpha);
        EXPECT_EQ(dest->MemoryFormatCode(), c.opaqueResult ? 0x888 : 0x8888) << c.what;
        // Pixel 5 is (1, 1) in a 4-wide image.
        dest->GetPixels()[5] = 0; // a transparent pixel to draw over
        // Identity matrix centred on (2, 2), so the half-transparent red lands on (1, 1).
        dest->BlitImageMatrix(source.get(), 2.0f, 2.0f, Matrix3x3(), Rect(0, 0, 4, 4), WhiteColor, 0, Rect(0, 0, 4, 4),
                              false);
        EXPECT_EQ(At(*dest, 1, 1) >> 24 == 0xFF, c.opaqueResult) << c.what << std::hex << " " << At(*dest, 1, 1);
    }
}

TEST_F(TransformedBlitTest, TrianglesTakeVertexColoursOnlyWhenAnyIsSet)
{
    // A white texture: all-zero vertex colours leave it white (were they
    // interpolated, their alpha 0 would hide it); one colour set shades
    // that triangle only.
    auto source = Filled(4, 4, 0xFFFFFFFFu);
    // The last field of each vertex is its colour; only the second triangle's first corner sets
    // one.
    const TriVertex triangles[2][3] = {
        {{0, 0, 0, 0, 0}, {20, 0, 1, 0, 0}, {0, 20, 0, 1, 0}},
        {{40, 0, 0, 0, 0xFF0000FF}, {60, 0, 1, 0, 0}, {40, 20, 0, 1, 0}},
    };
    auto dest = Filled(64, 24, 0xFF000000u);
    dest->SetAlphaMode(false, false);
    // The offsets 2 and 1 move both triangles right and down, which is why (1, 0) stays black.
    dest->BlitTexturedTriangles(source.get(), triangles, 2, Rect(0, 0, 64, 24), WhiteColor, 0, 2.0f, 1.0f, false);
    EXPECT_EQ(At(*dest, 6, 5), 0xFFFFFFFFu);
    EXPECT_EQ(At(*dest, 3, 2), 0xFFFFFFFFu);
    EXPECT_EQ(At(*dest, 1, 0), 0xFF000000u) << "left of and above the moved triangle";
    // The second triangle's blue falls off away from its first corner, and
    // it has no red or green.
    const uint32_t nearCorner = At(*dest, 43, 2), farther = At(*dest, 50, 6);
    // (43, 2) lies nearer the coloured corner than (50, 6), so it keeps more blue.
    EXPECT_GT(nearCorner & 0xFF, farther & 0xFF);
    EXPECT_GT(farther & 0xFF, 0u);
    EXPECT_EQ(nearCorner & 0xFFFF00, 0u) << std::hex << nearCorner;
    // No triangles: nothing drawn, the pixels still count as changed.
    const int counter = dest->mChangeCounter;
    auto before = std::vector<uint32_t>(dest->GetPixels(), dest->GetPixels() + dest->GetPixelCount());
    // A count of 0 with zero offsets.
    dest->BlitTexturedTriangles(source.get(), triangles, 0, Rect(0, 0, 64, 24), WhiteColor, 0, 0, 0, false);
    EXPECT_EQ(std::vector<uint32_t>(dest->GetPixels(), dest->GetPixels() + dest->GetPixelCount()), before);
    EXPECT_NE(dest->mChangeCounter, counter);
}

} // namespace
