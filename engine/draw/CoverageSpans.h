#pragma once
// Spans of one colour, each pixel weighted by its own coverage byte, so a
// shape rasterised elsewhere is drawn with soft edges. The byte of pixel
// (x, y) is at (y - originY) x stride + (x - originX); a pixel's weight is
// ((coverage + 1) x alpha) >> 8. Both forms blend in normal mode.
#include "engine/draw/PixelFormats.h"
#include "engine/draw/Span.h"

namespace Jorl::Draw {

struct Coverage {
    const uint8_t* bytes = nullptr;
    int originX = 0;
    int originY = 0;
    int stride = 0;
};

// Spans reaching outside the view are cut to it.
void SurfaceFillSpansWithCoverage(const SurfaceView& view, const Span* spans, int count, const Color& color,
                                  const Coverage& coverage, Loops loops = Loops::Fastest);
// Composites with each pixel's own alpha.
void MemoryFillSpansWithCoverage(const MemoryView& view, const Span* spans, int count, const Color& color,
                                 const Coverage& coverage);

} // namespace Jorl::Draw
