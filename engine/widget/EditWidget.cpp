/*
 * Implements the single-line edit field. Keys and characters both go through ProcessKey, which
 * snapshots the text, cursor and anchor and applies one edit. It then enforces the character and
 * pixel limits, clamps the positions and scrolls, and the listener's AllowText either keeps the
 * result or rolls it back; a kept edit that begins a new undo step stores the snapshot as the undo
 * state. Mouse handlers place the cursor with CharIndexAt and set the anchor by dragging or by
 * double-clicking a word. Draw paints the text twice, the second time clipped to the selection or
 * cursor bar, and Update drives the blink and the tablet caret.
 */
#include "engine/widget/EditWidget.h"

#include "engine/font/Font.h"
#include "engine/image/Graphics.h"
#include "engine/util/StringUtil.h"
#include "engine/widget/SystemFonts.h"
#include "engine/widget/WidgetHost.h"
#include "engine/widget/WidgetManager.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace Jorl {

namespace {

constexpr int kKeyBackspace = 8;
constexpr int kKeyEnter = 13;
constexpr int kKeyEnd = 35;
constexpr int kKeyHome = 36;
constexpr int kKeyLeft = 37;
constexpr int kKeyRight = 39;
constexpr int kKeyDelete = 46;
// Control characters that KeyChar receives for the copy, paste, cut and undo shortcuts.
constexpr uint16_t kCharCopy = 3;
constexpr uint16_t kCharPaste = 22;
constexpr uint16_t kCharCut = 24;
constexpr uint16_t kCharUndo = 26;

// Prefers the manager's application and otherwise uses the global host; callers still check the
// result for null.
WidgetHost* HostOf(const Widget& widget)
{
    if (widget.mManager && widget.mManager->mApplication)
        return widget.mManager->mApplication;
    return GetWidgetHost();
}

} // namespace

EditWidget::EditWidget(int id, EditListener* listener) : mId(id), mListener(listener)
{
    // Five opaque colours in the header's order: white background, black outline, text and
    // selection, and white selected text.
    static const int kColors[5][3] = {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}};
    SetColorsRGB(kColors, 5);
}

EditWidget::~EditWidget()
{
    // Frees the owned font and every width-check duplicate.
    delete mFont;
    ClearWidthChecks();
}

void EditWidget::ClearWidthChecks()
{
    for (EditWidthCheck& check : mWidthChecks)
        delete check.mFont;
    mWidthChecks.clear();
}

// Stores a duplicate, so the caller keeps ownership of font, which must not be null.
void EditWidget::AddWidthCheck(Font* font, int maxPixels) { mWidthChecks.push_back({font->Duplicate(), maxPixels}); }

// Replaces any earlier width checks. A null font leaves mFont null until a key, click or draw
// creates the default one.
void EditWidget::SetFont(Font* font, Font* widthCheckFont)
{
    delete mFont;
    mFont = font ? font->Duplicate() : nullptr;
    ClearWidthChecks();
    if (widthCheckFont)
        AddWidthCheck(widthCheckFont, -1);
}

// The masked string is rebuilt only when its length differs from the text's, and it has one
// character per text character, so indices into it match the real text.
const std::wstring& EditWidget::GetDisplayText()
{
    if (mPasswordCharacter == 0)
        return mText;
    if (mPasswordText.size() != mText.size())
        mPasswordText.assign(mText.size(), wchar_t(mPasswordCharacter));
    return mPasswordText;
}

int EditWidget::TextWidth(const std::wstring& text) { return mFont ? mFont->StringWidth(text) : 0; }

// ASCII letters, digits, underscore and the units 0x410 to 0x44F count as word characters;
// Ctrl+arrow moves and word selection use this test.
bool EditWidget::IsWordChar(uint16_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c >= 0x410 && c <= 0x44F) ||
           c == '_';
}

