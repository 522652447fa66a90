// The clue list: reading, labels and their layout, flights to the labels
// with their sparkles, the strike-out read back from the drawn labels, the
// hint's target and the completion block.
#include "tests/game/scene/HintSmoke.h"
#include "tests/game/scene/ScriptFixture.h"

#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "engine/image/ImageLib.h"
#include "engine/image/MemoryImage.h"
#include "engine/util/MersenneTwister.h"
#include "game/app/Fonts.h"
#include "game/fx/FxList.h"
#include "game/scene/ClueList.h"
#include "game/scene/LevelState.h"
#include "game/scene/TextLayer.h"
#include "game/scene/TopTextBar.h"
#include "game/ui/InterfacePanel.h"

#include <filesystem>
#include <limits>

namespace {

using ScriptTest::ScriptFixture;

class ClueListTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        mTexts[L"CUP"] = L"Cup";
        mTexts[L"COIN_01"] = L"First coin";
        mTexts[L"COIN_02"] = L"Second coin";
        mTexts[L"COIN_03"] = L"Third coin";
        mTexts[L"EMPTY_HINT_FOR_QUEST_LOCATIONS"] = L"No hint here";
        std::filesystem::create_directory_symlink(std::string(JORL_GAME_DATA) + "/fonts", mFolder / "data/fonts");
        gMediumFont = new Jorl::ImageFont(mApp.get(), "data/fonts/medium.txt");
    }
    void TearDown() override
    {
        delete gMediumFont;
        gMediumFont = nullptr;
        ScriptFixture::TearDown();
    }

    // A scene with the objects and the clue list's children, current.
    Level& Hunt(const std::string& clues, const std::string& objects = "")
    {
        Level& level = AddScene("Hunt", "<level>" + objects + "<clues_list>" + clues + "</clues_list></level>");
        level.Activate();
        return level;
    }

    // A 40 x 20 white icon, "data/icon".
    void WriteIcon()
    {
        ImageLib::Image image;
        ASSERT_TRUE(image.Allocate(40, 20));
        std::fill(image.GetBits(), image.GetBits() + 40 * 20, 0xFFFFFFFFu);
        ASSERT_TRUE(ImageLib::WritePNG((mFolder / "data/icon.png").c_str(), image));
    }

    static void Updates(Clue& clue, int n)
    {
        for (int i = 0; i < n; ++i)
            clue.Update();
    }

    // The list drawn on black.
    struct Frame {
        explicit Frame(ClueList& list)
        {
            image.CreateEmpty(1024, 768);
            Jorl::Graphics g(&image);
            g.SetColor(Jorl::Color(0, 0, 0, 255));
            g.FillRect(0, 0, 1024, 768);
            list.Draw(&g);
        }
        uint32_t At(int x, int y) { return image.GetPixels()[y * 1024 + x]; }
        // The brightest blue in the rectangle: the label's alpha over black.
        int MaxBlue(int left, int top, int right, int bottom)
        {
            int most = 0;
            for (int y = top; y <= bottom; ++y)
                for (int x = left; x <= right; ++x)
                    most = std::max(most, int(At(x, y) & 0xFF));
            return most;
        }
        // The length of the lit run on row y from x on.
        int RunFrom(int x, int y)
        {
            int n = 0;
            while (x + n < 1024 && (At(x + n, y) & 0xFFFFFF) != 0)
                ++n;
            return n;
        }
        Jorl::MemoryImage image;
    };
};

