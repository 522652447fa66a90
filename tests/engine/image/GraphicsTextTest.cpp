// The drawing context's text operations, with a font of fixed widths: every
// character 10 pixels, ascent 8, ascent padding 2, height 12, line spacing
// 15. So a line's baseline lies 6 below the top of its rectangle and a
// one-line block is 10 high.
#include <functional>
#include <string>
#include <vector>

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

// A context on a 400 x 300 recording image with the fixed font, its calls
// logged into one list together with the destination's.
struct TextFixture {
    // Members are built in declaration order, so the destination and its log exist before the font
    // takes a pointer to the log and before the context is made on the destination.
    RecordingImage dest{400, 300};
    // The font writes its Text entries into the destination's own log, so text and shape calls
    // appear in a single ordered list.
    FixedFont font{&dest.mLog};
    Graphics g{&dest};

    // A new context has no font, so the font is set here, before any test draws.
    TextFixture() { g.SetFont(&font); }
};

// Every Text entry ends with this suffix while the context keeps its default whole-image clip and
// zero translation.
const std::string kClip = " clip[0,0,400,300] t 0 0";

// Builds the log line the font is expected to record for text drawn at (x, y), in opaque black
// unless another colour is given, under the default clip.
std::string Text(const char* text, int x, int y, const char* color = "(0,0,0,255)")
{
    return Format("Text '%s' %d %d %s", text, x, y, color) + kClip;
}

} // namespace

// The font receives the position untranslated, (10, 20), with the translation sent separately as
// "t 5 7". The clip is sent in destination terms: (0, 0, 50, 60) moved to (5, 7). Two characters
// measure 2 x 10 = 20.
TEST(GraphicsText, DrawStringPassesUntranslatedPositionColourAndClip)
{
    TextFixture f;
    f.g.Translate(5, 7);
    f.g.IntersectClipRect(0, 0, 50, 60);
    f.g.SetColor(Color(1, 2, 3, 4));
    f.g.DrawString(L"hi", 10, 20);
    EXPECT_THAT(f.dest.mLog, ElementsAreArray({"Text 'hi' 10 20 (1,2,3,4) clip[5,7,50,60] t 5 7"}));
    EXPECT_EQ(f.g.StringWidth(L"hi"), 20);
}

// Without a font, every text call returns 0, the wrapped call also resets widest from 99 to 0,
// nothing is logged, and the colour stays unchanged even though one text carries a colour code.
TEST(GraphicsText, WithoutAFontNothingIsDrawnAndEverythingMeasuresZero)
{
    RecordingImage dest(400, 300);
    Graphics g(&dest);
    g.DrawString(L"text", 0, 0);
    EXPECT_EQ(g.StringWidth(L"text"), 0);
    EXPECT_EQ(g.WriteString(L"te^FF0000^xt", 0, 0), 0);
    EXPECT_EQ(g.WriteStringClamped(L"text", 0, 0, 100, -1, true, 0, -1, -1, 10), 0);
    int widest = 99;
    EXPECT_EQ(g.WriteWordWrapped(Rect(0, 0, 100, 0), L"some text\nmore", -1, -1, &widest), 0);
    EXPECT_EQ(widest, 0);
    EXPECT_EQ(g.DrawStringWordWrapped(L"text", 0, 0, 100), 0);
    EXPECT_EQ(g.GetWordWrappedHeight(100, L"text"), 0);
    EXPECT_THAT(dest.mLog, IsEmpty());
    EXPECT_EQ(g.GetColor(), Color(0, 0, 0, 255));
}

