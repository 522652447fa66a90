// Image fonts: layer choice, metrics, widths with kerning and spacing, the
// rectangles and advance a draw reports, the pool limit, copies and tags.
// What the pieces look like on a destination is in ImageFontDrawTest.
#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/font/FontData.h"
#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/util/Format.h"
#include "tests/engine/font/FontFixtures.h"
#include "tests/engine/pak/TestFiles.h"

namespace {

using Jorl::ImageFont;
using Jorl::Rect;

// Two layers over one glyph image: a face and a shadow one pixel down and
// right, drawn under it. The shadow's A is wider; V kerns after A.
const wchar_t* const kTinyFont = LR"(SetDefaultPointSize 12;
CreateLayer Face; LayerSetImage Face 'g.png';
LayerSetImageMap Face ('A' 'B' 'V') ((0 0 6 10) (6 0 7 10) (13 0 8 10));
LayerSetCharWidths Face ('A' 'B' 'V') (6 7 8);
LayerSetKerningPairs Face ('AV' 'VA') (-2 -1);
LayerSetAscent Face 8; LayerSetHeight Face 11; LayerSetSpacing Face 1;
LayerSetAscentPadding Face 2; LayerSetLineSpacingOffset Face 1;
CreateLayerFrom Shadow Face;
LayerSetOffset Shadow (1 1); LayerSetBaseOrder Shadow -1; LayerSetColorMult Shadow (0 0 0 0.5);
LayerSetCharWidths Shadow ('A') (9); LayerSetAscent Shadow 9; LayerSetAscentPadding Shadow 1;
LayerSetLineSpacingOffset Shadow -3;
)";

class ImageFontTest : public ::testing::Test {
protected:
    JorlTest::TempFolder mDir;
    FontTest::TestHost mHost;

    void SetUp() override { mHost.AddImage(mDir / "fonts/g.png", FontTest::TestHost::MakeImage(40, 20)); }

    std::unique_ptr<ImageFont> Make(const std::wstring& text, const std::string& name = "fonts/font.txt")
    {
        const std::string path = mDir / name;
        JorlTest::WriteFile(path, FontTest::Utf16(text));
        return std::make_unique<ImageFont>(&mHost, path);
    }

    // The rectangles and advance of a draw into a context with no image.
    static std::vector<Rect> Layout(ImageFont& font, const std::wstring& text, int x, int y, int* width = nullptr)
    {
        Jorl::Graphics g;
        std::vector<Rect> rects{Rect(1, 2, 3, 4)};
        int advance = -1;
        font.DrawStringLayered(&g, x, y, text, Jorl::Color(255, 255, 255, 255), Rect(), &rects, &advance);
        if (width)
            *width = advance;
        return rects;
    }
};

TEST_F(ImageFontTest, TwoLayersMeasureAndPlaceTheirGlyphs)
{
    auto font = Make(kTinyFont);
    ASSERT_TRUE(mHost.mErrors.empty());
    EXPECT_EQ(font->GetPointSize(), 12);
    EXPECT_EQ(font->GetDefaultPointSize(), 12);
    EXPECT_EQ(font->GetAscent(), 9) << "the largest ascent";
    EXPECT_EQ(font->GetHeight(), 11);
    EXPECT_EQ(font->GetAscentPadding(), 1) << "the smallest padding";
    EXPECT_EQ(font->GetLineSpacingOffset(), 1) << "the largest offset";
    EXPECT_EQ(font->GetLineSpacing(), 12);

    // A character is as wide as its widest layer; spacing and kerning come
    // only between characters.
    EXPECT_EQ(font->CharWidth(L'A'), 9);
    EXPECT_EQ(font->CharWidth(L'B'), 7);
    EXPECT_EQ(font->StringWidth(L"A"), 9);
    EXPECT_EQ(font->CharWidthKern(L'V', L'A'), 7) << "8 - 2 + 1";
    EXPECT_EQ(font->CharWidthKern(L'B', L'A'), 8) << "7 + 1";
    EXPECT_EQ(font->StringWidth(L"AV"), 16);
    EXPECT_EQ(font->StringWidth(L"AVB"), 16 + 7 + 1);
    EXPECT_EQ(font->StringWidth(L""), 0);
    EXPECT_EQ(font->CharWidth(L'Z'), 0) << "undefined characters have no width";

    // One rectangle per character and layer, character by character;
    // undefined characters still give (empty) ones.
    int width = 0;
    const std::vector<Rect> rects = Layout(*font, L"AVZ", 10, 20, &width);
    const std::vector<Rect> expected = {
        Rect(10, 12, 6, 10), Rect(11, 12, 6, 10), // A: face at the pen, shadow (1, 1) further
        Rect(18, 12, 8, 10), Rect(19, 12, 8, 10), // V: the pen moved by the shadow's 9 - 2 + 1
        Rect(27, 12, 0, 0),  Rect(28, 12, 0, 0),  // Z: nothing in either layer
    };
    EXPECT_EQ(rects, expected);
    EXPECT_EQ(width, 17) << "V adds its spacing before Z, Z adds nothing";
    EXPECT_EQ(font->StringWidth(L"AVZ"), 17);
}

