/*
 * Builds the message box's buttons from the mode and lays them out along its bottom edge in
 * manager coordinates. It keeps them in the same manager as the dialog, in front of it and
 * coloured from its table. Draw and GetPreferredHeight walk the same vertical order of header,
 * body, footer and button row, both first making any missing fonts. A single click anchors a drag
 * that moves the dialog inside a clamp. A button click stores the result that ends a WaitForResult
 * loop, and both presses and clicks go to the dialog listener.
 */
#include "engine/widget/Dialog.h"

#include "engine/font/Font.h"
#include "engine/image/Graphics.h"
#include "engine/image/Image.h"
#include "engine/widget/DialogButton.h"
#include "engine/widget/SystemFonts.h"
#include "engine/widget/WidgetHost.h"
#include "engine/widget/WidgetManager.h"

namespace Jorl {

const std::wstring DialogLabelYes = L"YES";
const std::wstring DialogLabelNo = L"NO";
const std::wstring DialogLabelOk = L"OK";
const std::wstring DialogLabelCancel = L"CANCEL";

namespace {

// These serve as colours 5 and 6 and also as Draw's fallbacks when those entries are missing.
const Color kDefaultFill(80, 80, 80);
const Color kDefaultOutline(255, 255, 255);

// The host of the dialog's own manager comes first, then the global one; the result can be null
// when neither exists.
WidgetHost* HostOf(const Widget& widget)
{
    if (widget.mManager && widget.mManager->mApplication)
        return widget.mManager->mApplication;
    return GetWidgetHost();
}

// The button leaves its parent before deletion so the parent keeps no pointer to freed memory. The
// reference is then nulled, which makes a second call harmless.
void DeleteButton(DialogButton*& button)
{
    if (button && button->mParent)
        button->mParent->RemoveWidget(button);
    delete button;
    button = nullptr;
}

} // namespace

Dialog::Dialog(Image* componentImage, Image* buttonImage, int dialogId, bool isModal, const std::wstring& header,
               const std::wstring& body, const std::wstring& footer, int buttonMode)
    : mDialogListener(GetWidgetHost() ? GetWidgetHost()->GetDialogListener() : nullptr),
      mComponentImage(componentImage), mHeader(header), mFooter(footer), mButtonMode(buttonMode),
      mDialogId(dialogId), mIsModal(isModal)
{
    // Both two-button modes use the result ids 1000 and 1001, so OK reports as yes and CANCEL as
    // no.
    if (buttonMode == DIALOG_BUTTONS_YES_NO || buttonMode == DIALOG_BUTTONS_OK_CANCEL) {
        const bool yesNo = buttonMode == DIALOG_BUTTONS_YES_NO;
        mFirstButton = new DialogButton(buttonImage, DIALOG_RESULT_YES, this);
        mFirstButton->mLabel = yesNo ? DialogLabelYes : DialogLabelOk;
        mSecondButton = new DialogButton(buttonImage, DIALOG_RESULT_NO, this);
        mSecondButton->mLabel = yesNo ? DialogLabelNo : DialogLabelCancel;
    } else if (buttonMode == DIALOG_BUTTONS_FOOTER) {
        mFirstButton = new DialogButton(buttonImage, DIALOG_RESULT_YES, this);
        mFirstButton->mLabel = footer;
    }
    mBody = body;
    mButtonHeight = buttonImage ? buttonImage->GetHeight() : 24;
    mHasTransparencies = true;
    mHasAlpha = true;
    mPriority = 1;
    // The buttons' label colours are white over a component image and black over the drawn frame.
    const int label = componentImage ? 255 : 0;
    const Color colors[7] = {Color(255, 255, 255), Color(255, 255, 0), Color(255, 255, 255),
                             Color(label, label, label), Color(label, label, label), kDefaultFill,
                             kDefaultOutline};
    // This must follow the button creation, because Dialog::SetColor copies entries 3 and 4 into
    // the buttons.
    for (int i = 0; i < 7; ++i)
        SetColor(i, colors[i]);
}

Dialog::~Dialog()
{
    DeleteButton(mFirstButton);
    DeleteButton(mSecondButton);
    delete mHeaderFont;
    delete mBodyFont;
}

void Dialog::AddedToManager(WidgetManager* manager)
{
    Widget::AddedToManager(manager);
    // The buttons are top-level widgets of their own, in front of the dialog.
    if (mFirstButton)
        manager->AddWidget(mFirstButton);
    if (mSecondButton)
        manager->AddWidget(mSecondButton);
}

void Dialog::RemovedFromManager(WidgetManager* manager)
{
    Widget::RemovedFromManager(manager);
    // Without this, the buttons would stay on screen after the dialog leaves.
    if (mFirstButton)
        manager->RemoveWidget(mFirstButton);
    if (mSecondButton)
        manager->RemoveWidget(mSecondButton);
}

void Dialog::Update() { Widget::Update(); }

void Dialog::ZOrderChanged()
{
    Widget::ZOrderChanged();
    // Each existing button is put back in front of the dialog after any reordering, so the dialog
    // never covers them.
    if (!mManager)
        return;
    for (DialogButton* button : {mFirstButton, mSecondButton}) {
        if (button)
            mManager->PlaceInFront(button, this);
    }
}

void Dialog::SetColor(int index, const Color& color)
{
    Widget::SetColor(index, color);
    for (DialogButton* button : {mFirstButton, mSecondButton}) {
        if (!button)
            continue;
        // Entry 3 becomes each button's label colour and entry 4 its label colour under the
        // pointer; other entries stay with the dialog.
        if (index == 3)
            button->SetColor(0, color);
        else if (index == 4)
            button->SetColor(1, color);
    }
}

void Dialog::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    // x and y are the dialog's own place, so the buttons, being top-level, are laid out in the
    // same coordinates. For example, width 300 with 24-pixel background insets, zero content
    // insets, no side margin and spacing 8 gives across = 252. Each of two buttons is then (252 -
    // 8) / 2 = 122 wide, and the second starts 130 pixels to the right of the first.
    const int bh = mButtonHeight;
    const int across = width - mBackgroundInsets.mLeft - mBackgroundInsets.mRight - mContentInsets.mLeft -
                       mContentInsets.mRight;
    const int left = x + mContentInsets.mLeft + mBackgroundInsets.mLeft;
    const int top = y + height - mBackgroundInsets.mBottom - mContentInsets.mBottom - bh;
    if (mFirstButton && mSecondButton) {
        const int bw = (across - 2 * mButtonSideMargin - mButtonSpacing) / 2;
        mFirstButton->Resize(left + mButtonSideMargin, top, bw, bh);
        mSecondButton->Resize(mFirstButton->mX + bw + mButtonSpacing, mFirstButton->mY, bw, bh);
    } else if (mFirstButton) {
        mFirstButton->Resize(left, top, across, bh);
    }
}

