// The pixel test behind every picture hit test of the game.
#include "game/ui/Cursors.h"

#include "engine/image/MemoryImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

TEST(PixelOpaqueTest, APixelIsOpaqueWhenItsAlphaIsNotZeroAndItLiesInThePicture)
{
    auto image = std::make_unique<Jorl::MemoryImage>();
    image->CreateEmpty(4, 3);
    // Every pixel gets full colour but alpha zero, so colour alone never makes a pixel opaque.
    std::fill_n(image->GetPixels(), 12, 0x00FFFFFFu);
    // Row 1, column 2 gets the smallest nonzero alpha, which is already enough to count as opaque.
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
