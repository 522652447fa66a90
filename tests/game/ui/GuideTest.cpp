// The strategy guide: its file reader, the page text's wrap width, the page
// arrows, the zoomed screenshot's click rules and the page in the save.
#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/xml/XMLParser.h"
#include "engine/xml/XMLWriter.h"
#include "game/program/GameSaveParts.h"
#include "game/sprite/ExtSprite.h"
#include "game/ui/Guide.h"
#include "game/ui/ImageButton.h"
#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/platform/window/VirtualKeys.h"
#include "tests/game/program/GameTestSupport.h"
#include "tests/game/scene/SceneFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

// Each test writes its guide into the scene fixture's start folder, mFolder, and reads it through
// Read, which gives a fresh Guide.
class GuideTest : public SceneTest::SceneFixture {
protected:
    void TearDown() override
    {
        // The guide singleton is deleted before the base teardown so that the next test's
        // GetInstance reads its own folder and does not get this test's guide.
        Guide::DeleteInstance();
        SceneFixture::TearDown();
    }

    void WriteGuide(const std::string& xml, const std::string& name = "data/guide/guide.xml")
    {
        // The folder tree is made first because the ofstream does not create missing folders.
        Jorl::Platform::MakeFolderTree(mFolder.Path() + "/data/guide");
        // Binary mode and truncation write the text byte for byte and replace any guide written
        // earlier in the same test.
        std::ofstream(mFolder.Path() + "/" + name, std::ios::binary | std::ios::trunc) << xml;
    }

    void WriteScreen(const std::string& name)
    {
        // Every screenshot is a 640 x 480 picture of the single colour 0xFF406080, which the
        // drawing test then looks for inside a cell.
        WritePicture("data/guide/screens/" + name + ".png", 640, 480, [](int, int) { return 0xFF406080u; });
    }

    // A guide of pages that each show the screenshots given as "position=name" pairs.
    static std::string Page(const std::string& images, const std::string& lines = "<li>x</li>")
    {
        // The default line makes each page's text "* x\n", which lets the img tests check that a
        // bad img entry leaves the text alone.
        return "<page>" + images + "<ul>" + lines + "</ul></page>";
    }
    static std::string File(const std::string& chapters)
    {
        return "<?xml version=\"1.0\"?>\n<xml><guide>" + chapters + "</guide></xml>\n";
    }
    static std::string Chapter(const std::string& title, const std::string& pages)
    {
        return "<chapter><title>" + title + "</title>" + pages + "</chapter>";
    }
    static std::string Img(int position, const std::string& src = "shot")
    {
        return "<img src=\"" + src + "\" position=\"" + std::to_string(position) + "\"/>";
    }

    // The file is written to the default path before the Guide is built, because the guide reads
    // its file when it is constructed.
    std::unique_ptr<Guide> Read(const std::string& xml)
    {
        WriteGuide(xml);
        return std::make_unique<Guide>();
    }
};

TEST_F(GuideTest, ReadsChaptersPagesLinesAndScreenshots)
{
    // The guide inside toc and the guide after the closing xml tag are both ignored, so only three
    // pages are read. The second chapter's title sits in a name element and is still read as its
    // title.
    const std::string xml = "<?xml version=\"1.0\"?>\n<xml>\n"
                            "<toc><guide><chapter><title>Hidden</title><page></page></chapter></guide></toc>\n"
                            "<guide>\n"
                            "  <chapter><title>First &amp; foremost</title>\n"
                            "    <page><ul><li>A</li><li>B</li></ul><p>loose text</p></page>\n"
                            "    <page><img src=\"a.png\" position=\"1\"/><img src=\"b\" position=\"5\"/></page>\n"
                            "  </chapter>\n"
                            "  <chapter><name>Second</name><page><ul><li>C</li></ul></page></chapter>\n"
                            "</guide>\n"
                            "</xml>\n"
                            "<guide><chapter><title>After the end</title><page/></chapter></guide>\n";
    auto guide = Read(xml);
    ASSERT_EQ(guide->mPages.size(), 3u);
    EXPECT_EQ(guide->mPageCount, 3);
    EXPECT_EQ(guide->mPages[0].mChapterTitle, L"First & foremost");
    // Each li becomes "* ", then its text, then a newline, while the p element's text is dropped.
    EXPECT_EQ(guide->mPages[0].mText, L"* A\n* B\n");
    EXPECT_EQ(guide->mPages[1].mChapterTitle, L"First & foremost");
    // mScreenshotNames is indexed by cell position, and src is kept exactly as written, with or
    // without an extension.
    EXPECT_EQ(guide->mPages[1].mScreenshotNames[1], L"a.png");
    EXPECT_EQ(guide->mPages[1].mScreenshotNames[5], L"b");
    EXPECT_EQ(guide->mPages[1].mText, L"");
    EXPECT_EQ(guide->mPages[2].mChapterTitle, L"Second");
    EXPECT_EQ(guide->mPages[2].mText, L"* C\n");
    // The first page is current.
    EXPECT_EQ(guide->mChapterTitle, L"First & foremost");
    EXPECT_EQ(guide->mPageText, L"* A\n* B\n");
}