void Dialog::MouseDown(int x, int y, int button, int clickCount)
{
    // Only a single click starts a drag; the anchor is the grab point in the dialog's own
    // coordinates, and cursor 2 stays set until MouseUp restores cursor 0.
    if (clickCount == 1) {
        if (WidgetHost* host = HostOf(*this))
            host->SetCursor(2);
        mDragging = true;
        mDragAnchorX = x;
        mDragAnchorY = y;
    }
    Widget::MouseDown(x, y, button, clickCount);
}

void Dialog::MouseUp(int x, int y, int button, int clickCount)
{
    if (mDragging) {
        if (WidgetHost* host = HostOf(*this))
            host->SetCursor(0);
        mDragging = false;
    }
    Widget::MouseUp(x, y, button, clickCount);
}

void Dialog::MouseDrag(int x, int y)
{
    if (!mDragging || !mManager)
        return;
    const int mw = mManager->mWidth;
    const int mh = mManager->mHeight;
    // Adding the dialog's place turns the local pointer into manager coordinates. For example,
    // manager width 800, dialog width 300, pointer 790 and anchor 100 give nx = 690; since 990
    // exceeds 808, nx becomes 508 and the anchor becomes 282.
    const int px = x + mX;
    const int py = y + mY;
    int nx = px - mDragAnchorX;
    if (nx < -8)
        nx = -8;
    else if (nx + mWidth > mw + 8)
        nx = mw - mWidth + 8;
    int ny = py - mDragAnchorY;
    if (ny < -8)
        ny = -8;
    else if (ny + mHeight > mh + 8)
        ny = mh - mHeight + 8;
    // The grab point stays inside, so the dialog follows the pointer back
    // at once from a clamped place.
    mDragAnchorX = px - nx;
    // The anchor is kept between 8 and width minus 9.
    if (mDragAnchorX <= 7)
        mDragAnchorX = 8;
    else if (mDragAnchorX > mWidth - 9)
        mDragAnchorX = mWidth - 9;
    mDragAnchorY = py - ny;
    if (mDragAnchorY <= 7)
        mDragAnchorY = 8;
    else if (mDragAnchorY > mHeight - 9)
        mDragAnchorY = mHeight - 9;
    Move(nx, ny);
}

