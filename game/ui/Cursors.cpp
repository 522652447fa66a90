#include "game/ui/Cursors.h"

#include "engine/app/AppBase.h"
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

void SetCursorType(int type)
{
    gCursorImage = type == 13 ? gPointerCursorImage : nullptr;
    Jorl::JorlAppBase* app = Jorl::gApp;
    if (app && app->mCustomCursors) {
        app->SetCursor(11);
        return;
    }
    gCursorImage = nullptr;
    if (app)
        app->SetCursor(type == 13 ? 0 : 1);
}

bool IsPixelOpaque(Jorl::MemoryImage* image, int x, int y)
{
    if (!image || x < 0 || y < 0 || x >= image->mWidth || y >= image->mHeight)
        return false;
    const uint32_t* pixels = image->GetPixels();
    if (!pixels)
        return false;
    return (pixels[size_t(y) * size_t(image->mWidth) + size_t(x)] >> 24) != 0;
}
