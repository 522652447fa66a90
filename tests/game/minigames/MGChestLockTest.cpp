// The chest lock on the bench: the shuffled picture put right by a search
// over the eight swaps, the hover with its added 1, a swap refused while a
// cell fades, the missing piece, the saved line (the short line and the
// shuffling one among the lines it could not have written), the help and
// the skip, and a swap's cross-fade as drawn.
#include "tests/game/minigames/PuzzleBench.h"
#include "tests/game/minigames/PuzzleSolvers.h"

#include "game/minigames/MGChestLock.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>

namespace {

using PuzzleTest::PuzzleBench;
using Lock = MGChestLock;

constexpr int kOriginX = 211, kOriginY = 23;
constexpr int kSkipX = 512, kSkipY = 617;

class MGChestLockTest : public PuzzleBench {
protected:
    Lock& Opened() { return Shown<Lock>(L"L09_ChestLock"); }
    Lock& Unlocked()
    {
        Lock& lock = Opened();
        Bring(L"PuzzlePiece", kOriginX + 300, kOriginY + 300);
        EXPECT_FALSE(lock.mLocked);
        Updates(1);
        Sounds();
        return lock;
    }
    Lock& Chest() { return dynamic_cast<Lock&>(Puzzle()); }
    void ButtonCentre(int button, int& x, int& y)
    {
        x = kOriginX + Chest().mButtons[size_t(button)].mX;
        y = kOriginY + Chest().mButtons[size_t(button)].mY;
    }
    // Through the scene without a frame.
    void Tap(int button)
    {
        int x = 0, y = 0;
        ButtonCentre(button, x, y);
        Scene().MouseMove(x, y);
        Scene().MouseDown(x, y, false);
        Scene().MouseUp(x, y);
    }
    std::string Pieces()
    {
        std::string pieces;
        for (const Lock::Slot& slot : Chest().mSlots)
            pieces += char('0' + slot.mPiece);
        return pieces;
    }
};

std::vector<int> Answer(const std::string& from, const Lock& lock) { return PuzzleTest::ChestLockAnswer(from, lock); }

TEST_F(MGChestLockTest, TheSearchPutsTheShuffledPictureRight)
{
    Lock& lock = Unlocked();
    const std::string shuffled = Pieces();
    EXPECT_NE(shuffled, "012345678");
    std::string sorted = shuffled;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, "012345678") << "a shuffle of the nine pieces";
    EXPECT_EQ(lock.GetSpecData(), L"NN" + std::wstring(shuffled.begin(), shuffled.end()));
    const std::vector<int> answer = Answer(shuffled, lock);
    ASSERT_FALSE(answer.empty());
    for (int button : answer) {
        Tap(button);
        UpdatesUndrawn(50);
        ASSERT_EQ(Wins(), 0);
        UpdatesUndrawn(1);
    }
    // In the update in which the last fade ends.
    EXPECT_EQ(Pieces(), "012345678");
    EXPECT_EQ(Wins(), 1);
    const std::vector<std::wstring> sounds = Sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), L"MGChestLock_Swap"), int(answer.size()));
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), L"MGChestLock_Win"), 1);
    UpdatesUntilClosed();
    Scene().OpenMiniGame(L"L09_ChestLock", L"BenchWon");
    UpdatesUndrawn(100);
    EXPECT_EQ(Wins(), 1) << "won once per object";

    Scene().UnloadMiniGame(L"L09_ChestLock");
    EXPECT_EQ(mUnloaded, (std::vector<std::wstring>{L"MGChestLock_Win", L"MGChestLock_Swap", L"MGChestLock_SwapFail",
                                                    L"MGChestLock_LockedClick", L"MGChestLock_PieceInsert"}));
}

// Strictly closer than about 49.99 pixels, with the 1 under the root.
TEST_F(MGChestLockTest, TheHoverAndARefusedSwap)
{
    struct Case {
        int dx, dy;
        bool hovered;
    };
    Lock& lock = Unlocked();
    int x = 0, y = 0;
    ButtonCentre(4, x, y);
    for (const Case& c : {Case{0, 0, true}, Case{49, 0, true}, Case{0, -49, true}, Case{50, 0, false},
                          Case{35, 35, true}, Case{35, 36, false}}) {
        Scene().MouseMove(x + c.dx, y + c.dy);
        EXPECT_EQ(lock.mButtons[4].mHovered, c.hovered) << c.dx << "," << c.dy;
        EXPECT_EQ(Cursor(), c.hovered ? CURSOR_HAND : CURSOR_POINTER) << c.dx << "," << c.dy;
    }
    // Buttons 3 and 4 share cell 4: the second swap waits for the first.
    const std::string before = Pieces();
    Tap(3);
    Tap(4);
    EXPECT_EQ(Sounds(), (std::vector<std::wstring>{L"MGChestLock_Swap", L"MGChestLock_SwapFail"}));
    UpdatesUndrawn(49);
    Tap(4);
    EXPECT_EQ(Sounds(), std::vector<std::wstring>{L"MGChestLock_SwapFail"}) << "still fading";
    UpdatesUndrawn(2);
    Tap(4);
    EXPECT_EQ(Sounds(), std::vector<std::wstring>{L"MGChestLock_Swap"});
    UpdatesUndrawn(51);
    std::string after = before;
    std::swap(after[3], after[4]);
    std::swap(after[4], after[5]);
    EXPECT_EQ(Pieces(), after);
}

