/*
 * Draws the news and its detail over the dialog picture, each only when its font is loaded, then
 * puts back the caller's font. Only OK answers, setting the answer before closing.
 */
#include "game/ui/NoticeDlg.h"

#include "engine/display/DDImage.h"
#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "game/app/Fonts.h"

NoticeDlg::NoticeDlg() : GameDialog("data/menu/profiles/profile_dlg", false, 460) {}

void NoticeDlg::Draw(Jorl::Graphics* g)
{
    if (mDialogImage)
        g->DrawImage(mDialogImage, 301, 231);
    Jorl::Font* previous = g->GetFont();
    g->SetColor(Jorl::Color(203, 247, 255, 255));
    // The news fills the space above the button, the rest the space below.
    if (gMediumFont) {
        g->SetFont(gMediumFont);
        g->WriteWordWrapped(Jorl::Rect(351, 275, 320, 85), mText, -1, 0);
    }
    if (gSmallFont) {
        g->SetFont(gSmallFont);
        g->WriteWordWrapped(Jorl::Rect(331, 436, 360, 50), mDetail, -1, 0);
    }
    g->SetFont(previous);
}

void NoticeDlg::ButtonClicked(int id)
{
    // Any other button id is ignored and leaves the dialog open.
    if (id != BUTTON_OK)
        return;
    mAnswerOk = true;
    Close();
}
