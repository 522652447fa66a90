/*
 * Unit tests for MemoryImage, a 32-bit picture with alpha in the top byte that keeps a guard word
 * after its pixels and caches forms derived from them: a premultiplied display-format table,
 * run-length alpha and additive runs, additive row spans, a palette form and texture state. Each
 * test builds images through the fixture, which registers them with a FakeRegistry whose display
 * is 5-6-5. It then drives the public calls and checks pixels and internal fields directly.
 * Recurring rules: every change must drop or rebuild the derived forms, and GetPixels must give
 * back 32-bit pixels after ReleaseBits or ConvertToPalette. The last two tests compare blits with
 * a per-pixel model at each SIMD level.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "ImageFixtures.h"
#include "engine/draw/Simd.h"
#include "engine/image/ImageLib.h"
#include "engine/image/MemoryImage.h"

using Jorl::Color;
using Jorl::MemoryImage;
using Jorl::Rect;
using ImageTest::FakeDisplay;
using ImageTest::FakeRegistry;

namespace {

// Copies exactly GetPixelCount words, so the guard word after the last pixel is left out; because
// it reads through GetPixels, a released or palettised image comes back as 32-bit pixels, which
// several tests rely on.
std::vector<uint32_t> Pixels(MemoryImage& image)
{
    const uint32_t* p = image.GetPixels();
    return std::vector<uint32_t>(p, p + image.GetPixelCount());
}

// Byte snapshot of a derived table such as the run-length data, taken before a later call can free
// or rebuild it.
std::vector<uint8_t> Bytes(const uint8_t* data, size_t count)
{
    return std::vector<uint8_t>(data, data + count);
}

// A fresh fixture per test gives each test its own registry, whose display SetUp points at the
// 5-6-5 fake; tests that need another format reassign mRegistry.mDisplay or pass a display to the
// call.
class MemoryImageTest : public ::testing::Test {
protected:
    FakeDisplay mDisplay = FakeDisplay::Rgb565();
    FakeDisplay mDisplay888 = FakeDisplay::Rgb888();
    FakeRegistry mRegistry;
    void SetUp() override { mRegistry.mDisplay = &mDisplay; }

    // An image of the given pixels registered with the fake registry.
    std::unique_ptr<MemoryImage> Make(int width, int height, const std::vector<uint32_t>& pixels)
    {
        auto image = std::make_unique<MemoryImage>(&mRegistry);
        // Many callers pass a temporary vector that dies before the image does, so the words must
        // end up in the image's own array; the alpha flags come from these pixels, as
        // AlphaScanAndExplicitMode checks.
        image->AssignPixels(pixels.data(), width, height, true);
        return image;
    }
};

} // namespace

TEST_F(MemoryImageTest, NewImageHasNoPixelsUntilAskedThenZerosAndGuard)
{
    MemoryImage image(&mRegistry);
    EXPECT_EQ(image.mPixels, nullptr);
    // CreateEmpty records only the size and sets both alpha flags without looking at pixels; the
    // array appears when GetPixels asks for it: six zero words, then the guard at index 6.
    image.CreateEmpty(3, 2);
    EXPECT_TRUE(image.mHasTransparency);
    EXPECT_TRUE(image.mHasAlpha);
    EXPECT_EQ(image.mPixels, nullptr);
    const uint32_t* pixels = image.GetPixels();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pixels[i], 0u);
    EXPECT_EQ(pixels[6], MemoryImage::kGuardWord);
    // Scanning the all-zero pixels finds every alpha at 0 and none in between, so transparency
    // stays set and the partial-alpha flag clears.
    image.ScanAlphaFlags();
    EXPECT_TRUE(image.mHasTransparency);
    EXPECT_FALSE(image.mHasAlpha);
}

// A decoded picture's array becomes the image's without a copy; the spare
// word behind the pixels takes the guard.
TEST_F(MemoryImageTest, AdoptedPixelsAreTheDecodedArrayWithTheGuardBehind)
{
    ImageLib::Image picture;
    ASSERT_TRUE(picture.AllocateUncleared(3, 2));
    for (int i = 0; i < 6; ++i)
        picture.GetBits()[i] = 0xFF000000u | uint32_t(i);
    // One pixel with alpha 0x80 gives partial alpha, and no pixel has alpha 0, so the transparency
    // flag ends false.
    picture.GetBits()[2] = 0x80FFFFFFu;
    const uint32_t* decoded = picture.GetBits();
    MemoryImage image(&mRegistry);
    // Adopting counts as a change, so the counter must rise past this value.
    const int changes = image.mChangeCounter;
    image.AdoptPixels(picture.TakeBits(), 3, 2, true);
    // TakeBits leaves the picture empty, width included, so it no longer refers to the array the
    // image now owns.
    EXPECT_EQ(picture.GetBits(), nullptr);
    EXPECT_EQ(picture.GetWidth(), 0);
    EXPECT_EQ(image.mPixels.get(), decoded);
    EXPECT_EQ(image.mWidth, 3);
    EXPECT_EQ(image.mHeight, 2);
    EXPECT_EQ(image.mPixels[6], MemoryImage::kGuardWord);
    EXPECT_EQ(image.mPixels[5], 0xFF000005u);
    EXPECT_GT(image.mChangeCounter, changes);
    EXPECT_TRUE(image.mHasAlpha);
    EXPECT_FALSE(image.mHasTransparency);
}

TEST_F(MemoryImageTest, RegistersForItsLifetimeIncludingCopies)
{
    {
        // While the scoped registry is published, a default-constructed image joins it; with the
        // made image and its copy that is three registrations.
        ImageTest::ScopedRegistry published(&mRegistry);
        MemoryImage joinsPublished;
        EXPECT_EQ(joinsPublished.mApplication, &mRegistry);
        auto image = Make(1, 1, {0xFF000000});
        MemoryImage copy(*image);
        EXPECT_EQ(mRegistry.mImages.size(), 3u);
        EXPECT_TRUE(mRegistry.mImages.count(&copy));
    }
    // Leaving the scope destroys all three images; each removes itself and releases its textures
    // once, giving three releases.
    EXPECT_TRUE(mRegistry.mImages.empty());
    EXPECT_EQ(mRegistry.mTextureReleases, 3);
    MemoryImage loose(nullptr); // no registry: nothing to join
    EXPECT_EQ(loose.mApplication, nullptr);
}

TEST_F(MemoryImageTest, FillRectBlendTable)
{
    struct Case {
        const char* name;
        uint32_t before;
        Color color;
        int drawMode;
        uint32_t after;
    };
    // Mode 0 blends by the colour's alpha: half red over white keeps red at 0xFF and brings green
    // and blue to 0x7F, near 255 times 127/255. Mode 1 adds each channel with saturation and keeps
    // the pixel's alpha: 0x34+1, 0x56+2, 0x78+3 give 0x35, 0x58, 0x7B, and 0xC8+100 clamps to
    // 0xFF. Mode 2 fills like mode 0. A colour of alpha 0 leaves the pixel as it was in both
    // modes.
    const Case cases[] = {
        {"half red over opaque white", 0xFFFFFFFF, Color(255, 0, 0, 128), 0, 0xFFFF7F7F},
        {"opaque colour stored exactly", 0x12345678, Color(1, 2, 3, 255), 0, 0xFF010203},
        {"additive adds each channel and keeps the alpha", 0x12345678, Color(1, 2, 3, 255), 1, 0x1235587B},
        {"additive saturates", 0x40C80A00, Color(100, 20, 0, 255), 1, 0x40FF1E00},
        {"additive nothing over nothing leaves the pixel", 0x00ABCDEF, Color(9, 9, 9, 0), 1, 0x00ABCDEF},
        {"other draw modes fill normally", 0x12345678, Color(1, 2, 3, 255), 2, 0xFF010203},
        {"translucent over nothing takes the colour", 0x00000000, Color(200, 100, 50, 64), 0, 0x40C76331},
        {"nothing over nothing leaves the pixel", 0x00ABCDEF, Color(9, 9, 9, 0), 0, 0x00ABCDEF},
        {"nothing over something leaves the colour", 0x80102030, Color(255, 255, 255, 0), 0, 0x80102030},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = Make(1, 1, {c.before});
        image->FillRect(Rect(0, 0, 1, 1), c.color, c.drawMode);
        // Printing in hex shows a failing pixel as its ARGB bytes.
        EXPECT_EQ(image->GetPixels()[0], c.after) << std::hex << image->GetPixels()[0];
    }
}

// Horizontal and vertical lines are fills in the line's draw mode; other
// lines go to the line kernels; every line marks the bits changed, whatever
// the mode.
TEST_F(MemoryImageTest, LinesDrawInTheirModeAndMarkTheBitsChanged)
{
    auto image = Make(4, 3, std::vector<uint32_t>(12, 0xFF102030));
    // A horizontal additive line from x 3.7 back to 0.2 covers all four pixels of row 1, adding
    // 0x10 to each channel, so 0x102030 becomes 0x203040.
    image->DrawLine(3.7, 1, 0.2, 1, Color(16, 16, 16), 1);
    EXPECT_EQ(Pixels(*image), (std::vector<uint32_t>{0xFF102030, 0xFF102030, 0xFF102030, 0xFF102030, //
                                                     0xFF203040, 0xFF203040, 0xFF203040, 0xFF203040, //
                                                     0xFF102030, 0xFF102030, 0xFF102030, 0xFF102030}));
    // A diagonal normal line goes to the line kernel; its end pixels, indices 0 and 11, come out
    // 0xFEFEFE rather than pure white.
    image->DrawLine(0, 0, 3, 2, Color(255, 255, 255), 0);
    EXPECT_EQ(image->GetPixels()[0], 0xFFFEFEFEu);
    EXPECT_EQ(image->GetPixels()[11], 0xFFFEFEFEu);
    const int counter = image->mChangeCounter;
    // Neither of the next two calls changes a pixel, yet each still bumps the change counter,
    // which is why it rises by exactly two.
    image->DrawLine(0, 0, 3, 2, Color(0, 0, 0), 2);
    image->DrawLineAntiAliased(0, 0, 3, 2, Color(0, 0, 0), 1);
    EXPECT_EQ(image->GetPixels()[0], 0xFFFEFEFEu) << "mode 2 lines and additive anti-aliased lines draw nothing";
    EXPECT_EQ(image->mChangeCounter, counter + 2);
    image->DrawLineAntiAliased(0, 0, 3, 2, Color(0, 0, 0), 0);
    EXPECT_EQ(image->GetPixels()[0], 0xFF000000u);

    // An additive straight line, a fill, keeps each pixel's alpha: on a
    // transparent picture a colour of alpha 0 leaves it transparent.
    auto clear = Make(3, 3, std::vector<uint32_t>(9, 0x00000000));
    // White at alpha 0 adds nothing, while the blue line at alpha 255 adds 0xFF to blue and keeps
    // each pixel's alpha of 0, giving 0x000000FF down column 1.
    clear->DrawLine(0, 1, 2, 1, Color(255, 255, 255, 0), 1);
    clear->DrawLine(1, 0, 1, 2, Color(0, 0, 255, 255), 1);
    EXPECT_EQ(Pixels(*clear), (std::vector<uint32_t>{0, 0x000000FF, 0, 0, 0x000000FF, 0, 0, 0x000000FF, 0}));
}

TEST_F(MemoryImageTest, AdditiveDrawingUsesTheApplicationsClampTable)
{
    // A registry whose table saturates at 100 shows which table is read.
    struct LowClamp : FakeRegistry {
        // 512 entries cover any sum of two channels, at most 255+255 = 510; every entry from 100
        // up reads 100.
        uint8_t table[512];
        LowClamp()
        {
            for (int i = 0; i < 512; ++i)
                table[i] = uint8_t(i < 100 ? i : 100);
        }
        const uint8_t* GetAdditiveClampTable() override { return table; }
    } registry;
    MemoryImage image(&registry);
    const uint32_t black[2] = {0xFF000000, 0xFF000000};
    image.AssignPixels(black, 2, 1, true);
    // Red 0+200 reads entry 200, which is 100 = 0x64, and green 0+50 stays 0x32; a 255 clamp would
    // have left 0xFFC83200.
    image.FillRect(Rect(0, 0, 1, 1), Color(200, 50, 0), 1);
    EXPECT_EQ(image.GetPixels()[0], 0xFF643200u);
}

TEST_F(MemoryImageTest, FillAndClearTouchOnlyTheRectangleInsideTheImage)
{
    auto image = Make(4, 3, std::vector<uint32_t>(12, 0xFF000000));
    image->FillRect(Rect(1, 1, 2, 1), Color(0, 0, 255), 0);
    // ClearRect writes zero, alpha included, instead of blending.
    image->ClearRect(Rect(3, 0, 1, 1));
    EXPECT_EQ(Pixels(*image), (std::vector<uint32_t>{0xFF000000, 0xFF000000, 0xFF000000, 0, 0xFF000000,
                                                     0xFF0000FF, 0xFF0000FF, 0xFF000000, 0xFF000000, 0xFF000000,
                                                     0xFF000000, 0xFF000000}));
    // A rectangle reaching past the image is cut to it.
    image->FillRect(Rect(-5, 2, 100, 100), Color(1, 1, 1), 0);
    // Cut to the image this is row 0, columns 2 and 3, which clears index 3 again; the fill before
    // it was cut to row 2, indices 8 to 11.
    image->ClearRect(Rect(2, -1, 10, 2));
    // The guard word at index 12 must survive both clipped calls.
    EXPECT_EQ(image->GetPixels()[12], MemoryImage::kGuardWord);
    EXPECT_EQ(image->GetPixels()[8], 0xFF010101u);
    EXPECT_EQ(image->GetPixels()[3], 0u);
}

TEST_F(MemoryImageTest, RunLengthAlphaTable)
{
    // t has alpha 0, o alpha 0xFF and p the partial alpha 0x80.
    const uint32_t t = 0x00FFFFFF, o = 0xFF000000, p = 0x80000000;
    auto image = Make(6, 2, {t, t, t, o, o, p, /* next row */ o, o, o, o, o, o});
    // Each byte counts down the pixels left in its run of like pixels within the row: three clear
    // give 3,2,1, two opaque 2,1, the partial pixel 1, and the second row restarts at 6.
    EXPECT_EQ(Bytes(image->GetRunLengthAlphaData(), 12),
              (std::vector<uint8_t>{3, 2, 1, 2, 1, 1, 6, 5, 4, 3, 2, 1}));

    auto column = Make(1, 4, {o, o, t, t});
    // Runs stop at each row's end, so a column one pixel wide reads 1 in every row.
    EXPECT_EQ(Bytes(column->GetRunLengthAlphaData(), 4), (std::vector<uint8_t>{1, 1, 1, 1}));

    auto wide = Make(600, 1, std::vector<uint32_t>(600, o));
    const uint8_t* runs = wide->GetRunLengthAlphaData();
    // A byte holds at most 255, so a row of 600 reads 255 until 255 pixels remain, at index 345,
    // then counts down from 255 to 1.
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(runs[i], i < 345 ? 255 : 600 - i) << i;
}

