// The effects' frames, read back as pixels: the penalty's veil, the credits
// text as it scrolls, the object flying to the diary.
#include "tests/game/scene/ScriptFixture.h"

#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "engine/image/ImageLib.h"
#include "engine/image/MemoryImage.h"
#include "engine/raster/SpanFillers.h"
#include "game/app/Fonts.h"
#include "game/fx/CreateEffect.h"
#include "game/fx/FxCreditsText.h"
#include "game/fx/FxImages.h"
#include "game/fx/FxList.h"
#include "game/fx/FxMClick.h"
#include "game/scene/ObjectState.h"
#include "game/scene/SceneObject.h"

#include <filesystem>
#include <memory>

namespace {

// Gives each test a white 1024x768 memory screen and reads its pixels back without alpha.
class FxFramesTest : public ScriptTest::ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        // Turned and scaled blits go through the span fillers.
        Jorl::InitSpanFillers();
        mScreen.CreateEmpty(1024, 768);
        Fill(0xFFFFFFFFu);
    }
    void TearDown() override
    {
        // The credits test creates gMediumFont. Deleting it and resetting it to null here keeps it
        // from carrying over to the next test.
        FreeFxImages();
        delete gMediumFont;
        gMediumFont = nullptr;
        ScriptFixture::TearDown();
    }
    void Fill(uint32_t colour)
    {
        std::fill(mScreen.GetPixels(), mScreen.GetPixels() + 1024 * 768, colour);
        mScreen.MarkBitsChanged();
    }
    // Masks off alpha, so callers compare colour only.
    uint32_t At(int x, int y) { return mScreen.GetPixels()[y * 1024 + x] & 0xFFFFFFu; }
    // The first and last rows holding a light blue pixel, -1 when none.
    std::pair<int, int> BlueRows()
    {
        std::pair<int, int> rows{-1, -1};
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x)
                if (int(At(x, y) & 0xFF) - int(At(x, y) >> 16) > 60) {
                    if (rows.first < 0)
                        rows.first = y;
                    rows.second = y;
                    break;
                }
        return rows;
    }

    Jorl::MemoryImage mScreen;
};

TEST_F(FxFramesTest, ThePenaltyVeilIsAt196HalfwayAndTheDrawingStateIsHandedBack)
{
    FxMClick penalty;
    for (int i = 0; i < 250; ++i)
        penalty.Update();
    Jorl::Graphics g(&mScreen);
    // A known drawing state is set before Draw, so the checks after it show whether the effect
    // restored that state.
    g.SetTintImages(false);
    g.SetDrawMode(Jorl::DRAWMODE_NORMAL);
    penalty.Draw(&g);
    // Grey 128 at 196 / 255 over white: 255 - 127 x 196 / 255, about 157.
    const uint32_t p = At(512, 384);
    EXPECT_NEAR(int(p & 0xFF), 157, 2);
    EXPECT_EQ(p >> 16, p & 0xFF) << "grey";
    EXPECT_FALSE(g.GetTintImages()) << "whatever is drawn next is not tinted";
    EXPECT_EQ(g.GetDrawMode(), Jorl::DRAWMODE_NORMAL);
}

TEST_F(FxFramesTest, TheCreditsTextStartsAt600AndRisesHalfItsWayIn20Seconds)
{
    // Links the game's fonts into the test's data folder, so the font loads from its relative
    // path.
    std::filesystem::create_directory_symlink(std::string(JORL_GAME_DATA) + "/fonts", mFolder / "data/fonts");
    gMediumFont = new Jorl::ImageFont(mApp.get(), "data/fonts/medium.txt");
    mTexts[L"CREDITS"] = L"Story and pictures\nMusic and sounds\nTesting";
    std::unique_ptr<FxBaseClass> credits(CreateEffect(L"LCredits_Text", L""));
    ASSERT_NE(credits, nullptr);

    Jorl::Graphics g(&mScreen);
    g.SetFont(gMediumFont);
    // The text's height when wrapped at 512 pixels. The expected rise is derived from it.
    const int height = g.GetWordWrappedHeight(512, mTexts[L"CREDITS"], -1);
    ASSERT_GT(height, 0);
    credits->Draw(&g);
    const auto start = BlueRows();
    ASSERT_GE(start.first, 600) << "the text's top at 600";
    EXPECT_LT(start.first, 600 + height / 3);
    EXPECT_LE(start.second, 767);

    // At 0.01 s per update, 2000 updates make 20 seconds.
    for (int i = 0; i < 2000; ++i)
        credits->Update();
    Fill(0xFFFFFFFFu);
    credits->Draw(&g);
    const auto later = BlueRows();
    // Halfway over a run of height + 768 pixels. For example, a height of 100 moves the top up by
    // 434, from 600 to 166.
    EXPECT_NEAR(later.first, start.first - (height + 768) / 2, 1);
    EXPECT_EQ(later.second - later.first, start.second - start.first) << "the same text, moved";
}

TEST_F(FxFramesTest, TheFlyingObjectIsHalfSizeAndHalfFadedHalfway)
{
    ImageLib::Image picture;
    ASSERT_TRUE(picture.Allocate(40, 40));
    // Opaque pure blue, so the blended pixels are easy to pick out from the white background.
    std::fill(picture.GetBits(), picture.GetBits() + 1600, 0xFF0000FFu);
    ASSERT_TRUE(ImageLib::WritePNG(mFolder / "data/book.png", picture));
    Level& level = AddScene("Fly", R"(<level>
  <object name="book"><state name="Lying" img="data/book" pos="430,310"/></object>
</level>)");
    level.FindObject(L"book")->SetState(L"Lying");
    // The argument S:book names the object to fly. 75 updates are halfway through its flight.
    level.mEffects->Add(CreateEffect(L"FlyToDiary", L"S:book"), L"");
    for (int i = 0; i < 75; ++i)
        level.mEffects->Update();
    Jorl::Graphics g(&mScreen);
    level.FindObject(L"book")->GetCurrentState()->Draw(&g);
    // Pure blue at alpha 127 over white.
    int count = 0, left = 1024, right = -1;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            const uint32_t p = At(x, y);
            if ((p & 0xFF) > 250 && (p >> 16) < 200) {
                ++count;
                EXPECT_NEAR(int(p >> 16), 128, 3);
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    // 40 pixels at 0.55 and turned by 180 degrees: 22 pixels wide.
    EXPECT_NEAR(right - left + 1, 22, 2);
    // The count is allowed a slack of 60 because the rotated edges are only partly covered.
    EXPECT_NEAR(count, 22 * 22, 60);
}

} // namespace