// Each case writes at (5, 9) from a half-transparent start colour. It checks the returned width,
// the segments drawn and the colour left afterwards, then measures the same text again without
// drawing.
TEST(GraphicsText, ColourCodes)
{
    struct Case {
        const char* what;
        std::wstring text;
        bool codes;
        int width;
        std::vector<std::string> drawn;
        Color after;
    };
    const Color start(10, 20, 30, 128);
    const char* startText = "(10,20,30,128)";
    // Worked numbers: with codes on, "a^^b" draws "a^b", three characters and 30 wide; with codes
    // off it is four characters and 40 wide. A six-digit code sets red, green and blue and keeps
    // the start alpha 128. In "^a0zZ0f^", a0 reads as 160, zZ as 0 and 0f as 15. Each segment
    // starts after the width already drawn, so "y" lands at 5 + 10 = 15.
    const std::vector<Case> cases = {
        {"doubled caret", L"a^^b", true, 30, {Text("a^b", 5, 9, startText)}, start},
        {"carets unread while the switch is clear", L"a^^b", false, 40, {Text("a^^b", 5, 9, startText)}, start},
        {"new colour keeps the alpha", L"x^FF0000^y", true, 20,
         {Text("x", 5, 9, startText), Text("y", 15, 9, "(255,0,0,128)")}, Color(255, 0, 0, 128)},
        {"lower-case digits and junk as 0", L"^a0zZ0f^y", true, 10, {Text("y", 5, 9, "(160,0,15,128)")},
         Color(160, 0, 15, 128)},
        {"a code cut short ends the line", L"x^ff00", true, 10, {Text("x", 5, 9, startText)}, start},
        {"a lone caret at the end ends the line", L"ab^", true, 20, {Text("ab", 5, 9, startText)}, start},
        {"back to the start colour", L"a^00FF00^b^oldclr^c", true, 30,
         {Text("a", 5, 9, startText), Text("b", 15, 9, "(0,255,0,128)"), Text("c", 25, 9, startText)}, start},
        {"a misspelt oldclr gives black", L"^orange^z", true, 10, {Text("z", 5, 9, "(0,0,0,128)")},
         Color(0, 0, 0, 128)},
        {"codes back to back draw no empty segments", L"^FF0000^^00FF00^q", true, 10,
         {Text("q", 5, 9, "(0,255,0,128)")}, Color(0, 255, 0, 128)},
    };
    for (const Case& c : cases) {
        TextFixture f;
        f.g.SetColor(start);
        f.g.mColorCodes = c.codes;
        // A width of -1 with justification -1 draws at x itself, as the Justification cases show.
        EXPECT_EQ(f.g.WriteString(c.text, 5, 9, -1, -1), c.width) << c.what;
        EXPECT_THAT(f.dest.mLog, ElementsAreArray(c.drawn)) << c.what;
        EXPECT_EQ(f.g.GetColor(), c.after) << c.what;

        // Measuring gives the same width and leaves the colour alone.
        f.g.SetColor(start);
        f.dest.mLog.clear();
        // The sixth argument false only measures: the width is the same, nothing is logged and the
        // colour is left untouched.
        EXPECT_EQ(f.g.WriteString(c.text, 5, 9, -1, -1, false), c.width) << c.what;
        EXPECT_THAT(f.dest.mLog, IsEmpty()) << c.what;
        EXPECT_EQ(f.g.GetColor(), start) << c.what;
    }
}

TEST(GraphicsText, OldColourArgumentAndRanges)
{
    TextFixture f;
    // An explicit start colour is what "^oldclr^" returns to.
    f.g.WriteString(L"a^oldclr^b", 0, 0, -1, -1, true, 0, -1, int(0xFF112233u));
    EXPECT_EQ(f.dest.mLog.back(), Text("b", 10, 0, "(17,34,51,255)"));
    // Reset to opaque black so the range cases match the default colour in Text.
    f.g.SetColor(Color(0, 0, 0));

    struct Case {
        int offset, length, width;
        const char* drawn;
    };
    // Offset and length select characters of "abcdef". A length of -1 runs to the end, and a range
    // past the end stops there. An offset at or past the end draws nothing and returns 0. A
    // negative offset keeps the part that lies inside: -2 with length 4 covers positions -2..1,
    // leaving "ab", 20 wide.
    const Case cases[] = {
        {2, 3, 30, "cde"},   {2, -1, 40, "cdef"}, {4, 100, 20, "ef"},
        {6, 5, 0, nullptr},  {9, -1, 0, nullptr}, {-2, 4, 20, "ab"}, // a range before the text keeps its inside
    };
    for (const Case& c : cases) {
        f.dest.mLog.clear();
        EXPECT_EQ(f.g.WriteString(L"abcdef", 0, 0, -1, -1, true, c.offset, c.length), c.width)
            << c.offset << "," << c.length;
        if (c.drawn)
            EXPECT_THAT(f.dest.mLog, ElementsAreArray({Text(c.drawn, 0, 0)}));
        else
            EXPECT_THAT(f.dest.mLog, IsEmpty());
    }
}

