// The table of span fillers as data, and the dispatcher's index.
#include "RasterFixtures.h"

#include "engine/raster/SpanFillers.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

using namespace Jorl;

namespace {

// Rows: index within a group; columns: groups 0x8888, 0x888, 0x565, 0x555.
const char* const kExpectedNames[32][4] = {
    {"32_Flat", "32_Flat", "16_Flat", "16_Flat"},
    {"32_Flat", "32_Flat", "16_Flat", "16_Flat"},
    {"32_Flat", "32_Flat", "16_Flat", "16_Flat"},
    {"32_Flat", "32_Flat", "16_Flat", "16_Flat"},
    {"Argb8888_G", "Rgb888_G", "Rgb565_G", "Rgb555_G"},
    {"Argb8888_G", "Rgb888_G", "Rgb565_G", "Rgb555_G"},
    {"Argb8888_GM", "Rgb888_GM", "Rgb565_GM", "Rgb555_GM"},
    {"Argb8888_GM", "Rgb888_GM", "Rgb565_GM", "Rgb555_GM"},
    {"32_Flat", "32_Flat", "16_Flat", "16_Flat"},
    {"32_Flat", "32_Flat", "16_Flat", "16_Flat"},
    {"32_Flat", "32_Flat", "16_Flat", "16_Flat"},
    {"32_Flat", "32_Flat", "16_Flat", "16_Flat"},
    {"Argb8888_G", "Rgb888_G", "Rgb565_G", "Rgb555_G"},
    {"Argb8888_G", "Rgb888_G", "Rgb565_G", "Rgb555_G"},
    {"Argb8888_GM", "Rgb888_GM", "Rgb565_GM", "Rgb555_GM"},
    {"Argb8888_GM", "Rgb888_GM", "Rgb565_GM", "Rgb555_GM"},
    {"Rgb888_T", "Rgb888_T", "Rgb565_T", "Rgb555_T"},
    {"Rgb888_TF", "Rgb888_TF", "Rgb565_TF", "Rgb555_TF"},
    {"Argb8888_TM", "Rgb888_TM", "Rgb565_TM", "Rgb555_TM"},
    {"Argb8888_TMF", "Rgb888_TMF", "Rgb565_TMF", "Rgb555_TMF"},
    {"Argb8888_TG", "Rgb888_TG", "Rgb565_TG", "Rgb555_TG"},
    {"Argb8888_TGF", "Rgb888_TGF", "Rgb565_TGF", "Rgb555_TGF"},
    {"Argb8888_TGM", "Rgb888_TGM", "Rgb565_TGM", "Rgb555_TGM"},
    {"Argb8888_TGMF", "Rgb888_TGMF", "Rgb565_TGMF", "Rgb555_TGMF"},
    {"Argb8888_TB", "Rgb888_TB", "Rgb565_TB", "Rgb555_TB"},
    {"Argb8888_TBF", "Rgb888_TBF", "Rgb565_TBF", "Rgb555_TBF"},
    {"Argb8888_TBM", "Rgb888_TBM", "Rgb565_TBM", "Rgb555_TBM"},
    {"Argb8888_TBMF", "Rgb888_TBMF", "Rgb565_TBMF", "Rgb555_TBMF"},
    {"Argb8888_TBG", "Rgb888_TBG", "Rgb565_TBG", "Rgb555_TBG"},
    {"Argb8888_TBGF", "Rgb888_TBGF", "Rgb565_TBGF", "Rgb555_TBGF"},
    {"Argb8888_TBGM", "Rgb888_TBGM", "Rgb565_TBGM", "Rgb555_TBGM"},
    {"Argb8888_TBGMF", "Rgb888_TBGMF", "Rgb565_TBGMF", "Rgb555_TBGMF"},
};

// Entry i is read as row i % 32 and column i / 32 of kExpectedNames, so the table holds four
// groups of 32. For example, entry 68 is row 4 of the 0x565 column, SpanFill_Rgb565_G, and entry
// 16 is row 16 of the 0x8888 column, SpanFill_Rgb888_T.
TEST(SpanFillerTableTest, EveryEntryHoldsTheFillerOfItsFlagsAndLayout)
{
    InitSpanFillers();
    std::set<SpanFiller> distinct;
    for (int i = 0; i < kSpanFillerCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(SpanFillerTable[i], nullptr);
        EXPECT_EQ(SpanFillerName(i), std::string("SpanFill_") + kExpectedNames[i % 32][i / 32]);
        distinct.insert(SpanFillerTable[i]);
    }
    // The 128 names hold 72 different routines. Each column names 19 fillers, but the 0x888 column
    // shares 32_Flat, Rgb888_T and Rgb888_TF with the 0x8888 column, and the 0x555 column shares
    // 16_Flat with the 0x565 one, so the count is 19 + 16 + 19 + 18 = 72.
    EXPECT_EQ(distinct.size(), 72u);
    // One name, one filler: entries share a routine exactly when they share
    // a name.
    for (int i = 0; i < kSpanFillerCount; ++i)
        for (int j = 0; j < kSpanFillerCount; ++j)
            EXPECT_EQ(SpanFillerTable[i] == SpanFillerTable[j], SpanFillerName(i) == SpanFillerName(j)) << i << " " << j;
}

// After a second InitSpanFillers call, every entry must still point at the same routine. The first
// fill is copied into a plain array and compared entry by entry.
TEST(SpanFillerTableTest, FillingAgainChangesNothing)
{
    InitSpanFillers();
    SpanFiller first[kSpanFillerCount];
    std::copy(std::begin(SpanFillerTable), std::end(SpanFillerTable), first);
    InitSpanFillers();
    EXPECT_TRUE(std::equal(std::begin(first), std::end(first), std::begin(SpanFillerTable)));
}

// Called reads the record kept by RasterTest::SpyTable::Calls and returns its last index, or -1
// when nothing was recorded. It then clears the record, so a case that calls nothing cannot read
// the previous case's index.
class DispatchTest : public ::testing::Test {
protected:
    RasterTest::SpyTable mSpies;
    int Called()
    {
        std::vector<int>& calls = RasterTest::SpyTable::Calls();
        const int called = calls.empty() ? -1 : calls.back();
        calls.clear();
        return called;
    }
};

// The cases give these weights: filter adds 1, modulated 2, vertex colours 4, blended 8 and
// textured 16. The format picks a group of 32: 0x8888 is 0, 0x888 is 1, 0x565 is 2 and 0x555 is 3.
// So vertex colours with modulation on 0x888 give 4 + 2 + 32 = 38, and texturing, blending and
// filtering on 0x565 give 16 + 8 + 1 + 64 = 89.
TEST_F(DispatchTest, TheIndexIsTheFlagsPlusThirtyTwoPerFormatGroup)
{
    struct Case {
        bool textured, blended, vertexColours, modulated, filter;
        int32_t format;
        int expected; // -1: nothing called
    };
    const Case cases[] = {
        {false, false, false, false, false, 0x8888, 0},
        {false, false, false, false, true, 0x8888, 1},
        {false, false, false, true, false, 0x8888, 2},
        {false, false, true, false, false, 0x8888, 4},
        {false, true, false, false, false, 0x8888, 8},
        {true, false, false, false, false, 0x8888, 16},
        {true, false, false, false, false, 0x888, 48},
        {true, true, true, true, true, 0x565, 95},
        {true, true, true, true, true, 0x555, 127},
        {false, false, true, true, false, 0x888, 38},
        {true, true, false, false, true, 0x565, 89},
        // Codes that are none of the four name no layout the fillers know.
        {false, false, false, false, false, 0, -1},
        {true, true, true, true, true, 0x8880, -1},
        {true, false, false, false, false, 16, -1},
    };
    SpanVertex vertices[3];
    SpanTexture texture;
    SpanColor color;
    for (const Case& c : cases) {
        DispatchSpanFiller(c.textured, c.blended, c.vertexColours, c.modulated, vertices, nullptr, 0, &texture, &color,
                           c.format, c.filter);
        EXPECT_EQ(Called(), c.expected) << c.format;
    }
}

// Entry 16 is the textured, unblended, unfiltered 0x8888 case. Once it is emptied, dispatching
// exactly that case must record no call at all.
TEST_F(DispatchTest, AnEmptyEntryDrawsNothing)
{
    SpanFillerTable[16] = nullptr;
    SpanVertex vertices[3];
    SpanTexture texture;
    SpanColor color;
    DispatchSpanFiller(true, false, false, false, vertices, nullptr, 0, &texture, &color, 0x8888, false);
    EXPECT_EQ(Called(), -1);
}

} // namespace