TEST_F(MemoryImageTest, AlphaScanAndExplicitMode)
{
    struct Case {
        std::vector<uint32_t> pixels;
        bool transparency, alpha;
    };
    // Transparency follows any alpha of 0, mHasAlpha any alpha strictly between 0 and 0xFF, so
    // 0x01 and 0xFE both count as partial.
    const Case cases[] = {
        {{0xFF000000, 0xFFFFFFFF}, false, false},
        {{0xFF000000, 0x00FFFFFF}, true, false},
        {{0x01000000, 0xFF000000}, false, true},
        {{0xFE000000, 0x00000000}, true, true},
    };
    for (const Case& c : cases) {
        auto image = Make(int(c.pixels.size()), 1, c.pixels);
        EXPECT_EQ(image->mHasTransparency, c.transparency);
        EXPECT_EQ(image->mHasAlpha, c.alpha);
    }

    MemoryImage image(&mRegistry);
    // A mode set before assigning overrides the scan: the clear and half-clear pixels leave both
    // flags false.
    image.SetAlphaMode(false, false);
    const uint32_t clear[2] = {0, 0x80000000};
    image.AssignPixels(clear, 2, 1, true);
    EXPECT_FALSE(image.mHasTransparency);
    EXPECT_FALSE(image.mHasAlpha);
}

