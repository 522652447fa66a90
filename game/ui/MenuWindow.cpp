/*
 * Frames a fading menu window: a dimmed screen, an opaque panel with a bordered edge, a close
 * cross, an optional title bar and a list of owned image buttons. Update moves the state from
 * fading in to shown, and from fading out to hidden, once mFadeTime passes. Alpha turns state and
 * timer into the opacity that DrawFrame and DrawButtons use. ClosesAt reads the hover that
 * SetCloseHover left, so moves must reach SetCloseHover before presses are judged.
 */
#include "game/ui/MenuWindow.h"

#include "engine/app/AppBase.h"
#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"
#include "game/ui/BoxFrame.h"
#include "game/ui/ImageButton.h"

#include <algorithm>

// Any of these pictures may be null, and each draw checks before using it.
MenuWindow::MenuWindow(const char* titlePath, const Jorl::Rect& frame) : mFrame(frame)
{
    mCorner = mPictures.Get("data/border/corner");
    mEdgeH = mPictures.Get("data/border/tile_h");
    mEdgeV = mPictures.Get("data/border/tile_v");
    mCross = mPictures.Get("data/border/x_n");
    mCrossHovered = mPictures.Get("data/border/x_a");
    mTitleBar = mPictures.Get("data/border/frame_bar");
    mHeader = mPictures.Get("data/menu/header");
    mTitle = mPictures.Get(titlePath);
}

MenuWindow::~MenuWindow()
{
    for (ImageButton* button : mButtons)
        delete button;
}

Jorl::Image* MenuWindow::LoadImage(const std::string& path)
{
    return Jorl::gApp ? Jorl::gApp->GetImage(path, true) : nullptr;
}

// An empty base leaves the button without pictures.
ImageButton* MenuWindow::AddButton(const std::wstring& imageBase, int x, int y, int width, int height)
{
    auto* button = new ImageButton();
    if (!imageBase.empty())
        button->LoadImages(imageBase);
    button->mX = float(x);
    button->mY = float(y);
    button->mWidth = width;
    button->mHeight = height;
    mButtons.push_back(button);
    return button;
}

// Ids count from mFirstButtonId in the order buttons were added; an id out of that range gives
// null.
ImageButton* MenuWindow::Button(int id) const
{
    const int index = id - mFirstButtonId;
    return index >= 0 && size_t(index) < mButtons.size() ? mButtons[size_t(index)] : nullptr;
}

// Each call adds 0.01; a fade ends on the first update past mFadeTime, and the timer restarts at
// 0.
void MenuWindow::Update()
{
    mTimer += 0.01f;
    if (mState == MENU_FADING_IN && mTimer > mFadeTime) {
        mState = MENU_SHOWN;
        mTimer = 0;
    }
    if (mState == MENU_FADING_OUT && mTimer > mFadeTime) {
        mState = MENU_HIDDEN;
        mTimer = 0;
    }
}

void MenuWindow::StartFadeIn()
{
    mState = MENU_FADING_IN;
    mTimer = 0;
    // The hover is only followed by moves, and none reaches a closed
    // window: left lit from the close that ended the last showing, it would
    // close the window again at the first press.
    mCloseHovered = false;
}

void MenuWindow::StartFadeOut()
{
    mState = MENU_FADING_OUT;
    mTimer = 0;
}

// Halfway through either fade gives 127, and the hidden state gives 0.
int MenuWindow::Alpha() const
{
    switch (mState) {
    case MENU_SHOWN: return 255;
    case MENU_FADING_IN: return int(mTimer * 255.0f / mFadeTime);
    case MENU_FADING_OUT: return int(255.0f - mTimer * 255.0f / mFadeTime);
    default: return 0;
    }
}

