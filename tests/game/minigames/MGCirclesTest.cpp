// The rotating rings on the bench: solved by undoing the seeded shuffle's
// turns, then the lever; the turns, blocking, the hit circle, the hover
// sound, the lever's texts; the line through a save file, the save before
// the first update, help and skip; the shared ring pictures outliving one
// of two puzzles; frames mid-turn with sparks and during the win flash.
#include "tests/game/minigames/PuzzleBench.h"

#include "game/minigames/MGCircles.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using PuzzleTest::PuzzleBench;

constexpr int kLeft = 112, kTop = 24;
// The ring centres and the cells, on the canvas.
constexpr int kRingX[9] = {296, 196, 396, 96, 296, 496, 196, 396, 296};
constexpr int kRingY[9] = {100, 200, 200, 300, 300, 300, 400, 400, 500};
constexpr const wchar_t kSolvedLine[] = L"1101103322553322550440440";

class MGCirclesTest : public PuzzleBench {
protected:
    MGCircles& Opened()
    {
        Open(L"L06_Circles");
        Updates(1);
        Sounds();
        return Rings();
    }
    MGCircles& Rings() { return static_cast<MGCircles&>(Puzzle()); }

    // A press on the ring and the updates that bring it to rest, without
    // the draws: the solver turns a ring some hundred times.
    void Turn(int ring)
    {
        const int x = kLeft + kRingX[ring], y = kTop + kRingY[ring];
        Scene().MouseMove(x, y);
        Scene().MouseDown(x, y, false);
        Scene().MouseUp(x, y);
        for (int i = 0; i < 61; ++i)
            Scene().Update();
    }
    // Updates without the draws between them, for the long waits.
    static void Run(int n)
    {
        for (int i = 0; i < n; ++i)
            Scene().Update();
    }
    std::wstring Colours()
    {
        std::wstring colours;
        for (const MGCircles::Gem& gem : Rings().mGems)
            colours += wchar_t(L'0' + gem.colour);
        return colours;
    }
    static size_t Count(const std::vector<std::wstring>& sounds, const wchar_t* name)
    {
        return size_t(std::count(sounds.begin(), sounds.end(), name));
    }
    // Solved by undoing the shuffle: each of its turns taken back by three
    // more of the same ring, a run of one ring at once.
    void Unshuffle()
    {
        const std::vector<int> turns = Rings().ShuffleTurns();
        for (size_t end = turns.size(); end > 0;) {
            size_t begin = end - 1;
            while (begin > 0 && turns[begin - 1] == turns[end - 1])
                --begin;
            const int presses = int((4 - (end - begin) % 4) % 4);
            for (int i = 0; i < presses; ++i)
                Turn(turns[end - 1]);
            end = begin;
        }
    }
};

