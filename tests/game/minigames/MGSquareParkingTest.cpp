// The cloister's tilting board on the bench: the missing arrow, pushes and
// their sounds from the start layout, presses ignored while blocks slide,
// the reset (also during a slide), the board solved by a breadth-first
// search over pushes, the glow, the board sliding away and the item given,
// the saved lines through a save file, refused restored lines, the skip,
// and the frames.
#include "tests/game/minigames/PuzzleBench.h"

#include "game/minigames/MGSquareParking.h"

#include <algorithm>
#include <deque>
#include <map>
#include <vector>

namespace {

using PuzzleTest::PuzzleBench;
using Blocks = MGSquareParking::Blocks;

// The middles of the arrows and of the reset button on the canvas.
struct Point {
    int x, y;
};
constexpr Point kArrows[] = {{137 + 373, 40 + 69}, {137 + 372, 40 + 466}, {137 + 124, 40 + 258}, {137 + 623, 40 + 258}};
constexpr Point kReset{137 + 48, 40 + 26};

std::wstring LineOf(const Blocks& blocks)
{
    std::wstring line;
    for (const auto& b : blocks)
        for (int v : {b.kind, b.x, b.y})
            line += (line.empty() ? L"" : L" ") + std::to_wstring(v);
    return line;
}

const std::wstring kStartLine = L"2 0 0 1 1 0 1 2 0 2 3 0 1 0 2 0 1 2 3 2 2";

// The fewest pushes that bring the marked block to the bottom right cell.
std::vector<int> SolveByPushes(const Blocks& start)
{
    std::map<std::wstring, std::pair<std::wstring, int>> seen{{LineOf(start), {L"", -1}}};
    std::deque<Blocks> queue{start};
    while (!queue.empty()) {
        const Blocks blocks = queue.front();
        queue.pop_front();
        const bool home = std::any_of(blocks.begin(), blocks.end(),
                                      [](const auto& b) { return b.kind == 0 && b.x == 3 && b.y == 2; });
        if (home) {
            std::vector<int> pushes;
            for (std::wstring at = LineOf(blocks); seen[at].second >= 0; at = seen[at].first)
                pushes.push_back(seen[at].second);
            std::reverse(pushes.begin(), pushes.end());
            return pushes;
        }
        for (int direction = 0; direction < 4; ++direction) {
            Blocks next = blocks;
            if (MGSquareParking::PushBlocks(next, direction) == 0 || seen.count(LineOf(next)))
                continue;
            seen[LineOf(next)] = {LineOf(blocks), direction};
            queue.push_back(next);
        }
    }
    return {};
}

class MGSquareParkingTest : public PuzzleBench {
protected:
    MGSquareParking& Opened() { return Shown<MGSquareParking>(L"L06_SquareParking"); }
    MGSquareParking& Placed()
    {
        MGSquareParking& board = Opened();
        Bring(L"ArrowForL06MG");
        Mine();
        return board;
    }
    // An arrow pressed and let go, no draw between.
    void PressArrow(int direction)
    {
        const Point p = kArrows[direction];
        Scene().MouseMove(p.x, p.y);
        Scene().MouseDown(p.x, p.y, false);
        Scene().MouseUp(p.x, p.y);
    }
    std::vector<std::wstring> Mine()
    {
        std::vector<std::wstring> sounds = Sounds();
        std::erase_if(sounds, [](const std::wstring& s) { return s.rfind(L"MGQquareParking_", 0) != 0; });
        return sounds;
    }
};

TEST_F(MGSquareParkingTest, TheMissingArrowComesOnlyWithItsItem)
{
    MGSquareParking& board = Opened();
    EXPECT_EQ(board.GetSpecData(), L"Locked");
    EXPECT_EQ(board.mSkipButton->mState, ImageButton::STATE_DISABLED);
    PressArrow(MGSquareParking::kDown);
    EXPECT_EQ(Caption(), GetText(L"MG_SQUARE_PARKING_ARROW_NEEDED"));
    EXPECT_EQ(Cursor(), CURSOR_HAND);
    EXPECT_FALSE(board.mHovered[MGSquareParking::kDown]) << "no arrow answers";
    UpdatesUndrawn(25);
    EXPECT_EQ(LineOf(board.mBlocks), kStartLine);
    Hold(L"DogButton");
    Click(512, 300);
    EXPECT_TRUE(board.mArrowMissing);
    EXPECT_TRUE(Mine().empty());

    // Placed by a press anywhere, also one outside that closes the panel.
    board.mSkipCharge = 0.5f;
    Hold(L"ArrowForL06MG");
    Click(60, 40);
    EXPECT_FALSE(board.mArrowMissing);
    EXPECT_EQ(board.mState, MiniGameBase::kClosing);
    EXPECT_EQ(Held(), L"-");
    EXPECT_EQ(Items().find(L"ArrowForL06MG"), std::wstring::npos);
    EXPECT_EQ(Mine(), std::vector<std::wstring>{L"MGQquareParking_Arrow"});
    EXPECT_EQ(board.mSkipButton->mState, ImageButton::STATE_NORMAL);
    EXPECT_EQ(board.mSkipCharge, 0.0f);
    EXPECT_EQ(board.GetSpecData(), kStartLine);
}

TEST_F(MGSquareParkingTest, PushesFromTheStartAndPressesIgnoredMidSlide)
{
    MGSquareParking& board = Placed();
    struct Case {
        const char* what;
        int direction;
        std::vector<std::wstring> sounds;
        const wchar_t* line;
    };
    using V = std::vector<std::wstring>;
    for (const Case& c : std::vector<Case>{
             {"down: blocks 1 and 2 into row 1", MGSquareParking::kDown,
              V{L"MGQquareParking_Arrow", L"MGQquareParking_Blocks"}, L"2 0 0 1 1 1 1 2 1 2 3 0 1 0 2 0 1 2 3 2 2"},
             {"up: the marked block alone", MGSquareParking::kUp, V{L"MGQquareParking_Arrow", L"MGQquareParking_Block"},
              L"2 0 0 1 1 0 1 2 0 2 3 0 1 0 2 0 1 1 3 2 2"},
             {"left: nothing", MGSquareParking::kLeft, V{L"MGQquareParking_Arrow"}, kStartLine.c_str()},
             {"right: nothing", MGSquareParking::kRight, V{L"MGQquareParking_Arrow"}, kStartLine.c_str()}}) {
        board.SetSpecData(kStartLine);
        PressArrow(c.direction);
        EXPECT_EQ(board.GetSpecData(), c.line) << c.what;
        EXPECT_EQ(Mine(), c.sounds) << c.what;
        const bool slides = c.sounds.size() > 1;
        EXPECT_EQ(board.mSlideTimer >= 0, slides) << c.what;
        if (!slides)
            continue;
        // Mid-slide another press is not heard and moves nothing.
        UpdatesUndrawn(10);
        PressArrow(MGSquareParking::kUp);
        PressArrow(MGSquareParking::kRight);
        EXPECT_EQ(board.GetSpecData(), c.line) << c.what;
        EXPECT_TRUE(Mine().empty()) << c.what;
        UpdatesUndrawn(10);
        EXPECT_LT(board.mSlideTimer, 0.0f) << "twenty updates: " << c.what;
        EXPECT_EQ(board.mBlocks[0].prevX, -1);
    }
    // Blocks go as far as they can: a block freed by another's move in the
    // same push goes on in the next pass.
    // Block 4 frees 3 and 5, and 3 frees 1 in the pass after.
    board.SetSpecData(L"1 2 0 1 0 2 3 0 0 2 1 1 2 2 1 0 0 1 1 3 0");
    PressArrow(MGSquareParking::kRight);
    UpdatesUndrawn(20);
    EXPECT_EQ(board.GetSpecData(), L"1 2 0 1 1 2 3 0 0 2 2 1 2 3 1 0 1 1 1 3 0");
}

TEST_F(MGSquareParkingTest, AResetMidSlideEndsTheSlide)
{
    // Once the reset left the slide running with the previous cells
    // cleared, so the blocks flew in from beyond the board's corner.
    MGSquareParking& board = Placed();
    PressArrow(MGSquareParking::kDown);
    UpdatesUndrawn(5);
    ASSERT_GE(board.mSlideTimer, 0.0f);
    Scene().MouseMove(kReset.x, kReset.y);
    EXPECT_TRUE(board.mResetHovered);
    Scene().MouseDown(kReset.x, kReset.y, false);
    EXPECT_TRUE(board.mResetDown);
    Scene().MouseUp(600, 600);
    EXPECT_FALSE(board.mResetDown);
    EXPECT_EQ(board.GetSpecData(), kStartLine);
    EXPECT_LT(board.mSlideTimer, 0.0f);
    for (const auto& b : board.mBlocks)
        EXPECT_EQ(b.prevX, -1);
    // The blocks stand on their start cells in the very next frame.
    auto frame = PuzzleFrame();
    EXPECT_EQ(Hash(*frame, "parking_reset_mid_slide"), 7846942023871964407u);
    // And a push answers again at once.
    PressArrow(MGSquareParking::kUp);
    EXPECT_EQ(Mine(), (std::vector<std::wstring>{L"MGQquareParking_Arrow", L"MGQquareParking_Blocks",
                                                 L"MGQquareParking_Arrow", L"MGQquareParking_Block"}));
}

TEST_F(MGSquareParkingTest, SolvedByPushesGlowsSlidesAndGivesTheItemOnce)
{
    MGSquareParking& board = Placed();
    const std::vector<int> pushes = SolveByPushes(MGSquareParking::StartBlocks());
    ASSERT_FALSE(pushes.empty());
    for (size_t i = 0; i < pushes.size(); ++i) {
        ASSERT_LT(board.mGlowTimer, 0.0f) << "home early, at push " << i;
        PressArrow(pushes[i]);
        UpdatesUndrawn(20);
    }
    std::vector<std::wstring> sounds = Mine();
    EXPECT_EQ(sounds.back(), L"MGQquareParking_Correct");
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), L"MGQquareParking_Correct"), 1);
    EXPECT_EQ(board.mGlowTimer, 0.01f + 0.0f) << "set as the slide ended";
    // Pushes go on while it glows; one that moves other blocks and ends
    // with the marked block home sounds its arrival again and restarts the
    // glow.
    UpdatesUndrawn(50);
    // The marked block home, two cells free so a push right moves some.
    board.SetSpecData(L"2 0 0 2 1 0 3 0 2 1 2 0 1 3 0 1 2 1 0 3 2");
    const int again = MGSquareParking::kRight;
    PressArrow(again);
    UpdatesUndrawn(20);
    EXPECT_EQ(Mine().back(), L"MGQquareParking_Correct");
    EXPECT_LT(board.mGlowTimer, 0.2f) << "restarted";
    UpdatesUndrawn(126);
    EXPECT_GT(board.mBoardProgress, 0.0f) << "the glow ended, the board slides";
    EXPECT_FALSE(board.mOpened);
    UpdatesUndrawn(100);
    EXPECT_TRUE(board.mOpened);
    EXPECT_EQ(board.GetSpecData(), L"Opened");
    Move(512, 300);
    EXPECT_EQ(Cursor(), CURSOR_HAND);
    Sounds();
    Click(512, 300);
    EXPECT_TRUE(board.mCompleted);
    EXPECT_NE(Items().find(L"UnFoger:1"), std::wstring::npos);
    sounds = Sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), L"invitem_fly"), 1);
    Updates(1);
    EXPECT_EQ(Wins(), 1);
    // The board stays down: opened again, a press gives nothing more.
    ReopenAndPress(512, 300);
    Scene().UnloadMiniGame(L"L06_SquareParking");
    EXPECT_EQ(mUnloaded, (std::vector<std::wstring>{L"MGQquareParking_Arrow", L"MGQquareParking_Correct",
                                                    L"MGQquareParking_Block", L"MGQquareParking_Blocks"}));
}

