// The helicopter pads on the bench: the missing helicopter brought (and a
// locked press trying nothing else), a breadth-first search over flights
// bringing every helicopter home, the glasses taken; which helicopters may
// fly, the pads' reach, no flight during a flight, the arrival sounds;
// lines through a save file and by hand; the skip; a frame mid-flight.
#include "tests/game/minigames/PuzzleBench.h"

#include "game/minigames/MGHCopters.h"
#include "game/sprite/ExtSprite.h"

#include <algorithm>
#include <array>
#include <map>
#include <queue>
#include <string>
#include <tuple>
#include <vector>

namespace {

using PuzzleTest::PuzzleBench;
using Arrangement = std::array<int, MGHCopters::kPads>;

constexpr const wchar_t* kKey = L"CE01_HCopters";
const std::wstring kFly = L"MGHCopters_Fly", kCorrect = L"MGHCopters_CorrectPlace",
                   kOpens = L"MGHCopters_Opening";

// The ring and the two links across it.
bool Linked(int a, int b)
{
    const int d = (a - b + 6) % 6;
    return d == 1 || d == 5 || (a + b == 3 && (a == 0 || b == 0)) || (a + b == 6 && a != b && (a == 2 || b == 2));
}

// The pads to press, in turn, to bring every helicopter home: the fewest
// flights, found breadth first.
std::vector<int> Flights(const Arrangement& from)
{
    const Arrangement goal = {0, 1, 2, 3, 4, 5};
    std::map<Arrangement, std::pair<Arrangement, int>> came; // to the one before and the pad pressed
    std::queue<Arrangement> next;
    came[from] = {from, -1};
    next.push(from);
    while (!next.empty() && !came.count(goal)) {
        const Arrangement at = next.front();
        next.pop();
        const int empty = int(std::find(at.begin(), at.end(), 0) - at.begin());
        for (int pad = 0; pad < MGHCopters::kPads; ++pad) {
            if (!Linked(pad, empty))
                continue;
            Arrangement then = at;
            std::swap(then[pad], then[empty]);
            if (came.emplace(then, std::pair{at, pad}).second)
                next.push(then);
        }
    }
    std::vector<int> presses;
    for (Arrangement at = goal; came.count(at) && came[at].second >= 0; at = came[at].first)
        presses.insert(presses.begin(), came[at].second);
    return presses;
}

class MGHCoptersTest : public PuzzleBench {
protected:
    void SetUp() override
    {
        PuzzleBench::SetUp();
        mQuiet = true; // frames only where a test looks at them
    }
    MGHCopters& Opened() { return Shown<MGHCopters>(kKey); }
    MGHCopters& Game() { return static_cast<MGHCopters&>(Puzzle()); }
    MGHCopters& Unlocked()
    {
        MGHCopters& game = Opened();
        Bring(L"CE_HCopter");
        Updates(51);
        Sounds();
        return game;
    }
    static int PadX(int pad) { return 161 + MGHCopters(kKey, L"").mPads[pad].x; }
    static int PadY(int pad) { return 30 + MGHCopters(kKey, L"").mPads[pad].y; }
    void PressPad(int pad)
    {
        Move(PadX(pad), PadY(pad));
        Press(PadX(pad), PadY(pad));
    }
    static Arrangement Now(const MGHCopters& game)
    {
        Arrangement at{};
        for (int i = 0; i < MGHCopters::kPads; ++i)
            at[size_t(i)] = game.mPads[i].helicopter ? game.mPads[i].helicopter->number : 0;
        return at;
    }
    // The puzzle's own sounds since the last call.
    std::vector<std::wstring> Mine()
    {
        std::vector<std::wstring> sounds = Sounds();
        std::erase_if(sounds, [](const std::wstring& s) { return s.rfind(L"MGHCopters_", 0) != 0; });
        return sounds;
    }
    static int Glow(const MGHCopters& game, int pad) { return game.mPads[pad].helicopter->glowSprite->mColor.mAlpha; }
};

TEST_F(MGHCoptersTest, TheMissingHelicopterThenFlightsHomeThenTheGlasses)
{
    MGHCopters& game = Unlocked();
    EXPECT_EQ(game.GetSpecData(), L"5 1 4 3 0 2");
    const std::vector<int> presses = Flights(Now(game));
    ASSERT_FALSE(presses.empty());
    for (int pad : presses) {
        PressPad(pad);
        std::vector<std::wstring> sounds = Mine();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), kFly), 1) << pad;
        Updates(101);
    }
    EXPECT_TRUE(game.mSolved);
    EXPECT_EQ(game.GetSpecData(), L"Opened");
    std::vector<std::wstring> sounds = Sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), kOpens), 1);
    EXPECT_EQ(game.mSkipButton->mState, ImageButton::STATE_DISABLED);
    Updates(51);
    EXPECT_EQ(game.mCoverSprite->mColor.mAlpha, 0) << "the cover gone";

    Click(161 + 357 + 100, 30 + 283);
    EXPECT_FALSE(game.mCompleted) << "100 pixels off the glasses";
    Click(161 + 357 + 99, 30 + 283);
    EXPECT_TRUE(game.mCompleted);
    EXPECT_EQ(Held(), L"-");
    Updates(200);
    EXPECT_EQ(Items(), L"CE_Glasses:1");
    EXPECT_EQ(Wins(), 1);
    // The glasses stay uncovered: opened again, a click on them gives
    // nothing and wins nothing.
    ReopenAndPress(161 + 357, 30 + 283);
    Move(161 + 357, 30 + 283);
    EXPECT_EQ(Cursor(), CURSOR_POINTER) << "no hand over what is taken";
}

