#pragma once
// The triangle rasteriser's table of span fillers: one routine per
// combination of triangle features and destination layout, picked by the
// dispatcher from a 7-bit index. The fillers arrive with the rasteriser;
// until then every entry stays null and nothing is drawn through it.
#include <cstdint>

namespace Jorl {

struct SpanVertex;
struct SpanTexture;
struct SpanColor;

using SpanFiller = void (*)(const SpanVertex* vertices, uint8_t* destination, int32_t pitch,
                            const SpanTexture* texture, const SpanColor* color);

inline constexpr int kSpanFillerCount = 128;
extern SpanFiller SpanFillerTable[kSpanFillerCount];

// Fills the table; the program calls it once before initialising.
void InitSpanFillers();

} // namespace Jorl
