#pragma once
// The game's own cursor pictures: the current one, drawn into every frame
// while custom cursors are on, and the default pointer.
#include <atomic>

namespace Jorl {
class MemoryImage;
}

// Set by the loading thread and read by the main thread as it draws.
extern std::atomic<Jorl::MemoryImage*> gCursorImage;
extern Jorl::MemoryImage* gPointerCursorImage;
