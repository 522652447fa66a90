// The coach's inside, the sample game's first hidden-object search, on the
// headless backend from the data as the build lays it out: searched click by
// click, and drawn with its clue list.
#include "tests/game/scene/GameDataFixture.h"
#include "tests/game/scene/HintSmoke.h"

#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/util/MersenneTwister.h"
#include "game/app/Fonts.h"
#include "game/audio/SoundBank.h"
#include "game/fx/FxList.h"
#include "game/scene/ClueList.h"
#include "game/scene/LevelState.h"
#include "game/scene/Procedure.h"
#include "game/scene/TextLayer.h"
#include "game/scene/TopTextBar.h"
#include "game/ui/InterfacePanel.h"
#include "game/ui/Tutorial.h"
#include "engine/util/Fnv1a.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

class L01STTest : public SceneTest::GameDataFixture {
protected:
    void SetUp() override
    {
        GameDataFixture::SetUp();
        gMediumFont = new Jorl::ImageFont(mApp.get(), "data/fonts/medium.txt");
        Tutorial::GetInstance()->mEnabled = false;
    }
    void TearDown() override
    {
        mApp->mDebugKeysEnabled = false;
        SoundBank::GetInstance()->Reset();
        delete gMediumFont;
        gMediumFont = nullptr;
        GameDataFixture::TearDown();
    }

    // The objects' pictures, as the scene draws them, so that each state
    // knows where it was last drawn.
    static void DrawObjects(Level& level, Jorl::Graphics& g)
    {
        for (const auto& object : level.mObjects)
            if (ObjectState* state = object->GetCurrentState())
                state->Draw(&g);
    }
    void Redraw(Level& level)
    {
        Jorl::MemoryImage screen;
        screen.CreateEmpty(1024, 768);
        Jorl::Graphics g(&screen);
        DrawObjects(level, g);
    }
    // A press and release at the middle of the object as last drawn.
    void Click(Level& level, const wchar_t* name)
    {
        Redraw(level);
        int left, top, width, height;
        level.FindObject(name)->GetCurrentState()->GetScreenBounds(left, top, width, height);
        const int x = left + width / 2, y = top + height / 2;
        ASSERT_EQ(NameAt(level, x, y), name);
        level.MouseDown(x, y, false);
        level.MouseUp(x, y);
    }
    static void Updates(Level& level, int n)
    {
        for (int i = 0; i < n; ++i)
            level.Update();
    }
    std::vector<std::wstring> Played()
    {
        std::vector<std::wstring> names;
        for (const auto& entry : SoundBank::GetInstance()->mHistory)
            names.push_back(entry.text);
        SoundBank::GetInstance()->mHistory.clear();
        return names;
    }
    static std::wstring StateOf(Level& level, const wchar_t* object)
    {
        return level.FindObject(object)->GetCurrentState()->mName;
    }
};