TEST(GraphicsText, Justification)
{
    struct Case {
        int justification;
        bool draw;
        int x;
    };
    // A 40-pixel text in a width of 101 starting at x 3.
    const Case cases[] = {{0, true, 33}, {1, true, 64}, {-1, true, 3}, {7, true, 3}};
    // Worked numbers: centring (0) gives 3 + (101 - 40) / 2 = 3 + 30 = 33. Right alignment (1)
    // gives 3 + 101 - 40 = 64. Both -1 and the unknown value 7 stay at x 3.
    for (const Case& c : cases) {
        TextFixture f;
        // The code takes no width, so the total is 40 and "cd" starts 20 pixels after "ab".
        EXPECT_EQ(f.g.WriteString(L"ab^FF0000^cd", 3, 0, 101, c.justification), 40);
        EXPECT_THAT(f.dest.mLog, ElementsAreArray({Text("ab", c.x, 0), Text("cd", c.x + 20, 0, "(255,0,0,255)")}))
            << c.justification;
    }
    // A width of -1 with centring centres on x.
    TextFixture f;
    // Centred on x: 100 - 40 / 2 = 80.
    f.g.WriteString(L"abcd", 100, 0, -1, 0);
    EXPECT_THAT(f.dest.mLog, ElementsAreArray({Text("abcd", 80, 0)}));
}

// The last argument of WriteStringClamped is a limit counted from the start of the text, not from
// the offset. Offset 1 with limit 3 leaves "bc". An offset at or past the limit returns -1 and
// draws nothing, while a zero length returns 0.
TEST(GraphicsText, ClampedLines)
{
    struct Case {
        int offset, length, limit, result;
        const char* drawn;
    };
    const Case cases[] = {
        {0, 6, 4, 40, "abcd"}, {2, 4, 10, 40, "cdef"}, {4, 2, 4, -1, nullptr},
        {5, 1, 3, -1, nullptr}, {1, -1, 3, 20, "bc"}, // "to the end" is cut by the limit too
        {0, 0, 5, 0, nullptr},
    };
    for (const Case& c : cases) {
        TextFixture f;
        EXPECT_EQ(f.g.WriteStringClamped(L"abcdef", 0, 0, -1, -1, true, c.offset, c.length, -1, c.limit), c.result)
            << c.offset << "," << c.length << "," << c.limit;
        if (c.drawn)
            EXPECT_THAT(f.dest.mLog, ElementsAreArray({Text(c.drawn, 0, 0)}));
        else
            EXPECT_THAT(f.dest.mLog, IsEmpty());
    }
}

