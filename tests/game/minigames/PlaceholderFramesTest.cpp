// The placeholder panel as the player sees it: the dimmed scene, the green
// play area with the name, the frame and its close button, the skip bar at
// no, half and full charge, the help overlay, and the frame left out with
// its corner picture. Pixels at named points, and each frame's hash.
#include "tests/game/minigames/PuzzleBench.h"

#include <utility>
#include <vector>

namespace {

using PuzzleTest::PuzzleBench;

struct Point {
    const char* name;
    int x, y;
};
constexpr Point kScene{"the scene, dimmed", 40, 40};
constexpr Point kPlay{"the play area", 400, 200};
constexpr Point kTopEdge{"the frame's top edge", 512, 90};
constexpr Point kCorner{"the frame's corner", 183, 93};
constexpr Point kClose{"the close button's disc", 845, 92};
constexpr Point kBarStart{"the skip bar's start", 300, 572};
constexpr Point kBarEnd{"the skip bar's end", 720, 572};
constexpr Point kHelp{"the help's box", 300, 180};

class PlaceholderFramesTest : public PuzzleBench {
protected:
    // The colours expected at the points, and the frame's hash.
    struct Look {
        std::vector<std::pair<Point, uint32_t>> colours;
        uint64_t hash;
    };
    void Expect(const std::string& name, const Look& look)
    {
        auto frame = PuzzleFrame();
        for (const auto& [point, colour] : look.colours)
            EXPECT_TRUE(SceneTest::ColourNear(At(*frame, point.x, point.y), colour)) << name << ": " << point.name;
        EXPECT_EQ(Hash(*frame, name), look.hash) << name;
    }
};

constexpr uint32_t kDimmed = 0xFF262626, kGreen = 0xFF78A064, kFrameTop = 0xFFD5BB85, kFrameCorner = 0xFFDEC28A,
                   kRed = 0xFF9D3B2B;
constexpr uint32_t kEmptyBar = 0xFF4F4F4F, kFullBar = 0xFF4A6939, kHelpBlue = 0xFF2E78B2;

TEST_F(PlaceholderFramesTest, TheFrameTheSkipBarAndTheHelp)
{
    MiniGameBase& panel = Open(L"CE99_Broken");
    Updates(51);
    ASSERT_EQ(panel.mState, MiniGameBase::kOpen);
    const std::vector<std::pair<Point, uint32_t>> frame = {
        {kScene, kDimmed}, {kPlay, kGreen}, {kTopEdge, kFrameTop}, {kCorner, kFrameCorner}, {kClose, kRed}};
    auto with = [&](std::vector<std::pair<Point, uint32_t>> more) {
        more.insert(more.begin(), frame.begin(), frame.end());
        return more;
    };
    panel.mSkipCharge = 0;
    Expect("placeholder_0", {with({{kBarStart, kEmptyBar}, {kBarEnd, kEmptyBar}}), 10729036303445524862u});
    panel.mSkipCharge = 0.5f;
    Expect("placeholder_50", {with({{kBarStart, kFullBar}, {kBarEnd, kEmptyBar}}), 9294267726426865636u});
    panel.mSkipCharge = 1;
    Expect("placeholder_100", {with({{kBarStart, kFullBar}, {kBarEnd, kFullBar}}), 4829457502674060244u});

    GetSceneOverlayStage()->ShowMiniGameHelp();
    Updates(60);
    Expect("placeholder_help",
           {{{kScene, kDimmed}, {kTopEdge, kFrameTop}, {kHelp, kHelpBlue}, {kBarEnd, kFullBar}}, 416602062556910483u});
    // Without its corner the whole frame is left out; the rest stays.
    panel.mImgCorner.reset();
    Expect("placeholder_no_corner", {{{kTopEdge, kDimmed}, {kCorner, kDimmed}, {kClose, kRed}, {kHelp, kHelpBlue}},
                                     14695886633047740538u});
}

} // namespace
