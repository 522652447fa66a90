// The pictures the build generates for the cursors, the frame pieces and
// the test button sets load by the names the game's code asks for.
#include "UiTestSupport.h"

#include "engine/display/DDImage.h"
#include "engine/image/MemoryImage.h"
#include "engine/platform/headless/HeadlessBackend.h"
#include "game/ui/Cursors.h"
#include "game/ui/ImageButton.h"
#include "tests/game/program/GameTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <utility>

namespace {

using GameTest::StartFolder;
using GameTest::TestGameApp;
using Jorl::Platform::HeadlessBackend;

// Whether any pixel of the picture is not clear.
bool HasOpaquePixel(Jorl::Image* image)
{
    // Only a MemoryImage gives access to its pixels here, so any other kind of image counts as
    // having no opaque pixel and the check fails instead of crashing.
    auto* memory = dynamic_cast<Jorl::MemoryImage*>(image);
    if (!memory)
        return false;
    // Rows are scanned top to bottom and the scan stops at the first opaque pixel; a picture with
    // no rows or columns falls through to false.
    for (int y = 0; y < memory->mHeight; ++y)
        for (int x = 0; x < memory->mWidth; ++x)
            if (IsPixelOpaque(memory, x, y))
                return true;
    return false;
}

class GeneratedPicturesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only these four generated entries, three folders and one file, are linked into the start
        // folder, so anything else the tests load by name would be absent.
        for (const char* name : {"cursors", "border", "buttons", "white_rect.png"})
            mStart.LinkGeneratedData(name);
        // The headless backend records message boxes instead of showing them, and the tests read
        // that record back through Backend().
        mApp = std::make_unique<TestGameApp>(std::make_unique<HeadlessBackend>());
        mApp->Init(); // the controller loads the cursors
    }
    // The static_cast relies on SetUp having given the app a HeadlessBackend; GetBackend hands
    // back the base type.
    HeadlessBackend& Backend() { return static_cast<HeadlessBackend&>(mApp->GetBackend()); }

    StartFolder mStart;
    std::unique_ptr<TestGameApp> mApp;
};

TEST_F(GeneratedPicturesTest, EveryCursorTypeHasItsPicture)
{
    // One of them is a TGA, which the loader tries first.
    EXPECT_TRUE(std::filesystem::exists("data/cursors/gears.tga"));
    // The gears cursor exists only as a TGA, with no PNG beside it, so the TGA route of the loader
    // is the one that must serve it.
    EXPECT_FALSE(std::filesystem::exists("data/cursors/gears.png"));
    mApp->EnableCustomCursors(true);
    // The loop covers every value from CURSOR_POINTER to CURSOR_GEARS inclusive, so it relies on
    // those two being the ends of one unbroken range.
    for (int type = CURSOR_POINTER; type <= CURSOR_GEARS; ++type) {
        SCOPED_TRACE(type);
        SetCursorType(type);
        Jorl::Image* cursor = GetCurrentCursorImage();
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(cursor->GetWidth(), 32);
        EXPECT_EQ(cursor->GetHeight(), 32);
        EXPECT_TRUE(HasOpaquePixel(cursor));
    }
    // Any message box recorded while loading, such as a report of a missing picture, becomes a
    // test failure carrying its text.
    for (const auto& box : Backend().MessageBoxTranscript())
        ADD_FAILURE() << Jorl::Platform::DescribeMessageBox(box);
}