TEST_F(ClueListTest, ReadsItsCluesPiecesAndBlock)
{
    Level& level = Hunt(R"(<clue name="cup" text="CUP" icon="data/icon" object="table"/>
<clue name="coins" text="COIN" count="3" is_colored="true"><inner/></clue>
<clue name="odd" text="CUP" count="many" is_colored="TRUE"/>
<stray name="x"/>
<clue name="cup" text="CUP" object="shelf"/>
<on_complete><show_text text="HELLO"/></on_complete>)");
    ClueList& list = *level.mClueList;
    ASSERT_EQ(list.mClues.size(), 4u);
    const Clue& coins = *list.mClues[1];
    EXPECT_EQ(list.mClues[0]->mIconPath, L"data/icon");
    EXPECT_EQ(list.mClues[0]->mNeeded, 1) << "one piece when count is absent";
    EXPECT_EQ(coins.mNeeded, 3);
    EXPECT_TRUE(coins.mIsColored);
    EXPECT_EQ(list.mClues[2]->mNeeded, 0) << "a count that does not parse";
    EXPECT_FALSE(list.mClues[2]->mIsColored) << "only the exact \"true\"";
    EXPECT_EQ(list.FindClue(L"cup")->mObject, L"shelf") << "a later clue takes the name over";
    EXPECT_EQ(list.FindClue(L"none"), nullptr);
    EXPECT_EQ(list.mClues[0]->mLabel, L"Cup");
    EXPECT_EQ(coins.mLabel, L"First coin");
    EXPECT_EQ(coins.mLabelWidth, gMediumFont->StringWidth(L"First coin"));
    ASSERT_TRUE(list.mOnComplete);
    EXPECT_EQ(list.mOnComplete->mSteps.size(), 1u);
}

TEST_F(ClueListTest, LabelsLieFourToARowAndFourAloneInTheMiddle)
{
    const struct {
        int clues;
        std::vector<std::pair<int, int>> at;
    } cases[] = {
        {3, {{258, 699}, {428, 699}, {598, 699}}},
        {4, {{258, 722}, {428, 722}, {598, 722}, {768, 722}}},
        {5, {{258, 699}, {428, 699}, {598, 699}, {768, 699}, {258, 725}}},
        {8, {{258, 699}, {428, 699}, {598, 699}, {768, 699}, {258, 725}, {428, 725}, {598, 725}, {768, 725}}},
    };
    for (const auto& c : cases) {
        ClueList list;
        for (int i = 0; i < c.clues; ++i)
            list.mClues.push_back(std::make_unique<Clue>());
        list.SetPosition(133.0f, 674.5f);
        std::vector<std::pair<int, int>> at;
        for (const auto& clue : list.mClues)
            at.push_back({clue->mX, clue->mY});
        EXPECT_EQ(at, c.at) << c.clues << " clues";
    }
}

// A piece found at the click flies for 2.75 s; the label keeps its colour
// until it lands, then fades to alpha 32 while the line grows across it for
// 0.2 s, and the piece is counted.
TEST_F(ClueListTest, AFoundPieceLandsAfter275UpdatesAndIsStruckOutIn20More)
{
    Level& level = Hunt(R"(<clue name="cup" text="CUP"/><clue name="jug" text="CUP"/>)");
    ClueList& list = *level.mClueList;
    list.SetPosition(133, 674);
    Clue& cup = *list.mClues[0];
    const int width = cup.mLabelWidth + 40;
    const int left = cup.mX - width / 2;
    cup.AddFlight(500, 300);

    int landed = 0, counted = 0;
    std::vector<int> alphas, lines;
    for (int update = 1; update <= 320 && !counted; ++update) {
        list.Update();
        if (!landed && cup.mFlights.empty())
            landed = update;
        if (!counted && cup.mFound == 1)
            counted = update;
        if (update == 274 || (landed && update >= landed)) {
            Frame frame(list);
            // Off the line's row: where the line crosses the text the two add up.
            alphas.push_back(std::max(frame.MaxBlue(left, cup.mY - 20, left + width, cup.mY - 1),
                                      frame.MaxBlue(left, cup.mY + 1, left + width, cup.mY + 10)));
            lines.push_back(frame.RunFrom(left, cup.mY));
        }
    }
    EXPECT_EQ(landed, 275);
    EXPECT_EQ(counted, 294);
    EXPECT_FALSE(cup.mStrikeRunning);
    ASSERT_GE(alphas.size(), 3u);
    EXPECT_NEAR(alphas.front(), 255, 3) << "the label keeps its colour in flight";
    EXPECT_EQ(lines.front(), 0);
    EXPECT_NEAR(alphas[1], 255 - 223 / 20, 4) << "the first step of the strike-out";
    EXPECT_NEAR(lines[1], width / 20, 1);
    // The alpha falls and the line grows on every step of the strike-out.
    for (size_t i = 2; i < alphas.size(); ++i) {
        EXPECT_LT(alphas[i], alphas[i - 1]) << i;
        EXPECT_GE(lines[i], lines[i - 1]) << i;
    }
    EXPECT_NEAR(alphas.back(), 32, 3);
    EXPECT_GE(lines.back(), width - 1);
    EXPECT_FALSE(list.AllFound()) << "the jug is still missing";
}

