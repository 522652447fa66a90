#pragma once
// Solvers of the puzzles whose deal is shuffled or searched, shared by the
// puzzles' own tests and by the moves the end-to-end run plays.
#include "game/minigames/MGChestLock.h"
#include "game/minigames/MGCircles.h"
#include "game/minigames/MGDigits.h"
#include "game/minigames/MGGardenGnome.h"
#include "game/minigames/MGGorgon.h"
#include "game/minigames/PuzzleHelpers.h"

#include <algorithm>
#include <array>
#include <map>
#include <queue>
#include <string>
#include <unordered_map>
#include <utility>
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

// A move of the piece in one cell to another: a gear's slide, a book's
// drag.
struct Slide {
    int fromColumn, fromRow, toColumn, toRow;
};
// The sliding gears (a fixed board): each gear's cell and where it comes
// to rest, a solution. The full breadth-first search over slides visits
// millions of boards, far too many for a test under the sanitizers; these
// 59 slides were found by a best-first search over slides guided by the
// marks not yet held, and the sliding gears' test plays them through the
// puzzle, checking each end.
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

// The digit blocks: every filling of the frame that obeys the edges, by
// backtracking place by place in reading order: the block in each place
// (column x 3 + row).
inline std::vector<std::array<int, 9>> DigitFillings()
{
    std::vector<std::array<int, 9>> found;
    std::array<int, 9> grid{};
    std::array<bool, 9> used{};
    auto fill = [&](auto&& self, int at) -> void {
        if (at == 9) {
            found.push_back(grid);
            return;
        }
        const int column = at % 3, row = at / 3;
        for (int block = 0; block < 9; ++block) {
            if (used[size_t(block)])
                continue;
            if (column > 0 && MGDigits::kEdges[grid[size_t((column - 1) * 3 + row)]][MGDigits::kRight] !=
                                  MGDigits::kEdges[block][MGDigits::kLeft])
                continue;
            if (row > 0 && MGDigits::kEdges[grid[size_t(column * 3 + row - 1)]][MGDigits::kBottom] !=
                               MGDigits::kEdges[block][MGDigits::kTop])
                continue;
            grid[size_t(column * 3 + row)] = block;
            used[size_t(block)] = true;
            self(self, at + 1);
            used[size_t(block)] = false;
        }
    };
    fill(fill, 0);
    return found;
}

// A best-first search: from the start, the states each of `moves` moves
// leads to, taken in the order of the moves so far plus the guess of the
// rest, which is 0 at the goal only. The moves found, in order; empty when
// the start is the goal or none is reached.
template <class State, class Apply, class Guess>
std::vector<int> BestFirst(const State& start, int moves, const Apply& apply, const Guess& guess)
{
    using Entry = std::pair<int, State>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    std::map<State, std::pair<State, int>> from;
    std::map<State, int> cost{{start, 0}};
    open.push({guess(start), start});
    while (!open.empty()) {
        const State at = open.top().second;
        open.pop();
        if (guess(at) == 0) {
            std::vector<int> path;
            for (State back = at; back != start; back = from[back].first)
                path.insert(path.begin(), from[back].second);
            return path;
        }
        for (int move = 0; move < moves; ++move) {
            const State next = apply(at, move);
            const int g = cost[at] + 1;
            if (auto it = cost.find(next); it != cost.end() && it->second <= g)
                continue;
            cost[next] = g;
            from[next] = {at, move};
            open.push({g + guess(next), next});
        }
    }
    return {};
}

