// Every puzzle's saved line, written at any moment of play, restores into a
// fresh puzzle that writes the same line again. Play is random: presses of
// either button over the puzzle, drags, releases (or none, the button left
// down), runs of updates, the items the puzzles take brought at random, and
// the skip once charged; between any two of them the line may be written.
// Most points are taken near those the adventure's recorded moves press in
// each puzzle (tests/e2e/runs/moves/<key>.run), where its pieces stand.
#include "tests/game/minigames/PuzzleBench.h"

#include "game/minigames/CreateMiniGame.h"
#include "game/ui/InterfacePanel.h"

#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using PuzzleTest::PuzzleBench;
using Point = std::pair<int, int>;

// The items the puzzles take from the pointer.
const wchar_t* const kPuzzleItems[] = {
    L"Angel",       L"CE_BookN5",     L"CE_BookN6",       L"CE_BookN9",   L"PhotoRotater", L"PuzzlePiece",
    L"Lever_for_L06", L"L10_Dice",    L"CE_DigitBlock",   L"L07MG01SLOT", L"GnomeTile",    L"L02_Key",
    L"CE_HCopter",  L"Coin_25cents",  L"MagicSqareBlock", L"DogButton",   L"PuzzleTiles",  L"SkerrinKey",
    L"SokobanTile", L"ArrowForL06MG", L"Grave_Gem",       L"ShiningStar",
};

// The points the recorded moves of the puzzle press and drag through:
// "at.X.Y", then for a drag the offsets from there in pairs. None when the
// puzzle has no recorded moves.
std::vector<Point> RecordedPoints(const std::wstring& key)
{
    std::ifstream in(std::string(JORL_SOURCE_DIR) + "/tests/e2e/runs/moves/" + Jorl::WStringToString(key) + ".run");
    std::vector<Point> points;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string word;
        while (words >> word && word.rfind("at.", 0) != 0) {
        }
        int x = 0, y = 0;
        if (std::sscanf(word.c_str(), "at.%d.%d", &x, &y) != 2)
            continue;
        points.emplace_back(x, y);
        for (int dx = 0, dy = 0; words >> dx >> dy;)
            points.emplace_back(x + dx, y + dy);
    }
    return points;
}

class SavedLines : public PuzzleBench {
protected:
    // The line the open puzzle writes now, restored into a fresh puzzle of
    // its kind as the loading of a save makes it, written again. A line is
    // all the restore is given: one seen already is not tried again.
    void ExpectLineRestores(const std::wstring& key, int step)
    {
        const std::wstring line = Puzzle().GetSpecData();
        if (!mTried.insert(line).second)
            return;
        std::unique_ptr<MiniGameBase> fresh(CreateMiniGame(key, L"BenchWon"));
        ASSERT_NE(fresh, nullptr);
        fresh->mStage = Scene().mMiniGameStage.get();
        fresh->SetSpecData(line);
        EXPECT_EQ(fresh->GetSpecData(), line) << "written at step " << step;
    }

    std::set<std::wstring> mTried;
};

TEST_F(SavedLines, EveryPuzzlesLineWrittenAtAnyMomentRestoresAsItWas)
{
    for (const wchar_t* item : kPuzzleItems)
        ASSERT_NE(Inventory::GetInstance()->FindItem(item), nullptr) << Jorl::WStringToString(item);
    uint32_t seed = 1;
    size_t lines = 0;
    for (const MiniGameKind& kind : MiniGameKinds()) {
        SCOPED_TRACE(Jorl::WStringToString(kind.key));
        LevelManager::DeleteInstance();
        MakeScene();
        mTried.clear();
        mQuiet = true;
        Open(kind.key);
        UpdatesUndrawn(60);
        std::mt19937 random(seed++);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
        const std::vector<Point> recorded = RecordedPoints(kind.key);
        const MiniGameBase::Area area = Puzzle().mPlayRect;
        // A point of the puzzle, off the heads-up display (which takes the
        // presses there): mostly near a recorded one, else anywhere in the
        // panel.
        auto point = [&] {
            for (;;) {
                Point p{pick(area.x, area.x + area.width - 1), pick(area.y, area.y + area.height - 1)};
                if (!recorded.empty() && pick(0, 4) != 0) {
                    p = recorded[size_t(pick(0, int(recorded.size()) - 1))];
                    p.first += pick(-8, 8);
                    p.second += pick(-8, 8);
                }
                if (p.first >= area.x && p.first < area.x + area.width && p.second >= area.y &&
                    p.second < area.y + area.height && !InterfacePanel::GetInstance()->CapturesPoint(p.first, p.second))
                    return p;
            }
        };
        bool down = false;
        for (int step = 0; step < 1000; ++step) {
            if (!Scene().GetCurrentMiniGame()) {
                // Closed by a press outside (the skip's too): opened again,
                // as the scene's object opens it, until it is won.
                if (Puzzle().mWon)
                    break;
                Scene().OpenMiniGame(kind.key, L"BenchWon");
                UpdatesUndrawn(60);
                down = false;
            }
            const int what = pick(0, 99);
            if (what < 35) {
                // A press, a few moves a piece's width or so along one axis
                // or to another point, and mostly its release.
                auto [px, py] = point();
                Press(px, py, pick(0, 9) == 0);
                down = true;
                for (int moves = pick(0, 4); moves > 0; --moves) {
                    if (pick(0, 2) == 0) {
                        std::tie(px, py) = point();
                    } else {
                        const int by = pick(-90, 90);
                        (pick(0, 1) ? px : py) += by;
                    }
                    Move(px, py);
                }
                if (pick(0, 4) != 0) {
                    Release(px, py);
                    down = false;
                }
            } else if (what < 50) {
                const auto [px, py] = point();
                Move(px, py);
            } else if (what < 60) {
                const auto [px, py] = point();
                Release(px, py);
                down = false;
            } else if (what < 85) {
                // The last one drawn now and then, as the game draws.
                UpdatesUndrawn(pick(0, 59));
                mQuiet = pick(0, 9) != 0;
                Updates(1);
                mQuiet = true;
            } else if (what < 99 || step < 800) {
                const auto [px, py] = point();
                if (!down)
                    Bring(kPuzzleItems[pick(0, int(std::size(kPuzzleItems)) - 1)], px, py);
            } else {
                // The skip charged, as two minutes of waiting charge it, and
                // pressed.
                MiniGameBase& puzzle = Puzzle();
                puzzle.mSkipCharge = 1.0f;
                const ImageButton& skip = *puzzle.mSkipButton;
                Click(int(skip.mX) + skip.mWidth / 2, int(skip.mY) + skip.mHeight / 2);
                down = false;
            }
            if (pick(0, 2) == 0)
                ExpectLineRestores(kind.key, step);
            if (HasFailure())
                break;
        }
        ExpectLineRestores(kind.key, -1);
        lines += mTried.size();
        if (HasFailure())
            break;
    }
    EXPECT_GT(lines, 200u);
}

} // namespace
