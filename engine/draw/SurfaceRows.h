#pragma once
// Whole rectangles of premultiplied display words onto a 32-bit surface
// (the destination's rows `pitch` words apart, the source's `stride`), each
// pixel by its own kind, in one AVX2 pass: the run-length blit of a glyph or
// a small sprite without packing its short rows or finishing them one pixel
// at a time. Each returns false, having drawn nothing, below AVX2 or where
// the two rectangles share words; the caller's row loops then draw.
#include <cstddef>
#include <cstdint>

namespace Jorl::Draw::detail {

// Untinted: alpha 0 leaves the pixel, anything else is BlendWhite32 (which
// stores the word where the alpha is 255).
bool BlendWhite32Rect(uint32_t* dst, ptrdiff_t pitch, const uint32_t* src, ptrdiff_t stride, int w, int h);

// Tinted by a grey: the premultiplied grey `cr` and the colour's alpha `ca`.
// Alpha 0 leaves the pixel; alpha 255 under an opaque colour stores the
// word's channels scaled by cr; anything else weighs the pixel by 256 less
// the word's alpha times ca over 255 and adds the scaled channels.
bool TintGrey32Rect(uint32_t* dst, ptrdiff_t pitch, const uint32_t* src, ptrdiff_t stride, int w, int h, uint32_t cr,
                    uint32_t ca);

// Tinted by any colour, each channel by itself with its own premultiplied
// colour: `low` for the channel in bits 0-7, `middle` 8-15, `high` 16-23;
// otherwise as the grey.
bool TintColour32Rect(uint32_t* dst, ptrdiff_t pitch, const uint32_t* src, ptrdiff_t stride, int w, int h,
                      uint32_t low, uint32_t middle, uint32_t high, uint32_t ca);

} // namespace Jorl::Draw::detail
