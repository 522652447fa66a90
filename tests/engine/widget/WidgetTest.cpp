// The widget's own operations: colour table, mouse codes, digit counting,
// the text conveniences' placement, and what the setters mark.
#include "InputScript.h"

#include "engine/font/Font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Jorl {
namespace {

// Seven pixels a character; records where each string is drawn.
class RecordingFont : public Font {
public:
    // Its fixed metrics give a cell top of baseline minus 10 and a text height of 14 in the
    // placement test.
    RecordingFont()
    {
        mAscent = 10;
        mHeight = 14;
    }
    // With 7 pixels per character, "abcd" is 28 pixels wide.
    int StringWidth(const std::wstring& text) override { return 7 * int(text.size()); }
    void DrawString(Graphics* g, int x, int y, const std::wstring& text, const Color& color, const Rect&) override
    {
        (void)g;
        // Each draw is recorded as "x,y text red", and the red channel tells the shadow and text
        // colours apart.
        mDraws.push_back(std::to_string(x) + "," + std::to_string(y) + " " + std::string(text.begin(), text.end()) +
                         " " + std::to_string(color.mRed));
    }
    // The copy also carries the draws recorded so far.
    Font* Duplicate() const override { return new RecordingFont(*this); }
    std::vector<std::string> mDraws;
};

TEST(WidgetTest, TheColourTableGrowsOnlyWhenSet)
{
    Widget w;
    // An index past the table's end reads as opaque black.
    EXPECT_EQ(w.GetColor(3), Color(0, 0, 0, 255));
    EXPECT_EQ(w.GetColorOr(3, Color(1, 2, 3)), Color(1, 2, 3));
    EXPECT_TRUE(w.mColors.empty()) << "reading past the end does not grow it";
    // Setting index 5 grows the table to six entries, and the five new ones are opaque black.
    w.SetColor(5, Color(9, 9, 9));
    ASSERT_EQ(w.mColors.size(), 6u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(w.GetColor(i), Color(0, 0, 0, 255));
    EXPECT_EQ(w.GetColor(5), Color(9, 9, 9));
    const int rgba[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    // The whole table is replaced, not merged, so it shrinks to two entries.
    w.SetColors(rgba, 2);
    EXPECT_EQ(w.mColors.size(), 2u) << "emptied first";
    EXPECT_EQ(w.GetColor(1), Color(5, 6, 7, 8));
    const int rgb[1][3] = {{10, 20, 30}};
    // Colours given as three channels get an alpha of 255.
    w.SetColorsRGB(rgb, 1);
    EXPECT_EQ(w.mColors, (std::vector<Color>{Color(10, 20, 30, 255)}));
}

TEST(WidgetTest, MouseCodesGiveButtonAndClickCount)
{
    struct Probe : Widget {
        void MouseDown(int, int, int button, int clicks) override { mGot = {button, clicks}; }
        // Adding 10 to the button tells an up from a down in the same pair.
        void MouseUp(int, int, int button, int clicks) override { mGot = {button + 10, clicks}; }
        std::pair<int, int> mGot;
    } w;
    struct Case {
        int code, button, clicks;
    } cases[] = {{1, 0, 1}, {2, 0, 2}, {-1, 1, 1}, {-2, 1, 2}, {3, 2, 1}};
    for (const Case& c : cases) {
        w.MouseDownCode(0, 0, c.code);
        EXPECT_EQ(w.mGot, std::make_pair(c.button, c.clicks)) << c.code;
        w.MouseUpCode(0, 0, c.code);
        EXPECT_EQ(w.mGot, std::make_pair(c.button + 10, c.clicks)) << c.code;
    }
}

TEST(WidgetTest, CountDigitsCountsDecimalDigits)
{
    Widget w;
    struct Case {
        int64_t value;
        int digits;
    } cases[] = {{0, 1},           {9, 1},          {-5, 1},          {10, 1 + 1},
                 {999, 3},         {1000, 4},       {2147483647, 10}, {1000000000, 10},
                 {999999999, 9},   {INT64_MAX, 19}, {1000000000000000000, 19}};
    for (const Case& c : cases)
        EXPECT_EQ(w.CountDigits(c.value), c.digits) << c.value;
}

TEST(WidgetTest, CentredTextIsPlacedOnTheWidgetsWidth)
{
    Widget w;
    w.Resize(0, 0, 100, 40);
    RecordingFont font;
    Graphics g;
    g.SetFont(&font);
    g.SetColor(Color(200, 0, 0));
    // The x is (100 - 28) / 2 = 36 and the top is baseline 20 minus ascent 10; the height is the
    // font's 14.
    EXPECT_EQ(w.DrawCenteredText(&g, 20, L"abcd"), Rect(36, 10, 28, 14));
    // Wider than the widget: it starts left of it.
    EXPECT_EQ(w.DrawCenteredText(&g, 20, std::wstring(20, L'x')), Rect(-20, 10, 140, 14));
    Rect r = w.DrawCenteredTextShadow(&g, 20, L"ab", Color(1, 0, 0), Color(2, 0, 0), Point(-2, 3));
    // "ab" is 14 wide, at x 43; the shadow's offset of -2,3 widens the rect to start at 41, 16
    // wide and 17 high.
    EXPECT_EQ(r, Rect(43 - 2, 10, 14 + 2, 14 + 3));
    EXPECT_EQ(g.GetColor(), Color(1, 0, 0)) << "the text colour stays";
    ASSERT_EQ(font.mDraws.size(), 4u);
    // Entries 0 and 1 come from the two earlier calls; the shadow, red 2, is drawn at 43 - 2, 20 +
    // 3.
    EXPECT_EQ(font.mDraws[2], "41,23 ab 2") << "the shadow first, offset";
    EXPECT_EQ(font.mDraws[3], "43,20 ab 1");
}

TEST(WidgetTest, TheTextCallsSetTheColourCodeSwitchOnlyForTheirDuration)
{
    Widget w;
    RecordingFont font;
    Graphics g;
    g.SetFont(&font);
    g.mColorCodes = false;
    // The return value is the drawn width: 3 characters times 7 = 21.
    EXPECT_EQ(w.DrawTextLine(&g, L"abc", 0, 10, 100, -1, false, 0, -1), 21);
    EXPECT_FALSE(g.mColorCodes);
    // The global switch is set opposite to the graphics' flag, and the flag must still end as it
    // was before the call.
    WidgetTextColorCodes = false;
    g.mColorCodes = true;
    w.DrawTextWrapped(&g, Rect(0, 0, 100, 100), L"abc", -1, -1);
    EXPECT_TRUE(g.mColorCodes);
    // The global is restored because it is shared with every other test.
    WidgetTextColorCodes = true;
}

TEST(WidgetTest, NumbersAreDrawnFromTheDigitStrip)
{
    // Ten 4 x 3 cells; cell d is filled with red d * 20 + 15 (a blit may
    // round a channel by one).
    MemoryImage strip;
    // A 40 by 3 strip makes ten cells of 4 by 3.
    strip.CreateEmpty(40, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 40; ++x)
            strip.GetPixels()[y * 40 + x] = 0xFF000000u | uint32_t((x / 4) * 20 + 15) << 16;
    }
    strip.MarkBitsChanged();
    auto digitAt = [](MemoryImage& image, int x, int y) {
        const uint32_t p = image.GetPixels()[size_t(y) * size_t(image.GetWidth()) + size_t(x)];
        // Alpha 0 means nothing was drawn, which gives -1; subtracting 5 absorbs rounding by one,
        // so red 74, 75 or 76 all give 3.
        return (p >> 24) == 0 ? -1 : int(((p >> 16) & 0xFF) - 5) / 20;
    };
    struct Case {
        int number, spacing;
        std::vector<int> digits;
    } cases[] = {{0, 2, {0}}, {1234, 2, {1, 2, 3, 4}}, {907, 0, {9, 0, 7}}};
    Widget w;
    for (const Case& c : cases) {
        MemoryImage frame;
        frame.CreateEmpty(40, 5);
        Graphics g(&frame);
        // The number is drawn at 1,1 into a 40 by 5 frame.
        w.DrawNumber(&g, c.number, 1, 1, &strip, c.spacing);
        std::vector<int> seen;
        for (size_t i = 0; i < c.digits.size(); ++i) {
            // Digit i starts at 1 + i * (4 + spacing); for 1234 with spacing 2 that is 1, 7, 13
            // and 19.
            const int x = 1 + int(i) * (4 + c.spacing);
            seen.push_back(digitAt(frame, x + 2, 2));
            // A cell's top-left and bottom-right pixels decode to the same digit, so the whole
            // cell was copied.
            EXPECT_EQ(digitAt(frame, x, 1), digitAt(frame, x + 3, 3)) << "one cell, whole";
            if (c.spacing > 0) {
                EXPECT_EQ(digitAt(frame, x + 4, 2), -1) << "the gap stays empty";
            }
        }
        EXPECT_EQ(seen, c.digits) << c.number;
        // The first column after the last digit, 1 + 3 * 4 = 13 for 907, stays empty.
        EXPECT_EQ(digitAt(frame, 1 + int(c.digits.size()) * (4 + c.spacing), 2), -1) << "nothing past the last";
        EXPECT_EQ(g.mClipRect, Rect(0, 0, 40, 5)) << "the given graphics keeps its state";
    }
}

} // namespace
} // namespace Jorl
