// The fence on the bench: its shortest answer found by a breadth-first
// search over the spots and played to the glow and the win, the steps,
// jumps and refusals, the missing ram, the reset button, the saved line
// through a save file (the lines it could not have written among them),
// the help and the skip, and a move's cross-fade as drawn.
#include "tests/game/minigames/PuzzleBench.h"

#include "game/minigames/MGFence.h"
#include "game/minigames/PuzzleHelpers.h"

#include <algorithm>
#include <map>
#include <queue>

namespace {

using PuzzleTest::PuzzleBench;

constexpr int kOriginX = 83, kOriginY = 50;
// The reset button's middle, and the skip bar's.
constexpr int kResetX = kOriginX + 428, kResetY = kOriginY + 370;
constexpr int kSkipX = 512, kSkipY = 610;

class MGFenceTest : public PuzzleBench {
protected:
    MGFence& Opened() { return Shown<MGFence>(L"MGFence"); }
    MGFence& Unlocked()
    {
        MGFence& fence = Opened();
        Bring(L"L07MG01SLOT", kOriginX + 40, kOriginY + 40);
        EXPECT_FALSE(fence.mLocked);
        Sounds();
        return fence;
    }
    MGFence& Fence() { return dynamic_cast<MGFence&>(Puzzle()); }
    // A press on the middle of a piece standing on the spot.
    void PressSpot(int spot)
    {
        int x = 0, y = 0;
        MGFence::GetSpotPosition(spot, x, y);
        Click(kOriginX + x + 46, kOriginY + y + 48);
    }
    // The spots as "RRR.WWW".
    std::string Spots()
    {
        const std::wstring line = Fence().GetSpecData();
        if (line == L"Locked")
            return "Locked";
        int kinds[MGFence::kSpots] = {};
        ScanIntegers(line, kinds, MGFence::kSpots);
        std::string spots;
        for (int kind : kinds)
            spots += kind == 1 ? 'R' : kind == 2 ? 'W' : '.';
        return spots;
    }
};

// The rules, apart from the puzzle: from each layout, the spots whose piece
// can move and where to. The search finds the shortest way from the start
// to the rams and wolves changed over.
std::vector<int> ShortestAnswer()
{
    const std::string start = "RRR.WWW", goal = "WWW.RRR";
    std::map<std::string, std::pair<std::string, int>> from; // layout -> (before, spot pressed)
    std::queue<std::string> queue;
    queue.push(start);
    from[start] = {"", -1};
    while (!queue.empty()) {
        const std::string at = queue.front();
        queue.pop();
        if (at == goal)
            break;
        for (int spot = 0; spot < 7; ++spot) {
            if (at[size_t(spot)] == '.')
                continue;
            const int way = at[size_t(spot)] == 'R' ? 1 : -1;
            for (int reach : {1, 2}) {
                const int to = spot + way * reach;
                if (to < 0 || to > 6 || at[size_t(to)] != '.')
                    continue;
                std::string next = at;
                std::swap(next[size_t(spot)], next[size_t(to)]);
                if (!from.count(next)) {
                    from[next] = {at, spot};
                    queue.push(next);
                }
                break;
            }
        }
    }
    std::vector<int> presses;
    for (std::string at = goal; from.count(at) && from[at].second >= 0; at = from[at].first)
        presses.insert(presses.begin(), from[at].second);
    return presses;
}

TEST_F(MGFenceTest, TheShortestAnswerGlowsAndWinsOnce)
{
    MGFence& fence = Unlocked();
    const std::vector<int> answer = ShortestAnswer();
    ASSERT_EQ(answer.size(), 15u);
    for (int spot : answer) {
        PressSpot(spot);
        UpdatesUndrawn(30);
        ASSERT_FALSE(fence.mGlowTime >= 0 && Spots() != "WWW.RRR") << Spots();
    }
    EXPECT_EQ(Spots(), "WWW.RRR");
    EXPECT_EQ(fence.GetSpecData(), L"2 2 2 -1 1 1 1");
    const std::vector<std::wstring> sounds = Sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), L"MGFence_WinGlow"), 1);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), L"MGFence_FailedJump"), 0);
    // About 198 updates of glow, pulsing three times, then the win.
    UpdatesUndrawn(190);
    EXPECT_EQ(Wins(), 0);
    UpdatesUndrawn(10);
    EXPECT_EQ(Wins(), 1);
    EXPECT_EQ(fence.mState, MiniGameBase::kClosing);
    // Still solved: opened again, it neither glows nor wins again.
    ReopenAndPress(kOriginX + 40, kOriginY + 500);
    EXPECT_LT(fence.mGlowTime, 0.0f);

    Scene().UnloadMiniGame(L"MGFence");
    EXPECT_EQ(mUnloaded, (std::vector<std::wstring>{L"MGFence_Unlock", L"MGFence_ResetOver", L"MGFence_ResetClick",
                                                    L"MGFence_RamJump", L"MGFence_WolfJump", L"MGFence_FailedJump",
                                                    L"MGFence_WinGlow"}));
}

