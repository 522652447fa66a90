// The diary on the sample data: pages unlocked by scripts, the tutorial and
// the save; turns by the arrows and by the halves of the book; the fades'
// alphas read back from the pixels; texts rendered once, from the frame
// after they are first needed.
#include "tests/game/ui/OverlayFixture.h"

#include "engine/xml/XMLParser.h"
#include "game/program/GameSaveParts.h"
#include "game/ui/ImageButton.h"

#include <gtest/gtest.h>

namespace {

using OverlayTest::OverlayFixture;

class DiaryTest : public OverlayFixture {
protected:
    // The diary with pages 0 .. unlocked - 1, showing page `page`, open.
    Diary& OpenOn(int unlocked, int page)
    {
        Diary& diary = *Diary::GetInstance();
        diary.UnlockPage(unlocked - 1);
        diary.UnlockPage(page);
        diary.Open();
        for (int i = 0; i < 81; ++i)
            diary.Update();
        diary.SettlePictures();
        EXPECT_EQ(diary.mState, Diary::STATE_OPEN);
        Played();
        return diary;
    }

    static int ArrowState(Diary& diary, int button) { return diary.mButtons[size_t(button)]->mState; }

    // The picture slots the diary holds: 0 the book, 1 + n page n.
    static std::vector<int> Held(const Diary& diary)
    {
        std::vector<int> held;
        for (size_t slot = 0; slot < diary.mImages.size(); ++slot)
            if (diary.mImages[slot])
                held.push_back(int(slot));
        return held;
    }
};

TEST_F(DiaryTest, AFreshDiaryHasOnePageAndNoWayToTurn)
{
    Diary& diary = *Diary::GetInstance();
    EXPECT_EQ(diary.mUnlockedPages, 1);
    EXPECT_EQ(diary.mCurrentPage, 0);
    EXPECT_EQ(diary.mTargetPage, -1);
    EXPECT_EQ(diary.mState, Diary::STATE_CLOSED);
    EXPECT_EQ(ArrowState(diary, Diary::BUTTON_PREVIOUS), ImageButton::STATE_DISABLED);
    EXPECT_EQ(ArrowState(diary, Diary::BUTTON_NEXT), ImageButton::STATE_DISABLED);
    ASSERT_EQ(diary.mImages.size(), 34u);
    EXPECT_TRUE(Held(diary).empty()) << "a closed book holds no picture";
    ASSERT_EQ(diary.mTexts.size(), 66u);
    EXPECT_EQ(diary.mTexts[18].mWidth, 1) << "page 9's first side is empty";
    EXPECT_TRUE(diary.mTexts[18].mText.empty());
    EXPECT_FALSE(diary.mTexts[0].mText.empty());
    EXPECT_TRUE(mMissing.empty());

    diary.Open();
    for (int i = 0; i < 81; ++i)
        diary.Update();
    for (int x : {114, 300, 700, 900}) {
        diary.MouseDown(x, 400);
        diary.MouseUp(x, 400);
        EXPECT_EQ(diary.mTargetPage, -1) << x;
    }
    EXPECT_EQ(diary.mCurrentPage, 0);
}

// The book holds the pictures it shows and no more: the book and its page
// while open, the page turned to beside them during a turn, nothing once
// closed; each comes back when shown again.
TEST_F(DiaryTest, TheBookHoldsOnlyThePicturesItShows)
{
    Diary& diary = OpenOn(4, 2);
    EXPECT_EQ(Held(diary), (std::vector<int>{0, 3}));
    diary.OnButton(Diary::BUTTON_NEXT);
    diary.SettlePictures();
    EXPECT_EQ(Held(diary), (std::vector<int>{0, 3, 4})) << "both pages of the turn";
    for (int i = 0; i < 81; ++i)
        diary.Update();
    ASSERT_EQ(diary.mCurrentPage, 3);
    EXPECT_EQ(Held(diary), (std::vector<int>{0, 4}));
    diary.OnButton(Diary::BUTTON_CLOSE);
    for (int i = 0; i < 40; ++i)
        diary.Update();
    EXPECT_EQ(Held(diary), (std::vector<int>{0, 4})) << "still fading out";
    for (int i = 0; i < 41; ++i)
        diary.Update();
    ASSERT_EQ(diary.mState, Diary::STATE_CLOSED);
    EXPECT_TRUE(Held(diary).empty());
    diary.UnlockPage(1);
    diary.Open();
    diary.SettlePictures();
    EXPECT_EQ(Held(diary), (std::vector<int>{0, 2}));
}

TEST_F(DiaryTest, UnlockingMakesThePageCurrentAndFlashesOnlyForANewOne)
{
    Diary& diary = *Diary::GetInstance();
    InterfacePanel* panel = InterfacePanel::GetInstance();
    const struct {
        int page;
        int unlocked, current;
        bool flash;
    } steps[] = {
        {5, 6, 5, true},   {2, 6, 2, false}, {5, 6, 5, false},
        // From scripts and saves: a negative page is ignored, a larger one
        // is the last.
        {-1, 6, 5, false}, {-40, 6, 5, false}, {40, 33, 32, true}, {32, 33, 32, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.page);
        panel->mDiaryFlash = -1.0f;
        diary.UnlockPage(s.page);
        EXPECT_EQ(diary.mUnlockedPages, s.unlocked);
        EXPECT_EQ(diary.mCurrentPage, s.current);
        EXPECT_EQ(panel->mDiaryFlash == 0.01f, s.flash);
        EXPECT_EQ(diary.mTargetPage, -1) << "no turn";
    }
    EXPECT_EQ(ArrowState(diary, Diary::BUTTON_NEXT), ImageButton::STATE_DISABLED);
    EXPECT_EQ(ArrowState(diary, Diary::BUTTON_PREVIOUS), ImageButton::STATE_NORMAL);
}

// The save's "diary" element: pages 3, opened, gives three pages, page 2,
// and the book opening with its sound; a reset takes it back to the start.
TEST_F(DiaryTest, ASavedOpenDiaryComesBackOpening)
{
    Jorl::XMLParser parser;
    Jorl::XMLToken start;
    start.mType = Jorl::XMLToken::TYPE_START;
    start.mValue = L"diary";
    start.mAttributes[L"pages"] = L"3";
    start.mAttributes[L"opened"] = L"true";
    GameSaveParts::GetInstance()->Read(parser, start);
    Diary& diary = *Diary::GetInstance();
    EXPECT_EQ(diary.mUnlockedPages, 3);
    EXPECT_EQ(diary.mCurrentPage, 2);
    EXPECT_EQ(diary.mState, Diary::STATE_OPENING);
    EXPECT_EQ(Played(), std::vector<std::wstring>{L"diary_open"});

    // A damaged count: nothing past the tables.
    start.mAttributes[L"pages"] = L"99999";
    start.mAttributes[L"opened"] = L"false";
    GameSaveParts::GetInstance()->Read(parser, start);
    EXPECT_EQ(diary.mUnlockedPages, 33);
    EXPECT_EQ(diary.mCurrentPage, 32);

    diary.OnButton(Diary::BUTTON_PREVIOUS); // a turn under way at the reset
    GameSaveParts::GetInstance()->Reset();
    EXPECT_EQ(diary.mUnlockedPages, 1);
    EXPECT_EQ(diary.mCurrentPage, 0);
    EXPECT_EQ(diary.mState, Diary::STATE_CLOSED);
    for (int i = 0; i < 100; ++i)
        diary.Update();
    EXPECT_EQ(diary.mCurrentPage, 0) << "the old game's turn does not land";
}

// Clicks on the book with pages on both sides of page 1: the halves turn
// back and forward whatever the y; the gutter and the margins do nothing.
TEST_F(DiaryTest, ClicksOnTheHalvesOfTheBook)
{
    const struct {
        int x, y;
        int target;
    } clicks[] = {
        {113, 400, -1}, {114, 400, 0}, {300, 20, 0}, {511, 760, 0}, {512, 400, -1},
        {513, 400, 2},  {700, 5, 2},   {900, 400, 2}, {901, 400, -1},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        Diary::DeleteInstance();
        Diary& diary = OpenOn(3, 1);
        diary.MouseMove(c.x, c.y);
        diary.MouseDown(c.x, c.y);
        diary.MouseUp(c.x, c.y);
        EXPECT_EQ(diary.mTargetPage, c.target);
        const std::vector<std::wstring> played = Played();
        EXPECT_EQ(std::count(played.begin(), played.end(), L"diary_page_change"), c.target >= 0 ? 1 : 0);
    }
}

// The previous-page arrow reaches into the left half (x 114..117): the
// button's press starts the turn, the half's finds it running.
TEST_F(DiaryTest, TheArrowOverTheLeftHalfStartsOneTurn)
{
    Diary& diary = OpenOn(5, 3);
    diary.MouseMove(116, 170);
    EXPECT_EQ(ArrowState(diary, Diary::BUTTON_PREVIOUS), ImageButton::STATE_HOVERED);
    EXPECT_EQ(mApp->mCursorType, 1) << "the hand";
    Played();
    diary.MouseDown(116, 170);
    EXPECT_EQ(diary.mTargetPage, 2);
    EXPECT_EQ(Played(), std::vector<std::wstring>{L"diary_page_change"});
    diary.MouseUp(116, 170);
    for (int i = 0; i < 80; ++i)
        diary.Update();
    EXPECT_EQ(diary.mCurrentPage, 3) << "current only once the clock passes 0.8";
    diary.Update();
    EXPECT_EQ(diary.mCurrentPage, 2);
    EXPECT_EQ(diary.mTargetPage, -1);

    // The close button ends it: no input during the fade, closed after it.
    diary.MouseDown(960, 98);
    EXPECT_EQ(diary.mState, Diary::STATE_CLOSING);
    const std::vector<std::wstring> closing = Played();
    EXPECT_NE(std::find(closing.begin(), closing.end(), L"diary_close"), closing.end());
    diary.MouseDown(300, 400);
    EXPECT_EQ(diary.mTargetPage, -1);
    for (int i = 0; i < 81; ++i)
        diary.Update();
    EXPECT_EQ(diary.mState, Diary::STATE_CLOSED);
}

// The turn's cross-fade and the opening fade read back from the pixels:
// over a black book, a red page fades out under a blue one.
class DiaryFadeTest : public SceneTest::SceneFixture {};

TEST_F(DiaryFadeTest, AlphasDuringACrossFadeAndTheOpening)
{
    WritePicture("data/interface/diary/back.png", 8, 8, [](int, int) { return 0xFF000000u; });
    WritePicture("data/interface/diary/pages/page_0.png", 8, 8, [](int, int) { return 0xFFFF0000u; });
    WritePicture("data/interface/diary/pages/page_1.png", 8, 8, [](int, int) { return 0xFF0000FFu; });
    TextTable texts{{L"DIARY_0_1", L""}};
    gTextTable = &texts;
    SetTextMessageHook([](const std::wstring&, const std::wstring&) {});
    Diary::DeleteInstance();
    Diary& diary = *Diary::GetInstance();
    diary.UnlockPage(1);
    diary.UnlockPage(0);
    diary.mState = Diary::STATE_OPEN;

    auto pixel = [&] {
        Jorl::MemoryImage screen;
        screen.CreateEmpty(16, 16);
        Jorl::Graphics g(&screen);
        diary.Draw(&g); // the texts are rendered on the first frame they are needed
        g.SetColor(Jorl::Color(0, 0, 0, 255));
        g.FillRect(0, 0, 16, 16);
        diary.Draw(&g);
        return screen.GetPixels()[4 * 16 + 4];
    };
    diary.OnButton(Diary::BUTTON_NEXT);
    diary.SettlePictures();
    for (float clock : {0.0f, 0.2f, 0.4f, 0.6f, 0.8f}) {
        SCOPED_TRACE(clock);
        diary.mClock = clock;
        const float t = clock / 0.8f;
        const int red = int(255 * (1 - t)) * (255 - int(255 * t)) / 255;
        const int blue = int(255 * t);
        EXPECT_TRUE(SceneTest::ColourNear(pixel(), 0xFF000000u | uint32_t(red) << 16 | uint32_t(blue)));
    }
    diary.mTargetPage = -1;
    diary.mCurrentPage = 0;
    diary.mState = Diary::STATE_OPENING;
    diary.mClock = 0.2f;
    EXPECT_TRUE(SceneTest::ColourNear(pixel(), 0xFF3F0000u)) << "a quarter of the way open";
    diary.mState = Diary::STATE_CLOSING;
    EXPECT_TRUE(SceneTest::ColourNear(pixel(), 0xFFBF0000u)) << "a quarter of the way closed";
    diary.mState = Diary::STATE_CLOSED;
    EXPECT_TRUE(SceneTest::ColourNear(pixel(), 0xFF000000u)) << "nothing drawn";
    Diary::DeleteInstance();
    SetTextMessageHook(nullptr);
    gTextTable = nullptr;
}

// A block's text is laid out the first time it is needed and shows from the
// next frame on; the frames of the opening and of a turn are pinned.
TEST_F(DiaryTest, TextsShowFromTheNextFrameAndTheFramesArePinned)
{
    Diary& diary = OpenOn(3, 0);
    auto inked = [](Jorl::MemoryImage& frame) {
        // Page 0's first block: 177, 122, 331 wide.
        int dark = 0;
        for (int y = 122; y < 300; ++y)
            for (int x = 177; x < 508; ++x)
                dark += (At(frame, x, y) & 0xFF) < 100;
        return dark;
    };
    auto first = Frame([&](Jorl::Graphics& g) { diary.Draw(&g); });
    EXPECT_EQ(inked(*first), 0);
    EXPECT_EQ(diary.mTextCache.size(), 2u);
    auto second = Frame([&](Jorl::Graphics& g) { diary.Draw(&g); });
    EXPECT_GT(inked(*second), 500);
    EXPECT_EQ(diary.mTextCache.size(), 2u);
    EXPECT_EQ(Hash(*second, "diary_open"), 14045757247360833664ull);

    diary.mState = Diary::STATE_CLOSED;
    diary.Open();
    for (int i = 0; i < 40; ++i)
        diary.Update();
    auto opening = Frame([&](Jorl::Graphics& g) { diary.Draw(&g); });
    EXPECT_EQ(Hash(*opening, "diary_opening"), 11789781291477246921ull);

    for (int i = 0; i < 41; ++i)
        diary.Update();
    diary.OnButton(Diary::BUTTON_NEXT);
    diary.SettlePictures();
    for (int i = 0; i < 40; ++i)
        diary.Update();
    Frame([&](Jorl::Graphics& g) { diary.Draw(&g); }); // page 1's texts
    auto turning = Frame([&](Jorl::Graphics& g) { diary.Draw(&g); });
    EXPECT_EQ(Hash(*turning, "diary_turning"), 13188454845575880571ull);
}

} // namespace

namespace {

// Every page's two texts, wrapped into their blocks in the diary's font,
// end inside them: a text that runs over writes across the page's pictures.
TEST_F(DiaryTest, EveryTextFitsItsBlock)
{
    Diary& diary = *Diary::GetInstance();
    ASSERT_EQ(diary.mTexts.size(), size_t(2 * Diary::kPageCount));
    Jorl::Graphics g(nullptr);
    g.SetFont(gDiaryFont);
    int written = 0;
    for (size_t i = 0; i < diary.mTexts.size(); ++i) {
        const DiaryPageText& text = diary.mTexts[i];
        written += text.mText.empty() ? 0 : 1;
        EXPECT_LE(g.GetWordWrappedHeight(text.mWidth, text.mText), text.mHeight)
            << "page " << i / 2 << " block " << i % 2 + 1;
    }
    // A page's picture may stand where its second block would be.
    EXPECT_GT(written, Diary::kPageCount);
}

} // namespace
