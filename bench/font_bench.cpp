// A 60-character line of text, in glyphs (characters) per second: the
// game's medium image font (two layers: face and shadow) and a 10-point
// system font, drawn into a memory image and onto a 32-bit display
// surface. Each runs beside pixman compositing the same glyph masks with
// the same colours in the same order onto a buffer of the same size
// (a8r8g8b8 for memory, x8r8g8b8 for the surface); the system font's
// glyphs are handed to pixman already rendered, as the face keeps them.
#include <pixman.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "SideBySide.h"
#include "engine/display/DDImage.h"
#include "engine/font/FontData.h"
#include "engine/font/ImageFont.h"
#include "engine/font/SysFont.h"
#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/platform/text/TextFace.h"
#include "engine/util/DebugOutput.h"
#include "tests/engine/display/DisplayTestHost.h"
#include "tools/mkfont/FileFontHost.h"

namespace {

using namespace Jorl;

constexpr int kWidth = 1024, kHeight = 48, kX = 8, kBaseline = 34;
const std::wstring kLine = L"Sixty characters of text: AVA To Ta, the quick brown fox 123";
const Color kWhite(255, 255, 255, 255);

pixman_color_t Premultiplied(const Color& c)
{
    auto channel = [&](int v) { return uint16_t(v * c.mAlpha * 257 / 255); };
    return pixman_color_t{channel(c.mRed), channel(c.mGreen), channel(c.mBlue), uint16_t(c.mAlpha * 257)};
}

// One glyph piece as pixman draws it: a solid colour through a mask.
struct Piece {
    pixman_image_t* fill;
    pixman_image_t* mask;
    int sx, sy, dx, dy, w, h;
};

// What both sides draw into: our image and a pixman buffer of its size.
struct Destinations {
    Platform::HeadlessBackend backend;
    DisplayTest::TestHost host{backend};
    std::unique_ptr<MemoryImage> memory;
    std::unique_ptr<DDImage> surface;
    std::vector<uint32_t> argb, xrgb;
    pixman_image_t* argbImage;
    pixman_image_t* xrgbImage;

    Destinations() : argb(size_t(kWidth) * kHeight, 0xFF203040u), xrgb(argb)
    {
        SetDebugSink([](const std::string&) {});
        host.Display().Init(host.MakeWindow(true), true);
        memory = std::make_unique<MemoryImage>(nullptr);
        memory->AssignPixels(argb.data(), kWidth, kHeight, true);
        surface = std::make_unique<DDImage>(&host.Display());
        surface->AssignPixels(argb.data(), kWidth, kHeight, true);
        surface->GetSurface();
        argbImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, argb.data(), kWidth * 4);
        xrgbImage = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, xrgb.data(), kWidth * 4);
    }
    ~Destinations()
    {
        pixman_image_unref(argbImage);
        pixman_image_unref(xrgbImage);
    }
    Image* Ours(bool onSurface) { return onSurface ? static_cast<Image*>(surface.get()) : memory.get(); }
    pixman_image_t* Theirs(bool onSurface) { return onSurface ? xrgbImage : argbImage; }
};

void Composite(const std::vector<Piece>& pieces, pixman_image_t* destination)
{
    for (const Piece& p : pieces)
        pixman_image_composite32(PIXMAN_OP_OVER, p.fill, p.mask, destination, 0, 0, p.sx, p.sy, p.dx, p.dy, p.w, p.h);
}

// The medium font's pieces in the order its buckets draw them.
class ImageFontLine {
public:
    ImageFontLine() : mFont(&mHost, std::string(JORL_GAMEFONTS_DIR) + "/medium.txt")
    {
        Graphics g;
        std::vector<Rect> rects;
        mFont.DrawStringLayered(&g, kX, kBaseline, kLine, kWhite, Rect(), &rects, nullptr);
        const size_t layers = mFont.mActiveLayers.size();
        struct Ordered {
            int order;
            Piece piece;
        };
        std::vector<Ordered> ordered;
        size_t index = 0;
        for (const ActiveFontLayer& active : mFont.mActiveLayers) {
            const FontLayer& layer = *active.mLayer;
            MemoryImage* picture = active.mImage;
            mMasks.emplace_back(picture->GetPixels(), picture->GetPixels() + picture->GetPixelCount());
            pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8r8g8b8, picture->mWidth, picture->mHeight,
                                                            mMasks.back().data(), picture->mWidth * 4);
            const Color c(kWhite.mRed * layer.mColorMult.mRed / 255, kWhite.mGreen * layer.mColorMult.mGreen / 255,
                          kWhite.mBlue * layer.mColorMult.mBlue / 255, kWhite.mAlpha * layer.mColorMult.mAlpha / 255);
            const pixman_color_t premultiplied = Premultiplied(c);
            pixman_image_t* fill = pixman_image_create_solid_fill(&premultiplied);
            mImages.push_back(mask);
            mImages.push_back(fill);
            for (size_t i = 0; i < kLine.size(); ++i) {
                const Rect& r = rects[i * layers + index];
                const Rect& s = active.mSourceRects.at(kLine[i]);
                ordered.push_back({layer.mBaseOrder, Piece{fill, mask, s.mX, s.mY, r.mX, r.mY, r.mWidth, r.mHeight}});
            }
            ++index;
        }
        std::stable_sort(ordered.begin(), ordered.end(), [](const Ordered& a, const Ordered& b) { return a.order < b.order; });
        for (const Ordered& o : ordered)
            mPieces.push_back(o.piece);
    }
    ~ImageFontLine()
    {
        for (pixman_image_t* image : mImages)
            pixman_image_unref(image);
    }
    ImageFont& Font() { return mFont; }
    const std::vector<Piece>& Pieces() const { return mPieces; }