// Every step and jump follows the spots taken at the press; a refused move
// only sounds, and the search goes on to the next piece.
TEST_F(MGFenceTest, StepsJumpsAndRefusals)
{
    struct Case {
        const char* name;
        std::wstring line; // the layout, restored
        int spot;          // pressed
        std::string after;
        const wchar_t* sound;
    };
    const Case cases[] = {
        {"a ram steps", L"1 1 1 -1 2 2 2", 2, "RR.RWWW", L"MGFence_RamJump"},
        {"then the next ram steps", L"1 1 -1 1 2 2 2", 1, "R.RRWWW", L"MGFence_RamJump"},
        {"a wolf with both spots taken", L"1 -1 1 1 2 2 2", 4, "R.RRWWW", L"MGFence_FailedJump"},
        {"a wolf steps", L"1 1 1 -1 2 2 2", 4, "RRRW.WW", L"MGFence_WolfJump"},
        {"a ram jumps a wolf", L"1 1 1 2 -1 2 2", 2, "RR.WRWW", L"MGFence_RamJump"},
        {"a ram on 5, 6 taken", L"2 2 -1 1 2 1 1", 5, "WW.RWRR", L"MGFence_FailedJump"},
        {"a ram on 6", L"2 2 2 -1 1 1 1", 6, "WWW.RRR", L"MGFence_FailedJump"},
        {"a wolf on 0", L"2 -1 2 2 1 1 1", 0, "W.WWRRR", L"MGFence_FailedJump"},
        {"a ram jumps a ram", L"1 1 1 -1 2 2 2", 1, "R.RRWWW", L"MGFence_RamJump"},
        {"a wolf jumps a wolf", L"1 1 1 -1 2 2 2", 5, "RRRWW.W", L"MGFence_WolfJump"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(L"MGFence");
        Fence().SetSpecData(c.line);
        UpdatesUndrawn(51);
        Sounds();
        PressSpot(c.spot);
        EXPECT_EQ(Sounds(), std::vector<std::wstring>{c.sound});
        EXPECT_EQ(Spots(), c.after);
        Scene().UnloadMiniGame(L"MGFence");
    }
}

TEST_F(MGFenceTest, TheMissingRam)
{
    MGFence& fence = Opened();
    EXPECT_TRUE(fence.mLocked);
    EXPECT_EQ(fence.mSkipButton->mState, ImageButton::STATE_DISABLED);
    EXPECT_EQ(fence.GetSpecData(), L"Locked");
    Move(kOriginX + 400, kOriginY + 400);
    EXPECT_EQ(Cursor(), CURSOR_HAND);
    PressSpot(2);
    EXPECT_EQ(Caption(), GetText(L"MG_FENCE_RAM_NEEDED"));
    EXPECT_EQ(Spots(), "Locked") << "nothing moves";
    Hold(L"L01_ST_Hammer");
    Click(kOriginX + 400, kOriginY + 100);
    EXPECT_EQ(Caption(), GetText(L"WRONG_INVITEM_CLICK"));
    UpdatesUndrawn(200);
    EXPECT_EQ(Items(), L"L01_ST_Hammer:1");
    // Taken even by a press the base counts as outside.
    Hold(L"L07MG01SLOT");
    Sounds();
    Click(20, 20);
    EXPECT_FALSE(fence.mLocked);
    EXPECT_EQ(Held(), L"-");
    EXPECT_EQ(Items(), L"L01_ST_Hammer:1");
    EXPECT_EQ(fence.mSkipButton->mState, ImageButton::STATE_NORMAL);
    const std::vector<std::wstring> sounds = Sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), L"zoom_out"), 1);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), L"MGFence_Unlock"), 1);
    EXPECT_EQ(fence.GetSpecData(), L"1 1 1 -1 2 2 2");
}

