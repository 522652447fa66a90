// Every puzzle's saved line, written at any moment of play, restores into a
// fresh puzzle that writes the same line again. Play is random: presses of
// either button over the puzzle, drags, releases (or none, the button left
// down), runs of updates, items brought (mostly those the puzzle takes),
// and the skip once charged; between any two of them the line may be
// written. Most points are taken near those the adventure's recorded moves
// press in each puzzle (tests/e2e/runs/moves/<key>.run), where its pieces
// stand. Each puzzle has a floor: one that waits for its items is given
// them and writes lines past that, play goes on after a win, and once in
// its play the line goes through a save file and back into the scene.
#include "tests/game/minigames/PuzzleBench.h"

#include "game/minigames/CreateMiniGame.h"
#include "game/ui/InterfacePanel.h"

#include <algorithm>
#include <cwchar>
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

bool LockedWord(const std::wstring& line) { return line.rfind(L"Locked", 0) == 0; }

// What a puzzle's play takes from the pointer, and for one that starts
// locked, which of its lines it writes while it still waits for them.
struct Play {
    const wchar_t* key;
    std::vector<const wchar_t*> takes;
    bool (*waiting)(const std::wstring& line);
};

const Play kPlays[] = {
    {L"L02_Gorgon", {L"L02_Key"}, nullptr},
    // Three coins; the skip works from the third on.
    {L"L11_Jukebox", {L"Coin_25cents"},
     [](const std::wstring& line) { return line == L"0" || line == L"1" || line == L"2"; }},
    {L"L06_Circles", {L"Lever_for_L06"}, nullptr},
    {L"L09_ChestLock", {L"PuzzlePiece"}, [](const std::wstring& line) { return line.rfind(L"Y", 0) == 0; }},
    {L"L06_Dice", {L"L10_Dice"}, LockedWord},
    {L"L06_SquareParking", {L"ArrowForL06MG"}, LockedWord},
    {L"L19_GardenGnome", {L"GnomeTile"}, LockedWord},
    {L"L14_Camera", {L"PhotoRotater"}, nullptr},
    {L"L08_PhotoPuzzle", {L"DogButton"}, LockedWord},
    {L"MGFence", {L"L07MG01SLOT"}, LockedWord},
    // Twelve angels.
    {L"L06_AngelsDemons", {L"Angel"}, LockedWord},
    // Five stones and the star, before the light: the first two numbers.
    {L"L15_Star", {L"Grave_Gem", L"ShiningStar"},
     [](const std::wstring& line) {
         int star = 0, stones = 0;
         return std::swscanf(line.c_str(), L"%d%d", &star, &stones) != 2 || star == 0 || stones < 5;
     }},
    {L"L04_Skerrin", {L"PuzzleTiles", L"SkerrinKey"}, LockedWord},
    {L"L25_MagicSquare", {L"MagicSqareBlock"}, LockedWord},
    {L"L34_Train", {}, nullptr},
    {L"L30_Sokoban", {L"SokobanTile"}, LockedWord},
    {L"CE03_MgDigits", {L"CE_DigitBlock"}, LockedWord},
    {L"CE01_HCopters", {L"CE_HCopter"}, LockedWord},
    {L"CE06_MGPipes", {}, nullptr},
    {L"CE07_MGBooks", {L"CE_BookN5", L"CE_BookN6", L"CE_BookN9"},
     [](const std::wstring& line) { return line != L"1 1 1"; }},
};

// Every item some puzzle takes: brought to another puzzle, a wrong one.
std::vector<const wchar_t*> AllItems()
{
    std::vector<const wchar_t*> items;
    for (const Play& play : kPlays)
        items.insert(items.end(), play.takes.begin(), play.takes.end());
    return items;
}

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
    const std::vector<const wchar_t*> items = AllItems();
    for (const wchar_t* item : items)
        ASSERT_NE(Inventory::GetInstance()->FindItem(item), nullptr) << Jorl::WStringToString(item);
    ASSERT_EQ(std::size(kPlays), MiniGameKinds().size());
    // Once in each puzzle's play, its line goes through a save file.
    constexpr int kSavedAt = 500;
    uint32_t seed = 1;
    size_t lines = 0;
    for (const MiniGameKind& kind : MiniGameKinds()) {
        SCOPED_TRACE(Jorl::WStringToString(kind.key));
        const Play* play = std::find_if(std::begin(kPlays), std::end(kPlays),
                                        [&](const Play& p) { return kind.key == std::wstring(p.key); });
        ASSERT_NE(play, std::end(kPlays));
        LevelManager::DeleteInstance();
        MakeScene();
        mTried.clear();
        mQuiet = true;
        Open(kind.key);
        UpdatesUndrawn(60);
        ExpectLineRestores(kind.key, -1);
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
        // Mostly an item the puzzle takes, else any.
        auto item = [&] {
            const std::vector<const wchar_t*>& from = !play->takes.empty() && pick(0, 3) != 0 ? play->takes : items;
            return from[size_t(pick(0, int(from.size()) - 1))];
        };
        bool down = false;
        for (int step = 0; step < 1000; ++step) {
            if (!Scene().GetCurrentMiniGame()) {
                // Closed by a press outside (the skip's too), or after its
                // win: opened again, as the scene's object opens it.
                Scene().OpenMiniGame(kind.key, L"BenchWon");
                UpdatesUndrawn(60);
                down = false;
            }
            if (step == kSavedAt) {
                const std::wstring line = Puzzle().GetSpecData();
                const bool open = Puzzle().mState == MiniGameBase::kOpen;
                SaveAndRestore();
                const auto& held = Scene().mMiniGames;
                ASSERT_TRUE(std::any_of(held.begin(), held.end(), [&](const auto& game) {
                    return game && game->mName == kind.key;
                })) << "not restored from the save file";
                EXPECT_EQ(mRestoredLine, line) << "through the save file";
                EXPECT_EQ(Scene().GetCurrentMiniGame() == &Puzzle(), open) << "saved open, restored open";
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
                    Bring(item(), px, py);
            } else {
                // The skip charged, as two minutes of waiting charge it, and
                // pressed.
                MiniGameBase& puzzle = Puzzle();
                puzzle.mSkipCharge = 1.0f;
                const ImageButton& skip = *puzzle.mSkipButton;
                Click(int(skip.mX) + skip.mWidth / 2, int(skip.mY) + skip.mHeight / 2);
                down = false;
            }
            if (pick(0, 3) == 0)
                ExpectLineRestores(kind.key, step);
            if (HasFailure())
                break;
        }
        ExpectLineRestores(kind.key, -1);
        if (play->waiting) {
            EXPECT_TRUE(std::any_of(mTried.begin(), mTried.end(), [&](const std::wstring& line) {
                return !play->waiting(line);
            })) << "no line written once it had what it waits for";
        }
        lines += mTried.size();
        if (HasFailure())
            break;
    }
    EXPECT_GT(lines, 200u);
}

} // namespace
