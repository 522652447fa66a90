#pragma once
// Stretched blits: a rectangle of a source scaled into a destination
// rectangle, onto a locked surface or memory pixels, normal or additive,
// tinted or not, flipped left to right and top to bottom on request.
//
// The quick quality takes for each destination pixel the texel under a
// position stepped by a constant per pixel. Every row of a stretch reads
// the same source columns, so the columns are found once per call and each
// row is gathered into a straight row of words, which the blit's own pixel
// rules then draw.
//
// The smooth quality is a separable filter: along an axis that shrinks (or
// keeps its size) each destination pixel averages the source area under it,
// along an axis that grows it interpolates between two neighbouring texels.
//
// Source positions are held inside the source image, so no argument makes
// a stretch read outside it, and a destination outside the view draws
// nothing.
#include "engine/draw/Blit.h"

namespace Jorl::Draw {

// Where a stretch lands: the destination rectangle cut by the clip, and the
// part of the source that fills it (fractional in general).
struct StretchPlace {
    Rect dest;
    DoubleRect part;
    bool mirrored = false; // the part's left column lands on the destination's right
    bool flipped = false;  // the part's top row lands on the destination's bottom
};

// Cuts the destination rectangle of the whole source rectangle by the clip
// and finds the part of the source that the rest shows; what the clip cuts
// at one edge of the destination is skipped at the source's edge that lands
// there. False when nothing is left (a destination of no width or height
// included).
bool ClipStretch(const Rect& sourceRect, const Rect& clip, const Rect& destRect, bool mirrored, bool flipped,
                 StretchPlace& place);

// A rectangle of negative width or height reaches from its corner toward
// smaller coordinates and shows the source flipped along that axis: the
// same rectangle with positive sizes, and the flips to draw it with.
Rect UnflipRect(const Rect& rect, bool& mirrored, bool& flipped);

// The quick stretch onto a surface from the source's display-format words
// (one a pixel, or one a palette entry with the index bytes). Normal draws
// add each word to the pixel's share left by its alpha (alpha 0 leaves the
// pixel), tinted ones weigh both by the colour; additive ones (any draw mode
// but normal) saturate through the display's clamp tables and skip words of
// 0. One rule for every layout of a depth, through the surface's masks.
void SurfaceStretchQuick(const SurfaceView& view, const DisplayChannels& channels, const BlitSource& source,
                         const StretchPlace& place, const Color& color, bool additive, Loops loops = Loops::Fastest);

// The quick stretch onto memory pixels from the source's 32-bit colours (or
// palette): composited with the pixels' own alpha as the memory blit does,
// tinted or not; additive draws add each colour weighted by its alpha.
void MemoryStretchQuick(const MemoryView& view, const uint8_t* clamp, const BlitSource& source,
                        const StretchPlace& place, const Color& color, bool additive, Loops loops = Loops::Fastest);

// The smooth stretch onto memory pixels. The filtered colour is laid over
// each pixel weighted by the filtered alpha; a tint scales both first, and
// additive draws add the colour weighted by its alpha. False when the part
// leaves no texels to filter (nothing drawn).
bool MemoryStretchSmooth(const MemoryView& view, const uint8_t* clamp, const BlitSource& source,
                         const StretchPlace& place, const Color& color, bool additive);

} // namespace Jorl::Draw
