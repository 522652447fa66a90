// The game's cursor picture, drawn over the widgets centred on the pointer.
#include "game/ui/Cursors.h"

#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Jorl::MemoryImage;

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
    delete gCursorImage;
    gCursorImage = nullptr;
}

} // namespace
