#pragma once
// Image blits: a rectangle of a source drawn at an integer position, onto a
// locked display surface or onto a memory image's pixels, normal or
// additive, colourised or not, plain or mirrored left to right.
//
// The source comes in the forms a memory image keeps (its 32-bit pixels or
// palette, its premultiplied display-format words, its run-length bytes);
// the routines never convert a source per call. Piece by piece along a row
// the run bytes say how far a run of equal kind reaches, so transparent
// pieces are skipped and opaque ones copied without arithmetic.
//
// The area is cut to the destination and the rectangle to the source, so
// nothing outside either is touched whatever the caller passes.
#include "engine/draw/PixelFormats.h"
#include "engine/util/Geometry.h"

namespace Jorl::Draw {

struct BlitSource {
    int width = 0; // row stride of every per-pixel form
    int height = 0;
    // 0xAARRGGBB, straight alpha; or a 256-entry palette with one index a pixel.
    const uint32_t* pixels = nullptr;
    const uint32_t* palette = nullptr;
    const uint8_t* indices = nullptr;
    // Premultiplied display-format words, alpha on top: one a pixel, or one
    // a palette entry when `indices` is set.
    const uint32_t* display = nullptr;
    // Run-length bytes (alpha or additive kinds), one a pixel.
    const uint8_t* runs = nullptr;
    // Beside `pixels`, optional: each pixel weighted by its alpha as the
    // untinted additive blit adds it (WeighByAlpha), one a pixel. A picture
    // added again and again keeps it, so that the blit only adds.
    const uint32_t* alphaWeighted = nullptr;
    // Beside `alphaWeighted`, optional: for each row the first column whose
    // weighted word is not 0 and the column after the last (0, 0 when there
    // is none), so that long rows add only between them.
    const int32_t* alphaWeightedSpans = nullptr;
    // Beside additive runs, optional: for each row the first column whose
    // display word is not black and the column after the last (0, 0 when
    // there is none), so that long rows skip a picture's clear ground
    // without reading it.
    const int32_t* rowSpans = nullptr;
};

// Where the blit lands: the destination's top-left pixel and the source rectangle.
struct BlitPlace {
    int x = 0;
    int y = 0;
    Rect source;
    bool mirrored = false; // source column i lands on column x + width - 1 - i
};

// --- Onto a locked surface ---
// The run-length route of the normal blit (display words and alpha runs):
// untinted, the premultiplied word is added to the destination's share;
// tinted, both are weighted. 5-6-5 and 5-5-5 are chosen by the green mask.
void SurfaceBlitRuns(const SurfaceView& view, const BlitSource& source, const BlitPlace& place, const Color& color,
                     Loops loops = Loops::Fastest);
// SurfaceBlitRuns for each of many parts of one source in one colour (a
// line of text's glyphs), each first cut to `clip`; unmirrored.
void SurfaceBlitRunParts(const SurfaceView& view, const BlitSource& source, const BlitPlace* parts, int count,
                         const Rect& clip, const Color& color);
// The software copy of a source without partial alpha: every display word
// stored, or, with `keyed`, every word whose alpha is not 0.
void SurfaceBlitCopy(const SurfaceView& view, const BlitSource& source, const BlitPlace& place, bool keyed);
// The dynamic route: the 32-bit pixels (or palette) blended with their own
// alpha, for sources whose pixels change too often to keep other forms.
// `channelOrdered`: the display's blue mask below green below red.
void SurfaceBlitDynamic(const SurfaceView& view, const BlitSource& source, const BlitPlace& place,
                        bool channelOrdered, Loops loops = Loops::Fastest);
// Saturating per-channel sums over the additive runs; black pieces skipped.
void SurfaceBlitAdditive(const SurfaceView& view, const DisplayChannels& channels, const BlitSource& source,
                         const BlitPlace& place, const Color& color, Loops loops = Loops::Fastest);

// --- Onto memory pixels ---
// Untinted onto an opaque picture (it stays opaque), over the alpha runs;
// straight pixels go by each pixel's kind and need none.
void MemoryBlitRuns(const MemoryView& view, const BlitSource& source, const BlitPlace& place,
                    Loops loops = Loops::Fastest);
// Untinted, compositing with the destination's own alpha.
void MemoryBlitComposite(const MemoryView& view, const BlitSource& source, const BlitPlace& place,
                         Loops loops = Loops::Fastest);
// Tinted by the colour, compositing with the destination's alpha.
void MemoryBlitColourised(const MemoryView& view, const BlitSource& source, const BlitPlace& place,
                          const Color& color, Loops loops = Loops::Fastest);
// Each of many parts of one source in one colour (a line of text's
// glyphs), first cut to `clip`, drawn as a memory image's normal blit draws
// it alone: tinted (any colour but white as given) MemoryBlitColourised;
// untinted MemoryBlitRuns onto an `opaque` picture, MemoryBlitComposite
// onto any other. Unmirrored; the route and colour are settled once.
void MemoryBlitParts(const MemoryView& view, const BlitSource& source, const BlitPlace* parts, int count,
                     const Rect& clip, const Color& color, bool opaque);
// Saturating sums through the byte clamp table; the destination's alpha
// stays. With `sourceHasAlpha` each pixel's colour is weighted by its alpha.
void MemoryBlitAdditive(const MemoryView& view, const uint8_t* clamp, const BlitSource& source,
                        const BlitPlace& place, const Color& color, bool sourceHasAlpha,
                        Loops loops = Loops::Fastest);

// The form `alphaWeighted` of `count` straight pixels: each colour channel c
// as c x a >> 8, the alpha byte 0.
void WeighByAlpha(const uint32_t* pixels, size_t count, uint32_t* out);

// Exact integer quotients of the compositing rule without dividing:
// x / 255 for x up to 255 x 255, and a x 255 / t for 1 <= a <= t <= 255.
inline uint32_t DivideBy255(uint32_t x)
{
    return (x + 1 + (x >> 8)) >> 8;
}
// A single-precision quotient of numbers below 2^16 is correctly rounded to
// within 2^-24 of itself, while a quotient by t <= 255 that is not whole is
// at least 1/255 from the next whole number: truncating it is exact (the
// tests try every pair). Unlike an integer division it vectorises, inline
// in every loop that uses it.
inline uint32_t CompositeWeight(uint32_t a, uint32_t t)
{
    // Through int, whose conversions vectorise; every operand is below 2^16.
    return uint32_t(int(float(int(a * 255)) / float(int(t))));
}

} // namespace Jorl::Draw
