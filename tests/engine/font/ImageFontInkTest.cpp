// An image font draws a normally drawn piece from the part of its glyph
// that holds visible pixels only. Every string must leave what the whole
// pieces leave: into memory and onto surfaces of 32 bits, 5-6-5 and 5-5-5,
// over random destinations, in opaque, tinted and translucent colours,
// clipped and partly off the destination, and where the cut must not be
// made (a fractional translation, a scaled context, the additive mode).
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/display/DDImage.h"
#include "engine/draw/Simd.h"
#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/util/StringUtil.h"
#include "tests/engine/display/DisplayTestHost.h"
#include "tests/engine/font/FontFixtures.h"
#include "tests/engine/pak/TestFiles.h"

namespace {

using Jorl::Color;
using Jorl::Graphics;
using Jorl::ImageFont;
using Jorl::MemoryImage;
using Jorl::Rect;

constexpr int kCells = 8, kCell = 14, kWidth = 120, kHeight = 40;
const std::wstring kText = L"ABCDEFGH HGFEDCBA";

// Eight glyph cells of 14 x 14 side by side, each with clear margins of
// its own widths (none on some sides, the whole cell in one) around random
// pixels, some of them clear and some half clear. `partial` false keeps
// every alpha at 0 or 255, which sends white text down the copy routes;
// `few` keeps to few enough colours for a palette.
MemoryImage* Glyphs(std::mt19937& random, bool partial, bool few = false)
{
    std::vector<uint32_t> pixels(size_t(kCells * kCell * kCell), 0);
    for (int cell = 0; cell < kCells; ++cell) {
        if (cell == 5)
            continue; // wholly clear
        const int left = cell == 0 ? 4 : int(random() % 5), right = cell == 2 ? 0 : int(random() % 5);
        const int top = cell == 3 ? 0 : int(random() % 6), bottom = int(random() % 4);
        for (int y = top; y < kCell - bottom; ++y)
            for (int x = left; x < kCell - right; ++x) {
                const uint32_t roll = random() % 8;
                uint32_t alpha = roll == 0 ? 0 : roll < 4 ? 255 : 1 + random() % 254;
                if (!partial)
                    alpha = alpha == 255 || roll < 6 ? alpha : 255;
                if (!partial && alpha != 255)
                    alpha = 0;
                if (few && alpha != 0 && alpha != 255)
                    alpha = 64 + 64 * (alpha % 3);
                const uint32_t rgb = few ? 0x151515u * (random() % 12) : random() & 0xFFFFFF;
                pixels[size_t(y * kCells * kCell + cell * kCell + x)] = alpha << 24 | rgb;
            }
    }
    auto* image = new MemoryImage(nullptr);
    image->AssignPixels(pixels.data(), kCells * kCell, kCell, true);
    return image;
}

std::vector<uint32_t> Noise(std::mt19937& random, bool opaque)
{
    std::vector<uint32_t> pixels(size_t(kWidth * kHeight));
    for (uint32_t& p : pixels)
        p = random() | (opaque ? 0xFF000000u : 0);
    return pixels;
}

class ImageFontInkTest : public ::testing::Test {
protected:
    JorlTest::TempFolder mDir;
    FontTest::TestHost mHost;
    std::mt19937 mRandom{2024};