TEST_F(GuideTest, ImgEntriesThatNameNoCellSetNothing)
{
    struct Case {
        const char* img;
        const char* why;
    };
    // There are six cells, numbered 0 to 5. Each case lacks either a src or a position that fits
    // in that range.
    const Case cases[] = {
        {"<img position=\"0\"/>", "no src"},
        {"<img src=\"s\"/>", "no position"},
        {"<img src=\"s\" position=\"two\"/>", "position not a number"},
        {"<img src=\"s\" position=\"6\"/>", "position past the six cells"},
        {"<img src=\"s\" position=\"-1\"/>", "negative position"},
        {"<img src=\"s\" position=\"99999999999\"/>", "position out of int range"},
    };
    for (const Case& c : cases) {
        auto guide = Read(File(Chapter("T", Page(c.img))));
        ASSERT_EQ(guide->mPages.size(), 1u) << c.why;
        for (const std::wstring& name : guide->mPages[0].mScreenshotNames)
            EXPECT_TRUE(name.empty()) << c.why;
        // A rejected img entry must not cost the page its text.
        EXPECT_EQ(guide->mPages[0].mText, L"* x\n") << c.why;
    }
}

TEST_F(GuideTest, DamagedOrMissingFilesKeepWhatWasRead)
{
    // No file: the placeholders stay and the counter reads 1/0.
    auto none = std::make_unique<Guide>("data/guide/none.xml");
    // With no file there are no pages, so the counter's page count is 0.
    EXPECT_EQ(none->mPageCount, 0);
    EXPECT_EQ(none->mChapterTitle, L"%Chapter Name%");
    EXPECT_EQ(none->mPageText, L"%Str1\n%Str2\n%Str3");
    // With no pages, Next cannot move past page 0, and RestorePage(4) is also refused.
    none->OnButton(Guide::BUTTON_NEXT);
    none->OnButton(Guide::BUTTON_NEXT);
    EXPECT_EQ(none->mPage, 0);
    none->RestorePage(4);
    EXPECT_EQ(none->mPage, 0);
    // LoadPage runs with no pages at all, and the test only needs it to return.
    none->LoadPage();

    // Cut in the second page: the first page stays, the unfinished one does not.
    const std::string whole = File(Chapter("T", Page("", "<li>one</li>") + Page("", "<li>two</li>")));
    // The cut falls inside the second page's li, before its text.
    const std::string cut = whole.substr(0, whole.find("two"));
    auto partial = Read(cut);
    ASSERT_EQ(partial->mPages.size(), 1u);
    EXPECT_EQ(partial->mPages[0].mText, L"* one\n");

    // A chapter cut before its title's end tag, and a broken tag.
    for (const std::string& text :
         {std::string("<?xml?><xml><guide><chapter><t>T"), std::string("<?xml?><xml><guide><chapter><t>T</t><page><ul><li"),
          std::string("<?xml?><xml><guide><chapter><t>T</t><page><img src=\"s\" position=\"0\""), std::string()}) {
        // Every one of these texts, the empty one included, yields no pages.
        auto guide = Read(text);
        EXPECT_TRUE(guide->mPages.empty());
    }
}

TEST_F(GuideTest, TextWrapsBesideTheScreenshotColumns)
{
    WriteScreen("shot");
    struct Case {
        std::string images;
        int width;
    };
    // Each screenshot column takes 168 off the full width of 828. Even positions sit in the outer
    // column, whose cells start at x 748, and odd positions in the inner one at x 594, so one odd
    // position such as 3 narrows the text past both columns to 492.
    const Case cases[] = {
        {"", 828},
        {Img(0) + Img(2) + Img(4), 660},
        {Img(0) + Img(2) + Img(4) + Img(5), 492},
        {Img(3), 492},
        // A screenshot that does not load leaves its column free.
        {Img(1, "missing") + Img(2), 660},
    };
    for (const Case& c : cases) {
        auto guide = Read(File(Chapter("T", Page(c.images))));
        // Only screenshots that actually loaded count, as the case with "missing" shows.
        EXPECT_EQ(guide->TextWrapWidth(), c.width) << c.images;
    }
}