TEST_F(ClueListTest, AThreePieceLabelNamesEachPieceAndTheThirdIsStruckOut)
{
    Level& level = Hunt(R"(<clue name="coins" text="COIN" count="3" is_colored="true"/>)");
    Clue& coins = *level.mClueList->mClues[0];
    std::vector<std::wstring> labels = {coins.mLabel};
    for (int piece = 0; piece < 3; ++piece) {
        coins.AddFlight(100, 100);
        Updates(coins, 275);
        labels.push_back(coins.mLabel);
        EXPECT_EQ(coins.mStrikeRunning, piece == 2) << piece;
    }
    Updates(coins, 19);
    EXPECT_EQ(coins.mFound, 3);
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"First coin", L"Second coin", L"Third coin", L"Third coin"}));
    EXPECT_TRUE(level.mClueList->AllFound());

    // Found again when complete: it still flies, and the clue stays complete.
    coins.AddFlight(100, 100);
    Updates(coins, 275);
    EXPECT_EQ(coins.mFound, 4);
    EXPECT_FALSE(coins.mStrikeRunning);
    EXPECT_TRUE(level.mClueList->AllFound());
}

// Counts come from the save file and the scene file as they stand: a piece
// arriving at a clue found INT_MAX times, or a clue needing INT_MIN, must
// neither overflow nor lose the count.
TEST_F(ClueListTest, CountsAtTheIntLimitsStayInRange)
{
    Level& level = Hunt(R"(<clue name="many" text="CUP" count="5"/><clue name="odd" count="-2147483648"/>)");
    ClueList& list = *level.mClueList;
    Clue& many = *list.mClues[0];
    many.mFound = std::numeric_limits<int>::max();
    many.UpdateLabel();
    many.AddFlight(0, 0);
    many.AddFlight(0, 0);
    Updates(many, 275);
    EXPECT_EQ(many.mFound, std::numeric_limits<int>::max());
    many.AddFlight(0, 0);
    std::vector<SavedClue> saved;
    list.ExportSaved(saved);
    EXPECT_EQ(saved, (std::vector<SavedClue>{{std::numeric_limits<int>::max(), L"many"}}));
    list.mClues[1]->AddFlight(0, 0);
    list.ShowHint();
    EXPECT_TRUE(list.AllFound());
}

