// mkdata's painter and the pictures it draws: coverage and blending of the
// painter, the window icon's look, the pictures the data describes, and the
// tool's output, the same bytes on every run and refusing bad data.
#include "engine/image/ImageLib.h"
#include "tests/engine/pak/TestFiles.h"
#include "tests/tools/RunTool.h"
#include "tools/mkdata/Canvas.h"
#include "tools/mkdata/PictureSpec.h"
#include "tools/mkdata/Things.h"
#include "tools/mkdata/WindowIcon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace MkData;

int RunMkdata(const std::string& args) { return ToolTest::RunTool(MKDATA_PATH, args); }

double Alpha(uint32_t argb) { return double(argb >> 24) / 255.0; }

double TotalAlpha(const Canvas& canvas)
{
    double total = 0;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            total += Alpha(canvas.At(x, y));
    return total;
}

} // namespace

// The covered area matches the shape's own, inside pixels take the paint
// exactly, and the edge is soft.
TEST(MkdataCanvas, ShapesCoverTheirArea)
{
    struct Case {
        const char* name;
        Shape shape;
        double area;
        int insideX, insideY;
    } cases[] = {
        {"circle", Circle(16, 16, 10), M_PI * 100, 16, 16},
        {"ring", Ring(16, 16, 6, 12), M_PI * (144 - 36), 16, 7},
        {"capsule", Capsule(6, 16, 26, 16, 3), 20 * 6 + M_PI * 9, 16, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(32, 32);
        canvas.Fill(c.shape, Solid(0xFF204080));
        EXPECT_NEAR(TotalAlpha(canvas), c.area, c.area * 0.01);
        EXPECT_EQ(canvas.At(c.insideX, c.insideY), 0xFF204080u);
        EXPECT_EQ(canvas.At(0, 0), 0u);
        int partial = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                partial += (canvas.At(x, y) >> 24) % 255 != 0 ? 1 : 0;
        EXPECT_GT(partial, 0) << "anti-aliased edge";
    }
}

TEST(MkdataCanvas, PaintsBlendOverWhatIsThere)
{
    const struct {
        const char* name;
        uint32_t under, over, expected;
    } cases[] = {
        {"opaque over anything", 0xFF0000FF, 0xFFFF0000, 0xFFFF0000},
        {"half over opaque", 0xFF0000FF, 0x80FF0000, 0xFF80007F},
        {"half over nothing keeps its colour", 0x00000000, 0x80FF0000, 0x80FF0000},
        {"nothing over opaque", 0xFF00FF00, 0x00FF0000, 0xFF00FF00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(1, 1);
        canvas.Fill(Circle(0.5, 0.5, 2), Solid(c.under));
        canvas.Fill(Circle(0.5, 0.5, 2), Solid(c.over));
        EXPECT_EQ(canvas.At(0, 0), c.expected);
    }
    // Gradients run from end to end and stay at the ends beyond them.
    EXPECT_EQ(LinearGradient(0, 0, 0xFF000000, 10, 0, 0xFFFFFFFF)(5, 3), 0xFF808080u);
    EXPECT_EQ(LinearGradient(0, 0, 0xFF000000, 10, 0, 0xFFFFFFFF)(-5, 0), 0xFF000000u);
    EXPECT_EQ(RadialGradient(0, 0, 10, 0xFFFFFFFF, 0x00000000)(30, 40), 0x00000000u);
}

// A fill told the rectangle its shape lies in samples only the pixels that
// meet it: the same pixels as a fill over the whole canvas, for shapes that
// reach the rectangle's edges, whole or fractional, and past the canvas.
TEST(MkdataCanvas, ABoundedFillMatchesTheWholeFill)
{
    const double boxes[][4] = {{0, 0, 32, 32}, {3.3, 5.8, 10.1, 7.6}, {-4.5, 30.2, 50, 9}, {8, 8, 0.1, 20},
                               {-0.99, -0.01, 6.97, 3.02}, {31.9, 31.9, 0.1, 0.1}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(testing::Message() << b[0] << "," << b[1] << " " << b[2] << "x" << b[3]);
        const Paint paint = LinearGradient(0, 0, 0xFF102030, 32, 32, 0x80F0E0D0);
        const Shape shapes[] = {Box(b[0], b[1], b[2], b[3]), Ellipse(b[0] + b[2] / 2, b[1] + b[3] / 2, b[2] / 2, b[3] / 2)};
        for (const Shape& shape : shapes) {
            Canvas whole(32, 32), bounded(32, 32);
            whole.Fill(shape, paint);
            bounded.Fill(shape, paint, b[0], b[1], b[2], b[3]);
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    ASSERT_EQ(bounded.At(x, y), whole.At(x, y)) << x << "," << y;
        }
    }
}

// A round badge on a transparent square: clear corners, an opaque middle,
// and colour in between.
// The box fill counts samples along each axis instead of per sample: the
// same pixels as the general fill, on whole and fractional edges alike.
TEST(MkdataCanvas, TheBoxFillMatchesTheGeneralFill)
{
    const double boxes[][4] = {{0, 0, 32, 32}, {3.3, 5.8, 10.1, 7.6}, {-4, 30.2, 50, 9}, {8, 8, 0.1, 20}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(b[0]);
        Canvas general(32, 32), box(32, 32);
        const Paint paint = LinearGradient(0, 0, 0xFF102030, 32, 32, 0x80F0E0D0);
        general.Fill(Circle(16, 16, 9), Solid(0xFF0000FF));
        box.Fill(Circle(16, 16, 9), Solid(0xFF0000FF));
        general.Fill(Box(b[0], b[1], b[2], b[3]), paint);
        box.FillBox(b[0], b[1], b[2], b[3], paint);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_EQ(box.At(x, y), general.At(x, y)) << x << "," << y;
    }
}

TEST(MkdataWindowIcon, IsARoundBadgeOnAClearSquare)
{
    Canvas icon(kWindowIconSize, kWindowIconSize);
    DrawWindowIcon(icon);
    const int last = kWindowIconSize - 1;
    for (auto [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}})
        EXPECT_EQ(icon.At(x, y), 0u) << x << "," << y;
    EXPECT_EQ(icon.At(32, 32) >> 24, 0xFFu);
    std::vector<uint32_t> colours;
    int soft = 0;
    for (int y = 0; y < kWindowIconSize; ++y) {
        for (int x = 0; x < kWindowIconSize; ++x) {
            const uint32_t alpha = icon.At(x, y) >> 24;
            if (alpha == 0xFF)
                colours.push_back(icon.At(x, y) & 0xFFFFFF);
            else if (alpha > 0)
                ++soft;
        }
    }
    EXPECT_GT(soft, 50) << "the badge's edge is soft";
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    EXPECT_GT(colours.size(), 100u) << "shaded, not flat";
}

// The tool writes the icon the library draws, byte for byte the same on
// every run; without its one argument it refuses.
TEST(Mkdata, WritesTheSameIconOnEveryRun)
{
    JorlTest::TempFolder first, second;
    ASSERT_EQ(RunMkdata(first.Path()), 0);
    ASSERT_EQ(RunMkdata(second.Path() + "/"), 0);
    const std::string bytes = JorlTest::ReadFile(first / kWindowIconFile);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(JorlTest::ReadFile(second / kWindowIconFile), bytes);

    auto written = ImageLib::ReadPNG(first / kWindowIconFile);
    ASSERT_NE(written, nullptr);
    Canvas drawn(kWindowIconSize, kWindowIconSize);
    DrawWindowIcon(drawn);
    ASSERT_EQ(written->GetWidth(), kWindowIconSize);
    ASSERT_EQ(written->GetHeight(), kWindowIconSize);
    for (int y = 0; y < kWindowIconSize; ++y)
        for (int x = 0; x < kWindowIconSize; ++x)
            ASSERT_EQ(written->GetBits()[y * kWindowIconSize + x], drawn.At(x, y)) << x << "," << y;

    EXPECT_EQ(RunMkdata(""), 2);
    EXPECT_EQ(RunMkdata(first / "no/such/folder"), 1);
}

namespace {

uint32_t Pixel(const ImageLib::Image& image, int x, int y) { return image.GetBits()[y * image.mWidth + x]; }

} // namespace

TEST(MkdataSpec, DescriptionsAreReadOrRefused)
{
    PictureSpec s;
    std::string error;
    ASSERT_TRUE(ParsePictureSpec("vgrad 1024x768 #34405c,#6a7388", &s, &error)) << error;
    EXPECT_EQ(s.mShape, "vgrad");
    EXPECT_EQ(s.mWidth, 1024);
    EXPECT_EQ(s.mHeight, 768);
    EXPECT_EQ(s.mColor, 0xFF34405Cu);
    EXPECT_EQ(s.mColor2, 0xFF6A7388u);
    ASSERT_TRUE(ParsePictureSpec("glow 48x48 #ffcc6680 cels:4", &s, &error)) << error;
    EXPECT_EQ(s.mColor, 0x80FFCC66u);
    EXPECT_EQ(s.mColor2, s.mColor);
    EXPECT_EQ(s.mCels, 4);
    EXPECT_EQ(s.mLabel, "");
    // The words after the colours and cels are the label.
    ASSERT_TRUE(ParsePictureSpec("rect 140x50 #8a7a5a cels:2 Harrow  mere", &s, &error)) << error;
    EXPECT_EQ(s.mCels, 2);
    EXPECT_EQ(s.mLabel, "Harrow mere");
    ASSERT_TRUE(ParsePictureSpec("rect 140x50 #8a7a5a Town", &s, &error)) << error;
    EXPECT_EQ(s.mCels, 1);
    EXPECT_EQ(s.mLabel, "Town");

    for (const char* bad : {"", "rect", "rect 10x10", "blob 10x10 #ffffff", "rect 10 #ffffff", "rect 0x10 #ffffff",
                            "rect 10x-1 #ffffff", "rect 5000x10 #ffffff", "rect 10x10 ffffff", "rect 10x10 #fffff",
                            "rect 10x10 #ffffff,", "rect 10x10 #ffffff cels:0", "rect 10x10 #ffffff cels:65",
                            "rect 1000x10 #ffffff cels:5", "rect 10x10 #ffffff cels:0x3", "rect 10x10 #ffffff cels:9x8",
                            "rect 10x800 #ffffff cels:1x6", "rect 10x10 #ffffff series:3/3",
                            "rect 10x10 #ffffff series:1", "rect 10x10 #ffffff cels:2 series:-1/4"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParsePictureSpec(bad, &s, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(MkdataSpec, TheAlphaHugsTheShape)
{
    PictureSpec s;
    std::string error;
    ASSERT_TRUE(ParsePictureSpec("ellipse 40x20 #3a4c66 look:flat", &s, &error));
    auto ellipse = RenderPicture(s);
    EXPECT_EQ(Pixel(*ellipse, 20, 10), 0xFF3A4C66u);
    EXPECT_EQ(Pixel(*ellipse, 0, 0), 0u);
    EXPECT_EQ(Pixel(*ellipse, 39, 19), 0u);

    ASSERT_TRUE(ParsePictureSpec("frame 30x30 #ffffff look:flat", &s, &error));
    auto frame = RenderPicture(s);
    EXPECT_EQ(Pixel(*frame, 2, 15), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(*frame, 15, 15), 0u);

    ASSERT_TRUE(ParsePictureSpec("arch 20x40 #808080 look:flat", &s, &error));
    auto arch = RenderPicture(s);
    EXPECT_EQ(Pixel(*arch, 0, 0), 0u);
    EXPECT_EQ(Pixel(*arch, 10, 1), 0xFF808080u);
    EXPECT_EQ(Pixel(*arch, 0, 39), 0xFF808080u);

    ASSERT_TRUE(ParsePictureSpec("vgrad 4x11 #000000,#ff0000 look:flat", &s, &error));
    auto gradient = RenderPicture(s);
    EXPECT_EQ(Pixel(*gradient, 1, 0), 0xFF000000u);
    EXPECT_EQ(Pixel(*gradient, 1, 5), 0xFF800000u);
    EXPECT_EQ(Pixel(*gradient, 1, 10), 0xFFFF0000u);

    ASSERT_TRUE(ParsePictureSpec("tray 4x12 #000000,#ff0000 look:flat", &s, &error));
    auto tray = RenderPicture(s);
    EXPECT_EQ(Pixel(*tray, 1, 2), 0u);
    EXPECT_EQ(Pixel(*tray, 1, 3), 0xFF000000u);
    EXPECT_EQ(Pixel(*tray, 1, 11), 0xFFFF0000u);

    // An outline rims the shape inside its edge; the middle keeps its paint.
    ASSERT_TRUE(ParsePictureSpec("triangle 32x32 #f0e6c8 look:flat outline:#1c140c", &s, &error)) << error;
    EXPECT_EQ(s.mOutline, 0xFF1C140Cu);
    auto pointer = RenderPicture(s);
    EXPECT_EQ(Pixel(*pointer, 16, 24), 0xFFF0E6C8u);
    EXPECT_EQ(Pixel(*pointer, 16, 31), 0xFF1C140Cu) << "the base";
    EXPECT_EQ(Pixel(*pointer, 2, 30), 0xFF1C140Cu) << "a side";
    EXPECT_EQ(Pixel(*pointer, 0, 0), 0u);
    ASSERT_TRUE(ParsePictureSpec("rect 10x10 #ffffff look:flat outline:#000000", &s, &error)) << error;
    auto boxed = RenderPicture(s);
    EXPECT_EQ(Pixel(*boxed, 0, 5), 0xFF000000u);
    EXPECT_EQ(Pixel(*boxed, 5, 5), 0xFFFFFFFFu);
    EXPECT_FALSE(ParsePictureSpec("rect 10x10 #ffffff outline:black", &s, &error));
    ASSERT_TRUE(ParsePictureSpec("rect 40x40 #202020 labely:8 Hi", &s, &error)) << error;
    EXPECT_EQ(s.mLabelY, 8);
    EXPECT_EQ(s.mLabel, "Hi");
    EXPECT_FALSE(ParsePictureSpec("rect 40x40 #202020 labely:40 Hi", &s, &error));
    // A layer: a piece turned over the picture.
    ASSERT_TRUE(ParsePictureSpec("rect 40x40 #000000 layer:rect/20x4/#ffffff/20/20/90", &s, &error)) << error;
    ASSERT_EQ(s.mLayers.size(), 1u);
    auto turned = RenderPicture(s);
    EXPECT_EQ(Pixel(*turned, 20, 12), 0xFFFFFFFFu) << "upright after a quarter turn";
    EXPECT_EQ(Pixel(*turned, 12, 20), 0xFF000000u);
    EXPECT_FALSE(ParsePictureSpec("rect 40x40 #000000 layer:rect/20x4/#ffffff/20/20", &s, &error));
    // Turned at any angle, in every cel of a strip, a piece is laid whole:
    // each pixel well inside its turned frame has its colour, each well
    // outside keeps the ground.
    ASSERT_TRUE(ParsePictureSpec("rect 40x30 #000000 look:flat cels:3", &s, &error)) << error;
    const auto bare = RenderPicture(s);
    for (int degrees : {0, 33, 90, 135, 200, 301}) {
        SCOPED_TRACE(degrees);
        ASSERT_TRUE(ParsePictureSpec("rect 40x30 #000000 look:flat cels:3 layer:rect/36x9/#ffffff/20/15/" +
                                         std::to_string(degrees),
                                     &s, &error))
            << error;
        auto strip = RenderPicture(s);
        ASSERT_EQ(strip->mWidth, 120);
        const double turn = degrees * 3.14159265358979323846 / 180, cs = std::cos(turn), sn = std::sin(turn);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 120; ++x) {
                // The pixel's middle in the piece's own frame, clockwise.
                const double dx = x % 40 + 0.5 - 20, dy = y + 0.5 - 15;
                const double along = std::fabs(dx * cs + dy * sn), across = std::fabs(-dx * sn + dy * cs);
                if (along < 18 - 1 && across < 4.5 - 1) {
                    ASSERT_EQ(Pixel(*strip, x, y), 0xFFFFFFFFu) << x << "," << y;
                } else if (along > 18 + 1 || across > 4.5 + 1) {
                    ASSERT_EQ(Pixel(*strip, x, y), Pixel(*bare, x, y)) << x << "," << y;
                }
            }
    }
    // A layer of its own material is grained and lit where a plain one is
    // one colour, with its rim and its shape's edges where they were.
    for (const char* bad : {"look:marble", "look:", "look:auto"})
        EXPECT_FALSE(ParsePictureSpec(std::string("rect 60x60 #000000 layer:ellipse/48x48/#8a8272/30/30/0/") + bad, &s,
                                      &error))
            << bad;
    ASSERT_TRUE(ParsePictureSpec("rect 60x60 #000000 look:flat layer:ellipse/48x48/#8a8272/30/30/0/#3a342c", &s, &error));
    auto plainPiece = RenderPicture(s);
    ASSERT_TRUE(ParsePictureSpec("rect 60x60 #000000 look:flat layer:ellipse/48x48/#8a8272/30/30/0/#3a342c/look:stone",
                                 &s, &error))
        << error;
    ASSERT_EQ(s.mLayers.size(), 1u);
    EXPECT_EQ(s.mLayers[0].mSpec.mLook, Look::Stone);
    EXPECT_EQ(s.mLayers[0].mSpec.mOutline, 0xFF3A342Cu);
    auto stonePiece = RenderPicture(s);
    std::set<uint32_t> plainColours, stoneColours;
    for (int y = 18; y < 42; ++y)
        for (int x = 18; x < 42; ++x) {
            plainColours.insert(Pixel(*plainPiece, x, y));
            stoneColours.insert(Pixel(*stonePiece, x, y));
        }
    EXPECT_EQ(plainColours.size(), 1u);
    EXPECT_GT(stoneColours.size(), 8u) << "grain and light";
    EXPECT_EQ(Pixel(*stonePiece, 30, 7), Pixel(*plainPiece, 30, 7)) << "the rim";
    EXPECT_EQ(Pixel(*stonePiece, 2, 2), Pixel(*plainPiece, 2, 2)) << "the ground untouched";
    // Under layers a ground of clear colours keeps its paint for a form
    // without alpha, while the alpha is the layers' alone (the menu's sky,
    // drawn again over what the game lays between its two passes).
    ASSERT_TRUE(ParsePictureSpec("vgrad 40x40 #20283800,#20283800 layer:rect/10x10/#ffffff/20/20/45", &s, &error));
    auto ground = RenderPicture(s);
    EXPECT_EQ(Pixel(*ground, 2, 2) >> 24, 0u) << "the ground is clear";
    EXPECT_NE(Pixel(*ground, 2, 2) & 0xFFFFFFu, 0u) << "but painted";
    EXPECT_EQ(Pixel(*ground, 20, 20), 0xFFFFFFFFu) << "the piece is whole";
    int edges = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (const uint32_t p = Pixel(*ground, x, y); (p >> 24) > 0 && (p >> 24) < 0xFF) {
                ++edges;
                EXPECT_LT(p & 0xFFu, 0xF0u) << "the piece's soft edge blends into the ground at " << x << "," << y;
            }
    EXPECT_GT(edges, 8);
    for (const char* opaque : {"vgrad 40x40 #202838,#202838 layer:rect/10x10/#ffffff/20/20/0",
                               "vgrad 40x40 #20283800,#202838 layer:rect/10x10/#ffffff/20/20/0"}) {
        ASSERT_TRUE(ParsePictureSpec(opaque, &s, &error)) << error;
        EXPECT_NE(Pixel(*RenderPicture(s), 2, 38) >> 24, 0u) << opaque;
    }

    ASSERT_TRUE(ParsePictureSpec("glow 21x21 #ffffff", &s, &error));
    auto glow = RenderPicture(s);
    EXPECT_EQ(Pixel(*glow, 10, 10), 0xFFFFFFFFu);
    EXPECT_LT(Pixel(*glow, 15, 10) >> 24, 0xA0u);
    EXPECT_LT(Pixel(*glow, 19, 10) >> 24, Pixel(*glow, 15, 10) >> 24);
    EXPECT_EQ(Pixel(*glow, 0, 0), 0u);
    // Every cel's edge is clear, in either look: a glow scaled up or cut
    // from its strip shows no edge of its box or of the next cel.
    for (const char* strip : {"glow 8x8 #ffffff cels:3", "glow 48x24 #ffcc66 cels:4", "glow 9x9 #a0c0ff look:flat"}) {
        ASSERT_TRUE(ParsePictureSpec(strip, &s, &error)) << error;
        auto lit = RenderPicture(s);
        for (int cel = 0; cel < s.mCels; ++cel) {
            const int left = cel * s.mWidth, right = left + s.mWidth - 1;
            for (int i = 0; i < s.mWidth; ++i)
                EXPECT_TRUE(Pixel(*lit, left + i, 0) >> 24 == 0 && Pixel(*lit, left + i, s.mHeight - 1) >> 24 == 0)
                    << strip << " cel " << cel << " column " << i;
            for (int i = 0; i < s.mHeight; ++i)
                EXPECT_TRUE(Pixel(*lit, left, i) >> 24 == 0 && Pixel(*lit, right, i) >> 24 == 0)
                    << strip << " cel " << cel << " row " << i;
            EXPECT_GT(Pixel(*lit, left + s.mWidth / 2, s.mHeight / 2) >> 24, 0x80u) << strip;
        }
    }
}

TEST(MkdataSpec, AStripRepeatsTheShapeAlongItsColours)
{
    PictureSpec s;
    std::string error;
    ASSERT_TRUE(ParsePictureSpec("rect 10x8 #000000,#0000ff cels:3 look:flat", &s, &error));
    auto strip = RenderPicture(s);
    ASSERT_EQ(strip->mWidth, 30);
    ASSERT_EQ(strip->mHeight, 8);
    EXPECT_EQ(Pixel(*strip, 5, 4), 0xFF000000u);
    EXPECT_EQ(Pixel(*strip, 15, 4), 0xFF000080u);
    EXPECT_EQ(Pixel(*strip, 25, 4), 0xFF0000FFu);
    // The odd cel is smaller: its corner is mostly clear.
    EXPECT_LT(Pixel(*strip, 10, 0) >> 24, 0x40u);
    EXPECT_EQ(Pixel(*strip, 0, 0), 0xFF000000u);
}

// A grid fills row by row, its colour moving along the cels in that order;
// a shadow is the softened silhouette in its colour; a member of a series
// takes its place's colour; the frame pieces are bands on clear pictures.
TEST(MkdataSpec, GridsShadowsSeriesAndFramePieces)
{
    PictureSpec s;
    std::string error;
    ASSERT_TRUE(ParsePictureSpec("rect 10x8 #000000,#0000ff cels:2x3 look:flat", &s, &error)) << error;
    EXPECT_EQ(s.mCels, 2);
    EXPECT_EQ(s.mRows, 3);
    auto grid = RenderPicture(s);
    ASSERT_EQ(grid->mWidth, 20);
    ASSERT_EQ(grid->mHeight, 24);
    EXPECT_EQ(Pixel(*grid, 5, 4), 0xFF000000u) << "cel 0";
    EXPECT_EQ(Pixel(*grid, 15, 12), 0xFF000099u) << "cel 3, three fifths along";
    EXPECT_EQ(Pixel(*grid, 15, 20), 0xFF0000FFu) << "cel 5";

    ASSERT_TRUE(ParsePictureSpec("ellipse 48x32 #00000080 shadow", &s, &error)) << error;
    EXPECT_TRUE(s.mShadow);
    auto shadow = RenderPicture(s);
    EXPECT_EQ(Pixel(*shadow, 24, 16), 0x80000000u) << "half dark in the middle";
    EXPECT_EQ(Pixel(*shadow, 0, 0), 0u);
    const uint32_t rim = Pixel(*shadow, 3, 16) >> 24;
    EXPECT_GT(rim, 0u);
    EXPECT_LT(rim, 0x80u) << "soft at its rim";

    ASSERT_TRUE(ParsePictureSpec("rect 4x4 #000000,#ff0000 shadow series:2/5 No.", &s, &error)) << error;
    EXPECT_EQ(s.mColor, 0xFF800000u);
    EXPECT_EQ(s.mLabel, "No.");

    // The frame pieces carry their band where they meet the box.
    ASSERT_TRUE(ParsePictureSpec("ledge 8x15 #ffffff,#000000 look:flat", &s, &error)) << error;
    auto ledge = RenderPicture(s);
    EXPECT_EQ(Pixel(*ledge, 4, 1), 0u) << "clear above";
    EXPECT_EQ(Pixel(*ledge, 4, 2), 0xFFFFFFFFu) << "lit at its outer edge";
    EXPECT_EQ(Pixel(*ledge, 4, 14) >> 24, 0xFFu);
    ASSERT_TRUE(ParsePictureSpec("wall 30x8 #ffffff,#000000 look:flat", &s, &error)) << error;
    auto wall = RenderPicture(s);
    EXPECT_EQ(Pixel(*wall, 16, 4), 0u) << "clear to the left";
    EXPECT_EQ(Pixel(*wall, 17, 4), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(*wall, 29, 4) >> 24, 0xFFu);
    ASSERT_TRUE(ParsePictureSpec("bracket 30x17 #ffffff,#000000 look:flat", &s, &error)) << error;
    auto bracket = RenderPicture(s);
    EXPECT_EQ(Pixel(*bracket, 17, 2), 0u) << "rounded outside";
    EXPECT_EQ(Pixel(*bracket, 10, 10), 0u) << "clear beside the ledge's band";
    EXPECT_EQ(Pixel(*bracket, 25, 1), 0u) << "clear above the wall's band";
    EXPECT_EQ(Pixel(*bracket, 24, 3) >> 24, 0xFFu) << "the ledge";
    EXPECT_EQ(Pixel(*bracket, 18, 10) >> 24, 0xFFu) << "the wall";
    EXPECT_EQ(Pixel(*bracket, 29, 16) >> 24, 0xFFu) << "the corner of the box";
}

// The pictures the data describes: one per "gen" beside a picture
// attribute and one per row of the asset table, the same bytes on every
// run; any bad description fails the run.
class MkdataData : public ::testing::Test {
protected:
    int Run(const std::string& out, const std::string& font = "")
    {
        Jorl::Platform::MakeFolderTree(out);
        return RunMkdata(out + " " + mFolder / "data" + " " + mFolder / "assets.tsv" + (font.empty() ? "" : " " + font));
    }
    void Write(const std::string& name, const std::string& text) { JorlTest::WriteFile(mFolder / name, text); }

    JorlTest::TempFolder mFolder;
};

TEST_F(MkdataData, TwoRunsGiveTheSameBytesForTheSceneAndTheTable)
{
    Write("data/S.xml", R"(<level><object name="a"><state img="data/S/a" gen="ellipse 30x20 #102030"/>
        <state img="data/S/a" gen="ellipse 30x20 #102030"/></object></level>)");
    Write("data/inventory.xml", R"(<inventory><item name="i" full="data/items/i" icon="data/items/i_icon"
        gen="rect 12x12 #ffffff"/></inventory>)");
    Write("assets.tsv", "# comment\n\ndata/menu/bar\t8x4\tvgrad #000000,#ffffff\t2\t\n"
                        "data/menu/mark.tga\t4x3\trect #102030 look:flat\t1\t\n");
    ASSERT_EQ(Run(mFolder / "one"), 0);
    ASSERT_EQ(Run(mFolder / "two"), 0);
    for (const char* file :
         {"data/S/a.png", "data/items/i.png", "data/items/i_icon.png", "data/menu/bar.png", "data/menu/mark.tga"}) {
        SCOPED_TRACE(file);
        const std::string one = JorlTest::ReadFile(mFolder / "one/" + file);
        EXPECT_FALSE(one.empty());
        EXPECT_EQ(one, JorlTest::ReadFile(mFolder / "two/" + file));
    }
    auto bar = ImageLib::ReadPNG(mFolder / "one/data/menu/bar.png");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetWidth(), 16);
    // A ".tga" row is written as the game's 32-bit TGA, under that name.
    auto mark = ImageLib::ReadTGA(mFolder / "one/data/menu/mark.tga");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->GetWidth(), 4);
    EXPECT_EQ(mark->GetHeight(), 3);
    EXPECT_EQ(mark->GetBits()[2 * 4 + 3], 0xFF102030u);
}

// The puzzles' tables beside the asset table draw their rows too; a
// series "{A..B}" is one picture per number, each labelled by "{}".
TEST_F(MkdataData, PuzzleTablesAndNumberedSeries)
{
    Write("data/S.xml", "<level/>");
    Write("assets.tsv", "data/menu/bar\t8x4\trect #000000\t1\t\n");
    Write("puzzles/MGTest.tsv", "# The test's pictures.\ndata/T/eye_{1..3}_ba\t6x6\tellipse #000000,#ff0000 look:flat\t1\t\n"
                                "data/T/book{08..10}\t6x6\trect #102030\t1\t\n"
                                "data/T/grid\t5x4\trect #102030\t5x7\t\n"
                                "data/T/shadow\t6x6\trect #00000080 shadow\t1\t\n");
    ASSERT_EQ(Run(mFolder / "out"), 0);
    for (const char* file : {"data/menu/bar.png", "data/T/eye_1_ba.png", "data/T/eye_3_ba.png", "data/T/book08.png",
                             "data/T/book09.png", "data/T/book10.png", "data/T/shadow.png"})
        EXPECT_TRUE(std::filesystem::exists(mFolder / "out/" + file)) << file;
    auto last = ImageLib::ReadPNG(mFolder / "out/data/T/eye_3_ba.png");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetBits()[3 * 6 + 3], 0xFFFF0000u) << "the series' last colour";
    auto grid = ImageLib::ReadPNG(mFolder / "out/data/T/grid.png");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetWidth(), 25);
    EXPECT_EQ(grid->GetHeight(), 28);

    for (const char* bad : {"data/T/x_{3..1}\t6x6\trect #000000\t1\t\n", "data/T/x_{1..}\t6x6\trect #000000\t1\t\n",
                            "data/T/x_{a..b}\t6x6\trect #000000\t1\t\n", "data/T/x\t6x6\trect #000000\t0x3\t\n"}) {
        SCOPED_TRACE(bad);
        Write("puzzles/MGTest.tsv", bad);
        EXPECT_EQ(Run(mFolder / "bad"), 1);
    }
}

