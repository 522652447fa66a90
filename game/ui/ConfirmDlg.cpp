#include "game/ui/ConfirmDlg.h"

#include "engine/display/DDImage.h"
#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "engine/widget/WidgetManager.h"
#include "game/app/Fonts.h"
#include "game/app/TextTable.h"
#include "game/ui/DialogButtons.h"
#include "game/ui/MenuWindow.h"

ConfirmDlg::ConfirmDlg(const wchar_t* textKey)
{
    Resize(0, 0, 1024, 768);
    mOkImage = MenuWindow::LoadImage("data/menu/profiles/ok_n");
    mOkDisabledImage = MenuWindow::LoadImage("data/menu/profiles/ok_d");
    mCancelImage = MenuWindow::LoadImage("data/menu/profiles/cancel_n");
    mOkButton = MakeDialogButton(BUTTON_OK, this, mOkImage, mOkDisabledImage, 539, 364);
    mCancelButton = MakeDialogButton(BUTTON_CANCEL, this, mCancelImage, nullptr, 360, 364);
    mDialogImage = MenuWindow::LoadImage("data/menu/profiles/profile_dlg");
    if (gTextTable)
        mText = GetText(textKey);
}

ConfirmDlg::~ConfirmDlg()
{
    RemoveAllWidgets(false, true);
    mOkButton.reset();
    mCancelButton.reset();
    delete mDialogImage;
    delete mOkImage;
    delete mOkDisabledImage;
    delete mCancelImage;
}

void ConfirmDlg::AddedToManager(Jorl::WidgetManager* manager)
{
    Jorl::Widget::AddedToManager(manager);
    for (Jorl::ButtonWidget* button : {mOkButton.get(), mCancelButton.get()}) {
        AddWidget(button);
        SendToBack(button);
    }
}

void ConfirmDlg::RemovedFromManager(Jorl::WidgetManager* manager)
{
    RemoveWidget(mOkButton.get());
    RemoveWidget(mCancelButton.get());
    Jorl::Widget::RemovedFromManager(manager);
}

void ConfirmDlg::Draw(Jorl::Graphics* g)
{
    if (mDialogImage)
        g->DrawImage(mDialogImage, 301, 231);
    if (!gMediumFont)
        return;
    Jorl::Font* previous = g->GetFont();
    g->SetFont(gMediumFont);
    g->SetColor(Jorl::Color(203, 247, 255, 255));
    g->WriteWordWrapped(Jorl::Rect(351, 285, 320, 195), mText, -1, 0);
    g->SetFont(previous);
}

void ConfirmDlg::ButtonClicked(int id)
{
    if (id != BUTTON_OK && id != BUTTON_CANCEL)
        return;
    mAnswerOk = id == BUTTON_OK;
    // Directly, without the toolkit's notices: the creator takes it down.
    mVisible = false;
    mDisabled = true;
}
