// The drawing context's state, its stack, clipping, coordinate conversion
// and the shape operations, checked through the calls a recording image
// receives.
#include <functional>
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/image/Graphics.h"
#include "tests/engine/image/GraphicsFixtures.h"

using namespace GraphicsTest;
using Jorl::Color;
using Jorl::Graphics;
using Jorl::Rect;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Compares the states field by field, so a failing check names the field that differs; the pop,
// copy and CopyFrom tests all rely on it to cover the whole state.
void ExpectSameState(const Jorl::GraphicsState& a, const Jorl::GraphicsState& b)
{
    EXPECT_EQ(a.mDestination, b.mDestination);
    EXPECT_EQ(a.mTranslationX, b.mTranslationX);
    EXPECT_EQ(a.mTranslationY, b.mTranslationY);
    EXPECT_EQ(a.mScaleX, b.mScaleX);
    EXPECT_EQ(a.mScaleY, b.mScaleY);
    EXPECT_EQ(a.mScaleOriginX, b.mScaleOriginX);
    EXPECT_EQ(a.mScaleOriginY, b.mScaleOriginY);
    EXPECT_EQ(a.mClipRect, b.mClipRect);
    EXPECT_EQ(a.mColor, b.mColor);
    EXPECT_EQ(a.mFont, b.mFont);
    EXPECT_EQ(a.mDrawMode, b.mDrawMode);
    EXPECT_EQ(a.mTintImages, b.mTintImages);
    EXPECT_EQ(a.mQuickStretch, b.mQuickStretch);
    EXPECT_EQ(a.mColorCodes, b.mColorCodes);
    EXPECT_EQ(a.mSmoothFiltering, b.mSmoothFiltering);
}

// Changes every field of the state.
void ChangeEverything(Graphics& g, Jorl::Font* font)
{
    g.Translate(7, -3);
    // The translation (7, -3) is already in force here, so by the rule in
    // ScaleOriginStaysWhereItWasSet the origin (1, 1) is stored as (8, -2).
    g.SetScale(2, 3, 1, 1);
    g.IntersectClipRect(0, 0, 20, 20);
    g.SetColor(Color(1, 2, 3, 4));
    g.SetFont(font);
    g.SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
    g.SetTintImages(true);
    g.SetQuickStretch(true);
    // The colour-code switch is written as a field directly; no setter is called for it.
    g.mColorCodes = false;
    g.SetSmoothFiltering(true);
}

} // namespace

// A fresh context on a 100 x 80 image clips to the whole image, draws in opaque black with draw
// mode 0, has no font, and starts with no translation and unit scale.
TEST(GraphicsState, NewContextDefaults)
{
    RecordingImage dest(100, 80);
    Graphics g(&dest);
    EXPECT_EQ(g.mDestination, &dest);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 100, 80));
    EXPECT_EQ(g.GetColor(), Color(0, 0, 0, 255));
    EXPECT_EQ(g.GetFont(), nullptr);
    EXPECT_EQ(g.GetDrawMode(), 0);
    EXPECT_FALSE(g.GetTintImages());
    EXPECT_FALSE(g.mQuickStretch);
    EXPECT_TRUE(g.mColorCodes);
    EXPECT_FALSE(g.mSmoothFiltering);
    EXPECT_EQ(g.mTranslationX, 0);
    EXPECT_EQ(g.mScaleX, 1);
    EXPECT_EQ(g.mScaleY, 1);

    // A state of its own has a zero clip and the default colour.
    Jorl::GraphicsState state;
    EXPECT_EQ(state.mClipRect, Rect());
    EXPECT_EQ(state.mColor, Color(0, 0, 0, 255));
}

// A null destination is replaced by Jorl::EmptyDrawTarget, and even a later SetClipRect keeps the
// clip at 0 x 0, because a set clip is bounded by the destination (see the first ClipRectangles
// case).
TEST(GraphicsState, NullDestinationDrawsNothing)
{
    Graphics g(nullptr);
    EXPECT_EQ(g.mDestination, &Jorl::EmptyDrawTarget);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 0, 0));
    g.SetClipRect(0, 0, 50, 50);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 0, 0));
    // Every operation lands on the empty target harmlessly.
    SourceImage src(10, 10);
    g.FillRect(0, 0, 10, 10);
    g.DrawRect(0, 0, 10, 10);
    g.DrawLine(0, 0, 10, 10);
    g.DrawImage(&src, 0, 0);
    g.DrawImageBox(Rect(0, 0, 40, 40), &src);
    g.DrawString(L"text", 0, 0);
}

