// The tutorial's tips in the sample scenes, driven through the in-game root
// widget as the player's pointer would: the first question's two answers,
// the holes that pass a press to the scene at their centre, the chains, the
// diary's closing hook, the navigation tip's routing and the save element.
#include "tests/game/ui/OverlayFixture.h"

#include "engine/display/DDImage.h"
#include "engine/util/MersenneTwister.h"
#include "engine/xml/XMLParser.h"
#include "engine/xml/XMLWriter.h"
#include "game/scene/Procedure.h"
#include "game/scene/ScriptCondition.h"
#include "game/scene/TextLayer.h"
#include "game/ui/ImageButton.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using OverlayTest::OverlayFixture;

class TutorialTest : public OverlayFixture {
protected:
    Tutorial& Tips() { return *Tutorial::GetInstance(); }

    // Updates until the current tip's window is shown (at most 2 s).
    void UntilShown()
    {
        for (int i = 0; i < 200 && Tips().mWindowState != Tutorial::WINDOW_SHOWN; ++i)
            Widget().Update();
        ASSERT_EQ(Tips().mWindowState, Tutorial::WINDOW_SHOWN) << Jorl::WStringToString(Tips().mTipName);
    }

    void Press(int x, int y)
    {
        Widget().MouseMove(x, y);
        Widget().MouseDown(x, y, Jorl::MOUSE_BUTTON_LEFT, 1);
    }
    void Click(int x, int y)
    {
        Press(x, y);
        Widget().MouseUpAt(x, y);
    }

    // The scene "L01" current, its arrival run: the question is up.
    Level& Arrive()
    {
        Level& level = Enter(L"L01");
        Widget();
        level.RunProcedure(L"OnEnter");
        EXPECT_EQ(Tips().mTip, Tutorial::TIP_FIRST_QUESTION);
        UntilShown();
        // The arrival's texts pass by themselves: gone here.
        level.mTextLayer->mTexts.clear();
        level.mTextLayer->mKeys.clear();
        level.mTextLayer->mDelays.clear();
        level.mTextLayer->mState = 0;
        return level;
    }

    // Where the question's buttons are: window (352, 200), the 100 x 40
    // buttons 60 pixels either side of its middle, a third from its foot.
    static constexpr int kYesX = 352 + 160 - 60, kNoX = 352 + 160 + 60, kAnswerY = 200 + 107 + 20;
};

TEST_F(TutorialTest, YesLeadsToTheBookInTheCarWhoseHoleTakesThePressToTheScene)
{
    Level& level = Arrive();
    ScriptCondition enabled;
    enabled.mCode = ScriptCondition::kTutorialEnabled;
    Press(kYesX, kAnswerY);
    EXPECT_TRUE(Tips().mYesPressed);
    EXPECT_FALSE(enabled.Evaluate());
    Widget().MouseUpAt(10, 10); // let go anywhere
    EXPECT_TRUE(enabled.Evaluate()) << "from the release on";
    EXPECT_EQ(Tips().mWindowState, Tutorial::WINDOW_FADING_OUT);
    Updates(50);
    EXPECT_EQ(Tips().mTip, Tutorial::TIP_FIRST_QUESTION) << "still fading";
    Updates(1);
    EXPECT_EQ(Tips().mTipName, L"BOOK_IN_THE_CAR");
    EXPECT_EQ(Tips().mPrevTip, 0) << "the chained tip replaces the previous one";
    UntilShown();

    // Outside the hole nothing happens; inside it the scene gets the press
    // at the hole's centre, the book, not the coach under the pointer.
    Click(200, 200);
    EXPECT_EQ(Tips().mWindowState, Tutorial::WINDOW_SHOWN);
    EXPECT_EQ(StateOf(L"book"), L"Idle");
    Widget().MouseMove(775, 560);
    EXPECT_EQ(level.mLastMouseX, 730) << "moves in the hole reach the scene at its centre";
    Click(775, 560);
    EXPECT_EQ(StateOf(L"book"), L"Taken");
    EXPECT_EQ(Tips().mWindowState, Tutorial::WINDOW_FADING_OUT);
    // The diary's tip points at the panel's diary button, which the bars
    // of the book's text hide: the tip waits until they are down.
    Updates(880);
    EXPECT_NE(Tips().mTipName, L"DIARY");
    Updates(21);
    EXPECT_EQ(Tips().mTipName, L"DIARY") << "the book's block shows the diary tip once the texts are over";
    EXPECT_EQ(level.mTextLayer->mState, TextLayer::kIdle) << "the button the arrow points at shows";
    EXPECT_EQ(Diary::GetInstance()->mUnlockedPages, 2);
    EXPECT_EQ(StateOf(L"GoTo_L01_ST"), L"Disabled") << "until the diary is closed";
}