namespace GardenGnome {

// The kinds by position, column x 6 + row.
using Kinds = std::array<int, MGGardenGnome::kTiles>;

// The eight tiles around the pivot one place on, clockwise.
inline Kinds Turned(const Kinds& kinds, int c, int r)
{
    const int ring[8][2] = {{c - 1, r - 1}, {c, r - 1}, {c + 1, r - 1}, {c + 1, r},
                            {c + 1, r + 1}, {c, r + 1}, {c - 1, r + 1}, {c - 1, r}};
    Kinds turned = kinds;
    for (int i = 0; i < 8; ++i) {
        const int* to = ring[(i + 1) % 8];
        turned[size_t(to[0] * 6 + to[1])] = kinds[size_t(ring[i][0] * 6 + ring[i][1])];
    }
    return turned;
}

inline int Misplaced(const Kinds& kinds)
{
    int misplaced = 0;
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 6; ++r)
            misplaced += kinds[size_t(c * 6 + r)] != MGGardenGnome::QuadrantKind(c, r);
    return misplaced;
}

// A best-first search over the sixteen pivots, guided by half the tiles
// out of their quadrant (never one alone: the kind it lacks is missing
// elsewhere too); the pivots (column, row) of the turns found, in order.
inline std::vector<std::pair<int, int>> Solve(const Kinds& start)
{
    const std::vector<int> found = BestFirst(
        start, 16, [](const Kinds& kinds, int pivot) { return Turned(kinds, 1 + pivot / 4, 1 + pivot % 4); },
        [](const Kinds& kinds) { return Misplaced(kinds) / 2; });
    std::vector<std::pair<int, int>> turns;
    for (int pivot : found)
        turns.push_back({1 + pivot / 4, 1 + pivot % 4});
    return turns;
}

} // namespace GardenGnome

// The bookshelf (a fixed shelf: its order is never shuffled nor saved),
// row 0 the niches': a sorting, one cell a drag. Searching the shelf's orders
// in a test takes far too long under the sanitizers: these 126 drags were
// found by a best-first search over single-cell moves guided by how far
// each book stands from its place; the bookshelf's test plays them through
// the puzzle.
inline constexpr Slide kBookSorting[] = {
    {4,1,4,0}, {3,1,4,1}, {2,1,3,1}, {8,1,9,1}, {7,1,8,1}, {6,1,7,1}, {5,1,6,1}, {4,1,5,1}, {3,1,4,1}, {6,1,6,0},
    {5,1,6,1}, {4,1,5,1}, {4,0,4,1}, {4,1,3,1}, {3,1,2,1}, {5,1,4,1}, {6,1,5,1}, {7,1,6,1}, {4,1,4,0}, {5,1,4,1},
    {6,1,5,1}, {6,0,6,1}, {4,1,3,1}, {5,1,4,1}, {8,1,7,1}, {9,1,8,1}, {6,1,5,1}, {7,1,6,1}, {8,1,7,1}, {6,1,6,0},
    {7,1,6,1}, {2,1,2,0}, {3,1,2,1}, {4,1,3,1}, {5,1,4,1}, {6,1,5,1}, {6,0,6,1}, {6,1,7,1}, {7,1,8,1}, {5,1,6,1},
    {4,1,5,1}, {4,0,4,1}, {6,1,6,0}, {5,1,6,1}, {4,1,5,1}, {6,1,7,1}, {5,1,6,1}, {8,1,9,1}, {7,1,8,1}, {6,1,7,1},
    {6,0,6,1}, {6,1,5,1}, {5,1,4,1}, {4,1,4,0}, {3,1,4,1}, {2,1,3,1}, {1,1,2,1}, {7,1,6,1}, {8,1,7,1}, {6,1,5,1},
    {7,1,6,1}, {6,1,6,0}, {5,1,6,1}, {6,1,7,1}, {4,1,5,1}, {3,1,4,1}, {2,1,3,1}, {2,0,2,1}, {5,1,6,1}, {4,1,5,1},
    {3,1,4,1}, {7,1,8,1}, {6,1,7,1}, {5,1,6,1}, {4,1,5,1}, {4,0,4,1}, {4,1,3,1}, {5,1,4,1}, {6,1,5,1}, {7,1,6,1},
    {8,1,7,1}, {9,1,8,1}, {2,1,1,1}, {3,1,2,1}, {2,1,2,0}, {1,1,2,1}, {0,1,1,1}, {4,1,3,1}, {5,1,4,1}, {4,1,4,0},
    {3,1,4,1}, {4,1,5,1}, {2,1,3,1}, {3,1,4,1}, {1,1,2,1}, {2,1,3,1}, {2,0,2,1}, {2,1,1,1}, {1,1,0,1}, {3,1,2,1},
    {2,1,1,1}, {4,1,3,1}, {3,1,2,1}, {4,0,4,1}, {4,1,3,1}, {5,1,4,1}, {6,1,5,1}, {4,1,4,0}, {5,1,4,1}, {2,1,2,0},
    {3,1,2,1}, {4,1,3,1}, {4,0,4,1}, {4,1,5,1}, {3,1,4,1}, {2,1,3,1}, {2,0,2,1}, {5,1,6,1}, {4,1,5,1}, {3,1,4,1},
    {4,1,4,0}, {5,1,4,1}, {4,1,3,1}, {4,0,4,1}, {6,1,5,1}, {6,0,6,1}
};