// mFirstVisible may be at most the last index, e.g. 0 to 4 for five characters, and an empty text
// forces it to 0. An anchor of -1 is left as it is.
void EditWidget::ClampPositions()
{
    const int length = int(mText.size());
    mCursor = std::clamp(mCursor, 0, length);
    if (mAnchor != -1)
        mAnchor = std::clamp(mAnchor, 0, length);
    mFirstVisible = std::clamp(mFirstVisible, 0, std::max(length - 1, 0));
}

// With an opaque background (alpha 255 in colour 0) only this widget is repainted.
void EditWidget::MarkDirty()
{
    if (GetColor(0).mAlpha == 255)
        Widget::MarkDirty();
    else
        MarkDirtyDeep();
}

// Puts the cursor at the end and the anchor at 0, which selects everything; an empty text ends
// with anchor equal to cursor, so nothing is selected.
void EditWidget::SetText(const std::wstring& text, bool firstVisibleToZero)
{
    mText = text;
    mCursor = int(mText.size());
    mAnchor = 0;
    if (firstVisibleToZero)
        mFirstVisible = 0;
    else
        ScrollToCursor(true);
    MarkDirty();
}

// First steps left until the cursor is no longer before mFirstVisible. Then it steps right while
// the cursor's pixel distance from the first visible character reaches the room, which is the
// width less the two 4-pixel margins. E.g. width 108 gives room 100; with the cursor 130 pixels
// in, the loop steps until the hidden prefix is wider than 30 pixels.
void EditWidget::ScrollToCursor(bool bigJump)
{
    const int step = bigJump ? 10 : 1;
    while (mCursor < mFirstVisible) {
        mFirstVisible = std::max(0, mFirstVisible - step);
        MarkDirty();
    }
    if (!mFont)
        return;
    const std::wstring& shown = GetDisplayText();
    const int length = int(shown.size());
    const int room = mWidth - 8;
    const int cursorX = TextWidth(shown.substr(0, size_t(std::min(mCursor, length))));
    while (room > 0 && cursorX - TextWidth(shown.substr(0, size_t(std::min(mFirstVisible, length)))) >= room) {
        // A last glyph wider than the field: stop where the first visible
        // character cannot move on.
        const int next = std::min(mFirstVisible + step, length - 1);
        if (next <= mFirstVisible)
            break;
        mFirstVisible = next;
        MarkDirty();
    }
}

// Each visible character whose midpoint, plus 5 for the text margin, lies at or left of x moves
// the result past that character. E.g. with first visible 0 and a 10-pixel first character, an x
// of 10 or more gives 1.
int EditWidget::CharIndexAt(int x, int)
{
    const std::wstring& shown = GetDisplayText();
    const int length = int(shown.size());
    int result = 0;
    for (int i = mFirstVisible; i < length; ++i) {
        const int a = TextWidth(shown.substr(size_t(mFirstVisible), size_t(i - mFirstVisible)));
        const int b = TextWidth(shown.substr(size_t(mFirstVisible), size_t(i - mFirstVisible + 1)));
        if (x >= (a + b) / 2 + 5)
            result = i + 1;
    }
    return result;
}

// Extends the anchor back over the word characters before the cursor and the cursor forward over
// those after it, then one step more so it ends past the word. E.g. in "ab cd" with the cursor at
// 3 this gives anchor 3 and cursor 5. A cursor at the end selects nothing.
void EditWidget::SelectWord()
{
    const std::wstring& shown = GetDisplayText();
    const int length = int(shown.size());
    if (mCursor >= length)
        return;
    mAnchor = mCursor;
    while (mAnchor > 0 && IsWordChar(shown[size_t(mAnchor - 1)]))
        --mAnchor;
    while (mCursor < length - 1 && IsWordChar(shown[size_t(mCursor + 1)]))
        ++mCursor;
    if (mCursor < length)
        ++mCursor;
}