TEST_F(GuideTest, ArrowsStopAtTheFirstAndLastPage)
{
    WriteScreen("a");
    WriteScreen("b");
    auto guide = Read(File(Chapter("One", Page(Img(0, "a"))) + Chapter("Two", Page(Img(0, "b")) + Page(Img(1, "a")))));
    ImageButton* next = guide->mButtons[Guide::BUTTON_NEXT];
    ImageButton* previous = guide->mButtons[Guide::BUTTON_PREVIOUS];
    // On the first page only the previous arrow is disabled.
    EXPECT_EQ(previous->mState, ImageButton::STATE_DISABLED);
    EXPECT_EQ(next->mState, ImageButton::STATE_NORMAL);

    guide->OnButton(Guide::BUTTON_NEXT);
    EXPECT_EQ(guide->mPage, 1);
    EXPECT_EQ(guide->mChapterTitle, L"Two");
    EXPECT_EQ(previous->mState, ImageButton::STATE_NORMAL);
    EXPECT_EQ(next->mState, ImageButton::STATE_NORMAL);

    guide->OnButton(Guide::BUTTON_NEXT);
    EXPECT_EQ(guide->mPage, 2);
    EXPECT_EQ(next->mState, ImageButton::STATE_DISABLED);
    // The third page has a screenshot only at position 1, so cell 0 stays null.
    ASSERT_NE(guide->mScreenshots[1], nullptr);
    EXPECT_EQ(guide->mScreenshots[0], nullptr);
    // Pressing on regardless reloads nothing.
    Jorl::Image* shown = guide->mScreenshots[1];
    guide->OnButton(Guide::BUTTON_NEXT);
    EXPECT_EQ(guide->mPage, 2);
    EXPECT_EQ(guide->mScreenshots[1], shown);

    guide->OnButton(Guide::BUTTON_PREVIOUS);
    guide->OnButton(Guide::BUTTON_PREVIOUS);
    guide->OnButton(Guide::BUTTON_PREVIOUS);
    // Three presses from page 2 go no further than page 0.
    EXPECT_EQ(guide->mPage, 0);
    EXPECT_EQ(guide->mChapterTitle, L"One");
    EXPECT_EQ(previous->mState, ImageButton::STATE_DISABLED);

    // A press goes through the buttons only while the guide is open; a
    // disabled arrow takes none.
    guide->mOpen = true;
    // At y 612, x 410 is the previous arrow, disabled on page 0; x 570 is next; x 772 closes the
    // guide, after which presses change nothing.
    guide->MouseDown(410, 612);
    EXPECT_EQ(guide->mPage, 0);
    guide->MouseDown(570, 612);
    EXPECT_EQ(guide->mPage, 1);
    guide->MouseDown(772, 612);
    EXPECT_FALSE(guide->mOpen);
    guide->MouseDown(570, 612);
    EXPECT_EQ(guide->mPage, 1);
}

// Runs updates until the zoom's action has settled.
void Settle(Guide& guide)
{
    // Sixty updates cover the zoom's grow and fade, the same count the fade test needs to reach
    // full alpha.
    for (int i = 0; i < 60; ++i)
        guide.Update();
}

