// The moves the end-to-end adventure plays in its puzzles
// (tests/e2e/runs/moves/<key>.run, included by adventure.run), played on
// the bench from the deal the run pinned: the puzzle's saved line in the
// check taken once it is dealt (tests/e2e/runs/adventure.pins). A changed
// shuffle changes that pin, and moves that no longer solve the pinned deal
// fail here. With JORL_MOVES_WRITE=1 the puzzle's solver writes the moves
// first, from the pinned deal: run the adventure, re-pin it after looking
// at its frames, write the moves, then re-pin again (the run plays them).
#include "tests/game/minigames/PuzzleBench.h"
#include "tests/game/minigames/PuzzleSolvers.h"

#include "game/minigames/MGBooks.h"
#include "game/minigames/MGCircles.h"
#include "game/minigames/MGDigits.h"
#include "game/minigames/MGFence.h"
#include "game/minigames/MGGardenGnome.h"
#include "game/minigames/MGGorgon.h"
#include "game/minigames/MGHCopters.h"
#include "game/minigames/MGJukeBox.h"
#include "game/minigames/MGMagicSquare.h"
#include "game/minigames/MGPhotoPuzzle.h"
#include "game/minigames/MGSkerrin.h"
#include "game/minigames/MGStar.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace {

using PuzzleTest::PuzzleBench;

std::string Runs() { return std::string(JORL_SOURCE_DIR) + "/tests/e2e/runs/"; }

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The state of a check pinned in adventure.pins, or empty.
std::string PinnedState(const std::string& label)
{
    std::istringstream in(ReadText(Runs() + "adventure.pins"));
    for (std::string line; std::getline(in, line);)
        if (line.rfind(label + " ", 0) == 0)
            return line.substr(label.size() + 1);
    return {};
}

// The seed the run sets last before the check (a "seed N" line of
// adventure.run), if any: the puzzle opened after it is made and played
// from that seed, so the bench deals and plays it from the same.
bool RunSeed(const std::string& label, uint32_t& seed)
{
    std::istringstream in(ReadText(Runs() + "adventure.run"));
    bool found = false;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string at, action, argument;
        words >> at >> action >> argument;
        if (at.empty() || at[0] == '#')
            continue;
        if (action == "check" && argument == label)
            return found;
        if (action == "seed") {
            seed = uint32_t(std::stoul(argument));
            found = true;
        }
    }
    return false;
}

// A probe word back to its text: "\uXXXX" and "\UXXXXXXXX" escapes.
std::wstring Unword(const std::string& word)
{
    std::wstring text;
    for (size_t i = 0; i < word.size(); ++i) {
        const size_t digits = word[i] == '\\' && i + 1 < word.size() ? (word[i + 1] == 'u' ? 4 : word[i + 1] == 'U' ? 8 : 0) : 0;
        if (digits && i + 2 + digits <= word.size()) {
            text += wchar_t(std::stoul(word.substr(i + 2, digits), nullptr, 16));
            i += 1 + digits;
        } else {
            text += wchar_t(static_cast<unsigned char>(word[i]));
        }
    }
    return text;
}

// The puzzle's saved line in a pinned state's "minigame=KEY,STATE,LINE".
bool DealtLine(const std::string& state, const std::wstring& key, std::wstring& line)
{
    const size_t at = state.find(" minigame=");
    if (at == std::string::npos)
        return false;
    const size_t from = at + 10;
    const std::wstring field = Unword(state.substr(from, state.find(' ', from) - from));
    const size_t first = field.find(L',');
    const size_t second = first == std::wstring::npos ? first : field.find(L',', first + 1);
    if (second == std::wstring::npos || field.substr(0, first) != key)
        return false;
    // The probe writes an empty line as "-".
    line = field.substr(second + 1);
    if (line == L"-")
        line.clear();
    return true;
}

using Lines = std::vector<std::string>;

std::string At(int x, int y) { return "at." + std::to_string(x) + "." + std::to_string(y); }