TEST_F(MkdataData, BadDataFailsTheRun)
{
    const char* scenes[] = {
        R"(<level><object><state img="data/S/a" gen="blob 1x1 #000000"/></object></level>)",
        R"(<level><object><state gen="rect 1x1 #000000"/></object></level>)",
        R"(<level><object><state img="data/S/a" gen="rect 1x1 #000000"/><state img="data/S/a" gen="rect 2x2 #000000"/></object></level>)",
        R"(<level><object><state img="../outside" gen="rect 1x1 #000000"/></object></level>)",
    };
    Write("assets.tsv", "");
    for (const char* scene : scenes) {
        SCOPED_TRACE(scene);
        Write("data/S.xml", scene);
        EXPECT_EQ(Run(mFolder / "out"), 1);
    }
    Write("data/S.xml", "<level/>");
    Write("assets.tsv", "data/x\t8x8\trect #000000\t1\tA label\n");
    EXPECT_EQ(Run(mFolder / "out"), 1);
    Write("assets.tsv", "");
    EXPECT_EQ(RunMkdata(mFolder / "out" + " " + mFolder / "data"), 2);
}

// A row whose path ends in ".jpg", ".tga" or ".gif" is written in that form
// and reads back through the game's readers: the JPEG with a greyscale
// alpha file beside it that the loader joins to it, the TGA exact, the GIF
// with its clear index where the shape is not.
TEST_F(MkdataData, EachFileFormReadsBackAsDrawn)
{
    Write("data/S.xml", "<level/>");
    Write("assets.tsv", "data/j.jpg\t40x30\tellipse #4080c0 look:flat\t1\t\n"
                        "data/t.tga\t20x10\tellipse #c08040,#4080c0\t2\t\n"
                        "data/g.gif\t300x20\tarch #5a7090\t1\t\n");
    ASSERT_EQ(Run(mFolder / "out"), 0);
    PictureSpec spec;
    std::string error;

    ASSERT_TRUE(ParsePictureSpec("ellipse 20x10 #c08040,#4080c0 cels:2", &spec, &error));
    auto drawn = RenderPicture(spec);
    auto tga = ImageLib::ReadTGA(mFolder / "out/data/t.tga");
    ASSERT_NE(tga, nullptr);
    ASSERT_EQ(tga->GetWidth(), 40);
    EXPECT_TRUE(std::equal(tga->GetBits(), tga->GetBits() + 400, drawn->GetBits()));

    ASSERT_TRUE(ParsePictureSpec("ellipse 40x30 #4080c0", &spec, &error));
    drawn = RenderPicture(spec);
    auto alpha = ImageLib::ReadPNG(mFolder / "out/data/_j.png");
    ASSERT_NE(alpha, nullptr);
    ASSERT_EQ(alpha->GetWidth(), 40);
    ASSERT_EQ(alpha->GetHeight(), 30);
    auto joined = ImageLib::LoadImageFile(mFolder / "out/data/j", true);
    ASSERT_NE(joined, nullptr);
    for (int i = 0; i < 40 * 30; ++i) {
        EXPECT_EQ(alpha->GetBits()[i] & 0xFF, drawn->GetBits()[i] >> 24) << i;
        EXPECT_EQ(joined->GetBits()[i] >> 24, drawn->GetBits()[i] >> 24) << i;
    }
    EXPECT_NEAR(double((joined->GetBits()[15 * 40 + 20] >> 8) & 0xFF), 0x80, 8) << "JPEG keeps the colour closely";

    ASSERT_TRUE(ParsePictureSpec("arch 300x20 #5a7090", &spec, &error));
    drawn = RenderPicture(spec);
    auto gif = ImageLib::ReadGIF(mFolder / "out/data/g.gif");
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(gif->GetWidth(), 300);
    ASSERT_EQ(gif->GetHeight(), 20);
    for (int i = 0; i < 300 * 20; ++i) {
        const bool shown = (drawn->GetBits()[i] >> 24) >= 0x80;
        EXPECT_EQ(gif->GetBits()[i], shown ? 0xFF5A7090u : gif->GetBits()[i] & 0x00FFFFFFu) << i;
    }
}

