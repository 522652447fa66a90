// The train track on the bench: a route searched from the start to the
// finish and laid from the queue as its tiles come, the others laid and
// blown up at once; the countdown's ticks, the crash at the start's open
// end, the queue's bands, refused bombs, the third crash sparing its cells;
// presses at the drawn cells' edges; the lives through a save file; help,
// skip and the unloads; the frame of a crash.
#include "tests/game/minigames/PuzzleBench.h"

#include "game/minigames/MGTrain.h"
#include "game/sprite/ExtSprite.h"

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

using PuzzleTest::PuzzleBench;

constexpr int kOriginX = 117, kOriginY = 30;
// Sides of a cell, and the sides each tile type joins.
enum { kLeftSide, kTopSide, kRightSide, kBottomSide };
constexpr int kJoins[7][2][2] = {
    {{kLeftSide, kRightSide}, {-1, -1}},   {{kTopSide, kBottomSide}, {-1, -1}},
    {{kLeftSide, kRightSide}, {kTopSide, kBottomSide}}, {{kBottomSide, kRightSide}, {-1, -1}},
    {{kBottomSide, kLeftSide}, {-1, -1}},  {{kTopSide, kLeftSide}, {-1, -1}},
    {{kTopSide, kRightSide}, {-1, -1}},
};
constexpr int kStep[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};

// The side a tile leads out of when entered from `in`, -1 when it does not.
int ExitOf(int type, int in)
{
    for (const auto& join : kJoins[type]) {
        if (join[0] == in)
            return join[1];
        if (join[1] == in)
            return join[0];
    }
    return -1;
}

class MGTrainTest : public PuzzleBench {
protected:
    MGTrain& Opened()
    {
        Open(L"L34_Train");
        Sounds();
        return Train();
    }
    MGTrain& Train() { return static_cast<MGTrain&>(Puzzle()); }
    static void Run(int n)
    {
        for (int i = 0; i < n; ++i)
            Scene().Update();
    }
    static size_t Count(const std::vector<std::wstring>& sounds, const wchar_t* name)
    {
        return size_t(std::count(sounds.begin(), sounds.end(), name));
    }
    // A press at a point relative to the board's origin.
    void At(int x, int y, bool right = false) { Click(kOriginX + x, kOriginY + y, right); }
    void CellPress(int column, int row) { At(304 + 60 * column, 77 + 60 * row); }
    void TakeFromQueue(int k) { At(142, 286 + 62 * k); }

    // The empty cells a track from the start's right edge into the finish's
    // left edge needs, with the tile each takes: a breadth-first search
    // that runs through laid tiles as they lie and around rocks.
    std::map<std::pair<int, int>, int> SearchRoute()
    {
        const MGTrain& train = Train();
        struct Visit {
            int column, row, in;
        };
        std::map<std::pair<int, int>, std::pair<std::pair<int, int>, int>> came; // cell -> (from cell, type)
        std::deque<Visit> queue{{1, 0, kLeftSide}};
        came[{1, 0}] = {{0, 0}, -1};
        std::pair<int, int> end{-1, -1};
        while (!queue.empty() && end.first < 0) {
            const Visit v = queue.front();
            queue.pop_front();
            const int content = train.mBoard[v.column][v.row];
            std::vector<int> types;
            if (content == MGTrain::kEmpty)
                types = {0, 1, 3, 4, 5, 6};
            else if (content >= 0 && content <= 6)
                types = {content};
            for (int type : types) {
                const int out = ExitOf(type, v.in);
                if (out < 0)
                    continue;
                const int c = v.column + kStep[out][0], r = v.row + kStep[out][1];
                if (c < 0 || c >= 8 || r < 0 || r >= 8 || came.count({c, r}))
                    continue;
                const int next = train.mBoard[c][r];
                if (next == MGTrain::kFinish) {
                    if (out == kRightSide) {
                        came[{c, r}] = {{v.column, v.row}, type};
                        end = {c, r};
                    }
                    continue;
                }
                if (next == MGTrain::kRock || next == MGTrain::kStart)
                    continue;
                if (next >= 0 && next <= 6 && ExitOf(next, (out + 2) % 4) < 0)
                    continue; // a laid tile that does not take the track from this side
                came[{c, r}] = {{v.column, v.row}, type};
                queue.push_back({c, r, (out + 2) % 4});
            }
        }
        std::map<std::pair<int, int>, int> needed;
        if (end.first < 0)
            return needed;
        // Walk back: each cell's entry holds the tile of the cell before it.
        for (std::pair<int, int> cell = end; cell != std::make_pair(1, 0);) {
            const auto& [from, type] = came[cell];
            if (train.mBoard[from.first][from.second] == MGTrain::kEmpty)
                needed[from] = type;
            cell = from;
        }
        return needed;
    }

