#pragma once
// The things a player looks for in the scenes and carries in the
// inventory, drawn by name so that each reads as what it is at the size
// of a scene's object and of an inventory slot: a key with its bow, shank
// and bit, a lantern with its frame, glass, flame and handle, a die with
// its pips, and so on (ThingNames lists them all). Each keeps its own
// proportions, fitted and centred in the picture's box. The picture's
// colour paints the thing's main stuff, its second colour the part that
// tells one of a kind from another (a cover, a lens, a gem); the rest keep
// the colours of what they are made of.
#include <cstdint>
#include <string>
#include <vector>

namespace MkData {

class Canvas;

struct ThingLook {
    uint32_t mColor = 0xFF808080u;  // 0xAARRGGBB
    uint32_t mColor2 = 0;           // 0 when the data gives none: the thing's own
    int mCount = -1;                // a gear's teeth, a die's pips, ...; -1 for the thing's own
    double mTurn = 0;               // degrees clockwise
};

bool IsThing(const std::string& shape);
std::vector<std::string> ThingNames();

// Draws the thing into the box (pixels of the canvas); `seed` picks the
// grain.
void DrawThing(Canvas& canvas, const std::string& shape, double x, double y, double width, double height,
               const ThingLook& look, uint32_t seed);

} // namespace MkData