// With the generator seeded, every sparkle takes its six numbers in order
// (x, y, speeds, scale, spin) where the flight stood before the tick's move,
// spread over a third of the icon's size while the piece waits and over 10
// pixels after: replaying the numbers gives every sparkle, and the
// generator is left exactly where the replay leaves it.
TEST_F(ClueListTest, SparklesTakeTheirNumbersInOrderFromTheFlightsPlace)
{
    WriteIcon();
    Level& level = Hunt(R"(<clue name="cup" text="CUP" icon="data/icon"/>)");
    ClueList& list = *level.mClueList;
    list.SetPosition(133, 674);
    Clue& cup = *list.mClues[0];
    ASSERT_TRUE(cup.mIcon);
    Jorl::SeedRandom(4242);
    cup.AddFlight(100, 200);
    ASSERT_EQ(cup.mFlights[0].mStartX, 120);
    ASSERT_EQ(cup.mFlights[0].mStartY, 210);

    struct Spawn {
        float flightX, flightY, q;
        ClueSparkle sparkle;
    };
    std::vector<Spawn> spawns;
    int perPhase[3] = {0, 0, 0};
    while (!cup.mFlights.empty()) {
        const ClueFlight before = cup.mFlights[0];
        cup.Update();
        const float q = cup.mFlights.empty() ? 1.1f : cup.mFlights[0].mTime / cup.mFlights[0].mDuration;
        for (const ClueSparkle& s : cup.mSparkles)
            if (s.mLife == 0.01f) {
                spawns.push_back({before.mX, before.mY, q, s});
                ++perPhase[q < 0.25f ? 0 : (q > 0.75f ? 2 : 1)];
            }
    }
    const int afterFlight = Jorl::RandomInt(1 << 30);

    // About every third update while the piece waits, every update or
    // second on the way, every half second at the label.
    EXPECT_GE(perPhase[0], 15);
    EXPECT_LE(perPhase[0], 21);
    EXPECT_GE(perPhase[1], 55);
    EXPECT_LE(perPhase[1], 126);
    EXPECT_GE(perPhase[2], 1);
    EXPECT_LE(perPhase[2], 2);

    Jorl::SeedRandom(4242);
    for (const Spawn& spawn : spawns) {
        const int spread = spawn.q <= 0.25f ? (40 + 20) / 3 : 10;
        const float x = spawn.flightX - float(spread / 2) + float(Jorl::RandomInt(spread));
        const float y = spawn.flightY - float(spread / 2) + float(Jorl::RandomInt(spread));
        const float vx = Jorl::RandomFloat(30) - 20, vy = Jorl::RandomFloat(20) - 30;
        const float scale = Jorl::RandomFloat(0.6f) + 0.2f;
        const float spin = Jorl::RandomFloat(120) + 30;
        const ClueSparkle& s = spawn.sparkle;
        EXPECT_FLOAT_EQ(s.mX, x + vx * 0.01f);
        EXPECT_FLOAT_EQ(s.mY, y + vy * 0.01f);
        EXPECT_FLOAT_EQ(s.mScale, scale);
        EXPECT_FLOAT_EQ(s.mRotation, spin * 0.01f);
    }
    EXPECT_EQ(Jorl::RandomInt(1 << 30), afterFlight) << "six numbers per sparkle, none else";

    // A clue without an icon draws nothing from the generator.
    Clue plain;
    plain.mNeeded = 1;
    plain.AddFlight(0, 0);
    Jorl::SeedRandom(4242);
    Updates(plain, 300);
    const int untouched = Jorl::RandomInt(1 << 30);
    Jorl::SeedRandom(4242);
    EXPECT_EQ(untouched, Jorl::RandomInt(1 << 30));
    EXPECT_TRUE(plain.mSparkles.empty());
}

// The hint goes to the first clue, in list order, still missing a piece that
// is not already on its way; "z" stands behind each case.
TEST_F(ClueListTest, TheHintSkipsACluesWhoseLastPieceIsOnItsWay)
{
    const char* objects = R"(<object name="a"><state name="s" img="data/icon" pos="10,10">
  <on_hint><play_sound name="bell"/></on_hint></state></object>
<object name="z"><state name="s"/></object>)";
    WriteIcon();
    const struct {
        int needed, found, flying;
        bool strike;
        const wchar_t* hinted;
    } cases[] = {
        {1, 0, 0, false, L"a"}, {1, 0, 1, false, L"z"}, {3, 0, 1, false, L"a"}, {3, 1, 1, false, L"a"},
        {3, 1, 1, true, L"z"},  {2, 0, 2, false, L"z"}, {3, 2, 0, true, L"a"},  {1, 1, 0, false, L"z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.needed << " needed, " << c.found << " found, " << c.flying
                                        << " flying, strike " << c.strike);
        LevelManager::DeleteInstance();
        Level& level = Hunt("<clue name=\"a\" object=\"a\" count=\"" + std::to_string(c.needed) +
                                "\"/><clue name=\"z\" object=\"z\"/>",
                            objects);
        Clue& clue = *level.mClueList->mClues[0];
        clue.mFound = c.found;
        for (int i = 0; i < c.flying; ++i)
            clue.AddFlight(0, 0);
        clue.mStrikeRunning = c.strike;
        level.mHintObjectName = L"z";
        level.mClueList->ShowHint();
        EXPECT_EQ(level.mHintObjectName, c.hinted);
    }
    // The hinted object's own block runs once, and the smoke goes to it.
    LevelManager::DeleteInstance();
    const size_t played = PlayedNames().size();
    Level& level = Hunt(R"(<clue name="a" object="a"/>)", objects);
    {
        // The smoke goes to the rectangle the object was last drawn in.
        Jorl::MemoryImage screen;
        screen.CreateEmpty(1024, 768);
        Jorl::Graphics g(&screen);
        level.Draw(&g);
    }
    level.mClueList->ShowHint();
    ASSERT_EQ(PlayedNames().size(), played + 1);
    EXPECT_EQ(PlayedNames().back(), L"bell");
    ASSERT_EQ(level.mEffects->mEffects.size(), 1u);
    SceneTest::ExpectHintSmokeOn(level, L"a");

    // Nothing left to find: no target, and the caption says so.
    level.mClueList->mClues[0]->mFound = 1;
    level.mClueList->ShowHint();
    EXPECT_TRUE(level.mHintObjectName.empty());
    EXPECT_EQ(level.mTopTextBar->mText, L"No hint here");
}

