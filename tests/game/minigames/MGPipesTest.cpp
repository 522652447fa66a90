// The pipes on the bench: solved by a search along the chain from the
// inlet, from the random start; the two known solutions and broken ones as
// a table; four turns, the board's 733/574 edges, no test before the first
// turn, nothing more once the water flows, a completion that waits for the
// panel; nothing saved; help and skip; every elbow whole at each turn and
// no ornament over a cell; the frame of the water flowing.
#include "tests/game/minigames/PuzzleBench.h"
#include "tests/game/minigames/PuzzleSolvers.h"

#include "game/minigames/MGPipes.h"
#include "game/sprite/ExtSprite.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using PuzzleTest::PuzzleBench;

constexpr int kOriginX = 117, kOriginY = 30;
class MGPipesTest : public PuzzleBench {
protected:
    MGPipes& Opened() { return Shown<MGPipes>(L"CE06_MGPipes"); }
    MGPipes& Pipes() { return static_cast<MGPipes&>(Puzzle()); }
    static void Run(int n)
    {
        for (int i = 0; i < n; ++i)
            Scene().Update();
    }
    void PressCell(int column, int row)
    {
        Click(kOriginX + 108 + 125 * column + 40, kOriginY + 74 + 125 * row + 90);
    }
    // Sets the turns without pressing: the network as a turn leaves it.
    void SetTurns(const std::vector<std::vector<int>>& turns)
    {
        MGPipes& pipes = Pipes();
        for (const auto& t : turns)
            while (pipes.CellAt(t[0], t[1]).rotation != t[2])
                pipes.CellAt(t[0], t[1]).Rotate();
        pipes.RebuildNetwork();
    }
};

TEST_F(MGPipesTest, ASearchAlongTheChainFromTheRandomStartLetsTheWaterThrough)
{
    MGPipes& pipes = Opened();
    std::set<std::pair<int, int>> used;
    std::vector<std::vector<int>> turns;
    ASSERT_TRUE(PuzzleTest::Pipes::Search(0, 1, PuzzleTest::Pipes::kLeftSide, used, turns));
    bool pressed = false;
    for (const auto& t : turns)
        while (pipes.CellAt(t[0], t[1]).rotation != t[2] && pipes.mCompletionTime < 0) {
            PressCell(t[0], t[1]);
            pressed = true;
        }
    if (!pressed) {
        // Connected from the start: the first turn, anywhere off the route,
        // tests it.
        for (int c = 0; c < MGPipes::kColumns && pipes.mCompletionTime < 0; ++c)
            for (int r = 0; r < MGPipes::kRows && pipes.mCompletionTime < 0; ++r)
                if (pipes.CellAt(c, r).IsElbow() && !used.count({c, r}))
                    PressCell(c, r);
    }
    EXPECT_TRUE(pipes.IsConnected(pipes.mStartNode, pipes.mEndNode));
    EXPECT_EQ(pipes.mCompletionTime, 0.01f);
    const std::vector<std::wstring> sounds = Sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), L"MGPipes_Valve"), 1);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), L"MGPipes_Water"), 1);
    Run(494);
    EXPECT_EQ(Wins(), 0);
    Run(2);
    EXPECT_EQ(Wins(), 1) << "about five seconds after the connection";
    // The water runs on: opened again, it does not win again.
    ReopenAndPress(kOriginX + 108 + 125 * 2 + 40, kOriginY + 74 + 125 * 2 + 90);
}

TEST_F(MGPipesTest, KnownSolutionsAndBrokenChains)
{
    MGPipes& pipes = Opened();
    const std::vector<std::vector<int>> through1022 = {{0, 1, 1}, {0, 0, 3}, {1, 1, 2}, {2, 1, 0}, {2, 3, 2},
                                                       {3, 3, 1}, {3, 2, 3}, {4, 2, 0}, {4, 3, 2}};
    const std::vector<std::vector<int>> through103041 = {{0, 1, 1}, {0, 0, 3}, {1, 1, 2}, {2, 1, 1}, {2, 0, 3},
                                                         {4, 0, 0}, {3, 1, 3}, {3, 2, 2}, {4, 2, 0}, {4, 3, 2}};
    struct Case {
        const char* what;
        std::vector<std::vector<int>> turns;
        std::vector<int> change; // one elbow turned elsewhere after
        bool connected;
    };
    const Case cases[] = {
        {"through (1, 0) and (2, 2)", through1022, {}, true},
        {"through (1, 0), (3, 0) and (4, 1)", through103041, {}, true},
        {"the first elbow facing down", through1022, {0, 1, 0}, false},
        {"the last elbow open at the board's edge", through1022, {4, 3, 3}, false},
        {"a chain ending at an open side", through103041, {3, 2, 0}, false},
    };
    for (const Case& c : cases) {
        SetTurns(c.turns);
        if (!c.change.empty())
            SetTurns({c.change});
        EXPECT_EQ(pipes.IsConnected(pipes.mStartNode, pipes.mEndNode), c.connected) << c.what;
    }
    EXPECT_FALSE(pipes.IsConnected(-1, pipes.mEndNode));
    EXPECT_FALSE(pipes.IsConnected(pipes.mStartNode, int(pipes.mNetwork.mLinks.size())));
}