TEST_F(L01STTest, TheCoachIsSearchedClickByClick)
{
    SoundBank::GetInstance()->Reset();
    mApp->mDebugKeysEnabled = true; // the bank's history lists every sound started
    Level& level = Enter(L"L01_ST");
    EXPECT_TRUE(Boxes().empty());
    ClueList& list = *level.mClueList;
    ASSERT_EQ(list.mClues.size(), 8u);
    for (const auto& clue : list.mClues) {
        EXPECT_TRUE(clue->mIcon) << Jorl::WStringToString(clue->mName);
        EXPECT_TRUE(level.FindObject(clue->mObject)) << Jorl::WStringToString(clue->mObject);
    }
    EXPECT_EQ(std::count_if(list.mClues.begin(), list.mClues.end(), [](auto& c) { return c->mIsColored; }), 2);
    Clue& coins = *list.FindClue(L"coins");
    EXPECT_EQ(coins.mNeeded, 3);
    Updates(level, 1);
    Played();

    // Hasty clicks on the seat cost five seconds without input.
    for (int i = 0; i < 4; ++i)
        level.MouseDown(400, 640, false);
    level.Update();
    EXPECT_GT(level.mPenaltyTimer, 0.0f);
    Click(level, L"glove");
    EXPECT_TRUE(list.FindClue(L"glove")->mFlights.empty()) << "no input during the penalty";
    Updates(level, 500);
    EXPECT_LT(level.mPenaltyTimer, 0.0f);
    Played();

    // A found piece flies for 2.75 s, then its label is struck out.
    Click(level, L"glove");
    Clue& glove = *list.FindClue(L"glove");
    EXPECT_EQ(glove.mFlights.size(), 1u);
    EXPECT_EQ(StateOf(level, L"glove"), L"Found");
    EXPECT_EQ(Played(), std::vector<std::wstring>{L"correct_objclick"});
    Updates(level, 274);
    EXPECT_EQ(glove.mFlights.size(), 1u);
    level.Update();
    EXPECT_TRUE(glove.mStrikeRunning);
    Updates(level, 19);
    EXPECT_EQ(glove.mFound, 1);

    // The coin turns up in three places; its label names each piece.
    std::vector<std::wstring> labels = {coins.mLabel};
    for (int piece = 0; piece < 3; ++piece) {
        Click(level, L"coin");
        for (int i = 0; i < 300; ++i) {
            level.Update();
            if (coins.mLabel != labels.back())
                labels.push_back(coins.mLabel);
        }
    }
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"Silver coin", L"Second coin", L"Third coin"}));
    EXPECT_EQ(coins.mFound, 3);
    EXPECT_EQ(StateOf(level, L"coin"), L"Found");
    Played();

    // The lantern rings instead of the chime; the feather is struck at once.
    Click(level, L"lantern");
    EXPECT_EQ(Played(), std::vector<std::wstring>{L"L01_ST_lantern"});
    Click(level, L"feather");
    Clue& feather = *list.FindClue(L"feather");
    EXPECT_TRUE(feather.mFlights.empty());
    EXPECT_TRUE(feather.mStrikeRunning);
    EXPECT_EQ(Played(), std::vector<std::wstring>{L"L01_ST_feather"});
    Updates(level, 25);
    EXPECT_EQ(feather.mFound, 1);
    for (const wchar_t* name : {L"ticket", L"spectacles", L"watch"})
        Click(level, name);

    // The hint passes over what is on its way and names the bottle, whose
    // hint block runs once, and the smoke goes to the bottle.
    InterfacePanel::GetInstance()->mHintCharge = 1.0f;
    list.ShowHint();
    EXPECT_EQ(level.mHintObjectName, L"bottle");
    EXPECT_EQ(level.mTopTextBar->mText, L"Something looks out of that bottle.");
    SceneTest::ExpectHintSmokeOn(level, L"bottle");

    // The eye shows once the bottle is open; the last piece completes the
    // list, whose block runs once.
    Click(level, L"bottle");
    Click(level, L"bottle_eye");
    const Procedure& done = *list.mOnComplete;
    Updates(level, 200);
    EXPECT_EQ(done.mRunCount, 0);
    Updates(level, 200);
    EXPECT_TRUE(list.AllFound());
    EXPECT_EQ(done.mRunCount, 1);
    Updates(level, 300);
    EXPECT_EQ(done.mRunCount, 1) << "once, not on every update";
    EXPECT_EQ(std::count(level.mTextLayer->mKeys.begin(), level.mTextLayer->mKeys.end(), L"L01_ST_TEXT_SEARCHED"),
              1);
    EXPECT_EQ(StateOf(level, L"SearchFlag"), L"Done");
    LevelState* gate = LevelManager::GetInstance()->FindLevelState(L"L01");
    ASSERT_TRUE(gate);
    ASSERT_EQ(gate->mObjects.size(), 1u);
    EXPECT_EQ(gate->mObjects[0].mObjectName, L"coach");
    EXPECT_EQ(gate->mObjects[0].mStateName, L"Searched");
    EXPECT_TRUE(mMissing.empty());
    EXPECT_TRUE(Boxes().empty());
}

// The search half done, drawn with its clue list at the raised panel: the
// glove struck out, the feather's line half across, the first coin counted
// (its label naming the second), the lantern on its way in a sparkling
// curve with the glow behind its label.
TEST_F(L01STTest, DrawsTheSearchWithItsClueList)
{
    Jorl::SeedRandom(4040);
    Level* level = &Enter(L"L01_ST");
    ClueList& list = *level->mClueList;
    list.SetPosition(133, 674);
    auto find = [&](const wchar_t* object) { level->FindObject(object)->Click(); };
    find(L"glove");
    find(L"coin");
    for (int i = 0; i < 300; ++i)
        list.Update();
    find(L"lantern");
    for (int i = 0; i < 90; ++i)
        list.Update();
    find(L"feather");
    for (int i = 0; i < 10; ++i)
        list.Update();
    SceneTest::UpdateObjects(*level, 100);

    Jorl::MemoryImage screen;
    screen.CreateEmpty(1024, 768);
    {
        Jorl::Graphics g(&screen);
        DrawObjects(*level, g);
        list.Draw(&g);
    }
    const uint32_t* pixels = screen.GetPixels();
    if (const char* out = std::getenv("JORL_TEST_TMP")) {
        std::filesystem::create_directories(out);
        ImageLib::Image picture;
        ASSERT_TRUE(picture.Allocate(1024, 768));
        std::copy(pixels, pixels + 1024 * 768, picture.GetBits());
        ImageLib::WritePNG(std::string(out) + "/L01_ST.png", picture);
    }
    EXPECT_EQ(list.FindClue(L"glove")->mFound, 1);
    EXPECT_EQ(list.FindClue(L"coins")->mLabel, L"Second coin");
    EXPECT_TRUE(list.FindClue(L"feather")->mStrikeRunning);
    EXPECT_FALSE(list.FindClue(L"lantern")->mSparkles.empty());

    const uint64_t hash = Jorl::Fnv1a64().AddWords(pixels, 1024 * 768).Value();
    EXPECT_EQ(hash, 4293982125778345983ull) << hash;
}

} // namespace