// Codes below 256 are looked up in a table, the others in the layer's map:
// both measure, kern and place alike, and a code a multiple of 256 apart
// from a defined one is not taken for it.
TEST_F(ImageFontTest, CodesBeyondLatinOneMeasureAndPlaceAsTheOthers)
{
    auto font = Make(LR"(SetDefaultPointSize 12;
CreateLayer Face; LayerSetImage Face 'g.png';
LayerSetImageMap Face ('A' 'Ł' 'Ω') ((0 0 6 10) (6 0 7 10) (13 0 8 10));
LayerSetCharWidths Face ('A' 'Ł' 'Ω') (6 7 8);
LayerSetKerningPairs Face ('ŁΩ' 'ΩA') (-2 -1);
LayerSetAscent Face 8; LayerSetHeight Face 11;
)");
    ASSERT_TRUE(mHost.mErrors.empty());
    EXPECT_EQ(font->CharWidth(L'A'), 6);
    EXPECT_EQ(font->CharWidth(L'\u0141'), 7);
    EXPECT_EQ(font->CharWidth(L'\u03A9'), 8);
    EXPECT_EQ(font->CharWidth(wchar_t(L'A' + 512)), 0);
    EXPECT_EQ(font->CharWidthKern(L'\u03A9', L'\u0141'), 6) << "8 - 2";
    EXPECT_EQ(font->CharWidthKern(L'A', L'\u03A9'), 5) << "6 - 1";
    EXPECT_EQ(font->StringWidth(L"\u0141\u03A9A"), 7 + 6 + 5);
    // Each pen step is the width and the kerning with the next code.
    const std::vector<Rect> expected = {Rect(0, 2, 7, 10), Rect(5, 2, 8, 10), Rect(12, 2, 6, 10)};
    EXPECT_EQ(Layout(*font, L"\u0141\u03A9A", 0, 10), expected);
}