void Dialog::SetButtonFont(Font* font)
{
    for (DialogButton* button : {mFirstButton, mSecondButton}) {
        // Each button keeps its own duplicate of the font, as ButtonWidget::SetFont does.
        if (button)
            button->SetFont(font);
    }
}

void Dialog::SetHeaderFont(Font* font)
{
    delete mHeaderFont;
    // A null font is remade as the default by the next Draw or GetPreferredHeight.
    mHeaderFont = font ? font->Duplicate() : nullptr;
}

void Dialog::SetBodyFont(Font* font)
{
    delete mBodyFont;
    mBodyFont = font ? font->Duplicate() : nullptr;
}

void Dialog::CreateDefaultFonts()
{
    // Only the missing fonts are made, so fonts set earlier are kept.
    if (!mHeaderFont)
        mHeaderFont = MakeSystemFont("Arial Unicode MS", 14, kAnsiCharset);
    if (!mBodyFont)
        mBodyFont = MakeSystemFont("Arial Unicode MS", 12, kAnsiCharset);
}

int Dialog::GetPreferredHeight(int width)
{
    CreateDefaultFonts();
    // This follows Draw's layout: the header takes its height minus the ascent padding, and the
    // body is measured in the same width Draw wraps it to. Each later part adds an 8-pixel gap
    // only when something precedes it. For example, with 24-pixel background insets, no text and
    // two 24-pixel buttons the height is 48 + 24 + 8 = 80.
    int h = mBackgroundInsets.mTop + mBackgroundInsets.mBottom + mContentInsets.mTop + mContentInsets.mBottom;
    bool content = false;
    if (!mHeader.empty()) {
        h += mHeaderFont->GetHeight() - mHeaderFont->GetAscentPadding();
        content = true;
    }
    if (!mBody.empty()) {
        if (content)
            h += mSpaceUnderHeader;
        // A throwaway Graphics only carries the body font for measuring.
        Graphics measure;
        measure.SetFont(mBodyFont);
        h += MeasureWrappedHeight(&measure,
                                  width - mBackgroundInsets.mLeft - mBackgroundInsets.mRight - mContentInsets.mLeft -
                                      mContentInsets.mRight - 4,
                                  mBody, mBodyFont->GetLineSpacing() + mBodyLineSpacingOffset);
        content = true;
    }
    if (!mFooter.empty() && mButtonMode != DIALOG_BUTTONS_FOOTER) {
        if (content)
            h += 8;
        h += mHeaderFont->GetLineSpacing();
        content = true;
    }
    if (mFirstButton) {
        if (content)
            h += 8;
        h += mButtonHeight + 8;
    }
    return h;
}

