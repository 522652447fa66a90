/*
 * Sets up the credits window as a MenuWindow with a frame at (112, 80) sized 800×600 and a single
 * button, which serves as the close button. Drawing paints the frame, the buttons, then the
 * credits text word-wrapped inside the frame. The close cross closes the window at once on a
 * click. The close button closes it only when the mouse button is released after a press on it.
 */
#include "game/ui/CreditsMenu.h"

#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "game/app/Fonts.h"
#include "game/app/TextTable.h"
#include "game/ui/ImageButton.h"

CreditsMenu::CreditsMenu() : MenuWindow("data/menu/credits_title", Jorl::Rect(112, 80, 800, 600))
{
    // This becomes mButtons[0], the button that MouseMove and MouseUpAt index directly.
    AddButton(L"data/menu/options/menu", 437, 630, 139, 54);
    // Without a text table, mText stays empty and the frame shows no text.
    if (gTextTable)
        mText = GetText(L"CREDITS_MENU_TEXT");
}

void CreditsMenu::Draw(Jorl::Graphics* g)
{
    DrawFrame(g);
    DrawButtons(g);
    g->SetTintImages(false);
    // Without the small font, only the frame and buttons are drawn, and the graphics font is left
    // as it was.
    if (!gSmallFont)
        return;
    Jorl::Font* previous = g->GetFont();
    g->SetFont(gSmallFont);
    g->SetColor(Jorl::Color(255, 255, 255, Alpha()));
    // The text box is the frame inset by 30 pixels on each side: an 800×600 frame gives a 740×540
    // box.
    g->WriteWordWrapped(Jorl::Rect(mFrame.mX + 30, mFrame.mY + 30, mFrame.mWidth - 60, mFrame.mHeight - 60), mText,
                        -1, 0);
    g->SetFont(previous);
}

void CreditsMenu::MouseMove(int x, int y)
{
    if (!IsShown())
        return;
    SetCloseHover(x, y);
    mButtons[0]->MouseMove(x, y);
}

void CreditsMenu::HandleClick(int x, int y)
{
    if (!IsShown())
        return;
    if (ClosesAt(x, y))
        StartFadeOut();
    // A click on the cross still reaches the buttons, so a press on the close button is recorded
    // for MouseUpAt.
    PressButtonsAt(x, y);
}

void CreditsMenu::MouseUpAt(int x, int y)
{
    if (!IsShown())
        return;
    ImageButton* close = mButtons[0];
    // Only a release that follows a press on the close button closes the window, wherever the
    // pointer now is.
    if (close->mState != ImageButton::STATE_PRESSED)
        return;
    StartFadeOut();
    close->mState = close->Contains(x, y) ? ImageButton::STATE_HOVERED : ImageButton::STATE_NORMAL;
}