TEST_F(MemoryImageTest, DisplayFormatTablePerDisplay)
{
    struct Case {
        const char* name;
        FakeDisplay display;
        uint32_t opaque, half, transparent;
    };
    const std::vector<uint32_t> pixels = {0xFF123456, 0x80FF8040, 0x00FFFFFF};
    // Each word is the pixel premultiplied by its alpha and packed for the display, alpha kept in
    // the top byte. In 5-6-5, 0x12, 0x34 and 0x56 lose their low bits to 2, 13 and 10, packed as
    // (2<<11)|(13<<5)|10 = 0x11AA. Alpha 0x80 roughly halves 0xFF, 0x80, 0x40 to 0x80, 0x40, 0x20
    // before packing. Alpha 0 gives an all-zero word whatever the colour, and swapped masks swap
    // red and blue.
    const Case cases[] = {
        {"32-bit", FakeDisplay::Rgb888(), 0xFF123456, 0x80804020, 0x00000000},
        {"5-6-5", FakeDisplay::Rgb565(), 0xFF0011AA, 0x80008204, 0x00000000},
        {"5-5-5", FakeDisplay::Rgb555(), 0xFF0008CA, 0x80004104, 0x00000000},
        {"blue on top", FakeDisplay(32, 0x0000FF, 0x00FF00, 0xFF0000), 0xFF563412, 0x80204080, 0x00000000},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        auto image = Make(3, 1, pixels);
        const uint32_t* words = image->GetDisplayAlphaData(&c.display);
        EXPECT_EQ(words[0], c.opaque) << std::hex << words[0];
        EXPECT_EQ(words[1], c.half) << std::hex << words[1];
        EXPECT_EQ(words[2], c.transparent) << std::hex << words[2];
        EXPECT_EQ(image->GetDisplayAlphaData(&c.display), words); // built once
    }
}

