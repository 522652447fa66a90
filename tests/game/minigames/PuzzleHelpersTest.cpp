// What the puzzles share: reading their saved lines, the point network of
// the track and pipe puzzles, and handing out an item through the stage.
#include "tests/game/minigames/PuzzleBench.h"

#include "game/minigames/MiniGameStage.h"
#include "game/minigames/PointNetwork.h"
#include "game/minigames/PuzzleHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

TEST(ScanIntegersTest, ReadsAsAScanOfIntegersDoes)
{
    struct Case {
        const wchar_t* line;
        int count;
        std::vector<int> read;
    };
    const Case cases[] = {
        {L"1 2 3", 3, {1, 2, 3}},
        {L"1 2 3", 2, {1, 2}},
        {L"  -4\t+5\n6 ", 5, {-4, 5, 6}},
        {L"12x 3", 2, {12}},
        {L"x12", 2, {}},
        {L"", 1, {}},
        {L"-", 1, {}},
        {L"7 - 8", 3, {7}},
        {L"2147483647 -2147483648", 2, {INT_MAX, INT_MIN}},
        {L"2147483648 1", 2, {}},
        {L"1 99999999999999999999", 2, {1}},
        {L"Locked 3", 2, {}},
    };
    for (const Case& c : cases) {
        std::vector<int> values(size_t(c.count), -77);
        const int read = ScanIntegers(c.line, values.data(), c.count);
        ASSERT_EQ(read, int(c.read.size())) << c.line;
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(values[size_t(i)], i < read ? c.read[size_t(i)] : -77) << c.line << " at " << i;
    }
}

// Exactly the count and nothing after but white space: a longer line (as
// another puzzle's may be) is not taken for a shorter one.
TEST(ScanIntegersTest, ReadIntegersTakesTheWholeLineOnly)
{
    const struct {
        const wchar_t* line;
        bool whole;
    } cases[] = {
        {L"1 2 3", true},   {L" 1 2 3 \t", true}, {L"1 2", false}, {L"1 2 3 4", false},
        {L"1 2 3x", false}, {L"1 2 3 -", false},  {L"", false},    {L"1 2 99999999999", false},
    };
    for (const auto& c : cases) {
        int values[3] = {};
        EXPECT_EQ(ReadIntegers(c.line, values, 3), c.whole) << c.line;
        if (c.whole) {
            EXPECT_EQ(values[2], 3) << c.line;
        }
    }
}

