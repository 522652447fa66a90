// The found-item window in a sample scene: its fades, the one click that
// collects its item while it is fully shown, the nest's gears that come as
// four, and the window drawn over the scene.
#include "tests/game/ui/OverlayFixture.h"

#include "engine/display/DDImage.h"
#include "game/scene/Level.h"
#include "game/ui/FoundItemWindow.h"
#include "game/ui/Inventory.h"
#include "game/ui/InventoryItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

using OverlayTest::OverlayFixture;

class FoundItemWindowTest : public OverlayFixture {
protected:
    void SetUp() override
    {
        OverlayFixture::SetUp();
        Widget(); // reads the game's items
        Inventory::GetInstance()->Clear();
        Played();
    }

    static InventoryItem& Item(const wchar_t* name) { return *Inventory::GetInstance()->FindItem(name); }
    static void WindowUpdates(FoundItemWindow& window, int n)
    {
        for (int i = 0; i < n; ++i)
            window.Update();
    }
};

TEST_F(FoundItemWindowTest, FadesInTakesOneClickOnceShownAndFadesOut)
{
    Level& level = Enter(L"L02");
    FoundItemWindow& window = *level.mFoundItemWindow;
    level.ShowFoundItemWindow(L"L01_ST_Hammer", L"L01_ST_FOUND_HAMMER");
    EXPECT_EQ(PlayedForItems(), std::vector<std::wstring>{L"greatjob_wnd"});
    EXPECT_EQ(window.mState, FoundItemWindow::kFadingIn);
    EXPECT_EQ(window.GetItemName(), L"L01_ST_Hammer");
    EXPECT_EQ(window.mCaption, L"A heavy hammer. It could break something loose.");
    EXPECT_TRUE(Item(L"L01_ST_Hammer").mImagesLoaded);

    WindowUpdates(window, 25);
    EXPECT_EQ(window.mAlpha, 127);
    level.MouseDown(512, 300, false);
    EXPECT_EQ(Item(L"L01_ST_Hammer").mCount, 0) << "a click while it fades in does nothing";
    WindowUpdates(window, 25);
    EXPECT_EQ(window.mState, FoundItemWindow::kFadingIn);
    WindowUpdates(window, 1);
    EXPECT_EQ(window.mState, FoundItemWindow::kShown) << "on the 51st update";
    EXPECT_EQ(window.mAlpha, 255);

    level.MouseDown(10, 10, false); // anywhere
    InventoryItem& hammer = Item(L"L01_ST_Hammer");
    EXPECT_EQ(window.mState, FoundItemWindow::kFadingOut);
    EXPECT_EQ(hammer.mCount, 1);
    ASSERT_EQ(hammer.mFlights.size(), 1u);
    EXPECT_EQ(std::vector<int>({hammer.mFlights[0].mStartX, hammer.mFlights[0].mStartY}), std::vector<int>({477, 230}));
    EXPECT_FLOAT_EQ(hammer.mFlights[0].mTime, 0.0f) << "it waits where the window showed it";
    EXPECT_TRUE(Inventory::GetInstance()->HasItem(L"L01_ST_Hammer"));
    EXPECT_EQ(PlayedForItems(), std::vector<std::wstring>{L"invitem_fly"});

    WindowUpdates(window, 10);
    EXPECT_EQ(window.mAlpha, int(255 * (1 - 0.1f / 0.5f)));
    level.MouseDown(10, 10, false);
    EXPECT_EQ(hammer.mCount, 1) << "nor while it fades out";
    WindowUpdates(window, 41);
    EXPECT_EQ(window.mState, FoundItemWindow::kHidden);
}