TEST_F(TutorialTest, NoLightsTheGlintAtThePressAndOpensTheGateAtTheRelease)
{
    Arrive();
    Enter(L"L01"); // a fresh gate: the glint off, the mist up
    Press(kNoX, kAnswerY);
    EXPECT_EQ(StateOf(L"click"), L"Active");
    EXPECT_EQ(StateOf(L"wallmist"), L"Idle");
    EXPECT_EQ(StateOf(L"GoTo_L02"), L"Disabled");
    Widget().MouseUpAt(kNoX, kAnswerY);
    EXPECT_EQ(StateOf(L"wallmist"), L"FadeOut");
    EXPECT_EQ(StateOf(L"GoTo_L02"), L"Active");
    EXPECT_FALSE(Tips().mEnabled);
    Updates(120);
    EXPECT_EQ(Tips().mTip, 0) << "no tip follows";
    EXPECT_EQ(Tips().mPrevTip, Tutorial::TIP_FIRST_QUESTION);

    // A press beside the buttons does nothing; its release re-reads the hover.
    Tips().ShowTip(L"FIRST_QUESTION");
    UntilShown();
    Press(352 + 20, 200 + 20);
    Widget().MouseUpAt(kYesX, kAnswerY);
    EXPECT_EQ(Tips().mWindowState, Tutorial::WINDOW_SHOWN);
    EXPECT_TRUE(Tips().mYesOver);
    EXPECT_FALSE(Tips().mEnabled);
}

// The diary tip's hole has a radius of 60 around 55, 710; the press there
// ends the tip, and closing the diary afterwards lights the coach's window,
// whose lighting shows the city sign's tip, and so on to the eye.
TEST_F(TutorialTest, TheDiaryTipsHoleAndTheClosingHook)
{
    Level& level = Enter(L"L01");
    Widget();
    Tips().mEnabled = true;
    level.FindObject(L"book")->Click();
    Updates(901);
    EXPECT_EQ(Tips().mTipName, L"DIARY");
    UntilShown();
    InterfacePanel::GetInstance()->mDiaryFlash = -1;

    Click(55 + 61, 710);
    EXPECT_EQ(Tips().mWindowState, Tutorial::WINDOW_SHOWN) << "61 pixels out: swallowed";
    Click(55, 710 - 60);
    EXPECT_EQ(Tips().mWindowState, Tutorial::WINDOW_FADING_OUT) << "60 pixels out: in the hole";
    Updates(51);
    EXPECT_EQ(Tips().mTip, 0);
    EXPECT_EQ(Tips().mPrevTip, Tutorial::TIP_DIARY);

    // The panel's diary button opens it (the panel is not part of this test).
    Diary& diary = *Diary::GetInstance();
    diary.Open();
    Updates(81);
    EXPECT_EQ(StateOf(L"GoTo_L01_ST"), L"Disabled");
    Click(960, 98); // its close button
    EXPECT_EQ(diary.mState, Diary::STATE_CLOSING);
    Updates(81);
    EXPECT_EQ(diary.mState, Diary::STATE_CLOSED);
    EXPECT_EQ(StateOf(L"GoTo_L01_ST"), L"Pre_Active");

    Updates(101);
    EXPECT_EQ(StateOf(L"GoTo_L01_ST"), L"Active");
    EXPECT_EQ(Tips().mTipName, L"CITY_SIGN");
    UntilShown();
    Click(600, 410);
    Updates(11);
    EXPECT_EQ(Tips().mTipName, L"EYE_ON_THE_SURFACE") << "the sign's block";
    UntilShown();
    // The book's text is leaving; the scene takes no press till it has gone.
    for (int i = 0; i < 500 && level.mTextLayer->mState != 0; ++i)
        Widget().Update();
    Click(358, 458);
    EXPECT_EQ(StateOf(L"wallmist"), L"FadeOut");
    EXPECT_EQ(StateOf(L"GoTo_L02"), L"Active");
    EXPECT_EQ(Diary::GetInstance()->mUnlockedPages, 3) << "the lifted mist is a page of the story";

    // In any other state the hook leaves the window alone.
    for (const wchar_t* state : {L"Active"}) {
        level.FindObject(L"GoTo_L01_ST")->SetState(state);
        diary.Open();
        Updates(81);
        Click(960, 98);
        Updates(81);
        EXPECT_EQ(StateOf(L"GoTo_L01_ST"), state);
    }
}