TEST_F(GeneratedPicturesTest, TheFramePiecesTheWhiteSquareAndTheButtonSetsLoad)
{
    // Each path is given without an extension, as the game's code asks for it, together with the
    // size the generated picture must have.
    const struct {
        const char* path;
        int width, height;
    } pictures[] = {
        {"data/white_rect", 100, 100},     {"data/border/corner", 30, 17},    {"data/border/mg/corner", 26, 26},
        {"data/border/tile_h", 64, 15},    {"data/border/tile_v", 30, 64},    {"data/border/frame_bar", 40, 24},
        {"data/border/x_n", 32, 32},       {"data/border/x_a", 32, 32},       {"data/border/skip_back", 444, 15},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.path);
        // The unique_ptr owns what GetImage returns, so each picture is freed at the end of its
        // own iteration.
        std::unique_ptr<Jorl::Image> image(mApp->GetImage(p.path, true));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetWidth(), p.width);
        EXPECT_EQ(image->GetHeight(), p.height);
        EXPECT_TRUE(HasOpaquePixel(image.get()));
    }

    ImageButton skip;
    skip.LoadImages(L"data/border/skip");
    // All four looks of the skip button must load, and each must match the 444 x 15 strip checked
    // above.
    for (Jorl::Image* image : {skip.mNormalImage, skip.mHoveredImage, skip.mPressedImage, skip.mDisabledImage}) {
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetWidth(), 444);
        EXPECT_EQ(image->GetHeight(), 15);
    }
    ImageButton full;
    full.LoadImages(L"data/buttons/full");
    // Each look of the full set has its own colour at pixel 3,3, so a look loaded from the wrong
    // file, or one picture reused for two looks, shows up here.
    EXPECT_EQ(UiTest::PixelAt(dynamic_cast<Jorl::MemoryImage*>(full.mNormalImage), 3, 3), 0xFF112233u);
    EXPECT_EQ(UiTest::PixelAt(dynamic_cast<Jorl::MemoryImage*>(full.mHoveredImage), 3, 3), 0xFF445566u);
    EXPECT_EQ(UiTest::PixelAt(dynamic_cast<Jorl::MemoryImage*>(full.mPressedImage), 3, 3), 0xFF778899u);
    EXPECT_EQ(UiTest::PixelAt(dynamic_cast<Jorl::MemoryImage*>(full.mDisabledImage), 3, 3), 0xFFAABBCCu);
    // A set that has only a normal picture still loads it and leaves the disabled look null rather
    // than failing.
    ImageButton only;
    only.LoadImages(L"data/buttons/only");
    EXPECT_NE(only.mNormalImage, nullptr);
    EXPECT_EQ(only.mDisabledImage, nullptr);
    for (const auto& box : Backend().MessageBoxTranscript())
        ADD_FAILURE() << Jorl::Platform::DescribeMessageBox(box);
}

// The close control reads as one: a light cross over a red disc in a dark
// ring, in both its looks.
TEST_F(GeneratedPicturesTest, TheCloseControlIsACrossInARing)
{
    for (const char* path : {"data/border/x_n", "data/border/x_a"}) {
        SCOPED_TRACE(path);
        std::unique_ptr<Jorl::Image> image(mApp->GetImage(path, true));
        auto* cross = dynamic_cast<Jorl::MemoryImage*>(image.get());
        ASSERT_NE(cross, nullptr);
        auto light = [&](int x, int y) {
            const uint32_t p = UiTest::PixelAt(cross, x, y);
            return (p >> 24) == 0xFF && ((p >> 16) & 0xFF) > 0xD0 && ((p >> 8) & 0xFF) > 0xC0 && (p & 0xFF) > 0xB0;
        };
        auto red = [&](int x, int y) {
            const uint32_t p = UiTest::PixelAt(cross, x, y);
            return (p >> 24) == 0xFF && ((p >> 16) & 0xFF) > 2 * ((p >> 8) & 0xFF);
        };
        auto dark = [&](int x, int y) {
            const uint32_t p = UiTest::PixelAt(cross, x, y);
            return (p >> 24) == 0xFF && ((p >> 16) & 0xFF) < 0x50;
        };
        // The cross's middle and its four arms on the diagonals.
        for (const auto& [x, y] : {std::pair{16, 16}, {11, 11}, {20, 20}, {20, 11}, {11, 20}})
            EXPECT_TRUE(light(x, y)) << x << "," << y;
        // The disc between the arms, the ring at its edge, clear outside.
        for (const auto& [x, y] : {std::pair{16, 7}, {16, 25}, {7, 16}, {25, 16}})
            EXPECT_TRUE(red(x, y)) << x << "," << y;
        for (const auto& [x, y] : {std::pair{16, 0}, {0, 16}, {31, 16}, {16, 31}})
            EXPECT_TRUE(dark(x, y)) << x << "," << y;
        EXPECT_EQ(UiTest::PixelAt(cross, 1, 1) >> 24, 0u);
    }
}

} // namespace
