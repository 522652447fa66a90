#include "game/ui/Cursors.h"

#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"

void DrawCursor(Jorl::Graphics* graphics, const Jorl::Point& pointer)
{
    Jorl::MemoryImage* cursor = gCursorImage.load();
    if (!cursor)
        return;
    graphics->SetColor(Jorl::Color(255, 255, 255, 255));
    graphics->SetTintImages(true);
    graphics->DrawImage(cursor, pointer.mX - cursor->GetWidth() / 2, pointer.mY - cursor->GetHeight() / 2);
}