// Each piece once, every other value the empty mark.
TEST(ScanIntegersTest, PlacesEachOnce)
{
    const struct {
        std::vector<int> values;
        bool once;
    } cases[] = {
        {{2, 0, 1}, true},   {{1, -1, 2, 0, -1}, true}, {{1, 1, 2}, false},
        {{0, 1, -1}, false}, {{0, 1, 2, 3}, false},     {{0, 1, 2, -2}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlacesEachOnce(c.values.data(), int(c.values.size()), {0, 1, 2}, -1), c.once) << c.values.size();
}

// "Locked" and "Opened" are whole lines; with a count, the word begins the
// line and the number after it is read, none reading as 0.
TEST(ScanIntegersTest, TheLockedAndOpenedLines)
{
    EXPECT_TRUE(ReadLockedLine(L"Locked"));
    for (const wchar_t* line : {L"Locked ", L"locked", L"Locked 3", L"", L"Opened"})
        EXPECT_FALSE(ReadLockedLine(line)) << line;
    const struct {
        const wchar_t* line;
        bool locked;
        int count;
    } counted[] = {{L"Locked 3", true, 3}, {L"Locked", true, 0},   {L"LockedAndMore 5", true, 5},
                   {L"Locked x", true, 0}, {L"Lock 3", false, -7}, {L"3 Locked", false, -7}};
    for (const auto& c : counted) {
        int count = -7;
        EXPECT_EQ(ReadLockedLine(c.line, &count), c.locked) << c.line;
        EXPECT_EQ(count, c.count) << c.line;
    }
    EXPECT_TRUE(IsOpenedLine(L"Opened"));
    for (const wchar_t* line : {L"Opened ", L"opened", L"Locked", L""})
        EXPECT_FALSE(IsOpenedLine(line)) << line;
}

// Ends closer than the radius join (the last such point); pipes meet with
// 5 pixels to spare, tracks within 1.
TEST(PointNetworkTest, EndsWithinTheRadiusJoin)
{
    PointNetwork pipes(5.0f);
    pipes.AddSegment(0, 0, 100, 0);
    pipes.AddSegment(101, 0, 100, 100);
    pipes.AddSegment(100, 104.9f, 0, 100);
    pipes.AddSegment(0, 95, 50, 50);
    ASSERT_EQ(pipes.mPoints.size(), 6u) << "(0,95) is 5 from (0,100): a point of its own";
    EXPECT_EQ(pipes.mLinks[0], (std::vector<int>{1}));
    EXPECT_EQ(pipes.mLinks[1], (std::vector<int>{0, 2}));
    EXPECT_EQ(pipes.mLinks[2], (std::vector<int>{1, 3}));
    EXPECT_EQ(pipes.mLinks[3], (std::vector<int>{2}));
    EXPECT_EQ(pipes.mLinks[4], (std::vector<int>{5}));

    PointNetwork track(1.0f);
    track.AddSegment(0, 0, 10, 0);
    track.AddSegment(10.5f, 0, 20, 0);
    track.AddSegment(20, 0.99f, 20, 10);
    EXPECT_EQ(track.mPoints.size(), 4u);
    EXPECT_EQ(track.FindNearest(9, 0), 1);
    EXPECT_EQ(track.FindNearest(5, 0), 0) << "the earlier on a tie";
    EXPECT_EQ(track.FindNearest(2000, 0), -1) << "none closer than 1000";
    track.Clear();
    EXPECT_EQ(track.FindNearest(0, 0), -1);
}

using GiveItemTest = PuzzleTest::PuzzleBench;

// Given, the item flies from the pointer into a new slot; one already in a
// slot is only put to and from the pointer. Without a stage or such an
// item nothing happens.
TEST_F(GiveItemTest, AnItemFliesFromThePointerIntoItsSlot)
{
    Open(L"CE99_Broken");
    Move(600, 300);
    MiniGameStage* stage = Puzzle().mStage;
    ASSERT_NE(stage, nullptr);
    Sounds();
    EXPECT_TRUE(GiveItem(stage, L"PhotoPlate"));
    EXPECT_EQ(Held(), L"-");
    EXPECT_EQ(Items(), L"PhotoPlate:1");
    InventoryItem* plate = Inventory::GetInstance()->FindItem(L"PhotoPlate");
    ASSERT_EQ(plate->mFlights.size(), 1u);
    EXPECT_EQ(plate->mFlights[0].mStartX, 600);
    EXPECT_EQ(plate->mFlights[0].mStartY, 300);
    EXPECT_EQ(plate->mFlights[0].mTime, 0.0f) << "after the flight's start wait";
    EXPECT_TRUE(plate->mImagesLoaded);
    EXPECT_EQ(Cursor(), CURSOR_HAND);
    const std::vector<std::wstring> sounds = Sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), L"invitem_fly"), 1);

    EXPECT_TRUE(GiveItem(stage, L"PhotoPlate"));
    EXPECT_EQ(Items(), L"PhotoPlate:1") << "already in its slot";
    EXPECT_FALSE(GiveItem(stage, L"NoSuchItem"));
    EXPECT_FALSE(GiveItem(nullptr, L"PhotoPlate"));
    EXPECT_FALSE(UseHeldItem(nullptr, L"PhotoPlate"));
}

} // namespace

namespace {

using CloseButtonTest = PuzzleTest::PuzzleBench;

// The close button's hover: strictly inside its picture at the play
// rectangle's top right corner, as the frame draws it.
TEST_F(CloseButtonTest, TheHoverIsStrictlyInsideItsPicture)
{
    MiniGameBase& game = Open(L"CE99_Broken");
    ASSERT_TRUE(game.mImgClose);
    const int left = game.mPlayRect.x + game.mPlayRect.width - 3, top = game.mPlayRect.y - 17;
    const int w = game.mImgClose->GetWidth(), h = game.mImgClose->GetHeight();
    const struct {
        int x, y;
        bool over;
    } points[] = {{left + 1, top + 1, true}, {left, top + 5, false},         {left + 5, top, false},
                  {left + w - 1, top + h - 1, true}, {left + w, top + 5, false}, {left + 5, top + h, false}};
    for (const auto& p : points)
        EXPECT_EQ(OverCloseButton(game, p.x, p.y), p.over) << p.x << "," << p.y;
    game.mImgClose.reset();
    EXPECT_FALSE(OverCloseButton(game, left + 1, top + 1)) << "no picture, no button";
}

} // namespace