TEST_F(MGCirclesTest, TheFirstUpdateShufflesAndTheUndoneShuffleWinsWithTheLever)
{
    MGCircles& rings = Opened();
    EXPECT_FALSE(rings.IsSolved());
    EXPECT_GE(rings.ShuffleTurns().size(), 50u);
    for (int ring = 0; ring < 9; ++ring)
        EXPECT_TRUE(rings.mRings[size_t(ring)].Rests()) << ring;
    EXPECT_EQ(rings.mSkipButton->mState, ImageButton::STATE_NORMAL);
    EXPECT_LT(rings.mSkipCharge, 0.0001f) << "restarted, then one update's worth";
    EXPECT_EQ(rings.mState, MiniGameBase::kOpen) << "the inner updates finish the opening fade";
    EXPECT_EQ(rings.mAlpha, 1.0f);

    // The last turn's update finds the board solved: the win and the jaw in
    // that one update.
    const std::vector<int> turns = rings.ShuffleTurns();
    Unshuffle();
    EXPECT_EQ(Colours(), std::wstring(kSolvedLine).substr(0, 24));
    EXPECT_TRUE(rings.mSolved);
    const std::vector<std::wstring> sounds = Sounds();
    EXPECT_EQ(Count(sounds, L"MGCircles_Win"), 1u);
    ASSERT_GE(sounds.size(), 2u);
    EXPECT_EQ(*(std::find(sounds.begin(), sounds.end(), L"MGCircles_Win") + 1), L"MGCircles_MouthOpen");
    EXPECT_EQ(rings.mSkipButton->mState, ImageButton::STATE_DISABLED);
    const std::wstring before = Colours();
    Click(kLeft + kRingX[0], kTop + kRingY[0]);
    Run(70);
    EXPECT_EQ(Colours(), before) << "the rings take no presses once solved";

    // The jaw waits a second and drops over another; then the slot takes
    // the lever, which glows until pulled.
    Run(140);
    ASSERT_EQ(rings.mMouthPhase, 3);
    Hold(L"Lever_for_L06");
    Click(kLeft + 700, kTop + 400);
    EXPECT_EQ(Held(), L"-");
    EXPECT_EQ(rings.mLeverState, 1);
    Updates(1);
    EXPECT_EQ(rings.mLeverState, 2);
    Click(kLeft + 720, kTop + 200);
    EXPECT_EQ(rings.mLeverState, 3);
    EXPECT_EQ(Count(Sounds(), L"MGCircles_LeverTurn"), 1u);
    Run(100);
    EXPECT_EQ(rings.mLeverState, 3) << "the turn takes more than a second";
    Updates(2);
    EXPECT_EQ(rings.mLeverState, 4);
    EXPECT_EQ(Wins(), 0);
    Updates(51);
    EXPECT_EQ(Wins(), 1);
    UpdatesUntilClosed();
    EXPECT_EQ(Scene().GetCurrentMiniGame(), nullptr);
    EXPECT_EQ(Wins(), 1);
}

TEST_F(MGCirclesTest, RingTurnsBlockingAndTheHitCircle)
{
    MGCircles& rings = Opened();
    const std::wstring start = Colours();
    const int angle = rings.mRings[0].startAngle;
    // One turn moves the gems of cells 0, 1, 4, 3 on to 1, 4, 3, 0.
    Click(kLeft + kRingX[0], kTop + kRingY[0]);
    std::wstring turned = start;
    turned[1] = start[0];
    turned[4] = start[1];
    turned[3] = start[4];
    turned[0] = start[3];
    EXPECT_EQ(Colours(), turned);
    EXPECT_EQ(rings.mRings[0].targetAngle, angle - 90);

    struct Case {
        const char* what;
        int x, y;
        bool turns;
    };
    const Case cases[] = {
        {"ring 1 overlaps the turning ring 0", kLeft + kRingX[1], kTop + kRingY[1], false},
        {"ring 5 does not", kLeft + kRingX[5], kTop + kRingY[5], true},
        {"exactly 70 px from ring 8's centre", kLeft + kRingX[8] + 70, kTop + kRingY[8], false},
        {"69 px from ring 8's centre", kLeft + kRingX[8] + 69, kTop + kRingY[8], true},
    };
    for (const Case& c : cases) {
        const std::wstring before = Colours();
        Click(c.x, c.y);
        EXPECT_EQ(Colours() != before, c.turns) << c.what;
    }
    // Four turns of a ring bring its gems back.
    Run(61);
    const std::wstring rest = Colours();
    const float before = rings.mRings[3].angle;
    for (int i = 0; i < 4; ++i)
        Turn(3);
    EXPECT_EQ(Colours(), rest);
    EXPECT_EQ(rings.mRings[3].angle, before - 360) << "angles are never wrapped";
}

TEST_F(MGCirclesTest, TheHoverSoundPlaysOncePerEntry)
{
    Opened();
    const struct {
        int x, y;
        size_t plays;
    } steps[] = {
        {kLeft + kRingX[0], kTop + kRingY[0], 1},      // entering ring 0
        {kLeft + kRingX[0] + 20, kTop + kRingY[0], 0}, // moving inside it
        {kLeft + kRingX[0] + 69, kTop + kRingY[0], 0}, // its rim
        {kLeft + 40, kTop + 20, 0},                    // out of every ring
        {kLeft + kRingX[0] - 10, kTop + kRingY[0], 1}, // in again
    };
    for (const auto& step : steps) {
        Move(step.x, step.y);
        EXPECT_EQ(Count(Sounds(), L"MGCircles_CircleOver"), step.plays) << step.x << "," << step.y;
    }
    EXPECT_EQ(Cursor(), CURSOR_HAND);
}