// Without width checks, the field's font is tested against mMaxPixels. Otherwise each check tests
// its own font against its own limit, or against mMaxPixels when its limit is 0 or less, and a
// check with neither limit is skipped. Characters are always dropped from the end, wherever the
// cursor is.
void EditWidget::EnforceTextLimits()
{
    if (mMaxPixels <= 0 && mWidthChecks.empty())
        return;
    if (mWidthChecks.empty()) {
        while (!mText.empty() && TextWidth(mText) > mMaxPixels)
            mText.pop_back();
        return;
    }
    for (EditWidthCheck& check : mWidthChecks) {
        const int limit = check.mMaxPixels > 0 ? check.mMaxPixels : mMaxPixels;
        if (limit <= 0)
            continue;
        while (!mText.empty() && check.mFont->StringWidth(mText) > limit)
            mText.pop_back();
    }
}

void EditWidget::ProcessKey(int key, uint16_t c)
{
    // A bare modifier press changes nothing; the modifier state is read from the manager below.
    if (key == WIDGET_KEY_SHIFT || key == WIDGET_KEY_CTRL)
        return;
    if (!mFont)
        mFont = MakeSystemFont("Arial Unicode MS", 10, kAnsiCharset);
    const bool shift = mManager && mManager->mKeyDown[WIDGET_KEY_SHIFT];
    const bool ctrl = mManager && mManager->mKeyDown[WIDGET_KEY_CTRL];
    WidgetHost* host = HostOf(*this);

    bool newUndoPoint = false;
    bool clearSelection = !shift;
    // Shift starts a selection at the cursor when there is none. Without Shift, any selection is
    // dropped after the edit.
    if (shift && mAnchor == -1)
        mAnchor = mCursor;
    // This snapshot serves both the AllowText rollback and the undo state.
    const std::wstring oldText = mText;
    const int oldCursor = mCursor;
    const int oldAnchor = mAnchor;
    // When the anchor is -1 these bounds are not meaningful, but they are only used when
    // HasSelection is true.
    const int selMin = std::min(mCursor, mAnchor);
    const int selMax = std::max(mCursor, mAnchor);
    const int length = int(mText.size());

    auto copySelection = [&] {
        const std::wstring& shown = GetDisplayText();
        if (host)
            host->CopyToClipboard(ToNarrowString(shown.substr(size_t(selMin), size_t(selMax - selMin))));
    };
    auto eraseSelection = [&] {
        mText.erase(size_t(selMin), size_t(selMax - selMin));
        mCursor = selMin;
        mAnchor = -1;
        newUndoPoint = true;
    };

    if (c == kCharCopy) {
        if (HasSelection())
            copySelection();
        // Copy keeps the selection.
        clearSelection = false;
    } else if (c == kCharCut) {
        if (HasSelection()) {
            copySelection();
            eraseSelection();
        }
    } else if (c == kCharPaste) {
        const std::wstring pasted = host ? ToWideString(host->GetClipboardText()) : std::wstring();
        if (!pasted.empty()) {
            std::wstring insert;
            // Takes the clipboard text up to its first line break, keeping only characters that
            // have a width in the font and that the listener allows.
            for (wchar_t ch : pasted) {
                if (ch == 13 || ch == 10)
                    break;
                if (mFont->CharWidth(ch) != 0 && mListener->AllowChar(mId, uint16_t(ch)))
                    insert += ch;
            }
            if (HasSelection()) {
                mText.replace(size_t(selMin), size_t(selMax - selMin), insert);
                mCursor = selMin;
                mAnchor = -1;
            } else {
                // Without a selection the paste goes in at the clamped cursor, and the cursor then
                // moves past the inserted text.
                mText.insert(size_t(std::clamp(mCursor, 0, length)), insert);
            }
            mCursor += int(insert.size());
            newUndoPoint = true;
        }
    } else if (c == kCharUndo) {
        // Undo swaps the current state with the saved one, so a second undo restores the edit.
        // Resetting the edit position ends the run of edits that shared one undo step.
        mLastEditPosition = -1;
        std::swap(mText, mUndoText);
        std::swap(mCursor, mUndoCursor);
        std::swap(mAnchor, mUndoAnchor);
        clearSelection = false;
    } else {
        switch (key) {
        case kKeyLeft:
            if (ctrl) {
                // Ctrl+Left skips non-word characters and then the word, landing at the start of
                // the word.
                while (mCursor > 0 && !IsWordChar(mText[size_t(mCursor - 1)]))
                    --mCursor;
                while (mCursor > 0 && IsWordChar(mText[size_t(mCursor - 1)]))
                    --mCursor;
            } else if (shift || mAnchor == -1) {
                --mCursor;
            } else {
                // Plain Left with a selection collapses it to its left end.
                mCursor = std::min(mCursor, mAnchor);
            }
            break;
        case kKeyRight:
            if (ctrl) {
                // Ctrl+Right runs to the end of the current word and across the gap, and the step
                // below lands on the next word's start: e.g. "ab cd" from 0 reaches 3.
                while (mCursor < length - 1 && IsWordChar(mText[size_t(mCursor + 1)]))
                    ++mCursor;
                while (mCursor < length - 1 && !IsWordChar(mText[size_t(mCursor + 1)]))
                    ++mCursor;
            }
            if (shift || mAnchor == -1)
                ++mCursor;
            else
                mCursor = std::max(mCursor, mAnchor);
            break;
        case kKeyBackspace:
            if (mText.empty())
                break;
            if (HasSelection()) {
                eraseSelection();
            } else {
                if (mCursor > 0)
                    mText.erase(size_t(mCursor - 1), 1);
                // Consecutive Backspaces share one undo step. Each records the position that the
                // next one's decremented cursor will equal.
                --mCursor;
                mAnchor = -1;
                if (mCursor != mLastEditPosition)
                    newUndoPoint = true;
                mLastEditPosition = mCursor - 1;
            }
            break;
        case kKeyDelete:
            if (mText.empty())
                break;
            if (HasSelection()) {
                eraseSelection();
            } else {
                if (mCursor < length)
                    mText.erase(size_t(mCursor), 1);
                if (mCursor != mLastEditPosition)
                    newUndoPoint = true;
                // Repeated Delete keeps the cursor in place, so it matches the recorded position
                // and continues the same undo step.
                mLastEditPosition = mCursor;
            }
            break;
        case kKeyHome:
            mCursor = 0;
            break;
        case kKeyEnd:
            mCursor = length;
            break;
        case kKeyEnter:
            // Enter reports the text without changing it; AllowText still runs afterwards.
            mListener->TextEntered(mId, mText);
            break;
        default: {
            // With the high-character flag every character may be typed: a
            // letter of any script arrives as one UTF-16 unit, where a
            // single-byte code page gave a byte up to 255. The font's table
            // covers 0 to 255 only, so a character above goes in even when
            // the font has no picture for it: the text keeps what was typed.
            const bool high = host && host->AcceptsHighCharacters();
            const bool beyondFont = high && c > 255;
            // Refuses control characters, anything above 127 without the high-character flag,
            // characters the font gives no width (unless they are beyond its table), and any the
            // listener rejects. A refusal keeps the selection.
            if (c < 32 || (!high && c > 127) || (!beyondFont && TextWidth(std::wstring(1, wchar_t(c))) < 1) ||
                !mListener->AllowChar(mId, c)) {
                clearSelection = false;
                break;
            }
            if (HasSelection()) {
                mText.replace(size_t(selMin), size_t(selMax - selMin), 1, wchar_t(c));
                mCursor = selMin;
                mAnchor = -1;
                newUndoPoint = true;
            } else {
                mText.insert(size_t(std::clamp(mCursor, 0, length)), 1, wchar_t(c));
                // Typing just after the previous insertion continues the same undo step: an insert
                // at 4 records 4, and the next insert at 5 matches.
                if (mCursor != mLastEditPosition + 1)
                    newUndoPoint = true;
                mLastEditPosition = mCursor;
                mAnchor = -1;
            }
            ++mCursor;
            ScrollToCursor(false);
            break;
        }
        }
    }

    if (mMaxCharacters != -1 && int(mText.size()) > mMaxCharacters)
        mText.resize(size_t(std::max(mMaxCharacters, 0)));
    EnforceTextLimits();
    // The anchor is kept inside a text the limits may have cut.
    ClampPositions();
    // Any cursor move restarts the blink with the bar shown.
    if (mCursor != oldCursor) {
        mBlinkCounter = 0;
        mCursorVisible = true;
    }
    ScrollToCursor(true);
    // Because this runs after clamping, it also clears an anchor that the limits pushed onto the
    // cursor.
    if (clearSelection || mAnchor == mCursor)
        mAnchor = -1;
    // A refused edit skips the undo save, so the undo state stays as it was.
    if (!mListener->AllowText(mId, mText)) {
        mText = oldText;
        mCursor = oldCursor;
        mAnchor = oldAnchor;
        // The first visible character may lie past a restored shorter text.
        ClampPositions();
        ScrollToCursor(true);
    } else if (newUndoPoint) {
        mUndoText = oldText;
        mUndoCursor = oldCursor;
        mUndoAnchor = oldAnchor;
    }
    MarkDirty();
}

