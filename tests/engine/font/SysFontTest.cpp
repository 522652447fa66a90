// System fonts: sizes, metrics and widths through the system's faces, and
// the memory path's picture of the text with its coverage as alpha.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/font/SysFont.h"
#include "engine/image/MemoryImage.h"
#include "engine/platform/text/TextFace.h"
#include "tests/engine/font/FontFixtures.h"

namespace {

using Jorl::Color;
using Jorl::SysFont;

TEST(SysFont, PointSizesBecomeCharacterHeights)
{
    const struct {
        int mPoints, mPixelsPerInch, mHeight;
    } cases[] = {{10, 96, 13}, {10, 120, 17}, {8, 96, 11}, {9, 96, 12}, {12, 96, 16}, {14, 96, 19}, {0, 96, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(SysFont::CharacterHeight(c.mPoints, c.mPixelsPerInch), c.mHeight) << c.mPoints << " at "
                                                                                    << c.mPixelsPerInch;
}

TEST(SysFont, MetricsAndWidths)
{
    SysFont font(FontTest::TestFace(), 10, false, false, false);
    EXPECT_EQ(font.GetHeight(), 15);
    EXPECT_EQ(font.GetAscent(), 12);
    EXPECT_EQ(font.GetDescent(), 3);
    EXPECT_EQ(font.GetAscentPadding(), 0);
    EXPECT_EQ(font.GetLineSpacing(), 15);

    auto face = Jorl::Platform::TextFace::Open(FontTest::TestFace(), 13, false, false, false);
    EXPECT_EQ(font.StringWidth(L"Hello, world"), face->TextWidth(L"Hello, world"));
    EXPECT_EQ(font.StringWidth(L"ab\nabc"), font.StringWidth(L"abc")) << "the widest line";
    EXPECT_EQ(font.StringWidth(L""), 0);
    EXPECT_EQ(font.CharWidth(L'W'), font.StringWidth(L"W"));
    EXPECT_EQ(font.CharWidthKern(L'V', L'A'), font.CharWidth(L'V')) << "no kerning";

    // The widgets' and overlays' faces resolve to something real.
    for (const char* family : {"Arial Unicode MS", "Tahoma"}) {
        SysFont other(family, 8, false, false, false);
        EXPECT_GT(other.GetHeight(), 8) << family;
        EXPECT_GT(other.StringWidth(L"FPS: 60"), 20) << family;
    }
}

TEST(SysFont, DuplicatesKeepTheFaceButNotTheSwitches)
{
    SysFont font(nullptr, FontTest::TestFace(), 12, SysFont::kAnsiCharset, true, false, true);
    font.mShadow = true;
    font.mDoubleDraw = true;
    std::unique_ptr<Jorl::Font> copy(font.Duplicate());
    auto& sys = static_cast<SysFont&>(*copy);
    EXPECT_FALSE(sys.mShadow);
    EXPECT_FALSE(sys.mDoubleDraw);
    EXPECT_EQ(sys.mFace, font.mFace);
    EXPECT_TRUE(sys.mBold);
    EXPECT_EQ(sys.GetHeight(), font.GetHeight());
    EXPECT_EQ(sys.StringWidth(L"Bold text"), font.StringWidth(L"Bold text"));
}

// The picture the memory path draws: text colour wherever the text is,
// coverage as alpha, fully transparent elsewhere.
TEST(SysFont, TheMemoryPathPicture)
{
    SysFont font(FontTest::TestFace(), 14, false, false, false);
    const std::wstring text = L"Of 47";
    // The cell with room on either side for glyphs reaching past it.
    const int margin = font.LineMargin();
    EXPECT_GT(margin, 1);
    const int width = font.StringWidth(text) + 2 * margin, height = font.GetHeight();
    auto face = Jorl::Platform::TextFace::Open(FontTest::TestFace(), SysFont::CharacterHeight(14, 96), false, false,
                                              false);
    std::vector<uint8_t> coverage(size_t(width * height), 0);
    face->RenderLine(text, margin, 0, coverage.data(), width, height, width);

    for (const Color& color : {Color(255, 255, 255, 255), Color(200, 100, 50, 0), Color(0, 0, 0, 255)}) {
        SCOPED_TRACE(color.ToInt());
        std::unique_ptr<Jorl::MemoryImage> picture(font.RenderText(text, color));
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->mWidth, width);
        ASSERT_EQ(picture->mHeight, height);
        const uint32_t* pixels = picture->GetPixels();
        int opaque = 0, edges = 0;
        for (int i = 0; i < width * height; ++i) {
            const uint32_t p = pixels[i];
            const int alpha = int(p >> 24), a = coverage[size_t(i)];
            EXPECT_EQ(alpha, a) << "coverage becomes alpha at " << i;
            if (a == 0) {
                EXPECT_EQ(p, 0u) << i;
                continue;
            }
            opaque += a == 255;
            edges += a > 0 && a < 255;
            // Exactly what the text over white and over black would give
            // back, rounded as bytes are...
            uint32_t exact = 0xFF000000u;
            int minimum = 255;
            for (int shift : {0, 8, 16}) {
                const int c = int((color.ToInt() >> shift) & 0xFF);
                const int over = (c * a + 255 * (255 - a) + 127) / 255, under = (c * a + 127) / 255;
                const int recovered = under + 255 - over;
                minimum = std::min(minimum, recovered);
                exact |= uint32_t(a == 255 ? under : std::min(255, under * 255 / recovered)) << shift;
            }
            EXPECT_EQ(p, a == 255 ? exact : (exact & 0xFFFFFF) | uint32_t(minimum) << 24) << i;
            // ... so the colour comes back whole where the text covers fully,
            // and at its edges within the rounding of a byte scaled back by
            // the coverage (the alpha of the colour is unused).
            const int tolerance = a == 255 ? 0 : 255 / (2 * a) + 1;
            EXPECT_NEAR(int((p >> 16) & 255), color.mRed, tolerance) << i;
            EXPECT_NEAR(int((p >> 8) & 255), color.mGreen, tolerance) << i;
            EXPECT_NEAR(int(p & 255), color.mBlue, tolerance) << i;
        }
        EXPECT_GT(opaque, 20);
        EXPECT_GT(edges, 20);
    }
}

TEST(SysFont, ShadowAndDoubleDrawInThePicture)
{
    SysFont plain(FontTest::TestFace(), 14, false, false, false);
    SysFont shadowed(FontTest::TestFace(), 14, false, false, false);
    shadowed.mShadow = true;
    SysFont doubled(FontTest::TestFace(), 14, false, false, false);
    doubled.mDoubleDraw = true;
    const std::wstring text = L"HIH IH";
    std::unique_ptr<Jorl::MemoryImage> a(plain.RenderText(text, Color(255, 255, 255))),
        b(shadowed.RenderText(text, Color(255, 255, 255))), c(doubled.RenderText(text, Color(255, 255, 255)));
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(b->mWidth, a->mWidth) << "the shadow's last column lies in the margin";
    EXPECT_EQ(b->mHeight, a->mHeight);
    const int w = a->mWidth;
    const uint32_t *pa = a->GetPixels(), *pb = b->GetPixels(), *pc = c->GetPixels();
    int shadowOnly = 0, widened = 0;
    for (int y = 1; y < a->mHeight; ++y) {
        for (int x = 1; x < w; ++x) {
            const uint32_t text = pa[y * w + x], under = pa[(y - 1) * w + x - 1];
            // Where only the shadow lies the pixel is black, as covered as
            // the text one pixel up and left.
            if (text == 0 && under >> 24 == 255) {
                EXPECT_EQ(pb[y * w + x], 0xFF000000u) << x << "," << y;
                ++shadowOnly;
            }
            // A second pass one pixel right covers whatever lies right of
            // a fully covered pixel.
            if (pa[y * w + x - 1] >> 24 == 255) {
                EXPECT_EQ(pc[y * w + x], 0xFFFFFFFFu) << x << "," << y;
                ++widened;
            }
        }
    }
    EXPECT_GT(shadowOnly, 3);
    EXPECT_GT(widened, 3);
}

TEST(SysFont, NothingToDraw)
{
    SysFont font(FontTest::TestFace(), 10, false, false, false);
    EXPECT_EQ(font.RenderText(L"", Color(255, 255, 255)), nullptr);
    EXPECT_EQ(font.RenderText(L"\n\r\t", Color(255, 255, 255)), nullptr) << "zero-width text";
}

} // namespace
