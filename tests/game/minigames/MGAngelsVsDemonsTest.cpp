// Angels against demons on the bench: twelve angels brought from the
// inventory, a player that thinks one turn ahead beating the seeded demons,
// the demons' rules as tables (jump before step, the lowest demon jumping,
// locks on hemmed-in demons), the cooldown, failure and the reset, the
// line through a save file, help and skip, the mended faults, and frames.
#include "tests/game/minigames/PuzzleBench.h"
#include "tests/game/minigames/PuzzleSolvers.h"

#include "game/minigames/MGAngelsVsDemons.h"
#include "game/sprite/ExtSprite.h"
#include "game/sprite/ExtSpriteActions.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using PuzzleTest::PuzzleBench;
using Board = MGAngelsVsDemons::Board;

constexpr const wchar_t* kKey = L"L06_AngelsDemons";

int PointX(int p) { return 198 + int(MGAngelsVsDemons::CentreX(p)); }
int PointY(int p) { return 24 + int(MGAngelsVsDemons::CentreY(p)); }

using namespace PuzzleTest::Angels;

// A line of the demons' points and the twenty angels', "%d " each.
std::wstring Line(std::vector<int> points)
{
    std::wstring line;
    for (int p : points)
        line += std::to_wstring(p) + L" ";
    return line;
}
// The demons in their corners and the angels as given, the rest at home.
std::wstring Placing(std::vector<int> angels)
{
    std::vector<int> points = {0, 4, 20, 24};
    points.insert(points.end(), angels.begin(), angels.end());
    points.resize(24, MGAngelsVsDemons::kHome);
    return Line(points);
}
const std::wstring kStart = Placing({});
// All twenty angels out, the demons in their corners, point 1 the one
// free point: the angel on 6 may step to 1.
const std::wstring kAllOut = Line({0, 4, 20, 24, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23});

class MGAngelsVsDemonsTest : public PuzzleBench {
protected:
    // Frames only where a test looks at them.
    void SetUp() override
    {
        PuzzleBench::SetUp();
        mQuiet = true;
    }
    MGAngelsVsDemons& Opened() { return Shown<MGAngelsVsDemons>(kKey); }
    MGAngelsVsDemons& Game() { return static_cast<MGAngelsVsDemons&>(Puzzle()); }
    // Twelve angels brought, one press each.
    MGAngelsVsDemons& Unlocked()
    {
        MGAngelsVsDemons& game = Opened();
        for (int i = 0; i < MGAngelsVsDemons::kSupplied; ++i)
            Bring(L"Angel", 500, 300);
        Sounds();
        return game;
    }
    // The position of the line, restored into the opened puzzle, its locks
    // faded in.
    MGAngelsVsDemons& Restored(const std::wstring& line)
    {
        MGAngelsVsDemons& game = Opened();
        game.SetSpecData(line);
        EXPECT_EQ(game.GetSpecData(), line);
        Updates(51);
        Sounds();
        return game;
    }
    void PressPoint(int p, bool right = false) { Press(PointX(p), PointY(p), right); }
    // A placement or a move, then the cooldown out.
    void Make(const Turn& move)
    {
        if (move.from >= 0)
            PressPoint(move.from);
        PressPoint(move.to);
        Updates(101);
    }
    static std::vector<int> Demons(const MGAngelsVsDemons& game)
    {
        return {game.mBoard.demonPoints, game.mBoard.demonPoints + MGAngelsVsDemons::kDemons};
    }
    static int Alpha(const ExtSprite* sprite) { return sprite->mColor.mAlpha; }
};

