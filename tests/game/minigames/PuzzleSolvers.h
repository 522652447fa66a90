#pragma once
// Solvers of the puzzles whose deal is shuffled or searched, shared by the
// puzzles' own tests and by the moves the end-to-end run plays.
#include "game/minigames/MGChestLock.h"
#include "game/minigames/MGGorgon.h"
#include "game/minigames/PuzzleHelpers.h"

#include <array>
#include <string>
#include <unordered_map>
#include <string>
#include <vector>

namespace PuzzleTest {

// The Gorgon's press sets (bit n: eye n pressed once) that light all eight.
inline std::vector<int> GorgonAnswers(const MGGorgon& gorgon)
{
    std::vector<int> answers;
    for (int set = 0; set < 256; ++set) {
        int lit = 0;
        for (int eye = 0; eye < MGGorgon::kEyes; ++eye)
            if (set & (1 << eye))
                for (int toggled : gorgon.mLinks[size_t(eye)])
                    lit ^= 1 << toggled;
        if (lit == 255)
            answers.push_back(set);
    }
    return answers;
}

namespace Skerrin {

// The board's pixels on the canvas: the play rectangle's corner plus the
// board's offset.
constexpr int kLeft = 136 + 112;
constexpr int kTop = 30 + 19;
constexpr int kTile = 108;
inline int CentreX(int column) { return kLeft + kTile * column + kTile / 2; }
inline int CentreY(int row) { return kTop + kTile * row + kTile / 2; }

// The colours by board position, column by column, as the saved line has
// them.
using Colours = std::array<int, 25>;

// False when the line is not a board.
inline bool Parse(const std::wstring& line, Colours& colours)
{
    return ScanIntegers(line, colours.data(), 25) == 25;
}

// A row moved right (or a column moved down) by `shift` cells, wrapping.
inline Colours Shifted(Colours board, bool row, int line, int shift)
{
    Colours moved = board;
    for (int i = 0; i < 5; ++i) {
        const int to = ((i + shift) % 5 + 5) % 5;
        if (row)
            moved[size_t(to * 5 + line)] = board[size_t(i * 5 + line)];
        else
            moved[size_t(line * 5 + to)] = board[size_t(line * 5 + i)];
    }
    return moved;
}

struct LineShift {
    bool row;
    int line, shift;
};

// Solves a board row by row: a tile of the row's colour found below is
// brought in by the four shifts that swap it with a wrong tile of the row
// and leave the rows above as they were: its column up into the row, the
// row one cell on, the column back down. Only colours count within a row,
// so the row itself and those below may be shifted freely. Empty when the
// board has not five tiles of each colour.
inline std::vector<LineShift> Solve(Colours board)
{
    std::vector<LineShift> moves;
    auto apply = [&](LineShift m) {
        m.shift = ((m.shift % 5) + 5) % 5;
        if (m.shift > 2)
            m.shift -= 5;
        if (m.shift == 0)
            return;
        board = Shifted(board, m.row, m.line, m.shift);
        moves.push_back(m);
    };
    for (int r = 0; r < 4; ++r) {
        for (;;) {
            int bad = -1;
            for (int c = 0; c < 5 && bad < 0; ++c)
                if (board[size_t(c * 5 + r)] != r)
                    bad = c;
            if (bad < 0)
                break;
            int column = -1, below = -1;
            for (int rr = r + 1; rr < 5 && column < 0; ++rr)
                for (int c = 0; c < 5 && column < 0; ++c)
                    if (board[size_t(c * 5 + rr)] == r) {
                        column = c;
                        below = rr;
                    }
            if (column < 0)
                return {};
            // The wrong tile beside the column, to the left.
            apply({true, r, (column - 1) - bad});
            apply({false, column, -(below - r)});
            apply({true, r, 1});
            apply({false, column, below - r});
        }
    }
    return moves;
}

} // namespace Skerrin

// The magic square: four rows of four numbers from 1 to 16, each adding up
// to 34, found by backtracking over the numbers in order: the tile for each
// cell.
inline std::array<int, 16> RowRuleArrangement()
{
    std::array<int, 16> rowOf{};
    std::array<int, 4> sum{}, count{};
    auto place = [&](auto&& self, int number) -> bool {
        if (number > 16)
            return true;
        for (int row = 0; row < 4; ++row) {
            if (count[size_t(row)] == 4 || sum[size_t(row)] + number > 34)
                continue;
            // The row's last number must close it at 34.
            if (count[size_t(row)] == 3 && sum[size_t(row)] + number != 34)
                continue;
            rowOf[size_t(number - 1)] = row;
            sum[size_t(row)] += number;
            ++count[size_t(row)];
            if (self(self, number + 1))
                return true;
            sum[size_t(row)] -= number;
            --count[size_t(row)];
        }
        return false;
    };
    place(place, 1);
    std::array<int, 16> cells{};
    std::array<int, 4> used{};
    for (int tile = 0; tile < 16; ++tile) {
        const int row = rowOf[size_t(tile)];
        cells[size_t(used[size_t(row)]++ * 4 + row)] = tile;
    }
    return cells;
}

// The sliding gears (a fixed board): a slide of the gear in one cell.
struct Slide {
    int fromColumn, fromRow, toColumn, toRow;
};
// A solution: each gear's cell and where it comes to rest. The full
// breadth-first search over slides visits millions of boards, far too many
// for a test under the sanitizers; these 59 slides were found by a
// best-first search over slides guided by the marks not yet held, and the
// sliding gears' test plays them through the puzzle, checking each end.
inline constexpr Slide kSokobanSolution[] = {
    {1, 4, 1, 0}, {1, 0, 7, 0}, {5, 4, 5, 2}, {5, 2, 3, 2}, {2, 4, 1, 4}, {1, 4, 1, 0}, {3, 4, 1, 4}, {3, 2, 3, 4},
    {6, 4, 5, 4}, {5, 4, 5, 2}, {5, 2, 3, 2}, {3, 4, 2, 4}, {3, 2, 3, 4}, {7, 4, 5, 4}, {5, 4, 5, 2}, {8, 4, 5, 4},
    {7, 0, 7, 4}, {1, 0, 7, 0}, {7, 4, 8, 4}, {7, 0, 7, 4}, {5, 2, 3, 2}, {5, 4, 5, 2}, {7, 4, 5, 4}, {1, 4, 1, 0},
    {1, 0, 7, 0}, {7, 0, 7, 4}, {7, 4, 6, 4}, {0, 4, 1, 4}, {1, 4, 1, 0}, {1, 0, 7, 0}, {7, 0, 7, 4}, {2, 4, 0, 4},
    {3, 4, 1, 4}, {3, 2, 3, 4}, {1, 4, 1, 0}, {3, 4, 1, 4}, {5, 2, 3, 2}, {3, 2, 3, 4}, {1, 4, 1, 1}, {3, 4, 1, 4},
    {1, 4, 1, 2}, {0, 4, 3, 4}, {1, 2, 1, 4}, {3, 4, 3, 2}, {1, 4, 3, 4}, {1, 1, 1, 4}, {1, 4, 2, 4}, {1, 0, 1, 4},
    {1, 4, 0, 4}, {2, 4, 1, 4}, {3, 4, 2, 4}, {3, 2, 3, 4}, {1, 4, 1, 0}, {2, 4, 1, 4}, {1, 4, 1, 1}, {0, 4, 2, 4},
    {1, 1, 1, 4}, {1, 4, 0, 4}, {1, 0, 1, 4},
};

// The chest lock: the fewest button presses from the layout (the piece in
// each cell, as digits) to every piece home: a search
// from both ends at once, each layer taken from the smaller side.
inline std::vector<int> ChestLockAnswer(const std::string& from, const MGChestLock& lock)
{
    const std::string home = "012345678";
    std::unordered_map<std::string, std::vector<int>> fore{{from, {}}}, back{{home, {}}};
    std::vector<std::string> foreEdge{from}, backEdge{home};
    while (!foreEdge.empty() && !backEdge.empty()) {
        for (const std::string& at : foreEdge)
            if (auto met = back.find(at); met != back.end()) {
                std::vector<int> path = fore[at];
                path.insert(path.end(), met->second.rbegin(), met->second.rend());
                return path;
            }
        const bool forward = foreEdge.size() <= backEdge.size();
        auto& seen = forward ? fore : back;
        auto& edge = forward ? foreEdge : backEdge;
        std::vector<std::string> next;
        for (const std::string& at : edge)
            for (int b = 0; b < MGChestLock::kButtons; ++b) {
                std::string to = at;
                std::swap(to[size_t(lock.mButtons[size_t(b)].mFirst)], to[size_t(lock.mButtons[size_t(b)].mSecond)]);
                if (seen.count(to))
                    continue;
                seen[to] = seen[at];
                seen[to].push_back(b);
                next.push_back(to);
            }
        edge = next;
    }
    return {};
}

} // namespace PuzzleTest
