// The puzzles' frames at their busiest, in 32-bit software on the sample
// game's data: one update and one draw of the puzzle, as a frame of the
// game makes them, beside pixman composing the same pictures
// (RecordedFrame.h). Each puzzle is driven headless to its moment on the
// puzzle tests' bench (PuzzleBench.h) with its seeds fixed, and set back
// there, untimed, before every frame:
// - the Gorgon's smoke at its widest, three and a third seconds after the
//   face wakes;
// - the rings a quarter second into the win flash, the sparks of the ring
//   hovered for three seconds before still rising;
// - the rings' first update, which shuffles the board, and its draw;
// - the juke box's show: the dancer, the curtain a third up, the lamps lit
//   and the compartment's wheel turning;
// - the train just after a game over, every tile laid on the board
//   blowing up at once and the cars tilted at the crash site;
// - the angels, nine on the board and the rest beside it, their stars
//   twinkling.
// Beside the table each moment prints its worst frame (processor time).
#include "bench/Harness.h"
#include "bench/RecordedFrame.h"

#include "game/minigames/MGAngelsVsDemons.h"
#include "game/minigames/MGCircles.h"
#include "game/minigames/MGGorgon.h"
#include "game/minigames/MGJukeBox.h"
#include "game/minigames/MGTrain.h"
#include "tests/game/minigames/PuzzleBench.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The puzzle tests' bench, set up and torn down with the figure; nothing
// is drawn between the steps that lead to the moment.
class Stand : public PuzzleTest::PuzzleBench {
public:
    Stand()
    {
        SetUp();
        mQuiet = true;
    }
    ~Stand() override { TearDown(); }
    void TestBody() override {}

    using PuzzleBench::Click;
    using PuzzleBench::FixSeeds;
    using PuzzleBench::Hold;
    using PuzzleBench::Move;
    using PuzzleBench::Open;
    using PuzzleBench::Puzzle;
    using PuzzleBench::Scene;

    // Updates of the puzzle alone: the scene's own (its panel's, its
    // objects') carry on from one opening to the next and draw from the
    // generators, so that a puzzle driven through them would not come back
    // to the same moment.
    void UpdatesUndrawn(int n)
    {
        for (int i = 0; i < n; ++i)
            Puzzle().Update();
    }

    // The puzzle of that key opened anew (the one open before unloaded),
    // the seeds fixed first so that every opening deals the same.
    MiniGameBase& Reopen(const std::wstring& key)
    {
        Scene().UnloadMiniGame(key);
        // The pointer away from the board, as at the first opening: a
        // puzzle opened under it would see it hover from the start.
        Move(0, 0);
        FixSeeds(4357);
        return Open(key);
    }
};

// A puzzle's moment: the bench, the screen the frames are drawn on, how
// the puzzle is brought back to the moment, and the frames' worst time.
struct Moment {
    explicit Moment(std::string name) : mName(std::move(name)) { mScreen.CreateEmpty(1024, 768); }
    ~Moment()
    {
        if (mCleanUp)
            mCleanUp();
        if (mFrames > 1)
            std::printf("%s: worst frame %.3f ms of %ld\n", mName.c_str(), mWorst * 1e3, mFrames);
    }
    std::string mName;
    Stand mStand;
    Bench::RecordingImage mScreen;
    std::function<void()> mRewind;
    // What the moment set up beyond the bench, put back before it goes.
    std::function<void()> mCleanUp;
    double mWorst = 0;
    long mFrames = 0;
};