TEST_F(MGAngelsVsDemonsTest, TwelveAngelsThenAPlayerThinkingAheadHemsTheDemonsIn)
{
    mQuiet = true;
    MGAngelsVsDemons& game = Unlocked();
    ASSERT_FALSE(game.mLocked);
    int turns = 0;
    while (game.mWinTimer < 0 && turns < 80) {
        ASSERT_LT(game.mFailFadeIn, 0) << "six angels struck after " << turns << " turns";
        Turn move;
        Worst(game.mBoard, 1, &move);
        Make(move);
        ++turns;
    }
    ASSERT_GE(game.mWinTimer, 0) << "not won in " << turns << " turns";
    EXPECT_TRUE(game.mBoard.AllBlocked());
    UpdatesUntilClosed();
    EXPECT_TRUE(game.mCompleted || game.mState == MiniGameBase::kClosed);
    EXPECT_EQ(Wins(), 1);
    // The demons stay hemmed in, the win's clock runs on: opened again, it
    // does not win again.
    ReopenAndPress(PointX(12), PointY(12));
}

TEST_F(MGAngelsVsDemonsTest, TheTwelveAngelsComeOneAPressFromThePointer)
{
    MGAngelsVsDemons& game = Opened();
    EXPECT_EQ(game.GetSpecData(), L"Locked 0");
    EXPECT_EQ(game.mSkipButton->mState, ImageButton::STATE_DISABLED);
    EXPECT_EQ(Alpha(game.mAngelSprites[0]), 0);
    EXPECT_EQ(Alpha(game.mAngelSprites[12]), 255) << "eight stand from the start";

    Click(500, 300);
    EXPECT_EQ(Caption(), GetText(L"MG_ANGELS_VS_DEMONS_ANGEL_NEEDED")) << "nothing held";
    Hold(L"L01_ST_Hammer");
    Click(500, 300);
    EXPECT_EQ(Caption(), GetText(L"WRONG_INVITEM_CLICK")) << "another item: the scene's answer";
    EXPECT_EQ(game.GetSpecData(), L"Locked 0");

    for (int i = 0; i < 5; ++i) {
        Hold(L"Angel");
        Click(500, 300);
    }
    EXPECT_EQ(Held(), L"-");
    EXPECT_EQ(game.GetSpecData(), L"Locked 5");
    EXPECT_EQ(Alpha(game.mAngelSprites[4]), 255);
    EXPECT_EQ(Alpha(game.mAngelSprites[5]), 0);
    for (const std::wstring& sound : Sounds())
        EXPECT_EQ(sound.find(L"MGAngelsVsDemons"), std::wstring::npos) << "no sound of its own";

    SaveAndRestore();
    MGAngelsVsDemons& restored = Game();
    EXPECT_EQ(restored.GetSpecData(), L"Locked 5");
    EXPECT_TRUE(restored.mLocked);
    EXPECT_EQ(Alpha(restored.mAngelSprites[4]), 255);
    EXPECT_EQ(Alpha(restored.mAngelSprites[5]), 0);
    EXPECT_EQ(restored.mSkipButton->mState, ImageButton::STATE_DISABLED);

    for (int i = 0; i < 7; ++i) {
        Hold(L"Angel");
        Click(500, 300);
    }
    EXPECT_FALSE(restored.mLocked);
    EXPECT_EQ(restored.mSelectedAngel, 0);
    EXPECT_EQ(Alpha(restored.mAngelSprites[0]), 127) << "in hand, dimmed";
    EXPECT_EQ(restored.mSkipButton->mState, ImageButton::STATE_NORMAL);
    EXPECT_LT(restored.mSkipCharge, 0.001f) << "the charge starts again";
    EXPECT_EQ(restored.GetSpecData(), kStart);
}

