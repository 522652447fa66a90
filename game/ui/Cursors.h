#pragma once
// The game's own cursor pictures: the current one, drawn into every frame
// while custom cursors are on, and the default pointer.
namespace Jorl {
class MemoryImage;
}

extern Jorl::MemoryImage* gCursorImage;
extern Jorl::MemoryImage* gPointerCursorImage;