TEST(GraphicsState, PushAndPopRestoreEveryField)
{
    RecordingImage dest(100, 80);
    FixedFont font;
    Graphics g(&dest);
    g.Translate(1, 1);
    // The translation is made before the snapshot so that the saved state differs from the
    // defaults, and assigning the Graphics to a GraphicsState keeps only its state part.
    const Jorl::GraphicsState before = g;

    // Two nested pushes: the inner pop must bring back the colour (1,2,3,4) from ChangeEverything,
    // and the outer pop every field saved in the snapshot.
    g.PushState();
    ChangeEverything(g, &font);
    g.PushState();
    g.SetColor(Color(9, 9, 9));
    g.PopState();
    EXPECT_EQ(g.GetColor(), Color(1, 2, 3, 4)); // the inner push is undone first
    g.PopState();
    ExpectSameState(g, before);

    // More pops than pushes change nothing.
    g.SetColor(Color(5, 6, 7));
    g.PopState();
    EXPECT_EQ(g.GetColor(), Color(5, 6, 7));
}

// Copies made by the copy constructor or by CreateCopy take every state field but start with an
// empty stack, so popping them changes nothing even though g still has one push outstanding.
TEST(GraphicsState, CopiesTakeTheStateButNotTheStack)
{
    RecordingImage dest(100, 80);
    FixedFont font;
    Graphics g(&dest);
    g.PushState();
    ChangeEverything(g, &font);

    Graphics copy(g);
    ExpectSameState(copy, g);
    copy.PopState(); // empty stack: nothing happens
    ExpectSameState(copy, g);

    // CreateCopy returns a heap object, which the test owns through unique_ptr.
    std::unique_ptr<Graphics> heap(g.CreateCopy());
    ExpectSameState(*heap, g);
    heap->PopState();
    ExpectSameState(*heap, g);

    // CopyFrom writes the context's state onto a plain GraphicsState, which has no stack of its
    // own.
    Jorl::GraphicsState plain;
    plain.CopyFrom(g);
    ExpectSameState(plain, g);
}

// The scale origin is stored in destination terms: (10, 20) plus the translation (5, 6) in force
// at the time gives (15, 26). The later Translate by (100, 100) moves only the translation, to
// (105, 106).
TEST(GraphicsState, ScaleOriginStaysWhereItWasSet)
{
    RecordingImage dest(100, 80);
    Graphics g(&dest);
    g.Translate(5, 6);
    g.SetScale(2, 3, 10, 20);
    g.Translate(100, 100);
    EXPECT_EQ(g.mScaleOriginX, 15);
    EXPECT_EQ(g.mScaleOriginY, 26);
    EXPECT_EQ(g.mTranslationX, 105);
    EXPECT_EQ(g.mTranslationY, 106);
}

