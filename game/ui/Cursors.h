#pragma once
// The game's own mouse pointers: eight pictures, one per game cursor type,
// that stand in for the system cursor while the player's custom-cursor
// option is on. The game then hides the system cursor and draws the
// current picture into every frame, centred on the mouse, after everything
// else. With the option off the system arrow stands in for the pointer and
// the system hand for every other type.
namespace Jorl {
class Graphics;
class Image;
} // namespace Jorl

// The game's cursor types, continuing the application base's numbering.
enum GameCursorType {
    CURSOR_POINTER = 13,
    CURSOR_HAND = 14,
    CURSOR_GO_FRONT = 15,
    CURSOR_GO_BACK = 16,
    CURSOR_GO_LEFT = 17,
    CURSOR_GO_RIGHT = 18,
    CURSOR_LOUPE = 19,
    CURSOR_GEARS = 20,
};

// Loads the eight pictures from "data/cursors/" in type order and makes the
// pointer current, whatever the custom-cursor option. A picture that fails
// leaves its type without one: no message.
void LoadCursors();
// No current cursor; the pictures are deleted.
void FreeCursors();
// Selects a type's picture and the system cursor the application shows:
// none (11) with custom cursors on, else the arrow (0) for the pointer and
// the hand (1) for any other type, with no picture drawn.
void SetCursorType(int type);
// The type last set, whether its picture or the system's shows.
int GetCursorType();
// Draws the current picture at the application's last mouse position less
// half its size; nothing without one.
void DrawCursor(Jorl::Graphics* g);
// The picture DrawCursor draws, or null.
Jorl::Image* GetCurrentCursorImage();

namespace Jorl {
class MemoryImage;
}

// Whether the pixel at (x, y) has a non-zero alpha; false for no image,
// no pixels or a point outside the image. Every picture hit test of the
// game goes through it.
bool IsPixelOpaque(Jorl::MemoryImage* image, int x, int y);