// Positions restored, the player's placement or move made: what the demons
// answer with.
TEST_F(MGAngelsVsDemonsTest, TheDemonsJumpBeforeTheyStepAndTheLowestJumps)
{
    using V = std::vector<int>;
    struct Case {
        const char* name;
        std::wstring line;
        int from, to; // the player's move; from -1 places the angel in hand
        V demons;
        V struck; // angels
        std::vector<std::wstring> sounds;
    };
    const std::wstring turn = L"MGAngelsVsDemons_AngelTurn", strike = L"MGAngelsVsDemons_Strike",
                       demon = L"MGAngelsVsDemons_DemonMove", lock = L"MGAngelsVsDemons_Lock",
                       win = L"MGAngelsVsDemons_Win";
    const Case cases[] = {
        // Demon 0 is hemmed in on its corner (its lock shows), yet it jumps
        // over the angel on 6 and its lock goes again.
        {"a hemmed-in demon jumps before any steps", Placing({6}), -1, 2, {12, 4, 20, 24}, {0}, {turn, strike, demon}},
        {"the lowest demon with a jump jumps", Placing({8, 18}), -1, 2, {0, 12, 20, 24}, {0}, {turn, strike, demon}},
        {"hemming the last demon in wins", Placing({12, 6, 8, 16}), -1, 18, {0, 4, 20, 24}, {}, {turn, lock, win}},
        {"back on its own point costs no turn", kAllOut, 6, 6, {0, 4, 20, 24}, {}, {L"MGAngelsVsDemons_Select", turn}},
    };
    for (const Case& c : cases) {
        MGAngelsVsDemons& game = Restored(c.line);
        const bool blockedBefore = game.mBoard.IsBlocked(0);
        if (c.from >= 0)
            PressPoint(c.from);
        PressPoint(c.to);
        std::vector<std::wstring> sounds = Sounds();
        EXPECT_EQ(sounds, c.sounds) << c.name;
        EXPECT_EQ(Demons(game), c.demons) << c.name;
        for (int angel : c.struck)
            EXPECT_EQ(game.mBoard.angelPoints[angel], MGAngelsVsDemons::kStruck) << c.name;
        EXPECT_FLOAT_EQ(game.mMoveCooldown, 1.0f) << c.name;
        Updates(101);
        if (c.struck.size() == 1 && c.demons[0] == 12) {
            EXPECT_TRUE(blockedBefore) << c.name;
            EXPECT_EQ(Alpha(game.mLockSprites[0]), 0) << c.name << ": its lock gone with it";
        }
        Scene().UnloadMiniGame(kKey);
    }
}

TEST_F(MGAngelsVsDemonsTest, ALiftedAngelGoesOnlyAlongALineAndWaitsOutTheCooldown)
{
    MGAngelsVsDemons& game = Restored(kAllOut);
    EXPECT_EQ(game.mSelectedAngel, -1) << "all out: nothing in hand";
    PressPoint(1);
    EXPECT_EQ(game.mSelectedAngel, -1) << "a free point lifts nothing";
    PressPoint(0);
    EXPECT_EQ(game.mSelectedAngel, -1) << "a demon is not lifted";
    PressPoint(6);
    const int angel = game.mBoard.AngelOn(6);
    ASSERT_EQ(game.mSelectedAngel, angel);
    EXPECT_EQ(Alpha(game.mAngelSprites[angel]), 127);
    EXPECT_EQ(game.mBoard.pointFree[6], 1) << "its own point is free while it is in hand";

    struct Hover {
        int x, y, point, ghost;
    };
    for (const Hover& h : {Hover{PointX(1), PointY(1), 1, 255}, Hover{PointX(1) + 29, PointY(1), 1, 255},
                           Hover{PointX(1) + 30, PointY(1), -1, 0}, Hover{PointX(7), PointY(7), -1, 0},
                           Hover{PointX(3), PointY(3), -1, 0}, Hover{PointX(6), PointY(6), 6, 255}}) {
        Move(h.x, h.y);
        EXPECT_EQ(game.mHoverPoint, h.point) << h.x << "," << h.y;
        EXPECT_EQ(Alpha(game.mGhostSprite.get()), h.ghost) << h.x << "," << h.y;
    }
    // A right press puts it back untouched.
    PressPoint(3, true);
    EXPECT_EQ(game.mSelectedAngel, -1);
    EXPECT_EQ(game.mBoard.pointFree[6], 0);
    EXPECT_EQ(Alpha(game.mAngelSprites[angel]), 255);

}

