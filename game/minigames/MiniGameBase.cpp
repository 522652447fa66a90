#include "game/minigames/MiniGameBase.h"

#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "game/app/Fonts.h"
#include "game/audio/SoundBank.h"
#include "game/ui/Cursors.h"
#include "game/ui/Tutorial.h"

#include <algorithm>
#include <utility>

namespace {

// The tutorial's tip about the skip bar, shown once in the Gorgon puzzle.
constexpr int kSkipTip = 15;

int AlphaOf(float fade) { return int(fade * 255.0f); }

} // namespace

MiniGameBase::MiniGameBase(std::wstring name, std::wstring onWin) : mName(std::move(name)), mOnWin(std::move(onWin))
{
}

void MiniGameBase::Open()
{
    SoundBank::GetInstance()->PlaySound(L"zoom_in");
    mTimer = 0;
    mState = kOpening;
    mSkipCharge = 0;
    mCompleted = false;
}

void MiniGameBase::Close(bool immediately)
{
    if (immediately) {
        mState = kClosed;
        mTimer = 0;
        return;
    }
    SoundBank::GetInstance()->PlaySound(L"zoom_out");
    // One already closing keeps its fade.
    if (mState == kOpening || mState == kOpen) {
        mState = kClosing;
        mTimer = 0;
    }
}

void MiniGameBase::Update()
{
    mTimer += 0.01f;
    mSkipCharge = std::min(mSkipCharge + 0.01f / mSkipChargeTime, 1.0f);
    if (mSkipCharge > 0.01f && !mSkipTipShown && mName == L"L02_Gorgon") {
        Tutorial* tutorial = Tutorial::GetInstance();
        if (tutorial->mEnabled && tutorial->mTip != kSkipTip) {
            tutorial->ShowTip(L"MGGORGON_SKIP");
            mSkipTipShown = true;
        }
    }
    switch (mState) {
    case kClosed:
        return;
    case kOpening:
        mAlpha = std::min(mTimer / mOpenTime, 1.0f);
        if (mTimer >= mOpenTime) {
            mState = kOpen;
            mTimer = 0;
        }
        break;
    case kClosing:
        mAlpha = 1.0f - std::min(mTimer / mCloseTime, 1.0f);
        if (mTimer >= mCloseTime) {
            mState = kClosed;
            mTimer = 0;
        }
        break;
    default:
        break;
    }
    UpdateHelp();
}

void MiniGameBase::UpdateHelp()
{
    mHelpTimer += 0.01f;
    switch (mHelpState) {
    case 0:
        mHelpAlpha = 0;
        break;
    case 1:
        if (mHelpTimer > 0.5f) {
            mHelpState = 2;
            mHelpTimer = 0;
        } else {
            mHelpAlpha = mHelpTimer / 0.5f;
        }
        break;
    case 2:
        mHelpAlpha = 1;
        break;
    case 3:
        if (mHelpTimer > 0.5f) {
            mHelpState = 0;
            mHelpTimer = 0;
        } else {
            mHelpAlpha = 1.0f - mHelpTimer / 0.5f;
        }
        break;
    default:
        break;
    }
}

bool MiniGameBase::IsInPlayRect(int x, int y) const
{
    return x >= mPlayRect.x && x <= mPlayRect.x + mPlayRect.width && y >= mPlayRect.y &&
           y <= mPlayRect.y + mPlayRect.height;
}

void MiniGameBase::MouseMove(int x, int y)
{
    // The scene has shown the pointer; outside, a press closes the panel.
    if (mState == kClosed || !IsInPlayRect(x, y))
        SetCursorType(CURSOR_HAND);
}

void MiniGameBase::MouseDown(int x, int y, bool)
{
    if (mState == kClosed || !IsInPlayRect(x, y))
        Close(false);
    if (mHelpState == 2) {
        mHelpState = 3;
        mHelpTimer = 0;
    }
}

void MiniGameBase::MouseUp(int, int) {}

std::wstring MiniGameBase::GetSpecData() { return std::wstring(); }
void MiniGameBase::SetSpecData(const std::wstring&) {}
void MiniGameBase::StopSounds() {}

void MiniGameBase::DrawFrame(Jorl::Graphics* g)
{
    g->SetColor(Jorl::Color(0, 0, 0, int(mAlpha * 180.0f)));
    g->FillRect(0, 0, 1024, 768);
}

void MiniGameBase::Draw(Jorl::Graphics* g)
{
    if (!g || mState == kClosed)
        return;
    DrawFrame(g);
    const PlayRect& r = mPlayRect;
    g->SetColor(Jorl::Color(120, 160, 100, AlphaOf(mAlpha)));
    g->FillRect(r.x, r.y, r.width, r.height);
    g->SetColor(Jorl::Color(163, 200, 144, AlphaOf(mAlpha)));
    g->DrawRect(r.x, r.y, r.width, r.height);
    if (gMediumFont) {
        g->SetFont(gMediumFont);
        g->SetColor(Jorl::Color(0, 0, 0, AlphaOf(mAlpha)));
        g->WriteString(mName, r.x, r.y + r.height / 2 + gMediumFont->GetHeight() / 2, r.width, 0);
    }
}