// Hovering sounds once per entry; the reset acts on the release, wherever
// it is, also during the glow, whose win still follows.
TEST_F(MGFenceTest, TheResetButton)
{
    MGFence& fence = Unlocked();
    PressSpot(2);
    UpdatesUndrawn(30);
    Sounds();
    Move(kResetX, kResetY);
    Move(kResetX + 10, kResetY);
    EXPECT_EQ(Sounds(), std::vector<std::wstring>{L"MGFence_ResetOver"});
    Move(kOriginX + 369, kOriginY + 351);
    EXPECT_TRUE(fence.mResetHovered) << "bounds included";
    Move(kOriginX + 368, kOriginY + 351);
    EXPECT_FALSE(fence.mResetHovered);
    Move(kOriginX + 858 - 3 + 5, kOriginY - 17 + 5);
    EXPECT_TRUE(fence.mCloseHover) << "the close button";
    Move(kResetX, kResetY);
    Press(kResetX, kResetY);
    EXPECT_TRUE(fence.mResetPressed);
    EXPECT_EQ(Spots(), "RR.RWWW");
    Release(20, 20);
    EXPECT_EQ(Spots(), "RRR.WWW");

    fence.Skip();
    UpdatesUndrawn(20);
    EXPECT_GE(fence.mGlowTime, 0.0f);
    Move(kResetX, kResetY);
    Click(kResetX, kResetY);
    EXPECT_EQ(Spots(), "RRR.WWW");
    UpdatesUndrawn(200);
    EXPECT_EQ(Wins(), 1) << "the glow's win follows";
}

TEST_F(MGFenceTest, TheLineThroughASaveFile)
{
    struct Case {
        const char* name;
        std::vector<int> presses;
        bool unlock;
        std::wstring line;
    };
    for (const Case& c : {Case{"locked", {}, false, L"Locked"}, Case{"start", {}, true, L"1 1 1 -1 2 2 2"},
                          Case{"mid-solve", {2, 4, 5}, true, L"1 1 2 1 2 -1 2"}}) {
        SCOPED_TRACE(c.name);
        MGFence& fence = Opened();
        if (c.unlock) {
            Hold(L"L07MG01SLOT");
            Click(kOriginX + 40, kOriginY + 40);
        }
        for (int spot : c.presses) {
            PressSpot(spot);
            UpdatesUndrawn(30);
        }
        EXPECT_EQ(fence.GetSpecData(), c.line);
        SaveAndRestore();
        MGFence& restored = Fence();
        EXPECT_NE(&restored, &fence);
        EXPECT_EQ(restored.GetSpecData(), c.line);
        EXPECT_EQ(restored.mLocked, !c.unlock);
        EXPECT_EQ(restored.mSkipButton->mState == ImageButton::STATE_DISABLED, !c.unlock);
        Scene().UnloadMiniGame(L"MGFence");
    }
}