TEST_F(GuideTest, ScreenshotsZoomInAndOut)
{
    WriteScreen("a");
    auto guide = Read(File(Chapter("T", Page(Img(0, "a") + Img(3, "a")) + Page(Img(0, "a")))));
    guide->mOpen = true;
    Settle(*guide);
    ExtSprite* zoom = guide->mZoomSprite;

    // Position 0's cell starts at 748, 130: its border is outside.
    guide->MouseDown(748, 180);
    Settle(*guide);
    EXPECT_EQ(zoom->mColor.mAlpha, 0);
    EXPECT_EQ(zoom->mImage, nullptr);

    // One pixel inside the cell, the zoom starts at the cell's size: 0.21875 is 140/640, and also
    // 105/480.
    guide->MouseDown(749, 131);
    EXPECT_EQ(zoom->mImage, guide->mScreenshots[0]);
    EXPECT_FLOAT_EQ(zoom->mScaleX, 0.21875f);
    EXPECT_FLOAT_EQ(zoom->mX, 748.0f);
    // Growing: a click is ignored, even on the next-page arrow.
    for (int i = 0; i < 20; ++i)
        guide->Update();
    guide->MouseDown(570, 612);
    EXPECT_EQ(guide->mPage, 0);
    Settle(*guide);
    EXPECT_EQ(zoom->mColor.mAlpha, 255);
    EXPECT_FLOAT_EQ(zoom->mScaleX, 1.0f);
    // Fully grown, the 640-wide picture is centred across the screen: (1024 - 640) / 2 = 192.
    EXPECT_FLOAT_EQ(zoom->mX, 192.0f);
    EXPECT_FLOAT_EQ(zoom->mY, 100.0f);

    // Shown: a click on the arrow only starts the fade-out.
    guide->MouseDown(570, 612);
    EXPECT_EQ(guide->mPage, 0);
    for (int i = 0; i < 20; ++i)
        guide->Update();
    // An alpha strictly between 0 and 255 shows that the arrow click started the fade-out and did
    // not turn the page.
    const int fading = zoom->mColor.mAlpha;
    EXPECT_GT(fading, 0);
    EXPECT_LT(fading, 255);
    // A click during the fade-out is ignored as well.
    guide->MouseDown(570, 612);
    EXPECT_EQ(guide->mPage, 0);
    Settle(*guide);
    EXPECT_EQ(zoom->mColor.mAlpha, 0);

    // Hidden again: the arrow works and the page change takes the picture away.
    guide->MouseDown(570, 612);
    EXPECT_EQ(guide->mPage, 1);
    EXPECT_EQ(zoom->mImage, nullptr);
}

TEST_F(GuideTest, ReleasedScreenshotsLeaveTheZoom)
{
    WriteScreen("a");
    auto guide = Read(File(Chapter("T", Page(Img(0, "a")) + Page(Img(0, "a")))));
    guide->mOpen = true;
    Settle(*guide);
    // The point 800,180 lies inside the cell at position 0, which starts at 748,130 and is 140
    // wide.
    guide->MouseDown(800, 180);
    Settle(*guide);
    ASSERT_NE(guide->mZoomSprite->mImage, nullptr);
    // A save loaded while zoomed replaces the page's screenshots.
    guide->RestorePage(1);
    EXPECT_EQ(guide->mZoomSprite->mImage, nullptr);
    guide->MouseDown(800, 180);
    Settle(*guide);
    ASSERT_NE(guide->mZoomSprite->mImage, nullptr);
    // Reset also drops the zoom's picture, goes back to page 0 and clears the fade.
    guide->Reset();
    EXPECT_EQ(guide->mZoomSprite->mImage, nullptr);
    EXPECT_EQ(guide->mPage, 0);
    EXPECT_EQ(guide->mAlpha, 0.0f);
}

TEST_F(GuideTest, DrawsThePanelOverTheDimmedScene)
{
    WriteScreen("a");
    WritePicture("data/white_rect.png", 100, 100, [](int, int) { return 0xFFFFFFFFu; });
    auto guide = Read(File(Chapter("T", Page(Img(1, "a")))));
    Jorl::MemoryImage screen;
    screen.CreateEmpty(1024, 768);
    auto clear = [&] {
        for (int i = 0; i < 1024 * 768; ++i)
            screen.GetPixels()[i] = 0xFFFFFFFFu;
        // The image is told that its pixels were written directly, so later drawing starts from
        // the white screen.
        screen.MarkBitsChanged();
    };
    clear();
    Jorl::Graphics g(&screen);
    // Closed: nothing.
    guide->Update();
    guide->Draw(&g);
    // While closed, the guide draws nothing, and the corner stays white.
    EXPECT_EQ(screen.GetPixels()[0], 0xFFFFFFFFu);

    guide->mOpen = true;
    for (int i = 0; i < 60; ++i)
        guide->Update();
    guide->Draw(&g);
    // The first draw fills the text cache with the one page. The second draw, on a freshly cleared
    // white screen, is the one the checks read.
    EXPECT_EQ(guide->mTextCache.size(), 1u);
    clear();
    guide->Draw(&g);
    auto at = [&](int x, int y) { return screen.GetPixels()[y * 1024 + x]; };
    // Outside the panel, the white is dimmed to half grey. The panel's navy shows at points across
    // it, including ones near its corners.
    EXPECT_TRUE(SceneTest::ColourNear(at(50, 50), 0xFF7F7F7Fu));
    EXPECT_TRUE(SceneTest::ColourNear(at(300, 400), 0xFF070F60u));
    EXPECT_TRUE(SceneTest::ColourNear(at(911, 659), 0xFF070F60u));
    EXPECT_TRUE(SceneTest::ColourNear(at(112, 60), 0xFF070F60u));
    // Position 1's cell: 594, 130, 140 x 105.
    EXPECT_TRUE(SceneTest::ColourNear(at(600, 140), 0xFF406080u));
    // The point 733,234 is the cell's last pixel: 594 + 139 across and 130 + 104 down.
    EXPECT_TRUE(SceneTest::ColourNear(at(733, 234), 0xFF406080u));
    // The point 740,140 lies just past the cell's right edge and is back on the panel.
    EXPECT_TRUE(SceneTest::ColourNear(at(740, 140), 0xFF070F60u));
}