// The rotating rings: the rings to turn, in order, from a board (the gem
// colour in each cell) to the solved one. The shuffle's turns are not in
// a saved line, so this searches: best-first over the turns, the cost so
// far plus, colour by colour, the fewest steps that bring its four gems to
// its four cells (a gem steps one cell on along a ring it sits in). The
// guess overcounts, as one turn moves four gems; it keeps the search to
// some thousands of boards for a fifty-turn shuffle, and the turns found
// to some fifty. Empty when the board does not hold four of each colour.
inline std::vector<int> RingTurns(const std::array<int, MGCircles::kCells>& start)
{
    constexpr int kCells = MGCircles::kCells, kRings = MGCircles::kRings, kColours = MGCircles::kGemColours;
    using Board = std::array<int8_t, kCells>;
    // The fewest steps from cell to cell.
    std::array<std::array<int, kCells>, kCells> steps{};
    for (int from = 0; from < kCells; ++from) {
        steps[size_t(from)].fill(-1);
        steps[size_t(from)][size_t(from)] = 0;
        std::vector<int> queue{from};
        for (size_t i = 0; i < queue.size(); ++i)
            for (const auto& ring : MGCircles::kRingCells)
                for (int k = 0; k < 4; ++k)
                    if (ring[k] == queue[i] && steps[size_t(from)][size_t(ring[(k + 1) % 4])] < 0) {
                        steps[size_t(from)][size_t(ring[(k + 1) % 4])] = steps[size_t(from)][size_t(queue[i])] + 1;
                        queue.push_back(ring[(k + 1) % 4]);
                    }
    }
    std::array<std::array<int, 4>, kColours> homes{};
    std::array<int, kColours> count{};
    for (int cell = 0; cell < kCells; ++cell) {
        const int colour = MGCircles::kSolvedColours[cell];
        homes[size_t(colour)][size_t(count[size_t(colour)]++)] = cell;
    }
    auto guess = [&](const Board& board) {
        int total = 0;
        for (int colour = 0; colour < kColours; ++colour) {
            std::array<int, 4> gems{};
            int found = 0;
            for (int cell = 0; cell < kCells && found < 4; ++cell)
                if (board[size_t(cell)] == colour)
                    gems[size_t(found++)] = cell;
            std::array<int, 4> order{0, 1, 2, 3};
            int best = 1 << 20;
            do {
                int sum = 0;
                for (int i = 0; i < 4; ++i)
                    sum += steps[size_t(gems[size_t(i)])][size_t(homes[size_t(colour)][size_t(order[size_t(i)])])];
                best = std::min(best, sum);
            } while (std::next_permutation(order.begin(), order.end()));
            total += best;
        }
        return total;
    };
    Board board{};
    std::array<int, kColours> held{};
    for (int cell = 0; cell < kCells; ++cell) {
        if (start[size_t(cell)] < 0 || start[size_t(cell)] >= kColours)
            return {};
        board[size_t(cell)] = int8_t(start[size_t(cell)]);
        ++held[size_t(start[size_t(cell)])];
    }
    if (held != std::array<int, kColours>{4, 4, 4, 4, 4, 4})
        return {};
    return BestFirst(
        board, kRings,
        [](const Board& at, int ring) {
            Board next = at;
            for (int k = 0; k < 4; ++k)
                next[size_t(MGCircles::kRingCells[ring][(k + 1) % 4])] = at[size_t(MGCircles::kRingCells[ring][k])];
            return next;
        },
        guess);
}

} // namespace PuzzleTest