void EditWidget::KeyChar(uint16_t character)
{
    ProcessKey(0, character);
    Widget::KeyChar(character);
}

void EditWidget::KeyDown(int key)
{
    // The letter keys A to Y arrive again as characters.
    if (!(key >= 65 && key <= 89) && mListener->AllowKey(mId, key))
        ProcessKey(key, 0);
    Widget::KeyDown(key);
}

void EditWidget::MouseEnter() { Widget::MouseEnter(); }

void EditWidget::MouseLeave() { Widget::MouseEnter(); }

void EditWidget::MouseDown(int x, int y, int button, int clickCount)
{
    Widget::MouseDown(x, y, button, clickCount);
    if (!mFont)
        mFont = MakeSystemFont("Arial Unicode MS", 10, kAnsiCharset);
    // A click places the cursor and drops the selection; a double-click selects the word now and
    // again when the button is released.
    mAnchor = -1;
    mCursor = CharIndexAt(x, y);
    if (clickCount > 1) {
        mDoubleClickPending = true;
        SelectWord();
    }
    MarkDirty();
    ScrollToCursor(false);
}

void EditWidget::MouseDrag(int x, int y)
{
    Widget::MouseDrag(x, y);
    // The first drag step fixes the anchor where the press left the cursor.
    if (mAnchor == -1)
        mAnchor = mCursor;
    mCursor = CharIndexAt(x, y);
    MarkDirty();
    ScrollToCursor(false);
}

