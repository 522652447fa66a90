#pragma once
// The game's own cursor pictures: the current one, drawn into every frame
// while custom cursors are on, and the default pointer.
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