TEST_F(MemoryImageTest, ReleasedBitsComeBackFromTheDisplayFormat)
{
    struct Case {
        const char* name;
        FakeDisplay display;
        std::vector<uint32_t> rebuilt;
    };
    // Each channel keeps the display's bit count; premultiplication undone.
    const Case cases[] = {
        {"32-bit", FakeDisplay::Rgb888(), {0xFF123456, 0x80FE7F3F, 0x00000000}},
        {"5-6-5", FakeDisplay::Rgb565(), {0xFF103450, 0x80F87C38, 0x00000000}},
        {"5-5-5", FakeDisplay::Rgb555(), {0xFF103050, 0x80F87838, 0x00000000}},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        // Set before Make so the release below uses this display's format.
        mRegistry.mDisplay = &c.display;
        auto image = Make(3, 1, {0xFF123456, 0x80FF8040, 0x00FFFFFF});
        // In 2-D with no textures, ReleaseBits drops the pixels but keeps the display table, and
        // GetPixels rebuilds from it. In 5-6-5, red 0x12 kept as 2 in five bits returns as 0x10,
        // while green 0x34 fits six bits and returns exact; the half pixel's 0xFF, premultiplied
        // by 0x80, returns one short at 0xFE.
        image->ReleaseBits();
        EXPECT_TRUE(image->mReleaseBitsWish);
        EXPECT_EQ(image->mPixels, nullptr);
        ASSERT_NE(image->mDisplayFormatData, nullptr);
        EXPECT_EQ(Pixels(*image), c.rebuilt);
        EXPECT_NE(image->mDisplayFormatData, nullptr); // stays
    }
}

TEST_F(MemoryImageTest, ReleaseBitsKeepsPixelsWhenNothingElseHoldsThePicture)
{
    auto in3D = Make(2, 1, {0xFF000001, 0xFF000002});
    // In 3-D with no texture grid nothing else holds the picture, so the pixels stay and only the
    // wish is recorded.
    mRegistry.m3D = true;
    in3D->ReleaseBits(); // no textures yet
    EXPECT_NE(in3D->mPixels, nullptr);
    EXPECT_TRUE(in3D->mReleaseBitsWish);

    mRegistry.m3D = false;
    // Without a display there is no display form to rebuild from, so the pixels stay.
    mRegistry.mDisplay = nullptr;
    auto noDisplay = Make(2, 1, {0xFF000001, 0xFF000002});
    noDisplay->ReleaseBits();
    EXPECT_EQ(Pixels(*noDisplay), (std::vector<uint32_t>{0xFF000001, 0xFF000002}));
}

TEST_F(MemoryImageTest, MarkBitsChangedDropsEveryDerivedForm)
{
    auto image = Make(3, 1, {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF});
    const int counter = image->mChangeCounter;
    image->GetDisplayAlphaData(&mDisplay);
    EXPECT_EQ(Bytes(image->GetRunLengthAlphaData(), 3), (std::vector<uint8_t>{3, 2, 1}));
    // Additive runs split on whether a pixel adds anything: black adds nothing and forms a run of
    // 1, the two whites count down 2,1.
    EXPECT_EQ(Bytes(image->GetRunLengthAdditiveData(&mDisplay), 3), (std::vector<uint8_t>{1, 2, 1}));

    // Direct writes through GetPixels need MarkBitsChanged after them so the forms checked below
    // are rebuilt from the new pixels.
    image->GetPixels()[0] = 0x00000000;
    image->GetPixels()[2] = 0x00000000;
    image->MarkBitsChanged();
    EXPECT_EQ(image->mChangeCounter, counter + 1);
    EXPECT_EQ(image->mDisplayFormatData, nullptr);
    EXPECT_EQ(image->mRunLengthAlphaData, nullptr);
    EXPECT_EQ(image->mRunLengthAdditiveData, nullptr);
    // Rebuilt lazily: the now clear first pixel packs to a zero word, each pixel becomes its own
    // run and the rescan sets transparency.
    EXPECT_EQ(image->GetDisplayAlphaData(&mDisplay)[0], 0u);
    EXPECT_EQ(Bytes(image->GetRunLengthAlphaData(), 3), (std::vector<uint8_t>{1, 1, 1}));
    EXPECT_TRUE(image->mHasTransparency);
    EXPECT_EQ(Bytes(image->GetRunLengthAdditiveData(&mDisplay), 3), (std::vector<uint8_t>{1, 1, 1}));
}

// The drawing forms of an image go one period after it was last drawn
// from, not while it is drawn, never from one not drawn yet, and come back
// the same at its next draw.
TEST_F(MemoryImageTest, IdleImagesGiveBackTheirDrawingFormsAPeriodLater)
{
    auto drawn = Make(3, 1, {0xFF000000, 0x80FFFFFF, 0x00000000});
    auto kept = Make(1, 1, {0xFF102030});
    auto fresh = Make(1, 1, {0xFF405060});
    const std::vector<MemoryImage*> images = {drawn.get(), kept.get(), fresh.get()};
    // Both calls return the same cached table, so the pair bounds its three words.
    const std::vector<uint32_t> words(drawn->GetDisplayAlphaData(&mDisplay), drawn->GetDisplayAlphaData(&mDisplay) + 3);
    const std::vector<uint8_t> runs = Bytes(drawn->GetRunLengthAlphaData(), 3);
    kept->GetDisplayAlphaData(&mDisplay);

    MemoryImage::DropIdleForms(images); // the period in which both were drawn ends
    EXPECT_NE(drawn->mDisplayFormatData, nullptr);
    kept->GetDisplayAlphaData(&mDisplay); // drawn again in the new period
    // At this second period end drawn has gone unused since the last one and loses its display
    // table and runs, while kept, drawn again, keeps its table; the pixels stay, so the forms
    // rebuild identically.
    MemoryImage::DropIdleForms(images);
    EXPECT_EQ(drawn->mDisplayFormatData, nullptr);
    EXPECT_EQ(drawn->mRunLengthAlphaData, nullptr);
    EXPECT_NE(kept->mDisplayFormatData, nullptr);
    EXPECT_EQ(Pixels(*drawn), (std::vector<uint32_t>{0xFF000000, 0x80FFFFFF, 0x00000000}));
    EXPECT_EQ(std::vector<uint32_t>(drawn->GetDisplayAlphaData(&mDisplay), drawn->GetDisplayAlphaData(&mDisplay) + 3),
              words);
    EXPECT_EQ(Bytes(drawn->GetRunLengthAlphaData(), 3), runs);
    EXPECT_EQ(fresh->mFormsUsedInPeriod, 0u) << "never drawn: not touched";
}