// Each drawing call of the recorded frame made again on our screen, timed
// alone (the median of nine), the costliest first: where a frame's time
// goes. Printed when JORL_PUZZLE_CALLS is set.
void PrintCosts(Moment& m, const std::vector<Bench::DrawCall>& calls)
{
    using Kind = Bench::DrawCall::Kind;
    Jorl::MemoryImage& screen = m.mScreen;
    auto make = [&screen](const Bench::DrawCall& c) {
        switch (c.kind) {
        case Kind::Fill: screen.FillRect(c.destRect, c.color, c.mode); break;
        case Kind::Blit: screen.BlitImage(c.source, int(c.x), int(c.y), c.sourceRect, c.color, c.mode); break;
        case Kind::Mirrored:
            screen.BlitImageMirrored(c.source, int(c.x), int(c.y), c.sourceRect, c.color, c.mode);
            break;
        case Kind::Rotated:
            if (c.angle == 0)
                screen.BlitImageAtFloat(c.source, c.x, c.y, c.sourceRect, c.clip, c.color, c.mode);
            else
                screen.BlitImageRotated(c.source, c.x, c.y, c.sourceRect, c.clip, c.color, c.mode, c.angle,
                                        c.centreX, c.centreY);
            break;
        case Kind::Stretched:
            screen.BlitImageStretched(c.source, c.destRect, c.sourceRect, c.clip, c.color, c.mode, c.quick);
            break;
        case Kind::StretchedMirrored:
            screen.BlitImageStretchedMirrored(c.source, c.destRect, c.sourceRect, c.clip, c.color, c.mode, c.quick);
            break;
        case Kind::Matrix:
            screen.BlitImageMatrix(c.source, c.x, c.y, c.matrix, c.clip, c.color, c.mode, c.sourceRect, c.smooth);
            break;
        }
    };
    static const char* const kKinds[] = {"blit", "mirrored blit", "fractional or turned blit", "stretched blit",
                                         "mirrored stretched blit", "matrix blit", "fill"};
    std::vector<std::pair<double, size_t>> costs;
    double total = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        std::vector<double> times;
        for (int run = 0; run < 9; ++run) {
            const double t0 = Bench::ThreadSeconds();
            make(calls[i]);
            times.push_back(Bench::ThreadSeconds() - t0);
        }
        std::sort(times.begin(), times.end());
        costs.emplace_back(times[4], i);
        total += times[4];
    }
    std::sort(costs.rbegin(), costs.rend());
    std::printf("%s: %zu calls, %.3f ms drawing\n", m.mName.c_str(), calls.size(), total * 1e3);
    double byKind[7] = {};
    int counts[7] = {};
    for (const auto& [time, i] : costs)
        byKind[int(calls[i].kind)] += time, ++counts[int(calls[i].kind)];
    for (int k = 0; k < 7; ++k)
        if (counts[k])
            std::printf("  %7.3f ms  %d %s%s\n", byKind[k] * 1e3, counts[k], kKinds[k], counts[k] > 1 ? "s" : "");
    std::printf("  the costliest:\n");
    for (size_t k = 0; k < costs.size() && k < 8; ++k) {
        const Bench::DrawCall& c = calls[costs[k].second];
        const Jorl::Rect r = c.kind == Kind::Fill || c.kind == Kind::Stretched ? c.destRect : c.sourceRect;
        std::printf("  %7.3f ms  %s%s %dx%d colour %d,%d,%d,%d\n", costs[k].first * 1e3, kKinds[int(c.kind)],
                    c.mode == 1 ? " (additive)" : "", r.mWidth, r.mHeight, c.color.mRed, c.color.mGreen,
                    c.color.mBlue, c.color.mAlpha);
    }
}

constexpr const char kRounding[] =
    "rounding, layer on layer (ours shifts by 256 where pixman divides by 255); the turned and scaled pictures' "
    "edges (ours leaves pixels short of four texels, pixman mixes in transparency)";

// The frame: one update of the open puzzle and its draw over the last frame.
Bench::Work Frame(const std::shared_ptr<Moment>& m, Bench::Tolerance tolerance = {6, 0.002, kRounding})
{
    auto frame = [raw = m.get()] {
        MiniGameBase& puzzle = raw->mStand.Puzzle();
        puzzle.Update();
        Jorl::Graphics g(&raw->mScreen);
        puzzle.Draw(&g);
    };
    m->mRewind();
    Bench::Work w = Bench::FrameWork(m->mScreen, frame, tolerance);
    w.rewind = m->mRewind;
    if (std::getenv("JORL_PUZZLE_CALLS"))
        PrintCosts(*m, m->mScreen.mCalls);
    w.ours = [raw = m.get(), frame] {
        const double t0 = Bench::ThreadSeconds();
        frame();
        raw->mWorst = std::max(raw->mWorst, Bench::ThreadSeconds() - t0);
        ++raw->mFrames;
    };
    w.keep = std::make_shared<std::pair<std::shared_ptr<void>, std::shared_ptr<Moment>>>(w.keep, m);
    return w;
}

void GorgonAtItsWidestSmoke(Stand& s)
{
    auto& gorgon = dynamic_cast<MGGorgon&>(s.Reopen(L"L02_Gorgon"));
    s.UpdatesUndrawn(51);
    // The one answer lights all eight; the face wakes on the next update.
    for (int eye : {0, 6, 7})
        s.Click(int(gorgon.mEyes[size_t(eye)].mX), int(gorgon.mEyes[size_t(eye)].mY));
    s.UpdatesUndrawn(1 + 330);
}

// The rings' centres, from the board's corner.
constexpr int kRingsLeft = 112, kRingsTop = 24;
constexpr int kRingX4 = 296, kRingY4 = 300;

void RingsFlashing(Stand& s)
{
    auto& rings = dynamic_cast<MGCircles&>(s.Reopen(L"L06_Circles"));
    s.UpdatesUndrawn(1);
    s.Move(kRingsLeft + kRingX4, kRingsTop + kRingY4);
    // Hovered from this update on, whatever the pointer's way there.
    rings.mRings[4].hovered = true;
    s.UpdatesUndrawn(300);
    rings.Skip();
    s.UpdatesUndrawn(25);
}

