#pragma once
// The triangle rasteriser's table of span fillers: one routine for each
// combination of triangle features and destination layout, picked by the
// dispatcher from a 7-bit index (the feature bits of SpanTypes.h, plus 32
// times the format group). Untextured fillers ignore the blended and filter
// bits; the untextured fillers without vertex colours draw nothing.
#include "engine/raster/SpanTypes.h"

#include <string>

namespace Jorl {

inline constexpr int kSpanFillerCount = 128;
extern SpanFiller SpanFillerTable[kSpanFillerCount];

// Fills the table; the program calls it once before anything is drawn.
void InitSpanFillers();

// The format group of a destination format code, or -1 for a code that is
// none of the four (such destinations are not drawn into).
int SpanFormatGroup(int32_t format);

// Draws one triangle with the filler of its features and destination
// format. Before InitSpanFillers, and for an unknown format code, nothing is
// drawn.
void DispatchSpanFiller(bool textured, bool blended, bool vertexColours, bool modulated,
                        const SpanVertex* vertices, uint8_t* destination, int32_t pitch,
                        const SpanTexture* texture, const SpanColor* color, int32_t format, bool filter);

// Draws one triangle additively onto 32-bit pixels (AddTriangles): the
// argb8888 filler of its features drawn onto a clear pixel, added.
void DispatchAdditiveSpanFiller(bool textured, bool blended, bool vertexColours, bool modulated,
                                const SpanVertex* vertices, uint8_t* destination, int32_t pitch,
                                const SpanTexture* texture, const SpanColor* color, bool filter);

// The filler's name, SpanFill_<Format>_<Flags> (flags in the order T, B, G,
// M, F, or Flat), 32 and 16 standing for a filler that both groups of one
// pixel width share.
std::string SpanFillerName(int index);

} // namespace Jorl