TEST_F(MGSquareParkingTest, TheSkipSlidesTheBoardAwayWithoutTheArrivalsSound)
{
    MGSquareParking& board = Placed();
    PressArrow(MGSquareParking::kDown);
    UpdatesUndrawn(5);
    board.mSkipCharge = 0.995f;
    const auto& skip = *board.mSkipButton;
    const int sx = int(skip.mX) + 100, sy = int(skip.mY) + 7;
    Scene().MouseMove(sx, sy);
    Scene().MouseDown(sx, sy, false);
    Scene().MouseUp(sx, sy);
    EXPECT_EQ(board.GetSpecData(), L"2 0 0 2 1 0 3 0 2 1 2 0 1 3 0 1 2 1 0 3 2");
    EXPECT_FALSE(board.mCompleted);
    EXPECT_LT(board.mSlideTimer, 0.0f) << "the push's slide ends with the skip";
    Mine();
    UpdatesUndrawn(1);
    EXPECT_GT(board.mBoardProgress, 0.0f);
    UpdatesUndrawn(120);
    EXPECT_TRUE(board.mOpened);
    EXPECT_TRUE(Mine().empty()) << "no arrival sound";
    Click(512, 300);
    Updates(1);
    EXPECT_EQ(Wins(), 1);
}

TEST_F(MGSquareParkingTest, EachStageComesBackFromTheSaveFile)
{
    Opened();
    SaveAndRestore();
    Updates(50);
    auto* board = &static_cast<MGSquareParking&>(Puzzle());
    EXPECT_EQ(board->GetSpecData(), L"Locked");
    Hold(L"ArrowForL06MG");
    Click(512, 300);
    PressArrow(MGSquareParking::kDown);
    UpdatesUndrawn(20);
    const std::wstring line = board->GetSpecData();
    ASSERT_NE(line, kStartLine);
    SaveAndRestore();
    Updates(50);
    board = &static_cast<MGSquareParking&>(Puzzle());
    EXPECT_EQ(board->GetSpecData(), line);
    EXPECT_EQ(board->mSkipButton->mState, ImageButton::STATE_NORMAL);
    board->Skip();
    UpdatesUndrawn(120);
    ASSERT_EQ(board->GetSpecData(), L"Opened");
    SaveAndRestore();
    Updates(50);
    board = &static_cast<MGSquareParking&>(Puzzle());
    EXPECT_EQ(board->GetSpecData(), L"Opened");
    EXPECT_EQ(board->mBoardY, 503);
    EXPECT_EQ(board->GetSpecData(), L"Opened");
    auto frame = PuzzleFrame();
    EXPECT_EQ(Hash(*frame, "parking_opened_restored"), 5553468137926945359u);
    Click(512, 300);
    Updates(1);
    EXPECT_EQ(Wins(), 1);
}

