// System-font text on destinations: a memory image gets the text's picture
// through the drawing context; a display image gets each pass's coverage
// blended straight into its surface, clipped, one row lower.
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/font/SysFont.h"
#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/platform/text/TextFace.h"
#include "tests/engine/display/DisplayTestHost.h"
#include "tests/engine/font/FontFixtures.h"

namespace {

using Jorl::Color;
using Jorl::Graphics;
using Jorl::MemoryImage;
using Jorl::Rect;
using Jorl::SysFont;

std::vector<uint32_t> PixelsOf(MemoryImage& image)
{
    const uint32_t* p = image.GetPixels();
    return std::vector<uint32_t>(p, p + image.GetPixelCount());
}

std::unique_ptr<MemoryImage> Canvas(int width, int height, uint32_t color)
{
    auto image = std::make_unique<MemoryImage>(nullptr);
    std::vector<uint32_t> pixels(size_t(width * height), color);
    image->AssignPixels(pixels.data(), width, height, true);
    return image;
}

TEST(SysFontDraw, OntoAMemoryImageThroughTheContext)
{
    SysFont font(FontTest::TestFace(), 12, false, false, false);
    font.mShadow = true;
    for (const bool tint : {false, true}) {
        SCOPED_TRACE(tint);
        auto canvas = Canvas(90, 30, 0xFF102030u), expected = Canvas(90, 30, 0xFF102030u);
        Graphics g(canvas.get()), e(expected.get());
        for (Graphics* c : {&g, &e}) {
            c->Translate(3, 2);
            c->SetTintImages(tint);
            c->SetColor(Color(255, 255, 255, 100));
        }
        const Color text(250, 240, 100, 0);
        font.DrawString(&g, 5, 20, L"Hi, you!", text, Rect(0, 0, 1, 1));
        std::unique_ptr<MemoryImage> picture(font.RenderText(L"Hi, you!", text));
        e.DrawImage(picture.get(), 5 - font.LineMargin(), 20 - font.GetAscent());
        EXPECT_EQ(PixelsOf(*canvas), PixelsOf(*expected)) << "the clip is not used on this path";
        EXPECT_NE(PixelsOf(*canvas), PixelsOf(*Canvas(90, 30, 0xFF102030u)));
    }

    // A context without an image, and empty text, draw nothing.
    Graphics none;
    font.DrawString(&none, 0, 10, L"x", Color(255, 255, 255), Rect(0, 0, 10, 10));
    auto canvas = Canvas(20, 20, 0xFF000000u);
    Graphics g(canvas.get());
    font.DrawString(&g, 0, 10, L"", Color(255, 255, 255), Rect(0, 0, 20, 20));
    EXPECT_EQ(PixelsOf(*canvas), PixelsOf(*Canvas(20, 20, 0xFF000000u)));
}

// A glyph that reaches past its advance (the last letter's overhang, the
// first one's reach to the left) keeps every column in memory: the text
// lies over the ground as the face's coverage of the whole line says.
TEST(SysFontDraw, GlyphsReachingPastTheLineKeepEveryColumnInMemory)
{
    auto face = Jorl::Platform::TextFace::Open(FontTest::TestFace(), SysFont::CharacterHeight(10, 96), false, false,
                                              false);
    ASSERT_TRUE(face);
    SysFont font(FontTest::TestFace(), 10, false, false, false);
    constexpr int kWidth = 120, kHeight = 24, kX = 20, kBaseline = 16;
    int outside = 0;
    for (const wchar_t* text : {L"Sixty char", L"jar", L"fir", L"y"}) {
        SCOPED_TRACE(::testing::Message() << std::string(text, text + std::wcslen(text)));
        const int top = kBaseline - font.GetAscent(), width = font.StringWidth(text);
        std::vector<uint8_t> coverage(size_t(kWidth * kHeight), 0);
        face->RenderLine(text, kX, top, coverage.data(), kWidth, kHeight, kWidth);
        auto canvas = Canvas(kWidth, kHeight, 0xFF000000u);
        Graphics g(canvas.get());
        font.DrawString(&g, kX, kBaseline, text, Color(255, 255, 255), Rect(0, 0, kWidth, kHeight));
        const std::vector<uint32_t> pixels = PixelsOf(*canvas);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const int expected = coverage[size_t(y * kWidth + x)];
                // Within the rounding of the blend of white over black.
                ASSERT_NEAR(int(pixels[size_t(y * kWidth + x)] & 0xFF), expected, 2) << x << "," << y;
                outside += expected > 0 && (x < kX || x >= kX + width);
            }
    }
    EXPECT_GT(outside, 0) << "some glyph reaches past its line";
}

class SysFontSurfaceTest : public ::testing::Test {
protected:
    Jorl::Platform::HeadlessBackend mBackend;
    std::unique_ptr<DisplayTest::TestHost> mHost;

    void SetUp() override
    {
        mHost = std::make_unique<DisplayTest::TestHost>(mBackend);
        ASSERT_EQ(mHost->Display().Init(mHost->MakeWindow(true), true), Jorl::DDInterface::RESULT_OK);
    }
    void TearDown() override { mHost.reset(); }

    std::unique_ptr<Jorl::DDImage> Image(int width, int height, uint32_t color)
    {
        auto image = std::make_unique<Jorl::DDImage>(&mHost->Display());
        std::vector<uint32_t> pixels(size_t(width * height), color);
        image->AssignPixels(pixels.data(), width, height, true);
        return image;
    }
};