// A large grained surface named without a form is written as a JPEG and
// its alpha file where those are much the smaller, which the game finds
// under the name; a plain one stays PNG, and a form that an earlier run
// left under the name goes, or the game would find it first.
TEST_F(MkdataData, LargeGrainedSurfacesBecomeJPEGs)
{
    Write("data/S.xml", "<level/>");
    Write("assets.tsv", "data/stone\t400x300\tellipse #707880 look:stone\t1\t\n"
                        "data/plain\t400x300\tellipse #707880 look:flat\t1\t\n");
    Write("out/data/plain.jpg", "from an earlier run");
    Write("out/data/_plain.png", "from an earlier run");
    ASSERT_EQ(Run(mFolder / "out"), 0);
    const std::filesystem::path out = mFolder / "out/data";
    EXPECT_TRUE(std::filesystem::exists(out / "stone.jpg"));
    EXPECT_TRUE(std::filesystem::exists(out / "_stone.png"));
    EXPECT_FALSE(std::filesystem::exists(out / "stone.png"));
    EXPECT_TRUE(std::filesystem::exists(out / "plain.png"));
    EXPECT_FALSE(std::filesystem::exists(out / "plain.jpg"));
    EXPECT_FALSE(std::filesystem::exists(out / "_plain.png"));

    PictureSpec spec;
    std::string error;
    ASSERT_TRUE(ParsePictureSpec("ellipse 400x300 #707880 look:stone", &spec, &error)) << error;
    const auto drawn = RenderPicture(spec);
    const auto stone = ImageLib::LoadImageFile((out / "stone").string(), true);
    ASSERT_NE(stone, nullptr);
    ASSERT_EQ(stone->GetWidth(), 400);
    double squares = 0;
    for (int i = 0; i < 400 * 300; ++i) {
        ASSERT_EQ(stone->GetBits()[i] >> 24, drawn->GetBits()[i] >> 24) << "the alpha exact at " << i;
        if ((drawn->GetBits()[i] >> 24) == 0xFF) {
            const int d = int((stone->GetBits()[i] >> 8) & 0xFF) - int((drawn->GetBits()[i] >> 8) & 0xFF);
            squares += d * d;
        }
    }
    EXPECT_LT(std::sqrt(squares / (400 * 300 * 0.78)), 6.0) << "the colour close";
}