// The dice, the pipes and the angels.
#include "game/minigames/MGAngelsVsDemons.h"
#include "game/minigames/MGDice.h"
#include "game/minigames/MGPipes.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <deque>
#include <set>

namespace PuzzleTest {

// The dice on the cloister's plate: the groups swapped by carried drags.
namespace Dice {

// The middle of a cell on the canvas while the plate rests.
inline int CentreX(int column) { return 38 + 152 + 50 + 58 * column + 29; }
inline int CentreY(int row) { return 25 + 135 + 70 + 57 * row + 28; }
inline int Column(int position) { return position / 3; }
inline int Row(int position) { return position % 3; }

// A carried die's way through neighbouring cells, board positions in
// order.
using Path = std::vector<int>;

// Swaps the groups a die at a time: each die in turn, from the ends of the
// plate inwards and each pocket before the cell in front of it, is brought
// home by a breadth-first search over the positions of that die and of the
// others taken as alike, the dice already home standing still. Single steps
// of one die in a row make one drag.
class Solver {
public:
    explicit Solver(const MGDice::Board& board) : mBoard(board) {}

    std::vector<Path> Solve()
    {
        const MGDice::Board goal = MGDice::GoalBoard();
        auto at = [](int c, int r) { return c * 3 + r; };
        const int order[] = {at(0, 2), at(1, 2), at(1, 1), at(2, 0), at(2, 1),
                             at(8, 2), at(7, 2), at(7, 1), at(6, 0), at(6, 1)};
        for (int target : order) {
            if (!Stage(goal[size_t(target)], target))
                return {};
            mFrozen |= 1ull << target;
        }
        return mDrags;
    }

private:
    static std::vector<int> Neighbours(int p)
    {
        std::vector<int> n;
        const int c = Column(p), r = Row(p);
        if (c > 0)
            n.push_back(p - 3);
        if (c < 8)
            n.push_back(p + 3);
        if (r > 0)
            n.push_back(p - 1);
        if (r < 2)
            n.push_back(p + 1);
        return n;
    }

    bool Stage(int value, int target)
    {
        using Key = uint64_t;
        int from = -1;
        uint64_t others = 0;
        for (int p = 0; p < 27; ++p) {
            if (mBoard[size_t(p)] == value)
                from = p;
            else if (mBoard[size_t(p)] > 0 && !(mFrozen >> p & 1))
                others |= 1ull << p;
        }
        auto key = [](int t, uint64_t mask) { return Key(t) << 32 | mask; };
        struct Step {
            Key parent;
            int from, to;
        };
        std::unordered_map<Key, Step> seen;
        std::deque<Key> queue{key(from, others)};
        seen[queue.front()] = {0, -1, -1};
        Key found = 0;
        bool done = from == target;
        while (!queue.empty() && !done) {
            const Key k = queue.front();
            queue.pop_front();
            const int t = int(k >> 32);
            const uint64_t mask = k & 0xffffffffull;
            for (int p = 0; p < 27 && !done; ++p) {
                if (p != t && !(mask >> p & 1))
                    continue;
                for (int q : Neighbours(p)) {
                    const bool free = mBoard[size_t(q)] != MGDice::kHole && q != t && !(mask >> q & 1) &&
                                      !(mFrozen >> q & 1);
                    if (!free)
                        continue;
                    const Key next = p == t ? key(q, mask) : key(t, (mask & ~(1ull << p)) | 1ull << q);
                    if (seen.count(next))
                        continue;
                    seen[next] = {k, p, q};
                    if (int(next >> 32) == target) {
                        found = next;
                        done = true;
                        break;
                    }
                    queue.push_back(next);
                }
            }
        }
        if (!done)
            return false;
        std::vector<std::pair<int, int>> steps;
        for (Key k = found; from != target && seen[k].from >= 0; k = seen[k].parent)
            steps.emplace_back(seen[k].from, seen[k].to);
        std::reverse(steps.begin(), steps.end());
        for (auto [a, b] : steps) {
            if (!mDrags.empty() && mDrags.back().back() == a && mLastDie == mBoard[size_t(a)])
                mDrags.back().push_back(b);
            else
                mDrags.push_back({a, b});
            mLastDie = mBoard[size_t(a)];
            std::swap(mBoard[size_t(a)], mBoard[size_t(b)]);
        }
        return true;
    }