TEST_F(ImageFontTest, PointSizesScaleLayersAndChooseThem)
{
    auto font = Make(std::wstring(kTinyFont) +
                     L"LayerSetPointSize Face 24; LayerPointRange Shadow 10 14;"
                     L"CreateLayer Big; LayerPointRange Big 20 -1; LayerSetAscent Big 30;");
    ImageFont& f = *font;

    // At 12 the face (made for 24) is halved, truncated toward zero.
    ASSERT_EQ(f.mActiveLayers.size(), 2u);
    const Jorl::ActiveFontLayer& face = f.mActiveLayers.front();
    EXPECT_TRUE(face.mOwnsImage);
    ASSERT_NE(face.mImage, nullptr);
    EXPECT_NE(face.mImage, face.mLayer->mImage.GetImage());
    EXPECT_EQ(face.mImage->mWidth, 3 + 3 + 4) << "the glyphs side by side, halved";
    EXPECT_EQ(face.mImage->mHeight, 5);
    EXPECT_EQ(face.mSourceRects.at(L'B'), Rect(3, 0, 3, 5));
    EXPECT_EQ(face.mSourceRects.at(L'V'), Rect(6, 0, 4, 5));
    const Jorl::MemoryImage* copy = face.mImage;
    f.StringWidth(L"AB");
    EXPECT_EQ(f.mActiveLayers.front().mImage, copy) << "rendered once, not per measure";
    EXPECT_EQ(f.GetAscent(), 9) << "the face's 8 halves to 4, the shadow keeps 9";
    EXPECT_EQ(f.GetHeight(), 11);
    EXPECT_EQ(f.CharWidthKern(L'V', L'A'), 7) << "the shadow's 8 - 2 + 1 beats the face's 4 + trunc(-1 / 2)";

    struct Case {
        int mPointSize;
        std::vector<std::string> mLayers;
    };
    const Case cases[] = {
        {9, {"Face"}},
        {10, {"Face", "Shadow"}},
        {14, {"Face", "Shadow"}},
        {15, {"Face"}},
        {20, {"Face", "Big"}},
        {4000, {"Face", "Big"}},
        {-1, {"Face"}},
        {-2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mPointSize);
        f.SetPointSize(c.mPointSize);
        f.Prepare();
        std::vector<std::string> chosen;
        for (const Jorl::ActiveFontLayer& active : f.mActiveLayers)
            for (const auto& [name, layer] : f.mFontData->mLayerMap)
                if (layer == active.mLayer)
                    chosen.push_back(name == "FACE" ? "Face" : name == "SHADOW" ? "Shadow" : "Big");
        EXPECT_EQ(chosen, c.mLayers);
    }

    // At the layer's own size nothing is scaled or copied.
    f.SetPointSize(24);
    EXPECT_EQ(f.StringWidth(L"AV"), 6 + 8 - 2 + 1);
    EXPECT_FALSE(f.mActiveLayers.front().mOwnsImage);
    EXPECT_EQ(f.GetAscent(), 30);
}

TEST_F(ImageFontTest, ScaleAppliesToEveryLayer)
{
    auto font = Make(kTinyFont);
    font->SetScale(2.0);
    EXPECT_EQ(font->CharWidth(L'A'), 18);
    EXPECT_EQ(font->GetAscent(), 18);
    EXPECT_EQ(font->GetHeight(), 22);
    int width = 0;
    const std::vector<Rect> rects = Layout(*font, L"AV", 0, 40, &width);
    EXPECT_EQ(rects[0], Rect(0, 24, 12, 20));
    EXPECT_EQ(rects[1], Rect(2, 24, 12, 20)) << "the shadow's offset doubles too";
    EXPECT_EQ(width, 18 - 2 + 16);
    for (const Jorl::ActiveFontLayer& active : font->mActiveLayers)
        EXPECT_TRUE(active.mOwnsImage);

    // Sizes past the picture limit make no copy: the layer draws nothing
    // but the font still measures.
    font->SetScale(1e6);
    EXPECT_EQ(font->CharWidth(L'A'), 9000000);
    EXPECT_EQ(font->mActiveLayers.front().mImage, nullptr);
    font->SetScale(-1.0);
    EXPECT_EQ(font->CharWidth(L'A'), 0) << "widths never go below 0";
}