// A "scene" row lays the scene's first states out on the canvas as the game
// places them (a child at its parent's position plus its own, less its
// hotspot; additive pictures added; hit zones and later states left out;
// the first cel of a strip) and reduces the canvas to the row's size.
TEST_F(MkdataData, AScreenshotRowReducesTheSceneAsItOpens)
{
    Write("data/S.xml", R"(<level>
        <object name="back"><state img="data/S/back" gen="rect 1024x768 #000080 look:flat" pos="0,0"/></object>
        <object name="box"><state img="data/S/box" gen="rect 100x100 #ff0000 look:flat" pos="210,100" hotspot="50,0"/>
          <state img="data/S/other" gen="rect 1024x768 #00ff00" pos="0,0"/></object>
        <object name="kid" parent="box"><state img="data/S/kid" gen="rect 20x20 #ffffff cels:2 look:flat" pos="400,300"/></object>
        <object name="add"><state img="data/S/add" gen="rect 100x100 #200000 look:flat" pos="600,500" is_add="true"/></object>
        <object name="zone"><state img="data/S/zone" gen="rect 1024x768 #ffff00" pos="0,0" is_hitzone="true"/></object>
        </level>)");
    Write("assets.tsv", "data/shot\t512x384\tscene S\t1\t\n");
    ASSERT_EQ(Run(mFolder / "out"), 0);
    auto shot = ImageLib::ReadPNG(mFolder / "out/data/shot.png");
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->GetWidth(), 512);
    ASSERT_EQ(shot->GetHeight(), 384);
    auto at = [&](int x, int y) { return shot->GetBits()[y * 512 + x]; };
    EXPECT_EQ(at(10, 10), 0xFF000080u) << "the back";
    EXPECT_EQ(at(100, 75), 0xFFFF0000u) << "the box, its hotspot at (210, 100)";
    EXPECT_EQ(at(74, 75), 0xFF000080u);
    EXPECT_EQ(at(307, 205), 0xFFFFFFFFu) << "the child at (610, 400)";
    EXPECT_EQ(at(320, 205), 0xFF000080u) << "only the strip's first cel";
    EXPECT_EQ(at(325, 275), 0xFF200080u) << "added to the back";
    // The reduction averages: a pixel half on the box, half on the back.
    Write("assets.tsv", "data/shot\t16x12\tscene S\t1\t\n");
    ASSERT_EQ(Run(mFolder / "out"), 0);
    shot = ImageLib::ReadPNG(mFolder / "out/data/shot.png");
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->GetBits()[2 * 16 + 2], 0xFF800040u) << "x 128..192 over a box from 160";
    // A scene that does not exist, a size that is no size or a path in the
    // scene's name fail the run.
    for (const char* row : {"data/shot\t16x12\tscene Nowhere\t1\t\n", "data/shot\t0x12\tscene S\t1\t\n",
                            "data/shot\t16x12\tscene ../S\t1\t\n"}) {
        SCOPED_TRACE(row);
        Write("assets.tsv", row);
        EXPECT_EQ(Run(mFolder / "out"), 1);
    }
}

