#include "tools/mkdata/WindowIcon.h"

namespace MkData {

void DrawWindowIcon(Canvas& canvas)
{
    // Laid out on a 64-pixel square; other sizes scale it.
    const double s = canvas.Width() / 64.0;

    // The badge, lit from the upper left.
    canvas.Fill(Circle(32 * s, 32 * s, 31 * s), RadialGradient(24 * s, 22 * s, 44 * s, 0xFF6B4FA3, 0xFF211536));
    canvas.Fill(Ring(32 * s, 32 * s, 29.5 * s, 31 * s), Solid(0x60FFFFFF));

    // The handle with its collar, under the lens.
    canvas.Fill(Capsule(38 * s, 38 * s, 51 * s, 51 * s, 4.5 * s),
                LinearGradient(40 * s, 36 * s, 0xFF7A4E28, 50 * s, 46 * s, 0xFF3B220E));
    canvas.Fill(Capsule(35 * s, 35 * s, 39.5 * s, 39.5 * s, 5.5 * s), Solid(0xFFB7862B));

    // The glass: pale and see-through, with a highlight.
    canvas.Fill(Circle(26 * s, 26 * s, 12 * s), RadialGradient(22 * s, 22 * s, 14 * s, 0xB0E8F6FF, 0x8068A8D8));
    canvas.Fill(Circle(21.5 * s, 21 * s, 3.5 * s), Solid(0xC8FFFFFF));

    // The golden rim.
    canvas.Fill(Ring(26 * s, 26 * s, 11.5 * s, 15.5 * s),
                LinearGradient(14 * s, 14 * s, 0xFFF6D77A, 38 * s, 38 * s, 0xFFA8741E));

    // A glint at the upper right.
    canvas.Fill(Capsule(49 * s, 9 * s, 49 * s, 23 * s, 1.2 * s), Solid(0xF0FFF6D0));
    canvas.Fill(Capsule(42 * s, 16 * s, 56 * s, 16 * s, 1.2 * s), Solid(0xF0FFF6D0));
    canvas.Fill(Circle(49 * s, 16 * s, 2.2 * s), Solid(0xFFFFFFFF));
}

} // namespace MkData
