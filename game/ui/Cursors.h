#pragma once
// The game's own cursor pictures: the current one, drawn into every frame
// while custom cursors are on, and the default pointer.
#include "engine/util/Geometry.h"

namespace Jorl {
class Graphics;
class MemoryImage;
}

extern Jorl::MemoryImage* gCursorImage;
extern Jorl::MemoryImage* gPointerCursorImage;

// The current cursor picture, untinted, centred on the pointer (canvas
// coordinates); nothing while there is none.
void DrawCursor(Jorl::Graphics* graphics, const Jorl::Point& pointer);
