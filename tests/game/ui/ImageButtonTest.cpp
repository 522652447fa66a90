// The image button: its rectangle, hovering, its four images and drawing.
#include "UiTestSupport.h"

#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "engine/util/StringUtil.h"
#include "game/ui/ImageButton.h"
#include "tests/game/program/GameTestSupport.h"
#include "tests/game/audio/AudioGameTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using GameTest::StartFolder;
using GameTest::TestGameApp;

// Each call builds a fresh headless backend, so every TestGameApp here gets one of its own.
std::unique_ptr<Jorl::Platform::HeadlessBackend> Headless()
{
    return std::make_unique<Jorl::Platform::HeadlessBackend>();
}

// Each channel within 4: every compositing rounds down by one (the copies
// of a button's missing images are composited once or twice more).
void ExpectNear(uint32_t got, uint32_t want, const std::string& what)
{
    // The shifts 0, 8 and 16 compare blue, green and red; alpha is ignored. With a tolerance of 4,
    // a want of 0x112233 accepts a got of 0x0F2031 but rejects 0x0A2233.
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(int((got >> shift) & 255), int((want >> shift) & 255), 4) << what << std::hex << ": " << got;
}

uint32_t ImagePixel(Jorl::Image* image)
{
    // dynamic_cast of a null pointer yields null, so a null image, like any image that is not a
    // MemoryImage, reads as 0 here instead of crashing.
    auto* memory = dynamic_cast<Jorl::MemoryImage*>(image);
    return memory ? UiTest::PixelAt(memory, 0, 0) : 0;
}