TEST_F(MGPipesTest, TurnsEdgesAndTheFirstTest)
{
    MGPipes& pipes = Opened();
    // The board's bounds take 108..733 and 74..574, but the last line is
    // past the last cell.
    const struct {
        float x, y;
        int column, row;
    } points[] = {{108, 74, 0, 0},      {732.9f, 573.9f, 4, 3}, {733, 300, -1, 1},
                  {300, 574, 1, -1},     {107.9f, 300, -1, -1},  {232, 198, 0, 0}};
    for (const auto& p : points) {
        EXPECT_EQ(MGPipes::CellColumnAt(p.x, p.y), p.column) << p.x << "," << p.y;
        EXPECT_EQ(MGPipes::CellRowAt(p.x, p.y), p.row) << p.x << "," << p.y;
    }

    // Four turns bring an elbow back, each with its sound.
    MGPipes::Cell& cell = pipes.CellAt(2, 3);
    const int before = cell.rotation;
    for (int i = 0; i < 4; ++i) {
        PressCell(2, 3);
        EXPECT_EQ(cell.rotation, (before + i + 1) % 4);
        EXPECT_EQ(cell.pipe->mRotation, float(cell.rotation) * -90.0f);
    }
    const std::vector<std::wstring> sounds = Sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), L"MGPipes_Rot"), 4);
}

TEST_F(MGPipesTest, AConnectedStartWaitsForTheFirstTurn)
{
    MGPipes& pipes = Opened();
    // Turned to a solution without a press: no network yet.
    for (const auto& t : std::vector<std::vector<int>>{{0, 1, 1}, {0, 0, 3}, {1, 1, 2}, {2, 1, 0}, {2, 3, 2},
                                                        {3, 3, 1}, {3, 2, 3}, {4, 2, 0}, {4, 3, 2}})
        while (pipes.CellAt(t[0], t[1]).rotation != t[2])
            pipes.CellAt(t[0], t[1]).Rotate();
    Run(100);
    PressCell(1, 0); // a fixed cell: tested, but there is no network yet
    EXPECT_EQ(pipes.mCompletionTime, -1.0f);
    EXPECT_EQ(pipes.mStartNode, -1);
    // Four turns of an elbow off the route: the first builds it and flows.
    PressCell(1, 2);
    EXPECT_EQ(pipes.mCompletionTime, 0.01f);
    const int turned = pipes.CellAt(1, 2).rotation;
    PressCell(1, 2);
    EXPECT_EQ(pipes.CellAt(1, 2).rotation, turned) << "no turn once the water flows";
    Move(kOriginX + 108 + 125 + 40, kOriginY + 74 + 250 + 90);
    EXPECT_EQ(Cursor(), CURSOR_HAND) << "the hand still shows";
    const std::vector<std::wstring> sounds = Sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), L"MGPipes_Water"), 1) << "not restarted";

    // Closed just before the water is through: the completion waits for
    // the panel to be open again.
    Run(490);
    EXPECT_LT(pipes.mCompletionTime, 1.0f);
    Click(30, 30);
    UpdatesUntilClosed();
    EXPECT_EQ(Wins(), 0);
    EXPECT_GT(pipes.mCompletionTime, 1.0f);
    Scene().OpenMiniGame(L"CE06_MGPipes", L"BenchWon");
    Run(50);
    EXPECT_EQ(Wins(), 0) << "still opening";
    Run(2);
    EXPECT_EQ(Wins(), 1) << "at once when open";
}

