// The widgets' text in the system's own fonts, as the application draws
// it into its screen: a button's label, a dialog's header, lines, footer
// and button labels, an edit field's text, selection and cursor bar. Each
// is compared with the face's own coverage blended over the widget's
// background at the place the layout gives it.
#include "InputScript.h"

#include "engine/font/SysFont.h"
#include "engine/platform/text/TextFace.h"
#include "engine/widget/ButtonWidget.h"
#include "engine/widget/Dialog.h"
#include "engine/widget/DialogButton.h"
#include "engine/widget/EditWidget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Jorl {
namespace {

using namespace Platform;
using Testing::RecordingButtonListener;
using Testing::WidgetAppTest;

// The family every widget asks for when it is given no font; fontconfig
// answers with its best match (the default sans face).
constexpr const char* kWidgetFamily = "Arial Unicode MS";

std::unique_ptr<TextFace> WidgetFace(int pointSize)
{
    return TextFace::Open(kWidgetFamily, SysFont::CharacterHeight(pointSize, SysFont::kPixelsPerInch), false, false,
                          false);
}

// One line of text expected on the screen.
struct Line {
    std::wstring mText;
    int mPointSize;
    int mX;        // the pen's start
    int mBaseline; // as the widget passes it to the font
    uint32_t mColor;
};

class WidgetTextTest : public WidgetAppTest {
protected:
    void SetUp() override
    {
        if (FindFaceFile(kWidgetFamily, false, false).mPath.empty() || !WidgetFace(10))
            GTEST_SKIP() << "no system font is installed";
    }

    // The application's frame, read back from its screen.
    void DrawFrame()
    {
        Manager().MarkAllDirty();
        ASSERT_TRUE(mApp.DrawFrame());
        ASSERT_TRUE(mApp.ReadScreenPixels(mScreen, mScreenWidth, mScreenHeight));
    }
    uint32_t At(int x, int y) const { return mScreen[size_t(y) * size_t(mScreenWidth) + size_t(x)] & 0xFFFFFFu; }

    // The pixels of region as the lines' coverage over a background of one
    // colour. On the screen the cell's top lies one row below the baseline
    // minus the ascent. Pixels in skip are not compared.
    testing::AssertionResult TextIs(const Rect& region, uint32_t background, const std::vector<Line>& lines,
                                    const Rect& skip = Rect())
    {
        std::vector<uint32_t> expected(size_t(region.mWidth) * size_t(region.mHeight), background);
        int inked = 0;
        for (const Line& line : lines) {
            auto face = WidgetFace(line.mPointSize);
            std::vector<uint8_t> mask(expected.size(), 0);
            face->RenderLine(line.mText, line.mX - region.mX, line.mBaseline - face->GetAscent() + 1 - region.mY,
                             mask.data(), region.mWidth, region.mHeight, region.mWidth);
            for (size_t i = 0; i < mask.size(); ++i) {
                const int a = mask[i];
                inked += a > 128;
                uint32_t blended = 0;
                for (int shift = 0; shift < 24; shift += 8) {
                    const int c = int((line.mColor >> shift) & 0xFF), b = int((expected[i] >> shift) & 0xFF);
                    blended |= uint32_t((c * a + b * (255 - a) + 127) / 255) << shift;
                }
                expected[i] = blended;
            }
        }
        if (inked == 0)
            return testing::AssertionFailure() << "no text lies inside the region";
        int wrong = 0;
        std::string first;
        for (int y = 0; y < region.mHeight; ++y) {
            for (int x = 0; x < region.mWidth; ++x) {
                const int sx = region.mX + x, sy = region.mY + y;
                if (skip.Contains(sx, sy))
                    continue;
                const uint32_t want = expected[size_t(y) * size_t(region.mWidth) + size_t(x)];
                const uint32_t got = At(sx, sy);
                if (Testing::NearColor(got, want) || WithinBlend(got, want))
                    continue;
                if (wrong++ == 0) {
                    char text[96];
                    std::snprintf(text, sizeof text, "at %d,%d: 0x%06X, not 0x%06X", sx, sy, got, want);
                    first = text;
                }
            }
        }
        if (wrong > 0)
            return testing::AssertionFailure() << wrong << " pixels differ, first " << first;
        return testing::AssertionSuccess();
    }

    // The engine's coverage blend rounds on its own terms.
    static bool WithinBlend(uint32_t got, uint32_t want)
    {
        for (int shift = 0; shift < 24; shift += 8) {
            const int g = int((got >> shift) & 0xFF), w = int((want >> shift) & 0xFF);
            if (g - w > 3 || w - g > 3)
                return false;
        }
        return true;
    }