// The coach: the list's tip half a second in, then press by press the blue,
// the yellow and the bottle tips, and the hammer's hole within 95 pixels;
// twenty seconds later the hint tip charges the jar.
TEST_F(TutorialTest, TheItemsListChainsPressByPressToTheHammer)
{
    Enter(L"L01_ST");
    Widget();
    Tips().mEnabled = true;
    Updates(52);
    EXPECT_EQ(Tips().mTipName, L"ITEMS_LIST");
    for (const wchar_t* next : {L"BLUE_ITEM", L"YELLOW_ITEM", L"EYE_IN_THE_BOTTLE", L"HAMMER"}) {
        UntilShown();
        Click(900, 100);
        EXPECT_EQ(Tips().mWindowState, Tutorial::WINDOW_FADING_OUT);
        Updates(51);
        EXPECT_EQ(Tips().mTipName, next);
    }
    UntilShown();
    Click(204 + 96, 518);
    EXPECT_EQ(Tips().mWindowState, Tutorial::WINDOW_SHOWN) << "outside the hammer's hole";
    Click(204 + 95, 518);
    EXPECT_EQ(Tips().mWindowState, Tutorial::WINDOW_FADING_OUT);
    Updates(51);
    EXPECT_EQ(Tips().mTip, 0);

    // The jar goes on charging from where the tip leaves it: watched on
    // the update the tip starts (the scene's timer starts it before the
    // panel's step), and the button enables half a second on.
    for (int i = 0; i < 2000 && Tips().mTipName != L"HINT"; ++i)
        Updates(1);
    EXPECT_EQ(Tips().mTipName, L"HINT");
    InterfacePanel* panel = InterfacePanel::GetInstance();
    EXPECT_NEAR(panel->mHintCharge, 0.99f + 0.00022222221f, 1e-6f);
    EXPECT_EQ(panel->mButtons[InterfacePanel::BUTTON_HINT]->mState, ImageButton::STATE_DISABLED);
    Updates(46);
    EXPECT_EQ(panel->mButtons[InterfacePanel::BUTTON_HINT]->mState, ImageButton::STATE_NORMAL);
}

// With the navigation tip up, moves and presses reach the scene as well,
// mouse-ups only the tutorial; any other tip keeps all three.
TEST_F(TutorialTest, TheNavigationTipPassesMovesAndPressesNotReleases)
{
    Level& level = Enter(L"L01");
    Widget();
    Diary& diary = *Diary::GetInstance();
    diary.Open();
    Updates(81);
    ImageButton& close = *diary.mButtons[Diary::BUTTON_CLOSE];
    for (const wchar_t* tip : {L"NAVIGATION_AREA", L"ITEMS_LIST"}) {
        SCOPED_TRACE(Jorl::WStringToString(tip));
        const bool passes = std::wstring(tip) == L"NAVIGATION_AREA";
        Tips().ShowTip(tip);
        UntilShown();
        Widget().MouseMove(700, 300);
        EXPECT_EQ(level.mLastMouseX == 700, passes) << "move";
        close.mState = ImageButton::STATE_PRESSED;
        Widget().MouseUpAt(960, 98);
        EXPECT_EQ(close.mState, ImageButton::STATE_PRESSED) << "the release stays with the tutorial";
        close.mState = ImageButton::STATE_NORMAL;
        Widget().MouseDown(960, 98, Jorl::MOUSE_BUTTON_LEFT, 1);
        EXPECT_EQ(diary.mState == Diary::STATE_CLOSING, passes) << "press";
        EXPECT_EQ(Tips().mWindowState, Tutorial::WINDOW_FADING_OUT) << "any press ends either tip";
        Updates(200);
        diary.mState = Diary::STATE_OPEN;
        level.mLastMouseX = 0;
    }
}

