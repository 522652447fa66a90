#pragma once
// Solvers of the puzzles whose deal is shuffled or searched, shared by the
// puzzles' own tests and by the moves the end-to-end run plays.
#include "game/minigames/MGGorgon.h"
#include "game/minigames/PuzzleHelpers.h"

#include <array>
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

} // namespace PuzzleTest