// A line names three rams and three wolves, or it keeps the start: more
// pieces than records, fewer, or no numbers at all.
TEST_F(MGFenceTest, LinesItCouldNotHaveWrittenKeepTheStart)
{
    struct Case {
        std::wstring line;
        std::wstring back;
    };
    for (const Case& c : {Case{L"2 2 2 -1 1 1 1", L"2 2 2 -1 1 1 1"}, Case{L"1 -1 1 2 1 2 2", L"1 -1 1 2 1 2 2"},
                          Case{L"1 1 1 1 2 2 2", L"1 1 1 -1 2 2 2"}, Case{L"1 1 1 2 2 2 2", L"1 1 1 -1 2 2 2"},
                          Case{L"1 1 -1 -1 2 2 2", L"1 1 1 -1 2 2 2"}, Case{L"1 1 1 -1 2 2", L"1 1 1 -1 2 2 2"},
                          Case{L"", L"1 1 1 -1 2 2 2"}, Case{L"Opened", L"1 1 1 -1 2 2 2"},
                          Case{L"1 1 1 9 2 2 2", L"1 1 1 -1 2 2 2"}, Case{L"2 2 2 -1 1 1 1 1", L"1 1 1 -1 2 2 2"}}) {
        MGFence fence(L"MGFence", L"");
        fence.SetSpecData(c.line);
        EXPECT_EQ(fence.GetSpecData(), c.back) << std::string(c.line.begin(), c.line.end());
        EXPECT_FALSE(fence.mLocked);
        EXPECT_EQ(fence.mSkipButton->mState, ImageButton::STATE_NORMAL);
    }
    // Restored solved, it glows and wins again as soon as it is open.
    Open(L"MGFence");
    Puzzle().Close(true);
    Puzzle().SetSpecData(L"2 2 2 -1 1 1 1");
    UpdatesUndrawn(1);
    Scene().OpenMiniGame(L"MGFence", L"BenchWon");
    UpdatesUndrawn(50);
    EXPECT_LT(Fence().mGlowTime, 0.0f) << "not while opening";
    UpdatesUndrawn(1);
    EXPECT_GE(Fence().mGlowTime, 0.0f);
    UpdatesUndrawn(200);
    EXPECT_EQ(Wins(), 1);
}

TEST_F(MGFenceTest, TheHelpAndTheSkip)
{
    MGFence& fence = Unlocked();
    EXPECT_EQ(fence.mSkipChargeTime, 180.0f);
    EXPECT_EQ(fence.mHelpRect.x, 242);
    EXPECT_EQ(fence.mHelpRect.y, 257);
    EXPECT_FALSE(fence.mHelpText.empty());
    GetSceneOverlayStage()->ShowMiniGameHelp();
    Updates(60);
    EXPECT_EQ(fence.mHelpState, MiniGameBase::kHelpShown);
    PressSpot(2);
    EXPECT_EQ(fence.mHelpState, MiniGameBase::kHelpFadingOut);
    UpdatesUndrawn(60);

    fence.mSkipCharge = 1;
    Move(kSkipX, kSkipY);
    Click(kSkipX, kSkipY);
    EXPECT_EQ(Spots(), "WWW.RRR");
    EXPECT_FALSE(fence.mCompleted) << "through the glow";
    EXPECT_EQ(fence.mState, MiniGameBase::kOpen);
    UpdatesUndrawn(198);
    EXPECT_EQ(Wins(), 0);
    UpdatesUndrawn(2);
    EXPECT_EQ(Wins(), 1);
}

TEST_F(MGFenceTest, TheFrames)
{
    MGFence& fence = Opened();
    auto locked = PuzzleFrame();
    // Five pieces: the middle ram's spot shows the meadow.
    const uint32_t wool = At(*locked, kOriginX + 99 + 42, kOriginY + 145 + 60);
    const uint32_t none = At(*locked, kOriginX + 198 + 42, kOriginY + 143 + 60);
    EXPECT_GT(wool & 255, 200u) << std::hex << wool;
    EXPECT_LT(none & 255, 120u) << std::hex << none;
    EXPECT_EQ(Hash(*locked, "fence_locked"), 4917294283284179037u);
    Hold(L"L07MG01SLOT");
    Click(kOriginX + 40, kOriginY + 40);
    PressSpot(2);
    UpdatesUndrawn(15);
    auto moving = PuzzleFrame();
    // Half way: the ram half there at spot 2 and half at spot 3.
    EXPECT_NEAR(fence.mAnimals[2].mLeavingAlpha, 0.5f, 0.02f);
    const uint32_t leaving = At(*moving, kOriginX + 297 + 42, kOriginY + 142 + 60);
    EXPECT_GT(leaving & 255, 120u) << std::hex << leaving;
    EXPECT_LT(leaving & 255, 200u) << std::hex << leaving;
    EXPECT_EQ(Hash(*moving, "fence_move"), 1833476207488565003u);
}

} // namespace
