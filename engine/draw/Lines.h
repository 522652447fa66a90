#pragma once
// One-pixel lines between points given in doubles, by an integer error-term
// stepper whose terms come from the double coordinates. Horizontal and
// vertical lines never reach these kernels: the images turn them into
// one-pixel-wide fills.
//
// End points must lie in the view (the drawing context clips lines to its
// pixel range); a line reaching outside is not drawn.
#include "engine/draw/Fill.h"

namespace Jorl::Draw {

void SurfaceDrawLine(const SurfaceView& view, double x1, double y1, double x2, double y2, const Color& color,
                     Loops loops = Loops::Fastest);
void SurfaceDrawLineAdditive(const SurfaceView& view, const DisplayChannels& channels, double x1, double y1,
                             double x2, double y2, const Color& color, Loops loops = Loops::Fastest);
// Every pixel written becomes opaque.
void MemoryDrawLine(const MemoryView& view, double x1, double y1, double x2, double y2, const Color& color);
void MemoryDrawLineAdditive(const MemoryView& view, const uint8_t* clamp, double x1, double y1, double x2,
                            double y2, const Color& color);

// Anti-aliased lines, normal mode only: each step's pixel gets a coverage
// weight and its neighbour across the line the rest. On 16 bits the green
// mask alone picks the 5-6-5 or 5-5-5 blend on the spread word (its own
// rounding), any other the per-mask blend; 32 bits blend with fixed masks.
void SurfaceDrawLineAntiAliased(const SurfaceView& view, double x1, double y1, double x2, double y2,
                                const Color& color);
void MemoryDrawLineAntiAliased(const MemoryView& view, double x1, double y1, double x2, double y2,
                               const Color& color);

// The pixels the stepper visits, in order, for the tests: `corrected`
// chooses the start correction for a fractional start.
template <typename Plot>
void StepLine(double x1, double y1, double x2, double y2, bool corrected, Plot&& plot);

} // namespace Jorl::Draw

#include "engine/draw/LineStepper.inl"