// A line it could not have written keeps the start: blocks off the board
// or of kinds without pictures, two blocks on one cell (a push would then
// find the marked block home), other blocks than the seven. It was saved
// after the arrow went in, so the arrow is in its place.
TEST_F(MGSquareParkingTest, ARestoredLineItCouldNotHaveWrittenKeepsTheStartWithTheArrow)
{
    for (const wchar_t* line :
         {L"4 0 0 1 1 0 1 2 0 2 3 0 1 0 2 0 1 2 3 2 2", L"-1 0 0 1 1 0 1 2 0 2 3 0 1 0 2 0 1 2 3 2 2",
          L"2 0 2 1 1 0 1 2 0 2 3 0 1 0 2 0 1 2 3 2 2", L"2 0 0 1 1 0 1 2 0 2 3 0 1 0 2 0 1 2 3 3 2",
          L"2 0 0 1 4 0 1 2 0 2 3 0 1 0 2 0 1 2 3 2 2", L"2 0 0 1 -1 0 1 2 0 2 3 0 1 0 2 0 1 2 3 2 2",
          L"2 0 0 1 1 0 1 2 0 2 3 0 1 0 2 0 1 2 3 2", L"2 0 0 1 0 0 1 2 0 2 3 0 1 0 2 0 1 2 3 2 2",
          L"2 3 0 1 3 2 1 3 2 2 3 0 1 3 2 0 3 2 3 2 2", L"1 0 1 1 1 1 1 0 0 1 1 0 1 2 0 0 0 2 3 2 2",
          L"2 0 0 1 1 0 1 2 0 2 3 0 1 0 2 1 1 2 3 2 2", L"2 0 0 1 1 0 1 2 0 2 3 0 1 0 2 0 1 2 3 2 2 7", L"opened",
          L""}) {
        MGSquareParking board(L"L06_SquareParking", L"");
        board.SetSpecData(line);
        EXPECT_EQ(board.GetSpecData(), kStartLine) << std::wstring(line).size();
        EXPECT_FALSE(board.mArrowMissing);
        EXPECT_EQ(board.mSkipButton->mState, ImageButton::STATE_NORMAL);
    }
    MGSquareParking board(L"L06_SquareParking", L"");
    board.SetSpecData(L" 2 0 0 2 1 0 3 0 2 1 2 0 1 3 0 1 2 1 0 3 2 ");
    EXPECT_EQ(board.GetSpecData(), L"2 0 0 2 1 0 3 0 2 1 2 0 1 3 0 1 2 1 0 3 2");
}