// Each eye of the one answer pressed, the face waited out, the key put in
// and turned.
Lines GorgonMoves(MiniGameBase& puzzle)
{
    auto& gorgon = dynamic_cast<MGGorgon&>(puzzle);
    const std::vector<int> answers = PuzzleTest::GorgonAnswers(gorgon);
    if (answers.size() != 1)
        return {};
    Lines lines;
    for (int eye = 0; eye < MGGorgon::kEyes; ++eye)
        if (answers[0] & (1 << eye))
            lines.push_back("+20 click " + At(int(gorgon.mEyes[size_t(eye)].mX), int(gorgon.mEyes[size_t(eye)].mY)));
    const std::string keyhole = At(gorgon.mOriginX + gorgon.mKeyholeX, gorgon.mOriginY + gorgon.mKeyholeY);
    lines.push_back("+310 move panel");
    lines.push_back("+60 click inventory.L02_Key");
    lines.push_back("+50 click " + keyhole);
    lines.push_back("+20 click " + keyhole);
    return lines;
}

// The solver's shifts as drags from each line's middle tile, the tiles let
// part, the key put in and turned.
Lines SkerrinMoves(MiniGameBase& puzzle)
{
    using namespace PuzzleTest::Skerrin;
    Colours board{};
    if (!Parse(puzzle.GetSpecData(), board))
        return {};
    Lines lines;
    for (const LineShift& m : Solve(board)) {
        const std::string from = m.row ? At(CentreX(2), CentreY(m.line)) : At(CentreX(m.line), CentreY(2));
        const int pixels = m.shift * kTile;
        lines.push_back("+5 drag " + from + (m.row ? " " + std::to_string(pixels) + " 0" : " 0 " + std::to_string(pixels)));
    }
    if (lines.empty())
        return {};
    lines.push_back("+210 move panel");
    lines.push_back("+60 click inventory.SkerrinKey");
    lines.push_back("+50 click at.512.300");
    lines.push_back("+70 click at.512.300");
    lines.push_back("+5 click at.512.300");
    return lines;
}

// The order of the buttons that wins (the light before the candy, the
// mouse before the dog), then the photo.
Lines PhotoMoves(MiniGameBase& puzzle)
{
    auto& photo = dynamic_cast<MGPhotoPuzzle&>(puzzle);
    Lines lines;
    for (int button : {MGPhotoPuzzle::kLight, MGPhotoPuzzle::kCandy, MGPhotoPuzzle::kMouse, MGPhotoPuzzle::kDog,
                       MGPhotoPuzzle::kPhoto}) {
        const auto& record = photo.mButtons[size_t(button)];
        lines.push_back("+50 click " + At(photo.mPanelX + record.mX + 35, photo.mPanelY + record.mY + 35));
    }
    return lines;
}

// Swaps toward the row rule's arrangement, each cell's tile fetched from
// where it lies; the rows are checked half a second after a swap.
Lines MagicSquareMoves(MiniGameBase& puzzle)
{
    auto& square = dynamic_cast<MGMagicSquare&>(puzzle);
    auto cellAt = [](int cell) { return At(374 + 84 * (cell / 4), 154 + 84 * (cell % 4)); };
    const std::array<int, 16> target = PuzzleTest::RowRuleArrangement();
    std::array<int, 16> cells = square.mCells;
    Lines lines;
    for (int cell = 0; cell < 16; ++cell) {
        if (cells[size_t(cell)] == target[size_t(cell)])
            continue;
        const int from = int(std::find(cells.begin(), cells.end(), target[size_t(cell)]) - cells.begin());
        std::swap(cells[size_t(cell)], cells[size_t(from)]);
        lines.push_back("+60 click " + cellAt(cell));
        lines.push_back("+5 click " + cellAt(from));
    }
    return lines;
}

// Each slide of the fixed board's solution as a drag one cell its way;
// the gear comes to rest within 0.3 s.
Lines SokobanMoves(MiniGameBase&)
{
    Lines lines;
    for (const PuzzleTest::Slide& slide : PuzzleTest::kSokobanSolution) {
        const int dx = slide.toColumn > slide.fromColumn ? 60 : slide.toColumn < slide.fromColumn ? -60 : 0;
        const int dy = slide.toRow > slide.fromRow ? 60 : slide.toRow < slide.fromRow ? -60 : 0;
        lines.push_back("+35 drag " + At(262 + 60 * slide.fromColumn, 147 + 60 * slide.fromRow) + " " +
                        std::to_string(dx) + " " + std::to_string(dy));
    }
    return lines;
}

