/*
 * Draws the push button in its frame or image look and turns the widget's pointer events into
 * listener calls under the button's id. Draw chooses the look from the down, over, disabled and
 * inverted flags and from the hover strength. Update sends holds and steps the hover strength
 * toward 0 or 1 at the fade speeds. The mouse handlers set where that strength starts, mark the
 * widget dirty and notify the listener. Every handler calls the Widget base first.
 */
#include "engine/widget/ButtonWidget.h"

#include "engine/font/Font.h"
#include "engine/image/Graphics.h"
#include "engine/widget/SystemFonts.h"
#include "engine/widget/WidgetManager.h"

namespace Jorl {

ButtonWidget::ButtonWidget(int id, ButtonListener* listener) : mId(id), mListener(listener)
{
    mHasAlpha = true;
    // In the header's colour roles: both label colours and the outer shadow are black, the
    // highlight is white, the inner shadow is mid grey and the face is light grey.
    static const int kColors[6][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}, {132, 132, 132}, {212, 212, 212}};
    SetColorsRGB(kColors, 6);
}

ButtonWidget::~ButtonWidget() { delete mFont; }

void ButtonWidget::SetFont(Font* font)
{
    delete mFont;
    // A null font leaves the button without one, so Draw makes the system font again while the
    // label is not empty.
    mFont = font ? font->Duplicate() : nullptr;
}

// A disabled button never looks pressed, and neither does one held down after the pointer has left
// it.
bool ButtonWidget::IsButtonDown() { return mIsDown && mIsOver && !mDisabled; }

void ButtonWidget::DrawButtonImage(Graphics* g, Image* image, const Rect& source, int x, int y)
{
    // A source rectangle with a width always cuts from the button image, whichever image was
    // passed.
    if (source.mWidth != 0)
        g->DrawImagePart(mButtonImage, x, y, source);
    else
        g->DrawImage(image, x, y);
}

void ButtonWidget::Draw(Graphics* g)
{
    if (mHidden)
        return;
    if (!mFont && !mLabel.empty())
        mFont = MakeSystemFont("Arial Unicode MS", 10, kAnsiCharset);
    // Inverted flips the state: pressed is true when exactly one of IsButtonDown and mInverted
    // holds.
    const bool pressed = IsButtonDown() != mInverted;

    int textX = 0;
    int textY = 0;
    if (mFont) {
        const int labelWidth = mFont->StringWidth(mLabel);
        const int ascent = mFont->GetAscent();
        // Any other justification leaves textX at 0, which is left-aligned.
        if (mJustification == 0)
            textX = (mWidth - labelWidth) / 2;
        else if (mJustification == 1)
            textX = mWidth - labelWidth;
        // Centres the baseline while trimming a sixth of the ascent, e.g. height 24 and ascent 12
        // give (24 + 12 - 2 - 1) / 2 = 16.
        textY = (mHeight + ascent - ascent / 6 - 1) / 2;
    }
    g->SetFont(mFont);
    const Color& label = GetColor(mIsOver ? 1 : 0);

    if (!mButtonImage && !mDownImage) {
        // The frame look.
        // Lit from the top left: pressed, the outer lines swap and the inner
        // shadow moves to the top left.
        if (!mFrameOff) {
            g->SetColor(GetColor(5));
            g->FillRect(0, 0, mWidth, mHeight);
            const Color& topLeft = GetColor(pressed ? 2 : 3);
            const Color& bottomRight = GetColor(pressed ? 3 : 2);
            g->SetColor(topLeft);
            g->FillRect(0, 0, mWidth - 1, 1);
            g->FillRect(0, 0, 1, mHeight - 1);
            g->SetColor(bottomRight);
            g->FillRect(0, mHeight - 1, mWidth, 1);
            g->FillRect(mWidth - 1, 0, 1, mHeight);
            g->SetColor(GetColor(4));
            if (pressed) {
                // Pressed, the grey inner line runs along the top and left, just inside the outer
                // lines; unpressed, it runs along the bottom and right.
                g->FillRect(1, 1, mWidth - 3, 1);
                g->FillRect(1, 1, 1, mHeight - 3);
            } else {
                g->FillRect(1, mHeight - 2, mWidth - 2, 1);
                g->FillRect(mWidth - 2, 1, 1, mHeight - 2);
            }
        }
        // Along with the swapped bevel, the label moves one pixel down and right so the face seems
        // pushed in.
        const int shift = pressed ? 1 : 0;
        g->SetColor(label);
        g->DrawString(mLabel, textX + shift, textY + shift);
        return;
    }

    if (pressed) {
        // Without a down image, the over or normal image is drawn one pixel down and right to fake
        // the pressed look, and the label takes the hover colour.
        if (HasImage(mDownImage, mDownRect))
            DrawButtonImage(g, mDownImage, mDownRect, 0, 0);
        else if (HasImage(mOverImage, mOverRect))
            DrawButtonImage(g, mOverImage, mOverRect, 1, 1);
        else
            DrawButtonImage(g, mButtonImage, mNormalRect, 1, 1);
        g->SetColor(GetColor(1));
        g->DrawString(mLabel, textX + 1, textY + 1);
        return;
    }
    if (mDisabled && HasImage(mDisabledImage, mDisabledRect)) {
        DrawButtonImage(g, mDisabledImage, mDisabledRect, 0, 0);
    } else if (mOverAlpha > 0 && HasImage(mOverImage, mOverRect)) {
        // While fading, the normal image shows beneath a partly transparent over image, e.g.
        // strength 0.5 tints it at alpha 127.
        if (HasImage(mButtonImage, mNormalRect) && mOverAlpha < 1)
            DrawButtonImage(g, mButtonImage, mNormalRect, 0, 0);
        g->SetTintImages(true);
        g->SetColor(Color(255, 255, 255, int(mOverAlpha * 255)));
        DrawButtonImage(g, mOverImage, mOverRect, 0, 0);
        g->SetTintImages(false);
    } else if ((mIsOver || mIsDown) && HasImage(mOverImage, mOverRect)) {
        DrawButtonImage(g, mOverImage, mOverRect, 0, 0);
    } else if (HasImage(mButtonImage, mNormalRect)) {
        DrawButtonImage(g, mButtonImage, mNormalRect, 0, 0);
    }
    g->SetColor(label);
    g->DrawString(mLabel, textX, textY);
}

