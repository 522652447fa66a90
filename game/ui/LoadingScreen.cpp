/*
 * Gets the back and bar pictures when built, deletes them with itself, and draws the back plus as
 * much of the bar as the loading thread's progress covers.
 */
#include "game/ui/LoadingScreen.h"

#include "engine/app/AppBase.h"
#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"

LoadingScreen::LoadingScreen()
{
    // Without the app neither picture is fetched, and Draw then draws nothing.
    if (!Jorl::gApp)
        return;
    Jorl::DDImage* back = Jorl::gApp->GetImage("data/menu/loading/back", true);
    // On the 3-D path the back goes up as a 32-bit texture.
    if (back)
        back->mTextureFlags = 8;
    mBackImage = back;
    mBarImage = Jorl::gApp->GetImage("data/menu/loading/bar", true);
}

LoadingScreen::~LoadingScreen()
{
    delete mBackImage;
    delete mBarImage;
}

void LoadingScreen::Draw(Jorl::Graphics* g)
{
    if (mBackImage)
        g->DrawImage(mBackImage, 0, 0);
    if (mBarImage) {
        const float progress = mProgress.load(std::memory_order_relaxed);
        // A progress of 0.5 on a 400-pixel-wide bar gives 200 pixels.
        const int width = int(float(mBarImage->GetWidth()) * progress);
        g->DrawImagePart(mBarImage, 320, 703, Jorl::Rect(0, 0, width, mBarImage->GetHeight()));
    }
}