void EditWidget::MouseUp(int x, int y, int button, int clickCount)
{
    Widget::MouseUp(x, y, button, clickCount);
    // A click without a drag leaves the anchor equal to the cursor, which is dropped here.
    if (mAnchor == mCursor)
        mAnchor = -1;
    // Selects again the word under the release point.
    if (mDoubleClickPending) {
        mAnchor = -1;
        mCursor = CharIndexAt(x, y);
        mDoubleClickPending = false;
        SelectWord();
    }
    MarkDirty();
}

void EditWidget::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    ScrollToCursor(false);
}

bool EditWidget::WantsFocus() { return true; }

void EditWidget::GotFocus()
{
    Widget::GotFocus();
    WidgetHost* host = HostOf(*this);
    // In caret mode the field shows the tablet caret and positions it; in every mode the blink
    // restarts with the bar shown.
    if (mManager && host && host->IsCaretMode()) {
        mCaretShown = true;
        UpdateCaretPosition();
    }
    mCursorVisible = true;
    mBlinkCounter = 0;
    MarkDirty();
}

void EditWidget::LostFocus()
{
    Widget::LostFocus();
    WidgetHost* host = HostOf(*this);
    if (mManager && host && host->IsCaretMode())
        mCaretShown = false;
    mCursorVisible = false;
    MarkDirty();
}