    // A face and a shadow under it, one pixel down and right, from cells
    // of the picture; each character advances less than its cell, so that
    // pieces overlap.
    std::unique_ptr<ImageFont> Make(MemoryImage* glyphs, const std::wstring& name, const std::wstring& extra = L"")
    {
        mHost.AddImage(mDir / (Jorl::WStringToUtf8(name) + ".png"), glyphs);
        std::wstring map = L"LayerSetImageMap Face ('A' 'B' 'C' 'D' 'E' 'F' 'G' 'H') (";
        for (int cell = 0; cell < kCells; ++cell)
            map += L"(" + std::to_wstring(cell * kCell) + L" 0 14 14) ";
        map += L");";
        JorlTest::WriteFile(mDir / "font.txt",
                            FontTest::Utf16(L"CreateLayer Face; LayerSetImage Face '" + name + L".png';" + map +
                                            L"LayerSetCharWidths Face ('A' 'B' 'C' 'D' 'E' 'F' 'G' 'H') "
                                            L"(11 12 9 13 10 7 12 11); LayerSetCharWidths Face (' ') (6);"
                                            L"LayerSetAscent Face 12; CreateLayerFrom Shadow Face;"
                                            L"LayerSetOffset Shadow (1 1); LayerSetColorMult Shadow (0 0 0 0.5);"
                                            L"LayerSetBaseOrder Shadow -1;" +
                                            extra));
        auto font = std::make_unique<ImageFont>(&mHost, mDir / "font.txt");
        EXPECT_TRUE(mHost.mErrors.empty());
        return font;
    }
};

// How one string is drawn.
struct Draw {
    Color color;
    int x, y;
    float dx = 0, dy = 0; // the context's translation
    Rect clip = Rect(0, 0, kWidth, kHeight);
    float scale = 1;
    int drawMode = Jorl::DRAWMODE_NORMAL;
};

// The string as the font draws it, and its pieces drawn whole through the
// context in the order of the buckets: every shadow, then every face.
void DrawBoth(ImageFont& font, Jorl::Image& drawn, Jorl::Image& whole, const Draw& d)
{
    Graphics g(&drawn), e(&whole);
    for (Graphics* c : {&g, &e}) {
        c->mTranslationX = d.dx, c->mTranslationY = d.dy;
        c->mClipRect = d.clip; // in destination pixels
        c->SetScale(d.scale, d.scale, 0, 0);
        c->SetDrawMode(d.drawMode);
    }
    std::vector<Rect> places;
    int width = 0;
    font.DrawStringLayered(&g, d.x, d.y, kText, d.color, Rect(), &places, &width);

    // Queued character by character, the face's piece before the shadow's.
    const Jorl::ActiveFontLayer& face = font.mActiveLayers.front();
    ASSERT_EQ(places.size(), 2 * kText.size());
    e.SetTintImages(true);
    for (const int layer : {1, 0}) {
        e.SetColor(layer == 0 ? d.color : Color(0, 0, 0, d.color.mAlpha * 127 / 255));
        for (size_t i = 0; i < kText.size(); ++i) {
            const Rect& at = places[2 * i + size_t(layer)];
            e.DrawImagePart(face.mImage, at.mX, at.mY, face.SourceRect(kText[i]));
        }
    }
}

std::vector<uint32_t> Read(Jorl::Image& image)
{
    auto& m = dynamic_cast<MemoryImage&>(image);
    const uint32_t* p = m.GetPixels();
    return std::vector<uint32_t>(p, p + m.GetPixelCount());
}

const Draw kDraws[] = {
    {Color(255, 255, 255, 255), 4, 20},
    {Color(250, 120, 30, 255), 4, 20},
    {Color(90, 90, 90, 255), 4, 20},
    {Color(255, 255, 255, 128), 4, 20},
    {Color(200, 220, 40, 77), 4, 20},
    {Color(255, 255, 255, 0), 4, 20},
    // Partly off every edge, translated, clipped.
    {Color(255, 255, 255, 255), -7, 8, 2, -1},
    {Color(30, 200, 250, 200), 60, 38, 3, 4},
    {Color(255, 255, 255, 255), 5, 22, 0, 0, Rect(9, 13, 70, 9)},
    // Where no cut is made: half-pixel translations, a scaled context, the
    // additive mode.
    {Color(255, 255, 255, 255), 4, 20, 0.5f, -2.5f},
    {Color(250, 120, 30, 255), -2, 18, -0.5f, 0.25f},
    {Color(255, 255, 255, 255), 4, 14, 0, 0, Rect(0, 0, kWidth, kHeight), 1.5f},
    {Color(120, 60, 250, 255), 4, 20, 0, 0, Rect(0, 0, kWidth, kHeight), 1, Jorl::DRAWMODE_ADDITIVE},
};

// Into a plain memory image a line's pieces go to it together (one call a
// picture and colour); at every SIMD level they leave what each piece
// drawn alone leaves.
TEST_F(ImageFontInkTest, InkPiecesDrawAsWholePiecesInMemory)
{
    for (const int level : {0, 1, 2})
    for (const bool partial : {true, false})
        for (const bool palette : {false, true}) {
            Jorl::Draw::SetSimdLevel(level);
            MemoryImage* glyphs = Glyphs(mRandom, partial, palette);
            if (palette) {
                ASSERT_TRUE(glyphs->ConvertToPalette());
            }
            auto font = Make(glyphs, partial ? (palette ? L"pp" : L"p") : (palette ? L"op" : L"o"));
            for (const Draw& d : kDraws)
                for (const bool opaque : {true, false}) {
                    SCOPED_TRACE(testing::Message() << "level " << level << " partial " << partial << " palette " << palette << " colour "
                                                    << std::hex << d.color.ToInt() << std::dec << " at " << d.x
                                                    << "," << d.y << " opaque " << opaque);
                    const std::vector<uint32_t> ground = Noise(mRandom, opaque);
                    MemoryImage drawn(nullptr), whole(nullptr);
                    drawn.AssignPixels(ground.data(), kWidth, kHeight, true);
                    whole.AssignPixels(ground.data(), kWidth, kHeight, true);
                    DrawBoth(*font, drawn, whole, d);
                    ASSERT_EQ(Read(drawn), Read(whole));
                    if (d.color.mAlpha > 0) {
                        ASSERT_NE(Read(drawn), ground) << "the text shows";
                    }
                }
        }
    Jorl::Draw::SetSimdLevel(2);
}

TEST_F(ImageFontInkTest, InkPiecesDrawAsWholePiecesOnEverySurface)
{
    using Jorl::Platform::EmulatedDepth;
    for (const EmulatedDepth depth : {EmulatedDepth::None, EmulatedDepth::Rgb565, EmulatedDepth::Rgb555}) {
        Jorl::Platform::HeadlessBackend backend;
        DisplayTest::TestHost host(backend, Jorl::Platform::DisplayOptions{depth});
        ASSERT_EQ(host.Display().Init(host.MakeWindow(true), true), Jorl::DDInterface::RESULT_OK);
        for (const bool partial : {true, false}) {
            auto font = Make(Glyphs(mRandom, partial), partial ? L"sp" : L"so");
            for (const Draw& d : kDraws) {
                SCOPED_TRACE(testing::Message() << "depth " << int(depth) << " partial " << partial << " colour "
                                                << std::hex << d.color.ToInt() << std::dec << " at " << d.x << ","
                                                << d.y);
                const std::vector<uint32_t> ground = Noise(mRandom, true);
                Jorl::DDImage drawn(&host.Display()), whole(&host.Display());
                for (Jorl::DDImage* image : {&drawn, &whole}) {
                    image->AssignPixels(ground.data(), kWidth, kHeight, true);
                    ASSERT_NE(image->GetSurface(), nullptr);
                }
                DrawBoth(*font, drawn, whole, d);
                const std::vector<uint32_t> before = Read(drawn);
                ASSERT_EQ(before, Read(whole));
                if (d.color.mAlpha > 0 || d.drawMode == Jorl::DRAWMODE_ADDITIVE) {
                    Jorl::DDImage untouched(&host.Display());
                    untouched.AssignPixels(ground.data(), kWidth, kHeight, true);
                    ASSERT_NE(untouched.GetSurface(), nullptr);
                    ASSERT_NE(before, Read(untouched)) << "the text shows";
                }
            }
        }
    }
}

// A glyph picture that changes after a draw is cut by its new pixels.
TEST_F(ImageFontInkTest, ThePictureChangingMovesTheCut)
{
    MemoryImage* glyphs = Glyphs(mRandom, true);
    auto font = Make(glyphs, L"c");
    const Draw d{Color(255, 255, 255, 255), 4, 20};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const std::vector<uint32_t> ground = Noise(mRandom, true);
        MemoryImage drawn(nullptr), whole(nullptr);
        drawn.AssignPixels(ground.data(), kWidth, kHeight, true);
        whole.AssignPixels(ground.data(), kWidth, kHeight, true);
        DrawBoth(*font, drawn, whole, d);
        ASSERT_EQ(Read(drawn), Read(whole));
        // Every cell's corners become visible, so no cut is left to make.
        uint32_t* pixels = glyphs->GetPixels();
        for (int cell = 0; cell < kCells; ++cell)
            for (const int corner : {0, kCell - 1})
                for (const int row : {0, kCell - 1})
                    pixels[size_t(row * kCells * kCell + cell * kCell + corner)] = 0xFF10E020u;
        glyphs->MarkBitsChanged();
    }
}

} // namespace