// The rows a draw can touch about its baseline are those of the pieces of
// every character of every layer, their offsets and the scale included.
TEST_F(ImageFontTest, GlyphRowsSpanEveryPieceADrawPlaces)
{
    auto font = Make(std::wstring(kTinyFont) +
                     L"LayerSetCharOffsets Face ('B') ((0 -3)); LayerSetCharOffsets Shadow ('V') ((0 4));");
    ASSERT_TRUE(mHost.mErrors.empty());
    int top = 0, bottom = 0;
    ASSERT_TRUE(font->GlyphRows(&top, &bottom));
    EXPECT_EQ(top, -11) << "the face's B, raised by 3 over its ascent of 8";
    EXPECT_EQ(bottom, 6) << "the shadow's V, lowered by 4 and 1 below its ascent of 9";
    for (double scale : {1.0, 2.0, 0.5}) {
        SCOPED_TRACE(scale);
        font->SetScale(scale);
        ASSERT_TRUE(font->GlyphRows(&top, &bottom));
        int low = 1 << 20, high = -(1 << 20);
        for (const Rect& r : Layout(*font, L"ABV", 0, 100))
            if (r.mHeight > 0) {
                low = std::min(low, r.mY - 100);
                high = std::max(high, r.mY + r.mHeight - 100);
            }
        EXPECT_EQ(top, low);
        EXPECT_EQ(bottom, high);
    }
    // A font that defines no character draws nothing.
    Jorl::MemoryImage image;
    image.CreateEmpty(4, 4);
    ImageFont bare(&image);
    EXPECT_FALSE(bare.GlyphRows(&top, &bottom));
}

TEST_F(ImageFontTest, Tags)
{
    auto font = Make(std::wstring(kTinyFont) + L"LayerRequireTags Shadow ('shadow'); LayerExcludeTags Face ('Plain');");
    EXPECT_EQ(font->mActiveLayers.size(), 1u);
    EXPECT_TRUE(font->AddTag("shadow"));
    EXPECT_EQ(font->mTags, (std::vector<std::string>{"SHADOW"}));
    EXPECT_FALSE(font->AddTag("ShaDow"));
    EXPECT_TRUE(font->HasTag("shadow"));
    EXPECT_EQ(font->CharWidth(L'A'), 9);
    EXPECT_EQ(font->mActiveLayers.size(), 2u);
    EXPECT_TRUE(font->AddTag("plain"));
    EXPECT_EQ(font->CharWidth(L'B'), 7);
    EXPECT_EQ(font->mActiveLayers.size(), 1u) << "the face is excluded";
    EXPECT_TRUE(font->RemoveTag("SHADOW"));
    EXPECT_FALSE(font->RemoveTag("shadow"));
    EXPECT_FALSE(font->HasTag("shadow"));
    EXPECT_EQ(font->StringWidth(L"A"), 0);
    EXPECT_TRUE(font->mActiveLayers.empty());
    EXPECT_EQ(font->GetAscent(), 0) << "no layer: every metric 0";
    EXPECT_EQ(font->GetHeight(), 0);
}

TEST_F(ImageFontTest, ThePoolLimitsOneDraw)
{
    auto font = Make(kTinyFont);
    int width = 0;
    const std::vector<Rect> rects = Layout(*font, std::wstring(3000, L'B'), 0, 20, &width);
    EXPECT_EQ(rects.size(), size_t(ImageFont::kRenderCommandPoolSize));
    EXPECT_EQ(width, 2048 * 8) << "each B adds 7 + 1; the skipped ones add nothing";

    // The full pool is taken afresh by the next call.
    const std::vector<Rect> again = Layout(*font, L"BB", 0, 20, &width);
    EXPECT_EQ(again.size(), 4u);
    EXPECT_EQ(width, 15);
}

TEST_F(ImageFontTest, RebuildsGiveTheSameResults)
{
    auto font = Make(kTinyFont);
    const std::vector<Rect> before = Layout(*font, L"ABV", 3, 30);
    font->SetPointSize(font->GetPointSize());
    EXPECT_FALSE(font->mActiveLayersValid);
    EXPECT_EQ(Layout(*font, L"ABV", 3, 30), before);
    EXPECT_TRUE(font->mActiveLayersValid);
}