// The fewest presses of the border buttons, each swap's fade let end.
Lines ChestLockMoves(MiniGameBase& puzzle)
{
    auto& lock = dynamic_cast<MGChestLock&>(puzzle);
    std::string pieces;
    for (const MGChestLock::Slot& slot : lock.mSlots)
        pieces += char('0' + slot.mPiece);
    Lines lines;
    for (int button : PuzzleTest::ChestLockAnswer(pieces, lock))
        lines.push_back("+60 click " + At(211 + lock.mButtons[size_t(button)].mX, 23 + lock.mButtons[size_t(button)].mY));
    return lines;
}

// Three coins in the slot; the catcher steered by the fewest presses of
// the two buttons through the jump table to the right record, which is
// fetched and played; the compartment gives the diadem, then closes.
Lines JukeBoxMoves(MiniGameBase& puzzle)
{
    auto& box = dynamic_cast<MGJukeBox&>(puzzle);
    constexpr int kLeft = 112, kTop = 24;
    Lines lines;
    for (int coin = 0; coin < 3; ++coin) {
        lines.push_back("+20 move panel");
        lines.push_back("+60 click inventory.Coin_25cents");
        lines.push_back("+50 click " + At(kLeft + 480, kTop + 358));
    }
    std::vector<int> previous(MGJukeBox::kLevels, -1), button(MGJukeBox::kLevels, -1);
    std::vector<int> queue{box.mCatcherLevel};
    previous[size_t(box.mCatcherLevel)] = box.mCatcherLevel;
    for (size_t i = 0; i < queue.size(); ++i)
        for (int b = 0; b < 2; ++b) {
            const int next = box.mJumpTable[queue[i]][b];
            if (previous[size_t(next)] < 0) {
                previous[size_t(next)] = queue[i];
                button[size_t(next)] = b;
                queue.push_back(next);
            }
        }
    std::vector<int> route;
    for (int level = box.mRightRecord; level != box.mCatcherLevel; level = previous[size_t(level)])
        route.insert(route.begin(), button[size_t(level)]);
    // Powered up within half a second; each jump glides for a second.
    std::string wait = "+60";
    for (int b : route) {
        lines.push_back(wait + " click " + (b == 0 ? At(kLeft + 539, kTop + 360) : At(kLeft + 596, kTop + 359)));
        wait = "+101";
    }
    lines.push_back(wait + " click " + At(kLeft + 652, kTop + 359));
    // Caught, carried, played, and the compartment open.
    lines.push_back("+1030 click " + At(kLeft + 575, kTop + 487));
    lines.push_back("+200 click " + At(kLeft + 575, kTop + 487));
    return lines;
}

// The ram put in, then the rams and wolves crossed: a search over the
// seven spots for the presses (each piece goes its one way, a step or a
// jump onto the free spot), each move let end before the next.
Lines FenceMoves(MiniGameBase& puzzle)
{
    auto& fence = dynamic_cast<MGFence&>(puzzle);
    constexpr int kRam = 1, kWolf = 2;
    std::array<int, MGFence::kSpots> spots{kRam, kRam, kRam, 0, kWolf, kWolf, kWolf};
    std::vector<int> presses;
    std::function<bool()> search = [&]() {
        if (spots == std::array<int, MGFence::kSpots>{kWolf, kWolf, kWolf, 0, kRam, kRam, kRam})
            return true;
        for (int from = 0; from < MGFence::kSpots; ++from) {
            if (!spots[size_t(from)])
                continue;
            const int way = spots[size_t(from)] == kRam ? 1 : -1;
            for (int reach : {1, 2}) {
                const int to = from + way * reach;
                if (to < 0 || to >= MGFence::kSpots || spots[size_t(to)])
                    continue;
                std::swap(spots[size_t(from)], spots[size_t(to)]);
                presses.push_back(from);
                if (search())
                    return true;
                presses.pop_back();
                std::swap(spots[size_t(from)], spots[size_t(to)]);
                break;
            }
        }
        return false;
    };
    if (!search())
        return {};
    Lines lines = {"+20 move panel", "+60 click inventory.L07MG01SLOT", "+50 click at.512.300"};
    for (int spot : presses) {
        int x = 0, y = 0;
        MGFence::GetSpotPosition(spot, x, y);
        lines.push_back("+40 click " + At(fence.mOriginX + x + 46, fence.mOriginY + y + 48));
    }
    return lines;
}