TEST_F(MGCirclesTest, TheSlotAnswersEachItem)
{
    MGCircles& rings = Opened();
    rings.Skip();
    Run(205);
    ASSERT_EQ(rings.mMouthPhase, 3);
    struct Case {
        const wchar_t* item; // null: none held
        const wchar_t* caption;
        const wchar_t* held;
        int lever;
    };
    const Case cases[] = {
        {nullptr, L"MG_CIRCLES_LEVER_PLACE", L"-", 0},
        {L"L09_SpiralKey", L"MG_CIRCLES_NEED_LEVER_NOT_KEY", L"L09_SpiralKey", 0},
        {L"L01_ST_Hammer", L"WRONG_INVITEM_CLICK", L"-", 0},
        {L"Lever_for_L06", nullptr, L"-", 1},
    };
    for (const Case& c : cases) {
        Scene().SetCursorItem(nullptr, false);
        Scene().mTopTextBar->SetText(L"");
        if (c.item)
            Hold(c.item);
        Click(kLeft + 650, kTop + 450);
        EXPECT_EQ(Caption(), c.caption ? GetText(c.caption) : L"") << (c.item ? "an item" : "none");
        EXPECT_EQ(Held(), c.held);
        EXPECT_EQ(rings.mLeverState, c.lever);
    }
    // Left of the slot nothing answers.
    Scene().mTopTextBar->SetText(L"");
    Click(kLeft + 590, kTop + 450);
    EXPECT_EQ(Caption(), L"");
}

TEST_F(MGCirclesTest, TheLineThroughASaveFile)
{
    MGCircles& rings = Opened();
    Turn(4);
    const std::wstring line = rings.GetSpecData();
    ASSERT_EQ(line.size(), 25u);
    EXPECT_EQ(line.substr(0, 24), Colours());
    EXPECT_EQ(line.back(), L'0');
    auto before = PuzzleFrame();
    SaveAndRestore();
    MGCircles& restored = Rings();
    EXPECT_EQ(restored.GetSpecData(), line) << "not shuffled again";
    EXPECT_FALSE(restored.IsSolved());
    EXPECT_EQ(restored.mState, MiniGameBase::kOpening) << "saved open, opened again";
    Run(60);
    auto after = PuzzleFrame();
    // The gems stand where they stood; the rings' glows breathe at new
    // phases, so only the gems' middles are compared.
    for (int cell : {0, 5, 8, 13, 21}) {
        static constexpr int kCellX[] = {248, 347, 149, 248, 347, 446, 50,  149, 248, 347, 446, 545,
                                         50,  149, 248, 347, 446, 545, 149, 248, 347, 446, 248, 347};
        static constexpr int kCellY[] = {53,  53,  152, 152, 152, 152, 251, 251, 251, 251, 251, 251,
                                         350, 350, 350, 350, 350, 350, 449, 449, 449, 449, 548, 548};
        const int x = kLeft + kCellX[cell], y = kTop + kCellY[cell] + 6;
        EXPECT_EQ(At(*after, x, y), At(*before, x, y)) << "cell " << cell;
    }

    // A solved board with the lever in replays its win and shows the lever.
    auto fresh = std::unique_ptr<MiniGameBase>(CreateMiniGame(L"L06_Circles", L"BenchWon"));
    fresh->SetSpecData(std::wstring(kSolvedLine).substr(0, 24) + L"1");
    EXPECT_EQ(fresh->mSkipButton->mState, ImageButton::STATE_DISABLED);
    fresh->Update();
    EXPECT_EQ(static_cast<MGCircles&>(*fresh).mLeverState, 2);
    EXPECT_EQ(static_cast<MGCircles&>(*fresh).mMouthPhase, 1);

    // Lines it could not have written leave it as made.
    for (const std::wstring& bad : {std::wstring(L""), std::wstring(kSolvedLine) + L"0",
                                   std::wstring(L"110110332255332255044044") + L"5",
                                   std::wstring(L"1101103322553322550440\"40")}) {
        auto other = std::unique_ptr<MiniGameBase>(CreateMiniGame(L"L06_Circles", L"BenchWon"));
        other->SetSpecData(bad);
        EXPECT_TRUE(static_cast<MGCircles&>(*other).mShufflePending) << std::string(bad.begin(), bad.end());
    }
}

