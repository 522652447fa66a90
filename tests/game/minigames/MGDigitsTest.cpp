// The digit blocks on the bench: the fourth block brought; the one filling
// a backtracking search finds placed by drags until the gears turn; the
// tray's and frame's bounds, the gaps, a swap from an occupied place, a
// block refused; the line through a save and back with a block on the
// pointer, and numbers that name no block; no ornament over a place; the
// help and the skip.
#include "tests/game/minigames/PuzzleBench.h"
#include "tests/game/minigames/PuzzleSolvers.h"

#include "game/minigames/MGDigits.h"
#include "game/sprite/ExtSprite.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

using PuzzleTest::PuzzleBench;

// Middles on the canvas.
int SlotX(int column) { return 117 + 273 + 99 * column + 42; }
int SlotY(int row) { return 30 + 117 + 96 * row + 42; }
int TrayX(int place) { return 117 + 12 + 85 * place + 42; }
constexpr int kTrayY = 30 + 482 + 42;
constexpr int kSkipX = 512, kSkipY = 612;
constexpr const wchar_t kStartLine[] = L"-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 0 1 2 3 4 5 6 7 8";

class MGDigitsTest : public PuzzleBench {
protected:
    MGDigits& Digits() { return static_cast<MGDigits&>(Puzzle()); }
    MGDigits& Opened() { return Shown<MGDigits>(L"CE03_MgDigits"); }
    MGDigits& Unlocked()
    {
        Opened();
        Bring(L"CE_DigitBlock");
        Sounds();
        return Digits();
    }
    // From its tray place into the frame: picked up, carried, put down.
    void Carry(int place, int column, int row)
    {
        Click(TrayX(place), kTrayY);
        Move(SlotX(column), SlotY(row));
        Click(SlotX(column), SlotY(row));
    }
};

TEST_F(MGDigitsTest, TheFourthBlockIsTakenByName)
{
    MGDigits& digits = Opened();
    EXPECT_EQ(digits.GetSpecData(), L"Locked");
    EXPECT_EQ(digits.mBlockSprites[3]->mColor.mAlpha, 0);
    Click(TrayX(3), kTrayY);
    EXPECT_EQ(Caption(), GetText(L"MG_DIGITS_BLOCK_NEEDED"));
    EXPECT_EQ(digits.mDragged, -1) << "unmovable while locked";
    Hold(L"GnomeTile");
    Click(TrayX(3), kTrayY);
    EXPECT_EQ(Caption(), GetText(L"WRONG_INVITEM_CLICK"));
    Hold(L"CE_DigitBlock");
    Sounds();
    Click(TrayX(3), kTrayY);
    EXPECT_FALSE(digits.mLocked);
    EXPECT_EQ(digits.mDragged, -1) << "the unlocking press picks nothing up";
    EXPECT_EQ(Sounds(), std::vector<std::wstring>{L"MGDigits_Insert"});
    EXPECT_EQ(digits.mBlockSprites[3]->mColor.mAlpha, 255);
    EXPECT_EQ(digits.mSkipButton->mState, ImageButton::STATE_NORMAL);
    EXPECT_EQ(digits.GetSpecData(), kStartLine);
}

// The edges allow one filling only; placed block by block, each fits the
// neighbours already there, the full frame wins and completes a second
// later.
TEST_F(MGDigitsTest, TheOneFillingPlacedByDrags)
{
    const auto fillings = PuzzleTest::DigitFillings();
    ASSERT_EQ(fillings.size(), 1u) << "unique";
    const std::array<int, 9>& grid = fillings[0];
    EXPECT_EQ(grid, (std::array<int, 9>{8, 1, 5, 3, 0, 7, 2, 6, 4})) << "8 3 2 / 1 0 6 / 5 7 4 by rows";

    MGDigits& digits = Unlocked();
    mQuiet = true;
    for (int place = 0; place < 9; ++place) {
        const int block = grid[size_t(place)];
        Carry(block, place / 3, place % 3);
        EXPECT_EQ(digits.mGrid[size_t(place)], block);
        EXPECT_EQ(digits.mBlockSprites[size_t(block)]->mX, MGDigits::SlotX(place / 3));
    }
    EXPECT_EQ(Sounds().back(), L"MGDigits_Win");
    EXPECT_NE(digits.mGearSmall->mAction, nullptr);
    Click(SlotX(0), SlotY(0));
    EXPECT_EQ(digits.mDragged, -1) << "input ignored once won";
    Updates(98);
    EXPECT_EQ(Wins(), 0);
    Updates(2);
    EXPECT_EQ(Wins(), 1);
    // The frame stays full and the win's clock runs on: opened again, it
    // does not win again.
    ReopenAndPress(SlotX(1), SlotY(1));
}