    // Lays the route from the queue: a tile that fits goes to its cell, any
    // other is laid on a spare cell with the bomb armed, which blows it up
    // at once.
    void LayRoute(std::map<std::pair<int, int>, int> needed, std::pair<int, int> spare)
    {
        MGTrain& train = Train();
        for (int presses = 0; !needed.empty() && presses < 500; ++presses) {
            bool laid = false;
            for (int k = 0; k < 3 && !laid; ++k)
                for (auto it = needed.begin(); it != needed.end(); ++it)
                    if (it->second == train.mNextTiles[k]) {
                        TakeFromQueue(k);
                        CellPress(it->first.first, it->first.second);
                        EXPECT_EQ(train.mBoard[it->first.first][it->first.second], it->second);
                        needed.erase(it);
                        laid = true;
                        break;
                    }
            if (laid)
                continue;
            TakeFromQueue(0);
            At(141, 490);
            ASSERT_TRUE(train.mBombArmed);
            CellPress(spare.first, spare.second);
            ASSERT_EQ(train.mBoard[spare.first][spare.second], MGTrain::kEmpty) << "laid and blown up";
            ASSERT_FALSE(train.mBombArmed);
        }
        EXPECT_TRUE(needed.empty());
    }
};

TEST_F(MGTrainTest, ASearchedRouteLaidFromTheQueueTakesTheTrainToTheFinish)
{
    MGTrain& train = Opened();
    const auto needed = SearchRoute();
    ASSERT_FALSE(needed.empty()) << "a route exists";
    // A spare cell off the route for the tiles that do not fit.
    std::pair<int, int> spare{-1, -1};
    for (int c = 0; c < 8 && spare.first < 0; ++c)
        for (int r = 7; r >= 0 && spare.first < 0; --r)
            if (train.mBoard[c][r] == MGTrain::kEmpty && !needed.count({c, r}))
                spare = {c, r};
    LayRoute(needed, spare);
    EXPECT_TRUE(SearchRoute().empty()) << "nothing left to lay";
    EXPECT_GT(Count(Sounds(), L"MGTrain_Attach"), needed.size() - 1);

    for (int i = 0; i < 20000 && !train.mFinished; ++i)
        Scene().Update();
    ASSERT_TRUE(train.mFinished);
    EXPECT_EQ(train.mLives, 3) << "no crash on the way";
    EXPECT_EQ(Count(Sounds(), L"MGTrain_TrainFinish"), 1u);
    Run(132);
    EXPECT_EQ(Wins(), 0);
    Run(1);
    EXPECT_EQ(Wins(), 1) << "133 updates after the arrival";
    UpdatesUntilClosed();
    EXPECT_EQ(Wins(), 1);
}

TEST_F(MGTrainTest, TheCountdownTicksAndTheBareStartCrashes)
{
    MGTrain& train = Opened();
    Updates(1);
    EXPECT_EQ(Sounds(), (std::vector<std::wstring>{L"MGTrain_Tick"})) << "15 to 14";
    // A tick each second down to 1 to 0; the start in the update that
    // reaches 0, without a tick; the locomotive moves from the next.
    size_t ticks = 1;
    int updates = 1;
    std::vector<std::wstring> sounds;
    for (; updates < 1600 && !Count(sounds, L"MGTrain_TrainStart"); ++updates) {
        Scene().Update();
        sounds = Sounds();
        ticks += Count(sounds, L"MGTrain_Tick");
    }
    EXPECT_EQ(ticks, 15u);
    EXPECT_EQ(Count(sounds, L"MGTrain_Tick"), 0u) << "no tick with the start";
    EXPECT_NEAR(updates, 1500, 1);
    const float startX = train.mCars[0].x;
    EXPECT_EQ(startX, MGTrain::CellX(0));
    Run(1);
    EXPECT_GT(train.mCars[0].x, startX);
    EXPECT_EQ(train.mCars[0].y, MGTrain::CellY(0));
    // Out of the start's right edge onto nothing: a crash after a second.
    int running = 1;
    for (; running < 200 && train.mLives == 3; ++running)
        Scene().Update();
    EXPECT_NEAR(running, 100, 3);
    EXPECT_EQ(train.mLives, 2);
    sounds = Sounds();
    EXPECT_EQ(Count(sounds, L"MGTrain_Crash"), 1u);
    EXPECT_EQ(train.mCars[0].countdown, 15.0f) << "back for another run";
    EXPECT_EQ(train.mCars[0].x, MGTrain::CellX(0));
    EXPECT_EQ(train.GetSpecData(), L"2");
}