// Each row's first lit display word and the column after its last, made
// and dropped with the additive runs, the same through the palette form,
// carried by a copy and handed to the additive blit.
TEST_F(MemoryImageTest, AdditiveRowSpansBoundEachRowsLitWords)
{
    const uint32_t red = 0xFFFF0000, black = 0xFF000000, clear = 0x00FFFFFF, faint = 0x01101010;
    auto image = Make(5, 3, {black, red, clear, red, faint, //
                             clear, black, faint, black, clear, //
                             red, black, black, black, red});
    // Two ints per row: the first word that adds anything and one past the last. Row 0 has red at
    // 1 and 3; faint at 4 has alpha 1, so 0x10*1>>8 adds nothing, leaving 1 to 4. Row 1 adds
    // nothing anywhere, giving 0, 0. Row 2 adds at both ends, 0 to 5.
    const std::vector<int32_t> spans = {1, 4, 0, 0, 0, 5};
    image->GetRunLengthAdditiveData(&mDisplay);
    EXPECT_EQ(std::vector<int32_t>(image->mAdditiveRowSpans.get(), image->mAdditiveRowSpans.get() + 6), spans);
    // DisplayForms passes the spans only when asked for additive forms; a false third argument
    // withholds them too.
    EXPECT_EQ(image->DisplayForms(&mDisplay, true).rowSpans, image->mAdditiveRowSpans.get());
    EXPECT_EQ(image->DisplayForms(&mDisplay, false).rowSpans, nullptr);
    EXPECT_EQ(image->DisplayForms(&mDisplay, true, false).rowSpans, nullptr);

    MemoryImage copy(*image);
    EXPECT_EQ(std::vector<int32_t>(copy.mAdditiveRowSpans.get(), copy.mAdditiveRowSpans.get() + 6), spans);

    // Through the palette form the spans rebuild to the same values once FreeDisplayData has
    // dropped them.
    ASSERT_TRUE(image->ConvertToPalette());
    image->FreeDisplayData();
    EXPECT_EQ(image->mAdditiveRowSpans, nullptr);
    image->GetRunLengthAdditiveData(&mDisplay);
    EXPECT_EQ(std::vector<int32_t>(image->mAdditiveRowSpans.get(), image->mAdditiveRowSpans.get() + 6), spans);

    // MarkBitsChanged and FreeDerivedData both drop the spans with the additive runs.
    image->MarkBitsChanged();
    EXPECT_EQ(image->mAdditiveRowSpans, nullptr);
    image->GetRunLengthAdditiveData(&mDisplay);
    image->FreeDerivedData();
    EXPECT_EQ(image->mAdditiveRowSpans, nullptr);
}

TEST_F(MemoryImageTest, FreeDisplayDataKeepsRunLengthAlpha)
{
    auto image = Make(2, 1, {0xFF000000, 0xFFFFFFFF});
    image->GetRunLengthAdditiveData(&mDisplay);
    image->GetRunLengthAlphaData();
    // Only display-dependent forms go; run-length alpha depends on the pixels alone and stays
    // until FreeDerivedDataAndTextures, which also releases the textures once.
    image->FreeDisplayData();
    EXPECT_EQ(image->mDisplayFormatData, nullptr);
    EXPECT_EQ(image->mRunLengthAdditiveData, nullptr);
    EXPECT_NE(image->mRunLengthAlphaData, nullptr);
    image->FreeDerivedDataAndTextures();
    EXPECT_EQ(image->mRunLengthAlphaData, nullptr);
    EXPECT_EQ(mRegistry.mTextureReleases, 1);
}

TEST_F(MemoryImageTest, PaletteConversionRoundTripsAndFailsOnColour257)
{
    std::vector<uint32_t> colors;
    // i*0x010203 stays below 0x1000000 for every i up to 255, so the 256 colours are distinct and
    // fill 16x16 exactly.
    for (uint32_t i = 0; i < 256; ++i)
        colors.push_back(0xFF000000 | (i * 0x010203));
    auto image = Make(16, 16, colors);
    // Conversion drops the 32-bit pixels; reading back through GetPixels restores them and drops
    // the palette and indices.
    ASSERT_TRUE(image->ConvertToPalette());
    EXPECT_EQ(image->mPixels, nullptr);
    EXPECT_EQ(image->mPaletteColorCount, 256);
    EXPECT_TRUE(image->mPalettisedWish);
    EXPECT_EQ(image->mPalette[0], colors[0]); // order of first appearance
    EXPECT_EQ(Pixels(*image), colors);
    EXPECT_EQ(image->mPalette, nullptr);
    EXPECT_EQ(image->mPaletteIndices, nullptr);

    colors.push_back(0xFFABCDEF);
    colors.resize(17 * 16, 0xFF000000);
    // One colour past 256 makes conversion fail: the wish clears, no palette remains and the
    // pixels are untouched.
    auto tooMany = Make(17, 16, colors);
    tooMany->mPalettisedWish = true;
    EXPECT_FALSE(tooMany->ConvertToPalette());
    EXPECT_FALSE(tooMany->mPalettisedWish);
    EXPECT_EQ(tooMany->mPalette, nullptr);
    EXPECT_EQ(Pixels(*tooMany), colors);

    int count = -1;
    // Empty input succeeds and reports a count of 0.
    EXPECT_TRUE(Jorl::BuildPaletteIndices(nullptr, 0, 0, nullptr, nullptr, &count));
    EXPECT_EQ(count, 0);
}