private:
    FileFontHost mHost;
    ImageFont mFont;
    std::vector<std::vector<uint32_t>> mMasks;
    std::vector<pixman_image_t*> mImages;
    std::vector<Piece> mPieces;
};

// The system font's glyphs, rendered once, placed along the line.
class SysFontLine {
public:
    SysFontLine() : mFont("DejaVu Sans", 10, false, false, false)
    {
        auto face = Platform::TextFace::Open("DejaVu Sans", SysFont::CharacterHeight(10, 96), false, false, false);
        const pixman_color_t white = Premultiplied(kWhite);
        pixman_image_t* fill = pixman_image_create_solid_fill(&white);
        mImages.push_back(fill);
        int pen = kX;
        for (wchar_t c : kLine) {
            mGlyphs.push_back(face->GetGlyph(char32_t(c)));
            Platform::TextFace::Glyph& g = mGlyphs.back();
            if (g.mWidth > 0 && g.mHeight > 0) {
                // pixman's a8 rows are padded to 4 bytes.
                const int stride = (g.mWidth + 3) & ~3;
                mRows.emplace_back(size_t(stride) * size_t(g.mHeight), 0);
                for (int y = 0; y < g.mHeight; ++y)
                    std::copy_n(g.mCoverage.data() + size_t(y * g.mWidth), g.mWidth,
                                mRows.back().data() + size_t(y * stride));
                pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, g.mWidth, g.mHeight,
                                                                reinterpret_cast<uint32_t*>(mRows.back().data()), stride);
                mImages.push_back(mask);
                mPieces.push_back(Piece{fill, mask, 0, 0, pen + g.mLeft, kBaseline - g.mTop, g.mWidth, g.mHeight});
            }
            pen += g.mAdvance;
        }
    }
    ~SysFontLine()
    {
        for (pixman_image_t* image : mImages)
            pixman_image_unref(image);
    }
    SysFont& Font() { return mFont; }
    const std::vector<Piece>& Pieces() const { return mPieces; }

private:
    SysFont mFont;
    std::vector<Platform::TextFace::Glyph> mGlyphs;
    std::vector<std::vector<uint8_t>> mRows;
    std::vector<pixman_image_t*> mImages;
    std::vector<Piece> mPieces;
};

template <typename Line>
void DrawLine(benchmark::State& state, Line& line)
{
    static Destinations destinations;
    const bool onSurface = state.range(0) != 0;
    Graphics g(destinations.Ours(onSurface));
    pixman_image_t* theirs = destinations.Theirs(onSurface);
    Bench::SideBySideIn(
        state, "kglyph/s", 1e3, double(kLine.size()),
        [&] { line.Font().DrawString(&g, kX, kBaseline, kLine, kWhite, Rect(0, 0, kWidth, kHeight)); },
        [&] { Composite(line.Pieces(), theirs); });
}

void BM_MediumImageFont(benchmark::State& state)
{
    static ImageFontLine line;
    DrawLine(state, line);
}

void BM_SystemFont10(benchmark::State& state)
{
    static SysFontLine line;
    DrawLine(state, line);
}

// 0: into a memory image; 1: onto a 32-bit display surface.
BENCHMARK(BM_MediumImageFont)->ArgName("surface")->Arg(0)->Arg(1)->UseManualTime();
BENCHMARK(BM_SystemFont10)->ArgName("surface")->Arg(0)->Arg(1)->UseManualTime();

} // namespace
