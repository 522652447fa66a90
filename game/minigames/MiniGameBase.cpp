/*
 * Provides the panel that mini-games build on: an open and close fade, a skip button that charges
 * over time, and a help overlay. Update advances a shared timer that drives the state machine
 * kOpening, kOpen, kClosing and kClosed, and from it mAlpha, which every drawing call scales by.
 * The skip charge and the help fade run beside it. Input first goes through MouseMove and
 * MouseDown here, where a click outside the play rectangle starts the close, a click on a charged
 * skip button wins through ReportWin, and any click dismisses shown help. DrawBorder draws the
 * frame, close button and skip bar, then the help, whose text is rendered once into an image.
 */
#include "game/minigames/MiniGameBase.h"

#include "engine/app/AppBase.h"
#include "engine/display/DDImage.h"
#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "game/app/Fonts.h"
#include "game/app/TextTable.h"
#include "game/audio/SoundBank.h"
#include "game/minigames/PuzzleHelpers.h"
#include "game/ui/BoxFrame.h"
#include "game/ui/Cursors.h"
#include "game/ui/ImageButton.h"
#include "game/ui/Tutorial.h"

#include <algorithm>
#include <utility>

namespace {

// The tutorial's tip about the skip bar, shown once in the Gorgon puzzle.
constexpr int kSkipTip = 15;
// The skip button's size, which is also the full width of the charge clip in DrawBorder; e.g. a
// charge of 0.5 shows 222 pixels of the live button.
constexpr int kSkipWidth = 444;
constexpr int kSkipHeight = 15;

// A fade times a full value, truncated.
int Scaled(float fade, float full) { return int(fade * full); }

} // namespace

MiniGameBase::MiniGameBase(std::wstring name, std::wstring onWin) : mName(std::move(name)), mOnWin(std::move(onWin))
{
    mImgCorner = LoadPuzzlePicture("data/border/corner");
    mImgTileH = LoadPuzzlePicture("data/border/tile_h");
    mImgTileV = LoadPuzzlePicture("data/border/tile_v");
    mImgFrameBar = LoadPuzzlePicture("data/border/frame_bar");
    mImgHelpCorner = LoadPuzzlePicture("data/border/mg/corner");
    mImgClose = LoadPuzzlePicture("data/border/x_n");
    mImgCloseHover = LoadPuzzlePicture("data/border/x_a");
    mSkipButton = std::make_unique<ImageButton>();
    mSkipButton->LoadImages(L"data/border/skip");
    mSkipButton->mWidth = kSkipWidth;
    mSkipButton->mHeight = kSkipHeight;
    mImgSkipBack = LoadPuzzlePicture("data/border/skip_back");
    if (gTextTable)
        mCloseHint = GetText(L"PRESS_ANY_KEY_TO_CLOSE");
    // Three quarters of the play rectangle, centred on it.
    mHelpRect.width = int(float(mPlayRect.width) * 0.75f);
    mHelpRect.height = int(float(mPlayRect.height) * 0.75f);
    mHelpRect.x = mPlayRect.x + mPlayRect.width / 2 - mHelpRect.width / 2;
    mHelpRect.y = mPlayRect.y + mPlayRect.height / 2 - mHelpRect.height / 2;
}

MiniGameBase::~MiniGameBase() = default;

void MiniGameBase::Open()
{
    // Resets the timer, charge and completion for a fresh fade-in; mWon is left as it is, so
    // ReportWin does nothing after a first win.
    SoundBank::GetInstance()->PlaySound(L"zoom_in");
    mTimer = 0;
    mState = kOpening;
    mSkipCharge = 0;
    mCompleted = false;
    // A disabled button stays disabled: a skipped puzzle is not skipped twice.
    if (mSkipButton->mState != ImageButton::STATE_DISABLED)
        mSkipButton->mState = ImageButton::STATE_NORMAL;
}