// A press while locked tries the item and nothing else: before, it flew
// the helicopters, also the one not yet there. No hand over the pads then
// promises a flight.
TEST_F(MGHCoptersTest, ALockedPressOnlyTriesTheItem)
{
    MGHCopters& game = Opened();
    EXPECT_EQ(game.GetSpecData(), L"Locked");
    EXPECT_EQ(game.mSkipButton->mState, ImageButton::STATE_DISABLED);
    EXPECT_EQ(game.mPads[2].helicopter->sprite->mColor.mAlpha, 0) << "number 4 missing";
    for (int pad = 0; pad < MGHCopters::kPads; ++pad) {
        Move(PadX(pad), PadY(pad));
        EXPECT_EQ(Cursor(), CURSOR_POINTER) << pad;
    }
    for (int pad : {2, 3, 5}) {
        PressPad(pad);
        EXPECT_EQ(Caption(), GetText(L"MG_HCOPTERS_HCOPTER_NEEDED")) << pad;
        Updates(101);
    }
    Hold(L"L01_ST_Hammer");
    PressPad(3);
    EXPECT_EQ(Caption(), GetText(L"WRONG_INVITEM_CLICK"));
    Updates(200);
    for (const std::wstring& sound : Sounds())
        EXPECT_NE(sound, kFly);
    EXPECT_EQ(Now(game), (Arrangement{5, 1, 4, 3, 0, 2})) << "no helicopter flew";

    Hold(L"CE_HCopter");
    PressPad(2);
    EXPECT_EQ(Mine(), std::vector<std::wstring>{L"MGHCopters_Unlock"}) << "the unlocking press flies nothing";
    EXPECT_FALSE(game.mLocked);
    EXPECT_EQ(game.mSkipButton->mState, ImageButton::STATE_NORMAL);
    Updates(51);
    EXPECT_EQ(game.mPads[2].helicopter->sprite->mColor.mAlpha, 255);
    EXPECT_EQ(game.GetSpecData(), L"5 1 4 3 0 2");
}