TEST_F(MGSquareParkingTest, FramesLockedHoveredMidSlideAndTheMissingPicturesLeftOut)
{
    MGSquareParking& board = Opened();
    auto locked = PuzzleFrame();
    EXPECT_EQ(Hash(*locked, "parking_locked"), 7485166092431909325u);
    Hold(L"ArrowForL06MG");
    Click(512, 300);
    GetSceneOverlayStage()->ShowMiniGameHelp();
    Updates(60);
    auto help = PuzzleFrame();
    EXPECT_EQ(Hash(*help, "parking_help"), 13310897840236189229u);
    Click(512, 300);
    Updates(60);

    // Down pressed, half way through the slide: blocks 1 and 2 half a cell
    // lower, the pressed arrow shown.
    Move(kArrows[MGSquareParking::kDown].x, kArrows[MGSquareParking::kDown].y);
    auto hovered = PuzzleFrame();
    EXPECT_EQ(Hash(*hovered, "parking_hover_down"), 1871258759947881622u);
    Press(kArrows[MGSquareParking::kDown].x, kArrows[MGSquareParking::kDown].y);
    UpdatesUndrawn(10);
    auto sliding = PuzzleFrame();
    // Block 1 from (1,0) to (1,1): its top edge half way, 48 px lower.
    const int x1 = 137 + 163 + 15 + 97 + 40;
    const int y1 = 40 + 103 + 18;
    EXPECT_TRUE(SceneTest::ColourNear(At(*sliding, x1, y1 + 48 + 4), 0xFFA3B7CB)) << "its edge, moved";
    EXPECT_FALSE(SceneTest::ColourNear(At(*sliding, x1, y1 + 4), 0xFFA3B7CB)) << "the socket it left";
    EXPECT_EQ(Hash(*sliding, "parking_sliding"), 6077264688734193823u);
    Release(kArrows[MGSquareParking::kDown].x, kArrows[MGSquareParking::kDown].y);
    UpdatesUndrawn(10);

    // Pictures that failed to load are left out.
    board.mBox1.reset();
    board.mBox3.reset();
    board.mCorner.reset();
    auto without = PuzzleFrame();
    EXPECT_EQ(Hash(*without, "parking_without"), 17814738610673194282u);
}

} // namespace