void MiniGameBase::Close(bool immediately)
{
    // Immediately means no sound and no fade; otherwise the zoom sound plays on every call, even
    // while already closing.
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

void MiniGameBase::Skip() { ReportWin(); }

void MiniGameBase::ReportWin()
{
    // Reports only once: marks the puzzle won and completed and starts the closing fade.
    if (mWon)
        return;
    mWon = true;
    mCompleted = true;
    Close(false);
}

void MiniGameBase::ResetSkip()
{
    // Unlike Open, this also re-enables a button left disabled by an earlier skip, and it empties
    // the charge.
    mSkipButton->mState = ImageButton::STATE_NORMAL;
    mSkipCharge = 0;
}

void MiniGameBase::SetHelpText(std::wstring key)
{
    if (gTextTable)
        mHelpText = GetText(key);
}

void MiniGameBase::Update()
{
    // The timer and the charge advance each update whatever the state, so the bar fills after
    // mSkipChargeTime timer units and is capped at 1.
    mTimer += 0.01f;
    mSkipCharge = std::min(mSkipCharge + 0.01f / mSkipChargeTime, 1.0f);
    // The tip is shown at most once per panel, only for the puzzle named L02_Gorgon, once the
    // charge passes 0.01, and only while the tutorial is on and not already showing that tip.
    if (mSkipCharge > 0.01f && !mSkipTipShown && mName == L"L02_Gorgon") {
        Tutorial* tutorial = Tutorial::GetInstance();
        if (tutorial->mEnabled && tutorial->mTip != kSkipTip) {
            tutorial->ShowTip(L"MGGORGON_SKIP");
            mSkipTipShown = true;
        }
    }
    switch (mState) {
    case kClosed:
        // A closed panel skips UpdateHelp, so its help overlay stays as it was.
        return;
    case kOpening:
        // Alpha follows the timer linearly, and the timer restarts at zero on entering kOpen and
        // kClosed.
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
    // Each help state change resets mHelpTimer, so each fade runs over its full set time.
    mHelpTimer += 0.01f;
    switch (mHelpState) {
    case kHelpHidden:
        mHelpAlpha = 0;
        break;
    case kHelpFadingIn:
        if (mHelpTimer > mHelpFadeInTime) {
            mHelpState = kHelpShown;
            mHelpTimer = 0;
        } else {
            mHelpAlpha = mHelpTimer / mHelpFadeInTime;
        }
        break;
    case kHelpShown:
        mHelpAlpha = 1;
        break;
    case kHelpFadingOut:
        if (mHelpTimer > mHelpFadeOutTime) {
            mHelpState = kHelpHidden;
            mHelpTimer = 0;
        } else {
            mHelpAlpha = 1.0f - mHelpTimer / mHelpFadeOutTime;
        }
        break;
    default:
        break;
    }
}

bool MiniGameBase::IsInPlayRect(int x, int y) const
{
    // Both edges are inclusive.
    return x >= mPlayRect.x && x <= mPlayRect.x + mPlayRect.width && y >= mPlayRect.y &&
           y <= mPlayRect.y + mPlayRect.height;
}

void MiniGameBase::MouseMove(int x, int y)
{
    // The scene has shown the pointer; outside, a press closes the panel.
    if (mState == kClosed || !IsInPlayRect(x, y))
        SetCursorType(CURSOR_HAND);
    // The clamped charge counts as full from 0.99; below that the button neither hovers nor
    // presses.
    if (mSkipCharge > 0.99f)
        mSkipButton->MouseMove(x, y);
}

void MiniGameBase::MouseDown(int x, int y, bool)
{
    // A click outside the play rectangle starts the close, but handling goes on, so the same click
    // can still press skip or dismiss the help.
    if (mState == kClosed || !IsInPlayRect(x, y))
        Close(false);
    if (mSkipCharge > 0.99f) {
        ImageButton& button = *mSkipButton;
        if (button.mState != ImageButton::STATE_DISABLED && button.mState != ImageButton::STATE_HIDDEN &&
            button.Contains(x, y))
            button.mState = ImageButton::STATE_PRESSED;
        // The press skips, not the release.
        if (button.mState == ImageButton::STATE_PRESSED) {
            // Skipping empties the charge and disables the button until ResetSkip, so each charge
            // allows one skip.
            mSkipCharge = 0;
            button.mState = ImageButton::STATE_DISABLED;
            Skip();
            return;
        }
    }
    // A fully shown help fades out on any click that gets this far; help that is still fading in
    // is left alone.
    if (mHelpState == kHelpShown) {
        mHelpState = kHelpFadingOut;
        mHelpTimer = 0;
    }
}

void MiniGameBase::MouseUp(int x, int y)
{
    if (mSkipCharge > 0.99f && mSkipButton->mState == ImageButton::STATE_PRESSED)
        mSkipButton->mState = mSkipButton->Contains(x, y) ? ImageButton::STATE_HOVERED : ImageButton::STATE_NORMAL;
}

std::wstring MiniGameBase::GetSpecData() { return std::wstring(); }
void MiniGameBase::SetSpecData(const std::wstring&) {}
void MiniGameBase::StopSounds() {}

void MiniGameBase::DrawFrame(Jorl::Graphics* g)
{
    // Dims the whole 1024 x 768 screen, up to alpha 180 at full fade.
    g->SetColor(Jorl::Color(0, 0, 0, Scaled(mAlpha, 180.0f)));
    g->FillRect(0, 0, 1024, 768);
}

void MiniGameBase::Draw(Jorl::Graphics* g)
{
    // The default picture is the play rectangle filled, outlined, labelled with mName and framed;
    // a closed panel draws nothing.
    if (!g || mState == kClosed)
        return;
    DrawFrame(g);
    const Area& r = mPlayRect;
    g->SetColor(Jorl::Color(120, 160, 100, Scaled(mAlpha, 255.0f)));
    g->FillRect(r.x, r.y, r.width, r.height);
    g->SetColor(Jorl::Color(163, 200, 144, Scaled(mAlpha, 255.0f)));
    g->DrawRect(r.x, r.y, r.width, r.height);
    if (gMediumFont) {
        g->SetFont(gMediumFont);
        g->SetColor(Jorl::Color(0, 0, 0, Scaled(mAlpha, 255.0f)));
        g->WriteString(mName, r.x, r.y + r.height / 2 + gMediumFont->GetHeight() / 2, r.width, 0);
    }
    DrawBorder(g, r.x, r.y, r.width, r.height);
}

void MiniGameBase::DrawBorder(Jorl::Graphics* g, int X, int Y, int W, int H)
{
    if (!g)
        return;
    const Jorl::Color faded(255, 255, 255, Scaled(mAlpha, 255.0f));
    g->SetColor(faded);
    g->SetTintImages(true);
    const int ch = mImgCorner ? mImgCorner->GetHeight() : 0;
    DrawPanelFrame(g, X, Y, W, H, mImgCorner.get(), mImgTileH.get(), mImgTileV.get());

    if (mImgClose) {
        g->DrawImage(mImgClose.get(), X + W - 3, Y - 17);
        if (mCloseHover && mImgCloseHover)
            g->DrawImage(mImgCloseHover.get(), X + W - 3, Y - 17);
    }

    // The skip bar fills from the left as the charge grows: the button's
    // disabled look under its real one, cut to the charge.
    const float bx = float(X) + float(W) * 0.5f - 222.0f;
    const int by = Y + H - 15;
    if (mImgSkipBack)
        g->DrawImage(mImgSkipBack.get(), int(bx), by);
    ImageButton& button = *mSkipButton;
    if (button.mState != ImageButton::STATE_DISABLED) {
        button.mX = bx;
        button.mY = float(by);
        // The state is saved and restored around a draw in the disabled look. The real look is
        // then drawn through a clip as wide as the charge, and the clip goes back to the whole
        // screen.
        const int state = button.mState;
        button.mState = ImageButton::STATE_DISABLED;
        button.Draw(g, mAlpha);
        button.mState = state;
        g->SetClipRect(int(bx), by, int(mSkipCharge * float(kSkipWidth)), kSkipHeight);
        button.Draw(g, mAlpha);
        g->SetColor(faded);
        g->SetClipRect(0, 0, Jorl::gApp ? Jorl::gApp->mWidth : 1024, Jorl::gApp ? Jorl::gApp->mHeight : 768);
    }

    g->SetColor(faded);
    g->SetTintImages(true);
    if (Jorl::DDImage* cap = mImgFrameBar.get()) {
        const int fw = cap->GetWidth(), fh = cap->GetHeight();
        // The same cap is drawn 300 pixels either side of centre, the right one mirrored by its
        // negative width, with the horizontal tile stretched at the corner's height over the 600 -
        // 2 × cap width between them.
        g->DrawImageStretched(cap, X + W / 2 - 300, Y + H - 20, fw, fh);
        g->DrawImageStretched(cap, X + W / 2 + 300, Y + H - 20, -fw, fh);
        if (mImgTileH)
            g->DrawImageStretched(mImgTileH.get(), X + W / 2 - 300 + fw, Y + H - 33, 600 - 2 * fw, ch);
    }
    g->SetTintImages(false);
    // Help is drawn last so it lies over the board and the frame.
    DrawHelp(g);
}

void MiniGameBase::DrawHelp(Jorl::Graphics* g)
{
    if (!g || mHelpState == kHelpHidden)
        return;
    const Area& h = mHelpRect;
    // Opaque once faded in: the pale text must read over the busiest board.
    g->SetColor(Jorl::Color(46, 120, 178, Scaled(mHelpAlpha * 255.0f, mAlpha)));
    g->FillRect(h.x, h.y, h.width, h.height);
    g->SetTintImages(true);
    // Alpha is mHelpAlpha × 255 × mAlpha, so the overlay fades with both the panel and its own
    // state.
    g->SetColor(Jorl::Color(255, 255, 255, Scaled(mHelpAlpha * 255.0f, mAlpha)));
    // The edges show only with the help's own corner.
    Jorl::DDImage* corner = mImgHelpCorner.get();
    DrawBoxFrame(g, h.x, h.y, h.width, h.height, corner, corner ? mImgTileH.get() : nullptr,
                 corner ? mImgTileV.get() : nullptr);
    if (mHelpImage) {
        // The rendered text image is drawn at up to 192 alpha.
        g->SetColor(Jorl::Color(255, 255, 255, Scaled(mAlpha * mHelpAlpha, 192.0f)));
        g->DrawImage(mHelpImage.get(), h.x, h.y);
    } else {
        // Made once, not drawn in this call; a later help text does not
        // change it.
        RenderHelpImage();
    }
    g->SetTintImages(false);
}

void MiniGameBase::RenderHelpImage()
{
    // Three passes over the same width: a first write in alpha 0 only measures the wrapped height
    // H, then a shadow 2 pixels down and the pale text are centred with it. E.g. hh = 300 and H =
    // 100 put the text at y 100 and the shadow at 102.
    const int hw = mHelpRect.width, hh = mHelpRect.height;
    auto image = std::make_unique<Jorl::MemoryImage>();
    // At least 1 x 1, so an empty help rectangle still yields an image.
    image->CreateEmpty(std::max(hw, 1), std::max(hh, 1));
    if (gSmallFont) {
        Jorl::Graphics g(image.get());
        g.SetFont(gSmallFont);
        g.SetColor(Jorl::Color(0, 0, 0, 0));
        const int m = kHelpMargin, w = hw - 2 * kHelpMargin;
        const int H = g.WriteWordWrapped(Jorl::Rect(m, m, w, hh - 2 * m), mHelpText, -1, 0);
        // At full strength: the overlay's fades apply when it is drawn, so
        // a shadow rendered during the fade-in would stay faint for good.
        g.SetColor(Jorl::Color(0, 0, 0, 255));
        g.WriteWordWrapped(Jorl::Rect(m, hh / 2 - H / 2 + 2, w, hh - 2 * m), mHelpText, -1, 0);
        g.SetColor(Jorl::Color(163, 221, 255, 255));
        g.WriteWordWrapped(Jorl::Rect(m, hh / 2 - H / 2, w, hh - 2 * m), mHelpText, -1, 0);
        // The close hint sits kHelpHintRise plus half the text height above the bottom, with a
        // one-pixel diagonal shadow.
        const int hint = hh - kHelpHintRise - H / 2;
        g.SetColor(Jorl::Color(0, 0, 0, 192));
        g.WriteWordWrapped(Jorl::Rect(m + 1, hint + 1, w, 20), mCloseHint, -1, 0);
        g.SetColor(Jorl::Color(163, 221, 255, 192));
        g.WriteWordWrapped(Jorl::Rect(m, hint, w, 20), mCloseHint, -1, 0);
    }
    // Stored even when no font was set, so a blank image is then kept and never rendered again.
    mHelpImage = std::move(image);
}
