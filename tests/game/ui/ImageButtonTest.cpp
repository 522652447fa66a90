// The image button: its rectangle, hovering, its four images and drawing.
#include "UiTestSupport.h"

#include "engine/platform/headless/HeadlessBackend.h"
#include "game/ui/ImageButton.h"
#include "tests/game/app/GameTestSupport.h"

#include <gtest/gtest.h>

namespace {

using GameTest::StartFolder;
using GameTest::TestGameApp;

std::unique_ptr<Jorl::Platform::HeadlessBackend> Headless()
{
    return std::make_unique<Jorl::Platform::HeadlessBackend>();
}

uint32_t ImagePixel(Jorl::Image* image)
{
    auto* memory = dynamic_cast<Jorl::MemoryImage*>(image);
    return memory ? UiTest::PixelAt(memory, 0, 0) : 0;
}

TEST(ImageButtonTest, BothEdgesAreInside)
{
    ImageButton button;
    button.mX = 10.5f;
    button.mY = 20;
    button.mWidth = 30;
    button.mHeight = 10;
    const struct {
        int x, y;
        bool inside;
    } cases[] = {
        {11, 20, true},  {40, 30, true},  {25, 25, true}, // top-left, bottom-right, middle
        {10, 25, false}, {41, 25, false}, {25, 19, false}, {25, 31, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(button.Contains(c.x, c.y), c.inside) << c.x << "," << c.y;
    EXPECT_EQ(button.GetRect(), Jorl::Rect(10, 20, 30, 10));
}

TEST(ImageButtonTest, HoveringMovesOnlyBetweenNormalAndHovered)
{
    const struct {
        int state;
        int x, y; // the pointer's move
        int after;
    } cases[] = {
        {ImageButton::STATE_NORMAL, 5, 5, ImageButton::STATE_HOVERED},
        {ImageButton::STATE_NORMAL, 50, 5, ImageButton::STATE_NORMAL},
        {ImageButton::STATE_HOVERED, 5, 5, ImageButton::STATE_HOVERED},
        {ImageButton::STATE_HOVERED, 50, 5, ImageButton::STATE_NORMAL},
        {ImageButton::STATE_PRESSED, 5, 5, ImageButton::STATE_PRESSED},
        {ImageButton::STATE_PRESSED, 50, 5, ImageButton::STATE_NORMAL},
        {ImageButton::STATE_SELECTED, 5, 5, ImageButton::STATE_SELECTED},
        {ImageButton::STATE_SELECTED, 50, 5, ImageButton::STATE_SELECTED},
        {ImageButton::STATE_DISABLED, 5, 5, ImageButton::STATE_DISABLED},
        {ImageButton::STATE_DISABLED, 50, 5, ImageButton::STATE_DISABLED},
        {ImageButton::STATE_HIDDEN, 5, 5, ImageButton::STATE_HIDDEN},
        {ImageButton::STATE_HIDDEN, 50, 5, ImageButton::STATE_HIDDEN},
    };
    for (const auto& c : cases) {
        ImageButton button;
        button.mWidth = button.mHeight = 20;
        button.mState = c.state;
        button.MouseMove(c.x, c.y);
        EXPECT_EQ(button.mState, c.after) << "from " << c.state << " at " << c.x;
    }
}

TEST(ImageButtonTest, MissingHoveredAndPressedImagesCopyTheNormalOne)
{
    StartFolder start;
    TestGameApp app(Headless());
    ASSERT_TRUE(UiTest::WriteSolidPng("data/buttons/full_n.png", 8, 6, 0xFF112233));
    ASSERT_TRUE(UiTest::WriteSolidPng("data/buttons/full_a.png", 8, 6, 0xFF445566));
    ASSERT_TRUE(UiTest::WriteSolidPng("data/buttons/full_p.png", 8, 6, 0xFF778899));
    ASSERT_TRUE(UiTest::WriteSolidPng("data/buttons/full_d.png", 8, 6, 0xFFAABBCC));
    ASSERT_TRUE(UiTest::WriteSolidPng("data/buttons/only_n.png", 8, 6, 0xFF112233));
    ASSERT_TRUE(UiTest::WriteSolidPng("data/buttons/no_normal_a.png", 8, 6, 0xFF445566));

    ImageButton full;
    full.LoadImages(L"data/buttons/full");
    EXPECT_EQ(ImagePixel(full.mNormalImage), 0xFF112233u);
    EXPECT_EQ(ImagePixel(full.mHoveredImage), 0xFF445566u);
    EXPECT_EQ(ImagePixel(full.mPressedImage), 0xFF778899u);
    EXPECT_EQ(ImagePixel(full.mDisabledImage), 0xFFAABBCCu);

    ImageButton only;
    only.LoadImages(L"data/buttons/only");
    ASSERT_NE(only.mHoveredImage, nullptr);
    ASSERT_NE(only.mPressedImage, nullptr);
    EXPECT_NE(only.mHoveredImage, only.mNormalImage) << "a copy of its own";
    EXPECT_NE(only.mPressedImage, only.mHoveredImage);
    EXPECT_EQ(only.mPressedImage->GetWidth(), 8);
    EXPECT_EQ(only.mPressedImage->GetHeight(), 6);
    EXPECT_EQ(only.mDisabledImage, nullptr) << "a missing disabled image is not replaced";

    ImageButton noNormal;
    noNormal.LoadImages(L"data/buttons/no_normal");
    EXPECT_EQ(noNormal.mNormalImage, nullptr);
    EXPECT_NE(noNormal.mHoveredImage, nullptr);
    EXPECT_EQ(noNormal.mPressedImage, nullptr) << "nothing is copied without a normal image";

    ImageButton none;
    none.LoadImages(L"data/buttons/nothing");
    EXPECT_EQ(none.mNormalImage, nullptr);
    EXPECT_EQ(none.mHoveredImage, nullptr);
    EXPECT_EQ(none.mPressedImage, nullptr);
    EXPECT_EQ(none.mDisabledImage, nullptr);
}

} // namespace
