#pragma once
// Rotated blits: a rectangle of a source (its 32-bit colours, or palette and
// indices) turned by an angle about a centre and placed at a float
// position, onto memory pixels or a locked surface. Every destination pixel
// is an alpha-weighted mix of the four texels around the source position
// under its own top-left corner; with angle 0 the same routine draws a
// picture at a fractional position.
//
// A pixel whose four texels are not all inside the part is not drawn, so
// the part's outermost columns and rows only ever show mixed with their
// neighbours, and a part one texel wide or high draws nothing.
//
// Each row's source position is found in floating point, then stepped in
// 16.16 fixed point along the row; the rows are cut to the part before the
// pixel loop, which is integer only and tests no bounds.
#include "engine/draw/Blit.h"

namespace Jorl::Draw {

struct RotatedPlace {
    Rect part;                      // the source rectangle drawn
    float x = 0, y = 0;             // where the part's top-left lands before the turn
    double angle = 0;               // radians; with y growing downwards, positive turns anticlockwise
    float centreX = 0, centreY = 0; // the turn's centre, from the part's top-left
};

// The destination area the turned part covers, in whole pixels, cut by the
// clip (which never changes what is drawn inside it); false when the overlap
// has no width or height.
bool RotatedArea(const RotatedPlace& place, const Rect& clip, DoubleRect& area);

// The blit over an area from RotatedArea. Normal draws composite with the
// pixels' own alpha (a mix of coverage above 250 is stored opaque);
// additive ones add each channel, saturating through the byte clamp table,
// and keep the alpha. Pixels of no coverage stay as they were.
void MemoryBlitRotated(const MemoryView& view, const uint8_t* clamp, const BlitSource& source,
                       const RotatedPlace& place, const DoubleRect& area, const Color& color, bool additive,
                       Loops loops = Loops::Fastest);
// Onto a surface every pixel of a row is written, whatever its coverage.
// Untinted normal draws on a display whose channels run blue, green, red
// upwards (`channelOrdered`) blend 5-6-5 and 5-5-5 on the spread pixel and
// 32 bits on two channels at a time; everything else goes channel by
// channel with the surface's masks. Additive draws saturate through the
// display's clamp tables.
void SurfaceBlitRotated(const SurfaceView& view, const DisplayChannels& channels, const BlitSource& source,
                        const RotatedPlace& place, const DoubleRect& area, const Color& color, bool additive,
                        bool channelOrdered, Loops loops = Loops::Fastest);

} // namespace Jorl::Draw