TEST_F(MGAngelsVsDemonsTest, AfterAMovePressesWaitASecond)
{
    MGAngelsVsDemons& game = Unlocked();
    PressPoint(12);
    EXPECT_FLOAT_EQ(game.mMoveCooldown, 1.0f);
    Updates(100);
    PressPoint(2);
    EXPECT_EQ(game.mBoard.angelPoints[1], MGAngelsVsDemons::kHome) << "100 updates: still waiting";
    Updates(1);
    PressPoint(2);
    EXPECT_EQ(game.mBoard.angelPoints[1], 2);
}

// Five struck in the restored line: the next strike is the sixth.
TEST_F(MGAngelsVsDemonsTest, SixStruckAngelsFailAndTheNextPressSetsTheBoardUp)
{
    const int struck = MGAngelsVsDemons::kStruck;
    MGAngelsVsDemons& game = Restored(Placing({6, struck, struck, struck, struck, struck}));
    EXPECT_EQ(game.mStruckCount, 5);
    PressPoint(2);
    EXPECT_EQ(Sounds(), (std::vector<std::wstring>{L"MGAngelsVsDemons_AngelTurn", L"MGAngelsVsDemons_Strike",
                                                    L"MGAngelsVsDemons_DemonMove", L"MGAngelsVsDemons_Fail"}));
    EXPECT_GE(game.mFailFadeIn, 0);
    const std::wstring failed = game.GetSpecData();
    Updates(50);
    PressPoint(3);
    EXPECT_EQ(game.GetSpecData(), failed) << "presses wait for the message";
    Updates(50);
    EXPECT_FLOAT_EQ(game.mFailFadeIn, 1.0f);
    PressPoint(3);
    EXPECT_LT(game.mFailFadeIn, 0);
    EXPECT_GE(game.mFailFadeOut, 0);
    EXPECT_EQ(game.GetSpecData(), kStart) << "the board set up again";
    EXPECT_EQ(game.mStruckCount, 0);
    EXPECT_EQ(game.mSelectedAngel, 0);
    for (int i = 0; i < MGAngelsVsDemons::kAngels; ++i)
        EXPECT_EQ(Alpha(game.mAngelSprites[i]), 255) << "all twenty home, undimmed";
    PressPoint(3);
    EXPECT_EQ(game.GetSpecData(), kStart) << "nor during its fade-out";
    Updates(100);
    PressPoint(3);
    EXPECT_EQ(game.mBoard.angelPoints[0], 3) << "play goes on, unlocked";
    EXPECT_FALSE(game.mLocked);
}

// Struck angels, an angel on the board and the lowest at home in hand,
// through a save file: the same line back, the struck shown nowhere and
// counted.
TEST_F(MGAngelsVsDemonsTest, AGameWithStruckAngelsComesBackFromTheSave)
{
    MGAngelsVsDemons& game = Restored(Placing({6, 8}));
    PressPoint(2);
    Updates(101);
    ASSERT_EQ(game.mStruckCount, 1);
    const std::wstring line = game.GetSpecData();
    SaveAndRestore();
    MGAngelsVsDemons& restored = Game();
    EXPECT_EQ(restored.GetSpecData(), line);
    EXPECT_EQ(restored.mStruckCount, 1);
    EXPECT_FALSE(restored.mLocked);
    for (int i = 0; i < MGAngelsVsDemons::kAngels; ++i) {
        const int point = restored.mBoard.angelPoints[i];
        if (point == MGAngelsVsDemons::kStruck) {
            EXPECT_EQ(Alpha(restored.mAngelSprites[i]), 0) << i;
        }
    }
    EXPECT_EQ(restored.mSelectedAngel, 3) << "the lowest at home";
    EXPECT_EQ(Alpha(restored.mAngelSprites[3]), 127);
    EXPECT_EQ(restored.mSkipButton->mState, ImageButton::STATE_NORMAL);
    EXPECT_EQ(Scene().GetCurrentMiniGame(), &restored);
    // Point 6, where angel 0 was struck, shows bare; the demon stands on 12.
    Updates(60);
    auto frame = PuzzleFrame();
    EXPECT_TRUE(SceneTest::ColourNear(At(*frame, PointX(6), PointY(6)), 0xFFE7DBAF));
    EXPECT_EQ(Hash(*frame, "angels_restored"), 6112956758085549497u);
}

