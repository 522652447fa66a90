// The edit field driven by keys, characters and the mouse through the
// window procedure: typing, selection, clipboard (Ctrl+C, V, X and Z come
// as characters 3, 22, 24 and 26), undo, limits, the password character,
// scrolling, the listener's refusals, the blink and the drawing.
#include "InputScript.h"

#include "engine/widget/EditWidget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Jorl {
namespace {

using namespace Platform;
using Testing::BlockFont;
using Testing::PixelAt;
using Testing::WidgetAppTest;

// Records what the field reports to its listener. It refuses the one key and the one character the
// tests choose, and any text longer than mMaxAllowed.
class RecordingEditListener : public EditListener {
public:
    void TextEntered(int id, const std::wstring& text) override
    {
        // Each wide unit is narrowed to one char; the tests enter ASCII only.
        mCalls.push_back("entered " + std::to_string(id) + " " + std::string(text.begin(), text.end()));
    }
    bool AllowKey(int, int key) override
    {
        mCalls.push_back("key " + std::to_string(key));
        return key != mRefusedKey;
    }
    bool AllowChar(int, uint16_t c) override { return c != mRefusedChar; }
    bool AllowText(int, const std::wstring& text) override { return text.size() <= mMaxAllowed; }

    std::vector<std::string> mCalls;
    int mRefusedKey = -1;
    uint16_t mRefusedChar = 0xFFFF;
    size_t mMaxAllowed = 1000;
};

class EditTest : public WidgetAppTest {
protected:
    EditTest()
    {
        // The field is 200 by 24 at (100, 100) with the block font's 8-pixel characters. The click
        // at (110, 110) gives it the focus before each test.
        mEdit = MakeTop<EditWidget>(7, &mListener);
        mEdit->Resize(100, 100, 200, 24);
        BlockFont font;
        mEdit->SetFont(&font, nullptr);
        mInput.Click(110, 110);
    }
    // Out before its listener goes.
    ~EditTest() override { Manager().RemoveWidget(mEdit); }

    // "text|cursor|anchor".
    std::string State() const
    {
        // An anchor of -1 means nothing is selected.
        return std::string(mEdit->mText.begin(), mEdit->mText.end()) + "|" + std::to_string(mEdit->mCursor) + "|" +
               std::to_string(mEdit->mAnchor);
    }
    std::wstring Clipboard() { return mApp.Headless().GetClipboardText(); }
    // Sends the key with Control, or with Shift below, held down for it.
    void Ctrl(uint32_t key) { mInput.Chord({VK_CONTROL}, key); }
    void Shift(uint32_t key) { mInput.Chord({VK_SHIFT}, key); }

