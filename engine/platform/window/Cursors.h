#pragma once
// The mouse cursor shapes the engine asks for, numbered as its cursor types,
// and the two shapes the engine draws itself (pointing hand, open hand) as
// 32 x 32 monochrome pictures.
#include <array>
#include <cstdint>

namespace Jorl::Platform {

enum class CursorShape : int {
    Arrow = 0,
    Hand = 1, // drawn from the pointing-hand picture
    Drag = 2, // drawn from the open-hand picture
    IBeam = 3,
    No = 4,
    SizeAll = 5,
    SizeNESW = 6,
    SizeNS = 7,
    SizeNWSE = 8,
    SizeWE = 9,
    Wait = 10,
    None = 11, // no system cursor: the engine draws its own
};

// The shape for one of the engine's cursor types: 11 and 12 show none,
// 13 and above (the game's own kinds) the arrow.
CursorShape CursorShapeForType(int type);

// A monochrome cursor: per pixel, `mask` set means drawn, then `black` set
// means black, else white. Rows are 32 bits, bit 31 the left-most pixel.
struct MonochromeCursor {
    static constexpr int kSize = 32;
    std::array<uint32_t, kSize> black{};
    std::array<uint32_t, kSize> mask{};
    int hotX = 0;
    int hotY = 0;

    // 'B' black, 'W' white, 'T' transparent, for tests and debugging.
    char PixelAt(int x, int y) const;
};

const MonochromeCursor& HandCursorPicture();
const MonochromeCursor& DragCursorPicture();

} // namespace Jorl::Platform
