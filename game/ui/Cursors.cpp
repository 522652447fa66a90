#include "game/ui/Cursors.h"

#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"

void DrawCursor(Jorl::Graphics* graphics, const Jorl::Point& pointer)
{
    if (!gCursorImage)
        return;
    graphics->SetColor(Jorl::Color(255, 255, 255, 255));
    graphics->SetTintImages(true);
    graphics->DrawImage(gCursorImage, pointer.mX - gCursorImage->GetWidth() / 2,
                        pointer.mY - gCursorImage->GetHeight() / 2);
}