// Runs of one colour, colours met again after others and a new colour
// sorted before every known one: each pixel keeps its own colour, the
// palette in order of first appearance.
TEST_F(MemoryImageTest, PaletteOfRunsAndReturningColours)
{
    // a and d both have alpha 0 but differ in colour; the palette keeps them apart by their full
    // 32-bit value and does not merge clear pixels.
    const uint32_t a = 0x00FFFFFF, b = 0x80FFFFFF, c = 0xFF102030, d = 0x00000001;
    const std::vector<uint32_t> colors = {a, a, a, b, b, a, c, c, b, d, d, a, a, c, d, b};
    auto image = Make(8, 2, colors);
    ASSERT_TRUE(image->ConvertToPalette());
    EXPECT_EQ(image->mPaletteColorCount, 4);
    EXPECT_EQ(std::vector<uint32_t>(image->mPalette.get(), image->mPalette.get() + 4),
              (std::vector<uint32_t>{a, b, c, d}));
    EXPECT_EQ(Pixels(*image), colors);
}

TEST_F(MemoryImageTest, PaletteFormFeedsDerivedFormsAndScansOnlyUsedEntries)
{
    const uint32_t red = 0xFFFF0000, black = 0xFF000000;
    auto image = Make(4, 1, {red, black, black, red});
    image->GetRunLengthAlphaData();
    ASSERT_TRUE(image->ConvertToPalette());
    EXPECT_NE(image->mRunLengthAlphaData, nullptr); // still valid

    // Unused palette entries would read as transparent black.
    image->MarkBitsChanged();
    image->ScanAlphaFlags();
    EXPECT_FALSE(image->mHasTransparency);
    EXPECT_FALSE(image->mHasAlpha);

    const uint32_t* table = image->GetDisplayAlphaData(&mDisplay);
    // The table follows palette entries, red first, as the text test's lookup through
    // mPaletteIndices shows; opaque red packs to 0xF800 with alpha 0xFF kept.
    EXPECT_EQ(table[0], 0xFF00F800u);
    EXPECT_EQ(table[1], 0xFF000000u);
    EXPECT_EQ(Bytes(image->GetRunLengthAdditiveData(&mDisplay), 4), (std::vector<uint8_t>{1, 2, 1, 1}));
    EXPECT_EQ(Bytes(image->GetRunLengthAlphaData(), 4), (std::vector<uint8_t>{4, 3, 2, 1}));

    // Released in 3-D once textures hold the picture: no palette table may
    // outlive its palette.
    mRegistry.m3D = true;
    // A non-null texture grid makes ReleaseBits count the picture as held by textures, so in 3-D
    // it drops the palette and the display table indexed by it.
    image->mTextureGrid = reinterpret_cast<Jorl::TexturePieceGrid*>(&mRegistry); // never dereferenced here
    image->ReleaseBits();
    EXPECT_EQ(image->mPalette, nullptr);
    EXPECT_EQ(image->mDisplayFormatData, nullptr);
    image->mTextureGrid = nullptr;
}

TEST_F(MemoryImageTest, ReapplyCompactionRestoresWishes)
{
    auto image = Make(2, 1, {0xFF000001, 0xFF000002});
    ASSERT_TRUE(image->ConvertToPalette());
    const uint32_t fresh[2] = {0xFF000003, 0xFF000003};
    // Fresh pixels drop the palette form, but the palettised wish survives, so ReapplyCompaction
    // converts again, to one colour.
    image->AssignPixels(fresh, 2, 1, true);
    EXPECT_EQ(image->mPalette, nullptr);
    image->ReapplyCompaction();
    EXPECT_NE(image->mPalette, nullptr);
    EXPECT_EQ(image->mPaletteColorCount, 1);

    image->ReleaseBits();
    // Assigning after ReleaseBits keeps the release wish as well; reapplying both palettises and
    // releases the pixels.
    image->AssignPixels(fresh, 2, 1, false);
    image->ReapplyCompaction();
    EXPECT_EQ(image->mPixels, nullptr); // palette form again, pixels released
    EXPECT_EQ(Pixels(*image), (std::vector<uint32_t>{0xFF000003, 0xFF000003}));
}

TEST_F(MemoryImageTest, CreateEmptyDropsAnOldPaletteForm)
{
    std::vector<uint32_t> pixels(4, 0xFF00FF00);
    auto image = Make(2, 2, pixels);
    ASSERT_TRUE(image->ConvertToPalette());
    image->CreateEmpty(5, 5); // larger than the old index array
    EXPECT_EQ(image->mPalette, nullptr);
    // The larger picture reads back as 25 zeros, none taken from the old indices.
    EXPECT_EQ(Pixels(*image), std::vector<uint32_t>(25, 0));
}

TEST_F(MemoryImageTest, AssignPixelsCopiesResizesAndIgnoresItsOwnArray)
{
    MemoryImage image(&mRegistry);
    const uint32_t first[6] = {1, 2, 3, 4, 5, 6};
    image.AssignPixels(first, 3, 2, false);
    const int counter = image.mChangeCounter;
    // Passing the image's own array does nothing: no change is counted.
    image.AssignPixels(image.GetPixels(), 3, 2, true);
    EXPECT_EQ(image.mChangeCounter, counter);
    const uint32_t second[2] = {7, 8};
    // A new size reallocates, and the guard moves to index 2, right after the two words.
    image.AssignPixels(second, 1, 2, false);
    EXPECT_EQ(image.GetWidth(), 1);
    EXPECT_EQ(image.GetPixels()[2], MemoryImage::kGuardWord);
    EXPECT_EQ(Pixels(image), (std::vector<uint32_t>{7, 8}));
    // ClearBits zeroes the pixels and keeps the size.
    image.ClearBits();
    EXPECT_EQ(Pixels(image), (std::vector<uint32_t>{0, 0}));
}