TEST_F(ImageFontTest, CopiesShareTheDescriptorButNotScaledImages)
{
    auto font = Make(kTinyFont);
    font->SetScale(0.5);
    font->Prepare();
    EXPECT_EQ(font->mFontData->mRefCount, 1);
    std::unique_ptr<Jorl::Font> copy(font->Duplicate());
    auto& imageCopy = static_cast<ImageFont&>(*copy);
    EXPECT_EQ(imageCopy.mFontData, font->mFontData);
    EXPECT_EQ(font->mFontData->mRefCount, 2);
    ASSERT_EQ(imageCopy.mActiveLayers.size(), 2u);
    EXPECT_NE(imageCopy.mActiveLayers.front().mImage, font->mActiveLayers.front().mImage);
    EXPECT_EQ(imageCopy.mActiveLayers.front().mImage->mWidth, font->mActiveLayers.front().mImage->mWidth);
    const std::vector<Rect> expected = Layout(*font, L"AVB", 0, 10);
    font.reset();
    EXPECT_EQ(imageCopy.mFontData->mRefCount, 1);
    EXPECT_EQ(Layout(imageCopy, L"AVB", 0, 10), expected);
    EXPECT_EQ(imageCopy.GetAscent(), 4);

    // A copy of a stale font builds its own layers on first use.
    imageCopy.SetScale(1.0);
    ImageFont second(imageCopy);
    EXPECT_TRUE(second.mActiveLayers.empty());
    EXPECT_EQ(second.CharWidth(L'A'), 9);
}

TEST_F(ImageFontTest, FontsWithoutADescriptorOrWithOneImage)
{
    auto missing = Make(L"CreateLayer A; Bogus;", "fonts/bad.txt");
    EXPECT_EQ(mHost.mErrors.size(), 1u);
    EXPECT_TRUE(missing->mActiveLayers.empty());
    EXPECT_EQ(missing->GetHeight(), 0);
    EXPECT_EQ(missing->StringWidth(L"AAA"), 0);
    int width = -1;
    EXPECT_TRUE(Layout(*missing, L"AAA", 5, 5, &width).empty());
    EXPECT_EQ(width, 0);

    Jorl::MemoryImage* picture = FontTest::TestHost::MakeImage(30, 14);
    {
        ImageFont single(picture);
        EXPECT_FALSE(single.mActiveLayersValid);
        EXPECT_EQ(single.GetHeight(), 0) << "metrics come with the first rebuild";
        EXPECT_EQ(single.CharWidth(L'x'), 0);
        EXPECT_EQ(single.GetHeight(), 14);
        EXPECT_EQ(single.GetAscent(), 14);
        ASSERT_EQ(single.mActiveLayers.size(), 1u);
        EXPECT_EQ(single.mActiveLayers.front().mImage, picture);
    }
    EXPECT_EQ(picture->mWidth, 30) << "the font does not own its picture";
    delete picture;
}

TEST_F(ImageFontTest, DefinesReadBackAsText)
{
    auto font = Make(L"Define Name 'Tiny Font'; Define Sizes (8 (10 12)); CreateLayer L");
    EXPECT_EQ(font->GetDefine(L"name"), L"'Tiny Font'");
    EXPECT_EQ(font->GetDefine(L"SIZES"), L"(8, (10, 12))");
    EXPECT_EQ(font->GetDefine(L"missing"), L"");
}

// Draws from two threads never mix their records.
TEST_F(ImageFontTest, DrawsFromTwoThreadsKeepTheirOwnRecords)
{
    auto first = Make(kTinyFont);
    std::unique_ptr<ImageFont> second(static_cast<ImageFont*>(first->Duplicate()));
    second->SetScale(2.0);
    const std::wstring text = L"ABVABVAB";
    const std::vector<Rect> one = Layout(*first, text, 0, 20), two = Layout(*second, text, 5, 50);
    bool same[2] = {true, true};
    std::thread a([&] {
        for (int i = 0; i < 200; ++i)
            same[0] = same[0] && Layout(*first, text, 0, 20) == one;
    });
    std::thread b([&] {
        for (int i = 0; i < 200; ++i)
            same[1] = same[1] && Layout(*second, text, 5, 50) == two;
    });
    a.join();
    b.join();
    EXPECT_TRUE(same[0]);
    EXPECT_TRUE(same[1]);
}

} // namespace
