// mkdata's painter and the pictures it draws: coverage and blending of the
// painter, the window icon's look, and the tool's output, the same bytes on
// every run.
#include "engine/image/ImageLib.h"
#include "tests/engine/pak/TestFiles.h"
#include "tools/mkdata/Canvas.h"
#include "tools/mkdata/WindowIcon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace MkData;

int RunMkdata(const std::string& args)
{
    std::string command = std::string(MKDATA_PATH) + " " + args + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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

// A round badge on a transparent square: clear corners, an opaque middle,
// and colour in between.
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
