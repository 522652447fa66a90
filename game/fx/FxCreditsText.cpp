/*
 * Scrolls the credits text upward from the bottom of the screen, drawing a half-transparent copy
 * one pixel down and right under the full one as a shadow. The text is read once at construction,
 * and only when the text table exists; otherwise it stays empty.
 */
#include "game/fx/FxCreditsText.h"

#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "game/app/Fonts.h"
#include "game/app/TextTable.h"

FxCreditsText::FxCreditsText() : FxBaseClass(kKind)
{
    if (gTextTable)
        mText = GetText(L"CREDITS");
}

void FxCreditsText::Draw(Jorl::Graphics* g)
{
    if (!g || !gMediumFont)
        return;
    g->SetFont(gMediumFont);
    // Written unseen, this only measures the wrapped height.
    g->SetColor(Jorl::Color(255, 255, 255, 0));
    const int height = g->WriteWordWrapped(Jorl::Rect(0, 0, 512, 1), mText, -1, 0);
    // v runs from 0 to height + 768 over the duration, so the text starts at y 600 and ends with
    // its bottom 168 above the top. For example, with a height of 1000 at half time, v is 884 and
    // y is -284.
    const float v = mTime * float(height + 768) / mDuration;
    const int y = 600 - int(v);
    g->SetColor(Jorl::Color(149, 221, 255, 128));
    g->WriteWordWrapped(Jorl::Rect(257, y + 1, 512, height), mText, -1, 0);
    g->SetColor(Jorl::Color(149, 221, 255, 255));
    g->WriteWordWrapped(Jorl::Rect(256, y, 512, height), mText, -1, 0);
}