void EditWidget::UpdateCaretPosition()
{
    WidgetHost* host = HostOf(*this);
    if (!host)
        return;
    // The field's top-left corner, kept 10 pixels inside the canvas.
    const Point p = GetAbsolutePosition();
    // E.g. on an 800-wide host an x of 795 becomes 790 and an x of 3 becomes 10.
    const Point caret(std::clamp(p.mX, 10, std::max(10, host->GetWidth() - 10)),
                      std::clamp(p.mY, 10, std::max(10, host->GetHeight() - 10)));
    if (caret != mCaretPosition) {
        mCaretPosition = caret;
        MarkDirty();
    }
}

void EditWidget::Update()
{
    Widget::Update();
    if (!mHasFocus)
        return;
    WidgetHost* host = HostOf(*this);
    if (host && host->IsCaretMode())
        UpdateCaretPosition();
    // Only a focused field blinks. The bar toggles when the counter passes mBlinkDelay, e.g. every
    // 41 updates at the default 40.
    if (++mBlinkCounter > mBlinkDelay) {
        MarkDirty();
        mBlinkCounter = 0;
        mCursorVisible = !mCursorVisible;
    }
}

void EditWidget::Draw(Graphics* g)
{
    if (!mFont)
        mFont = MakeSystemFont("Arial Unicode MS", 10, kAnsiCharset);
    // Clamping first keeps every substr below inside the text.
    ClampPositions();
    const std::wstring& shown = GetDisplayText();
    g->SetColor(GetColor(0));
    g->FillRect(0, 0, mWidth, mHeight);

    const int fontHeight = mFont->GetHeight();
    const int top = (mHeight - fontHeight) / 2;
    // The pixel width of the hidden prefix, subtracted from the cursor and anchor positions below.
    const int scroll = TextWidth(shown.substr(0, size_t(mFirstVisible)));
    const bool show = mHasFocus || mSelectionWithoutFocus;
    // Pass 0 draws the visible text clipped to the 4-pixel margins. Pass 1 redraws it inside the
    // selection or cursor bar, over the selection colour and in colour 4 when shown.
    for (int pass = 0; pass < 2; ++pass) {
        std::unique_ptr<Graphics> copy(g->CreateCopy());
        copy->SetFont(mFont);
        if (pass == 0) {
            copy->IntersectClipRect(4, 0, mWidth - 8, mHeight);
        } else {
            // The selected text, or the 2-pixel cursor bar in its visible phase.
            int x1 = TextWidth(shown.substr(0, size_t(mCursor))) - scroll;
            int x2 = x1 + 2;
            if (HasSelection())
                x2 = TextWidth(shown.substr(0, size_t(mAnchor))) - scroll;
            // In the hidden phase the bar's clip shrinks to zero width; with a selection, only its
            // cursor end moves by 2 pixels.
            if (!mCursorVisible)
                x1 += 2;
            const int limit = std::max(mWidth - 8, 0);
            x1 = std::clamp(x1, 0, limit);
            x2 = std::clamp(x2, 0, limit);
            // The clip is shifted by the 4-pixel text margin.
            copy->IntersectClipRect(std::min(x1, x2) + 4, top, std::abs(x2 - x1), fontHeight);
            if (show) {
                copy->SetColor(GetColor(3));
                copy->FillRect(0, 0, mWidth, mHeight);
            }
        }
        copy->SetColor(GetColor(pass == 1 && show ? 4 : 2));
        copy->DrawString(shown.substr(size_t(mFirstVisible)), 4, mFont->GetAscent() + top);
    }
    g->SetColor(GetColor(1));
    g->DrawRect(0, 0, mWidth - 1, mHeight - 1);

    if (mCaretShown) {
        // Where the tablet's caret sits: the field's corner, kept inside the canvas.
        const Point p = GetAbsolutePosition();
        g->SetColor(GetColor(2));
        // A 1-pixel mark at the caret position, converted into field coordinates.
        g->FillRect(mCaretPosition.mX - p.mX, mCaretPosition.mY - p.mY, 1, 1);
    }
}

} // namespace Jorl
