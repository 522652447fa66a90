// Presenting frames (windowed copy, full-screen flip or copy, the aspect
// stretch) and the display's software cursor, read back from the headless
// presenter.
#include "DisplayFixture.h"

#include "engine/display/D3DInterface.h"
#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/util/DebugOutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

using namespace Jorl;
using namespace Jorl::Platform;
using DisplayTest::FillSurface;
using DisplayTest::FillSurfaceRect;
using DisplayTest::TestHost;

namespace {

class DDPresentTest : public DisplayTest::DisplayFixture {
protected:
    HeadlessPresenter::Frame Frame() { return backend.GetHeadlessPresenter().GetFrame(window); }
};

TEST_F(DDPresentTest, APartialRedrawCopiesOnlyItsRectangleToTheSamePlace)
{
    struct Case {
        EmulatedDepth depth;
        uint32_t before, after;       // words in the display's format
        uint32_t shownBefore, shownAfter;
    };
    const Case cases[] = {
        {EmulatedDepth::None, 0x112233, 0xFF0000, 0x112233, 0xFF0000},
        {EmulatedDepth::Rgb565, 0x001F, 0xF800, 0x0000F8, 0xF80000},
        {EmulatedDepth::Rgb555, 0x03E0, 0x7C00, 0x00F800, 0xF80000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        Use({c.depth});
        ASSERT_EQ(Start(true), DDInterface::RESULT_OK);
        FillSurface(*Display().mDrawSurface, c.before);
        ASSERT_TRUE(Display().Redraw(nullptr));
        FillSurface(*Display().mDrawSurface, c.after);
        const Rect area(100, 50, 20, 10);
        ASSERT_TRUE(Display().Redraw(&area));
        const HeadlessPresenter::Frame frame = Frame();
        ASSERT_EQ(frame.width, 1024);
        EXPECT_EQ(frame.lastArea, (WinRect{100, 50, 120, 60}));
        EXPECT_EQ(frame.At(100, 50), c.shownAfter);
        EXPECT_EQ(frame.At(119, 59), c.shownAfter);
        EXPECT_EQ(frame.At(99, 50), c.shownBefore);
        EXPECT_EQ(frame.At(120, 59), c.shownBefore);
        EXPECT_EQ(frame.At(100, 60), c.shownBefore);
    }
}

TEST_F(DDPresentTest, FullScreenFlipsOrCopiesAndNamesTheFailedStep)
{
    const uint32_t frame = 0x00C0FFEE, marker = 0x00ABCDEF;
    struct Case {
        const char* what;
        bool windowed, popupOpen, pageFlipping;
        DisplayOp failing;
        bool fail;
        bool result;
        const char* error;
        uint32_t back;  // the back buffer afterwards (it held the marker)
        uint32_t shown; // when presented
    };
    const Case cases[] = {
        // A flip leaves the old front buffer behind; a copy leaves the back buffer alone.
        {"flip", false, false, true, DisplayOp::Flip, false, true, "", 0, frame},
        {"copy under a popup", false, true, true, DisplayOp::Flip, false, true, "", marker, frame},
        {"copy without flipping", false, false, false, DisplayOp::Flip, false, true, "", marker, frame},
        {"failed copy", false, true, true, DisplayOp::Blt, true, false, "Redraw FullScreen Blt: DDERR_SURFACELOST",
         marker, 0},
        {"failed flip", false, false, true, DisplayOp::Flip, true, false, "Redraw FullScreen Flip: DDERR_SURFACELOST",
         frame, 0},
        // The copy into the back buffer is not checked; the flip still shows.
        {"failed back-buffer copy", false, false, true, DisplayOp::Blt, true, true, "", 0, marker},
        {"failed windowed copy", true, false, true, DisplayOp::Blt, true, false, "Redraw Windowed: DDERR_SURFACELOST",
         marker, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Use({});
        host->mPopupOpen = c.popupOpen;
        host->mPageFlipping = c.pageFlipping;
        ASSERT_EQ(Start(c.windowed), DDInterface::RESULT_OK);
        FillSurface(*Display().mDrawSurface, frame);
        // Windowed, a second surface exists only for drawing in video memory.
        ASSERT_EQ(Display().mSecondSurface == nullptr, c.windowed);
        if (!c.windowed)
            FillSurface(*Display().mSecondSurface, marker);
        if (c.fail)
            host->Driver().FailOperation(c.failing, DDERR_SURFACELOST);
        EXPECT_EQ(Display().Redraw(nullptr), c.result);
        EXPECT_EQ(Display().mErrorText, c.error);
        EXPECT_FALSE(Display().mPresenting);
        if (!c.windowed) {
            EXPECT_EQ(DisplayTest::SurfaceAt(*Display().mSecondSurface, 5, 5), c.back);
        }
        if (c.result) {
            EXPECT_EQ(Frame().At(5, 5), c.shown);
        }
    }
}

TEST_F(DDPresentTest, AnAspectCorrectedFrameIsStretchedBetweenBlackBars)
{
    backend.SetDesktopMode({1920, 1080, 32, 60});
    Display().m3DOn = true;
    // Every surface is made before the 3-D device, which is not built, fails.
    ASSERT_EQ(Start(false), DDInterface::RESULT_UNKNOWN);
    Display().m3DOn = false;
    Display().mInitialised = true;
    DDInterface& d = Display();
    FillSurfaceRect(*d.mDrawSurface, {0, 0, 512, 768}, 0xFF0000);
    FillSurfaceRect(*d.mDrawSurface, {512, 0, 1024, 768}, 0x0000FF);
    const Rect ignored(100, 50, 20, 10);
    ASSERT_TRUE(d.Redraw(&ignored));
    const HeadlessPresenter::Frame frame = Frame();
    ASSERT_EQ(frame.width, 1920);
    ASSERT_EQ(frame.height, 1080);
    EXPECT_EQ(frame.At(239, 540), 0u);
    EXPECT_EQ(frame.At(240, 540), 0xFF0000u);
    EXPECT_EQ(frame.At(959, 0), 0xFF0000u);
    EXPECT_EQ(frame.At(960, 1079), 0x0000FFu);
    EXPECT_EQ(frame.At(1679, 540), 0x0000FFu);
    EXPECT_EQ(frame.At(1680, 540), 0u);
}

TEST_F(DDPresentTest, RedrawDoesNothingBeforeAStartAndDrops3DAfterA3DError)
{
    EXPECT_FALSE(Display().Redraw(nullptr));
    ASSERT_EQ(Start(true), DDInterface::RESULT_OK);
    Display().m3DOn = true;
    D3DInterface::SetLastErrorText("DrawPrimitive (Rect): DDERR_SURFACELOST");
    const int presents = Frame().presentCount;
    EXPECT_FALSE(Display().Redraw(nullptr));
    EXPECT_FALSE(Display().m3DOn);
    EXPECT_FALSE(Display().mPresenting);
    EXPECT_EQ(Frame().presentCount, presents);
    D3DInterface::SetLastErrorText("");
}

class DDCursorTest : public DDPresentTest {
protected:
    std::unique_ptr<DDImage> picture;

    // A 4 x 4 white cursor whose top-left pixel is transparent.
    void SetUp() override
    {
        DDPresentTest::SetUp();
        ASSERT_EQ(Start(true), DDInterface::RESULT_OK);
        picture = std::make_unique<DDImage>(&Display());
        std::vector<uint32_t> pixels(16, 0xFFFFFFFF);
        pixels[0] = 0;
        picture->AssignPixels(pixels.data(), 4, 4, true);
        FillSurface(*Display().mDrawSurface, 0x404040);
    }
    void TearDown() override
    {
        if (host)
            Display().SetCursorImage(nullptr);
        picture.reset();
        DDPresentTest::TearDown();
    }
};

TEST_F(DDCursorTest, WithoutAPictureTheCursorOnlyRecordsThePosition)
{
    Display().MoveCursor(30, -40);
    EXPECT_EQ(Display().GetCursorX(), 30);
    EXPECT_EQ(Display().GetCursorY(), -40);
    EXPECT_FALSE(Display().mCursorDrawn);
    EXPECT_FALSE(Display().SetCursorImage(nullptr));
    EXPECT_TRUE(Display().SetCursorImage(picture.get()));
    EXPECT_FALSE(Display().SetCursorImage(picture.get()));

    // During a present the move is only recorded.
    Display().mPresenting = true;
    const int presents = Frame().presentCount;
    Display().MoveCursor(7, 8);
    EXPECT_EQ(Display().GetCursorX(), 7);
    EXPECT_FALSE(Display().mCursorDrawn);
    EXPECT_EQ(Frame().presentCount, presents);
    Display().mPresenting = false;
}

TEST_F(DDCursorTest, APresentShowsTheCursorAndKeepsTheDrawSurfaceClean)
{
    Display().SetCursorImage(picture.get());
    Display().MoveCursor(10, 20);
    ASSERT_TRUE(Display().Redraw(nullptr));
    EXPECT_TRUE(Display().mCursorDrawn);
    HeadlessPresenter::Frame frame = Frame();
    EXPECT_EQ(frame.At(10, 20), 0x404040u); // the transparent pixel
    EXPECT_EQ(frame.At(11, 20), 0xFFFFFFu);
    EXPECT_EQ(frame.At(13, 23), 0xFFFFFFu);
    EXPECT_EQ(frame.At(14, 23), 0x404040u);
    EXPECT_EQ(DisplayTest::SurfaceAt(*Display().mDrawSurface, 11, 20), 0x404040u);

    // The cursor thread moves it on the screen between frames.
    Display().MoveCursor(100, 200);
    frame = Frame();
    EXPECT_EQ(frame.At(11, 20), 0x404040u);
    EXPECT_EQ(frame.At(101, 200), 0xFFFFFFu);

    // Partly outside the window, the visible part is drawn.
    Display().MoveCursor(1022, -2);
    frame = Frame();
    EXPECT_EQ(frame.At(1023, 1), 0xFFFFFFu);
    EXPECT_EQ(frame.At(101, 200), 0x404040u);
    EXPECT_TRUE(Display().mCursorDrawn);
}

// Without a cursor picture the window is shown the draw surface itself and
// the primary is not written; once a picture is set the primary catches up
// before the cursor is drawn there, so no stale pixels ever show.
TEST_F(DDCursorTest, WithoutAPictureTheDrawSurfaceIsShownAndThePrimaryCatchesUpForOne)
{
    Surface& primary = *Display().mPrimarySurface;
    ASSERT_TRUE(Display().Redraw(nullptr));
    HeadlessPresenter::Frame frame = Frame();
    EXPECT_EQ(frame.At(0, 0), 0x404040u);
    EXPECT_EQ(frame.At(1023, 767), 0x404040u);
    EXPECT_EQ(DisplayTest::SurfaceAt(primary, 500, 400), 0u) << "no copy of the frame";

    // A partial present shows its rectangle.
    FillSurfaceRect(*Display().mDrawSurface, WinRect{300, 300, 340, 320}, 0x808080);
    const Rect part(300, 300, 40, 20);
    ASSERT_TRUE(Display().Redraw(&part));
    frame = Frame();
    EXPECT_EQ(frame.lastArea, (WinRect{300, 300, 340, 320}));
    EXPECT_EQ(frame.At(300, 300), 0x808080u);
    EXPECT_EQ(frame.At(299, 300), 0x404040u);

    // A move before the next present only records the position.
    Display().SetCursorImage(picture.get());
    const int presents = frame.presentCount;
    Display().MoveCursor(10, 20);
    EXPECT_EQ(Frame().presentCount, presents);
    EXPECT_EQ(Frame().At(11, 20), 0x404040u);

    // Even a partial present brings the whole primary up to date first.
    const Rect corner(0, 0, 50, 50);
    ASSERT_TRUE(Display().Redraw(&corner));
    frame = Frame();
    EXPECT_EQ(frame.At(11, 20), 0xFFFFFFu);
    EXPECT_EQ(frame.At(320, 310), 0x808080u);
    EXPECT_EQ(DisplayTest::SurfaceAt(primary, 500, 400), 0x404040u);
    EXPECT_EQ(DisplayTest::SurfaceAt(primary, 320, 310), 0x808080u);

    // Between frames the cursor moves on the primary: each place it leaves
    // gets the frame back.
    Display().MoveCursor(100, 200);
    Display().MoveCursor(500, 400);
    frame = Frame();
    EXPECT_EQ(frame.At(11, 20), 0x404040u);
    EXPECT_EQ(frame.At(101, 200), 0x404040u);
    EXPECT_EQ(frame.At(501, 400), 0xFFFFFFu);
}

TEST_F(DDCursorTest, TheCursorThreadMovesWhileTheMainThreadPresents)
{
    Display().SetCursorImage(picture.get());
    std::atomic<bool> stop{false};
    std::thread cursor([&] {
        for (int i = 0; !stop; ++i)
            Display().MoveCursor(i % 1100 - 20, (i * 7) % 800 - 20);
    });
    for (int frame = 0; frame < 15; ++frame)
        ASSERT_TRUE(Display().Redraw(nullptr));
    stop = true;
    cursor.join();
    // Whatever the interleaving, the draw surface itself never keeps the cursor.
    for (uint32_t word : DisplayTest::ReadSurface(*Display().mDrawSurface))
        ASSERT_EQ(word, 0x404040u);
}

// Frames drawn in parts are copied and shown only there, windowed and
// through the full-screen flip (whose back buffer holds the frame before
// last), with the cursor moving between frames and at the presents: after
// every present the window shows what a whole present would, the frame
// with the cursor over it.
TEST_F(DDPresentTest, FramesShownInPartsLeaveTheWindowAsAWholePresentWould)
{
    for (const bool windowed : {true, false}) {
        SCOPED_TRACE(windowed ? "windowed" : "full screen");
        Use({});
        ASSERT_EQ(Start(windowed), DDInterface::RESULT_OK);
        DDImage cursor(&Display());
        std::vector<uint32_t> pixels(16, 0xFFFFFFFF);
        pixels[0] = 0; // transparent
        cursor.AssignPixels(pixels.data(), 4, 4, true);
        Display().SetCursorImage(&cursor);
        Surface& draw = *Display().mDrawSurface;
        FillSurface(draw, 0x404040);
        Display().MoveCursor(10, 20);
        ASSERT_TRUE(Display().Redraw(nullptr));
        std::mt19937 random(windowed ? 11 : 12);
        auto expectShown = [&](int frame) {
            std::vector<uint32_t> expected = DisplayTest::ReadSurface(draw);
            for (uint32_t& word : expected)
                word &= 0xFFFFFF;
            const int cx = Display().GetCursorX(), cy = Display().GetCursorY();
            for (int y = std::max(cy, 0); y < std::min(cy + 4, 768); ++y)
                for (int x = std::max(cx, 0); x < std::min(cx + 4, 1024); ++x)
                    if (x != cx || y != cy)
                        expected[size_t(y) * 1024 + size_t(x)] = 0xFFFFFF;
            const HeadlessPresenter::Frame shown = Frame();
            ASSERT_EQ(shown.pixels.size(), expected.size());
            for (size_t i = 0; i < expected.size(); ++i)
                ASSERT_EQ(shown.pixels[i], expected[i]) << "frame " << frame << " at " << i % 1024 << "," << i / 1024;
        };
        for (int frame = 0; frame < 24; ++frame) {
            // A few parts of the frame change; their bounds is the rectangle.
            std::vector<Rect> parts;
            Rect bounds;
            for (int k = 0, n = 1 + int(random() % 4); k < n; ++k) {
                const int w = 1 + int(random() % 300), h = 1 + int(random() % 200);
                const Rect part(int(random() % uint32_t(1024 - w)), int(random() % uint32_t(768 - h)), w, h);
                parts.push_back(part);
                if (k == 0) {
                    bounds = part;
                } else {
                    const int right = std::max(bounds.mX + bounds.mWidth, part.mX + w);
                    const int bottom = std::max(bounds.mY + bounds.mHeight, part.mY + h);
                    bounds.mX = std::min(bounds.mX, part.mX);
                    bounds.mY = std::min(bounds.mY, part.mY);
                    bounds.mWidth = right - bounds.mX;
                    bounds.mHeight = bottom - bounds.mY;
                }
                FillSurfaceRect(draw, WinRect{part.mX, part.mY, part.mX + w, part.mY + h},
                                uint32_t(random()) & 0xFFFFFF);
            }
            // The cursor moves on the screen between frames, or only at the present.
            if (random() % 2)
                Display().MoveCursor(int(random() % 1040) - 8, int(random() % 780) - 6);
            else
                Display().StoreCursorPosition(int(random() % 1040) - 8, int(random() % 780) - 6);
            // Now and then the rectangle alone, without its parts.
            if (frame % 5 == 4)
                ASSERT_TRUE(Display().Redraw(&bounds));
            else
                ASSERT_TRUE(Display().Redraw(&bounds, parts));
            expectShown(frame);
            if (::testing::Test::HasFatalFailure())
                return;
        }
        Display().SetCursorImage(nullptr);
    }
}

} // namespace