// The sample game's data drawn again gives the very files the build drew.
TEST(Mkdata, TheSampleDataIsTheSameOnEveryRun)
{
    JorlTest::TempFolder out;
    const std::string source = JORL_SOURCE_DIR;
    ASSERT_EQ(RunMkdata(out.Path() + " " + source + "/data " + source + "/tools/mkdata/assets.tsv " + JORL_GAME_DATA +
                        "/fonts/medium.txt"),
              0);
    int compared = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(out / "data")) {
        if (!entry.is_regular_file())
            continue;
        const std::string name = entry.path().lexically_relative(out / "data").generic_string();
        SCOPED_TRACE(name);
        EXPECT_EQ(JorlTest::ReadFile(entry.path()), JorlTest::ReadFile(std::string(JORL_GAME_DATA) + "/" + name));
        ++compared;
    }
    EXPECT_GT(compared, 150);
}

// A label is written across the middle of each cel in the game's medium
// font: light letters with a dark shadow on a dark button, only where the
// text runs; without the font the run fails.
TEST_F(MkdataData, LabelsAreWrittenInTheGamesFont)
{
    Write("data/S.xml", "<level/>");
    Write("assets.tsv", "data/b\t120x40\trect #303040 look:flat\t2\tOK\n");
    const std::string font = std::string(JORL_GAME_DATA) + "/fonts/medium.txt";
    ASSERT_EQ(Run(mFolder / "out", font), 0);
    auto labelled = ImageLib::ReadPNG(mFolder / "out/data/b.png");
    ASSERT_NE(labelled, nullptr);
    ASSERT_EQ(labelled->GetWidth(), 240);
    for (int cel = 0; cel < 2; ++cel) {
        SCOPED_TRACE(cel);
        int light = 0, lightLeft = 400, lightRight = -1;
        for (int y = 0; y < 40; ++y)
            for (int x = cel * 120; x < cel * 120 + 120; ++x) {
                const uint32_t p = Pixel(*labelled, x, y);
                if (((p >> 8) & 0xFF) > 0xC0) {
                    ++light;
                    lightLeft = std::min(lightLeft, x);
                    lightRight = std::max(lightRight, x);
                }
            }
        EXPECT_GT(light, 20) << "the letters";
        // Centred: as much room on either side, within a pixel or two.
        EXPECT_NEAR(lightLeft - cel * 120, cel * 120 + 119 - lightRight, 3);
        EXPECT_EQ(Pixel(*labelled, cel * 120 + 12, 6), 0xFF303040u) << "away from the text the fill stays";
    }
    PictureSpec spec;
    std::string error;
    ASSERT_TRUE(ParsePictureSpec("rect 120x40 #303040 cels:2 look:flat", &spec, &error));
    auto plain = RenderPicture(spec);
    EXPECT_FALSE(std::equal(plain->GetBits(), plain->GetBits() + 240 * 40, labelled->GetBits()));

    EXPECT_EQ(Run(mFolder / "out2", mFolder / "none.txt"), 1);
    EXPECT_EQ(Run(mFolder / "out3"), 1) << "a label needs the font";

    // Marks: short texts at points, as a block's edge digits; light on the
    // dark fill around each point only.
    Write("assets.tsv", "data/m\t60x60\trect #303040 mark:10/30/4 mark:50/30/7\t1\t\n");
    ASSERT_EQ(Run(mFolder / "out4", font), 0);
    auto marked = ImageLib::ReadPNG(mFolder / "out4/data/m.png");
    ASSERT_NE(marked, nullptr);
    auto lightNear = [&](int cx) {
        int light = 0;
        for (int y = 20; y < 40; ++y)
            for (int x = cx - 8; x <= cx + 8; ++x)
                light += ((Pixel(*marked, x, y) >> 8) & 0xFF) > 0xC0;
        return light;
    };
    EXPECT_GT(lightNear(10), 3);
    EXPECT_GT(lightNear(50), 3);
    EXPECT_EQ(lightNear(30), 0) << "nothing between them";
    EXPECT_EQ(Run(mFolder / "out5"), 1) << "marks need the font too";
    ASSERT_TRUE(ParsePictureSpec("rect 60x60 #303040 mark:10/30/4 Hi", &spec, &error)) << error;
    ASSERT_EQ(spec.mMarks.size(), 1u);
    EXPECT_EQ(spec.mMarks[0].text, "4");
    EXPECT_EQ(spec.mLabel, "Hi");
    for (const char* bad : {"rect 60x60 #303040 mark:60/30/4", "rect 60x60 #303040 mark:10/30/",
                            "rect 60x60 #303040 mark:10/4", "rect 60x60 #303040 mark:a/1/4"})
        EXPECT_FALSE(ParsePictureSpec(bad, &spec, &error)) << bad;
}

