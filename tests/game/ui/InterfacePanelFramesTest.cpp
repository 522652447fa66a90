// The interface panel's frames over black, pinned by hash: at rest lowered
// (the wheels turned by -1.5 rad, the tools label dark, only the top edge
// showing) and raised (the wheels at 0, the label lit, the first smoke in
// the jar); then on the clues tab, the hint half charged and the diary
// button flashing among its sparks; and with a puzzle open. Nothing of it
// lowered shows above a story text's bottom bar.
#include "tests/game/ui/OverlayFixture.h"

#include "engine/display/DDImage.h"
#include "engine/util/MersenneTwister.h"
#include "game/ui/ImageButton.h"
#include "game/ui/OverlayStage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

namespace {

using OverlayTest::OverlayFixture;

// A scene with a puzzle open, as far as the panel asks.
class PuzzleStage : public OverlayStage {
public:
    bool IsSceneSettled() const override { return true; }
    std::wstring GetObjectStateName(const std::wstring&) const override { return {}; }
    void SetObjectState(const std::wstring&, const std::wstring&) override {}
    void ScenePointerMove(int, int) override {}
    void ScenePress(int, int, bool) override {}
    void SceneRelease(int, int) override {}
    bool IsSceneSteady() const override { return true; }
    void SetSceneCursorItem(InventoryItem*) override {}
    std::wstring GetSceneName() const override { return L"L01"; }
    bool IsMiniGameOpen() const override { return true; }
    void ShowMiniGameHelp() override { ++mHelpShown; }
    void UseHint() override { ++mHints; }
    int mHelpShown = 0;
    int mHints = 0;
};

class InterfacePanelFramesTest : public OverlayFixture {
protected:
    static InterfacePanel& Panel() { return *InterfacePanel::GetInstance(); }

    static std::unique_ptr<Jorl::MemoryImage> PanelFrame()
    {
        return Frame([](Jorl::Graphics& g) { Panel().Draw(&g); });
    }
};

TEST_F(InterfacePanelFramesTest, LoweredAndRaised)
{
    Jorl::SeedRandom(4357);
    auto lowered = PanelFrame();
    EXPECT_EQ(Hash(*lowered, "panel_lowered"), 11915564567832491764u);

    Panel().Raise();
    for (int i = 0; i < 25; ++i)
        Panel().Update();
    ASSERT_EQ(Panel().mSlideState, InterfacePanel::SLIDE_RAISED);
    auto raised = PanelFrame();
    EXPECT_EQ(Hash(*raised, "panel_raised"), 17935513045012221817u);

    // The clues tab with its arrows gone, the hint half charged, the diary
    // button in mid-flash with its first sparks.
    Panel().OnButton(InterfacePanel::BUTTON_CLUES_TAB, true);
    Panel().mHintCharge = 0.5f;
    Panel().mDiaryFlash = 0.3f;
    for (int i = 0; i < 30; ++i)
        Panel().Update();
    auto clues = PanelFrame();
    EXPECT_EQ(Hash(*clues, "panel_clues"), 9465549903965269417u);
}

// A story text's bars reach 135 rows into the screen: nothing of the
// lowered panel, the piece round the diary's button nor, with a puzzle
// open, the side piece, shows above the bottom bar.
TEST_F(InterfacePanelFramesTest, NothingOfTheLoweredPanelShowsAboveTheStoryBar)
{
    constexpr int kBarTop = 768 - 135;
    OverlayStage* scene = OverlayStage::Get();
    PuzzleStage puzzle;
    for (OverlayStage* stage : {scene, static_cast<OverlayStage*>(&puzzle)}) {
        OverlayStage::Register(stage);
        Jorl::SeedRandom(4357);
        ASSERT_EQ(Panel().mSlideState, InterfacePanel::SLIDE_LOWERED);
        auto frame = PanelFrame();
        OverlayStage::Register(scene);
        int lowest = -1;
        for (int y = 0; y < kBarTop; ++y)
            for (int x = 0; x < 1024; ++x)
                if ((At(*frame, x, y) & 0xFFFFFF) != 0)
                    lowest = y;
        EXPECT_EQ(lowest, -1) << (stage == scene ? "in play" : "with a puzzle open") << ": drawn as far down as row "
                              << lowest << " above the bar at " << kBarTop;
    }
}

// With a puzzle open the side piece stands in for the jar and the help
// button for the hint.
TEST_F(InterfacePanelFramesTest, APuzzlesSidePieceAndHelpButton)
{
    OverlayStage* scene = OverlayStage::Get();
    PuzzleStage puzzle;
    OverlayStage::Register(&puzzle);
    Jorl::SeedRandom(4357);
    Panel().Raise();
    for (int i = 0; i < 25; ++i)
        Panel().Update();
    auto frame = PanelFrame();
    OverlayStage::Register(scene);
    EXPECT_EQ(Hash(*frame, "panel_puzzle"), 739148826962786476u);

    // The side piece at (876, 627), where the jar would stand, and the
    // help button's picture centred in the hint's rectangle.
    auto near = [](uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 1)
                return false;
        return true;
    };
    auto pixel = [](Jorl::Image* image, int x, int y) {
        return static_cast<Jorl::MemoryImage*>(image)->GetPixels()[y * image->GetWidth() + x];
    };
    Jorl::Image* side = Panel().mSidePiece.get();
    ASSERT_NE(side, nullptr);
    for (const auto& [x, y] : {std::pair{74, 10}, std::pair{54, 63}}) {
        ASSERT_EQ(pixel(side, x, y) >> 24, 255u) << x << "," << y;
        EXPECT_PRED2(near, At(*frame, 876 + x, 627 + y), pixel(side, x, y)) << x << "," << y;
    }
    const ImageButton& help = *Panel().mButtons[InterfacePanel::BUTTON_HELP];
    const ImageButton& hint = *Panel().mButtons[InterfacePanel::BUTTON_HINT];
    ASSERT_EQ(help.GetRect(), hint.GetRect()) << "one rectangle";
    Jorl::Image* label = help.mNormalImage;
    ASSERT_NE(label, nullptr);
    const int cx = label->GetWidth() / 2, cy = label->GetHeight() / 2;
    ASSERT_EQ(pixel(label, cx, cy) >> 24, 255u);
    EXPECT_NE(pixel(label, cx, cy) & 0xFFFFFF, pixel(hint.mNormalImage, cx, cy) & 0xFFFFFF);
    const int x = int(help.mX) + help.mWidth / 2 - label->GetWidth() / 2;
    const int y = int(help.mY) + help.mHeight / 2 - label->GetHeight() / 2;
    EXPECT_PRED2(near, At(*frame, x + cx, y + cy), pixel(label, cx, cy));
}

} // namespace
