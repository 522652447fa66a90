#pragma once
// The frame of the game's text boxes (the tutorial's window, a mini-game's
// help): the edges stretched along the box at their own thickness, 15
// pixels above and below it and 30 to its sides, and the corners 13 pixels
// out, the far ones mirrored. A picture that is missing is left out.
namespace Jorl {
class Graphics;
class Image;
} // namespace Jorl

void DrawBoxFrame(Jorl::Graphics* g, int x, int y, int width, int height, Jorl::Image* corner, Jorl::Image* edgeH,
                  Jorl::Image* edgeV);

// The frame of the game's panels (the menu windows, the mini-games): the
// corners reach 30 pixels beyond the rectangle left and right, 13 above
// and 17 below, and the edges between them take the corner's size, not
// their own. Without the corner nothing is drawn.
void DrawPanelFrame(Jorl::Graphics* g, int x, int y, int width, int height, Jorl::Image* corner, Jorl::Image* edgeH,
                    Jorl::Image* edgeV);