// The completion block runs once when the list completes, not on every
// update, and once more each time its scene becomes current; a list without
// clues completes on the first update.
TEST_F(ClueListTest, TheCompletionBlockRunsOnceAndAgainOnEachReturn)
{
    AddScene("Hall", "<level/>").Activate();
    Level& hunt = Hunt(R"(<clue name="cup"/><on_complete><show_text text="HELLO"/></on_complete>)");
    Level& empty = AddScene("Empty", "<level><clues_list><on_complete/></clues_list></level>");
    empty.Activate();
    LevelManager& manager = *LevelManager::GetInstance();
    manager.mCurrentLevel = &hunt;
    const Procedure& block = *hunt.mClueList->mOnComplete;
    for (int i = 0; i < 10; ++i)
        manager.Update();
    EXPECT_EQ(block.mRunCount, 0);
    hunt.mClueList->mClues[0]->StartStrike();
    for (int i = 0; i < 200; ++i)
        manager.Update();
    EXPECT_EQ(block.mRunCount, 1);
    EXPECT_EQ(hunt.mTextLayer->mKeys.size(), 1u);

    auto visit = [&manager](const wchar_t* name) {
        manager.ChangeLevel(name);
        for (int i = 0; i < 200 && (!manager.mNextLevelName.empty() || manager.mTimer >= 0.0f); ++i)
            manager.Update();
        ASSERT_EQ(manager.mCurrentLevel->mName, name);
    };
    visit(L"Hall");
    visit(L"Hunt");
    for (int i = 0; i < 100; ++i)
        manager.Update();
    EXPECT_EQ(block.mRunCount, 2) << "once more on the return";

    visit(L"Empty");
    EXPECT_EQ(empty.mClueList->mOnComplete->mRunCount, 1);

    hunt.mClueList->Reset();
    EXPECT_FALSE(hunt.mClueList->AllFound());
    EXPECT_EQ(hunt.mClueList->mClues[0]->mFound, 0);
}

// A change of scene the completion block asks for while another change is
// under way is dropped; the block runs again when its scene is entered once
// more, and the change goes through then.
TEST_F(ClueListTest, AChangeDroppedByTheCompletionBlockIsAskedAgainOnTheReturn)
{
    AddScene("Hall", "<level/>").Activate();
    AddScene("Empty", "<level/>").Activate();
    Level& hunt = Hunt(R"(<clue name="cup"/><on_complete><change_level level="Hall"/></on_complete>)");
    LevelManager& manager = *LevelManager::GetInstance();
    manager.mCurrentLevel = &hunt;
    const Procedure& block = *hunt.mClueList->mOnComplete;
    hunt.mClueList->mClues[0]->StartStrike();
    manager.ChangeLevel(L"Empty");
    for (int i = 0; i < 300 && (!manager.mNextLevelName.empty() || manager.mTimer >= 0.0f); ++i)
        manager.Update();
    ASSERT_EQ(block.mRunCount, 1) << "the list completed while the change to Empty ran";
    ASSERT_EQ(manager.mCurrentLevel->mName, L"Empty") << "the block's change was dropped";

    manager.ChangeLevel(L"Hunt");
    for (int i = 0; i < 600 && manager.mCurrentLevel->mName != L"Hall"; ++i)
        manager.Update();
    EXPECT_EQ(block.mRunCount, 2);
    EXPECT_EQ(manager.mCurrentLevel->mName, L"Hall") << "asked again on the return, the change goes through";
}

} // namespace