// The five gems and the shining star set, then the fifteen rays traced in
// one go from the top tip: every point meets an even number of rays, so a
// walk that uses each ray once (spliced from closed loops) exists.
Lines StarMoves(MiniGameBase& puzzle)
{
    auto& star = dynamic_cast<MGStar&>(puzzle);
    Lines lines;
    for (int gem = 0; gem < MGStar::kStones; ++gem) {
        lines.push_back("+20 move panel");
        lines.push_back("+60 click inventory.Grave_Gem");
        lines.push_back("+50 click at.512.384");
    }
    lines.push_back("+20 move panel");
    lines.push_back("+60 click inventory.ShiningStar");
    lines.push_back("+50 click at.512.384");
    bool used[MGStar::kPoints][MGStar::kPoints] = {};
    std::vector<int> stack{0}, walk;
    while (!stack.empty()) {
        const int at = stack.back();
        int next = -1;
        for (int to = 0; to < MGStar::kPoints && next < 0; ++to)
            if (!used[at][to] && star.FindRay(at, to))
                next = to;
        if (next < 0) {
            walk.push_back(at);
            stack.pop_back();
            continue;
        }
        used[at][next] = used[next][at] = true;
        stack.push_back(next);
    }
    if (walk.size() != size_t(MGStar::kRays) + 1)
        return {};
    for (size_t i = walk.size() - 1; i-- > 0;)
        lines.push_back("+30 click " + At(star.mPlayRect.x + int(star.mPoints[walk[i]].x),
                                          star.mPlayRect.y + int(star.mPoints[walk[i]].y)));
    return lines;
}

// The fourth helicopter put in, then the fewest flights home found by a
// search over the pads (the ring and its two links, one pad free), each
// flight let land; the glasses taken once the cover has faded.
Lines HCoptersMoves(MiniGameBase& puzzle)
{
    auto& pads = dynamic_cast<MGHCopters&>(puzzle);
    using Places = std::array<int, MGHCopters::kPads>;
    Places start{};
    for (int i = 0; i < MGHCopters::kPads; ++i)
        start[size_t(i)] = pads.mPads[i].helicopter ? pads.mPads[i].helicopter->number : 0;
    // The missing one stands on its pad once brought.
    if (pads.mLocked)
        start[2] = 4;
    const Places home{0, 1, 2, 3, 4, 5};
    std::map<Places, std::pair<Places, int>> previous{{start, {start, -1}}};
    std::vector<Places> queue{start};
    for (size_t i = 0; i < queue.size() && !previous.count(home); ++i) {
        const Places at = queue[i];
        const int free = int(std::find(at.begin(), at.end(), 0) - at.begin());
        for (int pad = 0; pad < MGHCopters::kPads; ++pad) {
            const int link = pad == 0 ? 3 : pad == 3 ? 0 : pad == 2 ? 4 : pad == 4 ? 2 : -1;
            if (free != (pad + 1) % MGHCopters::kPads && free != (pad + MGHCopters::kPads - 1) % MGHCopters::kPads &&
                free != link)
                continue;
            Places next = at;
            std::swap(next[size_t(pad)], next[size_t(free)]);
            if (previous.emplace(next, std::make_pair(at, pad)).second)
                queue.push_back(next);
        }
    }
    if (!previous.count(home))
        return {};
    std::vector<int> presses;
    for (Places at = home; at != start; at = previous.at(at).first)
        presses.insert(presses.begin(), previous.at(at).second);
    Lines lines = {"+20 move panel", "+60 click inventory.CE_HCopter", "+50 click at.512.300"};
    for (int pad : presses)
        lines.push_back("+110 click " + At(pads.mOriginX + pads.mPads[pad].x, pads.mOriginY + pads.mPads[pad].y));
    lines.push_back("+300 click " + At(pads.mOriginX + 357, pads.mOriginY + 283));
    return lines;
}