namespace {

int Luma(uint32_t p) { return int(((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10; }

std::unique_ptr<ImageLib::Image> Draw(const std::string& text)
{
    PictureSpec spec;
    std::string error;
    EXPECT_TRUE(ParsePictureSpec(text, &spec, &error)) << text << ": " << error;
    return RenderPicture(spec);
}

} // namespace

// A look keeps the plain picture's alpha pixel for pixel, so the game's hit
// tests see the same shape; it gives the surface grain and light, and the
// same description always gives the same pixels.
TEST(MkdataSpec, LooksKeepTheAlphaAndAddGrainAndLight)
{
    const char* specs[] = {
        "rect 60x40 #6a5a40",        "ellipse 60x40 #3a4c66",     "ellipse 70x20 #3a4c66",
        "arch 60x80 #6b6f7c",        "triangle 40x60 #16261c",    "frame 40x40 #8a7a5a",
        "button 80x30 #b89858",      "tray 60x40 #6a5238,#2e2418", "spread 90x60 #f4ecd8",
        "vgrad 30x60 #34405c,#6a7388", "hgrad 30x20 #b0c8ff00,#d8e4ffff", "rect 30x20 #5a2e28 cels:3",
        "rect 60x60 #6a5a40 look:stone", "rect 60x60 #6a5a40 look:wood", "rect 60x60 #6a5a40 look:cloth",
        "rect 60x60 #6a5a40 look:foliage", "rect 60x60 #6a5a40 look:water", "rect 60x60 #6a5a40 look:metal",
        "rect 60x60 #6a5a40 look:glass", "rect 60x60 #6a5a40 look:paper", "rect 60x60 #6a5a40 look:sky",
        "rect 60x60 #6a5a40 look:cobbles", "rect 60x60 #6a5a40 look:painted",
    };
    for (const char* text : specs) {
        SCOPED_TRACE(text);
        const auto shaded = Draw(text), again = Draw(text), plain = Draw(std::string(text) + " look:flat");
        ASSERT_TRUE(shaded && again && plain);
        ASSERT_EQ(shaded->mWidth, plain->mWidth);
        ASSERT_EQ(shaded->mHeight, plain->mHeight);
        const int count = shaded->mWidth * shaded->mHeight;
        std::vector<uint32_t> colours;
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(shaded->mBits[i] >> 24, plain->mBits[i] >> 24) << "pixel " << i;
            if (shaded->mBits[i] >> 24 != 0)
                colours.push_back(shaded->mBits[i]);
        }
        EXPECT_TRUE(std::equal(shaded->GetBits(), shaded->GetBits() + count, again->GetBits())) << "seeded, not random";
        std::sort(colours.begin(), colours.end());
        colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
        EXPECT_GT(colours.size(), 6u) << "grain and light, not one flat colour";
    }
    // The data's colour stays the colour of the surface's middle, on average.
    const auto wall = Draw("rect 200x120 #6b6f7c look:stone");
    double green = 0;
    for (int y = 20; y < 100; ++y)
        for (int x = 20; x < 180; ++x)
            green += (wall->mBits[y * 200 + x] >> 8) & 0xFF;
    EXPECT_NEAR(green / (80 * 160), 0x6F, 0x6F * 0.12);
    // The words of a look are read; an unknown one is refused.
    PictureSpec spec;
    std::string error;
    ASSERT_TRUE(ParsePictureSpec("rect 10x10 #ffffff look:wood cels:2 Oak", &spec, &error)) << error;
    EXPECT_EQ(spec.mLook, Look::Wood);
    EXPECT_EQ(spec.mCels, 2);
    EXPECT_EQ(spec.mLabel, "Oak");
    EXPECT_FALSE(ParsePictureSpec("rect 10x10 #ffffff look:marble", &spec, &error));
}

// A slow gradient is dithered: the stripes of a plain one become a fine
// pattern whose mean follows the gradient, so no band shows.
TEST(MkdataSpec, GradientsAreDitheredNotBanded)
{
    const auto dithered = Draw("vgrad 32x512 #000000,#101010 look:smooth");
    const auto plain = Draw("vgrad 32x512 #000000,#101010 look:flat");
    double worstDithered = 0, worstPlain = 0;
    for (int block = 0; block < 64; ++block) {
        double sumDithered = 0, sumPlain = 0, expected = 0;
        for (int y = block * 8; y < block * 8 + 8; ++y) {
            expected += 16.0 * y / 511 * 32;
            for (int x = 0; x < 32; ++x) {
                sumDithered += dithered->mBits[y * 32 + x] & 0xFF;
                sumPlain += plain->mBits[y * 32 + x] & 0xFF;
            }
        }
        worstDithered = std::max(worstDithered, std::fabs(sumDithered - expected) / 256);
        worstPlain = std::max(worstPlain, std::fabs(sumPlain - expected) / 256);
    }
    EXPECT_LT(worstDithered, 0.1) << "each stripe's mean on the gradient";
    EXPECT_GT(worstPlain, 0.3) << "the plain gradient steps in bands";
}

// A fade fitted to the software drawing's alpha steps ("steps:8/240") holds
// no alpha that drawing would step (1 to 8 are left, 240 to 254 written
// opaque): across either step it is dithered between the step's ends, and
// every eight-by-eight block's mean alpha still follows the fade. A bad
// steps word, or one on another shape, is refused.
TEST(MkdataSpec, AFadeFittedToAlphaStepsIsDitheredAcrossThem)
{
    const auto fade = Draw("hgrad 512x16 #00000000,#000000 steps:8/240");
    const auto plain = Draw("hgrad 512x16 #00000000,#000000");
    double worst = 0;
    for (int block = 0; block < 64; ++block) {
        double sum = 0, expected = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = block * 8; x < block * 8 + 8; ++x) {
                const uint32_t a = fade->mBits[y * 512 + x] >> 24;
                ASSERT_TRUE(a == 0 || (a > 8 && a < 240) || a == 255) << x << "," << y << ": " << a;
                sum += a;
                expected += plain->mBits[y * 512 + x] >> 24;
            }
        worst = std::max(worst, std::fabs(sum - expected) / 64);
    }
    EXPECT_LT(worst, 0.6) << "each block's mean alpha on the fade";
    EXPECT_EQ(fade->mBits[0] >> 24, 0u);
    EXPECT_EQ(fade->mBits[511] >> 24, 255u);

    PictureSpec spec;
    std::string error;
    ASSERT_TRUE(ParsePictureSpec("vgrad 8x8 #00000000,#000000 steps:8/240", &spec, &error)) << error;
    EXPECT_EQ(spec.mClearTo, 8);
    EXPECT_EQ(spec.mOpaqueFrom, 240);
    for (const char* bad : {"rect 8x8 #000000 steps:8/240", "hgrad 8x8 #000000 steps:8", "hgrad 8x8 #000000 steps:8/9",
                            "hgrad 8x8 #000000 steps:-1/240", "hgrad 8x8 #000000 steps:8/256",
                            "hgrad 8x8 #000000 steps:8/240x"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParsePictureSpec(bad, &spec, &error));
    }
}

// The cursors are light bodies in a dark outline, so they show on dark and
// light ground alike; the pointer's tip is the middle pixel, where the game
// holds the mouse, with nothing above or left of it but its outline.
TEST(MkdataSpec, CursorsShowOnAnyGroundAndThePointerTipsTheMiddle)
{
    for (const char* shape : {"pointer", "hand", "loupe", "gear", "go_up", "go_down", "go_left", "go_right"}) {
        SCOPED_TRACE(shape);
        const auto cursor = Draw(std::string(shape) + " 32x32 #f0e6c8");
        auto at = [&](int x, int y) { return x < 0 || y < 0 || x >= 32 || y >= 32 ? 0u : cursor->mBits[y * 32 + x]; };
        int dark = 0, light = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const uint32_t p = at(x, y);
                if (p >> 24 != 0xFF)
                    continue;
                if (Luma(p) < 50)
                    ++dark;
                if (Luma(p) > 150) {
                    ++light;
                    for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
                        EXPECT_GT(at(x + dx, y + dy) >> 24, 0x80u) << x << "," << y << " outlined";
                }
            }
        EXPECT_GT(dark, 20);
        EXPECT_GT(light, 20);
        if (std::string(shape) == "pointer") {
            EXPECT_GT(at(16, 16) >> 24, 0x80u);
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    if (x < 14 || y < 14) {
                        EXPECT_EQ(at(x, y) >> 24, 0u) << x << "," << y;
                    }
        }
    }
}