// Each case runs its steps on a fresh context over a 100 x 80 image and checks the resulting clip,
// written as x, y, width, height.
TEST(GraphicsState, ClipRectangles)
{
    struct Case {
        const char* what;
        std::function<void(Graphics&)> act;
        Rect clip;
    };
    // Worked numbers: with a translation of -5, the rectangle 0..10 spans -5..5, and the
    // destination cuts it to 0..5, width 5. With a half-pixel translation, x becomes -1 + 0.5 =
    // -0.5, which truncates to 0, and y becomes 3 - 0.5 = 2.5, which truncates to 2, so the clip
    // is (0, 2, 10, 10).
    const Case cases[] = {
        {"set larger than the destination", [](Graphics& g) { g.SetClipRect(-10, -10, 500, 500); },
         Rect(0, 0, 100, 80)},
        {"set is translated", [](Graphics& g) { g.Translate(10, 5); g.SetClipRect(0, 0, 20, 20); },
         Rect(10, 5, 20, 20)},
        {"set replaces a smaller clip",
         [](Graphics& g) { g.IntersectClipRect(0, 0, 10, 10); g.SetClipRect(20, 20, 30, 30); },
         Rect(20, 20, 30, 30)},
        {"intersect never grows",
         [](Graphics& g) { g.IntersectClipRect(10, 10, 30, 30); g.IntersectClipRect(0, 0, 100, 100); },
         Rect(10, 10, 30, 30)},
        {"intersect with translation", [](Graphics& g) { g.Translate(-5, 0); g.IntersectClipRect(0, 0, 10, 10); },
         Rect(0, 0, 5, 10)},
        {"disjoint gives the empty rectangle", [](Graphics& g) { g.IntersectClipRect(200, 0, 10, 10); },
         Rect(0, 0, 0, 0)},
        {"negative size gives the empty rectangle", [](Graphics& g) { g.SetClipRect(50, 50, -5, 10); },
         Rect(0, 0, 0, 0)},
        {"half-pixel translation truncates toward zero",
         [](Graphics& g) { g.mTranslationX = 0.5f; g.mTranslationY = -0.5f; g.SetClipRect(-1, 3, 10, 10); },
         Rect(0, 2, 10, 10)},
    };
    for (const Case& c : cases) {
        RecordingImage dest(100, 80);
        Graphics g(&dest);
        c.act(g);
        EXPECT_EQ(g.mClipRect, c.clip) << c.what;
    }
}

// Each expected log line is the call the RecordingImage received: a rectangle as [x,y,w,h] or line
// endpoints, then the colour as (r,g,b,a), then the draw mode number.
TEST(GraphicsState, ShapesReachTheDestination)
{
    struct Case {
        const char* what;
        std::function<void(Graphics&)> act;
        std::vector<std::string> calls;
    };
    // Worked numbers: the fill at (85, -30, 20, 20), translated by (10, 20), spans x 95..115 and y
    // -10..10, and the 100 x 80 clip cuts it to [95,0,5,10]. An outline in a 9 x 9 clip is split
    // into top, bottom, left and right fills, where the bottom and right strips have zero size
    // because the clip ends at 9. A line from x -10 to 200 is cut to 0..99, the last column of the
    // image.
    const Case cases[] = {
        {"fill clipped and translated",
         [](Graphics& g) { g.Translate(10, 20); g.SetColor(Color(1, 2, 3)); g.FillRect(85, -30, 20, 20); },
         {"FillRect [95,0,5,10] (1,2,3,255) 0"}},
        {"fill with alpha 0 calls nothing", [](Graphics& g) { g.SetColor(Color(1, 2, 3, 0)); g.FillRect(0, 0, 5, 5); },
         {}},
        {"fill wholly outside the clip passes the empty rectangle", [](Graphics& g) { g.FillRect(300, 0, 5, 5); },
         {"FillRect [0,0,0,0] (0,0,0,255) 0"}},
        {"half-pixel translation keeps a fill at pixel 0",
         [](Graphics& g) { g.mTranslationX = g.mTranslationY = 0.5f; g.FillRect(0, 0, 1, 1); },
         {"FillRect [0,0,1,1] (0,0,0,255) 0"}},
        {"draw mode is passed through",
         [](Graphics& g) { g.SetDrawMode(Jorl::DRAWMODE_ADDITIVE); g.FillRect(0, 0, 2, 2); },
         {"FillRect [0,0,2,2] (0,0,0,255) 1"}},
        {"outline inside the clip is one outline call", [](Graphics& g) { g.DrawRect(0, 0, 9, 9); },
         {"DrawRect [0,0,9,9] (0,0,0,255) 0"}},
        {"outline reaching past the clip becomes four fills",
         [](Graphics& g) { g.IntersectClipRect(0, 0, 9, 9); g.DrawRect(0, 0, 9, 9); },
         {"FillRect [0,0,9,1] (0,0,0,255) 0", "FillRect [0,9,9,0] (0,0,0,255) 0",
          "FillRect [0,1,1,8] (0,0,0,255) 0", "FillRect [9,1,0,8] (0,0,0,255) 0"}},
        {"translated outline", [](Graphics& g) { g.Translate(3, 4); g.DrawRect(1, 1, 5, 6); },
         {"DrawRect [4,5,5,6] (0,0,0,255) 0"}},
        {"outline with alpha 0 calls nothing",
         [](Graphics& g) { g.SetColor(Color(0, 0, 0, 0)); g.DrawRect(0, 0, 5, 5); }, {}},
        {"line keeps the translation's fraction",
         [](Graphics& g) { g.mTranslationX = g.mTranslationY = 0.5f; g.DrawLine(1, 2, 30, 40); },
         {"DrawLine 1.5 2.5 30.5 40.5 (0,0,0,255) 0"}},
        {"line is clipped to the last column", [](Graphics& g) { g.DrawLine(-10, 50, 200, 50); },
         {"DrawLine 0 50 99 50 (0,0,0,255) 0"}},
        {"line wholly outside calls nothing", [](Graphics& g) { g.DrawLine(150, 10, 120, 70); }, {}},
        {"line ignores alpha", [](Graphics& g) { g.SetColor(Color(1, 1, 1, 0)); g.DrawLine(0, 0, 0, 5); },
         {"DrawLine 0 0 0 5 (1,1,1,0) 0"}},
    };
    // A fresh 100 x 80 image for every case keeps each log to that case's calls alone.
    for (const Case& c : cases) {
        RecordingImage dest(100, 80);
        Graphics g(&dest);
        c.act(g);
        EXPECT_THAT(dest.mLog, ElementsAreArray(c.calls)) << c.what;
    }
}

