/*
 * Shows a question from the text table on the profile dialog picture and records whether OK or
 * cancel closed the dialog.
 */
#include "game/ui/ConfirmDlg.h"

#include "engine/display/DDImage.h"
#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "game/app/Fonts.h"
#include "game/app/TextTable.h"

ConfirmDlg::ConfirmDlg(const wchar_t* textKey) : GameDialog("data/menu/profiles/profile_dlg", true, 539)
{
    // Without the table the question stays empty.
    if (gTextTable)
        mText = GetText(textKey);
}

void ConfirmDlg::Draw(Jorl::Graphics* g)
{
    if (mDialogImage)
        g->DrawImage(mDialogImage, 301, 231);
    if (!gMediumFont)
        return;
    // The previous font is restored so later drawing keeps its own.
    Jorl::Font* previous = g->GetFont();
    g->SetFont(gMediumFont);
    g->SetColor(Jorl::Color(203, 247, 255, 255));
    g->WriteWordWrapped(Jorl::Rect(351, 285, 320, 195), mText, -1, 0);
    g->SetFont(previous);
}

void ConfirmDlg::ButtonClicked(int id)
{
    // Any other button leaves the dialog open and mAnswerOk as it was.
    if (id != BUTTON_OK && id != BUTTON_CANCEL)
        return;
    mAnswerOk = id == BUTTON_OK;
    Close();
}
