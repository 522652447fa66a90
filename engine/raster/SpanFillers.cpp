/*
 * Maps each combination of destination layout and feature bits to one span filler. InitSpanFillers
 * fills SpanFillerTable once, each slot pointing to a SpanWalk over the pixel stage StageFor
 * picks; CanonicalFlags and CanonicalGroup fold combinations that draw alike onto one
 * instantiation, so such slots share code. DispatchSpanFiller builds the same index from its
 * arguments and calls that slot, while additive drawing uses its own constant table of argb8888
 * fillers indexed by the feature bits alone.
 */
#include "engine/raster/SpanFillers.h"

#include "engine/raster/PixelStages.h"

#include <array>
#include <type_traits>
#include <utility>

namespace Jorl {

// Null until InitSpanFillers runs; an index holds the five feature bits low and the group above
// them.
SpanFiller SpanFillerTable[kSpanFillerCount] = {};

namespace {

// The flags that make a difference to a filler: untextured ones ignore the
// blended and filter bits, and without vertex colours the rest too.
constexpr unsigned CanonicalFlags(unsigned flags)
{
    // Textured stages read every bit, so nothing is folded.
    if (flags & kSpanTextured)
        return flags;
    flags &= ~(kSpanBlended | kSpanFiltered);
    // Untextured without vertex colours even the modulated bit drops: FlatStage draws nothing, so
    // all such sets share flags 0.
    return (flags & kSpanVertexColours) ? flags : 0;
}

// Fillers that never compose are shared by the groups of one pixel width:
// the flat ones by both, the plain textured 32-bit ones by both 32-bit
// groups (they write every texel opaque).
constexpr int CanonicalGroup(int group, unsigned flags)
{
    const bool flat = flags == 0;
    const bool plainTextured = (flags & ~kSpanFiltered) == kSpanTextured;
    // Groups run Argb8888, Rgb888, Rgb565, Rgb555 (the order kFormats below is indexed in), so
    // below Rgb565 means 32-bit pixels.
    if (flat)
        return group < kSpanGroupRgb565 ? kSpanGroupRgb888 : kSpanGroupRgb565;
    // Without blending sa stays 255, so every texel goes through Opaque, which is c | 0xFF000000
    // in both 32-bit layouts; argb8888 with only the textured bit thus runs the Rgb888 filler.
    if (plainTextured && group < kSpanGroupRgb565)
        return kSpanGroupRgb888;
    return group;
}

template <int kGroup>
struct LayoutOf;
template <>
struct LayoutOf<kSpanGroupArgb8888> {
    using Type = Argb8888Layout;
};
template <>
struct LayoutOf<kSpanGroupRgb888> {
    using Type = Rgb888Layout;
};
template <>
struct LayoutOf<kSpanGroupRgb565> {
    using Type = Rgb565Layout;
};
template <>
struct LayoutOf<kSpanGroupRgb555> {
    using Type = Rgb555Layout;
};

// Textured flags choose TexturedStage; otherwise vertex colours choose VertexColourStage, which
// keeps only the modulated bit; anything else is FlatStage.
template <int kGroup, unsigned kFlags, class Layout = typename LayoutOf<kGroup>::Type>
using StageFor = std::conditional_t<
    (kFlags & kSpanTextured) != 0, TexturedStage<Layout, kFlags>,
    std::conditional_t<(kFlags & kSpanVertexColours) != 0,
                       VertexColourStage<Layout, (kFlags & kSpanModulated) != 0>, FlatStage<Layout>>>;

template <int kGroup, unsigned kFlags>
void SpanFill(const SpanVertex* vertices, uint8_t* destination, int32_t pitch, const SpanTexture* texture,
              const SpanColor* color)
{
    SpanWalk<StageFor<kGroup, kFlags>>(vertices, destination, pitch, texture, color);
}

template <int kIndex>
constexpr SpanFiller FillerFor()
{
    // Low five bits are the flags, the rest the group; both are folded at compile time.
    constexpr unsigned flags = CanonicalFlags(kIndex & 31);
    return &SpanFill<CanonicalGroup(kIndex >> 5, flags), flags>;
}

template <size_t... kIndices>
void FillTable(std::index_sequence<kIndices...>)
{
    ((SpanFillerTable[kIndices] = FillerFor<int(kIndices)>()), ...);
}

} // namespace

void InitSpanFillers()
{
    // Must run before any dispatch; running it again writes the same pointers.
    FillTable(std::make_index_sequence<kSpanFillerCount>());
}

int SpanFormatGroup(int32_t format)
{
    switch (format) {
    case kFormatArgb8888:
        return kSpanGroupArgb8888;
    case kFormatRgb888:
        return kSpanGroupRgb888;
    case kFormatRgb565:
        return kSpanGroupRgb565;
    case kFormatRgb555:
        return kSpanGroupRgb555;
    default:
        return -1;
    }
}

void DispatchSpanFiller(bool textured, bool blended, bool vertexColours, bool modulated,
                        const SpanVertex* vertices, uint8_t* destination, int32_t pitch,
                        const SpanTexture* texture, const SpanColor* color, int32_t format, bool filter)
{
    // A destination of another layout might not even have 32-bit pixels.
    const int group = SpanFormatGroup(format);
    if (group < 0)
        return;
    const unsigned index = (filter ? kSpanFiltered : 0) | (modulated ? kSpanModulated : 0) |
                           (vertexColours ? kSpanVertexColours : 0) | (blended ? kSpanBlended : 0) |
                           (textured ? kSpanTextured : 0) | unsigned(group) << 5;
    // A null slot, as before InitSpanFillers has run, draws nothing.
    if (SpanFiller filler = SpanFillerTable[index])
        filler(vertices, destination, pitch, texture, color);
}

namespace {

template <unsigned kFlags>
void AdditiveSpanFill(const SpanVertex* vertices, uint8_t* destination, int32_t pitch, const SpanTexture* texture,
                      const SpanColor* color)
{
    // Always the argb8888 stage whatever the destination: the inner stage draws onto a zero pixel
    // and AddWeighted adds that, keeping the destination's alpha.
    SpanWalk<AdditiveStage<StageFor<kSpanGroupArgb8888, CanonicalFlags(kFlags)>>>(vertices, destination, pitch,
                                                                                texture, color);
}

template <size_t... kFlags>
constexpr std::array<SpanFiller, sizeof...(kFlags)> AdditiveFillers(std::index_sequence<kFlags...>)
{
    return {&AdditiveSpanFill<unsigned(kFlags)>...};
}

// By the feature bits alone: one layout.
constexpr std::array<SpanFiller, 32> kAdditiveFillers = AdditiveFillers(std::make_index_sequence<32>());

} // namespace

void DispatchAdditiveSpanFiller(bool textured, bool blended, bool vertexColours, bool modulated,
                                const SpanVertex* vertices, uint8_t* destination, int32_t pitch,
                                const SpanTexture* texture, const SpanColor* color, bool filter)
{
    const unsigned index = (filter ? kSpanFiltered : 0) | (modulated ? kSpanModulated : 0) |
                           (vertexColours ? kSpanVertexColours : 0) | (blended ? kSpanBlended : 0) |
                           (textured ? kSpanTextured : 0);
    // The table is constant and every index below 32 is set, so additive drawing needs neither
    // InitSpanFillers nor a null check.
    kAdditiveFillers[index](vertices, destination, pitch, texture, color);
}

std::string SpanFillerName(int index)
{
    // Names the filler a slot resolves to, so slots sharing code share a name.
    const unsigned flags = CanonicalFlags(unsigned(index) & 31);
    const int group = CanonicalGroup(index >> 5, flags);
    // Flat fillers are shared per pixel width, so their names carry no format.
    if (flags == 0)
        return group < kSpanGroupRgb565 ? "SpanFill_32_Flat" : "SpanFill_16_Flat";
    static const char* const kFormats[] = {"Argb8888", "Rgb888", "Rgb565", "Rgb555"};
    std::string name = std::string("SpanFill_") + kFormats[group] + "_";
    // Letters follow this order: textured, blended and filtered on argb8888 gives
    // SpanFill_Argb8888_TBF.
    const std::pair<unsigned, char> letters[] = {{kSpanTextured, 'T'}, {kSpanBlended, 'B'}, {kSpanVertexColours, 'G'},
                                                 {kSpanModulated, 'M'}, {kSpanFiltered, 'F'}};
    for (const auto& [bit, letter] : letters)
        if (flags & bit)
            name += letter;
    return name;
}

} // namespace Jorl