TEST_F(MGPipesTest, NothingSavedHelpAndSkip)
{
    MGPipes& pipes = Opened();
    PressCell(2, 3);
    EXPECT_EQ(pipes.GetSpecData(), L"");
    SaveAndRestore();
    EXPECT_EQ(Pipes().GetSpecData(), L"");
    EXPECT_EQ(Pipes().mStartNode, -1) << "made afresh, untested";
    Run(60);

    GetSceneOverlayStage()->ShowMiniGameHelp();
    Updates(60);
    auto help = PuzzleFrame();
    EXPECT_EQ(Hash(*help, "pipes_help"), 11973521381841498681u);
    Click(500, 300);
    Updates(60);
    Pipes().mSkipCharge = 1;
    Move(400, 610);
    Click(400, 610);
    EXPECT_TRUE(Pipes().mCompleted) << "completes at once";
    EXPECT_EQ(Pipes().mValve->mAction, nullptr) << "without the water";
    Updates(1);
    EXPECT_EQ(Wins(), 1);
    UpdatesUntilClosed();
    Scene().UnloadMiniGame(L"CE06_MGPipes");
    EXPECT_TRUE(mUnloaded.empty()) << "it unloads nothing";
}

// Nothing lies over an elbow at any of its four turns: neither the frame's
// bottom bar, which crosses the foot of the last row, nor the valve's wheel
// by the first cell, nor the waters by the inlet and the outlet.
TEST_F(MGPipesTest, EveryElbowShowsWholeAtEachTurn)
{
    MGPipes& pipes = Opened();
    int elbows = 0;
    for (int column = 0; column < MGPipes::kColumns; ++column)
        for (int row = 0; row < MGPipes::kRows; ++row) {
            MGPipes::Cell& cell = pipes.CellAt(column, row);
            if (!cell.IsElbow())
                continue;
            ++elbows;
            for (int turn = 0; turn < 4; ++turn) {
                cell.Rotate();
                Run(1);
                const std::vector<int> hidden = HiddenRowsOf(*cell.pipe);
                EXPECT_TRUE(hidden.empty()) << "cell " << column << "," << row << " turn " << cell.rotation
                                            << ": hidden from row " << hidden.front() << " to " << hidden.back();
            }
        }
    EXPECT_EQ(elbows, 15);
}

// The valve's wheel and the two waters keep clear of the board's twenty
// cells, the fixed crossings' too, before the water runs and as it flows.
TEST_F(MGPipesTest, NoOrnamentLiesOverACell)
{
    MGPipes& pipes = Opened();
    const std::vector<ExtSprite*> ornaments{pipes.mValve, pipes.mStartWater, pipes.mFinishWater};
    std::vector<ExtSprite*> elbows;
    std::vector<Place> cells;
    for (int column = 0; column < MGPipes::kColumns; ++column)
        for (int row = 0; row < MGPipes::kRows; ++row) {
            if (pipes.CellAt(column, row).IsElbow())
                elbows.push_back(pipes.CellAt(column, row).sprite);
            cells.push_back({kOriginX + 108 + 125 * column, kOriginY + 74 + 125 * row, 125, 125});
        }
    for (const int cel : {0, 2, 9}) {
        pipes.mValve->mCell = std::min(cel, pipes.mValve->CellCount() - 1);
        pipes.mStartWater->mCell = pipes.mFinishWater->mCell = cel;
        const std::vector<std::vector<int>> covered = RowsCoveredBy(ornaments, elbows, cells);
        for (size_t i = 0; i < cells.size(); ++i)
            EXPECT_TRUE(covered[i].empty()) << "cell " << i / MGPipes::kRows << "," << i % MGPipes::kRows << ", cel "
                                            << cel << ": covered from row " << covered[i].front() << " to "
                                            << covered[i].back();
    }
}

TEST_F(MGPipesTest, FrameOfTheWaterFlowing)
{
    MGPipes& pipes = Opened();
    SetTurns({{0, 1, 1}, {0, 0, 3}, {1, 1, 2}, {2, 1, 1}, {2, 0, 3}, {4, 0, 0}, {3, 1, 3}, {3, 2, 2}, {4, 2, 0}});
    SetTurns({{4, 3, 1}});
    PressCell(4, 3);
    ASSERT_EQ(pipes.mCompletionTime, 0.01f);
    Run(420);
    auto flowing = PuzzleFrame();
    const uint32_t water = PuzzleBench::At(*flowing, kOriginX + 62 + 23, kOriginY + 178 + 50);
    EXPECT_GT(water & 0xFF, (water >> 16) & 0xFF) << "blue water at the inlet";
    EXPECT_EQ(pipes.mFinishWater->mCell >= 5, true) << "the outlet pours";
    EXPECT_EQ(Hash(*flowing, "pipes_flowing"), 8354127884803475676u);
}

} // namespace
