/*
 * Draws a dialog's push button from its component image: either the whole image stretched as a
 * box, or one of its state rectangles chosen by disabled, pressed, hover fade or hover, with the
 * label centred on top. While the button is pressed, the down shift moves the whole picture when
 * there are no state rectangles, or only the label when there are. Draw removes that translation
 * before it returns. With no image, the push button's own look is drawn instead.
 */
#include "engine/widget/DialogButton.h"

#include "engine/font/Font.h"
#include "engine/image/Graphics.h"
#include "engine/widget/SystemFonts.h"

namespace Jorl {

DialogButton::DialogButton(Image* componentImage, int id, ButtonListener* listener)
    : ButtonWidget(id, listener), mComponentImage(componentImage)
{
    mWantsHandCursor = true;
    // Six opaque RGB colours; Draw uses index 0 for the label normally and index 1 while hovered.
    static const int kColors[6][3] = {{255, 255, 255}, {255, 255, 255}, {0, 0, 0},
                                      {255, 255, 255}, {132, 132, 132}, {212, 212, 212}};
    SetColorsRGB(kColors, 6);
}

void DialogButton::Draw(Graphics* g)
{
    if (mHidden)
        return;
    if (!mComponentImage) {
        ButtonWidget::Draw(g);
        return;
    }
    // A labelled button gets its font on first draw, and Draw then keeps using it; an empty label
    // with no font draws no text.
    if (!mFont && !mLabel.empty())
        mFont = MakeSystemFont("Arial Unicode MS", 12, kDefaultCharset);
    const bool down = IsButtonDown();
    const Rect whole(0, 0, mWidth, mHeight);

    // A normal rectangle of zero width means no state rectangles are set.
    if (mNormalRect.mWidth == 0) {
        // Without state rectangles the whole picture moves with the label.
        if (down)
            g->Translate(mDownShiftX, mDownShiftY);
        g->DrawImageBox(whole, mComponentImage);
    } else {
        // The disabled look needs a non-empty rectangle; without one a disabled button falls
        // through to the pressed and hover cases.
        if (mDisabled && mDisabledRect.mWidth > 0 && mDisabledRect.mHeight > 0) {
            g->DrawImageBoxPart(mDisabledRect, whole, mComponentImage);
        } else if (down) {
            g->DrawImageBoxPart(mDownRect, whole, mComponentImage);
        } else if (mOverAlpha > 0) {
            // During a hover fade the normal look is drawn first and the hover rectangle is tinted
            // over it with alpha mOverAlpha*255, e.g. 0.5 gives 127; at 1 or more the normal pass
            // is skipped.
            if (mOverAlpha < 1)
                g->DrawImageBoxPart(mNormalRect, whole, mComponentImage);
            g->SetTintImages(true);
            g->SetColor(Color(255, 255, 255, int(mOverAlpha * 255)));
            g->DrawImageBoxPart(mOverRect, whole, mComponentImage);
            g->SetTintImages(false);
        } else if (mIsOver) {
            g->DrawImageBoxPart(mOverRect, whole, mComponentImage);
        } else {
            g->DrawImageBoxPart(mNormalRect, whole, mComponentImage);
        }
        // With state rectangles the shift comes after the picture, so only the label moves.
        if (down)
            g->Translate(mDownShiftX, mDownShiftY);
    }
    if (mFont) {
        g->SetFont(mFont);
        g->SetColor(GetColor(mIsOver ? 1 : 0));
        const int ascent = mFont->GetAscent();
        const int x = (mWidth - mFont->StringWidth(mLabel)) / 2 + mTextOffsetX;
        // Centres the baseline: e.g. height 30, ascent 12 and padding 0 give (30+12-0-2-1)/2 = 19,
        // before the text offset.
        const int y = (mHeight + ascent - mFont->GetAscentPadding() - ascent / 6 - 1) / 2 + mTextOffsetY;
        g->DrawString(mLabel, x, y);
    }
    // Undoes whichever translation was applied, so later drawing with g is not shifted.
    if (down)
        g->Translate(-mDownShiftX, -mDownShiftY);
}

} // namespace Jorl
