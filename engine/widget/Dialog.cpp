#include "engine/widget/Dialog.h"

#include "engine/widget/WidgetHost.h"
#include "engine/widget/WidgetManager.h"

namespace Jorl {

const std::wstring DialogLabelYes = L"YES";
const std::wstring DialogLabelNo = L"NO";
const std::wstring DialogLabelOk = L"OK";
const std::wstring DialogLabelCancel = L"CANCEL";

Dialog::Dialog(Image* componentImage, Image* buttonImage, int dialogId, bool isModal, const std::wstring& header,
               const std::wstring& body, const std::wstring& footer, int buttonMode)
    : mDialogListener(GetWidgetHost() ? GetWidgetHost()->GetDialogListener() : nullptr), mComponentImage(componentImage), mHeader(header), mFooter(footer), mBody(body),
      mButtonMode(buttonMode), mDialogId(dialogId), mIsModal(isModal)
{
    (void)buttonImage;
    mHasTransparencies = true;
    mHasAlpha = true;
    mPriority = 1;
    const int labelShade = componentImage ? 255 : 0;
    const Color colors[7] = {Color(255, 255, 255), Color(255, 255, 0),  Color(255, 255, 255),
                             Color(labelShade, labelShade, labelShade), Color(labelShade, labelShade, labelShade),
                             Color(80, 80, 80),  Color(255, 255, 255)};
    for (int i = 0; i < 7; ++i)
        SetColor(i, colors[i]);
}

Dialog::~Dialog() = default;

int Dialog::ButtonCount() const
{
    switch (mButtonMode) {
    case DIALOG_BUTTONS_YES_NO:
    case DIALOG_BUTTONS_OK_CANCEL:
        return 2;
    case DIALOG_BUTTONS_FOOTER:
        return 1;
    default:
        return 0;
    }
}

void Dialog::ButtonPressed(int id)
{
    if ((id == DIALOG_RESULT_YES || id == DIALOG_RESULT_NO) && mDialogListener)
        mDialogListener->DialogButtonPressed(mDialogId, id);
}

void Dialog::ButtonClicked(int id)
{
    if (id != DIALOG_RESULT_YES && id != DIALOG_RESULT_NO)
        return;
    mResult = id;
    if (mDialogListener)
        mDialogListener->DialogButtonClicked(mDialogId, id);
}

void Dialog::ButtonHeld(int) {}

int Dialog::GetPreferredHeight(int width)
{
    (void)width;
    // Without fonts yet, text lines measure 0 pixels high.
    int h = mBackgroundInsets.mTop + mBackgroundInsets.mBottom + mContentInsets.mTop + mContentInsets.mBottom;
    bool content = !mHeader.empty();
    if (!mBody.empty()) {
        if (content)
            h += mSpaceUnderHeader;
        content = true;
    }
    if (!mFooter.empty() && mButtonMode != DIALOG_BUTTONS_FOOTER) {
        if (content)
            h += 8;
        content = true;
    }
    if (ButtonCount() > 0) {
        if (content)
            h += 8;
        h += mButtonHeight + 8;
    }
    return h;
}

bool Dialog::IsModal() { return mIsModal; }

int Dialog::WaitForResult(bool autoKill)
{
    WidgetHost* app = GetWidgetHost();
    if (app) {
        int outerWait = mWaitLoopDepth;
        mWaitLoopDepth = outerWait >= 0 ? outerWait : app->GetLoopDepth();
        for (;;) {
            bool more = app->LoopStep(nullptr);
            if (!more || !mManager || mResult != DIALOG_RESULT_NONE)
                break;
        }
        mWaitLoopDepth = outerWait;
    }
    int result = mResult;
    if (autoKill && app)
        app->KillDialogById(mDialogId);
    return result;
}

} // namespace Jorl