TEST_F(MGHCoptersTest, WhoMayFlyWhereAndWhenTheyArrive)
{
    // A few updates after the first opening, the two at home arrive.
    Open(kKey);
    Updates(3);
    std::vector<std::wstring> sounds = Sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), kCorrect), 2) << "helicopters 1 and 3";
    MGHCopters& game = Game();
    Updates(50);
    EXPECT_EQ(Glow(game, 1), 255);
    EXPECT_EQ(Glow(game, 3), 255);
    Hold(L"CE_HCopter");
    Click(512, 300);
    Updates(51);
    Sounds();

    // From the start only pads 2 (over the link), 3 and 5 fly, to pad 4.
    for (int pad = 0; pad < MGHCopters::kPads; ++pad) {
        Move(PadX(pad), PadY(pad));
        EXPECT_EQ(Cursor(), pad == 2 || pad == 3 || pad == 5 ? CURSOR_HAND : CURSOR_POINTER) << pad;
        EXPECT_EQ(game.FindFreeNeighbour(pad), pad == 2 || pad == 3 || pad == 5 ? 4 : -1) << pad;
    }
    // The close button's hover picture, strictly inside it at (860, 13).
    for (auto [x, y, hover] : {std::tuple{870, 20, true}, {860, 20, false}, {861, 14, true}, {861, 13, false},
                               {891, 44, true}, {892, 44, false}}) {
        Move(x, y);
        EXPECT_EQ(game.mCloseHover, hover) << x << "," << y;
    }
    Press(PadX(3) + 75, PadY(3));
    EXPECT_TRUE(Mine().empty()) << "75 pixels off every pad";

    // Number 3 leaves home: its glow goes at take-off.
    Press(PadX(3) + 74, PadY(3));
    EXPECT_EQ(Mine(), std::vector<std::wstring>{kFly});
    EXPECT_EQ(Now(game), (Arrangement{5, 1, 4, 0, 3, 2}));
    PressPad(2);
    EXPECT_TRUE(Mine().empty()) << "none during a flight";
    Move(PadX(2), PadY(2));
    EXPECT_EQ(Cursor(), CURSOR_POINTER) << "nor its hand";
    Updates(30);
    EXPECT_EQ(Glow(game, 4), 0);
    Updates(71);
    EXPECT_TRUE(Mine().empty()) << "away from home: no arrival";

    // Back home: the arrival sound and the glow when it lands.
    PressPad(4);
    EXPECT_EQ(Mine(), std::vector<std::wstring>{kFly});
    Updates(100);
    EXPECT_TRUE(Mine().empty());
    Updates(1);
    EXPECT_EQ(Mine(), std::vector<std::wstring>{kCorrect});
    Updates(30);
    EXPECT_EQ(Glow(game, 3), 255);
}

TEST_F(MGHCoptersTest, LinesThroughASaveFileAndByHand)
{
    MGHCopters& game = Unlocked();
    PressPad(5);
    Updates(101);
    PressPad(0);
    Updates(101);
    const std::wstring line = game.GetSpecData();
    EXPECT_EQ(line, L"0 1 4 3 2 5");
    Sounds();
    SaveAndRestore();
    MGHCopters& restored = Game();
    EXPECT_EQ(restored.GetSpecData(), line) << "the arrangement saved comes back";
    EXPECT_FALSE(restored.mLocked);
    EXPECT_EQ(restored.mSkipButton->mState, ImageButton::STATE_NORMAL);
    for (int pad = 1; pad < MGHCopters::kPads; ++pad)
        EXPECT_EQ(restored.mPads[pad].helicopter->sprite->mColor.mAlpha, 255) << pad;
    Updates(60);
    auto frame = PuzzleFrame();
    EXPECT_TRUE(SceneTest::ColourNear(At(*frame, 518, 470), 0xFF9F9F9F)) << "pad 0's ring, the pad empty";
    EXPECT_EQ(Hash(*frame, "hcopters_restored"), 9816794042885957072u);

    struct Case {
        std::wstring line, back;
    };
    for (const Case& c : {Case{L"Locked", L"Locked"}, Case{L"5 1 4 3 0 2", L"5 1 4 3 0 2"},
                          Case{L"1 2 3 4 5 0", L"1 2 3 4 5 0"}, Case{L"0 2 1 3 4 5", L"0 2 1 3 4 5"},
                          Case{L"", L"5 1 4 3 0 2"}, Case{L"1 1 3 4 5 0", L"5 1 4 3 0 2"},
                          Case{L"1 2 3 4 5", L"5 1 4 3 0 2"}, Case{L"1 2 3 4 5 6", L"5 1 4 3 0 2"},
                          Case{L"-1 2 3 4 5 0", L"5 1 4 3 0 2"}, Case{L"opened", L"5 1 4 3 0 2"},
                          Case{L"Opened", L"Opened"}}) {
        MGHCopters made(kKey, L"");
        made.SetSpecData(c.line);
        EXPECT_EQ(made.GetSpecData(), c.back) << std::string(c.line.begin(), c.line.end());
    }
}