// ClipLine takes the endpoints by reference and returns whether any part lies inside the clip.
// When it returns true it rewrites them to the clipped segment, possibly swapped; when it returns
// false the cases expect them back unchanged. Points on x 100 or y 100 of the 100 x 100 clip count
// as outside, so only columns and rows 0 to 99 are inside.
TEST(GraphicsState, ClipLine)
{
    struct Case {
        double x1, y1, x2, y2;
        bool kept;
        double rx1, ry1, rx2, ry2;
    };
    const Case cases[] = {
        {-10, 50, 200, 50, true, 0, 50, 99, 50},
        {150, 10, 120, 90, false, 150, 10, 120, 90},
        {100, 0, 100, 50, false, 100, 0, 100, 50},   // on the right edge
        {0, 100, 50, 100, false, 0, 100, 50, 100},   // on the bottom edge
        {99, 99, 0, 0, true, 0, 0, 99, 99},          // comes back swapped
        {-50, -50, 150, 150, true, 0, 0, 99, 99},    // diagonal cut at both ends
        {10, -10, 10, 110, true, 10, 0, 10, 99},     // vertical
        {-20, 10, 20, -30, false, -20, 10, 20, -30}, // misses the corner
        {20, 30, 40, 50, true, 20, 30, 40, 50},      // wholly inside
    };
    // One context serves every case; each case clips its own copies of the endpoints.
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    for (const Case& c : cases) {
        double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        EXPECT_EQ(g.ClipLine(x1, y1, x2, y2), c.kept) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        EXPECT_DOUBLE_EQ(x1, c.rx1);
        EXPECT_DOUBLE_EQ(y1, c.ry1);
        EXPECT_DOUBLE_EQ(x2, c.rx2);
        EXPECT_DOUBLE_EQ(y2, c.ry2);
    }

    // An empty clip rejects everything, even a point at its corner.
    Graphics empty(nullptr);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    EXPECT_FALSE(empty.ClipLine(x1, y1, x2, y2));
    x1 = -5, x2 = 5;
    EXPECT_FALSE(empty.ClipLine(x1, y1, x2, y2));
}

// A translation of 1e20 lies far outside the int range. The test expects both the clip and the
// fill rectangle to come out as the empty rectangle.
TEST(GraphicsState, HugeTranslationDoesNotOverflowTheConversion)
{
    RecordingImage dest(100, 80);
    Graphics g(&dest);
    g.mTranslationX = 1e20f;
    g.mTranslationY = -1e20f;
    g.SetClipRect(0, 0, 10, 10);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 0, 0));
    g.FillRect(0, 0, 1, 1);
    EXPECT_THAT(dest.mLog, ElementsAreArray({"FillRect [0,0,0,0] (0,0,0,255) 0"}));
}