void Dialog::Draw(Graphics* g)
{
    CreateDefaultFonts();
    const Rect content(mContentInsets.mLeft, mContentInsets.mTop,
                       mWidth - mContentInsets.mLeft - mContentInsets.mRight,
                       mHeight - mContentInsets.mTop - mContentInsets.mBottom);
    // Without a component image, the frame is drawn 12 pixels in from the edges, with
    // half-transparent black strips along the right and bottom as its shadow.
    if (mComponentImage) {
        g->DrawImageBox(content, mComponentImage);
    } else {
        g->SetColor(GetColorOr(6, kDefaultOutline));
        g->DrawRect(12, 12, mWidth - 25, mHeight - 25);
        g->SetColor(GetColorOr(5, kDefaultFill));
        g->FillRect(13, 13, mWidth - 26, mHeight - 26);
        // The shadow strips in the outer 12 pixels.
        g->SetColor(Color(0, 0, 0, 128));
        g->FillRect(mWidth - 12, 24, 12, mHeight - 36);
        g->FillRect(24, mHeight - 12, mWidth - 24, 12);
    }

    // y is the baseline of the header and then the top of the body. DrawTextWrapped returns the
    // height it used, which moves y down past the body.
    int y = mBackgroundInsets.mTop + mContentInsets.mTop;
    if (!mHeader.empty()) {
        y += mHeaderFont->GetAscent() - mHeaderFont->GetAscentPadding();
        g->SetFont(mHeaderFont);
        g->SetColor(GetColor(0));
        DrawCenteredText(g, y, mHeader);
        y += mHeaderFont->GetHeight() - mHeaderFont->GetAscent();
        y += mSpaceUnderHeader;
    }
    g->SetFont(mBodyFont);
    g->SetColor(GetColor(1));
    y += DrawTextWrapped(g,
                         Rect(mContentInsets.mLeft + mBackgroundInsets.mLeft + 2, y,
                              mWidth - mBackgroundInsets.mLeft - mBackgroundInsets.mRight - mContentInsets.mLeft -
                                  mContentInsets.mRight - 4,
                              0),
                         mBody, mBodyFont->GetLineSpacing() + mBodyLineSpacingOffset, mBodyJustification);
    // In footer mode the footer is the button's label, so no line is drawn for it here.
    if (!mFooter.empty() && mButtonMode != DIALOG_BUTTONS_FOOTER) {
        y += 8 + mHeaderFont->GetLineSpacing();
        g->SetFont(mHeaderFont);
        g->SetColor(GetColor(2));
        DrawCenteredText(g, y, mFooter);
    }
}

bool Dialog::IsModal() { return mIsModal; }

int Dialog::WaitForResult(bool autoKill)
{
    WidgetHost* app = HostOf(*this);
    // A nested wait keeps the outermost depth, and the first wait takes the host's current loop
    // depth, so a deferred deletion waits until every wait has returned.
    const int outerWait = mWaitLoopDepth;
    if (app)
        mWaitLoopDepth = outerWait >= 0 ? outerWait : app->GetLoopDepth();
    bool more = true;
    do {
        // With no host nothing runs, and the current result, usually DIALOG_RESULT_NONE, comes
        // back at once.
        more = app && app->LoopStep(nullptr);
    } while (more && mManager && mResult == DIALOG_RESULT_NONE);
    mWaitLoopDepth = outerWait;
    // The result is copied before the kill, so nothing of the dialog is read after KillDialogById.
    const int result = mResult;
    if (autoKill && app)
        app->KillDialogById(mDialogId);
    return result;
}

void Dialog::ButtonPressed(int id)
{
    // A press only notifies; the result is set on the click.
    if ((id == DIALOG_RESULT_YES || id == DIALOG_RESULT_NO) && mDialogListener)
        mDialogListener->DialogButtonPressed(mDialogId, id);
}

void Dialog::ButtonClicked(int id)
{
    if (id != DIALOG_RESULT_YES && id != DIALOG_RESULT_NO)
        return;
    // Storing the result ends a running WaitForResult at its next check.
    mResult = id;
    if (mDialogListener)
        mDialogListener->DialogButtonClicked(mDialogId, id);
}

// Holds are ignored.
void Dialog::ButtonHeld(int) {}

} // namespace Jorl
