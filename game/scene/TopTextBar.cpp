/*
 * Runs one caption through a fade-in, a hold and a fade-out on a single clock, mTime. Update
 * advances that clock, and SetText, SkipHold and Clear move it. Visibility maps it to 0..1, and
 * Draw scales the band's height, its alpha and the text's drop and alpha by that value.
 */
#include "game/scene/TopTextBar.h"

#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "game/app/Fonts.h"
#include "game/audio/SoundBank.h"

#include <utility>

namespace {

constexpr int kBandHeight = 32;

} // namespace

void TopTextBar::SetText(std::wstring text)
{
    if (text != mText) {
        SoundBank::GetInstance()->PlaySound(L"regular_click", 1.0f, 0.0f, false);
        mText = std::move(text);
        // A bar already past its fade-in shows the new text at full visibility; one still fading
        // in, or idle, starts its fade-in over from 0.
        mTime = mTime > mFadeInTime ? mFadeInTime : 0.0f;
    } else if (mTime > mFadeInTime) {
        // The same text again restarts the hold without a second click.
        mTime = mFadeInTime;
    }
}

void TopTextBar::Update()
{
    if (mText.empty())
        return;
    mTime += 0.01f;
    // With the default times the text clears once mTime passes 4.7, after about 470 updates.
    if (mTime > mHoldTime + mFadeInTime + mFadeOutTime) {
        mText.clear();
        mTime = 0;
    }
}

void TopTextBar::SkipHold()
{
    // A fresh text at 0, not yet updated, is left alone; a fading-in one jumps straight to the
    // start of its fade-out.
    if (mTime > 0 && mTime < mFadeInTime + mHoldTime)
        mTime = mFadeInTime + mHoldTime;
}

void TopTextBar::Clear()
{
    mText.clear();
    mTime = 0;
}

float TopTextBar::Visibility() const
{
    if (mTime <= mFadeInTime)
        return mTime / mFadeInTime;
    if (mTime <= mFadeInTime + mHoldTime)
        return 1.0f;
    if (mTime <= mFadeInTime + mHoldTime + mFadeOutTime)
        return 1.0f - (mTime - mFadeInTime - mHoldTime) / mFadeOutTime;
    return 0.0f;
}

void TopTextBar::Draw(Jorl::Graphics* g)
{
    if (!g || mText.empty())
        return;
    const float f = Visibility();
    g->SetColor(Jorl::Color(0, 0, 0, int(f * 196.0f)));
    g->FillRect(0, 0, kWidth, int(f * float(kBandHeight)));
    if (!gMediumFont)
        return;
    const int w = gMediumFont->StringWidth(mText);
    const int h = gMediumFont->GetHeight();
    gMediumFont->DrawString(g, int(float(kWidth) * 0.5f - float(w) * 0.5f), int(float(h) * 0.75f * f), mText,
                            Jorl::Color(255, 255, 255, int(f * 255.0f)), Jorl::Rect(0, 0, 0, 0));
}
