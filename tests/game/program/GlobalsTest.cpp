// The process-wide objects as the program finds them when it enters main:
// each test runs in a fresh process, before anything has used them.
#include "engine/app/AppBase.h"
#include "engine/image/Graphics.h"
#include "engine/pak/PakFile.h"
#include "engine/pak/PakInterface.h"
#include "engine/raster/SpanFillers.h"
#include "engine/util/Folders.h"
#include "engine/util/MersenneTwister.h"
#include "engine/widget/Dialog.h"
#include "game/program/App.h"
#include "game/app/TextTable.h"
#include "game/ui/Cursors.h"
#include "game/ui/IntroTimeline.h"

#include <gtest/gtest.h>

namespace {

// Each check holds only while nothing in the process has touched these objects yet: the pak
// interface already exists and its accessor returns that same pointer, while the app, text table,
// small font and cursor image are still null and no focus loss is counted.
TEST(GlobalsTest, ValuesBeforeEntry)
{
    EXPECT_EQ(Jorl::WhiteColor, Jorl::Color(255, 255, 255, 255));
    EXPECT_EQ(Jorl::EmptyDrawTarget.mWidth, 0);
    EXPECT_EQ(Jorl::EmptyDrawTarget.mHeight, 0);
    EXPECT_EQ(Jorl::DialogLabelYes, L"YES");
    EXPECT_EQ(Jorl::DialogLabelNo, L"NO");
    EXPECT_EQ(Jorl::DialogLabelOk, L"OK");
    EXPECT_EQ(Jorl::DialogLabelCancel, L"CANCEL");
    EXPECT_EQ(Jorl::GetAppDataFolder(), "");
    EXPECT_NE(gPakInterface, nullptr);
    EXPECT_EQ(GetPakInterface(), gPakInterface);
    EXPECT_EQ(Jorl::gApp, nullptr);
    EXPECT_EQ(gTextTable, nullptr);
    EXPECT_EQ(gSmallFont, nullptr);
    EXPECT_EQ(gAppFocusLost, 0);
    EXPECT_EQ(GetCurrentCursorImage(), nullptr);

    // The nine timeline entries are compared exactly, and the streamed index names the entry that
    // differs.
    const float expected[9] = {7.0f, 17.0f, 26.0f, 30.5f, 35.5f, 39.0f, 41.0f, 44.0f, 53.5f};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(gIntroTimeline[size_t(i)], expected[i]) << i;
}

TEST(GlobalsTest, TheRandomGeneratorStartsFromSeed4357)
{
    // The reference generator gets the seed the test's name gives; the global generator's first
    // five draws must equal the reference's, so any earlier draw in the process would shift the
    // sequence and fail this.
    Jorl::MersenneTwister reference(4357);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Jorl::GlobalRandom().Next(), reference.Next());
}

TEST(GlobalsTest, TheSpanFillerTableIsFilledByItsEntryPoint)
{
    // Every slot is null before InitSpanFillers and every slot is set after it, which shows the
    // table is filled by that call and not at static start-up.
    for (Jorl::SpanFiller filler : Jorl::SpanFillerTable)
        EXPECT_EQ(filler, nullptr);
    Jorl::InitSpanFillers();
    for (Jorl::SpanFiller filler : Jorl::SpanFillerTable)
        EXPECT_NE(filler, nullptr);
}

} // namespace