TEST_F(MGCirclesTest, ASaveBeforeTheFirstUpdateKeepsTheShuffle)
{
    // Opened and saved before any update: the board is not shuffled yet, so
    // the line is empty, and the restored puzzle shuffles when it opens.
    Open(L"L06_Circles");
    EXPECT_EQ(Puzzle().GetSpecData(), L"");
    SaveAndRestore();
    Open(L"L06_Circles");
    Updates(1);
    EXPECT_FALSE(Rings().IsSolved());
    EXPECT_FALSE(Rings().ShuffleTurns().empty());
}

TEST_F(MGCirclesTest, HelpAndSkipLeaveTheLeverToThePlayer)
{
    MGCircles& rings = Opened();
    GetSceneOverlayStage()->ShowMiniGameHelp();
    Updates(60);
    auto help = PuzzleFrame();
    EXPECT_TRUE(SceneTest::ColourNear(At(*help, 300, 260), 0xFF2E78B2)) << "the help's box";
    EXPECT_EQ(Hash(*help, "circles_help"), 10162855503127455521u);
    Click(500, 300);
    Updates(60);

    rings.mSkipCharge = 1;
    Move(400, 616);
    Click(400, 616);
    EXPECT_EQ(rings.mState, MiniGameBase::kOpen) << "the rings' skip leaves the panel open";
    EXPECT_FALSE(rings.mCompleted);
    Updates(1);
    EXPECT_TRUE(rings.mSolved);
    EXPECT_EQ(Count(Sounds(), L"MGCircles_Win"), 1u);
    Run(300);
    EXPECT_EQ(Wins(), 0) << "the lever is still to be set and pulled";

    Scene().UnloadMiniGame(L"L06_Circles");
    EXPECT_EQ(mUnloaded, (std::vector<std::wstring>{L"MGCircles_CircleOver", L"MGCircles_GearsStuck", L"MGCircles_Win",
                                                    L"MGCircles_MouthOpen", L"MGCircles_LeverIn",
                                                    L"MGCircles_LeverTurn", L"MGCircles_CircleTurn"}));
}

TEST_F(MGCirclesTest, TheSharedRingPicturesOutliveOneOfTwoPuzzles)
{
    MGCircles& rings = Opened();
    Run(60);
    auto before = PuzzleFrame();
    auto other = std::unique_ptr<MiniGameBase>(CreateMiniGame(L"L06_Circles", L"BenchWon"));
    other.reset();
    auto after = PuzzleFrame();
    EXPECT_EQ(Hash(*after, "circles_shared"), Hash(*before, "circles_shared")) << "glows and shadows still drawn";
    EXPECT_EQ(rings.mState, MiniGameBase::kOpen);
}

TEST_F(MGCirclesTest, FramesMidTurnWithSparksAndTheWinFlash)
{
    MGCircles& rings = Opened();
    Move(kLeft + kRingX[4], kTop + kRingY[4]);
    Run(100);
    Click(kLeft + kRingX[4], kTop + kRingY[4]);
    Run(30);
    ASSERT_FALSE(rings.mRings[4].sparks.empty());
    auto turning = PuzzleFrame();
    const uint32_t hub = At(*turning, kLeft + kRingX[4], kTop + kRingY[4]);
    EXPECT_GT(hub & 0xFF, (hub >> 16) & 0xFF) << "the blue ring's disc, lit";
    EXPECT_EQ(Hash(*turning, "circles_turning"), 7732206923872991585u);

    Run(40);
    rings.Skip();
    Run(25);
    ASSERT_GT(rings.mWinFlashTimer, 0.0f);
    auto flash = PuzzleFrame();
    const uint32_t grey = At(*flash, kLeft + 149, kTop + 152 + 6);
    EXPECT_GT((grey >> 8) & 0xFF, 0xE0u) << "the grey gem of cell 2 flashes white";
    EXPECT_EQ(Hash(*flash, "circles_flash"), 10418796945440217396u);
}

} // namespace
