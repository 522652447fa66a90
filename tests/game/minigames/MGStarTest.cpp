// The star of light on the bench: five stones and the star set in either
// order, a trace of all fifteen rays that the test finds on the puzzle's
// own rays, the hover's reach, a ray used twice putting the light out, the
// line through a save file and from hand-made lines, help and skip, and
// frames with half the rays lit.
#include "tests/game/minigames/PuzzleBench.h"

#include "game/minigames/MGStar.h"
#include "game/sprite/ExtSprite.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using PuzzleTest::PuzzleBench;

constexpr const wchar_t* kKey = L"L15_Star";
const std::wstring kRaySound = L"L15_MGStar_Ray", kOver = L"L15_MGStar_Over";

class MGStarTest : public PuzzleBench {
protected:
    void SetUp() override
    {
        PuzzleBench::SetUp();
        // A fresh bench shows the puzzle under kKey, and the same key is later used to unload it;
        // both sound names are matched against the recorded sounds and the unloaded list.
        mQuiet = true; // frames only where a test looks at them
    }
    MGStar& Opened() { return Shown<MGStar>(kKey); }
    MGStar& Game() { return static_cast<MGStar&>(Puzzle()); }
    // X and Y turn a point's puzzle coordinates into screen coordinates by adding the panel's
    // offset; a point at x 100 is pressed at screen x 212.
    int X(int point) { return 112 + int(Game().mPoints[point].x); }
    int Y(int point) { return 24 + int(Game().mPoints[point].y); }
    void Put(const wchar_t* item) { Bring(item, 500, 300); }
    // Drops five stones and the star at the drop spot, then runs 51 updates so the top point's
    // glow reaches 255. Sounds() is then read so that later counts start from nothing.
    MGStar& Lit()
    {
        MGStar& game = Opened();
        for (int i = 0; i < 5; ++i)
            Put(L"Grave_Gem");
        Put(L"ShiningStar");
        Updates(51);
        Sounds();
        return game;
    }
    // Over the point, then a press on it.
    void Step(int point)
    {
        // Moving first sets mHoverPoint before the press, as a real pointer would.
        Move(X(point), Y(point));
        Press(X(point), Y(point));
    }
    // A trace through every ray once from the light's point, found by
    // trying the rays in turn and going back from dead ends.
    std::vector<int> Trace()
    {
        MGStar& game = Game();
        // The walk starts from wherever the light is, so trace[0] is never pressed.
        std::vector<int> path = {game.mCurrentPoint};
        // A ray joins two points either way, so each use is marked in both directions.
        bool used[MGStar::kPoints][MGStar::kPoints] = {};
        std::function<bool()> walk = [&]() {
            // Fifteen rays each used once make a path of sixteen points.
            if (int(path.size()) == MGStar::kRays + 1)
                return true;
            const int from = path.back();
            for (int to = 0; to < MGStar::kPoints; ++to) {
                // Skips pairs that no ray joins, and rays this path has already taken.
                if (!game.FindRay(from, to) || used[from][to])
                    continue;
                used[from][to] = used[to][from] = true;
                path.push_back(to);
                if (walk())
                    return true;
                // Dead end: undo this ray so a later choice can take it.
                path.pop_back();
                used[from][to] = used[to][from] = false;
            }
            return false;
        };
        EXPECT_TRUE(walk()) << "every point has an even number of rays";
        return path;
    }
    // Counts only entries that have a sprite, so a slot without one never counts even if it is
    // marked lit.
    static int LitRays(MGStar& game)
    {
        int lit = 0;
        for (auto& row : game.mRays)
            for (const MGStar::Ray& ray : row)
                lit += ray.sprite && ray.lit;
        return lit;
    }
};

