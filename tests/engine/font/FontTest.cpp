// The abstract font's own behaviour: its metrics and the width queries that
// fall back on StringWidth.
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/font/Font.h"
#include "engine/image/Graphics.h"
#include "tests/engine/image/GraphicsFixtures.h"

namespace {

// Overrides only the pure operation: everything else is the base's.
class BareFont : public Jorl::Font {
public:
    // Copies through the copy constructor, so metrics set on the original carry into the
    // duplicate.
    Jorl::Font* Duplicate() const override { return new BareFont(*this); }
};

// Overrides only StringWidth: 7 pixels a character plus 1 per string.
class StringOnlyFont : public BareFont {
public:
    // A single character thus measures 7 + 1 = 8.
    int StringWidth(const std::wstring& text) override { return int(text.size()) * 7 + 1; }
};

} // namespace

// With nothing set, each metric getter and width query here returns 0.
TEST(Font, DefaultMetricsAreZero)
{
    BareFont font;
    EXPECT_EQ(font.GetAscent(), 0);
    EXPECT_EQ(font.GetAscentPadding(), 0);
    EXPECT_EQ(font.GetDescent(), 0);
    EXPECT_EQ(font.GetHeight(), 0);
    EXPECT_EQ(font.GetLineSpacingOffset(), 0);
    EXPECT_EQ(font.GetLineSpacing(), 0);
    EXPECT_EQ(font.StringWidth(L"anything"), 0);
    EXPECT_EQ(font.CharWidth(L'x'), 0);
}

TEST(Font, DerivedMetricsAndCopies)
{
    BareFont font;
    font.mAscent = 20;
    font.mAscentPadding = 3;
    font.mHeight = 15;
    font.mLineSpacingOffset = -2;
    // Descent is height minus ascent, 15 - 20 = -5; line spacing is height plus the offset, 15 - 2
    // = 13.
    EXPECT_EQ(font.GetDescent(), -5); // not clamped
    EXPECT_EQ(font.GetLineSpacing(), 13);

    std::unique_ptr<Jorl::Font> copy(font.Duplicate());
    EXPECT_EQ(copy->GetAscent(), 20);
    EXPECT_EQ(copy->GetAscentPadding(), 3);
    EXPECT_EQ(copy->GetHeight(), 15);
    EXPECT_EQ(copy->GetLineSpacingOffset(), -2);
}

TEST(Font, CharacterWidthsComeFromStringWidth)
{
    StringOnlyFont font;
    for (wchar_t c : {L'a', L' ', L'\x263A'}) {
        // Each character measures as a one-character string, and kerning ignores the previous
        // character, whether it is none (0), another or the same.
        EXPECT_EQ(font.CharWidth(c), 8);
        for (wchar_t previous : {wchar_t(0), L'a', c})
            EXPECT_EQ(font.CharWidthKern(c, previous), 8);
    }
}

TEST(Font, BaseDrawStringDrawsNothing)
{
    // A destination that logs each drawing call; the log stays empty because the base draws
    // nothing for either plain or colour-coded text.
    GraphicsTest::RecordingImage dest(50, 50);
    Jorl::Graphics g(&dest);
    BareFont font;
    g.SetFont(&font);
    g.DrawString(L"text", 10, 10);
    g.WriteString(L"te^FF0000^xt", 10, 10);
    EXPECT_TRUE(dest.mLog.empty());
}