// Every empty cell of the board gets the queue's next tile, but the one
// the start leads into: the train leaves the rails at once.
void FillTheBoard(Stand& s, MGTrain& train)
{
    constexpr int kOriginX = 117, kOriginY = 30;
    auto start = [&train](int column, int row) {
        return column > 0 && train.mBoard[column - 1][row] == MGTrain::kStart;
    };
    for (int column = 0; column < MGTrain::kSize; ++column)
        for (int row = 0; row < MGTrain::kSize; ++row)
            if (train.mBoard[column][row] == MGTrain::kEmpty && !start(column, row)) {
                s.Click(kOriginX + 142, kOriginY + 286);
                s.Click(kOriginX + 304 + 60 * column, kOriginY + 77 + 60 * row);
            }
}

void TrainAfterAGameOver(Stand& s)
{
    auto& train = dynamic_cast<MGTrain&>(s.Reopen(L"L34_Train"));
    s.UpdatesUndrawn(51);
    FillTheBoard(s, train);
    // Three crashes in a row, the cars sent off at once each time; the
    // third ends the game, its lives back to three.
    for (int crash = 0; crash < 3; ++crash) {
        for (MGTrain::Car& car : train.mCars)
            car.countdown = std::min(car.countdown, 0.005f);
        const int lives = train.mLives;
        for (int i = 0; i < 400 && train.mLives == lives; ++i)
            s.UpdatesUndrawn(1);
    }
    s.UpdatesUndrawn(5);
}

} // namespace

JORL_FIGURE({"Puzzles/GorgonSmoke", "Gorgon, smoke at its widest", "pixman", 1.0, [](bool) {
    auto m = std::make_shared<Moment>("Puzzles/GorgonSmoke");
    m->mRewind = [raw = m.get()] { GorgonAtItsWidestSmoke(raw->mStand); };
    // Up to a hundred translucent, turned and scaled puffs over one pixel:
    // their small differences of rounding and filtering add up, so the
    // thickest smoke of the two sides differs by up to some 40 steps.
    return Frame(m, {40, 0.002, std::string("the smoke's hundred layers of rounding; ") + kRounding});
}});

JORL_FIGURE({"Puzzles/RingsFlash", "Rings, sparks and the win flash", "pixman", 1.0, [](bool) {
    auto m = std::make_shared<Moment>("Puzzles/RingsFlash");
    m->mRewind = [raw = m.get()] { RingsFlashing(raw->mStand); };
    return Frame(m);
}});

JORL_FIGURE({"Puzzles/RingsShuffle", "Rings, first update (shuffle)", "pixman", 1.0, [](bool) {
    auto m = std::make_shared<Moment>("Puzzles/RingsShuffle");
    m->mRewind = [raw = m.get()] { raw->mStand.Reopen(L"L06_Circles"); };
    return Frame(m);
}});

JORL_FIGURE({"Puzzles/JukeBoxShow", "Juke box, the show", "pixman", 1.0, [](bool) {
    auto m = std::make_shared<Moment>("Puzzles/JukeBoxShow");
    Stand& s = m->mStand;
    m->mCleanUp = [] { MGJukeBox::sPackStarted = false; };
    // Made anew each time: every clock of the machine and of its panel (the
    // tune's, the skip bar's charge) is where it was, however many frames
    // the timing drew before.
    m->mRewind = [&s] {
        auto& box = dynamic_cast<MGJukeBox&>(s.Reopen(L"L11_Jukebox"));
        s.UpdatesUndrawn(51);
        for (int coin = 0; coin < 3; ++coin) {
            s.Hold(L"Coin_25cents");
            s.Click(112 + 480, 24 + 358);
        }
        s.UpdatesUndrawn(51);
        box.SetSpecData(L"SY");
        box.mShowTimer = 1.6f;
        box.mSafeTimer = 1.0f;
        box.mSafeOpen = false;
        // The tune started the music before the moment: no frame starts it.
        MGJukeBox::sPackStarted = true;
    };
    return Frame(m);
}});

JORL_FIGURE({"Puzzles/TrainGameOver", "Train, after a game over", "pixman", 1.0, [](bool) {
    auto m = std::make_shared<Moment>("Puzzles/TrainGameOver");
    m->mRewind = [raw = m.get()] { TrainAfterAGameOver(raw->mStand); };
    return Frame(m);
}});

JORL_FIGURE({"Puzzles/AngelsStars", "Angels, stars twinkling", "pixman", 1.0, [](bool) {
    auto m = std::make_shared<Moment>("Puzzles/AngelsStars");
    m->mRewind = [raw = m.get()] {
        Stand& s = raw->mStand;
        auto& angels = dynamic_cast<MGAngelsVsDemons&>(s.Reopen(L"L06_AngelsDemons"));
        s.UpdatesUndrawn(51);
        // The demons in their corners with room to move (so the game goes
        // on), nine angels on the board across the middle, the rest at home.
        std::wstring line = L"0 4 20 24 ";
        for (int p : {2, 7, 10, 11, 12, 13, 14, 17, 22})
            line += std::to_wstring(p) + L" ";
        for (int k = 9; k < MGAngelsVsDemons::kAngels; ++k)
            line += std::to_wstring(int(MGAngelsVsDemons::kHome)) + L" ";
        angels.SetSpecData(line);
        s.UpdatesUndrawn(400);
    };
    return Frame(m);
}});