// Saved solved: a few updates after it opens every helicopter arrives
// home with its sound, and the cover opens once.
TEST_F(MGHCoptersTest, ARestoredOpenedPuzzleWaitsForTheGlasses)
{
    MGHCopters& game = Unlocked();
    game.SetSpecData(L"1 0 2 3 4 5");
    PressPad(0);
    Updates(101);
    ASSERT_TRUE(game.mSolved);
    Sounds();
    SaveAndRestore();
    Updates(3);
    std::vector<std::wstring> sounds = Sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), kCorrect), 5);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), kOpens), 1);
    MGHCopters& restored = Game();
    EXPECT_EQ(restored.GetSpecData(), L"Opened");
    EXPECT_EQ(restored.mCoverSprite->mColor.mAlpha, 0);
    Updates(60);
    Click(161 + 357, 30 + 283);
    Updates(1);
    EXPECT_EQ(Wins(), 1);
}

TEST_F(MGHCoptersTest, TheSkipLandsThemHomeQuietlyAndWaitsForTheGlasses)
{
    mQuiet = false; // the skip button is placed where it is drawn
    MGHCopters& game = Opened();
    game.mSkipCharge = 1;
    Move(512, 612);
    Press(512, 612);
    EXPECT_FALSE(game.mSolved) << "disabled while locked";
    Hold(L"CE_HCopter");
    Click(512, 300);
    Sounds();
    game.mSkipCharge = 1;
    Move(512, 612);
    Press(512, 612);
    EXPECT_EQ(game.GetSpecData(), L"0 1 2 3 4 5");
    Updates(3);
    EXPECT_EQ(Mine(), std::vector<std::wstring>{kOpens}) << "no arrival sounds";
    EXPECT_TRUE(game.mSolved);
    EXPECT_EQ(Wins(), 0) << "the glasses are still to take";
    Updates(60);
    Click(161 + 357, 30 + 283);
    Updates(1);
    EXPECT_EQ(Wins(), 1);
}

TEST_F(MGHCoptersTest, AHelicopterMidFlight)
{
    mQuiet = false;
    MGHCopters& game = Unlocked();
    PressPad(5);
    Updates(50);
    auto frame = PuzzleFrame();
    const float x = game.mPads[4].helicopter->sprite->mX;
    EXPECT_NEAR(x, 527.5f, 1.0f) << "halfway in x from pad 5 to pad 4";
    // Number 2 between pads 5 and 4, over the link: its axis, its body;
    // the empty pad 0's grey ring; the link 0-3 laid over the cover.
    for (auto [px, py, colour] : {std::tuple{689, 322, 0xFFBFBFBFu}, {700, 312, 0xFFFFA236u},
                                  {518, 470, 0xFF9F9F9Fu}, {518, 313, 0xFFEFE7CFu}})
        EXPECT_TRUE(SceneTest::ColourNear(At(*frame, px, py), colour)) << px << "," << py;
    EXPECT_EQ(Hash(*frame, "hcopters_mid_flight"), 17509891098665113027u);
    Updates(60);
    frame = PuzzleFrame();
    EXPECT_EQ(Hash(*frame, "hcopters_landed"), 12820703168643152271u);
    GetSceneOverlayStage()->ShowMiniGameHelp();
    Updates(60);
    frame = PuzzleFrame();
    EXPECT_EQ(Hash(*frame, "hcopters_help"), 9675434270831690310u);
    Scene().UnloadMiniGame(kKey);
    EXPECT_EQ(mUnloaded, (std::vector<std::wstring>{L"MGHCopters_Unlock", kFly, kCorrect, kOpens}));
}

} // namespace