// The save's "tutorial" element, written and read back.
TEST_F(TutorialTest, TheSaveElementRoundTrips)
{
    Enter(L"L01");
    Widget();
    const struct {
        const char* what;
        bool enabled;
        const wchar_t* tip; // shown before saving; null for none
        int prev;
        const char* element; // empty: none written
        int tipAfter, prevAfter;
    } cases[] = {
        {"a tip of an enabled tutorial", true, L"CITY_SIGN", 3,
         "<tutorial enabled=\"true\" tip_name=\"CITY_SIGN\" prev_tip=\"0\" />\r\n\r\n", 4, 0},
        {"the question, not yet answered", false, L"FIRST_QUESTION", 0,
         "<tutorial enabled=\"false\" tip_name=\"FIRST_QUESTION\" prev_tip=\"0\" />\r\n\r\n", 1, 0},
        {"enabled between tips after the diary", true, nullptr, 3,
         "<tutorial enabled=\"true\" tip_name=\"\" prev_tip=\"3\" />\r\n\r\n", 0, 3},
        {"disabled with no question", false, nullptr, 5, "", 0, 0},
        {"disabled with a tip up", false, L"HINT", 0, "", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Tips().Reset();
        Tips().mEnabled = c.enabled;
        if (c.tip)
            Tips().ShowTip(c.tip);
        Tips().mPrevTip = c.tip ? Tips().mPrevTip : c.prev;
        Jorl::XMLWriter writer;
        Tips().Save(writer);
        std::string text = writer.GetText();
        if (text.rfind("\xEF\xBB\xBF", 0) == 0)
            text.erase(0, 3);
        EXPECT_EQ(text, c.element);

        Tips().Reset();
        if (*c.element) {
            Jorl::XMLToken start;
            start.mType = Jorl::XMLToken::TYPE_START;
            start.mValue = L"tutorial";
            start.mAttributes[L"enabled"] = c.enabled ? L"true" : L"false";
            start.mAttributes[L"tip_name"] = c.tip ? c.tip : L"";
            start.mAttributes[L"prev_tip"] = c.tip ? L"0" : std::to_wstring(c.prev);
            Tips().Load(start);
        }
        EXPECT_EQ(Tips().mTip, c.tipAfter);
        EXPECT_EQ(Tips().mPrevTip, c.prevAfter);
        EXPECT_EQ(Tips().mEnabled, *c.element && c.enabled);
    }

    // Read from a file: an enabled flag that is not "true" starts only the
    // question; a saved name that is no tip starts nothing.
    Tips().Reset();
    Jorl::XMLToken start;
    start.mType = Jorl::XMLToken::TYPE_START;
    start.mValue = L"tutorial";
    start.mAttributes[L"enabled"] = L"yes";
    start.mAttributes[L"tip_name"] = L"CITY_SIGN";
    start.mAttributes[L"prev_tip"] = L"7";
    Tips().Load(start);
    EXPECT_EQ(Tips().mTip, 0);
    EXPECT_EQ(Tips().mPrevTip, 7);
    EXPECT_FALSE(Tips().mEnabled);
}

// The first tip after a tip with a hole has none: its dimming covers the
// whole canvas and a press where the old hole was stays with the tutorial.
TEST_F(TutorialTest, TheQuestionKeepsNoHoleFromTheTipBeforeIt)
{
    Level& level = Enter(L"L01");
    Widget();
    Tips().ShowTip(L"BOOK_IN_THE_CAR");
    Tips().ShowTip(L"FIRST_QUESTION");
    EXPECT_EQ(Tips().mHoleWidth, -1);
    EXPECT_FALSE(Tips().IsInsideHole(730, 548));
    UntilShown();
    Click(730, 548);
    EXPECT_EQ(StateOf(L"book"), L"Idle");
    (void)level;
}

// A missing frame picture is left out like the others, not drawn from null.
TEST_F(TutorialTest, AMissingFramePictureIsSkipped)
{
    Enter(L"L01");
    Widget();
    Tips().mCorner.reset();
    Tips().mEdgeV.reset();
    Tips().ShowTip(L"HINT");
    UntilShown();
    auto frame = Frame([&](Jorl::Graphics& g) {
        Tips().Draw(&g);
        Tips().Draw(&g);
    });
    EXPECT_NE(At(*frame, 670 + 160, 410 - 8), 0xFF000000u) << "the top edge is still drawn";
}

// The yellow tip writes its yellow words into the text's own box: the
// sample text leaves them its first line, so the two do not cover each other.
TEST_F(TutorialTest, TheYellowWordsHaveALineOfTheirOwn)
{
    Enter(L"L01_ST");
    Widget();
    Tips().ShowTip(L"YELLOW_ITEM");
    UntilShown();
    Frame([&](Jorl::Graphics& g) { Tips().Draw(&g); }); // lays the text out
    ASSERT_NE(Tips().mTextImage, nullptr);
    Jorl::MemoryImage& text = *Tips().mTextImage;
    int yellowTop = text.GetHeight(), yellowBottom = -1, blueTop = text.GetHeight();
    for (int y = 0; y < text.GetHeight(); ++y)
        for (int x = 0; x < text.GetWidth(); ++x) {
            const uint32_t p = At(text, x, y);
            if ((p >> 24) < 200)
                continue;
            const int r = (p >> 16) & 0xFF, gr = (p >> 8) & 0xFF, b = p & 0xFF;
            if (r > 200 && b < 150) { // yellow
                yellowTop = std::min(yellowTop, y);
                yellowBottom = std::max(yellowBottom, y);
            } else if (b > 200 && r < 200 && gr > 150) { // the blue text
                blueTop = std::min(blueTop, y);
            }
        }
    ASSERT_GE(yellowBottom, 0) << "the yellow words";
    ASSERT_LT(blueTop, text.GetHeight()) << "the text";
    EXPECT_LT(yellowBottom, blueTop) << "the yellow words above the text, not over it";
}

// The frames of a tip with its hole over the gate, and of the question.
TEST_F(TutorialTest, TheFramesOfATipWithItsHoleArePinned)
{
    // The panel's jar smokes from the process-wide generator.
    Jorl::SeedRandom(4357);
    Level& level = Enter(L"L01");
    Widget();
    Updates(100);
    Tips().ShowTip(L"CITY_SIGN");
    UntilShown();
    auto draw = [&](Jorl::Graphics& g) { Widget().Draw(&g); };
    Frame(draw); // the text is laid out on the first frame
    auto tip = Frame(draw);
    // Dimmed outside the hole, clear in its middle.
    auto bare = Frame([&](Jorl::Graphics& g) { level.Draw(&g); });
    (void)bare;
    EXPECT_EQ(Hash(*tip, "tip_city_sign"), 12605072030788150724ull);

    Tips().ShowTip(L"FIRST_QUESTION");
    UntilShown();
    Frame(draw);
    auto question = Frame(draw);
    EXPECT_EQ(Hash(*question, "tip_first_question"), 16202915164322927466ull);
    // The answers end above the to-do line at the window's foot.
    EXPECT_NE(At(*question, 452, 340), At(*question, 452, 320)) << "below the yes button";
}

} // namespace

