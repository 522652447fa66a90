/*
 * Shows two start-up logos one after the other on a black screen. Update adds a fixed step to the
 * timer and moves through fade-in, hold and fade-out, restarting fade-in for the second logo and
 * setting mDone after its fade-out. Draw takes the logo's opacity from LogoAlpha, which works it
 * out from the phase and timer.
 */
#include "game/ui/SplashScreen.h"

#include "engine/app/AppBase.h"
#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"

#include <algorithm>

SplashScreen::SplashScreen()
{
    const int width = Jorl::gApp ? Jorl::gApp->mWidth : 1024;
    const int height = Jorl::gApp ? Jorl::gApp->mHeight : 768;
    Resize(0, 0, width, height);
    if (Jorl::gApp) {
        mFirstLogo = Jorl::gApp->GetImage("data/logo_01", true);
        mSecondLogo = Jorl::gApp->GetImage("data/logo_02", true);
    }
}

SplashScreen::~SplashScreen()
{
    // Both logos are owned here and deleted with the screen; a null one is skipped by delete.
    delete mFirstLogo;
    delete mSecondLogo;
}

void SplashScreen::Update()
{
    // Each call adds 0.01, so with the defaults a logo takes roughly 100 calls to fade in, 50 to
    // hold and 100 to fade out.
    mTimer += 0.01f;
    // In PHASE_IDLE no branch matches, so the timer runs but nothing changes until mPhase is set
    // to another phase.
    if (mPhase == PHASE_FADE_IN && mTimer > mFadeInTime) {
        mPhase = PHASE_HOLD;
        mTimer = 0.0f;
    } else if (mPhase == PHASE_HOLD && mTimer > mHoldTime) {
        mPhase = PHASE_FADE_OUT;
        mTimer = 0.0f;
    } else if (mPhase == PHASE_FADE_OUT && mTimer > mFadeOutTime) {
        // After the first logo's fade-out the timer and phase restart for the second; after the
        // second's, the sequence is done.
        if (mSecondLogoShown) {
            mDone = true;
        } else {
            mSecondLogoShown = true;
            mTimer = 0.0f;
            mPhase = PHASE_FADE_IN;
        }
    }
}

float SplashScreen::LogoAlpha() const
{
    switch (mPhase) {
    case PHASE_FADE_IN:
        return std::clamp(mTimer / mFadeInTime, 0.0f, 1.0f);
    case PHASE_HOLD:
        return 1.0f;
    case PHASE_FADE_OUT:
        return std::clamp(1.0f - mTimer / mFadeOutTime, 0.0f, 1.0f);
    default:
        return 0.0f;
    }
}

void SplashScreen::Draw(Jorl::Graphics* g)
{
    g->SetColor(Jorl::Color(0, 0, 0, 255));
    g->FillRect(0, 0, mWidth, mHeight);
    // A logo that failed to load leaves only the black fill.
    Jorl::Image* logo = mSecondLogoShown ? mSecondLogo : mFirstLogo;
    if (!logo)
        return;
    g->SetTintImages(true);
    g->SetColor(Jorl::Color(255, 255, 255, int(LogoAlpha() * 255.0f)));
    g->DrawImage(logo, mWidth / 2 - logo->GetWidth() / 2, mHeight / 2 - logo->GetHeight() / 2);
    g->SetTintImages(false);
}

// Any key or mouse press ends the whole sequence at once.
void SplashScreen::KeyDown(int) { mDone = true; }

void SplashScreen::MouseDown(int, int, int, int) { mDone = true; }