// The tray's last place reaches x' 776; the frame's places their bottom
// and right edges; the gaps between them address nothing.
TEST_F(MGDigitsTest, PlacesAndGaps)
{
    const struct {
        int x, y, tray, column, row;
    } cases[] = {
        {776, 567, 8, -1, -1}, {777, 567, -1, -1, -1}, {12, 482, 0, -1, -1}, {11, 500, -1, -1, -1},
        {776, 568, -1, -1, -1}, {273, 117, -1, 0, 0},  {358, 202, -1, 0, 0},  {359, 150, -1, -1, 0},
        {371, 150, -1, -1, 0}, {372, 150, -1, 1, 0},  {300, 203, -1, 0, -1}, {300, 213, -1, 0, 1},
        {554, 394, -1, 2, 2},  {554, 395, -1, 2, -1}, {555, 398, -1, -1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MGDigits::TrayIndexAt(c.x, c.y), c.tray) << c.x << "," << c.y;
        EXPECT_EQ(MGDigits::SlotColumnAt(c.x, c.y), c.column) << c.x << "," << c.y;
        EXPECT_EQ(MGDigits::SlotRowAt(c.x, c.y), c.row) << c.x << "," << c.y;
    }
    MGDigits& digits = Unlocked();
    Click(117 + 777, 30 + 567);
    EXPECT_EQ(digits.mDragged, -1);
    Click(117 + 776, 30 + 567);
    EXPECT_EQ(digits.mDragged, 8) << "a press at 776 takes the last block";
}

// A block that fits goes into an occupied place and the one there comes
// onto the pointer; one that does not stays on the pointer with the text.
TEST_F(MGDigitsTest, SwapsAndRefusals)
{
    MGDigits& digits = Unlocked();
    Carry(1, 1, 0); // block 1 top middle: left 3, right 2, bottom 5
    Carry(0, 1, 1); // block 0 under it: top 2 does not meet bottom 5
    EXPECT_EQ(Caption(), GetText(L"MG_DIGITS_WRONG_BLOCK"));
    EXPECT_EQ(digits.mDragged, 0) << "stays on the pointer";
    Sounds();
    Click(SlotX(1), SlotY(0)); // block 0 in block 1's place: nothing around it
    EXPECT_EQ(digits.mGrid[3], 0);
    EXPECT_EQ(digits.mDragged, 1) << "the block that was there";
    EXPECT_EQ(Sounds(), std::vector<std::wstring>{L"MGDigits_Insert"});
    Click(TrayX(1), kTrayY);
    EXPECT_EQ(digits.mTray[1], 1);
    EXPECT_EQ(digits.mDragged, -1);
    Click(SlotX(1), SlotY(0));
    EXPECT_EQ(digits.mDragged, 0) << "taken from the frame";
    Click(TrayX(0), kTrayY);
    EXPECT_EQ(digits.GetSpecData(), kStartLine);
}

TEST_F(MGDigitsTest, TheLineThroughASaveAndBack)
{
    Opened();
    SaveAndRestore();
    EXPECT_TRUE(Digits().mLocked);
    EXPECT_EQ(Digits().mBlockSprites[3]->mColor.mAlpha, 0);
    Scene().UnloadMiniGame(L"CE03_MgDigits");

    // A block in the frame, another on the pointer.
    Unlocked();
    Carry(8, 0, 0);
    Click(TrayX(5), kTrayY);
    Move(600, 300);
    const std::wstring line = Digits().GetSpecData();
    EXPECT_EQ(line, L"5 8 -1 -1 -1 -1 -1 -1 -1 -1 0 1 2 3 4 -1 6 7 -1");
    SaveAndRestore();
    MGDigits& digits = Digits();
    EXPECT_EQ(digits.GetSpecData(), line);
    EXPECT_EQ(digits.mBlockSprites[8]->mX, MGDigits::SlotX(0));
    EXPECT_EQ(digits.mDragged, 5) << "on the pointer again";
    Updates(30);
    Move(SlotX(1), SlotY(1));
    Updates(1);
    auto frame = PuzzleFrame();
    EXPECT_EQ(Hash(*frame, "digits_restored"), 4603515343224594901u);
    EXPECT_EQ(digits.mBlockSprites[5]->mX, float(SlotX(1) - 117) - 42.5f);
}