TEST_F(MGTrainTest, TheQueueBandsAndTheCellsAtTheirEdges)
{
    MGTrain& train = Opened();
    // Which tile a press in the queue takes.
    const struct {
        int y, k;
    } bands[] = {{256, 0}, {316, 0}, {317, 1}, {378, 1}, {379, 2}, {440, 2}};
    for (const auto& band : bands) {
        const int expected = train.mNextTiles[band.k];
        At(142, band.y);
        EXPECT_EQ(train.mHeldTile, expected) << band.y;
        // Laid on an empty cell to free the pointer.
        CellPress(4, 7);
        ASSERT_EQ(train.mHeldTile, -1);
        At(141, 490);
        CellPress(4, 7);
        ASSERT_EQ(train.mBoard[4][7], MGTrain::kEmpty);
    }

    // A press lands in the cell drawn under it: cells are 60 pixels from
    // (274, 47), and up to a cell left of or above the grid still counts
    // as column or row 0.
    const struct {
        int x, y;
        int column, row; // -1: no cell
    } presses[] = {
        {333, 227, 0, 3}, {334, 227, 1, 3}, {753, 227, 7, 3}, {754, 227, -1, -1}, {220, 227, 0, 3},
        {514, 106, 4, 0}, {514, 107, 4, 1}, {514, 526, 4, 7}, {514, 527, -1, -1}, {514, 20, 4, 0},
    };
    for (const auto& press : presses) {
        int column = 0, row = 0;
        const bool inside = MGTrain::CellAt(press.x, press.y, column, row);
        EXPECT_EQ(inside, press.column >= 0) << press.x << "," << press.y;
        if (!inside || train.mBoard[column][row] != MGTrain::kEmpty)
            continue;
        EXPECT_EQ(column, press.column) << press.x << "," << press.y;
        EXPECT_EQ(row, press.row) << press.x << "," << press.y;
        TakeFromQueue(0);
        const int tile = train.mHeldTile;
        At(press.x, press.y);
        EXPECT_EQ(train.mBoard[press.column][press.row], tile) << "laid where pressed";
        At(141, 490);
        At(press.x, press.y);
        EXPECT_EQ(train.mBoard[press.column][press.row], MGTrain::kEmpty);
    }
}

TEST_F(MGTrainTest, RefusedBombsAndTheThirdCrash)
{
    MGTrain& train = Opened();
    At(141, 490);
    ASSERT_TRUE(train.mBombArmed);
    const struct {
        const char* what;
        int column, row;
    } refused[] = {{"the start", 0, 0}, {"the finish", 7, 5}, {"a rock", 5, 2}, {"an empty cell", 4, 4}};
    for (const auto& cell : refused) {
        const int before = train.mBoard[cell.column][cell.row];
        CellPress(cell.column, cell.row);
        EXPECT_TRUE(train.mBombArmed) << cell.what;
        EXPECT_EQ(train.mBoard[cell.column][cell.row], before) << cell.what;
    }
    At(141, 490, true);
    EXPECT_FALSE(train.mBombArmed) << "the right button puts it back";

    // The player's tiles in the spared cells (3, 2) and (5, 6) and in
    // (4, 7), which is not.
    for (auto [c, r] : {std::pair{3, 2}, std::pair{5, 6}, std::pair{4, 7}}) {
        TakeFromQueue(0);
        CellPress(c, r);
        ASSERT_NE(train.mBoard[c][r], MGTrain::kEmpty);
    }
    const int keptA = train.mBoard[3][2], keptB = train.mBoard[5][6];
    for (int crash = 1; crash <= 3; ++crash) {
        for (MGTrain::Car& car : train.mCars)
            car.countdown = std::min(car.countdown, 0.005f);
        Run(120);
        EXPECT_EQ(train.mLives, crash == 3 ? 3 : 3 - crash) << crash;
    }
    for (ExtSprite* icon : train.mLifeIcons) {
        EXPECT_EQ(icon->mColor.mAlpha, 255) << "shown again at once";
        EXPECT_EQ(icon->mScaleX, 1.0f);
    }
    EXPECT_EQ(train.mBoard[3][6], MGTrain::kEmpty) << "a tile laid at the start goes too";
    EXPECT_EQ(train.mBoard[4][7], MGTrain::kEmpty);
    EXPECT_EQ(train.mBoard[2][4], 0) << "spared";
    EXPECT_EQ(train.mBoard[3][2], keptA);
    EXPECT_EQ(train.mBoard[5][6], keptB);
    EXPECT_EQ(train.mBoard[5][2], int(MGTrain::kRock));
}