    MGDice::Board mBoard;
    uint64_t mFrozen = 0;
    std::vector<Path> mDrags;
    int mLastDie = -1;
};

} // namespace Dice

// The pipes: the elbows' turns that lead the water through.
namespace Pipes {

enum { kLeftSide, kTopSide, kRightSide, kBottomSide };
// The sides each elbow turn joins.
constexpr int kElbow[4][2] = {
    {kLeftSide, kBottomSide}, {kLeftSide, kTopSide}, {kTopSide, kRightSide}, {kBottomSide, kRightSide}};
// The fixed cells' two pipes each, by sides.
struct Fixed {
    int column, row;
    int joins[2][2];
};
constexpr Fixed kFixed[] = {
    {1, 0, {{kLeftSide, kBottomSide}, {kTopSide, kRightSide}}},
    {4, 1, {{kLeftSide, kTopSide}, {kBottomSide, kRightSide}}},
    {0, 2, {{kLeftSide, kTopSide}, {kBottomSide, kRightSide}}},
    {3, 0, {{kLeftSide, kRightSide}, {kTopSide, kBottomSide}}},
    {2, 2, {{kLeftSide, kRightSide}, {kTopSide, kBottomSide}}},
};
constexpr int kStep[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};

inline int Other(const int (&join)[2], int side) { return join[0] == side ? join[1] : join[1] == side ? join[0] : -1; }

// The turns that lead the water from the inlet into the outlet: a
// search along the chain, cell by cell, each elbow taking either turn
// that meets the side the water comes in by.
inline bool Search(int column, int row, int in, std::set<std::pair<int, int>>& used, std::vector<std::vector<int>>& turns)
{
    if (column < 0 || column >= MGPipes::kColumns || row < 0 || row >= MGPipes::kRows)
        return false;
    std::vector<int> outs;
    const Fixed* fixed = nullptr;
    for (const Fixed& f : kFixed)
        if (f.column == column && f.row == row)
            fixed = &f;
    std::vector<int> turnsFor;
    if (fixed) {
        for (const auto& join : fixed->joins)
            if (Other(join, in) >= 0) {
                outs.push_back(Other(join, in));
                turnsFor.push_back(-1);
            }
    } else if (!used.count({column, row})) {
        for (int turn = 0; turn < 4; ++turn)
            if (Other(kElbow[turn], in) >= 0) {
                outs.push_back(Other(kElbow[turn], in));
                turnsFor.push_back(turn);
            }
    }
    for (size_t i = 0; i < outs.size(); ++i) {
        if (turnsFor[i] >= 0) {
            used.insert({column, row});
            turns.push_back({column, row, turnsFor[i]});
        }
        if (column == MGPipes::kColumns - 1 && row == MGPipes::kRows - 1 && outs[i] == kRightSide)
            return true;
        if (Search(column + kStep[outs[i]][0], row + kStep[outs[i]][1], (outs[i] + 2) % 4, used, turns))
            return true;
        if (turnsFor[i] >= 0) {
            used.erase({column, row});
            turns.pop_back();
        }
    }
    return false;
}

} // namespace Pipes

// Angels against demons: a player that looks ahead at what the demons may
// answer.
namespace Angels {

using Board = MGAngelsVsDemons::Board;

// What the demons may answer a position with: the jumps of the lowest
// demon that has one, else every step of every demon.
inline std::vector<Board> DemonAnswers(const Board& board)
{
    std::vector<Board> answers;
    std::vector<int> options;
    for (int pass = 0; pass < 2 && answers.empty(); ++pass) {
        for (int k = 0; k < MGAngelsVsDemons::kDemons; ++k) {
            const int from = board.demonPoints[k];
            board.DemonOptions(from, options);
            for (int to : options) {
                const bool jump = !MGAngelsVsDemons::AreNeighbours(from, to);
                if (jump != (pass == 0))
                    continue;
                Board next = board;
                if (jump)
                    for (int m : MGAngelsVsDemons::Neighbours(from))
                        if (MGAngelsVsDemons::AreNeighbours(to, m) && next.AngelOn(m) >= 0) {
                            next.angelPoints[next.AngelOn(m)] = MGAngelsVsDemons::kStruck;
                            next.pointFree[m] = 1;
                            break;
                        }
                next.pointFree[from] = 1;
                next.pointFree[to] = 0;
                next.demonPoints[k] = to;
                answers.push_back(next);
            }
            if (pass == 0 && !answers.empty())
                break;
        }
    }
    return answers;
}

// Higher is better for the angels.
inline int Score(const Board& board)
{
    if (board.AllBlocked())
        return 1000000;
    int score = 0;
    std::vector<int> options;
    for (int point : board.angelPoints)
        if (point == MGAngelsVsDemons::kStruck)
            score -= 10000;
    for (int k = 0; k < MGAngelsVsDemons::kDemons; ++k) {
        const int from = board.demonPoints[k];
        if (board.IsBlocked(k))
            score += 300;
        board.DemonOptions(from, options);
        for (int to : options)
            score -= MGAngelsVsDemons::AreNeighbours(from, to) ? 20 : 2000;
    }
    return score;
}

struct Turn {
    int from = -1; // -1: the angel in hand from home
    int to = -1;
};

// The move whose worst answer leaves the best position, looking one more
// move of ours and its worst answer ahead.
inline int Worst(const Board& board, int depth, Turn* best);

inline std::vector<std::pair<Turn, Board>> PlayerMoves(const Board& board)
{
    std::vector<std::pair<Turn, Board>> moves;
    int home = -1;
    for (int i = 0; i < MGAngelsVsDemons::kAngels && home < 0; ++i)
        if (board.angelPoints[i] == MGAngelsVsDemons::kHome)
            home = i;
    for (int to = 0; to < MGAngelsVsDemons::kPoints; ++to) {
        if (!board.pointFree[to])
            continue;
        if (home >= 0) {
            Board next = board;
            next.angelPoints[home] = to;
            next.pointFree[to] = 0;
            moves.push_back({{-1, to}, next});
            continue;
        }
        for (int from : MGAngelsVsDemons::Neighbours(to)) {
            const int angel = board.AngelOn(from);
            if (angel < 0 || board.pointFree[from])
                continue;
            Board next = board;
            next.angelPoints[angel] = to;
            next.pointFree[to] = 0;
            next.pointFree[from] = 1;
            moves.push_back({{from, to}, next});
        }
    }
    return moves;
}

inline int Worst(const Board& board, int depth, Turn* best)
{
    int bestScore = INT_MIN;
    for (const auto& [move, next] : PlayerMoves(board)) {
        int worst = INT_MAX;
        if (next.AllBlocked()) {
            worst = Score(next);
        } else {
            for (const Board& answer : DemonAnswers(next))
                worst = std::min(worst, depth > 1 && !answer.AllBlocked() ? Worst(answer, depth - 1, nullptr)
                                                                          : Score(answer));
            if (worst == INT_MAX)
                worst = Score(next);
        }
        if (worst > bestScore) {
            bestScore = worst;
            if (best)
                *best = move;
        }
    }
    return bestScore == INT_MIN ? Score(board) : bestScore;
}

} // namespace Angels

} // namespace PuzzleTest