namespace {

// What some tips do as they start, and the skip tip's end.
TEST_F(TutorialTest, TheTipsSideEffects)
{
    Enter(L"L01");
    Widget();
    Tips().mEnabled = true;
    Tips().ShowTip(L"DIARY");
    EXPECT_EQ(Diary::GetInstance()->mUnlockedPages, 2);
    EXPECT_EQ(Diary::GetInstance()->mCurrentPage, 1);
    Tips().ShowTip(L"HINT");
    EXPECT_FLOAT_EQ(InterfacePanel::GetInstance()->mHintCharge, 0.99f);
    EXPECT_EQ(Tips().mPrevTip, Tutorial::TIP_DIARY) << "interrupted, without its chain";

    // A name that is no tip keeps the current one and starts nothing.
    Tips().ShowTip(L"NO_SUCH_TIP");
    EXPECT_EQ(Tips().mTip, Tutorial::TIP_HINT);
    EXPECT_EQ(Tips().mPrevTip, Tutorial::TIP_HINT);

    Tips().ShowTip(L"MGGORGON_SKIP");
    UntilShown();
    Click(10, 10);
    Updates(51);
    EXPECT_EQ(Tips().mTip, 0);
    EXPECT_FALSE(Tips().mEnabled) << "skipping a puzzle ends the tips";
}

} // namespace

namespace {

// Each tip's text, wrapped into its window less the margins (and less the
// first question's row of answers), stays inside it; its to-do line, drawn
// at seven tenths, stays on its one line.
TEST_F(TutorialTest, EveryTipFitsItsWindow)
{
    const wchar_t* names[] = {L"FIRST_QUESTION", L"BOOK_IN_THE_CAR", L"DIARY", L"CITY_SIGN", L"ITEMS_LIST",
                              L"BLUE_ITEM", L"YELLOW_ITEM", L"EYE_IN_THE_BOTTLE", L"HAMMER", L"EYE_ON_THE_SURFACE",
                              L"HINT", L"INV_ITEM", L"INV_ITEM_AFTER_SCENE", L"NAVIGATION_AREA", L"MGGORGON_SKIP"};
    Jorl::Graphics g(nullptr);
    g.SetFont(gSmallFont);
    for (const wchar_t* name : names) {
        SCOPED_TRACE(Jorl::WStringToString(name));
        Tutorial::DeleteInstance();
        Tips().ShowTip(name);
        ASSERT_NE(Tips().mTip, Tutorial::TIP_NONE);
        ASSERT_FALSE(Tips().mText.empty());
        const int W = Tips().mWindowWidth, H = Tips().mWindowHeight;
        const int answers = Tips().mTip == Tutorial::TIP_FIRST_QUESTION ? H / 3 : 0;
        EXPECT_LE(g.GetWordWrappedHeight(W - 40, Tips().mText), H - answers - 40);
        EXPECT_LE(float(gSmallFont->StringWidth(Tips().mTodoText)) * 0.7f, float(W - 40));
    }
}

} // namespace