// Large objects cast a soft shadow below and to the right of them on the
// backdrop under them, and small warm flames a pool of light round them,
// where no later backdrop hides it; small things and things that leave
// (taken, opened, gone) cast none, and the objects' own pictures stay as
// they are drawn.
TEST_F(MkdataData, ObjectsCastShadowsAndFlamesLightOnTheBackdrop)
{
    Write("data/S.xml", R"(<level>
        <object name="back"><state img="data/S/back" gen="vgrad 1024x768 #606060,#606060 look:flat" pos="0,0" is_ghost="true"/></object>
        <object name="wall"><state img="data/S/wall" gen="rect 1024x100 #606060 look:flat" pos="0,0" is_ghost="true"/></object>
        <object name="box"><state img="data/S/box" gen="rect 200x100 #806040 look:smooth" pos="300,300"/></object>
        <object name="coin"><state img="data/S/coin" gen="rect 20x20 #806040" pos="600,600"/></object>
        <object name="chest"><state img="data/S/chest" gen="rect 100x80 #806040" pos="100,500"/><state name="Taken"/></object>
        <object name="flame"><state img="data/S/flame" gen="glow 40x40 #ffcc66" pos="700,200" is_add="true"/></object>
        <object name="lamp"><state img="data/S/lamp" gen="glow 40x40 #ffcc66" pos="100,30" is_add="true"/></object>
        </level>)");
    Write("assets.tsv", "");
    ASSERT_EQ(Run(mFolder / "out"), 0);
    auto back = ImageLib::ReadPNG(mFolder / "out/data/S/back.png");
    auto wall = ImageLib::ReadPNG(mFolder / "out/data/S/wall.png");
    auto box = ImageLib::ReadPNG(mFolder / "out/data/S/box.png");
    ASSERT_TRUE(back && wall && box);
    auto green = [](const ImageLib::Image& image, int x, int y) {
        return int((image.GetBits()[y * image.mWidth + x] >> 8) & 0xFF);
    };
    EXPECT_EQ(green(*back, 900, 700), 0x60) << "far from everything";
    EXPECT_LT(green(*back, 495, 405), 0x50) << "the box's shadow";
    EXPECT_EQ(green(*back, 610, 620), 0x60) << "the coin casts none";
    EXPECT_EQ(green(*back, 195, 585), 0x60) << "nor does a large thing that is taken";
    EXPECT_GT(green(*back, 750, 220), 0x68) << "the flame's light";
    EXPECT_GT(green(*wall, 130, 60), 0x68) << "the lamp's light on the wall";
    EXPECT_EQ(green(*back, 130, 60), 0x60) << "where the wall hides the back, nothing is cast";
    const auto drawn = Draw("rect 200x100 #806040 look:smooth");
    EXPECT_TRUE(std::equal(drawn->GetBits(), drawn->GetBits() + 200 * 100, box->GetBits())) << "the box as drawn";
}