TEST_F(MGChestLockTest, TheMissingPiece)
{
    Lock& lock = Opened();
    EXPECT_EQ(lock.GetSpecData(), L"YN012345678");
    EXPECT_EQ(lock.mSkipButton->mState, ImageButton::STATE_DISABLED);
    Move(kOriginX + 302, kOriginY + 226);
    EXPECT_EQ(Cursor(), CURSOR_HAND);
    EXPECT_FALSE(lock.mButtons[1].mHovered) << "no buttons while locked";
    Click(kOriginX + 302, kOriginY + 226);
    EXPECT_EQ(Sounds().front(), L"MGChestLock_LockedClick");
    EXPECT_EQ(Caption(), GetText(L"MG_CHEST_LOCK_NEED_PIECE"));
    Hold(L"L01_ST_Hammer");
    Click(kOriginX + 300, kOriginY + 300);
    EXPECT_EQ(Caption(), GetText(L"WRONG_INVITEM_CLICK"));
    UpdatesUndrawn(200);
    EXPECT_EQ(Items(), L"L01_ST_Hammer:1");
    // Outside the play rectangle the press only closes the panel.
    Hold(L"PuzzlePiece");
    Click(kOriginX - 2, kOriginY + 300);
    EXPECT_TRUE(lock.mLocked);
    EXPECT_EQ(lock.mState, MiniGameBase::kClosing);
    UpdatesUndrawn(60);
    Scene().OpenMiniGame(L"L09_ChestLock", L"BenchWon");
    UpdatesUndrawn(51);
    Hold(L"PuzzlePiece");
    Sounds();
    Click(kOriginX + 602, kOriginY + 602);
    EXPECT_FALSE(lock.mLocked) << "the bounds are inside";
    EXPECT_EQ(Sounds(), std::vector<std::wstring>{L"MGChestLock_PieceInsert"});
    EXPECT_EQ(Held(), L"-");
    EXPECT_EQ(lock.mSkipButton->mState, ImageButton::STATE_NORMAL);
}

TEST_F(MGChestLockTest, TheLineThroughASaveFile)
{
    struct Case {
        const char* name;
        bool unlock;
        std::vector<int> swaps;
    };
    for (const Case& c : {Case{"locked", false, {}}, Case{"shuffled", true, {}}, Case{"mid-solve", true, {0, 6}}}) {
        SCOPED_TRACE(c.name);
        Lock& lock = c.unlock ? Unlocked() : Opened();
        for (int b : c.swaps) {
            Tap(b);
            UpdatesUndrawn(51);
        }
        const std::wstring line = lock.GetSpecData();
        EXPECT_EQ(line.size(), 11u);
        SaveAndRestore();
        Lock& restored = Chest();
        EXPECT_NE(&restored, &lock);
        EXPECT_EQ(restored.GetSpecData(), line);
        EXPECT_EQ(restored.mLocked, !c.unlock);
        EXPECT_EQ(restored.mSkipButton->mState == ImageButton::STATE_DISABLED, !c.unlock);
        Scene().UnloadMiniGame(L"L09_ChestLock");
    }
}