// Moves played with nothing drawn until the last: a long solution costs
// the run little, and the checks after it draw again. The first move comes
// an update later, so that the wait is under way.
Lines Undrawn(Lines lines)
{
    if (lines.empty())
        return lines;
    int total = 0;
    for (const std::string& line : lines)
        total += std::stoi(line.substr(1));
    const int first = std::stoi(lines[0].substr(1));
    lines[0] = "+" + std::to_string(first > 0 ? first - 1 : 0) + lines[0].substr(lines[0].find(' '));
    lines.insert(lines.begin(), "+1 wait " + std::to_string(total - 1));
    return lines;
}

// The solver's turns, each ring pressed as soon as the rings it shares a
// cell with (itself too) have come to rest from the turns before; then the
// jaw let drop and the lever put in and pulled.
Lines RingsMoves(MiniGameBase& puzzle)
{
    auto& rings = dynamic_cast<MGCircles&>(puzzle);
    std::array<int, MGCircles::kCells> board{};
    for (int cell = 0; cell < MGCircles::kCells; ++cell)
        board[size_t(cell)] = rings.mGems[cell].colour;
    const std::vector<int> turns = PuzzleTest::RingTurns(board);
    if (turns.empty())
        return {};
    auto share = [](int a, int b) {
        for (int cell : MGCircles::kRingCells[a])
            if (std::count(std::begin(MGCircles::kRingCells[b]), std::end(MGCircles::kRingCells[b]), cell))
                return true;
        return false;
    };
    // A turn takes 0.6 s, its ring at rest in the 61st update; one more for
    // a margin.
    constexpr int kTurnUpdates = 62;
    std::vector<int> pressed;
    Lines lines;
    int last = 0;
    for (size_t i = 0; i < turns.size(); ++i) {
        int at = i == 0 ? 1 : pressed.back() + 1;
        for (size_t j = 0; j < i; ++j)
            if (share(turns[i], turns[j]))
                at = std::max(at, pressed[j] + kTurnUpdates);
        const MGCircles::Ring& ring = rings.mRings[size_t(turns[i])];
        lines.push_back("+" + std::to_string(at - last) + " click " +
                        At(rings.mPlayRect.x + ring.centreX, rings.mPlayRect.y + ring.centreY));
        pressed.push_back(at);
        last = at;
    }
    // The jaw waits a second and drops over another.
    lines.push_back("+260 move panel");
    lines.push_back("+60 click inventory.Lever_for_L06");
    lines.push_back("+50 click " + At(rings.mPlayRect.x + 700, rings.mPlayRect.y + 400));
    lines.push_back("+10 click " + At(rings.mPlayRect.x + 720, rings.mPlayRect.y + 200));
    return Undrawn(lines);
}

// The tiles turned about the pivots the search found, each slide let end
// (0.03 of the way an update); the panels let open over the gem, which a
// press takes.
Lines GardenGnomeMoves(MiniGameBase& puzzle)
{
    auto& gnome = dynamic_cast<MGGardenGnome&>(puzzle);
    PuzzleTest::GardenGnome::Kinds kinds{};
    for (int i = 0; i < MGGardenGnome::kTiles; ++i)
        kinds[size_t(i)] = gnome.mTiles[size_t(i)]->kind;
    Lines lines;
    for (const auto& [column, row] : PuzzleTest::GardenGnome::Solve(kinds))
        lines.push_back("+35 click " + At(gnome.mOriginX + MGGardenGnome::CentreX(column),
                                          gnome.mOriginY + MGGardenGnome::CentreY(row)));
    if (lines.empty())
        return {};
    // The glow a second, the panels' slide three.
    lines.push_back("+450 click " + At(512, 300));
    return Undrawn(lines);
}