    RecordingEditListener mListener;
    EditWidget* mEdit = nullptr;
};

TEST_F(EditTest, TypingSelectingAndTheClipboard)
{
    ASSERT_EQ(Manager().mFocusWidget, mEdit);
    mInput.Type("hello world");
    EXPECT_EQ(State(), "hello world|11|-1");
    // Shift+Left moves the cursor and leaves the anchor where the selection began, at 11.
    Shift(VK_LEFT);
    Shift(VK_LEFT);
    EXPECT_EQ(State(), "hello world|9|11");
    Ctrl('C');
    EXPECT_EQ(Clipboard(), L"ld");
    EXPECT_EQ(State(), "hello world|9|11") << "copying keeps the selection";
    Ctrl('X');
    // Cutting moves the selection to the clipboard and leaves the cursor at its start.
    EXPECT_EQ(State(), "hello wor|9|-1");
    mInput.Key(VK_HOME);
    Ctrl('V');
    EXPECT_EQ(State(), "ldhello wor|2|-1");
    Ctrl('Z');
    EXPECT_EQ(State(), "hello wor|0|-1") << "undo brings back the text before the paste";
    Ctrl('Z');
    EXPECT_EQ(State(), "ldhello wor|2|-1") << "a second undo undoes the undo";
    // Cut and copy with nothing selected change nothing.
    Ctrl('X');
    Ctrl('C');
    EXPECT_EQ(State(), "ldhello wor|2|-1");
    EXPECT_EQ(Clipboard(), L"ld");
}

TEST_F(EditTest, ShiftArrowsAndWordJumpsMoveTheCursor)
{
    mEdit->SetText(L"abc def", true);
    EXPECT_EQ(State(), "abc def|7|0") << "setting the text selects it all";
    mInput.Key(VK_HOME);
    mInput.Key(VK_RIGHT);
    mInput.Key(VK_RIGHT);
    Shift(VK_RIGHT);
    Shift(VK_RIGHT);
    EXPECT_EQ(State(), "abc def|4|2");
    mInput.Key(VK_LEFT);
    EXPECT_EQ(State(), "abc def|2|-1") << "Left collapses the selection to its start";
    mInput.Key(VK_HOME);
    // Ctrl+Right jumps past the word and its following space to 4, and Ctrl+Left goes back to 0.
    Ctrl(VK_RIGHT);
    EXPECT_EQ(mEdit->mCursor, 4);
    Ctrl(VK_LEFT);
    EXPECT_EQ(mEdit->mCursor, 0);
    mInput.Key(VK_END);
    EXPECT_EQ(mEdit->mCursor, 7);
    mInput.Key(VK_RIGHT);
    EXPECT_EQ(mEdit->mCursor, 7) << "held inside the text";

    mEdit->SetText(L"hello", false);
    mInput.Type("x");
    EXPECT_EQ(State(), "x|1|-1") << "typing replaces the whole selection";
}

// Consecutive typed characters form one undo step, as do consecutive Backspace or Delete presses.
// Home ends the run, so the first undo takes back only "xy".
TEST_F(EditTest, RunsOfTypingAndOfBackspacesAreSingleUndoSteps)
{
    mInput.Type("abc");
    mInput.Key(VK_HOME);
    mInput.Type("xy");
    EXPECT_EQ(State(), "xyabc|2|-1");
    Ctrl('Z');
    EXPECT_EQ(State(), "abc|0|-1") << "the second run only";
    // This second undo swaps back to "xyabc" before the backspaces start.
    Ctrl('Z');
    mInput.Key(VK_END);
    mInput.Key(VK_BACK);
    mInput.Key(VK_BACK);
    mInput.Key(VK_BACK);
    EXPECT_EQ(State(), "xy|2|-1");
    Ctrl('Z');
    EXPECT_EQ(State(), "xyabc|5|-1");
    // Delete at the start, twice, is one step too.
    mInput.Key(VK_HOME);
    mInput.Key(VK_DELETE);
    mInput.Key(VK_DELETE);
    EXPECT_EQ(State(), "abc|0|-1");
    Ctrl('Z');
    EXPECT_EQ(State(), "xyabc|0|-1");
}

TEST_F(EditTest, OnlyNonLetterKeysAreOfferedToTheListener)
{
    mListener.mCalls.clear();
    // A keyboard gives the key and then the typed character.
    mInput.Key('A');
    mInput.Type("a");
    mInput.Key('Z');
    mInput.Type("z");
    mInput.Key(VK_LEFT);
    EXPECT_EQ(mListener.mCalls, (std::vector<std::string>{"key 90", "key 37"}));
    EXPECT_EQ(State(), "az|1|-1") << "the letters arrive as typed characters";
    mListener.mRefusedKey = VK_HOME;
    mInput.Key(VK_HOME);
    EXPECT_EQ(mEdit->mCursor, 1) << "a refused key is not processed";
    // Return sends the whole text to TextEntered with the field's id.
    mInput.Key(VK_RETURN);
    EXPECT_EQ(mListener.mCalls.back(), "entered 7 az");
}

TEST_F(EditTest, TypedCharactersAreRangeCheckedAndOfferedToTheListener)
{
    // With the high-characters flag, a character above 127 is taken, even above 255.
    mApp.mHighCharacters = true;
    mInput.Type("\xC3\xA9"); // U+00E9
    mInput.Type("\xC5\x81"); // U+0141, beyond the single-byte range
    EXPECT_EQ(mEdit->mText, L"\u00e9\u0141");
    mApp.mHighCharacters = false;
    mInput.Type("\xC3\xA9");
    mInput.Type("\xC5\x81");
    EXPECT_EQ(mEdit->mText, L"\u00e9\u0141") << "without the flag, ASCII only";
    // Byte 0x7F is not taken either.
    mInput.Type("\x7F");
    EXPECT_EQ(mEdit->mText, L"\u00e9\u0141");
    // AllowChar's refusal drops just the one character, so "pqr" adds only p and r.
    mListener.mRefusedChar = 'q';
    mInput.Type("pqr");
    EXPECT_EQ(mEdit->mText, L"\u00e9\u0141pr");
}

// A font whose table stops at 255, as the image fonts' do.
class Latin1Font : public BlockFont {
public:
    // Characters above 255 get no width. The string width sums those per-character widths, so both
    // measures agree.
    int CharWidth(wchar_t c) override { return c > 255 ? 0 : BlockFont::CharWidth(c); }
    int StringWidth(const std::wstring& text) override
    {
        int w = 0;
        for (wchar_t c : text)
            w += CharWidth(c);
        return w;
    }
    Font* Duplicate() const override { return new Latin1Font(*this); }
};

TEST_F(EditTest, ALetterBeyondTheFontsTableIsKept)
{
    Latin1Font font;
    mEdit->SetFont(&font, nullptr);
    mApp.mHighCharacters = true;
    // Both non-ASCII letters are stored, the one the font gives no width included, and the cursor
    // counts all five characters.
    mInput.Type("Zo\xC3\xAB \xC5\x81"); // "Zoë Ł"
    EXPECT_EQ(mEdit->mText, L"Zo\u00eb \u0141");
    EXPECT_EQ(mEdit->mCursor, 5);
    mInput.Type("\x1F");
    EXPECT_EQ(mEdit->mText, L"Zo\u00eb \u0141") << "control characters stay out";
}

TEST_F(EditTest, PasteStopsAtTheLineEndAndKeepsToTheLimits)
{
    mApp.Headless().SetClipboardText(L"ab\r\ncd");
    // Paste takes the clipboard only up to its first line break.
    Ctrl('V');
    EXPECT_EQ(State(), "ab|2|-1");

    mEdit->SetText(L"", true);
    // mMaxCharacters caps the length, so 12 of the 20 characters go in.
    mEdit->mMaxCharacters = 12;
    mApp.Headless().SetClipboardText(L"abcdefghijklmnopqrst");
    Ctrl('V');
    EXPECT_EQ(State(), "abcdefghijkl|12|-1");

    // A pixel limit cuts the text to what fits: ten 8-pixel characters.
    mEdit->SetText(L"", true);
    // -1 turns the character limit off, leaving the 80-pixel limit: 80 / 8 = 10 characters.
    mEdit->mMaxCharacters = -1;
    mEdit->mMaxPixels = 80;
    Ctrl('V');
    EXPECT_EQ(State(), "abcdefghij|10|-1");
    // A width check's font decides instead of the field's own.
    BlockFont check;
    // A 40-pixel check with the 8-pixel font allows five characters, whatever the field's own
    // limit.
    mEdit->AddWidthCheck(&check, 40);
    mEdit->SetText(L"", true);
    Ctrl('V');
    EXPECT_EQ(State(), "abcde|5|-1");
}

TEST_F(EditTest, APasswordFieldShowsAndCopiesThePasswordCharacter)
{
    mEdit->mPasswordCharacter = '*';
    mInput.Type("abc");
    // The display text shows one password character per character typed.
    EXPECT_EQ(mEdit->GetDisplayText(), L"***");
    // x 116 is 12 pixels past the text start at 104, inside the second character, so the
    // double-click selects from 1 to 2.
    mInput.DoubleClick(100 + 4 + 12, 110); // on the second character
    EXPECT_EQ(State(), "abc|2|1") << "one character: the password character is no word character";
    Ctrl('C');
    EXPECT_EQ(Clipboard(), L"*");
    Ctrl('X');
    EXPECT_EQ(mEdit->mText, L"ac") << "the real character goes";
    EXPECT_EQ(mEdit->GetDisplayText(), L"**");
}

TEST_F(EditTest, TheMousePlacesTheCursorDragsASelectionAndDoubleClicksAWord)
{
    mInput.Type("one two three");
    // Characters are 8 wide; a point counts as after a character from 5
    // pixels past the character's middle, measured from the field's edge.
    mInput.Click(100 + 9, 110);
    EXPECT_EQ(State(), "one two three|1|-1");
    mInput.Click(100 + 8, 110);
    EXPECT_EQ(mEdit->mCursor, 0);
    // By the rule above, a point counts as past character i from 13 + 8i pixels from the edge. The
    // press 37 pixels in (13 + 8 × 3) sets the anchor at 4, and the release 61 pixels in ends at
    // 7.
    mInput.Drag(104 + 8 * 4 + 1, 110, {Point(104 + 8 * 6 + 5, 110), Point(104 + 8 * 7 + 1, 110)});
    EXPECT_EQ(State(), "one two three|7|4");
    // x 176 lies inside "three", so the double-click selects 8 to 13.
    mInput.DoubleClick(104 + 8 * 9, 110);
    EXPECT_EQ(State(), "one two three|13|8");
    // A double-click on the space takes both words and the space.
    mInput.DoubleClick(104 + 8 * 3 + 1, 110);
    EXPECT_EQ(State(), "one two three|7|0");
}

TEST_F(EditTest, LongTextScrollsInJumpsByKeyAndStepByStepWhenTyping)
{
    // 200 wide: 192 pixels of room, 24 characters.
    mInput.Type(std::string(30, 'a'));
    EXPECT_EQ(mEdit->mFirstVisible, 7) << "typing at the edge scrolls one character at a time";
    mInput.Key(VK_HOME);
    EXPECT_EQ(mEdit->mFirstVisible, 0);
    mInput.Key(VK_END);
    EXPECT_EQ(mEdit->mFirstVisible, 10) << "a key jumps by ten";
    // Twenty-one presses of Left from 30 put the cursor at 9, left of the first visible 10, so the
    // view jumps back ten to 0.
    for (int i = 0; i < 21; ++i)
        mInput.Key(VK_LEFT);
    EXPECT_EQ(mEdit->mCursor, 9);
    EXPECT_EQ(mEdit->mFirstVisible, 0) << "back by ten past the left edge";
}

TEST_F(EditTest, ALastGlyphWiderThanTheFieldStopsTheScroll)
{
    mEdit->Resize(100, 100, 40, 24); // 32 pixels of room, a 'W' is 40
    mInput.Type("abW");
    EXPECT_EQ(mEdit->mText, L"abW");
    // The view scrolls only far enough to start at the 'W', even on End.
    EXPECT_EQ(mEdit->mFirstVisible, 2);
    mInput.Key(VK_END);
    EXPECT_EQ(mEdit->mFirstVisible, 2);
}

TEST_F(EditTest, ARefusedTextIsPutBackAndTheViewFollows)
{
    mInput.Type(std::string(40, 'a'));
    mInput.Key(VK_HOME);
    Shift(VK_END);
    mListener.mMaxAllowed = 0;
    // The listener refuses any text, so typing over the selection puts back the text, the anchor
    // and the cursor.
    mInput.Type("b");
    EXPECT_EQ(mEdit->mText, std::wstring(40, L'a'));
    EXPECT_EQ(mEdit->mAnchor, 0);
    EXPECT_EQ(mEdit->mCursor, 40);
    // A refused long paste over a short text leaves the view inside it.
    mListener.mMaxAllowed = 1000;
    mEdit->SetText(L"ab", true);
    mInput.Key(VK_END);
    mApp.Headless().SetClipboardText(std::wstring(60, L'z'));
    mListener.mMaxAllowed = 3;
    // The paste is refused; the text stays "ab" and the view does not stay scrolled past it.
    Ctrl('V');
    EXPECT_EQ(State(), "ab|2|-1");
    EXPECT_LE(mEdit->mFirstVisible, 2);
}

TEST_F(EditTest, TheCursorBlinksWhileFocusedAndTheSelectionIsDrawn)
{
    mInput.Type("abcd");
    Shift(VK_LEFT);
    Shift(VK_LEFT);
    EXPECT_TRUE(mEdit->mCursorVisible);
    mInput.Update(40);
    EXPECT_TRUE(mEdit->mCursorVisible);
    mInput.Update(1);
    EXPECT_FALSE(mEdit->mCursorVisible) << "each phase lasts 41 updates";

    MemoryImage screen;
    screen.CreateEmpty(1024, 768);
    Manager().mScreenImage = &screen;
    Manager().MarkAllDirty();
    Manager().DrawScreen();
    // Field at (100, 100); text from x 104 with its top at 100 + 4.
    EXPECT_EQ(PixelAt(screen, 101, 101), 0xFFFFFFu) << "background";
    EXPECT_EQ(PixelAt(screen, 100, 100), 0x000000u) << "outline";
    EXPECT_EQ(PixelAt(screen, 104 + 8 + 4, 110), 0x000000u) << "an unselected glyph in the text colour";
    EXPECT_EQ(PixelAt(screen, 104 + 16 + 4, 110), 0xFFFFFFu) << "a selected glyph in the selected-text colour";
    EXPECT_EQ(PixelAt(screen, 104 + 24, 110), 0x000000u) << "between selected glyphs: the selection colour";
    EXPECT_EQ(PixelAt(screen, 104 + 16, 110), 0xFFFFFFu) << "the blink's 2 pixels at the cursor side";
    EXPECT_EQ(PixelAt(screen, 104 + 8, 110), 0xFFFFFFu) << "between unselected glyphs: the background";

    // Without the focus the selection is not shown.
    Manager().SetFocus(nullptr);
    Manager().DrawScreen();
    EXPECT_EQ(PixelAt(screen, 104 + 24, 110), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(screen, 104 + 16 + 4, 110), 0x000000u);
    Manager().mScreenImage = nullptr;
}

TEST_F(EditTest, ASeeThroughBackgroundRedrawsWhatLiesBelow)
{
    auto* below = MakeTop<Testing::FillWidget>(nullptr, "below", Rect(0, 0, 1024, 768), Color(9, 9, 9));
    Manager().SendToBack(below);
    // A transparent slot 0 makes any change to the field mark the widget below dirty as well; an
    // opaque one leaves it alone.
    mEdit->SetColor(0, Color(0, 0, 0, 0));
    Manager().DrawScreen();
    EXPECT_FALSE(below->mDirty);
    mInput.Type("a");
    EXPECT_TRUE(below->mDirty);
    mEdit->SetColor(0, Color(255, 255, 255));
    Manager().DrawScreen();
    mInput.Type("b");
    EXPECT_FALSE(below->mDirty);
}

TEST_F(EditTest, InCaretModeTheFieldKeepsACaretInsideTheCanvas)
{
    mApp.mCaretMode = true;
    Manager().SetFocus(nullptr);
    mEdit->Move(1020, 3);
    // With caret mode on, taking the focus shows a caret, and at x 1020 its position is pulled in
    // to (1014, 10). After the field moves, an update moves the caret to the field's new place,
    // and losing the focus hides it.
    Manager().SetFocus(mEdit);
    EXPECT_TRUE(mEdit->mCaretShown);
    EXPECT_EQ(mEdit->mCaretPosition, Point(1014, 10));
    mEdit->Move(50, 60);
    mInput.Update();
    EXPECT_EQ(mEdit->mCaretPosition, Point(50, 60)) << "it follows the field";
    Manager().SetFocus(nullptr);
    EXPECT_FALSE(mEdit->mCaretShown);
    mApp.mCaretMode = false;
}

} // namespace
} // namespace Jorl
