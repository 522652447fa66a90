/*
 * Draws the two frame styles around a rectangle by stretching the corner and edge pictures with
 * the graphics' stretched draw, each side drawn once plainly and once with a negative width or
 * height for its far counterpart. DrawBoxFrame places each picture at its own offsets and sizes;
 * DrawPanelFrame sizes the edges from the corner so that they fill the gaps between the corners.
 */
#include "game/ui/BoxFrame.h"

#include "engine/image/Graphics.h"
#include "engine/image/Image.h"

void DrawBoxFrame(Jorl::Graphics* g, int x, int y, int width, int height, Jorl::Image* corner, Jorl::Image* edgeH,
                  Jorl::Image* edgeV)
{
    // Stretched, with negative sizes mirroring the far sides.
    if (edgeH) {
        g->DrawImageStretched(edgeH, x, y - 15, width, edgeH->GetHeight());
        g->DrawImageStretched(edgeH, x, y + height + 15, width, -edgeH->GetHeight());
    }
    if (edgeV) {
        g->DrawImageStretched(edgeV, x - 30, y, edgeV->GetWidth(), height);
        g->DrawImageStretched(edgeV, x + width + 30, y, -edgeV->GetWidth(), height);
    }
    if (corner) {
        const int cw = corner->GetWidth(), ch = corner->GetHeight();
        g->DrawImageStretched(corner, x - 13, y - 13, cw, ch);
        g->DrawImageStretched(corner, x + width + 13, y - 13, -cw, ch);
        g->DrawImageStretched(corner, x - 13, y + height + 13, cw, -ch);
        g->DrawImageStretched(corner, x + width + 13, y + height + 13, -cw, -ch);
    }
}

void DrawPanelFrame(Jorl::Graphics* g, int x, int y, int width, int height, Jorl::Image* corner, Jorl::Image* edgeH,
                    Jorl::Image* edgeV)
{
    // Both edges' lengths and thicknesses come from the corner's size, so without it there is
    // nothing to size them by.
    if (!corner)
        return;
    const int cw = corner->GetWidth(), ch = corner->GetHeight();
    g->DrawImageStretched(corner, x - 30, y - 13, cw, ch);
    g->DrawImageStretched(corner, x + width + 30, y - 13, -cw, ch);
    g->DrawImageStretched(corner, x - 30, y + height + 17, cw, -ch);
    g->DrawImageStretched(corner, x + width + 30, y + height + 17, -cw, -ch);
    if (edgeH) {
        // The horizontal edges begin one corner width in from the left corners and run width + 60
        // - 2 * cw: for width 300 and a 20-pixel corner, from x - 10 over 320 pixels.
        g->DrawImageStretched(edgeH, x - 30 + cw, y - 13, width + 60 - 2 * cw, ch);
        g->DrawImageStretched(edgeH, x - 30 + cw, y + height + 17, width + 60 - 2 * cw, -ch);
    }
    if (edgeV) {
        // Likewise vertically: for height 200 and a 20-pixel corner, from y + 7 over 190 pixels.
        g->DrawImageStretched(edgeV, x - 30, y - 13 + ch, cw, height + 30 - 2 * ch);
        g->DrawImageStretched(edgeV, x + width + 30, y - 13 + ch, -cw, height + 30 - 2 * ch);
    }
}