// The one filling the edges allow, each block carried from its tray place
// to its place in the frame.
Lines DigitsMoves(MiniGameBase& puzzle)
{
    auto& digits = dynamic_cast<MGDigits&>(puzzle);
    const auto fillings = PuzzleTest::DigitFillings();
    if (fillings.size() != 1)
        return {};
    auto middle = [&](float x, float y) { return At(digits.mOriginX + int(x) + 42, digits.mOriginY + int(y) + 42); };
    Lines lines;
    for (int place = 0; place < MGDigits::kBlocks; ++place) {
        const int block = fillings[0][size_t(place)];
        if (digits.mGrid[size_t(place)] == block)
            continue;
        const auto tray = std::find(digits.mTray.begin(), digits.mTray.end(), block);
        if (tray == digits.mTray.end() || digits.mGrid[size_t(place)] >= 0 || digits.mDragged >= 0)
            return {};
        lines.push_back("+20 click " + middle(MGDigits::TrayX(int(tray - digits.mTray.begin())), 482));
        lines.push_back("+20 click " + middle(MGDigits::SlotX(place / 3), MGDigits::SlotY(place % 3)));
    }
    return Undrawn(lines);
}

// The shelf's fixed sorting as drags of 60 pixels from each cell's middle.
Lines BooksMoves(MiniGameBase& puzzle)
{
    auto& books = dynamic_cast<MGBooks&>(puzzle);
    Lines lines;
    for (const PuzzleTest::Slide& step : PuzzleTest::kBookSorting)
        lines.push_back("+4 drag " +
                        At(books.mOriginX + int(MGBooks::BookX(step.fromColumn)) + 29,
                           books.mOriginY + int(MGBooks::BookY(step.fromRow)) + 118) +
                        " " + std::to_string(60 * (step.toColumn - step.fromColumn)) + " " +
                        std::to_string(60 * (step.toRow - step.fromRow)));
    return Undrawn(lines);
}

// Plays lines of moves on the bench as the run would.
using Player = std::function<void(const Lines&)>;

struct RunPuzzle {
    const wchar_t* key;
    // The check of adventure.run that pins the deal.
    const char* label;
    std::function<Lines(MiniGameBase&)> solve;
    // Instead, for a puzzle that answers the moves at random: the solver
    // plays each move as it finds it, seeing the answer before the next.
    std::function<Lines(MiniGameBase&, const Player&)> play = nullptr;
};

// The dice put in, each group's dice carried home a cell an update through
// the ways the solver found, then the plate taken once it has slid far
// enough.
Lines DiceMoves(MiniGameBase& puzzle)
{
    using namespace PuzzleTest::Dice;
    auto& dice = dynamic_cast<MGDice&>(puzzle);
    const std::vector<Path> drags = Solver(dice.mBoard).Solve();
    if (drags.empty())
        return {};
    Lines lines;
    // The first drag waits for the die's fixing sound; each next one for
    // the last to be let go.
    size_t previous = 0;
    for (const Path& path : drags) {
        const int x = CentreX(Column(path[0])), y = CentreY(Row(path[0]));
        std::string line = "+" + std::to_string(previous + 3) + " drag " + At(x, y);
        for (size_t i = 1; i < path.size(); ++i)
            line += " " + std::to_string(CentreX(Column(path[i])) - x) + " " + std::to_string(CentreY(Row(path[i])) - y);
        lines.push_back(line);
        previous = path.size() - 1;
    }
    // The flash, then the plate a third of its way down.
    lines.push_back("+200 click at.512.300");
    return lines;
}

