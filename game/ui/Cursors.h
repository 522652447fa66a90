#pragma once
// The game's own cursor pictures: the current one, drawn into every frame
// while custom cursors are on, and the default pointer; and the pixel test
// that every picture hit test of the game uses.
#include "engine/util/Geometry.h"

#include <atomic>

namespace Jorl {
class Graphics;
class MemoryImage;
}

// Set by the loading thread and read by the main thread as it draws.
extern std::atomic<Jorl::MemoryImage*> gCursorImage;
extern Jorl::MemoryImage* gPointerCursorImage;

// The current cursor picture, untinted, centred on the pointer (canvas
// coordinates); nothing while there is none.
void DrawCursor(Jorl::Graphics* graphics, const Jorl::Point& pointer);

// Selects the cursor of a game cursor type (13 pointer, 14 hand, 15 to 20
// the walking arrows, loupe and gears): with custom cursors on, its
// picture is drawn and the system cursor hidden; otherwise the system arrow
// stands for the pointer and the system hand for every other type. The
// pictures other than the pointer come with the cursor set.
void SetCursorType(int type);

// Whether the pixel at (x, y) has a non-zero alpha; false for no image,
// no pixels or a point outside the image.
bool IsPixelOpaque(Jorl::MemoryImage* image, int x, int y);
