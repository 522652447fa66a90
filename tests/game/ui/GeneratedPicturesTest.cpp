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

namespace {

using GameTest::StartFolder;
using GameTest::TestGameApp;
using Jorl::Platform::HeadlessBackend;

// Whether any pixel of the picture is not clear.
bool HasOpaquePixel(Jorl::Image* image)
{
    auto* memory = dynamic_cast<Jorl::MemoryImage*>(image);
    if (!memory)
        return false;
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
        for (const char* name : {"cursors", "border", "buttons", "white_rect.png"})
            mStart.LinkGeneratedData(name);
        mApp = std::make_unique<TestGameApp>(std::make_unique<HeadlessBackend>());
        mApp->Init(); // the controller loads the cursors
    }
    HeadlessBackend& Backend() { return static_cast<HeadlessBackend&>(mApp->GetBackend()); }

    StartFolder mStart;
    std::unique_ptr<TestGameApp> mApp;
};

TEST_F(GeneratedPicturesTest, EveryCursorTypeHasItsPicture)
{
    // One of them is a TGA, which the loader tries first.
    EXPECT_TRUE(std::filesystem::exists("data/cursors/gears.tga"));
    EXPECT_FALSE(std::filesystem::exists("data/cursors/gears.png"));
    mApp->EnableCustomCursors(true);
    for (int type = CURSOR_POINTER; type <= CURSOR_GEARS; ++type) {
        SCOPED_TRACE(type);
        SetCursorType(type);
        Jorl::Image* cursor = GetCurrentCursorImage();
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(cursor->GetWidth(), 32);
        EXPECT_EQ(cursor->GetHeight(), 32);
        EXPECT_TRUE(HasOpaquePixel(cursor));
    }
    for (const auto& box : Backend().MessageBoxTranscript())
        ADD_FAILURE() << Jorl::Platform::DescribeMessageBox(box);
}

TEST_F(GeneratedPicturesTest, TheFramePiecesTheWhiteSquareAndTheButtonSetsLoad)
{
    const struct {
        const char* path;
        int width, height;
    } pictures[] = {
        {"data/white_rect", 100, 100},     {"data/border/corner", 40, 40},    {"data/border/mg/corner", 26, 26},
        {"data/border/tile_h", 64, 40},    {"data/border/tile_v", 40, 64},    {"data/border/frame_bar", 40, 24},
        {"data/border/x_n", 32, 32},       {"data/border/x_a", 32, 32},       {"data/border/skip_back", 444, 15},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.path);
        std::unique_ptr<Jorl::Image> image(mApp->GetImage(p.path, true));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetWidth(), p.width);
        EXPECT_EQ(image->GetHeight(), p.height);
        EXPECT_TRUE(HasOpaquePixel(image.get()));
    }

    ImageButton skip;
    skip.LoadImages(L"data/border/skip");
    for (Jorl::Image* image : {skip.mNormalImage, skip.mHoveredImage, skip.mPressedImage, skip.mDisabledImage}) {
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetWidth(), 444);
        EXPECT_EQ(image->GetHeight(), 15);
    }
    ImageButton full;
    full.LoadImages(L"data/buttons/full");
    EXPECT_EQ(UiTest::PixelAt(dynamic_cast<Jorl::MemoryImage*>(full.mNormalImage), 3, 3), 0xFF112233u);
    EXPECT_EQ(UiTest::PixelAt(dynamic_cast<Jorl::MemoryImage*>(full.mHoveredImage), 3, 3), 0xFF445566u);
    EXPECT_EQ(UiTest::PixelAt(dynamic_cast<Jorl::MemoryImage*>(full.mPressedImage), 3, 3), 0xFF778899u);
    EXPECT_EQ(UiTest::PixelAt(dynamic_cast<Jorl::MemoryImage*>(full.mDisabledImage), 3, 3), 0xFFAABBCCu);
    ImageButton only;
    only.LoadImages(L"data/buttons/only");
    EXPECT_NE(only.mNormalImage, nullptr);
    EXPECT_EQ(only.mDisabledImage, nullptr);
    for (const auto& box : Backend().MessageBoxTranscript())
        ADD_FAILURE() << Jorl::Platform::DescribeMessageBox(box);
}

} // namespace