TEST_F(MemoryImageTest, CopyIsDeepAndCopiesAReleasedPictureAsPixels)
{
    auto image = Make(2, 1, {0xFF102030, 0x00000000});
    // Texture flags, the dynamic flag and run-length alpha must all carry into the copy.
    image->mTextureFlags = MemoryImage::TEXTURE_A4R4G4B4;
    image->SetDynamic(true);
    image->GetRunLengthAlphaData();
    MemoryImage copy(*image);
    EXPECT_EQ(copy.mTextureFlags, MemoryImage::TEXTURE_A4R4G4B4);
    EXPECT_TRUE(copy.mDynamic);
    EXPECT_NE(copy.mPixels.get(), image->mPixels.get());
    EXPECT_EQ(copy.GetPixels()[2], MemoryImage::kGuardWord);
    EXPECT_EQ(Bytes(copy.mRunLengthAlphaData.get(), 2), (std::vector<uint8_t>{1, 1}));
    copy.GetPixels()[0] = 0;
    EXPECT_EQ(image->GetPixels()[0], 0xFF102030u);

    FakeDisplay display32 = FakeDisplay::Rgb888();
    mRegistry.mDisplay = &display32;
    // A 32-bit display keeps every bit, so the released pixels rebuild exactly for the copy.
    image->ReleaseBits();
    MemoryImage fromReleased(*image);
    EXPECT_EQ(image->mPixels, nullptr); // the source stays released
    EXPECT_EQ(Pixels(fromReleased), (std::vector<uint32_t>{0xFF102030, 0x00000000}));

    auto palettised = Make(2, 1, {0xFF0000FF, 0xFF00FF00});
    ASSERT_TRUE(palettised->ConvertToPalette());
    palettised->GetDisplayAlphaData(&display32);
    // A palettised source copies in palette form, its display table included, with no 32-bit
    // pixels.
    MemoryImage paletteCopy(*palettised);
    EXPECT_EQ(paletteCopy.mPixels, nullptr);
    EXPECT_EQ(paletteCopy.mDisplayFormatData[1], 0xFF00FF00u);
    EXPECT_EQ(Pixels(paletteCopy), (std::vector<uint32_t>{0xFF0000FF, 0xFF00FF00}));
}

// An untinted additive blit keeps the source weighted by its alpha between
// blits: after every way the source's pixels change, the next blit adds
// what the pixels are then, at every SIMD level; so does a dynamic
// picture (which keeps no form) and a picture added onto itself.
TEST_F(MemoryImageTest, AdditiveBlitsFollowEveryChangeOfTheSource)
{
    constexpr int W = 37, H = 9;
    // A fixed seed makes the pictures the same on every run.
    std::mt19937 random(4063);
    auto picture = [&](bool opaque) {
        std::vector<uint32_t> out(size_t(W) * H);
        for (uint32_t& p : out)
            p = uint32_t(random()) | (opaque ? 0xFF000000u : 0);
        return out;
    };
    // Each channel plus the pixel's times its alpha over 256, at most 255;
    // the ground's alpha stays.
    auto add = [](uint32_t D, uint32_t P) {
        uint32_t sum = D & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8)
            sum |= std::min<uint32_t>(((D >> shift) & 0xFF) + (((P >> shift) & 0xFF) * (P >> 24) >> 8), 255) << shift;
        return sum;
    };
    // The whole source added at (dx, dy), pixel by pixel in rows from the
    // top, each read as the ones before left it.
    auto added = [&](std::vector<uint32_t> out, const std::vector<uint32_t>* source, int dx, int dy) {
        // The loops stop where the shifted source leaves the target, matching how a blit at (dx,
        // dy) is clipped.
        for (int y = 0; y + dy < H; ++y)
            for (int x = 0; x + dx < W; ++x) {
                // With no separate source, reads come from out itself, so a pixel already added to
                // is read with its new value, as in a blit onto itself.
                const uint32_t P = (source ? *source : out)[size_t(y) * W + size_t(x)];
                uint32_t& D = out[size_t(y + dy) * W + size_t(x + dx)];
                D = add(D, P);
            }
        return out;
    };
    FakeDisplay display32 = FakeDisplay::Rgb888();
    mRegistry.mDisplay = &display32;
    // Each change of the source, then what its pixels are.
    struct Change {
        const char* name;
        std::function<void(MemoryImage&)> apply;
    };
    const Change changes[] = {
        {"written and marked",
         [&](MemoryImage& s) {
             s.GetPixels()[3] = 0x80FFFFFFu;
             s.GetPixels()[W + 5] = 0xFF000000u;
             s.MarkBitsChanged();
         }},
        {"filled", [&](MemoryImage& s) { s.FillRect(Rect(2, 1, 20, 4), Color(200, 10, 90, 100), 0); }},
        {"assigned", [&](MemoryImage& s) { s.AssignPixels(picture(false).data(), W, H, true); }},
        {"blitted onto",
         [&](MemoryImage& s) {
             auto other = Make(W, H, picture(false));
             // A normal blit with a white tint changes the source by another path than FillRect.
             s.BlitImage(other.get(), 3, 2, Rect(0, 0, W, H), Jorl::WhiteColor, 0);
         }},
        {"released and made again from the display form", [&](MemoryImage& s) { s.ReleaseBits(); }},
        {"palettised and back",
         [&](MemoryImage& s) {
             std::vector<uint32_t> few = picture(false);
             for (uint32_t& p : few)
                 p = few[p % 200];
             s.AssignPixels(few.data(), W, H, true);
             ASSERT_TRUE(s.ConvertToPalette());
         }},
        {"cleared", [&](MemoryImage& s) { s.ClearRect(Rect(0, 0, W, 3)); }},
    };
    for (int level : {0, 1, 2}) {
        Jorl::Draw::SetSimdLevel(level);
        for (bool dynamic : {false, true}) {
            auto source = Make(W, H, picture(false));
            source->SetDynamic(dynamic);
            auto check = [&](const char* after) {
                SCOPED_TRACE(::testing::Message() << after << ", level " << level << (dynamic ? ", dynamic" : ""));
                // Twice: the second blit reads what the first one kept.
                for (int time = 0; time < 2; ++time) {
                    // The ground is opaque or not at random, since the additive result keeps the
                    // ground's alpha.
                    const std::vector<uint32_t> ground = picture(random() % 2 == 0);
                    auto target = Make(W, H, ground);
                    target->BlitImage(source.get(), 1, 2, Rect(0, 0, W, H), Jorl::WhiteColor, Jorl::DRAWMODE_ADDITIVE);
                    const std::vector<uint32_t> now = Pixels(*source);
                    // ASSERT stops at the first change that breaks the blit, and the trace names
                    // it.
                    ASSERT_EQ(Pixels(*target), added(ground, &now, 1, 2));
                }
            };
            check("made");
            for (const Change& change : changes) {
                change.apply(*source);
                check(change.name);
            }
            // Onto itself, a row down and a column right: each row adds the
            // one above as the blit before left it.
            source->AssignPixels(picture(false).data(), W, H, true);
            check("before drawn onto itself");
            const std::vector<uint32_t> expected = added(Pixels(*source), nullptr, 1, 1);
            // The source rectangle is one short each way so the copy, shifted by one, stays
            // inside.
            source->BlitImage(source.get(), 1, 1, Rect(0, 0, W - 1, H - 1), Jorl::WhiteColor, Jorl::DRAWMODE_ADDITIVE);
            ASSERT_EQ(Pixels(*source), expected) << "onto itself, level " << level;
            check("drawn onto itself");
        }
    }
    // Leaves level 2 set for the tests that run later.
    Jorl::Draw::SetSimdLevel(2);
}

