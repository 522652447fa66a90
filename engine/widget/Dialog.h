#pragma once
// The engine's message box: a draggable widget with a header line, a
// word-wrapped body, an optional footer line and up to two buttons along
// its bottom edge. Its buttons are top-level widgets of their own, kept in
// front of it; it listens to them, keeps the result of the one clicked and
// reports presses and clicks to its dialog listener (by default the
// application's). It can wait for its result by running the application's
// loop.
//
// Colours: 0 header, 1 body, 2 footer, 3 and 4 its buttons' labels (also
// set on the buttons), 5 frame fill, 6 frame outline.
#include "engine/widget/ButtonListener.h"
#include "engine/widget/DialogListener.h"
#include "engine/widget/Widget.h"

#include <string>

namespace Jorl {

class DialogButton;
class Font;
class Image;

inline constexpr int DIALOG_BUTTONS_NONE = 0;
inline constexpr int DIALOG_BUTTONS_YES_NO = 1;
inline constexpr int DIALOG_BUTTONS_OK_CANCEL = 2;
inline constexpr int DIALOG_BUTTONS_FOOTER = 3;

inline constexpr int DIALOG_RESULT_YES = 1000;
inline constexpr int DIALOG_RESULT_NO = 1001;
inline constexpr int DIALOG_RESULT_NONE = 0x7FFFFFFF;

// The dialog buttons' labels, built before the program's entry.
extern const std::wstring DialogLabelYes;
extern const std::wstring DialogLabelNo;
extern const std::wstring DialogLabelOk;
extern const std::wstring DialogLabelCancel;

class Dialog : public Widget, public ButtonListener {
public:
    // Not owned.
    DialogListener* mDialogListener = nullptr;
    // Not owned; null draws a frame instead.
    Image* mComponentImage = nullptr;
    // Owned; null when the mode makes none.
    DialogButton* mFirstButton = nullptr;
    DialogButton* mSecondButton = nullptr;
    std::wstring mHeader;
    // Under the body, or the single button's label.
    std::wstring mFooter;
    std::wstring mBody;
    int mButtonMode = DIALOG_BUTTONS_NONE;
    // Owned; made on first use. The header font also draws the footer.
    Font* mHeaderFont = nullptr;
    Font* mBodyFont = nullptr;
    int mBodyJustification = 0;
    int mBodyLineSpacingOffset = 0;
    int mButtonHeight = 24;
    Insets mContentInsets;
    Insets mBackgroundInsets{24, 24, 24, 24};
    int mSpaceUnderHeader = 10;
    bool mDragging = false;
    int mDragAnchorX = 0;
    int mDragAnchorY = 0;
    int mDialogId = 0;
    bool mIsModal = false;
    int mResult = DIALOG_RESULT_NONE;
    int mButtonSpacing = 8;
    int mButtonSideMargin = 0;
    // The loop depth outside a WaitForResult in progress, -1 when none: the
    // application defers the dialog's deletion to that depth, so a dialog
    // killed inside the nested loop outlives the wait.
    int mWaitLoopDepth = -1;

    Dialog(Image* componentImage, Image* buttonImage, int dialogId, bool isModal, const std::wstring& header,
           const std::wstring& body, const std::wstring& footer, int buttonMode);
    ~Dialog() override;

    void AddedToManager(WidgetManager* manager) override;
    void RemovedFromManager(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void ZOrderChanged() override;
    void SetColor(int index, const Color& color) override;
    // Lays the buttons out along the bottom edge.
    void Resize(int x, int y, int width, int height) override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseUp(int x, int y, int button, int clickCount) override;
    // Moves the dialog, never more than 8 pixels past the manager's edges.
    void MouseDrag(int x, int y) override;

    virtual void SetButtonFont(Font* font);
    virtual void SetHeaderFont(Font* font);
    virtual void SetBodyFont(Font* font);
    virtual int GetPreferredHeight(int width);
    virtual bool IsModal();
    // Runs the application's loop step until a button sets a result, the
    // dialog leaves the widget manager or the loop ends; the result, or
    // DIALOG_RESULT_NONE.
    virtual int WaitForResult(bool autoKill);

    // For the ids 1000 and 1001 only.
    void ButtonPressed(int id) override;
    void ButtonClicked(int id) override;
    void ButtonHeld(int id) override;

    void CreateDefaultFonts();
};

} // namespace Jorl
