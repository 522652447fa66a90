// The application's own screen: dirty widgets drawn into it each frame,
// read back as the display holds them.
#include "InputScript.h"

#include <gtest/gtest.h>

namespace Jorl {
namespace {

class ManagerDrawTest : public Testing::WidgetAppTest {
protected:
    uint32_t ScreenPixel(int x, int y)
    {
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        if (!mApp.ReadScreenPixels(pixels, width, height) || x >= width || y >= height)
            return 0xDEADBEEF;
        return pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFFu;
    }
};

TEST_F(ManagerDrawTest, TheApplicationDrawsDirtyWidgetsIntoItsScreenEachFrame)
{
    Testing::EventLog log;
    auto* back = MakeTop<Testing::FillWidget>(&log, "back", Rect(0, 0, 1024, 768), Color(0, 0, 255));
    auto* box = MakeTop<Testing::FillWidget>(&log, "box", Rect(100, 100, 50, 50), Color(255, 0, 0));
    EXPECT_TRUE(mApp.DrawFrame());
    EXPECT_EQ(log, (Testing::EventLog{"back", "box"}));
    EXPECT_TRUE(Testing::NearColor(ScreenPixel(120, 120), 0xFF0000u));
    EXPECT_TRUE(Testing::NearColor(ScreenPixel(10, 10), 0x0000FFu));

    // Nothing dirty: nothing drawn.
    log.clear();
    mApp.DrawFrame();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(Manager().DrawScreen());

    // Moving the opaque box redraws what it uncovered and what it covers.
    box->Move(300, 300);
    log.clear();
    mApp.DrawFrame();
    EXPECT_EQ(log, (Testing::EventLog{"back", "box"}));
    EXPECT_TRUE(Testing::NearColor(ScreenPixel(120, 120), 0x0000FFu));
    EXPECT_TRUE(Testing::NearColor(ScreenPixel(320, 320), 0xFF0000u));
    (void)back;
}

} // namespace
} // namespace Jorl