// WriteWordWrapped lays text into a rectangle of the given width, returns the block height and
// reports the widest line. A block of n lines is 10 + (n - 1) x 15 high, so empty text, with no
// lines, gives 10 - 15 = -5.
TEST(GraphicsText, WordWrap)
{
    struct Case {
        const char* what;
        std::wstring text;
        int width;
        int justification;
        std::vector<std::string> drawn;
        int height;
        int widest;
    };
    // Rectangle at (20, 30): the first baseline is 36, then 51, 66, ...
    const std::vector<Case> cases = {
        {"fits on one line", L"one two", 100, -1, {Text("one two", 20, 36)}, 10, 70},
        {"breaks at the space, which is dropped", L"one two", 55, -1, {Text("one", 20, 36), Text("two", 20, 51)},
         25, 30},
        {"spaces after a break are skipped; those before it stay on the line", L"one    two", 55, -1,
         {Text("one  ", 20, 36), Text("two", 20, 51)}, 25, 50},
        {"line feed always breaks", L"a\nb", 1000, -1, {Text("a", 20, 36), Text("b", 20, 51)}, 25, 10},
        {"spaces after a line feed are kept", L"a\n b", 1000, -1, {Text("a", 20, 36), Text(" b", 20, 51)}, 25, 20},
        {"a text ending with a line feed counts one more line", L"ab\n", 1000, -1, {Text("ab", 20, 36)}, 25, 20},
        {"an empty line between line feeds", L"a\n\nb", 1000, -1, {Text("a", 20, 36), Text("b", 20, 66)}, 40, 10},
        {"a long word breaks between characters", L"abcde", 25, -1,
         {Text("ab", 20, 36), Text("cd", 20, 51), Text("e", 20, 66)}, 40, 20},
        {"at least one character per line", L"abc", 5, -1,
         {Text("a", 20, 36), Text("b", 20, 51), Text("c", 20, 66)}, 40, 10},
        {"centred lines", L"one two", 55, 0, {Text("one", 32, 36), Text("two", 32, 51)}, 25, 30},
        {"right-aligned lines", L"one two", 55, 1, {Text("one", 45, 36), Text("two", 45, 51)}, 25, 30},
        {"codes take no width", L"ab^FF0000^cd", 40, -1,
         {Text("ab", 20, 36), Text("cd", 40, 36, "(255,0,0,255)")}, 10, 40},
        {"a code is carried to the next line", L"ab ^FF0000^cd", 35, -1,
         {Text("ab", 20, 36), Text("cd", 20, 51, "(255,0,0,255)")}, 25, 20},
        {"a doubled caret is one character and is never split", L"a^^b", 15, -1,
         {Text("a", 20, 36), Text("^", 20, 51), Text("b", 20, 66)}, 40, 10},
        {"empty text", L"", 100, -1, {}, -5, 0},
    };
    // Worked numbers: "one two" is 70 wide, so at width 55 it breaks into lines of 30, giving
    // height 25. At width 55, "one    two" keeps two spaces, "one  " at 50, and drops the other
    // two. Centring gives 20 + (55 - 30) / 2 = 32, and right alignment gives 20 + 55 - 30 = 45. At
    // width 25, "abcde" splits into lines of two characters.
    for (const Case& c : cases) {
        TextFixture f;
        int widest = -1;
        const int height = f.g.WriteWordWrapped(Rect(20, 30, c.width, 0), c.text, -1, c.justification, &widest);
        EXPECT_THAT(f.dest.mLog, ElementsAreArray(c.drawn)) << c.what;
        EXPECT_EQ(height, c.height) << c.what;
        EXPECT_EQ(widest, c.widest) << c.what;
        EXPECT_EQ(f.g.GetColor(), Color(0, 0, 0, 255)) << c.what; // restored after the codes
        // The height-only call must agree with the drawn height in every case.
        EXPECT_EQ(f.g.GetWordWrappedHeight(c.width, c.text), c.height) << c.what;
    }
}

TEST(GraphicsText, WordWrapLineSpacingKerningAndStartColour)
{
    TextFixture f;
    f.font.mKerning = true; // a repeated character is one pixel narrower
    f.g.SetColor(Color(255, 255, 255, 255));
    // "aaaa" is 37 wide with kerning: it fits a width of 37.
    const int height = f.g.WriteWordWrapped(Rect(0, 0, 37, 0), L"aaaa ^FF0000^b^oldclr^c", 20, -1);
    // The third argument, 20, is the line spacing, so the second baseline is 6 + 20 = 26.
    // "^oldclr^" returns to the colour set before the call, white, which is also the colour left
    // afterwards.
    EXPECT_THAT(f.dest.mLog, ElementsAreArray({
                                 Text("aaaa", 0, 6, "(255,255,255,255)"),
                                 Text("b", 0, 26, "(255,0,0,255)"),
                                 Text("c", 10, 26, "(255,255,255,255)"),
                             }));
    // One line of 10 plus one line spacing of 20.
    EXPECT_EQ(height, 10 + 20);
    EXPECT_EQ(f.g.GetColor(), Color(255, 255, 255, 255));
}

TEST(GraphicsText, LinesBrokenAtSpacesOutsideTheClipBandAreSkipped)
{
    TextFixture f;
    f.g.Translate(0, -30);
    f.g.IntersectClipRect(0, 30, 400, 20); // clip y 0 .. 20 on the destination
    // Baselines 6, 21, ..., 96 before the translation land at -24, -9, 6,
    // 21, 36, 51, 66: only those in [0, 20 + 15) are drawn, and the last
    // line always is.
    const int height = f.g.WriteWordWrapped(Rect(0, 0, 30, 0), L"aa bb cc dd ee ff gg", -1, -1);
    // The font still receives untranslated baselines (36, 51, 96), with the translation sent
    // separately; 36 - 30 = 6 is the first baseline inside the clip.
    const std::string tail = " (0,0,0,255) clip[0,0,400,20] t 0 -30";
    EXPECT_THAT(f.dest.mLog, ElementsAreArray({
                                 "Text 'cc' 0 36" + tail,
                                 "Text 'dd' 0 51" + tail,
                                 "Text 'gg' 0 96" + tail,
                             }));
    // The height counts all seven lines, skipped or not: 10 + 6 x 15 = 100.
    EXPECT_EQ(height, 10 + 6 * 15);
}

