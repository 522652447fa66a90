#pragma once
// The engine's message box: a widget with a header line, a body text, an
// optional footer and up to two buttons along its bottom edge. It keeps a
// result that stays DIALOG_RESULT_NONE until one of its buttons is clicked,
// reports its buttons' presses and clicks to a dialog listener (by default
// the application), and can wait for its result by running the
// application's loop.
//
// The buttons' widgets and the drawing arrive with the rest of the toolkit;
// the button operations below are what those buttons call.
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
    DialogListener* mDialogListener = nullptr;
    Image* mComponentImage = nullptr;
    DialogButton* mFirstButton = nullptr;
    DialogButton* mSecondButton = nullptr;
    std::wstring mHeader;
    std::wstring mFooter;
    std::wstring mBody;
    int mButtonMode = DIALOG_BUTTONS_NONE;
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
    // The loop depth of a WaitForResult in progress, -1 when none: the
    // application defers the dialog's deletion to that depth, so a dialog
    // killed inside the nested loop outlives the wait.
    int mWaitLoopDepth = -1;

    Dialog(Image* componentImage, Image* buttonImage, int dialogId, bool isModal, const std::wstring& header,
           const std::wstring& body, const std::wstring& footer, int buttonMode);
    ~Dialog() override;

    void ButtonPressed(int id) override;
    void ButtonClicked(int id) override;
    void ButtonHeld(int id) override;

    virtual int GetPreferredHeight(int width);
    virtual bool IsModal();
    // Runs the application's loop step until a button sets a result, the
    // dialog leaves the widget manager or the loop ends.
    virtual int WaitForResult(bool autoKill);

    // The number of buttons the mode makes.
    int ButtonCount() const;
};

} // namespace Jorl