TEST_F(MGStarTest, StonesAndStarInEitherOrderThenOneTraceOfEveryRayWins)
{
    struct Order {
        const char* name;
        std::vector<const wchar_t*> items;
    };
    // Both orders must give the same puzzle state, so the same checks run for each.
    for (const Order& order : {Order{"the stones first", {L"Grave_Gem", L"Grave_Gem", L"Grave_Gem", L"Grave_Gem",
                                                          L"Grave_Gem", L"ShiningStar"}},
                               Order{"the star first", {L"ShiningStar", L"Grave_Gem", L"Grave_Gem", L"Grave_Gem",
                                                        L"Grave_Gem", L"Grave_Gem"}}}) {
        MGStar& game = Opened();
        // The skip stays disabled until both the stones and the star are set.
        EXPECT_EQ(game.mSkipButton->mState, ImageButton::STATE_DISABLED) << order.name;
        const int winsBefore = Wins();
        for (const wchar_t* item : order.items) {
            Put(item);
            // "-" means the hand is empty, so every drop used up its item.
            EXPECT_EQ(Held(), L"-") << order.name;
        }
        EXPECT_TRUE(game.mStonesComplete && game.mStarPlaced) << order.name;
        EXPECT_EQ(game.mSkipButton->mState, ImageButton::STATE_NORMAL) << order.name;
        EXPECT_LT(game.mSkipCharge, 0.001f) << order.name;
        Updates(51);
        // Point 0 is the top; its glow and the star's glow are full after 51 updates.
        EXPECT_EQ(game.mPoints[0].glowSprite->mColor.mAlpha, 255) << order.name << ": the light at the top";
        EXPECT_EQ(game.mStarGlowSprite->mColor.mAlpha, 255) << order.name;
        Sounds();

        // The first entry is the light's own point, so pressing starts from the second.
        const std::vector<int> trace = Trace();
        for (size_t i = 1; i < trace.size(); ++i)
            Step(trace[i]);
        EXPECT_EQ(LitRays(game), MGStar::kRays) << order.name;
        std::vector<std::wstring> sounds = Sounds();
        // One ray sound per ray lit, and one win sound once all are lit.
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), kRaySound), MGStar::kRays) << order.name;
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), L"L15_MGStar_Win"), 1) << order.name;
        // The win is counted within updates 100 to 102 after the last ray.
        Updates(99);
        EXPECT_EQ(Wins() - winsBefore, 0) << order.name << ": a second later";
        Updates(3);
        EXPECT_EQ(Wins() - winsBefore, 1) << order.name;
        // Its rays stay lit: opened again, it does not win again.
        ReopenAndPress(X(trace.back()), Y(trace.back()));
        // Unloading lets the next order open a fresh puzzle.
        Scene().UnloadMiniGame(kKey);
    }
}

TEST_F(MGStarTest, HintsNameWhatIsMissing)
{
    struct Case {
        const char* name;
        std::vector<const wchar_t*> before;
        const wchar_t* held; // null: nothing
        const wchar_t* caption;
    };
    const Case cases[] = {
        {"nothing set, nothing held: the star's hint follows the stones'", {}, nullptr, L"MG_STAR_STAR_NEEDED"},
        {"the star on the stones: the stones' hint as it is set", {}, L"ShiningStar", L"MG_STAR_STONE_NEEDED"},
        {"stones set, nothing held", {L"Grave_Gem", L"Grave_Gem", L"Grave_Gem", L"Grave_Gem", L"Grave_Gem"},
         nullptr, L"MG_STAR_STAR_NEEDED"},
        {"the star set, nothing held", {L"ShiningStar"}, nullptr, L"MG_STAR_STONE_NEEDED"},
    };
    for (const Case& c : cases) {
        MGStar& game = Opened();
        for (const wchar_t* item : c.before)
            Put(item);
        // Cleared so the caption read afterwards comes only from this click.
        Scene().mTopTextBar->mText.clear();
        if (c.held)
            Hold(c.held);
        // Clicks the drop spot, either empty-handed or with the held item.
        Click(500, 300);
        EXPECT_EQ(Caption(), GetText(c.caption)) << c.name;
        (void)game;
        Scene().UnloadMiniGame(kKey);
    }
    // Both set: nothing to ask for.
    Lit();
    Scene().mTopTextBar->mText.clear();
    Click(500, 300);
    EXPECT_EQ(Caption(), L"");
}

// A held stone is taken even when the click lands far outside the board at (20, 20).
TEST_F(MGStarTest, AStoneGoesInWhereverThePressIs)
{
    MGStar& game = Opened();
    Hold(L"Grave_Gem");
    Click(20, 20);
    EXPECT_EQ(game.mStonesPlaced, 1);
    EXPECT_EQ(game.mState, MiniGameBase::kClosing) << "outside: the panel closes as well";
}