    std::vector<uint32_t> mScreen;
    int mScreenWidth = 0, mScreenHeight = 0;
};

TEST_F(WidgetTextTest, AButtonsLabelIsCentredAndFollowsThePressAndTheHover)
{
    RecordingButtonListener listener;
    auto* button = MakeTop<ButtonWidget>(1, &listener);
    button->Resize(100, 100, 120, 30);
    button->mLabel = L"Play again";
    button->SetColor(1, Color(200, 0, 0));
    DrawFrame();

    auto face = WidgetFace(10);
    const int width = face->TextWidth(button->mLabel), ascent = face->GetAscent();
    const int x = 100 + (120 - width) / 2, baseline = 100 + (30 + ascent - ascent / 6 - 1) / 2;
    // Inside the frame's lines, on the face colour.
    const Rect inside(102, 102, 116, 26);
    constexpr uint32_t kFace = 0xD4D4D4;
    EXPECT_TRUE(TextIs(inside, kFace, {{button->mLabel, 10, x, baseline, 0x000000}}));

    // Hovered: the over colour; pressed: one pixel right and down.
    mInput.Move(150, 110);
    DrawFrame();
    EXPECT_TRUE(TextIs(inside, kFace, {{button->mLabel, 10, x, baseline, 0xC80000}}));
    mInput.Press(150, 110);
    DrawFrame();
    EXPECT_TRUE(TextIs(Rect(103, 103, 114, 24), kFace, {{button->mLabel, 10, x + 1, baseline + 1, 0xC80000}}));
    mInput.Release(150, 110);
    Manager().RemoveWidget(button);
}

TEST_F(WidgetTextTest, ALabelWiderThanItsButtonStaysInsideIt)
{
    RecordingButtonListener listener;
    auto* left = MakeTop<Testing::FillWidget>(nullptr, "left", Rect(0, 90, 100, 50), Color(0, 0, 255));
    auto* button = MakeTop<ButtonWidget>(2, &listener);
    button->Resize(100, 100, 40, 30);
    button->mLabel = L"A label far too long";
    DrawFrame();
    // The blue beside the button is untouched.
    for (int y = 95; y < 135; ++y)
        for (int x = 80; x < 100; ++x)
            ASSERT_TRUE(Testing::NearColor(At(x, y), 0x0000FF)) << x << "," << y;
    Manager().RemoveWidget(button);
    (void)left;
}

TEST_F(WidgetTextTest, ADialogsHeaderLinesFooterAndButtonLabels)
{
    Dialog* d = mApp.ShowDialog(3, false, L"Quit the game?", L"Your progress is saved.\nSee you soon!",
                                L"Press a button", DIALOG_BUTTONS_YES_NO);
    DrawFrame();

    auto header = WidgetFace(14), body = WidgetFace(12);
    const int x0 = d->mX, y0 = d->mY, w = d->mWidth;
    constexpr uint32_t kFill = 0x505050;

    // The header centred, its baseline an ascent below the top inset; the
    // lines under it centred within the insets, one line spacing apart.
    const int headerBaseline = y0 + 24 + header->GetAscent();
    const int bodyTop = headerBaseline + header->GetHeight() - header->GetAscent() + 10;
    const int across = w - 48 - 4;
    const std::wstring first = L"Your progress is saved.", second = L"See you soon!";
    const int bodyBaseline = bodyTop + body->GetAscent();
    std::vector<Line> lines = {
        {d->mHeader, 14, x0 + (w - header->TextWidth(d->mHeader)) / 2, headerBaseline, 0xFFFFFF},
        {first, 12, x0 + 26 + (across - body->TextWidth(first)) / 2, bodyBaseline, 0xFFFF00},
        {second, 12, x0 + 26 + (across - body->TextWidth(second)) / 2, bodyBaseline + body->GetHeight(), 0xFFFF00},
    };
    // The footer centred, eight pixels and a header line below the body.
    const int footerBaseline = bodyTop + body->GetAscent() + body->GetHeight() + body->GetDescent() + 8 +
                               header->GetHeight();
    lines.push_back({d->mFooter, 14, x0 + (w - header->TextWidth(d->mFooter)) / 2, footerBaseline, 0xFFFFFF});
    EXPECT_TRUE(TextIs(Rect(x0 + 13, y0 + 13, w - 26, d->mFirstButton->mY - y0 - 13), kFill, lines));

    // The buttons' labels in their own default font, black on their face.
    auto label = WidgetFace(10);
    for (DialogButton* b : {d->mFirstButton, d->mSecondButton}) {
        SCOPED_TRACE(std::string(b->mLabel.begin(), b->mLabel.end()));
        const int ascent = label->GetAscent();
        const int bx = b->mX + (b->mWidth - label->TextWidth(b->mLabel)) / 2;
        const int by = b->mY + (b->mHeight + ascent - ascent / 6 - 1) / 2;
        EXPECT_TRUE(TextIs(Rect(b->mX + 2, b->mY + 2, b->mWidth - 4, b->mHeight - 4), 0xD4D4D4,
                           {{b->mLabel, 10, bx, by, 0x000000}}));
    }
    mApp.KillDialogById(3);
}

class EditTextTest : public WidgetTextTest {
protected:
    void SetUp() override
    {
        WidgetTextTest::SetUp();
        if (IsSkipped())
            return;
        mEdit = MakeTop<EditWidget>(9, &mListener);
        mEdit->Resize(100, 100, 160, 26);
        mInput.Click(110, 110);
        ASSERT_EQ(Manager().mFocusWidget, mEdit);
    }
    void TearDown() override
    {
        if (mEdit)
            Manager().RemoveWidget(mEdit);
    }