void MenuWindow::DrawFrame(Jorl::Graphics* g, Jorl::Image* centreTile)
{
    const int a = Alpha();
    const int fx = mFrame.mX, fy = mFrame.mY, fw = mFrame.mWidth, fh = mFrame.mHeight;
    // The whole screen is dimmed to 70% of the window's alpha, which is 178 when fully shown.
    g->SetColor(Jorl::Color(0, 0, 0, int(float(a) * 0.7f)));
    g->FillRect(0, 0, 1024, 768);
    // The panel is as opaque as the dialogs: nothing of the menu below
    // shows through it.
    g->SetColor(Jorl::Color(13, 47, 70, a));
    g->FillRect(fx, fy, fw, fh);
    g->SetColor(Jorl::Color(255, 255, 255, a));
    g->SetTintImages(true);

    if (centreTile)
        g->DrawImageStretched(centreTile, fx + fw / 2 - centreTile->GetWidth() / 2, fy, centreTile->GetWidth(), fh);

    // The corner's height also sets the height of the edge strip across the title bar.
    const int ch = mCorner ? mCorner->GetHeight() : 0;
    DrawPanelFrame(g, fx, fy, fw, fh, mCorner, mEdgeH, mEdgeV);

    // The hovered cross is drawn over the plain one.
    if (mCross)
        g->DrawImage(mCross, fx + fw - 3, fy - 17);
    if (mCloseHovered && mCrossHovered)
        g->DrawImage(mCrossHovered, fx + fw - 3, fy - 17);

    if (mTitleBar) {
        if (mTitle)
            g->DrawImage(mTitle, fx + fw / 2 - mTitle->GetWidth() / 2, fy - 15);
        if (mHeader)
            g->DrawImage(mHeader, fx + fw / 2 - mHeader->GetWidth() / 2, fy - 50);
        const int bw = mTitleBar->GetWidth(), bh = mTitleBar->GetHeight();
        // The right piece is the left one mirrored by a negative width, 330 pixels away, and the
        // edge strip fills the 330 - 2 × bw between them.
        g->DrawImageStretched(mTitleBar, fx + fw / 2 - 165, fy - 20, bw, bh);
        g->DrawImageStretched(mTitleBar, fx + fw / 2 + 165, fy - 20, -bw, bh);
        if (mEdgeH)
            g->DrawImageStretched(mEdgeH, fx + fw / 2 - 165 + bw, fy - 33, 330 - 2 * bw, ch);
    }
}

void MenuWindow::DrawButtons(Jorl::Graphics* g, int count)
{
    const float fade = float(Alpha()) / 255.0f;
    // A negative count draws every button; otherwise only the first count are drawn.
    const size_t n = count < 0 ? mButtons.size() : std::min(mButtons.size(), size_t(count));
    for (size_t i = 0; i < n; ++i)
        mButtons[i]->Draw(g, fade);
}

void MenuWindow::SetCloseHover(int x, int y)
{
    const int cx = mFrame.mX + mFrame.mWidth - 3;
    const int cy = mFrame.mY - 17;
    // Only points strictly inside the cross count, so its edges do not.
    mCloseHovered = mCross && x > cx && x < cx + mCross->GetWidth() && y > cy && y < cy + mCross->GetHeight();
}

bool MenuWindow::ClosesAt(int x, int y) const
{
    // Points on the frame's edge count as inside and do not close the window.
    return mCloseHovered || x < mFrame.mX || x > mFrame.mX + mFrame.mWidth || y < mFrame.mY ||
           y > mFrame.mY + mFrame.mHeight;
}

void MenuWindow::PressButtonsAt(int x, int y)
{
    for (ImageButton* button : mButtons)
        PressButtonAt(*button, x, y);
}

void MenuWindow::PressButtonAt(ImageButton& button, int x, int y)
{
    // Disabled and hidden buttons never take a press.
    if (button.mState != ImageButton::STATE_DISABLED && button.mState != ImageButton::STATE_HIDDEN &&
        button.Contains(x, y))
        button.mState = ImageButton::STATE_PRESSED;
}