TEST_F(MGStarTest, FromTheTopOnlyItsTwoRaysReachAndWithinTwentyPixels)
{
    MGStar& game = Lit();
    struct Hover {
        int dx, dy, point;
        int sounds;
    };
    // From the top point, only points 6 and 7 take a hover; every other point reads -1.
    for (int target = 0; target < MGStar::kPoints; ++target) {
        Move(X(target), Y(target));
        EXPECT_EQ(game.mHoverPoint, target == 6 || target == 7 ? target : -1) << target;
    }
    // Moving to a spot away from every point makes the first hover below count as an entry.
    Move(1, 1);
    Sounds();
    // The hover radius is 20 pixels: (12, 16) is exactly 20 away and counts, (13, 16) is about
    // 20.6 away and does not. A move that stays on point 6 plays no sound, and a move back onto it
    // after leaving plays one.
    for (const Hover& h : {Hover{20, 0, 6, 1}, Hover{0, -20, 6, 0}, Hover{21, 0, -1, 0}, Hover{12, 16, 6, 1},
                           Hover{13, 16, -1, 0}, Hover{0, 0, 6, 1}, Hover{0, 0, 6, 0}}) {
        Move(X(6) + h.dx, Y(6) + h.dy);
        EXPECT_EQ(game.mHoverPoint, h.point) << h.dx << "," << h.dy;
        EXPECT_EQ(int(Sounds().size()), h.sounds) << h.dx << "," << h.dy << ": the sound once on entering";
    }
}

TEST_F(MGStarTest, ARayUsedTwicePutsTheLightOut)
{
    // Light goes 0 to 7 to 3; stepping back to 7 reuses the 3–7 ray.
    MGStar& game = Lit();
    Step(7);
    Step(3);
    EXPECT_EQ(LitRays(game), 2);
    // The line holds the star flag, the stone count and the light's point, then one flag for each
    // of the fifteen rays.
    EXPECT_EQ(game.GetSpecData(), L"1 5 3 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0");
    Sounds();
    Step(7);
    // The over sound plays, then the fail sound; the light returns to point 0 with no hover.
    EXPECT_EQ(Sounds(), (std::vector<std::wstring>{kOver, L"L15_MGStar_Fail"}));
    EXPECT_EQ(LitRays(game), 0);
    EXPECT_EQ(game.mCurrentPoint, 0);
    EXPECT_EQ(game.mHoverPoint, -1);
    // After 51 updates the lit ray and its point have faded to 0, while the top point stays at
    // full.
    Updates(51);
    EXPECT_EQ(game.mRays[3][7].sprite->mColor.mAlpha, 0) << "faded out";
    EXPECT_EQ(game.mPoints[3].glowSprite->mColor.mAlpha, 0);
    EXPECT_EQ(game.mPoints[0].glowSprite->mColor.mAlpha, 255);
    // From point 0 the step to 6 is accepted again.
    Step(6);
    EXPECT_EQ(game.mCurrentPoint, 6) << "and starts at the top again";
}