TEST(GraphicsText, CharacterLimitAndXOffset)
{
    {
        // Lines past the limit draw nothing; lines broken at spaces still
        // count in the height, the last line does not.
        TextFixture f;
        // With a limit of 4, the space counts as a character: "aa", the space and "b" make four.
        const int height = f.g.WriteWordWrapped(Rect(0, 0, 30, 0), L"aa bb cc", -1, -1, nullptr, 4);
        EXPECT_THAT(f.dest.mLog, ElementsAreArray({Text("aa", 0, 6), Text("b", 0, 21)}));
        EXPECT_EQ(height, 10 + 15);
    }
    {
        // The wrap stops at the first line broken inside a word past the
        // limit.
        TextFixture f;
        // Width 20 holds two characters per line; the limit of 3 lets "ab" and "c" through, and
        // the wrap then stops after two lines, 10 + 15 high.
        const int height = f.g.WriteWordWrapped(Rect(0, 0, 20, 0), L"abcdefgh", -1, -1, nullptr, 3);
        EXPECT_THAT(f.dest.mLog, ElementsAreArray({Text("ab", 0, 6), Text("c", 0, 21)}));
        EXPECT_EQ(height, 10 + 15);
    }
    {
        // The x offset starts the first line further right and comes back
        // as the last line's width.
        TextFixture f;
        int offset = 15;
        // Starting at 15, "ab cd" would reach 15 + 50 = 65 > 40, so it breaks after "ab". The last
        // line, "efg", is 30 wide, and that width comes back in offset.
        f.g.WriteWordWrapped(Rect(0, 0, 40, 0), L"ab cd efg", -1, -1, nullptr, -1, &offset);
        EXPECT_THAT(f.dest.mLog, ElementsAreArray({Text("ab", 15, 6), Text("cd", 0, 21), Text("efg", 0, 36)}));
        EXPECT_EQ(offset, 30);
    }
    {
        TextFixture f;
        int offset = 5;
        // A trailing line feed leaves an empty last line, so the offset comes back as 0.
        f.g.WriteWordWrapped(Rect(0, 0, 40, 0), L"ab\n", -1, -1, nullptr, -1, &offset);
        EXPECT_EQ(offset, 0);
    }
}

TEST(GraphicsText, DrawStringWordWrappedPutsTheFirstBaselineOnY)
{
    TextFixture f;
    int widest = 0;
    // The arguments after the width are the line spacing, 20, the justification and widest. "two"
    // therefore sits at 100 + 20, and the height is 10 + 20.
    const int height = f.g.DrawStringWordWrapped(L"one two", 10, 100, 55, 20, -1, &widest);
    EXPECT_THAT(f.dest.mLog, ElementsAreArray({Text("one", 10, 100), Text("two", 10, 120)}));
    EXPECT_EQ(height, 30);
    EXPECT_EQ(widest, 30);
}

TEST(GraphicsText, WordWrappedHeightLeavesTheContextAlone)
{
    TextFixture f;
    f.g.SetColor(Color(1, 2, 3));
    f.g.Translate(3, 4);
    // The snapshot keeps only the state part of the context, to compare colour and translation
    // after measuring.
    const Jorl::GraphicsState before = f.g;
    int widest = 0;
    // At width 55, "one two" (70) does not fit, so the lines are "one", "two" and "three", giving
    // 10 + 2 x 15 = 40, with "three" widest at 50; the code takes no width.
    EXPECT_EQ(f.g.GetWordWrappedHeight(55, L"one ^FF0000^two three", -1, &widest), 10 + 2 * 15);
    EXPECT_EQ(widest, 50);
    EXPECT_THAT(f.dest.mLog, IsEmpty());
    EXPECT_EQ(f.g.GetColor(), before.mColor);
    EXPECT_EQ(f.g.mTranslationX, before.mTranslationX);

    // With the codes switched off the code is measured as text, as drawn.
    f.g.mColorCodes = false;
    // As text, "^FF0000^" is eight characters, 80 wide, so at width 55 it breaks into five and
    // three characters: two lines, 25 high.
    EXPECT_EQ(f.g.GetWordWrappedHeight(55, L"^FF0000^", -1), 10 + 15);
}
