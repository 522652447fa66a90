// The 16-bit packing and blending, the 16-bit pixel stages on the values
// where their arithmetic shows, and each 5-5-5 filler against its 5-6-5 twin.
#include "PixelFixture.h"
#include "RasterFixtures.h"

#include "engine/raster/PixelFormats.h"

#include <gtest/gtest.h>

#include <array>

using namespace Jorl;

namespace {

using Fields = std::array<uint32_t, 3>; // red, green, blue

// Splits a 5-6-5 pixel into its fields: red from bits 11 to 15, green from bits 5 to 10 and blue
// from bits 0 to 4.
Fields Of565(uint32_t p) { return {(p >> 11) & 31, (p >> 5) & 63, p & 31}; }
// The 5-5-5 split takes red from bits 10 to 14 and green from bits 5 to 9, and ignores bit 15, so
// a stray top bit never shows in the compared fields.
Fields Of555(uint32_t p) { return {(p >> 10) & 31, (p >> 5) & 31, p & 31}; }

// Packing keeps each channel's top bits and drops the alpha byte.
TEST(PixelStage16Test, Packing)
{
    EXPECT_EQ(PackRgb565(0xFFFFFFFF), 0xFFFF);
    EXPECT_EQ(PackRgb565(0x00FFFFFF), 0xFFFF);
    EXPECT_EQ(PackRgb555(0xFFFFFFFF), 0x7FFF);
    // For 0x80123456, red 0x12 = 18 >> 3 = 2, green 0x34 = 52 >> 2 = 13 and blue 0x56 = 86 >> 3 =
    // 10. With five green bits, 52 >> 3 = 6.
    EXPECT_EQ(Of565(PackRgb565(0x80123456)), (Fields{2, 13, 10}));
    EXPECT_EQ(Of555(PackRgb555(0x80123456)), (Fields{2, 6, 10}));
}

// Runs each blend through both packings with its own starting pixel. The 5-5-5 result is also
// checked for a clear bit 15.
TEST(PixelStage16Test, Blending)
{
    // One source colour and alpha, blended onto a 5-6-5 and a 5-5-5 pixel, with the fields
    // expected from each.
    struct Case {
        uint32_t source;
        uint32_t alpha;
        bool premultiplied;
        uint16_t before565, before555;
        Fields expected565, expected555;
    };
    // For A = 0, the 5-6-5 green of 63 becomes 63 * 31 / 32 = 61.03, which rounds down to 61. The
    // premultiplied case starts its 5-5-5 pixel at 0xFFFF, so bit 15 is set going in and must be
    // cleared by the blend.
    const Case cases[] = {
        // A = 0 with black: 31/32 of the destination, rounded down.
        {0x000000, 0, false, 0xFFFF, 0x7FFF, {30, 61, 30}, {30, 30, 30}},
        {0x000000, 0, true, 0xFFFF, 0xFFFF, {30, 61, 30}, {30, 30, 30}},
        // White at 239 onto black and onto white.
        {0xFFFFFF, 239, false, 0x0000, 0x0000, {29, 59, 29}, {29, 29, 29}},
        {0xFFFFFF, 239, false, 0xFFFF, 0x7FFF, {30, 62, 30}, {30, 30, 30}},
        // White onto white at 128.
        {0xFFFFFF, 128, false, 0xFFFF, 0x7FFF, {29, 60, 29}, {29, 29, 29}},
        // At 127, white onto black and black onto white meet.
        {0xFFFFFF, 127, false, 0x0000, 0x0000, {15, 31, 15}, {15, 15, 15}},
        {0x000000, 127, false, 0xFFFF, 0x7FFF, {15, 31, 15}, {15, 15, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.source << " alpha " << std::dec << c.alpha);
        EXPECT_EQ(Of565(BlendRgb565(c.before565, c.source, c.alpha, c.premultiplied)), c.expected565);
        const uint16_t p555 = BlendRgb555(c.before555, c.source, c.alpha, c.premultiplied);
        EXPECT_EQ(Of555(p555), c.expected555);
        EXPECT_EQ(p555 & 0x8000, 0); // bit 15 never survives a 5-5-5 blend
    }
}

// Each 5-6-5 entry is 64 plus its flag bits: T 16, B 8, G 4, M 2, F 1. For example, k565TBGF = 64
// + 16 + 8 + 4 + 1 = 93.
enum : int {
    k565G = 68, k565GM = 70, k565T = 80, k565TF = 81, k565TM = 82, k565TMF = 83, k565TG = 84, k565TGF = 85,
    k565TGM = 86, k565TGMF = 87, k565TB = 88, k565TBF = 89, k565TBM = 90, k565TBMF = 91, k565TBGF = 93,
};
// The 5-5-5 entries run from 96 to 127. DrawOnePixel reads two bytes back for any entry from 64
// up, so both packings land in the low half of the result.
constexpr int k555 = 32; // the 5-5-5 twin of a 5-6-5 entry
// Used as the constant colour, white leaves the modulation neutral.
constexpr uint32_t kWhite = 0xFFFFFFFF;
// Only entries without the G bit are given kNone as their vertex colour.
constexpr uint32_t kNone = 0;

// Each case draws the single pixel (0, 0) with one entry and its 5-5-5 twin. The pixel starts
// black or white, and the resulting fields are compared.
TEST(PixelStage16Test, EdgeCases)
{
    using RasterTest::At;
    // The expected fields are given per packing, because 5-6-5 green has six bits where 5-5-5
    // green has five.
    struct Case {
        int entry; // the 5-6-5 entry; each case runs on its 5-5-5 twin too
        uint32_t texel, vertex, constant;
        bool whiteBefore;
        Fields expected565, expected555;
        At at = At::TexelCentre;
    };
    // Where whiteBefore is set, both packings start at 0xFFFF, so the 5-5-5 pixel begins with bit
    // 15 set.
    const Case cases[] = {
        // Untextured: 240.0 blends, 241 writes opaque; 8.0 nothing, 9 blends.
        {k565G, 0, 0xF0FFFFFF, kWhite, false, {29, 59, 29}, {29, 29, 29}},
        {k565G, 0, 0xF1FFFFFF, kWhite, false, {31, 63, 31}, {31, 31, 31}},
        {k565G, 0, 0x08FFFFFF, kWhite, false, {0, 0, 0}, {0, 0, 0}},
        {k565G, 0, 0x09FFFFFF, kWhite, false, {1, 2, 1}, {1, 1, 1}},
        {k565G, 0, 0x80FFFFFF, kWhite, false, {15, 31, 15}, {15, 15, 15}},
        {k565G, 0, 0x80FFFFFF, kWhite, true, {29, 60, 29}, {29, 29, 29}},
        {k565G, 0, 0xFFFF8000, kWhite, true, {31, 32, 0}, {31, 16, 0}},
        {k565G, 0, 0x00FFFFFF, kWhite, true, {31, 63, 31}, {31, 31, 31}},
        // The constant alpha 128 halves vertex alpha 255: A = 127.
        {k565GM, 0, 0xFFFFFFFF, 0x80FFFFFF, false, {15, 31, 15}, {15, 15, 15}},

        // Opaque textured, point-sampled.
        {k565T, 0x00123456, kNone, kWhite, true, {2, 13, 10}, {2, 6, 10}},
        {k565TM, kWhite, kNone, 0xF1FFFFFF, false, {31, 63, 31}, {31, 31, 31}},
        {k565TM, kWhite, kNone, 0xF0FFFFFF, false, {29, 59, 29}, {29, 29, 29}},
        {k565TM, kWhite, kNone, 0x00FFFFFF, true, {30, 61, 30}, {30, 30, 30}},
        {k565TG, 0x00FFFFFF, 0xFFFFFFFF, kWhite, false, {31, 63, 31}, {31, 31, 31}},
        {k565TG, kWhite, 0x00FFFFFF, kWhite, true, {30, 61, 30}, {30, 30, 30}},
        // The constant red 128 acts twice: a texel red of 255 becomes 62.
        {k565TGM, kWhite, 0xFFFFFFFF, 0xFF80FFFF, false, {7, 63, 31}, {7, 31, 31}},
        {k565TGM, kWhite, 0xFFFFFFFF, 0xF9FFFFFF, false, {31, 63, 31}, {31, 31, 31}},
        {k565TGM, kWhite, 0xFFFFFFFF, 0xF8FFFFFF, false, {29, 58, 29}, {29, 29, 29}},

        // Opaque filtered: the sample is written whatever its alpha.
        {k565TF, kWhite, kNone, kWhite, false, {31, 63, 31}, {31, 31, 31}},
        {k565TF, kWhite, kNone, kWhite, false, {31, 62, 31}, {31, 31, 31}, At::BetweenFour},
        {k565TF, 0x00FFFFFF, kNone, kWhite, true, {0, 0, 0}, {0, 0, 0}},
        {k565TF, 0x80FF0000, kNone, kWhite, true, {15, 0, 0}, {15, 0, 0}},
        {k565TMF, kWhite, kNone, 0x00FFFFFF, true, {30, 61, 30}, {30, 30, 30}},
        {k565TMF, kWhite, kNone, 0xFFFFFF00, true, {31, 62, 0}, {31, 31, 0}},
        {k565TMF, kWhite, kNone, 0x80FFFFFF, false, {15, 31, 15}, {15, 15, 15}},
        {k565TMF, kWhite, kNone, 0x80FFFFFF, true, {30, 62, 30}, {30, 30, 30}},
        // Vertex alpha 240 blends with W = 2, 241 writes opaque.
        {k565TGF, kWhite, 0xF0FFFFFF, kWhite, true, {30, 62, 30}, {30, 30, 30}},
        {k565TGF, kWhite, 0xF1FFFFFF, kWhite, true, {29, 59, 29}, {29, 29, 29}},
        {k565TGF, kWhite, 0xFFFFFFFF, kWhite, false, {31, 62, 31}, {31, 31, 31}},
        {k565TGF, kWhite, 0x00FFFFFF, kWhite, true, {30, 61, 30}, {30, 30, 30}},
        {k565TGF, 0x00FFFFFF, 0xFFFFFFFF, kWhite, true, {0, 0, 0}, {0, 0, 0}},
        {k565TGMF, kWhite, 0xFFFFFFFF, 0xF9FFFFFF, false, {29, 58, 29}, {29, 29, 29}},

        // Blended, point-sampled: texel alpha 8 nothing, 9, 239, 240.
        {k565TB, 0x08FFFFFF, kNone, kWhite, false, {0, 0, 0}, {0, 0, 0}},
        {k565TB, 0x09FFFFFF, kNone, kWhite, false, {1, 2, 1}, {1, 1, 1}},
        {k565TB, 0xEFFFFFFF, kNone, kWhite, false, {29, 59, 29}, {29, 29, 29}},
        {k565TB, 0xF0FFFFFF, kNone, kWhite, false, {31, 63, 31}, {31, 31, 31}},
        {k565TB, 0xFEFFFFFF, kNone, kWhite, false, {31, 63, 31}, {31, 31, 31}},
        {k565TB, 0x80FFFFFF, kNone, kWhite, true, {29, 60, 29}, {29, 29, 29}},
        {k565TB, 0xFF123456, kNone, kWhite, true, {2, 13, 10}, {2, 6, 10}},
        {k565TBM, kWhite, kNone, 0x00FFFFFF, true, {30, 61, 30}, {30, 30, 30}},
        {k565TBM, 0x08FFFFFF, kNone, 0x00FFFFFF, true, {31, 63, 31}, {31, 31, 31}},
        // Texel alpha 9 under CA 128: A = 4 still blends (W = 31).
        {k565TBM, 0x09000000, kNone, 0x80FFFFFF, true, {30, 61, 30}, {30, 30, 30}},
        {k565TBM, kWhite, kNone, 0xFFFF0000, false, {31, 0, 0}, {31, 0, 0}},

        // Blended, filtered: a filtered alpha of 8 nothing, 9 blends, 240
        // is written; CA = 0 dims what passed the skip test.
        {k565TBF, 0x09FFFFFF, kNone, kWhite, false, {0, 0, 0}, {0, 0, 0}},
        {k565TBF, 0xF1FFFFFF, kNone, kWhite, false, {29, 59, 29}, {29, 29, 29}},
        {k565TBMF, kWhite, kNone, 0x00FFFFFF, true, {30, 61, 30}, {30, 30, 30}},
        {k565TBGF, 0x09FFFFFF, 0xFFFFFFFF, kWhite, true, {31, 63, 31}, {31, 31, 31}},
        {k565TBGF, kWhite, 0x00FFFFFF, kWhite, true, {30, 61, 30}, {30, 30, 30}},
        {k565TBGF, kWhite, 0xFFFFFFFF, kWhite, false, {31, 62, 31}, {31, 31, 31}},
    };
    for (const Case& c : cases) {
        // A twin of 0 runs the 5-6-5 entry itself, and k555 runs its 5-5-5 twin.
        for (int twin : {0, k555}) {
            RasterTest::PixelCase pixel{c.entry + twin, c.texel, c.vertex, c.constant, 0, 0, c.at};
            // The value 0xFFFF is white in both packings. In 5-5-5 it also carries bit 15.
            pixel.before = c.whiteBefore ? 0xFFFFu : 0u;
            const uint32_t after = RasterTest::DrawOnePixel(pixel);
            // Unpacks with the layout of the entry that drew the pixel.
            EXPECT_EQ(twin ? Of555(after) : Of565(after), twin ? c.expected555 : c.expected565)
                << SpanFillerName(c.entry + twin) << std::hex << " texel " << c.texel << " vertex " << c.vertex
                << " constant " << c.constant;
            // Only a pixel the filler wrote must have bit 15 clear. An untouched white pixel still
            // reads 0xFFFF.
            if (twin && after != pixel.before) {
                EXPECT_EQ(after & 0x8000, 0u) << SpanFillerName(c.entry + twin);
            }
        }
    }
}

// Repacks a 5-6-5 pixel as 5-5-5: the same red and blue, green's top five
// bits, bit 15 set as a trap.
uint16_t To555(uint16_t p) { return uint16_t(0x8000 | ((p >> 1) & 0x7C00) | ((p >> 1) & 0x03E0) | (p & 0x1F)); }

// For each of the 32 5-6-5 entries, draws one triangle onto a random 5-6-5 surface and draws it
// again onto the same pixels repacked as 5-5-5. Every pixel the 5-5-5 filler changed is then
// compared field by field.
TEST(PixelStage16Test, Each555FillerIsIts565TwinWithTheOtherPacking)
{
    InitSpanFillers();
    // The fixed seed makes every failing trial repeat.
    std::mt19937 random(555);
    for (int entry = 0; entry < 32; ++entry) {
        const int index = 64 + entry;
        SCOPED_TRACE(SpanFillerName(index));
        // Where only packed colours are written, every field carries over;
        // where pixels blend, red and blue are weighted alike in both.
        const bool packsOnly = (entry & ~1) == 16;
        // Each trial uses small textures of up to 8 by 8 on a 32 by 32 destination, so triangles
        // often cross the edges.
        for (int trial = 0; trial < 40; ++trial) {
            const int tw = 1 + int(random() % 8), th = 1 + int(random() % 8);
            const std::vector<uint32_t> texels = RasterTest::RandomTexture(random, tw, th);
            const SpanTexture texture{texels.data(), tw, tw * th};
            const SpanColor color = RasterTest::RandomSpanColor(random);
            SpanVertex v[3];
            RasterTest::RandomTriangle(random, 32, 32, tw, th, v);
            // Both surfaces use two bytes per pixel.
            RasterTest::GuardedSurface wide(32, 32, 2), narrow(32, 32, 2);
            wide.FillRandom(random);
            // Each narrow pixel is the wide one repacked by To555, with bit 15 set in every pixel
            // as a trap.
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    narrow.Set(x, y, To555(wide.Get16(x, y)));
            // Keeps the narrow surface before drawing, so the pixels the filler touched can be
            // found afterwards.
            const RasterTest::GuardedSurface narrowBefore = narrow;
            // Both fillers get the same vertices, texture and colour. Only the packing differs.
            SpanFillerTable[index](v, wide.Origin(), wide.Pitch(), &texture, &color);
            SpanFillerTable[index + k555](v, narrow.Origin(), narrow.Pitch(), &texture, &color);
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    // The wide result is read as a, the narrow result as b.
                    const uint16_t a = wide.Get16(x, y), b = narrow.Get16(x, y);
                    const bool changed = b != narrowBefore.Get16(x, y);
                    // Pixels the 5-5-5 filler left alone still hold their trap bit and are not
                    // compared.
                    if (!changed)
                        continue;
                    // Every written 5-5-5 pixel clears bit 15.
                    ASSERT_EQ(b & 0x8000, 0) << x << "," << y;
                    // The mask 0xF81F keeps the 5-6-5 red and blue. Shifting b left by one moves
                    // the 5-5-5 red from bits 10–14 up to 11–15, while blue already sits in bits
                    // 0–4. For example, a red of 2 gives 0x0800 << 1 = 0x1000.
                    ASSERT_EQ(a & 0xF81F, ((b << 1) & 0xF800) | (b & 0x1F)) << x << "," << y;
                    // Green is compared only for the packing-only entries 16 and 17, because
                    // blending weights a six-bit green differently from a five-bit one. There, the
                    // top five bits of the 5-6-5 green must equal the 5-5-5 green.
                    if (packsOnly) {
                        ASSERT_EQ((a >> 6) & 31, (b >> 5) & 31) << x << "," << y;
                    }
                }
        }
    }
}

} // namespace