// With mX at 10.5 and a width of 30, the button spans 10.5 to 40.5 across. So 11 and 40 are inside
// and 10 and 41 are not. Down, 20 and 30 are both inside and 19 and 31 are not, so both
// whole-number edges count.
TEST(ImageButtonTest, BothEdgesAreInside)
{
    ImageButton button;
    button.mX = 10.5f;
    button.mY = 20;
    button.mWidth = 30;
    button.mHeight = 10;
    const struct {
        int x, y;
        bool inside;
    } cases[] = {
        {11, 20, true},  {40, 30, true},  {25, 25, true}, // top-left, bottom-right, middle
        {10, 25, false}, {41, 25, false}, {25, 19, false}, {25, 31, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(button.Contains(c.x, c.y), c.inside) << c.x << "," << c.y;
    // GetRect truncates the fractional 10.5 to 10 and keeps the width and height as they are.
    EXPECT_EQ(button.GetRect(), Jorl::Rect(10, 20, 30, 10));
}

// mX and mY keep their defaults, so with a 20 x 20 size, (5,5) is on the button and (50,5) is off
// it. A normal button turns hovered when the pointer enters. Hovered and pressed buttons fall back
// to normal when it leaves. Selected, disabled and hidden never change on a move.
TEST(ImageButtonTest, HoveringMovesOnlyBetweenNormalAndHovered)
{
    const struct {
        int state;
        int x, y; // the pointer's move
        int after;
    } cases[] = {
        {ImageButton::STATE_NORMAL, 5, 5, ImageButton::STATE_HOVERED},
        {ImageButton::STATE_NORMAL, 50, 5, ImageButton::STATE_NORMAL},
        {ImageButton::STATE_HOVERED, 5, 5, ImageButton::STATE_HOVERED},
        {ImageButton::STATE_HOVERED, 50, 5, ImageButton::STATE_NORMAL},
        {ImageButton::STATE_PRESSED, 5, 5, ImageButton::STATE_PRESSED},
        {ImageButton::STATE_PRESSED, 50, 5, ImageButton::STATE_NORMAL},
        {ImageButton::STATE_SELECTED, 5, 5, ImageButton::STATE_SELECTED},
        {ImageButton::STATE_SELECTED, 50, 5, ImageButton::STATE_SELECTED},
        {ImageButton::STATE_DISABLED, 5, 5, ImageButton::STATE_DISABLED},
        {ImageButton::STATE_DISABLED, 50, 5, ImageButton::STATE_DISABLED},
        {ImageButton::STATE_HIDDEN, 5, 5, ImageButton::STATE_HIDDEN},
        {ImageButton::STATE_HIDDEN, 50, 5, ImageButton::STATE_HIDDEN},
    };
    for (const auto& c : cases) {
        ImageButton button;
        button.mWidth = button.mHeight = 20;
        button.mState = c.state;
        button.MouseMove(c.x, c.y);
        EXPECT_EQ(button.mState, c.after) << "from " << c.state << " at " << c.x;
    }
}

// Mixes gtest with the audio fixture, which supplies Sound, Write and Pull for feeding and
// draining the mixer.
class ImageButtonSoundTest : public ::testing::Test, public AudioGameTest::Fixture {};

TEST_F(ImageButtonSoundTest, EnteringANormalButtonPlaysTheHoverSoundOnce)
{
    Sound("over");
    Write("data/sound/sounds.xml", "<sounds>\n<s name=\"menu_button_over\" path=\"over\" />\n</sounds>\n");
    // Reading the table gives the name menu_button_over a sound, so a hover has something to play.
    SoundBank::GetInstance()->ReadSoundTable("data/sound/sounds.xml");
    ImageButton button;
    button.mWidth = button.mHeight = 20;
    // Whether the output played anything since the last look.
    auto heard = [this] {
        // Drains 400 samples; any non-zero sample counts as heard. Each call clears what the
        // previous step played, so steps are judged one by one.
        for (int16_t sample : Pull(400))
            if (sample != 0)
                return true;
        return false;
    };
    // The sound comes only on a change from normal to hovered. Entering at (5,5) plays it. Moving
    // within the button, including to the inclusive corner (20,20), stays silent. Leaving at
    // (21,5) is silent, and entering again at (0,0) plays it again. A pressed button that leaves
    // becomes normal, so the next entry plays. Selected, disabled and hidden stay silent on entry.
    const struct {
        int state; // -1: as the moves left it
        int x, y;
        bool sound;
    } steps[] = {
        {-1, 50, 50, false}, {-1, 5, 5, true},  {-1, 6, 6, false},  {-1, 20, 20, false}, {-1, 21, 5, false},
        {-1, 0, 0, true},    {ImageButton::STATE_PRESSED, 50, 5, false}, {-1, 5, 5, true},
        {ImageButton::STATE_SELECTED, 5, 5, false}, {ImageButton::STATE_DISABLED, 5, 5, false},
        {ImageButton::STATE_HIDDEN, 5, 5, false},
    };
    int index = 0;
    for (const auto& step : steps) {
        // A state of -1 keeps whatever the previous moves left; any other value is forced first.
        if (step.state >= 0)
            button.mState = step.state;
        button.MouseMove(step.x, step.y);
        EXPECT_EQ(heard(), step.sound) << "step " << index;
        ++index;
    }
}

// The set "full" with its four files, "only" with the normal one alone.
void WriteButtonFiles()
{
    // The suffixes _n, _a, _p and _d load as the normal, hovered, pressed and disabled images, as
    // the next test checks colour by colour.
    EXPECT_TRUE(UiTest::WriteSolidPng("data/buttons/full_n.png", 8, 6, 0xFF112233));
    EXPECT_TRUE(UiTest::WriteSolidPng("data/buttons/full_a.png", 8, 6, 0xFF445566));
    EXPECT_TRUE(UiTest::WriteSolidPng("data/buttons/full_p.png", 8, 6, 0xFF778899));
    EXPECT_TRUE(UiTest::WriteSolidPng("data/buttons/full_d.png", 8, 6, 0xFFAABBCC));
    EXPECT_TRUE(UiTest::WriteSolidPng("data/buttons/only_n.png", 8, 6, 0xFF112233));
}

TEST(ImageButtonTest, MissingHoveredAndPressedImagesCopyTheNormalOne)
{
    StartFolder start;
    TestGameApp app(Headless());
    WriteButtonFiles();
    // ASSERT here rather than EXPECT: without this file, the no_normal case below would be testing
    // nothing.
    ASSERT_TRUE(UiTest::WriteSolidPng("data/buttons/no_normal_a.png", 8, 6, 0xFF445566));

    ImageButton full;
    full.LoadImages(L"data/buttons/full");
    EXPECT_EQ(ImagePixel(full.mNormalImage), 0xFF112233u);
    EXPECT_EQ(ImagePixel(full.mHoveredImage), 0xFF445566u);
    EXPECT_EQ(ImagePixel(full.mPressedImage), 0xFF778899u);
    EXPECT_EQ(ImagePixel(full.mDisabledImage), 0xFFAABBCCu);

    ImageButton only;
    only.LoadImages(L"data/buttons/only");
    ASSERT_NE(only.mHoveredImage, nullptr);
    ASSERT_NE(only.mPressedImage, nullptr);
    EXPECT_NE(only.mHoveredImage, only.mNormalImage) << "a copy of its own";
    EXPECT_NE(only.mPressedImage, only.mHoveredImage);
    EXPECT_EQ(only.mPressedImage->GetWidth(), 8);
    EXPECT_EQ(only.mPressedImage->GetHeight(), 6);
    EXPECT_EQ(only.mDisabledImage, nullptr) << "a missing disabled image is not replaced";

    ImageButton noNormal;
    noNormal.LoadImages(L"data/buttons/no_normal");
    EXPECT_EQ(noNormal.mNormalImage, nullptr);
    EXPECT_NE(noNormal.mHoveredImage, nullptr);
    // The hovered image loads from its own file, but no pressed copy is made because there is no
    // normal image to copy from.
    EXPECT_EQ(noNormal.mPressedImage, nullptr) << "nothing is copied without a normal image";

    ImageButton none;
    none.LoadImages(L"data/buttons/nothing");
    EXPECT_EQ(none.mNormalImage, nullptr);
    EXPECT_EQ(none.mHoveredImage, nullptr);
    EXPECT_EQ(none.mPressedImage, nullptr);
    EXPECT_EQ(none.mDisabledImage, nullptr);
}

TEST(ImageButtonTest, ButtonsOfOneSetShareItsPicturesAndEachOwnsItsStandIns)
{
    StartFolder start;
    TestGameApp app(Headless());
    WriteButtonFiles();
    // Purging first means the baseline count excludes images left over from earlier loads.
    app.PurgeSharedImages();
    const size_t images = app.GetMemoryImageCount();
    {
        auto first = std::make_unique<ImageButton>();
        first->LoadImages(L"data/buttons/full");
        ImageButton second;
        second.LoadImages(L"data/buttons/full");
        EXPECT_EQ(second.mNormalImage, first->mNormalImage);
        EXPECT_EQ(second.mHoveredImage, first->mHoveredImage);
        EXPECT_EQ(second.mPressedImage, first->mPressedImage);
        EXPECT_EQ(second.mDisabledImage, first->mDisabledImage);
        // Both buttons load the four full_ files, yet the count rises by only 4: the second load
        // reuses the first one's images.
        EXPECT_EQ(app.GetMemoryImageCount(), images + 4) << "decoded once";

        auto onlyFirst = std::make_unique<ImageButton>();
        onlyFirst->LoadImages(L"data/buttons/only");
        ImageButton onlySecond;
        onlySecond.LoadImages(L"data/buttons/only");
        EXPECT_EQ(onlySecond.mNormalImage, onlyFirst->mNormalImage);
        // The normal image is shared, but each button makes its own hovered and pressed copies.
        EXPECT_NE(onlySecond.mHoveredImage, onlyFirst->mHoveredImage) << "each button copies for itself";
        EXPECT_NE(onlySecond.mPressedImage, onlyFirst->mPressedImage);

        // The first of each pair goes and the table is swept: the second's
        // pictures stay whole. Loading a set again lets go of the old one.
        first.reset();
        onlyFirst.reset();
        app.PurgeSharedImages();
        EXPECT_EQ(ImagePixel(second.mNormalImage), 0xFF112233u);
        EXPECT_EQ(ImagePixel(second.mDisabledImage), 0xFFAABBCCu);
        // Only near, because the copy has passed through extra compositing.
        ExpectNear(ImagePixel(onlySecond.mPressedImage), 0x112233, "the second's own copy");
        // Reloading with a set that has no _d file replaces all four images; the disabled one
        // becomes null rather than keeping the old set's.
        second.LoadImages(L"data/buttons/only");
        EXPECT_EQ(second.mNormalImage, onlySecond.mNormalImage);
        EXPECT_EQ(second.mDisabledImage, nullptr);
    }
    // With every button gone, purging must return the count to the baseline, so both shared images
    // and per-button copies have been released.
    app.PurgeSharedImages();
    EXPECT_EQ(app.GetMemoryImageCount(), images) << "nothing left behind";
}

// A button whose images are 8 x 6 squares of one colour each, loaded from
// files the test writes: "_n" 0x112233, "_a" 0x445566, "_p" 0x778899,
// "_d" 0xAABBCC; the base "only" has the "_n" file alone.
class ImageButtonDrawTest : public ::testing::Test {
protected:
    // An ASSERT failing in SetUp returns from SetUp only; gtest then skips the test body.
    void SetUp() override
    {
        const char* suffixes[4] = {"_n", "_a", "_p", "_d"};
        const uint32_t colours[4] = {0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC};
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(UiTest::WriteSolidPng(std::string("data/set") + suffixes[i] + ".png", 8, 6, colours[i]));
        ASSERT_TRUE(UiTest::WriteSolidPng("data/only_n.png", 8, 6, colours[0]));
        ClearCanvas();
    }
    void ClearCanvas()
    {
        // CreateEmpty sizes the canvas, and the loop paints it opaque black. MarkBitsChanged
        // follows the direct writes to the pixel array.
        mCanvas->CreateEmpty(kCanvasWidth, kCanvasHeight);
        uint32_t* pixels = mCanvas->GetPixels();
        for (int i = 0; i < kCanvasWidth * kCanvasHeight; ++i)
            pixels[i] = 0xFF000000;
        mCanvas->MarkBitsChanged();
    }
    // The colour at a point, without alpha.
    uint32_t At(int x, int y) { return UiTest::PixelAt(mCanvas.get(), x, y) & 0xFFFFFF; }
    // The smallest rectangle holding every pixel that is not black.
    Jorl::Rect Drawn()
    {
        // Bounds start inverted, so any pixel found tightens them. If right stays -1, nothing was
        // drawn and an empty Rect is returned.
        int left = kCanvasWidth, top = kCanvasHeight, right = -1, bottom = -1;
        for (int y = 0; y < kCanvasHeight; ++y)
            for (int x = 0; x < kCanvasWidth; ++x)
                if (At(x, y) != 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return right < 0 ? Jorl::Rect() : Jorl::Rect(left, top, right - left + 1, bottom - top + 1);
    }

    static constexpr int kCanvasWidth = 260;
    static constexpr int kCanvasHeight = 80;

    // Members are built in declaration order and destroyed in reverse, so the start folder exists
    // before the app is made and outlives it.
    StartFolder mStart;
    TestGameApp mApp{Headless()};
    std::unique_ptr<Jorl::MemoryImage> mCanvas = std::make_unique<Jorl::MemoryImage>();
};

// A selected button shows the pressed image (0x778899), and a hidden one draws nothing. The "only"
// set shows its normal colour for hovered, pressed and selected through its copies. Disabled has
// no image there, so nothing is drawn.
TEST_F(ImageButtonDrawTest, EachStateShowsItsImageCentredInTheRectangle)
{
    const struct {
        const char* base;
        int state;
        uint32_t colour; // 0: nothing drawn
    } cases[] = {
        {"data/set", ImageButton::STATE_NORMAL, 0x112233},   {"data/set", ImageButton::STATE_HOVERED, 0x445566},
        {"data/set", ImageButton::STATE_PRESSED, 0x778899},  {"data/set", ImageButton::STATE_SELECTED, 0x778899},
        {"data/set", ImageButton::STATE_DISABLED, 0xAABBCC}, {"data/set", ImageButton::STATE_HIDDEN, 0},
        {"data/only", ImageButton::STATE_NORMAL, 0x112233},  {"data/only", ImageButton::STATE_HOVERED, 0x112233},
        {"data/only", ImageButton::STATE_PRESSED, 0x112233}, {"data/only", ImageButton::STATE_SELECTED, 0x112233},
        {"data/only", ImageButton::STATE_DISABLED, 0},
    };
    for (const auto& c : cases) {
        ClearCanvas();
        ImageButton button;
        button.LoadImages(Jorl::StringToWString(c.base));
        // The image's corner: 10.7 + 40 / 2 - 8 / 2 = 26.7, drawn at 26;
        // 5 + 20 / 2 - 6 / 2 = 12.
        button.mX = 10.7f;
        button.mY = 5;
        button.mWidth = 40;
        button.mHeight = 20;
        button.mState = c.state;
        Jorl::Graphics g(mCanvas.get());
        button.Draw(&g, 1.0f);
        const std::string what = std::string(c.base) + " state " + std::to_string(c.state);
        // The 8 x 6 image covers x 26..33 and y 12..17. The four pixels just outside each edge
        // must stay black, which proves the truncation to 26 and the centring.
        ExpectNear(At(26, 12), c.colour, what);
        ExpectNear(At(33, 17), c.colour, what);
        EXPECT_EQ(At(25, 12), 0u) << what;
        EXPECT_EQ(At(34, 17), 0u) << what;
        EXPECT_EQ(At(26, 11), 0u) << what;
        EXPECT_EQ(At(33, 18), 0u) << what;
    }
}

// The colour scales by alpha times fade over black. At 0.5: 0x11 x 0.5 = 8.5 gives 0x08, 0x22
// gives 0x11, and 0x33 = 51 x 0.5 = 25.5 gives 0x19, so 0x081119. A fade of 0 draws nothing.
TEST_F(ImageButtonDrawTest, TheFadeFactorScalesTheButtonsAlphaAndTheColourIsRestored)
{
    ImageButton button;
    button.LoadImages(L"data/set");
    // At the default position with the image's own size, the image fills the button exactly, so
    // (3,3) is inside it.
    button.mWidth = 8;
    button.mHeight = 6;
    const struct {
        float alpha, fade;
        uint32_t colour;
    } cases[] = {{1.0f, 0.0f, 0x000000}, {1.0f, 1.0f, 0x112233}, {0.5f, 1.0f, 0x081119}, {1.0f, 0.5f, 0x081119}};
    for (const auto& c : cases) {
        ClearCanvas();
        button.mAlpha = c.alpha;
        Jorl::Graphics g(mCanvas.get());
        // An odd colour is set before Draw so the test can check that Draw puts it back and leaves
        // image tinting off.
        g.SetColor(Jorl::Color(1, 2, 3, 4));
        button.Draw(&g, c.fade);
        ExpectNear(At(3, 3), c.colour, "alpha " + std::to_string(c.alpha) + " fade " + std::to_string(c.fade));
        EXPECT_EQ(g.GetColor(), Jorl::Color(1, 2, 3, 4));
        EXPECT_FALSE(g.GetTintImages());
    }
}

// The label in the game's medium font, which the build generates.
TEST_F(ImageButtonDrawTest, TheLabelIsCentredOverTheButtonWithOrWithoutAnImage)
{
    mStart.LinkGeneratedData("fonts");
    // The global font is set for the label and deleted at the end of the test, so that it points
    // at nothing afterwards.
    gMediumFont = new Jorl::ImageFont(&mApp, "data/fonts/medium.txt");
    ImageButton button;
    button.LoadImages(L"data/only");
    button.mX = 20;
    button.mY = 10;
    button.mWidth = 200;
    button.mHeight = 40;
    button.mLabel = L"PLAY";
    button.mLabelColor = Jorl::Color(255, 255, 0, 255);
    // A disabled button without a _d image still draws its label. Hidden draws nothing, and a fade
    // of 0 hides the label.
    const struct {
        int state;
        float fade;
        bool label;
    } cases[] = {
        {ImageButton::STATE_DISABLED, 1.0f, true}, // no "_d" image: the label alone
        {ImageButton::STATE_NORMAL, 1.0f, true},
        {ImageButton::STATE_HIDDEN, 1.0f, false},
        {ImageButton::STATE_DISABLED, 0.0f, false},
    };
    for (const auto& c : cases) {
        ClearCanvas();
        Jorl::Graphics g(mCanvas.get());
        button.mState = c.state;
        button.Draw(&g, c.fade);
        // The label's yellow pixels, apart from the image's dark square.
        int left = kCanvasWidth, right = -1, top = kCanvasHeight, bottom = -1;
        for (int y = 0; y < kCanvasHeight; ++y)
            for (int x = 0; x < kCanvasWidth; ++x) {
                const uint32_t p = At(x, y);
                // Yellow means strong red and green with little blue. The image's 0x112233 fails
                // the first two tests, so only label pixels are counted.
                if ((p >> 16) > 0x80 && ((p >> 8) & 0xFF) > 0x80 && (p & 0xFF) < 0x40) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        const std::string what = "state " + std::to_string(c.state) + " fade " + std::to_string(c.fade);
        if (!c.label) {
            EXPECT_EQ(right, -1) << what;
            // Hidden is stricter: the whole canvas must stay black, image included.
            if (c.state == ImageButton::STATE_HIDDEN) {
                EXPECT_EQ(Drawn(), Jorl::Rect()) << what << ": nothing at all";
            }
            continue;
        }
        ASSERT_GE(right, 0) << what;
        // The button's middle is 20 + 200 / 2 = 120. The label's span must be centred there within
        // 3 pixels.
        EXPECT_NEAR((left + right) / 2.0, 120.0, 3.0) << what << ": centred across the button";
        EXPECT_GE(top, 10) << what;
        EXPECT_LE(bottom, 50) << what;
        // A span wider than 20 pixels rules out a stray yellow pixel passing for the word.
        EXPECT_GT(right - left, 20) << what;
    }
    delete gMediumFont;
    gMediumFont = nullptr;
}

} // namespace