// Four demons hemmed in, saved: the restore starts the win again, its
// sounds waiting for the main thread; the panel completes a second after
// it has opened.
TEST_F(MGAngelsVsDemonsTest, ARestoredWinCompletesASecondAfterOpening)
{
    MGAngelsVsDemons& game = Restored(Placing({12, 6, 8, 16}));
    PressPoint(18);
    ASSERT_GE(game.mWinTimer, 0);
    const std::wstring line = game.GetSpecData();
    Sounds();
    SaveAndRestore();
    for (const std::wstring& sound : mRestoredSounds)
        EXPECT_EQ(sound.find(L"MGAngelsVsDemons"), std::wstring::npos) << "nothing on the loading thread";
    std::vector<std::wstring> sounds = Sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), L"MGAngelsVsDemons_Win"), 1);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), L"MGAngelsVsDemons_Lock"), 4);
    EXPECT_EQ(Game().GetSpecData(), line);
    Updates(90);
    EXPECT_EQ(Wins(), 0);
    Updates(15);
    EXPECT_EQ(Wins(), 1);
}

TEST_F(MGAngelsVsDemonsTest, HelpAndASkipThatLeavesTheBoard)
{
    mQuiet = false; // the skip button is placed where it is drawn
    MGAngelsVsDemons& game = Opened();
    game.mSkipCharge = 1;
    Move(512, 616);
    Press(512, 616);
    EXPECT_EQ(Wins(), 0) << "no skip while locked";
    EXPECT_EQ(game.mState, MiniGameBase::kOpen);

    for (int i = 0; i < MGAngelsVsDemons::kSupplied; ++i) {
        Hold(L"Angel");
        Click(500, 300);
    }
    MGAngelsVsDemons& unlocked = game;
    PressPoint(12);
    Updates(101);
    const std::wstring line = unlocked.GetSpecData();
    unlocked.mSkipCharge = 1;
    Move(512, 616);
    Press(512, 616);
    EXPECT_TRUE(unlocked.mCompleted);
    Updates(1);
    EXPECT_EQ(Wins(), 1);
    EXPECT_EQ(unlocked.GetSpecData(), line) << "the board left as it was";
}

// A "Locked" line it could not have written leaves the puzzle as made; any
// other such line was saved once the angels were all brought, and starts
// the play. Six struck angels were a lost game: the failure shows again.
TEST_F(MGAngelsVsDemonsTest, BadLinesLeaveThePuzzleAsMadeOrStartThePlay)
{
    const std::wstring homes = Line(std::vector<int>(20, -1));
    const int s = MGAngelsVsDemons::kStruck;
    const std::vector<std::pair<std::wstring, std::wstring>> lines = {
        {L"", kStart},
        {L"Locked", L"Locked 0"},
        {L"Locked 7", L"Locked 7"},
        {L"LockedAndMore 3", L"Locked 3"},
        {L"Locked 12", L"Locked 0"},
        {L"Locked -1", L"Locked 0"},
        {L"Locked 99999999999", L"Locked 0"},
        {L"garbage", kStart},
        {L"0 4 20 24 -1 -1", kStart},
        {L"25 4 20 24 " + homes, kStart},
        {L"-1 4 20 24 " + homes, kStart},
        {L"0 0 20 24 " + homes, kStart},
        {Placing({25}), kStart},
        {Placing({-3}), kStart},
        {Placing({6, 6}), kStart},
        {Placing({4}), kStart},
        {Placing({6, 8}) + L"7", kStart},
        {Placing({s, s, s, s, s, s, s}), kStart},
        {Placing({6, 8}), Placing({6, 8})},
        {Placing({s, s, s, s, s, s}), Placing({s, s, s, s, s, s})},
    };
    for (const auto& [line, kept] : lines) {
        MGAngelsVsDemons made(kKey, L"");
        made.SetSpecData(line);
        const std::string what(line.begin(), line.end());
        EXPECT_EQ(made.GetSpecData(), kept) << what;
        EXPECT_EQ(made.mLocked, kept.rfind(L"Locked", 0) == 0) << what;
        int struck = 0;
        for (size_t at = line.find(L"-2 "); kept == line && at != std::wstring::npos; at = line.find(L"-2 ", at + 1))
            ++struck;
        EXPECT_EQ(made.mStruckCount, struck) << what;
        EXPECT_EQ(made.mFailFadeIn >= 0, made.mStruckCount == MGAngelsVsDemons::kStrikesToFail) << what;
        if (kept == kStart) {
            EXPECT_EQ(made.mSelectedAngel, 0) << what;
            EXPECT_EQ(made.mSkipButton->mState, ImageButton::STATE_NORMAL) << what;
        }
    }
}

