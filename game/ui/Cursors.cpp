/*
 * Holds one picture per game cursor type in a table indexed from CURSOR_POINTER, and keeps the
 * current picture and type in atomics. The atomics exist because the loading thread may change the
 * cursor while the main thread draws. LoadCursors fills the table, SetCursorType picks both the
 * picture and the system cursor, and DrawCursor paints whatever picture is current. IsPixelOpaque
 * is the alpha test the game's picture hit tests rely on.
 */
#include "game/ui/Cursors.h"

#include "engine/app/AppBase.h"
#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"

#include <atomic>

namespace {

constexpr int kFirstType = CURSOR_POINTER;
// 20 − 13 + 1 = 8 types, matching the eight file names below.
constexpr int kTypeCount = CURSOR_GEARS - CURSOR_POINTER + 1;

constexpr const char* kCursorFiles[kTypeCount] = {
    "data/cursors/pointer", "data/cursors/hand",     "data/cursors/go_front", "data/cursors/go_back",
    "data/cursors/go_left", "data/cursors/go_right", "data/cursors/loupe",    "data/cursors/gears",
};

Jorl::Image* gCursorImages[kTypeCount] = {};
// The loading procedure resets the cursor from its thread while the main
// thread draws.
std::atomic<Jorl::Image*> gCurrentCursor{nullptr};
std::atomic<int> gCurrentCursorType{0};

Jorl::Image* ImageForType(int type)
{
    // CURSOR_HAND (14) maps to slot 1; any type outside 13..20 has no picture.
    return type >= kFirstType && type < kFirstType + kTypeCount ? gCursorImages[type - kFirstType] : nullptr;
}

} // namespace

void LoadCursors()
{
    // Loading again first deletes the pictures of an earlier load.
    FreeCursors();
    for (int i = 0; i < kTypeCount; ++i)
        gCursorImages[i] = Jorl::gApp ? Jorl::gApp->GetImage(kCursorFiles[i], true) : nullptr;
    gCurrentCursor = ImageForType(CURSOR_POINTER);
}

void FreeCursors()
{
    // The current picture is cleared before the deletions below, so it never names a deleted
    // picture.
    gCurrentCursor = nullptr;
    for (Jorl::Image*& image : gCursorImages) {
        delete image;
        image = nullptr;
    }
}

void SetCursorType(int type)
{
    gCurrentCursorType = type;
    gCurrentCursor = ImageForType(type);
    Jorl::JorlAppBase* app = Jorl::gApp;
    if (app && app->mCustomCursors) {
        app->SetCursor(11);
        return;
    }
    // With custom cursors off, no picture is drawn, but the type stays recorded for GetCursorType.
    gCurrentCursor = nullptr;
    if (app)
        app->SetCursor(type == CURSOR_POINTER ? 0 : 1);
}

void DrawCursor(Jorl::Graphics* g)
{
    Jorl::Image* image = gCurrentCursor;
    if (!image || !g || !Jorl::gApp)
        return;
    g->SetColor(Jorl::Color(255, 255, 255, 255));
    g->SetTintImages(true);
    // A 32×32 picture with the mouse at (100, 50) is drawn from (84, 34), centred on the pointer.
    g->DrawImage(image, Jorl::gApp->mMouseX - image->GetWidth() / 2, Jorl::gApp->mMouseY - image->GetHeight() / 2);
}

Jorl::Image* GetCurrentCursorImage() { return gCurrentCursor; }

bool IsPixelOpaque(Jorl::MemoryImage* image, int x, int y)
{
    if (!image || x < 0 || y < 0 || x >= image->mWidth || y >= image->mHeight)
        return false;
    const uint32_t* pixels = image->GetPixels();
    if (!pixels)
        return false;
    // Pixels are stored row by row, mWidth per row; the top byte of each 32-bit pixel is the
    // alpha. size_t arithmetic keeps y·width from overflowing int.
    return (pixels[size_t(y) * size_t(image->mWidth) + size_t(x)] >> 24) != 0;
}

int GetCursorType() { return gCurrentCursorType; }