// The turns the search along the chain found, each elbow pressed round to
// its turn; should the deal already let the water through, a press off the
// way tests it.
Lines PipesMoves(MiniGameBase& puzzle)
{
    auto& pipes = dynamic_cast<MGPipes&>(puzzle);
    std::set<std::pair<int, int>> used;
    std::vector<std::vector<int>> turns;
    if (!PuzzleTest::Pipes::Search(0, 1, PuzzleTest::Pipes::kLeftSide, used, turns))
        return {};
    auto press = [&](int column, int row) {
        return "+5 click " + At(pipes.mOriginX + 108 + 125 * column + 62, pipes.mOriginY + 74 + 125 * row + 62);
    };
    Lines lines;
    for (const auto& t : turns)
        for (int n = (t[2] - pipes.CellAt(t[0], t[1]).rotation + 4) % 4; n > 0; --n)
            lines.push_back(press(t[0], t[1]));
    for (int c = 0; c < MGPipes::kColumns && lines.empty(); ++c)
        for (int r = 0; r < MGPipes::kRows && lines.empty(); ++r)
            if (pipes.CellAt(c, r).IsElbow() && !used.count({c, r}))
                lines.push_back(press(c, r));
    return lines;
}

// The player that looks a move and the demons' worst answer ahead, played
// against the demons as they answer, each move and its answer let end.
Lines AngelsMoves(MiniGameBase& puzzle, const Player& play)
{
    using namespace PuzzleTest::Angels;
    auto& game = dynamic_cast<MGAngelsVsDemons&>(puzzle);
    auto point = [&](int p) {
        return At(game.mPlayRect.x + int(MGAngelsVsDemons::CentreX(p)),
                  game.mPlayRect.y + int(MGAngelsVsDemons::CentreY(p)));
    };
    Lines lines;
    for (int turns = 0; game.mWinTimer < 0 && turns < 80; ++turns) {
        if (game.mFailFadeIn >= 0)
            return {};
        Turn move;
        Worst(game.mBoard, 1, &move);
        Lines next;
        // A second after the last move, when presses count again; the
        // run draws none of the frames between.
        next.push_back("+1 wait 108");
        if (move.from >= 0) {
            next.push_back("+109 click " + point(move.from));
            next.push_back("+5 click " + point(move.to));
        } else {
            next.push_back("+109 click " + point(move.to));
        }
        play(next);
        lines.insert(lines.end(), next.begin(), next.end());
    }
    return game.mWinTimer >= 0 ? lines : Lines{};
}

const std::vector<RunPuzzle>& Puzzles()
{
    static const std::vector<RunPuzzle> puzzles = {
        {L"L02_Gorgon", "gorgon-open", GorgonMoves},
        {L"L04_Skerrin", "skerrin-dealt", SkerrinMoves},
        {L"L08_PhotoPuzzle", "photo-dealt", PhotoMoves},
        {L"L25_MagicSquare", "square-dealt", MagicSquareMoves},
        {L"L30_Sokoban", "gears-dealt", SokobanMoves},
        {L"L09_ChestLock", "chest-dealt", ChestLockMoves},
        {L"L11_Jukebox", "jukebox-dealt", JukeBoxMoves},
        {L"MGFence", "fence-open", FenceMoves},
        {L"L15_Star", "star-open", StarMoves},
        {L"CE01_HCopters", "hcopters-open", HCoptersMoves},
        {L"L06_Dice", "dice-dealt", DiceMoves},
        {L"CE06_MGPipes", "pipes-open", PipesMoves},
        {L"L06_AngelsDemons", "angels-dealt", nullptr, AngelsMoves},
        {L"L06_Circles", "rings-open", RingsMoves},
        {L"L19_GardenGnome", "gnome-dealt", GardenGnomeMoves},
        {L"CE03_MgDigits", "digits-dealt", DigitsMoves},
        {L"CE07_MGBooks", "books-dealt", BooksMoves},
    };
    return puzzles;
}

void PrintTo(const RunPuzzle& puzzle, std::ostream* out)
{
    const std::wstring key = puzzle.key;
    *out << std::string(key.begin(), key.end());
}

class RunMovesTest : public PuzzleBench, public ::testing::WithParamInterface<RunPuzzle> {
protected:
    // The puzzle opened and restored to the pinned deal.
    MiniGameBase& Dealt()
    {
        const RunPuzzle& p = GetParam();
        std::wstring line;
        EXPECT_TRUE(DealtLine(PinnedState(p.label), p.key, line)) << "no deal of the puzzle pinned at " << p.label;
        if (uint32_t seed = 0; RunSeed(p.label, seed))
            FixSeeds(seed);
        MiniGameBase& puzzle = Open(p.key);
        puzzle.SetSpecData(line);
        Updates(51);
        EXPECT_EQ(puzzle.GetSpecData(), line) << "the pinned deal restores";
        return puzzle;
    }