// A struck angel fading out is no longer picked for a glint, which took
// over its fade and left it standing.
TEST_F(MGAngelsVsDemonsTest, AStruckAngelFadesOutForGood)
{
    MGAngelsVsDemons& game = Restored(Placing({6}));
    PressPoint(2);
    ASSERT_EQ(game.mBoard.angelPoints[0], MGAngelsVsDemons::kStruck);
    // The next glint falls on angel 0.
    int seed = 1;
    for (;; ++seed) {
        Jorl::SeedRandom(seed);
        if (Jorl::RandomInt(MGAngelsVsDemons::kAngels) == 0)
            break;
    }
    Jorl::SeedRandom(seed);
    game.mTwinkleTimer = 0;
    Updates(1);
    EXPECT_GT(game.mTwinkleTimer, 0) << "the glint's turn came";
    Updates(150);
    EXPECT_EQ(Alpha(game.mAngelSprites[0]), 0);
}

// One angel struck, two points free: 11, beside the demon on 10, and 1.
// The angel on 6 steps to 11; the demons on 0 and 10 may each step onto 6,
// and when the one from the corner does, it holds the only neighbour of
// both free points: no angel can move. Once that turn has shown, the
// demons move again, until an angel can.
TEST_F(MGAngelsVsDemonsTest, WhereNoAngelCouldMoveTheDemonsMoveAgain)
{
    const std::wstring line =
        Line({0, 10, 20, 24, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23, -2});
    MGAngelsVsDemons& game = Restored(line);
    // Four draws of rand pick each demon's step twice; the fifth picks the
    // demon on 0.
    unsigned seed = 1;
    for (;; ++seed) {
        std::srand(seed);
        for (int i = 0; i < 4; ++i)
            std::rand();
        if (std::rand() % 2 == 0)
            break;
    }
    std::srand(seed);
    PressPoint(6);
    PressPoint(11);
    const std::wstring demon = L"MGAngelsVsDemons_DemonMove";
    EXPECT_EQ(Sounds(), (std::vector<std::wstring>{L"MGAngelsVsDemons_Select", L"MGAngelsVsDemons_AngelTurn", demon,
                                                    L"MGAngelsVsDemons_Lock"}))
        << "the demon on 10 hemmed in";
    ASSERT_EQ(Demons(game), (std::vector<int>{6, 10, 20, 24}));
    EXPECT_FALSE(game.mBoard.AnyAngelCanMove());
    EXPECT_FALSE(game.mBoard.AllBlocked());
    Updates(100);
    EXPECT_NEAR(game.mDemonSprites[0]->mX, MGAngelsVsDemons::CentreX(6), 2.0f) << "the first turn shows";
    EXPECT_TRUE(Sounds().empty());
    Updates(1);
    EXPECT_EQ(Sounds(), std::vector<std::wstring>{demon}) << "then the demons move again";
    EXPECT_TRUE(game.mBoard.demonPoints[0] == 0 || game.mBoard.demonPoints[0] == 1) << "back to a free corner";
    EXPECT_TRUE(game.mBoard.AnyAngelCanMove());
    PressPoint(7);
    EXPECT_EQ(game.mSelectedAngel, -1) << "the player waits for that turn too";
    Updates(101);
    EXPECT_TRUE(Sounds().empty()) << "and no more";
    PressPoint(7);
    EXPECT_EQ(game.mSelectedAngel, game.mBoard.AngelOn(7));

    // Saved where the demons were to move again, they do once it plays.
    MGAngelsVsDemons restored(kKey, L"");
    restored.SetSpecData(Line({6, 10, 20, 24, 2, 3, 4, 5, 11, 7, 8, 9, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23, -2}));
    ASSERT_FALSE(restored.mBoard.AnyAngelCanMove());
    restored.Update();
    restored.Update();
    EXPECT_NE(restored.mBoard.demonPoints[0], 6);
    EXPECT_TRUE(restored.mBoard.AnyAngelCanMove());
}

