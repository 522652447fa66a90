/*
 * Turns the two cursor pictures' row strings into monochrome bitmaps on first use, and maps the
 * engine's cursor types to shapes. Build expands each RowSpan over its rows into mask and black
 * bits, with column x in bit 31 - x. HandCursorPicture and DragCursorPicture each keep their
 * result in a function-local static, so each picture is built once. PixelAt reads the bits back as
 * letters.
 */
#include "engine/platform/window/Cursors.h"

#include <cstring>

namespace Jorl::Platform {
namespace {

// Rows from the top; '#' black, 'o' white, '.' transparent. Rows not listed
// (0 to 3, 26 to 31) are transparent.
struct RowSpan {
    // first and last are inclusive row numbers that all take the same pixels string.
    int first;
    int last;
    const char* pixels;
};

constexpr RowSpan kHandRows[] = {
    {4, 4, "...........##..................."},
    {5, 8, "..........#oo#.................."},
    {9, 9, "..........#oo###................"},
    {10, 10, "..........#oo#oo###............."},
    {11, 11, "..........#oo#oo#oo##..........."},
    {12, 12, "..........#oo#oo#oo#o#.........."},
    {13, 13, "......###.#oo#oo#oo#oo#........."},
    {14, 14, "......#oo##oooooooo#oo#........."},
    {15, 15, "......#ooo#ooooooooooo#........."},
    {16, 16, "......##oo#ooooooooooo#........."},
    {17, 17, "........#o#ooooooooooo#........."},
    {18, 18, "........#ooooooooooooo#........."},
    {19, 19, ".........#oooooooooooo#........."},
    {20, 20, ".........#ooooooooooo#.........."},
    {21, 22, "..........#oooooooooo#.........."},
    {23, 24, "...........#oooooooo#..........."},
    {25, 25, "...........##########..........."},
};

constexpr RowSpan kDragRows[] = {
    {4, 4, "...............##..............."},
    {5, 5, "..............#oo###............"},
    {6, 6, "............###oo#oo#..........."},
    {7, 7, "...........#oo#oo#oo###........."},
    {8, 11, "...........#oo#oo#oo#oo#........"},
    {12, 12, ".......##..#oo#oo#oo#oo#........"},
    {13, 13, "......#oo#.#oo#oo#oo#oo#........"},
    {14, 14, "......#ooo##ooooooooooo#........"},
    {15, 15, ".......#ooo#ooooooooooo#........"},
    {16, 16, ".......#ooooooooooooooo#........"},
    {17, 17, "........#oooooooooooooo#........"},
    {18, 18, ".........#ooooooooooooo#........"},
    {19, 19, ".........#oooooooooooo#........."},
    {20, 20, "..........#ooooooooooo#........."},
    {21, 21, "...........#oooooooooo#........."},
    {22, 22, "............#oooooooo#.........."},
    {23, 24, ".............#ooooooo#.........."},
    {25, 25, ".............#########.........."},
};

// Both arrays start zeroed, so unlisted rows and any character other than '#' or 'o' stay
// transparent; a row stops at the string's end or after 32 columns, whichever comes first.
template <size_t N>
MonochromeCursor Build(const RowSpan (&rows)[N], int hotX, int hotY)
{
    MonochromeCursor c;
    c.hotX = hotX;
    c.hotY = hotY;
    for (const RowSpan& span : rows) {
        for (int row = span.first; row <= span.last; ++row) {
            for (int x = 0; x < MonochromeCursor::kSize && span.pixels[x]; ++x) {
                // Column x maps to bit 31 - x, e.g. x = 10 gives 0x00200000.
                uint32_t bit = 0x80000000u >> x;
                if (span.pixels[x] == '#') {
                    // '#' sets both mask and black; 'o' sets only mask, which reads as white.
                    c.mask[row] |= bit;
                    c.black[row] |= bit;
                } else if (span.pixels[x] == 'o') {
                    c.mask[row] |= bit;
                }
            }
        }
    }
    return c;
}

} // namespace

CursorShape CursorShapeForType(int type)
{
    // Negative types and types 13 and above give the arrow, 11 and 12 give no system cursor, and 0
    // to 10 map one to one onto the enum values.
    if (type < 0 || type >= 13)
        return CursorShape::Arrow;
    if (type >= 11)
        return CursorShape::None;
    return CursorShape(type);
}

char MonochromeCursor::PixelAt(int x, int y) const
{
    // Coordinates outside the 32 x 32 square read as transparent instead of indexing past the
    // arrays.
    if (x < 0 || y < 0 || x >= kSize || y >= kSize)
        return 'T';
    uint32_t bit = 0x80000000u >> x;
    if (!(mask[y] & bit))
        return 'T';
    return (black[y] & bit) ? 'B' : 'W';
}

const MonochromeCursor& HandCursorPicture()
{
    // Built on the first call with hot spot (11, 4); later calls return the same object.
    static const MonochromeCursor cursor = Build(kHandRows, 11, 4);
    return cursor;
}

const MonochromeCursor& DragCursorPicture()
{
    // Built on the first call with hot spot (15, 10); later calls return the same object.
    static const MonochromeCursor cursor = Build(kDragRows, 15, 10);
    return cursor;
}

} // namespace Jorl::Platform