void ButtonWidget::Update()
{
    Widget::Update();
    // Sent on every update, so a listener can repeat an action for as long as the button is held.
    if (mIsDown && mIsOver)
        mListener->ButtonHeld(mId);
    // With the button neither hovered nor held, the hover strength falls by the fade-out speed per
    // update, e.g. 0.25 takes four updates from 1 to 0. Each step marks the widget dirty.
    if (!mIsDown && !mIsOver && mOverAlpha > 0) {
        if (mFadeOutSpeed > 0) {
            mOverAlpha -= mFadeOutSpeed;
            if (mOverAlpha < 0)
                mOverAlpha = 0;
        } else {
            mOverAlpha = 0;
        }
        MarkDirty();
    } else if (mIsOver && mFadeInSpeed > 0 && mOverAlpha < 1) {
        mOverAlpha += mFadeInSpeed;
        if (mOverAlpha > 1)
            mOverAlpha = 1;
        MarkDirty();
    }
}

void ButtonWidget::SetDisabled(bool disabled)
{
    Widget::SetDisabled(disabled);
    // Only a disabled image makes the flag change the look directly, so only then is a redraw
    // needed.
    if (HasImage(mDisabledImage, mDisabledRect))
        MarkDirty();
}

bool ButtonWidget::HoverChangesLook()
{
    // Being held counts because the pressed look depends on the pointer being over the button.
    return mIsDown || HasImage(mOverImage, mOverRect) || GetColor(1) != GetColor(0);
}

void ButtonWidget::MouseEnter()
{
    Widget::MouseEnter();
    // A fade-out in progress is dropped so that the hover image shows at once.
    if (mFadeInSpeed == 0 && mOverAlpha > 0)
        mOverAlpha = 0;
    if (HoverChangesLook())
        MarkDirty();
    mListener->ButtonMouseEnter(mId);
}

void ButtonWidget::MouseLeave()
{
    Widget::MouseLeave();
    if (mFadeOutSpeed == 0 && mOverAlpha > 0)
        mOverAlpha = 0;
    else if (mFadeOutSpeed > 0 && mOverAlpha == 0)
        mOverAlpha = 1; // the fade-out starts from full strength
    // Enter and leave redraw only when this is true, which spares redraws of buttons whose look
    // never changes on hover.
    if (HoverChangesLook())
        MarkDirty();
    mListener->ButtonMouseLeave(mId);
}

void ButtonWidget::MouseMove(int x, int y)
{
    Widget::MouseMove(x, y);
    mListener->ButtonMouseMove(mId, x, y);
}

void ButtonWidget::MouseDown(int x, int y, int button, int clickCount)
{
    Widget::MouseDown(x, y, button, clickCount);
    // The listener's default ButtonMouseDown forwards to ButtonPressed, so a press is reported on
    // the way down.
    mListener->ButtonMouseDown(mId, clickCount);
    MarkDirty();
}

void ButtonWidget::MouseUp(int x, int y, int button, int clickCount)
{
    Widget::MouseUp(x, y, button, clickCount);
    // Released over the button while the application has the focus.
    if (mIsOver && mManager && mManager->mApplicationHasFocus)
        mListener->ButtonClicked(mId);
    // Always redrawn, since the pressed look ends on release wherever the pointer is.
    MarkDirty();
}

} // namespace Jorl