namespace {

// The box round the pixels covered at least that much (half, by default):
// left, top, right, bottom.
std::array<int, 4> OpaqueBox(const ImageLib::Image& image, uint32_t least = 0x80)
{
    std::array<int, 4> box{image.mWidth, image.mHeight, -1, -1};
    for (int y = 0; y < image.mHeight; ++y)
        for (int x = 0; x < image.mWidth; ++x)
            if ((Pixel(image, x, y) >> 24) >= least)
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    return box;
}

} // namespace

// Every thing a player looks for is drawn inside its picture with a clear
// rim, fitted to it, draws the same pixels every time, and differs from
// every other thing drawn in the same colour (a name drawing another's
// sketch, or nothing, would pass a look at the data unnoticed).
TEST(MkdataThings, EachIsDrawnInItsBoxAndNoTwoAreAlike)
{
    const std::vector<std::string> names = ThingNames();
    ASSERT_GE(names.size(), 50u);
    std::vector<std::unique_ptr<ImageLib::Image>> drawn;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string text = name + " 64x64 #a08060";
        auto picture = Draw(text);
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->mWidth, 64);
        const auto again = Draw(text);
        EXPECT_TRUE(std::equal(picture->GetBits(), picture->GetBits() + 64 * 64, again->GetBits()));
        int covered = 0, rim = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const uint32_t alpha = Pixel(*picture, x, y) >> 24;
                covered += alpha >= 0x80;
                if (x == 0 || y == 0 || x == 63 || y == 63)
                    rim += alpha >= 0x40;
            }
        EXPECT_EQ(rim, 0) << "reaches the picture's edge";
        EXPECT_GT(covered, 64 * 64 / 40) << "hardly drawn";
        // What it covers (a glow's faint rim too) reaches the box, less a
        // pixel, on two sides.
        const auto box = OpaqueBox(*picture, 1);
        EXPECT_TRUE((box[0] <= 3 && box[2] >= 60) || (box[1] <= 3 && box[3] >= 60)) << "not fitted to its box";
        for (size_t other = 0; other < drawn.size(); ++other) {
            int differ = 0;
            for (int i = 0; i < 64 * 64; ++i) {
                const uint32_t a = picture->GetBits()[i], b = drawn[other]->GetBits()[i];
                for (int shift = 0; shift < 32; shift += 8)
                    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 32) {
                        ++differ;
                        break;
                    }
            }
            EXPECT_GT(differ, 64 * 64 / 20) << "alike " << names[other];
        }
        drawn.push_back(std::move(picture));
    }
}

// A thing keeps its proportions in a box of others, centred; "turn:" turns
// it about its middle, "n:" gives it its number and "inset:" a clear
// margin; all are a thing's alone.
TEST(MkdataThings, ProportionsTurnsAndNumbers)
{
    // A coin is as wide as it is tall whatever its box, and in its middle.
    const auto coin = OpaqueBox(*Draw("coin 120x60 #c0c0c8"));
    EXPECT_NEAR(coin[2] - coin[0], coin[3] - coin[1], 1);
    EXPECT_NEAR((coin[0] + coin[2]) / 2.0, 59.5, 1);

    // A key lies wider than tall; turned a quarter, it stands.
    const auto key = OpaqueBox(*Draw("key 100x100 #c0a040"));
    const auto standing = OpaqueBox(*Draw("key 100x100 #c0a040 turn:90"));
    EXPECT_GT(key[2] - key[0], 2 * (key[3] - key[1]));
    EXPECT_GT(standing[3] - standing[1], 2 * (standing[2] - standing[0]));

    // One pip or six, eight teeth or sixteen: different pictures.
    const auto one = Draw("die 48x48 #f0f0e0 n:1"), six = Draw("die 48x48 #f0f0e0 n:6");
    EXPECT_FALSE(std::equal(one->GetBits(), one->GetBits() + 48 * 48, six->GetBits()));
    const auto eight = Draw("cog 48x48 #c0a040 n:8"), sixteen = Draw("cog 48x48 #c0a040 n:16");
    EXPECT_FALSE(std::equal(eight->GetBits(), eight->GetBits() + 48 * 48, sixteen->GetBits()));

    // Inset, a gear fills the middle of its picture only, as it would a
    // picture of that smaller size.
    const auto inset = Draw("cog 152x152 #b08c48 n:14 inset:27");
    const auto gear = OpaqueBox(*inset, 1);
    EXPECT_GE(gear[0], 27);
    EXPECT_GE(gear[1], 27);
    EXPECT_LE(gear[2], 152 - 28);
    EXPECT_LE(gear[3], 152 - 28);
    EXPECT_NEAR((gear[0] + gear[2]) / 2.0, 75.5, 1) << "about the picture's middle, where it turns";
    EXPECT_GT(gear[2] - gear[0], 90);
    const auto small = Draw("cog 98x98 #b08c48 n:14");
    for (int y = 0; y < 98; ++y)
        EXPECT_TRUE(std::equal(small->GetBits() + y * 98, small->GetBits() + (y + 1) * 98,
                               inset->GetBits() + (y + 27) * 152 + 27))
            << y;

    PictureSpec s;
    std::string error;
    for (const char* bad : {"rect 10x10 #ffffff n:2", "ellipse 10x10 #ffffff turn:30", "rect 10x10 #ffffff inset:2",
                            "cog 10x10 #ffffff inset:5", "cog 10x10 #ffffff inset:", "cog 10x10 #ffffff inset:-1",
                            "die 10x10 #ffffff n:",
                            "die 10x10 #ffffff n:-1", "die 10x10 #ffffff n:100", "key 10x10 #ffffff turn:x",
                            "key 10x10 #ffffff turn:400", "kye 10x10 #ffffff",
                            "rect 20x20 #000000 layer:key/10x4/#ffffff/10/10/0"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParsePictureSpec(bad, &s, &error));
        EXPECT_FALSE(error.empty());
    }
}