TEST_F(MGTrainTest, TheLivesThroughASaveFile)
{
    MGTrain& train = Opened();
    TakeFromQueue(0);
    CellPress(4, 7);
    for (MGTrain::Car& car : train.mCars)
        car.countdown = std::min(car.countdown, 0.005f);
    Run(60);
    Sounds();
    Run(60);
    ASSERT_EQ(train.mLives, 2);
    for (MGTrain::Car& car : train.mCars)
        car.countdown = std::min(car.countdown, 0.005f);
    Run(120);
    ASSERT_EQ(train.GetSpecData(), L"1");
    SaveAndRestore();
    MGTrain& restored = Train();
    EXPECT_EQ(restored.GetSpecData(), L"1");
    EXPECT_EQ(restored.mLifeIcons[0]->mColor.mAlpha, 255);
    EXPECT_EQ(restored.mLifeIcons[1]->mColor.mAlpha, 0);
    EXPECT_EQ(restored.mLifeIcons[2]->mColor.mAlpha, 0);
    EXPECT_EQ(restored.mBoard[4][7], MGTrain::kEmpty) << "the board starts again";
    EXPECT_EQ(restored.mBoard[3][6], 2);
    EXPECT_EQ(restored.mCars[0].countdown, 15.0f - 0.01f) << "its first update";

    for (const std::wstring line : {L"", L"0", L"4", L"x"}) {
        auto other = std::unique_ptr<MiniGameBase>(CreateMiniGame(L"L34_Train", L"BenchWon"));
        other->SetSpecData(line);
        EXPECT_EQ(other->GetSpecData(), L"3");
    }
}

TEST_F(MGTrainTest, HelpSkipAndTheUnloads)
{
    MGTrain& train = Opened();
    Updates(51);
    GetSceneOverlayStage()->ShowMiniGameHelp();
    Updates(60);
    auto help = PuzzleFrame();
    EXPECT_EQ(Hash(*help, "train_help"), 3156471001293227832u);
    Click(500, 300);
    Updates(60);

    train.mSkipCharge = 1;
    Move(400, 610);
    Click(400, 610);
    EXPECT_TRUE(train.mCompleted) << "the train's skip completes at once";
    Updates(1);
    EXPECT_EQ(Wins(), 1);
    UpdatesUntilClosed();
    Scene().UnloadMiniGame(L"L34_Train");
    EXPECT_EQ(mUnloaded, (std::vector<std::wstring>{L"MGTrain_Attach", L"MGTrain_TrainStart", L"MGTrain_TrainMove",
                                                    L"MGTrain_Bomb", L"MGTrain_Crash", L"MGTrain_TrainFinish",
                                                    L"MGTrain_NewTile", L"MGTrain_Tick"}))
        << "the tick too";
}

TEST_F(MGTrainTest, FramesOfTheBoardAndACrash)
{
    MGTrain& train = Opened();
    Updates(51);
    TakeFromQueue(1);
    Move(kOriginX + 420, kOriginY + 400);
    auto board = PuzzleFrame();
    const uint32_t rock = PuzzleBench::At(*board, kOriginX + int(MGTrain::CellX(5)) - 8, kOriginY + int(MGTrain::CellY(2)) - 8);
    EXPECT_TRUE(SceneTest::ColourNear(rock, 0xFFA6A299)) << "the rock in (5, 2), on its lit side";
    EXPECT_EQ(Hash(*board, "train_board"), 3581961291007502683u);
    for (MGTrain::Car& car : train.mCars)
        car.countdown = std::min(car.countdown, 0.005f);
    Run(130);
    ASSERT_EQ(train.mLives, 2);
    auto crash = PuzzleFrame();
    const uint32_t lost = PuzzleBench::At(*crash, kOriginX + 139, kOriginY + 200);
    EXPECT_GT((lost >> 16) & 0xFF, (lost >> 8) & 0xFF) << "the third life going red";
    EXPECT_EQ(Hash(*crash, "train_crash"), 6967014162094710908u);
}

} // namespace