    // Plays a moves file as the run probe would, one update per "+1".
    void Play(const std::string& text)
    {
        // Nothing drawn: only the moves count here, and drawing costs.
        mQuiet = true;
        std::istringstream in(text);
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            std::istringstream words(line);
            std::string at, action, name;
            words >> at >> action >> name;
            if (at.empty() || at[0] == '#')
                continue;
            ASSERT_EQ(at[0], '+') << "moves count from the line before: " << line;
            UpdatesUndrawn(std::stoi(at.substr(1)));
            int x = 0, y = 0;
            const bool point = std::sscanf(name.c_str(), "at.%d.%d", &x, &y) == 2;
            if (action == "click" && point) {
                Click(x, y);
            } else if (action == "drag" && point) {
                std::vector<std::pair<int, int>> steps;
                for (int dx = 0, dy = 0; words >> dx >> dy;)
                    steps.emplace_back(dx, dy);
                ASSERT_FALSE(steps.empty()) << "a drag goes somewhere: " << line;
                // Down, moved to each point an update apart, let go in the
                // update after the last.
                Press(x, y);
                for (const auto& [dx, dy] : steps) {
                    UpdatesUndrawn(1);
                    Move(x + dx, y + dy);
                }
                UpdatesUndrawn(1);
                Release(x + steps.back().first, y + steps.back().second);
            } else if (action == "click" && name.rfind("inventory.", 0) == 0) {
                const std::string item = name.substr(10);
                Hold(std::wstring(item.begin(), item.end()));
            } else if (action == "move" && name == "panel") {
                // Raises the panel in the game; nothing of the puzzle's.
            } else if (action == "wait") {
                // The run leaves those updates undrawn and counts on from
                // the line, as the bench does: nothing more to run.
            } else {
                ADD_FAILURE() << "line " << number << ": not a move the bench plays: " << line;
            }
        }
    }
};

TEST_P(RunMovesTest, TheWrittenMovesSolveThePinnedDeal)
{
    const RunPuzzle& p = GetParam();
    const std::string file = Runs() + "moves/" + std::string(p.key, p.key + std::wcslen(p.key)) + ".run";
    MiniGameBase* puzzle = &Dealt();
    const char* write = std::getenv("JORL_MOVES_WRITE");
    if (write && *write && std::string(write) != "0") {
        const Lines lines = p.play ? p.play(*puzzle,
                                            [&](const Lines& moves) {
                                                std::string text;
                                                for (const std::string& move : moves)
                                                    text += move + "\n";
                                                Play(text);
                                            })
                                   : p.solve(*puzzle);
        ASSERT_FALSE(lines.empty()) << "the solver found no moves";
        std::string text = "# The moves of " + std::string(p.key, p.key + std::wcslen(p.key)) +
                           ", written by its solver from the deal pinned at " + p.label +
                           " (tests/game/minigames/RunMovesTest.cpp).\n";
        for (const std::string& line : lines)
            text += line + "\n";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        std::printf("wrote %s\n", file.c_str());
        if (p.play) {
            // Played already: dealt again for the written moves.
            UpdatesUntilClosed(1000);
            Scene().UnloadMiniGame(p.key);
            Dealt();
        }
    }
    const std::string moves = ReadText(file);
    ASSERT_FALSE(moves.empty()) << "no moves in " << file;
    const int before = Wins();
    Play(moves);
    UpdatesUntilClosed(1000);
    EXPECT_EQ(Wins() - before, 1) << "the moves win the puzzle, once";
}

INSTANTIATE_TEST_SUITE_P(Adventure, RunMovesTest, ::testing::ValuesIn(Puzzles()),
                         [](const ::testing::TestParamInfo<RunPuzzle>& info) {
                             const std::wstring key = info.param.key;
                             return std::string(key.begin(), key.end());
                         });

} // namespace