TEST_F(GuideTest, FadesWithItsOpenFlag)
{
    auto guide = Read(File(Chapter("T", Page(""))));
    // The guide is not visible until an update runs with mOpen set.
    EXPECT_FALSE(guide->IsVisible());
    guide->mOpen = true;
    guide->Update();
    EXPECT_TRUE(guide->IsVisible());
    for (int i = 0; i < 60; ++i)
        guide->Update();
    EXPECT_EQ(guide->mAlpha, 1.0f);
    EXPECT_EQ(guide->mPageSprite->mColor.mAlpha, 255);
    guide->mOpen = false;
    // After closing, 49 updates leave it still visible and ten more hide it, so the fade-out ends
    // between the 50th and the 59th update.
    for (int i = 0; i < 49; ++i)
        guide->Update();
    EXPECT_TRUE(guide->IsVisible());
    for (int i = 0; i < 10; ++i)
        guide->Update();
    EXPECT_FALSE(guide->IsVisible());
    EXPECT_LT(guide->mAlpha, 0.01f);
}

TEST_F(GuideTest, ThePageIsSavedAndRestoredWithinTheBook)
{
    // There are four pages, three in chapter T and one in U, so valid pages run from 0 to 3.
    WriteGuide(File(Chapter("T", Page("") + Page("") + Page("")) + Chapter("U", Page(""))));
    Guide* guide = Guide::GetInstance();
    ASSERT_EQ(guide->mPageCount, 4);
    guide->OnButton(Guide::BUTTON_NEXT);
    guide->OnButton(Guide::BUTTON_NEXT);

    Jorl::XMLWriter writer;
    GameSaveParts::GetInstance()->Write(writer);
    const std::string saved = writer.GetText();
    // Two presses of Next leave page 2, which the save writes as the guide element's page
    // attribute.
    EXPECT_NE(saved.find("<guide page=\"2\" />"), std::string::npos) << saved;

    struct Case {
        const wchar_t* page;
        int restored;
    };
    // Pages in range are restored as given. Page 4 and the int maximum are clamped to the last
    // page, 3, while negative and non-numeric values give page 0.
    const Case cases[] = {{L"3", 3}, {L"1", 1}, {L"4", 3}, {L"2147483647", 3}, {L"-5", 0}, {L"junk", 0}};
    for (const Case& c : cases) {
        // A start token named guide with a page attribute is what GameSaveParts::Read is handed
        // for the guide's element in a save.
        Jorl::XMLToken token;
        token.mType = Jorl::XMLToken::TYPE_START;
        token.mValue = L"guide";
        token.mAttributes[L"page"] = c.page;
        Jorl::XMLParser parser;
        GameSaveParts::GetInstance()->Read(parser, token);
        EXPECT_EQ(guide->mPage, c.restored) << c.page;
        // The last page belongs to chapter U, and on it the next arrow is disabled.
        EXPECT_EQ(guide->mChapterTitle, c.restored == 3 ? L"U" : L"T") << c.page;
        EXPECT_EQ(guide->mButtons[Guide::BUTTON_NEXT]->mState,
                  c.restored == 3 ? ImageButton::STATE_DISABLED : ImageButton::STATE_NORMAL);
    }
}

// Nothing in play opens the guide: the developer key F6 does.
TEST(GuideKeyTest, F6AmongTheDeveloperKeysOpensTheGuide)
{
    GameTest::StartFolder start;
    GameTest::TestGameApp app(std::make_unique<Jorl::Platform::HeadlessBackend>());
    EXPECT_FALSE(Guide::GetInstance()->mOpen);
    // DebugKeyDown returns true when it handles the key.
    EXPECT_TRUE(app.DebugKeyDown(int(Jorl::Platform::VK_F6)));
    EXPECT_TRUE(Guide::GetInstance()->mOpen);
    // The engine's own keys are still the engine's.
    EXPECT_FALSE(app.DebugKeyDown('G'));
    // With no fixture here, the singleton is deleted by hand so that no later test inherits an
    // open guide.
    Guide::DeleteInstance();
}

} // namespace