// Only the two flags and each piece once are read, and never as
// shuffling: a shuffling line would keep its buttons dead for good. Any
// other line would open the lock with pieces home or twice over; unless it
// begins "Y" it was saved after the piece went in, and the lock is dealt
// again as the piece deals it, never whole.
TEST_F(MGChestLockTest, LinesItCouldNotHaveWritten)
{
    struct Case {
        std::wstring line;
        std::wstring back;  // empty: dealt again
    };
    for (const Case& c :
         {Case{L"", L""}, Case{L"N", L""}, Case{L"NN", L""}, Case{L"NN1", L""}, Case{L"NN102345678", L"NN102345678"},
          Case{L"NN1023456789", L""}, Case{L"NY102345678", L"NN102345678"}, Case{L"YY012345678", L"YN012345678"},
          Case{L"NNx9-345678", L""}, Case{L"NNxxxxxxxxx", L""}, Case{L"NN000000000", L""}, Case{L"NN112345678", L""},
          Case{L"XN102345678", L""}, Case{L"Locked", L""}, Case{L"Yx", L"YN012345678"}}) {
        const std::string what(c.line.begin(), c.line.end());
        Lock lock(L"L09_ChestLock", L"");
        lock.SetSpecData(c.line);
        EXPECT_FALSE(lock.mShuffling) << what;
        if (!c.back.empty()) {
            EXPECT_EQ(lock.GetSpecData(), c.back) << what;
            continue;
        }
        EXPECT_FALSE(lock.mLocked) << what;
        EXPECT_EQ(lock.mSkipButton->mState, ImageButton::STATE_NORMAL) << what;
        std::string pieces;
        for (const Lock::Slot& slot : lock.mSlots)
            pieces += char('0' + (slot.mIncoming >= 0 ? slot.mIncoming : slot.mPiece));
        EXPECT_NE(pieces, "012345678") << what;
        std::sort(pieces.begin(), pieces.end());
        EXPECT_EQ(pieces, "012345678") << what;
    }
    // Restored shuffling, the buttons hover and the lock can be won.
    Open(L"L09_ChestLock");
    Puzzle().Close(true);
    UpdatesUndrawn(1);
    Puzzle().SetSpecData(L"NY102345678");
    Scene().OpenMiniGame(L"L09_ChestLock", L"BenchWon");
    UpdatesUndrawn(51);
    Tap(0);
    EXPECT_TRUE(Chest().IsSwapping());
    UpdatesUndrawn(51);
    EXPECT_EQ(Pieces(), "302145678");
}

// Restored unlocked and solved, it wins in the first update after the
// open, while the panel still opens; so does the skip, without a fade.
TEST_F(MGChestLockTest, SolvedWinsAtOnce)
{
    Open(L"L09_ChestLock");
    Puzzle().Close(true);
    UpdatesUndrawn(1);
    Puzzle().SetSpecData(L"NN012345678");
    Sounds();
    Scene().OpenMiniGame(L"L09_ChestLock", L"BenchWon");
    UpdatesUndrawn(1);
    EXPECT_EQ(Wins(), 1);
    EXPECT_EQ(Sounds(), (std::vector<std::wstring>{L"zoom_in", L"MGChestLock_Win", L"zoom_out"}));
    Scene().UnloadMiniGame(L"L09_ChestLock");

    Lock& lock = Unlocked();
    EXPECT_EQ(lock.mSkipChargeTime, 180.0f);
    EXPECT_EQ(lock.mHelpRect.x, 242);
    EXPECT_EQ(lock.mHelpRect.y, 247);
    EXPECT_FALSE(lock.mHelpText.empty());
    GetSceneOverlayStage()->ShowMiniGameHelp();
    Updates(60);
    Click(kOriginX + 300, kOriginY + 300);
    EXPECT_EQ(lock.mHelpState, MiniGameBase::kHelpFadingOut);
    UpdatesUndrawn(60);
    lock.mSkipCharge = 1;
    Move(kSkipX, kSkipY);
    Click(kSkipX, kSkipY);
    EXPECT_EQ(Pieces(), "012345678");
    EXPECT_FALSE(lock.mCompleted);
    UpdatesUndrawn(1);
    EXPECT_EQ(Wins(), 2);
}

TEST_F(MGChestLockTest, TheFrames)
{
    Lock& lock = Opened();
    auto locked = PuzzleFrame();
    // The centre's empty socket, the emblem's red heart missing.
    const uint32_t socket = At(*locked, kOriginX + 301, kOriginY + 301);
    EXPECT_LT(socket >> 16 & 255, 0x30u) << std::hex << socket;
    EXPECT_EQ(Hash(*locked, "chest_locked"), 8911012021457172905u);
    Hold(L"PuzzlePiece");
    Click(kOriginX + 300, kOriginY + 300);
    Updates(1);
    int x = 0, y = 0;
    ButtonCentre(6, x, y);
    Move(x, y);
    Click(x, y);
    UpdatesUndrawn(25);
    EXPECT_NEAR(lock.mSlots[4].mFadeLeft, 0.25f, 0.01f);
    auto swapping = PuzzleFrame();
    EXPECT_EQ(Hash(*swapping, "chest_swap"), 14113475694716994123u);
}

} // namespace