TEST_F(SysFontSurfaceTest, CoverageIsBlendedIntoTheSurfaceWithinTheClip)
{
    SysFont font(FontTest::TestFace(), 12, false, false, false);
    auto image = Image(90, 30, 0xFF000000u);
    ASSERT_NE(image->GetSurface(), nullptr);
    ASSERT_EQ(image->GetSurface()->GetPixelFormat().bitsPerPixel, 32u);
    Graphics g(image.get());
    g.Translate(3, 2);
    const std::wstring text = L"Ab, gjy!";
    const Rect clip(10, 0, 60, 30);
    // The colour's alpha is not used: transparent text still shows.
    font.DrawString(&g, 5, 20, text, Color(255, 255, 255, 0), clip);

    // The coverage of the line with its cell's top where the memory path
    // puts it: at y - ascent, after the translation.
    const int width = 90, height = 30, left = 5 + 3, top = 20 - font.GetAscent() + 2;
    std::vector<uint8_t> coverage(size_t(width * height), 0);
    auto face = Jorl::Platform::TextFace::Open(FontTest::TestFace(), SysFont::CharacterHeight(12, 96), false, false,
                                              false);
    face->RenderLine(text, left, top, coverage.data(), width, height, width);
    int lit = 0;
    const uint32_t* pixels = image->GetPixels();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int grey = int(pixels[y * width + x] & 0xFF);
            const bool inside = clip.Contains(x, y) && y < top + font.GetHeight();
            const int expected = inside ? coverage[size_t(y * width + x)] : 0;
            // Within the rounding of the engine's coverage blend.
            EXPECT_NEAR(grey, expected, 3) << x << "," << y;
            lit += grey > 128;
        }
    EXPECT_GT(lit, 30);
}

TEST_F(SysFontSurfaceTest, AShadowAndTheDuplicateWithout)
{
    SysFont font(FontTest::TestFace(), 12, false, false, false);
    font.mShadow = true;
    auto shadowed = Image(60, 24, 0xFFFFFFFFu);
    Graphics g(shadowed.get());
    font.DrawString(&g, 2, 16, L"HH", Color(255, 255, 255), Rect(0, 0, 60, 24));
    // White text over white: only the shadow shows, and it is black where
    // the text one pixel up and left covers fully.
    std::unique_ptr<Jorl::Font> copy(font.Duplicate());
    auto plain = Image(60, 24, 0xFFFFFFFFu);
    Graphics p(plain.get());
    copy->DrawString(&p, 2, 16, L"HH", Color(255, 255, 255), Rect(0, 0, 60, 24));
    int dark = 0, plainDark = 0;
    const uint32_t *s = shadowed->GetPixels(), *q = plain->GetPixels();
    for (int i = 0; i < 60 * 24; ++i) {
        dark += (s[i] & 0xFF) < 64;
        plainDark += (q[i] & 0xFF) < 240;
    }
    EXPECT_GT(dark, 10);
    EXPECT_EQ(plainDark, 0) << "the duplicate draws no shadow";
}

// Lines are kept once laid out: a line drawn again, in another colour, with
// the shadow switched, or after the kept lines have moved on, draws what a
// font that never drew before draws, into memory and onto a surface.
TEST_F(SysFontSurfaceTest, KeptLinesDrawAsNewOnes)
{
    struct Draw {
        std::wstring text;
        Color color;
        bool shadow;
    };
    std::vector<Draw> draws = {
        {L"Kept line", Color(255, 255, 255), false}, {L"Kept line", Color(255, 255, 255), false},
        {L"Kept line", Color(200, 40, 90), false},   {L"Kept line", Color(200, 40, 90), true},
        {L"Kept line", Color(255, 255, 255), false}, {L"Kept lin", Color(255, 255, 255), false},
    };
    for (int i = 0; i < 40; ++i)
        draws.push_back({L"Line " + std::to_wstring(i), Color(255, 255, 255), i % 2 == 0});
    draws.push_back({L"Kept line", Color(200, 40, 90), true});
    draws.push_back({L"Line 39", Color(255, 255, 255), false});

    SysFont kept(FontTest::TestFace(), 12, false, false, false);
    for (size_t n = 0; n < draws.size(); ++n) {
        const Draw& d = draws[n];
        SCOPED_TRACE(n);
        SysFont fresh(FontTest::TestFace(), 12, false, false, false);
        kept.mShadow = fresh.mShadow = d.shadow;
        auto memory = Canvas(80, 24, 0xFF304050u), memoryFresh = Canvas(80, 24, 0xFF304050u);
        auto surface = Image(80, 24, 0xFF304050u), surfaceFresh = Image(80, 24, 0xFF304050u);
        ASSERT_NE(surface->GetSurface(), nullptr);
        ASSERT_NE(surfaceFresh->GetSurface(), nullptr);
        const Rect clip(0, 0, 80, 24);
        Graphics gm(memory.get()), gf(memoryFresh.get()), sm(surface.get()), sf(surfaceFresh.get());
        kept.DrawString(&gm, 2, 16, d.text, d.color, clip);
        fresh.DrawString(&gf, 2, 16, d.text, d.color, clip);
        kept.DrawString(&sm, 2, 16, d.text, d.color, clip);
        fresh.DrawString(&sf, 2, 16, d.text, d.color, clip);
        ASSERT_EQ(PixelsOf(*memory), PixelsOf(*memoryFresh));
        const uint32_t *a = surface->GetPixels(), *b = surfaceFresh->GetPixels();
        ASSERT_EQ(std::vector<uint32_t>(a, a + 80 * 24), std::vector<uint32_t>(b, b + 80 * 24));
        ASSERT_NE(PixelsOf(*memory), PixelsOf(*Canvas(80, 24, 0xFF304050u)));
    }
}

} // namespace
