/*
 * Shows one background picture as a panel that waits for the held PhotoRotater. Using it gives
 * Negative_1 and calls Skip in the same press.
 */
#include "game/minigames/MGCamera.h"

#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"
#include "game/minigames/PuzzleHelpers.h"
#include "game/ui/ImageButton.h"

#include <new>

MiniGameBase* MakeMGCamera(const std::wstring& name, const std::wstring& onWin)
{
    return new (std::nothrow) MGCamera(name, onWin);
}

MGCamera::MGCamera(const std::wstring& name, const std::wstring& onWin) : MiniGameBase(name, onWin)
{
    // The play rectangle's corner matches mImgOffsetX and mImgOffsetY, so the picture fills the
    // rectangle.
    mPlayRect = {112, 24, 800, 600};
    SetUpPuzzle(*this, L"MG_CAMERA_HELP_TEXT");
    mImgBack = LoadPuzzlePicture("data/L14/mgCamera/back");
    // Nothing enables it again: the bar charges but never skips.
    mSkipButton->mState = ImageButton::STATE_DISABLED;
}

MGCamera::~MGCamera() = default;

void MGCamera::Update() { MiniGameBase::Update(); }

void MGCamera::MouseMove(int x, int y) { MiniGameBase::MouseMove(x, y); }

void MGCamera::MouseDown(int x, int y, bool right)
{
    // Anywhere, also a press outside that has just begun the closing fade.
    MiniGameBase::MouseDown(x, y, right);
    // mWon stops a second press from taking the item again after the panel is done.
    if (mWon || !UseHeldItem(mStage, L"PhotoRotater"))
        return;
    GiveItem(mStage, L"Negative_1");
    // This Skip is MiniGameBase's own, since MGCamera does not override it.
    Skip();
}

void MGCamera::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    DrawFrame(g);
    // The image is tinted with the fade alpha; afterwards tint and colour return to opaque white
    // for the border.
    g->SetColor(Jorl::Color(255, 255, 255, int(mAlpha * 255.0f)));
    g->SetTintImages(true);
    g->Translate(mImgOffsetX, mImgOffsetY);
    if (mImgBack)
        g->DrawImage(mImgBack.get(), 0, 0);
    g->Translate(-mImgOffsetX, -mImgOffsetY);
    g->SetTintImages(false);
    g->SetColor(Jorl::Color(255, 255, 255, 255));
    DrawBorder(g, mPlayRect.x, mPlayRect.y, mPlayRect.width, mPlayRect.height);
}