// A line it could not have written keeps the start, the fourth block in
// the tray: numbers that name no block, a block in two places (nineteen 0
// would fill the frame with one block and win at a press), too few or too
// many numbers.
TEST_F(MGDigitsTest, RestoredLinesItCouldNotHaveWritten)
{
    const struct {
        const wchar_t* line;
        const wchar_t* back;
    } cases[] = {
        {L"9 -1 -1 -1 -1 -1 -1 -1 -1 -1 0 1 2 3 4 5 6 7 8", kStartLine},
        {L"-1 9 -1 -1 -1 -1 -1 -1 -1 -1 0 1 2 3 4 5 6 7 8", kStartLine},
        {L"-1 -2 -1 -1 -1 -1 -1 -1 -1 -1 0 1 2 3 4 5 6 7 999", kStartLine},
        {L"", kStartLine},
        {L"4 -1 -1 -1 -1 -1 -1 -1 -1 -1 0 1 2 3 -1", kStartLine},
        {L"0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", kStartLine},
        {L"0 -1 -1 -1 -1 -1 -1 -1 -1 -1 0 1 2 3 4 5 6 7 8", kStartLine},
        {L"-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 0 1 2 3 4 5 6 7 8 8", kStartLine},
        {L"4 -1 -1 -1 -1 -1 -1 -1 -1 -1 0 1 2 3 -1 5 6 7 8", L"4 -1 -1 -1 -1 -1 -1 -1 -1 -1 0 1 2 3 -1 5 6 7 8"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<MiniGameBase> game(CreateMiniGame(L"CE03_MgDigits", L""));
        game->SetSpecData(c.line);
        EXPECT_EQ(game->GetSpecData(), c.back) << c.line;
        EXPECT_FALSE(static_cast<MGDigits&>(*game).mLocked);
    }
}

// The gears, the plates that half hide them, their shadows and the two
// lights keep clear of the frame's nine places and the tray's nine, at rest
// and as the gears turn after the win: every place shows bare beneath them.
TEST_F(MGDigitsTest, NoOrnamentLiesOverAPlace)
{
    MGDigits& digits = Unlocked();
    const std::vector<ExtSprite*> blocks(digits.mBlockSprites.begin(), digits.mBlockSprites.end());
    std::vector<ExtSprite*> ornaments;
    for (ExtSprite* child : digits.mBackground->mChildren)
        if (std::find(blocks.begin(), blocks.end(), child) == blocks.end())
            ornaments.push_back(child);
    ASSERT_EQ(ornaments.size(), 8u);
    std::vector<Place> places;
    std::vector<std::string> names;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row) {
            places.push_back({SlotX(column) - 42, SlotY(row) - 42, 85, 85});
            names.push_back("frame " + std::to_string(column) + "," + std::to_string(row));
        }
    for (int place = 0; place < MGDigits::kBlocks; ++place) {
        places.push_back({TrayX(place) - 42, kTrayY - 42, 85, 85});
        names.push_back("tray " + std::to_string(place));
    }
    for (const float turn : {0.0f, 10.0f, 22.5f, 45.0f}) {
        digits.mGearLarge->mRotation = digits.mGearSmall->mRotation = turn;
        const std::vector<std::vector<int>> covered = RowsCoveredBy(ornaments, blocks, places);
        for (size_t i = 0; i < places.size(); ++i)
            EXPECT_TRUE(covered[i].empty()) << names[i] << ", the gears turned " << turn << ": covered from row "
                                            << covered[i].front() << " to " << covered[i].back();
    }
}

// The skip waits for the block, then fills the frame in reading order and
// the puzzle completes about a second later.
TEST_F(MGDigitsTest, HelpAndSkip)
{
    MGDigits& digits = Opened();
    EXPECT_EQ(digits.mHelpText, GetText(L"MG_DIGITS_HELP_TEXT"));
    EXPECT_EQ(digits.mHelpRect.x, 242);
    EXPECT_EQ(digits.mHelpRect.y, 248);
    digits.mSkipCharge = 1.0f;
    Click(kSkipX, kSkipY);
    EXPECT_TRUE(digits.mLocked);
    EXPECT_LT(digits.mWinTimer, 0);

    Hold(L"CE_DigitBlock");
    Click(512, 300);
    Click(TrayX(2), kTrayY);
    digits.mSkipCharge = 1.0f;
    Move(kSkipX, kSkipY);
    Sounds();
    Click(kSkipX, kSkipY);
    EXPECT_EQ(digits.GetSpecData(), L"-1 0 3 6 1 4 7 2 5 8 -1 -1 -1 -1 -1 -1 -1 -1 -1");
    EXPECT_EQ(Sounds(), std::vector<std::wstring>{L"MGDigits_Win"});
    mQuiet = true;
    Updates(100);
    EXPECT_EQ(Wins(), 1);
}

} // namespace