    // The field's inside, its outline left out.
    Rect Inside() const { return Rect(101, 101, 158, 24); }
    int Top(const TextFace& face) const { return 100 + (26 - face.GetHeight()) / 2; }
    int Baseline(const TextFace& face) const { return Top(face) + face.GetAscent(); }

    struct : EditListener {
    } mListener;
    EditWidget* mEdit = nullptr;
};

TEST_F(EditTextTest, TheTextAndTheCursorBarAtTheTextsEnd)
{
    mInput.Type("Hello, world");
    auto face = WidgetFace(10);
    const int bar = 104 + face->TextWidth(L"Hello, world");
    DrawFrame();
    // The bar: two columns of the selection colour the height of a line.
    const Rect barRect(bar, Top(*face), 2, face->GetHeight());
    for (int y = barRect.mY; y < barRect.mY + barRect.mHeight; ++y)
        for (int x = bar; x < bar + 2; ++x)
            EXPECT_TRUE(Testing::NearColor(At(x, y), 0x000000)) << x << "," << y;
    EXPECT_TRUE(Testing::NearColor(At(bar, barRect.mY - 1), 0xFFFFFF));
    EXPECT_TRUE(Testing::NearColor(At(bar + 2, barRect.mY + 3), 0xFFFFFF));
    EXPECT_TRUE(TextIs(Inside(), 0xFFFFFF, {{L"Hello, world", 10, 104, Baseline(*face), 0x000000}}, barRect));

    // Its blink-off phase: no bar.
    mInput.Update(41);
    ASSERT_FALSE(mEdit->mCursorVisible);
    DrawFrame();
    EXPECT_TRUE(TextIs(Inside(), 0xFFFFFF, {{L"Hello, world", 10, 104, Baseline(*face), 0x000000}}));
}

TEST_F(EditTextTest, ASelectionIsDrawnInTheSelectedTextColours)
{
    mInput.Type("abc def");
    mInput.Chord({VK_SHIFT}, VK_LEFT);
    mInput.Chord({VK_SHIFT}, VK_LEFT);
    mInput.Chord({VK_SHIFT}, VK_LEFT);
    DrawFrame();
    auto face = WidgetFace(10);
    const int from = 104 + face->TextWidth(L"abc "), to = 104 + face->TextWidth(L"abc def");
    const Rect band(from, Top(*face), to - from, face->GetHeight());
    // Outside the band the text is black on white; inside it white on black.
    EXPECT_TRUE(TextIs(Inside(), 0xFFFFFF, {{L"abc def", 10, 104, Baseline(*face), 0x000000}}, band));
    EXPECT_TRUE(TextIs(band, 0x000000, {{L"abc def", 10, 104, Baseline(*face), 0xFFFFFF}}));
}

TEST_F(EditTextTest, LongTextScrollsAndIsCutAtTheFieldsInnerEdge)
{
    const std::string typed = "The quick brown fox jumps over the lazy dog";
    mInput.Type(typed);
    ASSERT_GT(mEdit->mFirstVisible, 0);
    const std::wstring text(typed.begin(), typed.end());
    const std::wstring shown = text.substr(size_t(mEdit->mFirstVisible));
    auto face = WidgetFace(10);
    const int bar = 104 + face->TextWidth(shown);
    ASSERT_LE(bar + 2, 100 + 160 - 4) << "the cursor stays in view";
    DrawFrame();
    const Rect barRect(bar, Top(*face), 2, face->GetHeight());
    // What lies between the inner edges: the visible part from the left
    // inner edge; the 3 pixels next to the outline stay background.
    const Rect inner(104, 101, 152, 24);
    EXPECT_TRUE(TextIs(inner, 0xFFFFFF, {{shown, 10, 104, Baseline(*face), 0x000000}}, barRect));
    for (int y = 101; y < 125; ++y)
        for (int x : {101, 102, 103, 256, 257, 258})
            EXPECT_TRUE(Testing::NearColor(At(x, y), 0xFFFFFF)) << x << "," << y;

    // Home brings the start back into view.
    mInput.Key(VK_HOME);
    ASSERT_EQ(mEdit->mFirstVisible, 0);
    DrawFrame();
    const Rect homeBar(104, Top(*face), 2, face->GetHeight());
    EXPECT_TRUE(TextIs(Rect(106, 101, 150, 24), 0xFFFFFF, {{text, 10, 104, Baseline(*face), 0x000000}}, homeBar));
}

} // namespace
} // namespace Jorl