// A line's glyphs from a palettised sheet (a font's picture as the game
// keeps it) read its words looked up once and kept: the parts draw what
// single blits from the same picture held straight draw, after every
// change of the sheet; and the looked-up display words follow the display
// the sheet is drawn for.
TEST_F(MemoryImageTest, TextPartsFromAPalettisedSheetFollowEveryChange)
{
    constexpr int W = 41, H = 12;
    std::mt19937 random(7471);
    // At most 200 colours, clear, opaque and partial among them.
    auto sheet = [&](size_t count) {
        // Each colour is clear a third of the time, otherwise opaque or of random alpha half and
        // half; 200 colours keep the sheet palettisable.
        std::vector<uint32_t> colours(200);
        for (uint32_t& c : colours)
            c = (random() % 3 == 0 ? 0u : random() % 2 ? 0xFF000000u : uint32_t(random()) & 0xFF000000u) |
                (uint32_t(random()) & 0xFFFFFF);
        std::vector<uint32_t> out(count);
        for (uint32_t& p : out)
            p = colours[random() % colours.size()];
        return out;
    };
    // Each place gives the target x and y and the rectangle taken from the sheet.
    const Jorl::Draw::BlitPlace parts[] = {{1, 2, Rect(0, 0, 9, 12), false},
                                           {9, 1, Rect(9, 3, 14, 8), false},
                                           {20, 4, Rect(25, 0, 16, 12), false}};
    const Rect clip(0, 0, 40, 14);
    const Color colours[] = {Jorl::WhiteColor, Color(0, 0, 0, 255), Color(40, 160, 220, 200)};
    auto check = [&](MemoryImage& source, const char* after) {
        SCOPED_TRACE(after);
        ASSERT_NE(source.mPalette, nullptr);
        // Copying the sheet gives straight 32-bit pixels without touching the source's palette
        // form.
        const std::vector<uint32_t> straight = [&] {
            MemoryImage copy(source);
            return Pixels(copy);
        }();
        auto plain = Make(W, H, straight);
        for (const Color& colour : colours)
            for (bool opaqueGround : {true, false}) {
                std::vector<uint32_t> ground = sheet(size_t(40) * 14);
                for (uint32_t& p : ground)
                    p |= opaqueGround ? 0xFF000000u : 0;
                auto target = Make(40, 14, ground);
                auto expected = Make(40, 14, ground);
                // One call draws all three parts from the palette form; the expected image draws
                // each part with its own BlitImage from plain, the same pixels held as 32-bit
                // words, for every tint and ground.
                ASSERT_TRUE(target->BlitImageParts(&source, parts, 3, clip, colour));
                for (const auto& part : parts)
                    expected->BlitImage(plain.get(), part.x, part.y, part.source, colour, Jorl::DRAWMODE_NORMAL);
                ASSERT_EQ(Pixels(*target), Pixels(*expected)) << "colour " << colour.ToInt();
            }
        EXPECT_NE(source.mPalette, nullptr) << "the sheet keeps its palette form";
        // The display words looked up follow the display drawn for.
        for (FakeDisplay* display : {&mDisplay, &mDisplay888}) {
            // Dropped first so the forms are made afresh for this display.
            source.FreeDisplayData();
            // The straight forms give one display word per pixel, looked up through the palette,
            // so no index array is handed on.
            const Jorl::Draw::BlitSource forms = source.StraightForms(source.DisplayForms(display, false));
            ASSERT_EQ(forms.indices, nullptr);
            const uint32_t* table = source.GetDisplayAlphaData(display);
            for (size_t i = 0; i < source.GetPixelCount(); ++i)
                ASSERT_EQ(forms.display[i], table[source.mPaletteIndices[i]]) << i;
        }
    };
    for (int level : {0, 1, 2}) {
        Jorl::Draw::SetSimdLevel(level);
        auto source = Make(W, H, sheet(size_t(W) * H));
        ASSERT_TRUE(source->ConvertToPalette());
        check(*source, "made");
        check(*source, "drawn again");
        source->AssignPixels(sheet(size_t(W) * H).data(), W, H, true);
        ASSERT_TRUE(source->ConvertToPalette());
        check(*source, "another sheet");
        source->FillRect(Rect(3, 2, 20, 5), Color(250, 20, 20, 255), 0);
        // The fill turns the sheet back into pixels, so it is palettised again before check, which
        // needs a palette form.
        ASSERT_TRUE(source->ConvertToPalette());
        check(*source, "filled and palettised again");
    }
    Jorl::Draw::SetSimdLevel(2);
}
