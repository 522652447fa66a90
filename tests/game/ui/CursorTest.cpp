// The game's cursor picture, drawn over the widgets centred on the pointer.
#include "game/ui/Cursors.h"

#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using Jorl::MemoryImage;

// Builds a heap image of w by h filled with one ARGB value and hands ownership to the caller; the
// bits are marked changed after being written directly.
MemoryImage* Solid(int w, int h, uint32_t argb)
{
    auto* image = new MemoryImage();
    image->CreateEmpty(w, h);
    std::fill_n(image->GetPixels(), size_t(w) * size_t(h), argb);
    image->MarkBitsChanged();
    return image;
}

TEST(CursorTest, TheCursorPictureIsCentredOnThePointerUntinted)
{
    MemoryImage frame;
    frame.CreateEmpty(100, 100);
    Jorl::Graphics g(&frame);
    g.SetColor(Jorl::Color(0, 0, 255)); // whatever colour the widgets left behind
    DrawCursor(&g, Jorl::Point(50, 50));
    EXPECT_EQ(frame.GetPixels()[50 * 100 + 50], 0u) << "no cursor picture: nothing";

    // A 10 x 6 picture centred on (50, 50) covers x 45..54 and y 47..52 (50 - 10/2, 50 - 6/2); the
    // checks take opposite corners and one pixel past each side.
    gCursorImage = Solid(10, 6, 0xFFFF0000u);
    DrawCursor(&g, Jorl::Point(50, 50));
    auto at = [&](int x, int y) { return frame.GetPixels()[y * 100 + x] & 0xFFFFFFu; };
    // The blit rounds a full channel to 254.
    EXPECT_GE(at(45, 47), 0xFE0000u);
    EXPECT_GE(at(54, 52), 0xFE0000u);
    EXPECT_EQ(at(44, 50), 0u);
    EXPECT_EQ(at(55, 50), 0u);
    EXPECT_EQ(at(50, 46), 0u);
    EXPECT_EQ(at(50, 53), 0u);
    // The test deletes the picture it installed and clears the global so later code sees no cursor
    // picture.
    delete gCursorImage.load();
    gCursorImage = nullptr;
}

} // namespace

namespace {

TEST(CursorTest, APixelIsOpaqueWhenItsAlphaIsNotZeroAndItLiesInThePicture)
{
    std::unique_ptr<MemoryImage> image(Solid(4, 3, 0x00FFFFFFu));
    image->GetPixels()[1 * 4 + 2] = 0x01000000u;
    image->GetPixels()[2 * 4 + 3] = 0xFF000000u;
    image->MarkBitsChanged();
    const struct {
        int x, y;
        bool opaque;
    } cases[] = {{2, 1, true}, {3, 2, true}, {0, 0, false}, {4, 2, false}, {3, 3, false}, {-1, 1, false}, {2, -1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsPixelOpaque(image.get(), c.x, c.y), c.opaque) << c.x << "," << c.y;
    EXPECT_FALSE(IsPixelOpaque(nullptr, 0, 0));
}

} // namespace
