// What an image font leaves on a destination: each piece drawn from its
// layer's image with the layer's colour and draw mode, the order buckets
// deciding what covers what. Each case is held against a reference drawn
// piece by piece through a drawing context in the order the buckets give.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/font/FontData.h"
#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/util/Format.h"
#include "engine/util/StringUtil.h"
#include "tests/engine/font/FontFixtures.h"
#include "tests/engine/pak/TestFiles.h"

namespace {

using Jorl::Color;
using Jorl::Graphics;
using Jorl::ImageFont;
using Jorl::MemoryImage;
using Jorl::Rect;

// A glyph picture with a pattern, some of it half transparent, so that a
// piece drawn from the wrong place, in the wrong colour or order shows.
MemoryImage* GlyphPicture()
{
    std::vector<uint32_t> pixels(40 * 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            pixels[size_t(y * 40 + x)] =
                ((x + y) % 3 == 0 ? 0x80000000u : 0xFF000000u) | uint32_t(x * 6) << 16 | uint32_t(y * 12) << 8 | 200u;
    auto* image = new MemoryImage(nullptr);
    image->AssignPixels(pixels.data(), 40, 20, true);
    return image;
}

// A destination of some colour, so that blending shows.
std::unique_ptr<MemoryImage> Canvas()
{
    auto image = std::make_unique<MemoryImage>(nullptr);
    std::vector<uint32_t> pixels(64 * 32, 0xFF203040u);
    image->AssignPixels(pixels.data(), 64, 32, true);
    return image;
}

std::vector<uint32_t> PixelsOf(MemoryImage& image)
{
    const uint32_t* p = image.GetPixels();
    return std::vector<uint32_t>(p, p + image.GetPixelCount());
}

struct Piece {
    Rect mSource;
    int mX, mY;
    Color mColor;
    int mDrawMode = -1;
};

class ImageFontDrawTest : public ::testing::Test {
protected:
    JorlTest::TempFolder mDir;
    FontTest::TestHost mHost;
    MemoryImage* mGlyphs = GlyphPicture();

    void SetUp() override { mHost.AddImage(mDir / "g.png", mGlyphs); }

    std::unique_ptr<ImageFont> Make(const std::wstring& layers)
    {
        JorlTest::WriteFile(mDir / "font.txt",
                            FontTest::Utf16(L"CreateLayer Face; LayerSetImage Face 'g.png';"
                                            L"LayerSetImageMap Face ('A' 'B') ((0 0 6 10) (6 2 7 10));"
                                            L"LayerSetCharWidths Face ('A' 'B') (6 7); LayerSetAscent Face 8;" +
                                            layers));
        auto font = std::make_unique<ImageFont>(&mHost, mDir / "font.txt");
        EXPECT_TRUE(mHost.mErrors.empty());
        return font;
    }

    // The pieces, drawn one by one in the given order.
    std::vector<uint32_t> Reference(const std::vector<Piece>& pieces, float dx = 0, float dy = 0)
    {
        auto canvas = Canvas();
        Graphics g(canvas.get());
        g.Translate(int(dx), int(dy));
        g.SetTintImages(true);
        for (const Piece& p : pieces) {
            g.SetDrawMode(p.mDrawMode == -1 ? Jorl::DRAWMODE_NORMAL : p.mDrawMode);
            g.SetColor(p.mColor);
            g.DrawImagePart(mGlyphs, p.mX, p.mY, p.mSource);
        }
        return PixelsOf(*canvas);
    }
    std::vector<uint32_t> Drawn(ImageFont& font, const std::wstring& text, int x, int y, const Color& color,
                                int dx = 0, int dy = 0)
    {
        auto canvas = Canvas();
        Graphics g(canvas.get());
        g.Translate(dx, dy);
        g.SetColor(Color(1, 2, 3, 4));
        g.SetDrawMode(Jorl::DRAWMODE_NORMAL);
        font.DrawString(&g, x, y, text, color, Rect());
        // The context is left as it was found.
        EXPECT_EQ(g.GetColor(), Color(1, 2, 3, 4));
        EXPECT_EQ(g.GetDrawMode(), Jorl::DRAWMODE_NORMAL);
        EXPECT_FALSE(g.GetTintImages());
        return PixelsOf(*canvas);
    }
};

TEST_F(ImageFontDrawTest, AShadowLayerLiesUnderTheWholeFace)
{
    // A advances 4 of its 6 columns, so B's shadow reaches into A's face.
    auto font = Make(L"LayerSetCharWidths Face ('A') (4); CreateLayerFrom Shadow Face; LayerSetOffset Shadow (1 1);"
                     L"LayerSetColorMult Shadow (0 0 0 1); LayerSetBaseOrder Shadow -1;");
    const Color white(255, 255, 255, 255), black(0, 0, 0, 255);
    const Rect a(0, 0, 6, 10), b(6, 2, 7, 10);
    // The shadows of both characters first, then the faces.
    const std::vector<Piece> right = {{a, 11, 13, black}, {b, 15, 13, black}, {a, 10, 12, white}, {b, 14, 12, white}};
    const std::vector<Piece> wrong = {{a, 11, 13, black}, {a, 10, 12, white}, {b, 15, 13, black}, {b, 14, 12, white}};
    const std::vector<uint32_t> drawn = Drawn(*font, L"AB", 10, 20, white);
    EXPECT_EQ(drawn, Reference(right));
    EXPECT_NE(drawn, Reference(wrong)) << "the order must show in the pixels";
    EXPECT_EQ(Drawn(*font, L"AB", 4, 15, white, 6, 5), Reference(right)) << "the context's translation applies";
}

TEST_F(ImageFontDrawTest, OrdersBeyondTheBucketsShareTheEndBuckets)
{
    // The face is listed first with the higher order; a second layer with
    // a lower one would lie under it, but orders below -128 share bucket 0
    // with -128 and orders above 127 share bucket 255 with 127: there the
    // later-listed layer covers the earlier, character by character.
    for (const auto& [faceOrder, otherOrder] : {std::pair{-128, -300}, std::pair{200, 127}}) {
        SCOPED_TRACE(faceOrder);
        auto font = Make(Jorl::FormatWString(L"LayerSetBaseOrder Face %d; CreateLayerFrom Other Face;"
                                             L"LayerSetColorMult Other (1 0 0 1); LayerSetBaseOrder Other %d;"
                                             L"LayerSetColorMult Face (0 0 1 1);",
                                             faceOrder, otherOrder));
        const Color red(255, 0, 0, 255), blue(0, 0, 255, 255);
        const Rect a(0, 0, 6, 10), b(6, 2, 7, 10);
        const std::vector<uint32_t> drawn = Drawn(*font, L"AB", 0, 18, Color(255, 255, 255, 255));
        EXPECT_EQ(drawn, Reference({{a, 0, 10, blue}, {a, 0, 10, red}, {b, 6, 10, blue}, {b, 6, 10, red}}));
        EXPECT_NE(drawn, Reference({{a, 0, 10, red}, {a, 0, 10, blue}, {b, 6, 10, red}, {b, 6, 10, blue}}));
    }
}

TEST_F(ImageFontDrawTest, LayerColoursAndDrawModes)
{
    struct Case {
        const wchar_t* mLayer;
        Color mText;
        Color mPiece;
        int mDrawMode;
    };
    const Case cases[] = {
        {L"LayerSetColorMult Face (1 0 0 1);", Color(255, 255, 255, 128), Color(255, 0, 0, 128), -1},
        {L"LayerSetColorMult Face (1 0 0 1); LayerSetColorAdd Face 0xC80A0A0A;", Color(255, 255, 255, 128),
         Color(255, 10, 10, 255), -1},
        {L"LayerSetColorMult Face (0.5 0.5 0.5 0.5);", Color(200, 100, 50, 255), Color(99, 49, 24, 127), -1},
        {L"LayerSetDrawMode Face 1;", Color(90, 90, 90, 255), Color(90, 90, 90, 255), Jorl::DRAWMODE_ADDITIVE},
        {L"LayerSetDrawMode Face 0;", Color(90, 90, 90, 255), Color(90, 90, 90, 255), Jorl::DRAWMODE_NORMAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Jorl::WStringToUtf8(c.mLayer));
        auto font = Make(c.mLayer);
        EXPECT_EQ(Drawn(*font, L"BA", 20, 20, c.mText),
                  Reference({{Rect(6, 2, 7, 10), 20, 12, c.mPiece, c.mDrawMode},
                             {Rect(0, 0, 6, 10), 27, 12, c.mPiece, c.mDrawMode}}));
    }
}

TEST_F(ImageFontDrawTest, AScaledLayerDrawsItsHalfSizeCopy)
{
    auto font = Make(L"LayerSetPointSize Face 24; SetDefaultPointSize 12;");
    font->SetPointSize(12);
    font->Prepare();
    const Jorl::ActiveFontLayer& face = font->mActiveLayers.front();
    ASSERT_TRUE(face.mOwnsImage);
    // The copy holds each glyph stretched to half size, side by side.
    auto copy = std::make_unique<MemoryImage>(nullptr);
    copy->CreateEmpty(face.mImage->mWidth, face.mImage->mHeight);
    {
        Graphics g(copy.get());
        g.DrawImagePartStretched(mGlyphs, Rect(0, 0, 3, 5), Rect(0, 0, 6, 10));
        g.DrawImagePartStretched(mGlyphs, Rect(3, 0, 3, 5), Rect(6, 2, 7, 10));
    }
    EXPECT_EQ(PixelsOf(*face.mImage), PixelsOf(*copy));
    // Each copied pixel is the smooth average of the 2 x 2 texels under it,
    // laid over a clear pixel: top-left, alphas 128, 255, 255, 255 average
    // 223, red 0, 6, 0, 6 average 3, green 0, 0, 12, 12 average 6, blue 200.
    EXPECT_EQ(face.mImage->GetPixels()[0], 0xDF0205AEu);

    // Drawing takes its pieces from the copy.
    auto canvas = Canvas(), expected = Canvas();
    Graphics g(canvas.get()), e(expected.get());
    font->DrawString(&g, 5, 10, L"AB", Color(255, 255, 255, 255), Rect());
    e.SetTintImages(true);
    e.SetColor(Color(255, 255, 255, 255));
    e.DrawImagePart(face.mImage, 5, 6, Rect(0, 0, 3, 5));
    e.DrawImagePart(face.mImage, 8, 6, Rect(3, 0, 3, 5));
    EXPECT_EQ(PixelsOf(*canvas), PixelsOf(*expected));
}

} // namespace