TEST_F(MGStarTest, LinesRestoreWhatTheyCan)
{
    struct Case {
        const char* name;
        std::wstring line;
        bool star, stones;
        int current, lit;
        std::wstring back; // empty: the same line
    };
    const Case cases[] = {
        {"both set, two rays lit, the light at 3", L"1 5 3 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0", true, true, 3, 2, L""},
        {"no ray lit: the light at the top", L"1 5 8 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", true, true, 0, 0,
         L"1 5 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"},
        {"a light off the star", L"1 5 42 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0", true, true, 42, 1, L""},
        {"three stones, no star", L"0 3", false, false, 0, 0, L"0 3 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"},
        {"more than five stones", L"1 9 0", true, true, 0, 0, L"1 5 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"},
        {"fewer than none", L"0 -4 0", false, false, 0, 0, L"0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"},
        {"empty", L"", false, false, 0, 0, L"0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"},
    };
    for (const Case& c : cases) {
        // Built directly rather than shown, so only the parsing of the line is checked.
        MGStar game(kKey, L"");
        game.SetSpecData(c.line);
        EXPECT_EQ(game.mStarPlaced, c.star) << c.name;
        EXPECT_EQ(game.mStonesComplete, c.stones) << c.name;
        EXPECT_EQ(game.mCurrentPoint, c.current) << c.name;
        EXPECT_EQ(LitRays(game), c.lit) << c.name;
        // The stone count is held between 0 and 5, and missing ray flags are written back as 0.
        // With no ray lit, the light moves to 0 even if the line says 8. Point 42 is kept as
        // written.
        EXPECT_EQ(game.GetSpecData(), c.back.empty() ? c.line : c.back) << c.name;
        EXPECT_EQ(game.mSkipButton->mState,
                  c.star && c.stones ? ImageButton::STATE_NORMAL : ImageButton::STATE_DISABLED)
            << c.name;
    }

    // With the light off the star no point can be hovered.
    MGStar& game = Opened();
    // With the light at 42, which is not a point, no point can be hovered.
    game.SetSpecData(L"1 5 42 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
    for (int point = 0; point < MGStar::kPoints; ++point) {
        Move(X(point), Y(point));
        EXPECT_EQ(game.mHoverPoint, -1) << point;
    }
}

// Half the rays lit, saved and restored: the same line, the lit rays and
// their points' glows at full strength at once, the light where it was.
TEST_F(MGStarTest, HalfTheRaysComeBackFromTheSave)
{
    mQuiet = false;
    MGStar& game = Lit();
    // The path 0, 7, 3, 8, 1, 9, 4, 5 lights seven rays, giving seven 1 flags and the light at 5.
    for (int point : {7, 3, 8, 1, 9, 4, 5})
        Step(point);
    Updates(51);
    const std::wstring line = game.GetSpecData();
    EXPECT_EQ(line, L"1 5 5 1 1 1 1 1 1 1 0 0 0 0 0 0 0 0");
    auto expect = [&](const char* name, uint64_t hash) {
        auto frame = PuzzleFrame();
        // The middle of the lit ray from 0 to 7.
        EXPECT_TRUE(SceneTest::ColourNear(At(*frame, 112 + 413, 24 + 270), 0xFFFFFFD6)) << name;
        // Hash covers the whole frame; the colour check above pins one known pixel.
        EXPECT_EQ(Hash(*frame, name), hash) << name;
    };
    expect("star_half", 7297586958374058422u);
    Sounds();
    SaveAndRestore();
    // Read again after the restore. The glows are already at 255 with no update in between.
    MGStar& restored = Game();
    EXPECT_EQ(restored.GetSpecData(), line);
    EXPECT_EQ(restored.mCurrentPoint, 5);
    EXPECT_EQ(restored.mRays[0][7].sprite->mColor.mAlpha, 255);
    EXPECT_EQ(restored.mPoints[4].glowSprite->mColor.mAlpha, 255);
    EXPECT_EQ(restored.mSkipButton->mState, ImageButton::STATE_NORMAL);
    Updates(60);
    expect("star_half_restored", 5076009663605857937u);
}

TEST_F(MGStarTest, TheSkipWaitsForStonesAndStarThenCompletesAtOnce)
{
    mQuiet = false; // the skip button is placed where it is drawn
    MGStar& game = Opened();
    for (int i = 0; i < 5; ++i)
        Put(L"Grave_Gem");
    // A full charge leaves the missing star as the only thing that can hold the skip back.
    game.mSkipCharge = 1;
    // (512, 616) is where the skip button is drawn.
    Move(512, 616);
    Press(512, 616);
    EXPECT_FALSE(game.mCompleted) << "the star is missing";
    Put(L"ShiningStar");
    game.mSkipCharge = 1;
    Move(512, 616);
    Press(512, 616);
    EXPECT_TRUE(game.mCompleted);
    // The win is counted on the next update after completion.
    Updates(1);
    EXPECT_EQ(Wins(), 1);

    Scene().UnloadMiniGame(kKey);
    // A freshly opened puzzle is shown with its help for the help frame.
    Opened();
    GetSceneOverlayStage()->ShowMiniGameHelp();
    Updates(60);
    auto frame = PuzzleFrame();
    EXPECT_EQ(Hash(*frame, "star_help"), 12757083465371724133u);
}

TEST_F(MGStarTest, ItsSoundsAreUnloaded)
{
    Opened();
    Scene().UnloadMiniGame(kKey);
    // All four sounds are unloaded, in this order.
    EXPECT_EQ(mUnloaded,
              (std::vector<std::wstring>{kOver, kRaySound, L"L15_MGStar_Fail", L"L15_MGStar_Win"}));
}

} // namespace
