#pragma once
// Rectangle fills: on a locked display surface (normal and additive, any
// channel masks of 16 or 32 bits) and on a memory image's ARGB pixels.
#include "engine/draw/PixelFormats.h"
#include "engine/util/Geometry.h"

namespace Jorl::Draw {

// Opaque colours are stored (255 becomes 254 in an 8-bit channel on 32 bits,
// the full channel on 16 bits); translucent ones are blended over the pixel.
void SurfaceFillRect(const SurfaceView& view, const Rect& rect, const Color& color,
                     Loops loops = Loops::Fastest);
// Each channel plus the colour weighted by its alpha, saturating.
void SurfaceFillRectAdditive(const SurfaceView& view, const DisplayChannels& channels, const Rect& rect,
                             const Color& color, Loops loops = Loops::Fastest);

// An opaque colour is stored as 0xAARRGGBB; a translucent one composited
// with the pixel's own alpha.
void MemoryFillRect(const MemoryView& view, const Rect& rect, const Color& color);
// Each channel plus the colour weighted by its alpha through the byte clamp
// table; the pixel keeps its alpha, as under the additive blit, so a colour
// of alpha 0 changes nothing.
void MemoryFillRectAdditive(const MemoryView& view, const uint8_t* clamp, const Rect& rect, const Color& color);

// The memory compositing rule: source colour c (only its colour bits
// count) of weight t over d with its own alpha. Weight 0 leaves d.
inline uint32_t CompositeOver(uint32_t d, uint32_t c, uint32_t t)
{
    if (t == 0)
        return d;
    const uint32_t da = d >> 24;
    const uint32_t na = da + (255 - da) * t / 255;
    const uint32_t w = t * 255 / na;
    const uint32_t rb = (((d & 0xFF00FF) * (256 - w) + (c & 0xFF00FF) * w) >> 8) & 0xFF00FF;
    const uint32_t g = (((d & 0xFF00) * (256 - w) + (c & 0xFF00) * w) >> 8) & 0xFF00;
    return (na << 24) | rb | g;
}

} // namespace Jorl::Draw
