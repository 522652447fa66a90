// Starting the display device: result codes, error texts, sizes and the
// full-screen aspect correction, pixel-format facts, refresh rate and
// restarts.
#include "DisplayFixture.h"

#include "engine/display/D3DInterface.h"
#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/util/DebugOutput.h"

#include <gtest/gtest.h>

using namespace Jorl;
using namespace Jorl::Platform;
using DisplayTest::TestHost;

namespace {

using DDInterfaceTest = DisplayTest::DisplayFixture;

TEST_F(DDInterfaceTest, WindowedStartBuildsTheScreenOverTheDrawSurface)
{
    backend.SetDesktopMode({1920, 1080, 32, 60});
    ASSERT_EQ(Start(true), DDInterface::RESULT_OK);
    DDInterface& d = Display();
    EXPECT_TRUE(d.mInitialised);
    EXPECT_EQ(d.mPrimarySurface->Bounds(), (WinRect{0, 0, 1024, 768}));
    EXPECT_EQ(d.mDrawSurface->Bounds(), (WinRect{0, 0, 1024, 768}));
    EXPECT_EQ(d.mDrawAspect, Ratio(4, 3));
    EXPECT_EQ(d.mDesktopAspect, Ratio(16, 9));
    EXPECT_EQ(d.mPresentationRect, Rect(0, 0, 1024, 768));
    ASSERT_NE(d.GetScreenImage(), nullptr);
    EXPECT_EQ(d.GetScreenImage()->mSurface, d.mDrawSurface);
    EXPECT_TRUE(d.GetScreenImage()->mAdopted);
    EXPECT_EQ(d.GetScreenImage()->mWidth, 1024);
    EXPECT_FALSE(d.GetScreenImage()->mHasTransparency);
    ASSERT_NE(d.mOldCursorAreaImage, nullptr);
    EXPECT_EQ(d.mOldCursorAreaSurface->Bounds(), (WinRect{0, 0, 450, 128}));
    EXPECT_EQ(d.mNewCursorAreaImage->mSurface, d.mNewCursorAreaSurface);
    // Screen image and the two cursor-area images.
    EXPECT_EQ(d.mImageSet.size(), 3u);
    // Each log line pads the height to four places and each part of the ratio to two, so 768
    // becomes " 768" and 4:3 becomes "[ 4: 3]". Only the first check streams debugText, so a
    // failure there prints the whole log.
    EXPECT_NE(debugText.find("Application requests 1024 x  768 [ 4: 3]\n"), std::string::npos) << debugText;
    EXPECT_NE(debugText.find("Window is            1024 x  768 [ 4: 3]\n"), std::string::npos);
    EXPECT_NE(debugText.find("Draw buffer is       1024 x  768 [ 4: 3]\n"), std::string::npos);
}

// Each row arms one driver call to fail and checks the code Start returns, the error text, and
// that the display stays stopped. By ResultName's table, codes 1 to 5 are FAIL, DD_CREATE_FAIL,
// SURFACE_FAIL, EXCLUSIVE_FAIL and DISPCHANGE_FAIL.
TEST_F(DDInterfaceTest, EachFailingStepGivesItsResultAndErrorText)
{
    struct Case {
        bool windowed;
        DisplayOp op;
        int skip;
        int result;
        const char* error;
    };
    // The skip value counts how many earlier calls of the same operation succeed. Windowed,
    // CreateSurface with skip 0, 1, 2 and 3 fails in turn at the primary, the draw surface and the
    // two cursor areas. A failed clipper gives the general code 1, not the surface code.
    const Case cases[] = {
        {true, DisplayOp::Create, 0, 2, "DirectDrawCreateEx: DDERR_NODIRECTDRAWHW"},
        {true, DisplayOp::CreateSurface, 0, 3, "CreateSurface Windowed Primary: DDERR_NODIRECTDRAWHW"},
        {true, DisplayOp::CreateSurface, 1, 3, "CreateSurface Windowed DrawSurface: DDERR_NODIRECTDRAWHW"},
        {true, DisplayOp::CreateClipper, 0, 1, "CreateClipper Windowed: DDERR_NODIRECTDRAWHW"},
        {true, DisplayOp::CreateSurface, 2, 3, "CreateSurface OldCursorArea: DDERR_NODIRECTDRAWHW"},
        {true, DisplayOp::CreateSurface, 3, 3, "CreateSurface NewCursorArea: DDERR_NODIRECTDRAWHW"},
        {false, DisplayOp::SetCooperativeLevel, 0, 4, "SetCooperativeLevel FullScreen: DDERR_NODIRECTDRAWHW"},
        {false, DisplayOp::SetDisplayMode, 0, 5, "SetDisplayMode FullScreen: DDERR_NODIRECTDRAWHW"},
        {false, DisplayOp::CreateSurface, 0, 3, "CreateSurface FullScreen Primary: DDERR_NODIRECTDRAWHW"},
        {false, DisplayOp::GetAttachedSurface, 0, 3, "GetAttachedSurface: DDERR_NODIRECTDRAWHW"},
        {false, DisplayOp::CreateSurface, 1, 3, "CreateSurface FullScreen DrawSurface: DDERR_NODIRECTDRAWHW"},
        {false, DisplayOp::CreateClipper, 0, 1, "CreateClipper FullScreen: DDERR_NODIRECTDRAWHW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // Use runs again for every case, so each case's armed failure applies only to its own
        // start.
        Use({});
        host->Driver().FailOperation(c.op, DDERR_NODIRECTDRAWHW, c.skip);
        EXPECT_EQ(Start(c.windowed), c.result);
        EXPECT_EQ(Display().mErrorText, c.error);
        EXPECT_FALSE(Display().mInitialised);
        // After any failed step, Redraw must refuse to present.
        EXPECT_FALSE(Display().Redraw(nullptr));
    }
}

TEST_F(DDInterfaceTest, DepthsThatCannotBeDrawnOnAreRefused)
{
    // A 24-bit desktop refuses the windowed primary without touching the
    // error text; a 24-bit full-screen mode is refused by the mode change.
    backend.SetDesktopMode({1920, 1080, 24, 60});
    // Seeding the text first shows that the windowed depth refusal leaves mErrorText alone, unlike
    // the driver failures below.
    Display().mErrorText = "earlier";
    EXPECT_EQ(Start(true), DDInterface::RESULT_INVALID_COLORDEPTH);
    EXPECT_EQ(Display().mErrorText, "earlier");
    EXPECT_EQ(Display().mPrimarySurface, nullptr);

    // Only the full-screen mode is set to 24 bits here. The driver refuses that mode, and the
    // refusal maps to code 5 with DDERR_INVALIDMODE.
    host->mFullScreenBitDepth = 24;
    EXPECT_EQ(Start(false), DDInterface::RESULT_DISPCHANGE_FAIL);
    EXPECT_EQ(Display().mErrorText, "SetDisplayMode FullScreen: DDERR_INVALIDMODE");

    // The emulated 16-bit display works over any desktop.
    Use({EmulatedDepth::Rgb565});
    EXPECT_EQ(Start(true), DDInterface::RESULT_OK);
    EXPECT_EQ(Display().mBitsPerPixel, 16u);
}

TEST_F(DDInterfaceTest, AFailed3DStartReportsItsTextAndLeavesTheDisplayStopped)
{
    // With 3D requested, the start fails at the Direct3D query and returns code 7. ResultName
    // names code 7 RESULT_UNKNOWN.
    Display().m3DOn = true;
    EXPECT_EQ(Start(true), DDInterface::RESULT_UNKNOWN);
    EXPECT_EQ(Display().mErrorText, "3D init error: QueryInterface IID_IDirect3D7: DDERR_NO3D");
    EXPECT_FALSE(Display().mInitialised);
    // The application's fallback: software drawing.
    Display().m3DOn = false;
    // The same display object starts normally afterwards, so the failed 3D start leaves nothing
    // that blocks a restart.
    EXPECT_EQ(Start(true), DDInterface::RESULT_OK);
}

// Worked case: a 1920 x 1080 desktop is wider than 4:3, so the mode takes the desktop size. The
// 1024 x 768 frame is then presented 1080 high and 1080 * 4 / 3 = 1440 wide, centred at (1920 -
// 1440) / 2 = 240. Narrower or equal desktops, zero sizes and starts without 3D keep 1024 x 768
// with no offset.
TEST_F(DDInterfaceTest, FullScreenIsWidenedToTheDesktopAspectOnlyWith3D)
{
    struct Case {
        int desktopWidth, desktopHeight;
        bool threeD;
        int displayWidth, displayHeight;
        Rect presentation;
        bool corrected;
    };
    const Case cases[] = {
        {1920, 1080, true, 1920, 1080, Rect(240, 0, 1440, 1080), true},
        {1920, 1080, false, 1024, 768, Rect(0, 0, 1024, 768), false},
        {1280, 1024, true, 1024, 768, Rect(0, 0, 1024, 768), false}, // 5:4 is narrower than 4:3
        {1600, 1200, true, 1024, 768, Rect(0, 0, 1024, 768), false}, // the same aspect
        {0, 0, true, 1024, 768, Rect(0, 0, 1024, 768), false},       // a desktop of unknown size
    };
    for (const Case& c : cases) {
        // The trace shows only the desktop width, and the first two rows share 1920; the threeD
        // flag tells them apart.
        SCOPED_TRACE(c.desktopWidth);
        Use({});
        backend.SetDesktopMode({c.desktopWidth, c.desktopHeight, 32, 60});
        Display().m3DOn = c.threeD;
        // The 3-D device is not built, so a 3-D start ends with code 7 once
        // every surface is made.
        const int result = Start(false);
        EXPECT_EQ(result, c.threeD ? DDInterface::RESULT_UNKNOWN : DDInterface::RESULT_OK);
        EXPECT_EQ(Display().mAspectCorrected, c.corrected);
        EXPECT_EQ(Display().mDisplayWidth, c.displayWidth);
        EXPECT_EQ(Display().mDisplayHeight, c.displayHeight);
        EXPECT_EQ(Display().mPresentationRect, c.presentation);
        ASSERT_NE(Display().mPrimarySurface, nullptr);
        EXPECT_EQ(Display().mPrimarySurface->Bounds(), (WinRect{0, 0, c.displayWidth, c.displayHeight}));
        // The flip's back buffer must match the primary's size in every case.
        EXPECT_EQ(Display().mSecondSurface->Bounds(), Display().mPrimarySurface->Bounds());
    }
}

TEST_F(DDInterfaceTest, ClearSurfaceZeroesEveryRowOfAnyDepth)
{
    for (DisplayOptions options : {DisplayOptions{}, DisplayOptions{EmulatedDepth::Rgb555}}) {
        Use(options);
        ASSERT_EQ(Start(true), DDInterface::RESULT_OK);
        Surface& s = *Display().mDrawSurface;
        // Any nonzero fill works, so a word left uncleared shows up in both the 32-bit and the
        // 16-bit format.
        DisplayTest::FillSurface(s, 0x7FFF);
        // The display's depth field plays no part: the surface's own is used.
        Display().mBitsPerPixel = 0;
        Display().ClearSurface(&s);
        for (uint32_t word : DisplayTest::ReadSurface(s))
            ASSERT_EQ(word, 0u);
        // A null surface must be ignored without crashing.
        Display().ClearSurface(nullptr);
    }
}

// A clamp table has one entry for every sum of two channel values. An 8-bit channel has 2 * 255 +
// 1 = 511 entries, a 5-bit one 63 and a 6-bit one 127.
TEST_F(DDInterfaceTest, PixelFormatFactsAndClampTablesFollowThePrimary)
{
    struct Case {
        EmulatedDepth depth;
        uint32_t bits, red, green, blue;
        uint32_t shifts[3], widths[3];
        size_t tableSizes[3];
    };
    const Case cases[] = {
        {EmulatedDepth::None, 32, 0xFF0000, 0xFF00, 0xFF, {16, 8, 0}, {8, 8, 8}, {511, 511, 511}},
        {EmulatedDepth::Rgb565, 16, 0xF800, 0x07E0, 0x001F, {11, 5, 0}, {5, 6, 5}, {63, 127, 63}},
        {EmulatedDepth::Rgb555, 16, 0x7C00, 0x03E0, 0x001F, {10, 5, 0}, {5, 5, 5}, {63, 63, 63}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        Use({c.depth});
        // Clearing the flag first proves that Start sets it again for each format.
        gDisplayRGBOrdered = false;
        ASSERT_EQ(Start(true), DDInterface::RESULT_OK);
        const DDInterface& d = Display();
        EXPECT_EQ(d.mBitsPerPixel, c.bits);
        EXPECT_EQ(d.mRedMask, c.red);
        EXPECT_EQ(d.mGreenMask, c.green);
        EXPECT_EQ(d.mBlueMask, c.blue);
        EXPECT_EQ((std::vector<uint32_t>{d.mRedShift, d.mGreenShift, d.mBlueShift}),
                  (std::vector<uint32_t>(c.shifts, c.shifts + 3)));
        EXPECT_EQ((std::vector<uint32_t>{d.mRedBits, d.mGreenBits, d.mBlueBits}),
                  (std::vector<uint32_t>(c.widths, c.widths + 3)));
        EXPECT_EQ(d.mRedClampTable.size(), c.tableSizes[0]);
        EXPECT_EQ(d.mGreenClampTable.size(), c.tableSizes[1]);
        EXPECT_EQ(d.mBlueClampTable.size(), c.tableSizes[2]);
        EXPECT_TRUE(gDisplayRGBOrdered);
    }
    // A sum of two channel values saturates at the channel's largest value.
    const DDInterface& d = Display();
    EXPECT_EQ(d.mGreenClampTable[0], 0);
    EXPECT_EQ(d.mGreenClampTable[30], 30);
    EXPECT_EQ(d.mGreenClampTable[31], 31);
    EXPECT_EQ(d.mGreenClampTable[62], 31);
}

// Rates from 60 to 100 are kept. A reported 0 or 59 becomes 60, 120 becomes 100, and a failed
// frequency query also gives 60. The milliseconds are 1000 / rate, truncated: 16, 13 and 10. Every
// replaced rate counts vsync as broken.
TEST_F(DDInterfaceTest, RefreshRateOutsideSixtyToAHundredIsReplacedAndStopsRefreshPacing)
{
    struct Case {
        int reported;
        bool fails;
        uint32_t rate, milliseconds;
        bool vsyncBroken;
    };
    const Case cases[] = {
        {0, false, 60, 16, true}, {75, true, 60, 16, true},  {120, false, 100, 10, true},
        {75, false, 75, 13, false}, {60, false, 60, 16, false}, {100, false, 100, 10, false},
        {59, false, 60, 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reported);
        Use({});
        backend.SetDesktopMode({1920, 1080, 32, c.reported});
        if (c.fails)
            host->Driver().FailOperation(DisplayOp::GetMonitorFrequency, DDERR_UNSUPPORTED);
        ASSERT_EQ(Start(true), DDInterface::RESULT_OK);
        EXPECT_EQ(Display().mRefreshRate, c.rate);
        EXPECT_EQ(Display().mMillisecondsPerRefresh, c.milliseconds);
        // Only whether the count is above zero is checked, not how many times it was raised.
        EXPECT_EQ(host->mVSyncBrokenCount > 0, c.vsyncBroken);
    }
}

// Names are indexed by code from 0 to 6. The code 7 and negative codes both fall back to
// RESULT_UNKNOWN.
TEST_F(DDInterfaceTest, ResultNamesAndCheckResult)
{
    const char* names[] = {"RESULT_OK",           "RESULT_FAIL",           "RESULT_DD_CREATE_FAIL",
                           "RESULT_SURFACE_FAIL", "RESULT_EXCLUSIVE_FAIL", "RESULT_DISPCHANGE_FAIL",
                           "RESULT_INVALID_COLORDEPTH"};
    for (int code = 0; code < 7; ++code)
        EXPECT_EQ(DDInterface::ResultName(code), names[code]);
    EXPECT_EQ(DDInterface::ResultName(7), "RESULT_UNKNOWN");
    EXPECT_EQ(DDInterface::ResultName(-1), "RESULT_UNKNOWN");

    // CheckResult returns true only on failure and then writes "step: name". DD_OK leaves the text
    // untouched.
    EXPECT_FALSE(Display().CheckResult(DD_OK, "Anything"));
    EXPECT_EQ(Display().mErrorText, "");
    EXPECT_TRUE(Display().CheckResult(DDERR_OUTOFVIDEOMEMORY, "CreateSurface Windowed Primary"));
    EXPECT_EQ(Display().mErrorText, "CreateSurface Windowed Primary: DDERR_OUTOFVIDEOMEMORY");
    // A code without a known name is written as eight uppercase hex digits with no prefix.
    EXPECT_TRUE(Display().CheckResult(0x80001234u, "Op"));
    EXPECT_EQ(Display().mErrorText, "Op: 80001234");
}

TEST_F(DDInterfaceTest, ARestartReleasesEverythingOfTheFirstStart)
{
    const WindowHandle window = host->MakeWindow(true);
    ASSERT_EQ(Display().Init(window, true), DDInterface::RESULT_OK);
    // Weak pointers watch the old surfaces without keeping them alive, so expired() proves the
    // restart released them.
    std::weak_ptr<Surface> primary = Display().mPrimarySurface, draw = Display().mDrawSurface,
                           cursor = Display().mOldCursorAreaSurface;
    // This image joins mImageSet on construction, making four with the screen image and the two
    // cursor-area images.
    DDImage own(&Display());
    ASSERT_EQ(Display().mImageSet.size(), 4u);

    ASSERT_EQ(Display().Init(window, true), DDInterface::RESULT_OK);
    EXPECT_TRUE(primary.expired());
    EXPECT_TRUE(draw.expired());
    EXPECT_TRUE(cursor.expired());
    // The new screen and cursor images replaced the old ones; other images stay.
    EXPECT_EQ(Display().mImageSet.size(), 4u);
    EXPECT_TRUE(Display().mImageSet.count(&own));

    // After Cleanup only the outside image is left in the set, and both the surfaces and the
    // DirectDraw object are gone.
    Display().Cleanup();
    EXPECT_EQ(Display().mPrimarySurface, nullptr);
    EXPECT_EQ(Display().mDirectDraw, nullptr);
    EXPECT_EQ(Display().GetScreenImage(), nullptr);
    EXPECT_EQ(Display().mImageSet.size(), 1u);
}

TEST_F(DDInterfaceTest, DrawingInVideoMemoryPutsTheScreenImageOverTheSecondSurface)
{
    // Before a start there is no screen image to move, so only mDrawInVideoMemory can change here.
    Display().SetDrawInVideoMemory(true); // before a start: only the wish is kept
    EXPECT_EQ(Display().GetScreenImage(), nullptr);
    ASSERT_EQ(Start(true), DDInterface::RESULT_OK);
    DDImage* screen = Display().GetScreenImage();
    ASSERT_NE(Display().mSecondSurface, nullptr);
    EXPECT_EQ(screen->mSurface, Display().mSecondSurface);
    EXPECT_TRUE(screen->mSurfaceOnly);
    EXPECT_TRUE(screen->mWantVideoMemory);
    // A surface-only image has no pixel memory the CPU can reach.
    EXPECT_EQ(screen->GetPixels(), nullptr);

    // A second surface that cannot be made clears the wish.
    Display().mSecondSurface.reset();
    host->Driver().FailOperation(DisplayOp::CreateSurface, DDERR_OUTOFVIDEOMEMORY);
    Display().SetDrawInVideoMemory(true);
    EXPECT_FALSE(Display().mDrawInVideoMemory);
    EXPECT_EQ(Display().GetScreenImage()->mSurface, Display().mDrawSurface);
    EXPECT_FALSE(Display().GetScreenImage()->mSurfaceOnly);
}

// An image keeps a pointer to its display, and the display's destruction must null it. Without a
// display, BuildSurface then fails instead of touching freed memory.
TEST_F(DDInterfaceTest, ImagesOutlivingTheirDisplayForgetIt)
{
    auto other = std::make_unique<DDInterface>(host.get());
    DDImage image(other.get());
    ASSERT_EQ(other->Init(host->MakeWindow(true), true), DDInterface::RESULT_OK);
    other.reset();
    EXPECT_EQ(image.mDisplay, nullptr);
    EXPECT_FALSE(image.BuildSurface());
}

} // namespace
