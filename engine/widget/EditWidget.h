#pragma once
// The engine's single-line text field: a cursor, a selection made with
// Shift and the arrow keys, by dragging or by a double-click, clipboard
// copy, cut and paste, one level of undo, an optional password character,
// limits on characters and pixels, horizontal scrolling and a blinking
// cursor bar. Every edit is offered to the listener, which may refuse keys,
// characters or the resulting text.
//
// Colours: 0 background, 1 outline, 2 text, 3 selection and cursor bar,
// 4 selected text.
#include "engine/widget/EditListener.h"
#include "engine/widget/Widget.h"

#include <list>
#include <string>

namespace Jorl {

class Font;

// An extra font the text must fit in; max pixels of 0 or less means the
// field's own limit.
struct EditWidthCheck {
    Font* mFont = nullptr; // owned
    int mMaxPixels = 0;
};

class EditWidget : public Widget {
public:
    int mId;
    std::wstring mText;
    // The text as shown while a password character is set.
    std::wstring mPasswordText;
    // Owned; a first draw makes one when still null.
    Font* mFont = nullptr;
    std::list<EditWidthCheck> mWidthChecks;
    // Not owned; must not be null.
    EditListener* mListener;
    bool mCursorVisible = false;
    bool mSelectionWithoutFocus = false;
    bool mDoubleClickPending = false;
    // Insertion point, 0 to the text's length.
    int mCursor = 0;
    // The selection's other end; -1 for none.
    int mAnchor = -1;
    int mBlinkCounter = 0;
    int mBlinkDelay = 40;
    int mFirstVisible = 0;
    // -1: no limit.
    int mMaxCharacters = -1;
    // 0 or less: no limit.
    int mMaxPixels = -1;
    // 0: none.
    uint16_t mPasswordCharacter = 0;
    std::wstring mUndoText;
    int mUndoCursor = 0;
    int mUndoAnchor = 0;
    // Typing, Backspace or Delete at one place make one undo step.
    int mLastEditPosition = 0;
    // The caret that follows the field on tablet machines, drawn by the
    // field itself: shown, and where, in canvas coordinates.
    bool mCaretShown = false;
    Point mCaretPosition;

    EditWidget(int id, EditListener* listener);
    ~EditWidget() override;

    // A see-through background needs the widgets below redrawn too.
    void MarkDirty() override;
    void Update() override;
    void Draw(Graphics* g) override;
    void Resize(int x, int y, int width, int height) override;
    bool WantsFocus() override;
    void GotFocus() override;
    void LostFocus() override;
    void KeyChar(uint16_t character) override;
    // Letter keys come as characters and are not offered to the listener.
    void KeyDown(int key) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseUp(int x, int y, int button, int clickCount) override;
    void MouseDrag(int x, int y) override;

    // A key event passes (key, 0), a character (0, c).
    virtual void ProcessKey(int key, uint16_t character);
    virtual void SelectWord();
    // Keeps a duplicate of each font; the width-check font becomes the only check.
    virtual void SetFont(Font* font, Font* widthCheckFont);
    // Selects the whole new text; applies no limit and asks nobody.
    virtual void SetText(const std::wstring& text, bool firstVisibleToZero);
    virtual bool IsWordChar(uint16_t character);
    // The character index nearest the x (y is not used).
    virtual int CharIndexAt(int x, int y);
    // Scrolls by 10 characters with a big jump, else by 1.
    virtual void ScrollToCursor(bool bigJump);

    void ClearWidthChecks();
    void AddWidthCheck(Font* font, int maxPixels);
    const std::wstring& GetDisplayText();
    void UpdateCaretPosition();
    void EnforceTextLimits();

private:
    bool HasSelection() const { return mAnchor != -1 && mAnchor != mCursor; }
    int TextWidth(const std::wstring& text);
    // Cursor, anchor and first visible character back inside the text.
    void ClampPositions();
};

} // namespace Jorl