// The frame's bottom bar and skip bar cross the foot of the side columns:
// every angel, at home (the lowest of each column the nearest) and on every
// point, shows whole.
TEST_F(MGAngelsVsDemonsTest, NoAngelLiesUnderTheFramesBars)
{
    for (const std::wstring& line : {kStart, kAllOut}) {
        MGAngelsVsDemons& game = Restored(line);
        for (int i = 0; i < MGAngelsVsDemons::kAngels; ++i) {
            ASSERT_GT(game.mAngelSprites[i]->mCombinedColor.mAlpha, 0) << i; // the one in hand dimmed
            const std::vector<int> hidden = HiddenRowsOf(*game.mAngelSprites[i]);
            EXPECT_TRUE(hidden.empty()) << "angel " << i << (line == kStart ? " at home" : " on the board")
                                        << ": hidden from row " << hidden.front() << " to " << hidden.back();
        }
        Scene().UnloadMiniGame(kKey);
    }
}

// The board as the player sees it: the angels at home and on their
// points, a demon halfway through its jump over a fading angel, the locks,
// the failure message over the frozen board, and the help.
TEST_F(MGAngelsVsDemonsTest, Frames)
{
    mQuiet = false;
    struct Pixel {
        const char* name;
        int x, y;
        uint32_t colour;
    };
    auto expect = [&](const char* name, std::vector<Pixel> pixels, uint64_t hash) {
        auto frame = PuzzleFrame();
        for (const Pixel& p : pixels)
            EXPECT_TRUE(SceneTest::ColourNear(At(*frame, p.x, p.y), p.colour)) << name << ": " << p.name;
        EXPECT_EQ(Hash(*frame, name), hash) << name;
    };
    constexpr uint32_t kRobe = 0xFFF6F6F8, kPoint = 0xFFE7DBAF, kDemon = 0xFFF85D24, kDimmed = 0xFF9994A2;
    Restored(Placing({6, 8, 16}));
    expect("angels_locks",
           {{"an angel at home", 792, 150, kRobe}, {"the angel on 6", 424, 268, 0xFFF4F1FA},
            {"the lock on demon 0", 333, 194, 0xFF291B06}, {"the free point 12", 516, 367, kPoint}},
           16275480875539615901u);
    PressPoint(2);
    Updates(75);
    expect("angels_mid_jump",
           {{"the demon over the struck angel", 420, 252, kDemon}, {"the corner it left", 333, 194, kPoint},
            {"the angel in hand", 630, 120, kDimmed}},
           1952311605188396723u);
    Scene().UnloadMiniGame(kKey);

    MGAngelsVsDemons& failing = Restored(Placing({6, 8, 16}));
    failing.mStruckCount = 5;
    PressPoint(2);
    Updates(100);
    expect("angels_failed", {{"the message's plate", 310, 135, 0xFF29171E}}, 9028666043548081276u);
    Scene().UnloadMiniGame(kKey);

    Restored(kStart);
    GetSceneOverlayStage()->ShowMiniGameHelp();
    Updates(60);
    expect("angels_help", {{"the help's frame", 500, 240, 0xFFD2B57C}}, 7115795382604884188u);
}

} // namespace