TEST_F(FoundItemWindowTest, TheNestsGearsComeAsFourItemsWithOneSound)
{
    FoundItemWindow window;
    window.Show(L"Gears_from_L05_S02", L"INV_GEARS_FROM_L05_S02");
    Played();
    window.Collect();
    Inventory* inventory = Inventory::GetInstance();
    EXPECT_EQ(inventory->GetSlotCount(), 4);
    for (const wchar_t* gear : {L"Owl_Gear_1", L"Owl_Gear_2", L"Owl_Gear_3", L"Owl_Gear_4"})
        EXPECT_EQ(Item(gear).mCount, 1) << Jorl::WStringToString(gear);
    EXPECT_FALSE(inventory->HasItem(L"Gears_from_L05_S02"));
    EXPECT_EQ(Item(L"Owl_Gear_1").mFlights.size(), 1u);
    EXPECT_EQ(PlayedForItems(), std::vector<std::wstring>{L"invitem_fly"});

    // An item the game does not know: nothing to show or collect.
    window.Show(L"Nobody", L"");
    EXPECT_EQ(window.GetItemName(), L"");
    window.Collect();
    EXPECT_EQ(inventory->GetSlotCount(), 4);
}

// Shown in full over the scene: the darkened canvas, the window, the
// item's icon and its caption.
TEST_F(FoundItemWindowTest, TheShownWindowIsDrawnOverTheScene)
{
    Level& level = Enter(L"L02");
    level.ShowFoundItemWindow(L"L01_ST_Hammer", L"L01_ST_FOUND_HAMMER");
    WindowUpdates(*level.mFoundItemWindow, 51);
    // The scene's objects only: the panel has frames of its own.
    FoundItemWindow& window = *level.mFoundItemWindow;
    auto scene = [&](Jorl::Graphics& g) {
        for (const auto& object : level.mObjects)
            if (ObjectState* state = object->GetCurrentState())
                state->Draw(&g);
    };
    auto bare = Frame(scene);
    auto frame = Frame([&](Jorl::Graphics& g) {
        scene(g);
        window.Draw(&g);
    });
    EXPECT_EQ(Hash(*frame, "found_item_window"), 13382028253947814773ull);

    // The canvas under half-alpha black: each channel weighted by 129/256,
    // up to the window's left edge.
    auto darkened = [&](int x, int y) {
        const uint32_t under = At(*bare, x, y);
        uint32_t result = 0xFF000000u;
        for (int shift : {0, 8, 16})
            result |= (((under >> shift) & 255) * 129 >> 8) << shift;
        return result;
    };
    for (const auto& [x, y] : {std::pair{50, 50}, std::pair{200, 420}, std::pair{900, 700}, std::pair{352, 110}})
        EXPECT_EQ(At(*frame, x, y), darkened(x, y)) << x << "," << y;
    // The window's picture at (353, 100) and the item's icon at (477, 230),
    // both opaque there: their colours, within the blend's rounding step.
    auto near = [](uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16, 24})
            if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 1)
                return false;
        return true;
    };
    const uint32_t* picture = window.mWindowImage->GetPixels();
    const int pictureWidth = window.mWindowImage->GetWidth();
    for (const auto& [x, y] : {std::pair{10, 10}, std::pair{300, 20}, std::pair{40, 360}}) {
        const uint32_t want = picture[y * pictureWidth + x];
        ASSERT_EQ(want >> 24, 255u);
        EXPECT_PRED2(near, At(*frame, 353 + x, 100 + y), want) << x << "," << y;
    }
    InventoryItem& hammer = Item(L"L01_ST_Hammer");
    const uint32_t* icon = hammer.mIcon->GetPixels();
    const int iconWidth = hammer.mIcon->GetWidth();
    ASSERT_EQ(icon[35 * iconWidth + 35] >> 24, 255u);
    EXPECT_PRED2(near, At(*frame, 477 + 35, 230 + 35), icon[35 * iconWidth + 35]);
    EXPECT_FALSE(near(At(*frame, 477 + 35, 230 + 35), At(*frame, 470, 265))) << "the icon stands out";
    // The caption in dark grey, centred in (412, 320, 200, 125): its ink
    // reaches as far left of x 512 as right of it.
    int left = 1024, right = -1, darkest = 255;
    for (int y = 320; y < 445; ++y)
        for (int x = 412; x < 612; ++x) {
            const int green = int((At(*frame, x, y) >> 8) & 255);
            darkest = std::min(darkest, green);
            if (green < 80) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    EXPECT_NEAR(darkest, 32, 4) << "the caption's colour";
    ASSERT_LT(left, right);
    EXPECT_NEAR(512 - left, right + 1 - 512, 3) << "centred";
}

} // namespace
