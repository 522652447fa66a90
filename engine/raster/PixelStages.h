#pragma once
// The pixel stages of the span fillers: what happens at one covered pixel,
// chosen at compile time by the destination layout and the feature bits, so
// no feature is tested inside a pixel loop. Each stage plugs into SpanWalk.
#include <type_traits>

#include "engine/raster/PixelFormats.h"
#include "engine/raster/SpanRows.h"
#include "engine/raster/SpanWalk.h"
#include "engine/raster/TexelFetch.h"

namespace Jorl {

// An interpolated colour channel as the stages read it. Near a vertex whose
// channel is 0 the walk can step a little below zero, and near 255 a little
// above; read as they stand the bits would make a full channel (opaque
// speckles at the edge of a fade), so the value is held to 0..255.99.
inline uint32_t ReadChannel(int32_t q)
{
    return q < 0 ? 0u : q > 0xFFFFFF ? 0xFFFFFFu : uint32_t(q);
}

// Each channel of c times its factor, divided by 256; the alpha byte drops.
inline uint32_t ModulateChannels(uint32_t c, uint32_t fr, uint32_t fg, uint32_t fb)
{
    return ((((c & 0xFF0000u) * fr) >> 8) & 0xFF0000u) | ((((c & 0xFF00u) * fg) >> 8) & 0xFF00u) |
           ((((c & 0xFFu) * fb) >> 8) & 0xFFu);
}

// Untextured triangles without vertex colours draw nothing: the walk runs,
// no pixel changes.
template <class Layout>
struct FlatStage {
    using Pixel = typename Layout::Pixel;
    static constexpr int kFirstAttribute = 0;
    static constexpr int kAttributeCount = 0;
    static constexpr bool kScalesVertexColours = false;

    FlatStage(const SpanTexture*, const SpanColor*) {}
    void operator()(Pixel*, const int32_t*) const {}
};

// Gouraud-shaded untextured triangles: written opaque above alpha 240.0,
// blended above 8.0, left alone otherwise. With the constant colour it
// enters once, in the walk's scaling of the vertex colours.
template <class Layout, bool kModulated>
struct VertexColourStage {
    using Pixel = typename Layout::Pixel;
    static constexpr int kFirstAttribute = kSpanFieldA;
    static constexpr int kAttributeCount = 4;
    static constexpr bool kScalesVertexColours = kModulated;

    VertexColourStage(const SpanTexture*, const SpanColor*) {}
    void operator()(Pixel* p, const int32_t* q) const
    {
        const uint32_t a = ReadChannel(q[0]);
        if (a > 0xF00000u)
            *p = Layout::OpaqueVertex(ReadChannel(q[1]), ReadChannel(q[2]), ReadChannel(q[3]));
        else if (a > 0x80000u)
            Layout::BlendVertex(p, ReadChannel(q[1]), ReadChannel(q[2]), ReadChannel(q[3]), a >> 16);
    }

    // A row's pixels at once (SpanRows.h); how many were drawn.
    int64_t Rows(Pixel* p, int64_t n, const int32_t* q, const int32_t* dq) const
    {
        if constexpr (sizeof(Pixel) == 4)
            return VertexColourRowAvx2(std::is_same_v<Layout, Argb8888Layout>, p, n, q, dq);
        else
            return VertexColourRow16Avx2(std::is_same_v<Layout, Rgb565Layout>, p, n, q, dq);
    }
};

// Textured triangles, in five steps: fetch (nearest or four-texel), source
// alpha (the texel's with B, else 255), the skip of texels of alpha 8 or
// less, modulation by the constant colour (M), the vertex colours (G) or
// both (the constant colour then acts twice: in the walk's scaling and in
// the factors), and the write: opaque from alpha 240 on, else a blend.
// A four-texel colour is already weighted by its alpha, so it is scaled by
// the alpha factor too and blended premultiplied.
template <class Layout, unsigned kFlags>
struct TexturedStage {
    static constexpr bool kBlended = (kFlags & kSpanBlended) != 0;
    static constexpr bool kVertexColours = (kFlags & kSpanVertexColours) != 0;
    static constexpr bool kModulated = (kFlags & kSpanModulated) != 0;
    static constexpr bool kFiltered = (kFlags & kSpanFiltered) != 0;

    using Pixel = typename Layout::Pixel;
    static constexpr int kFirstAttribute = kVertexColours ? kSpanFieldA : kSpanFieldU;
    static constexpr int kAttributeCount = kVertexColours ? 6 : 2;
    static constexpr bool kScalesVertexColours = kVertexColours && kModulated;

    const SpanTexture& mTexture;
    const uint32_t mColor[4];

    TexturedStage(const SpanTexture* texture, const SpanColor* color)
        : mTexture(*texture), mColor{uint32_t(color->a), uint32_t(color->r), uint32_t(color->g), uint32_t(color->b)}
    {
    }

    void operator()(Pixel* p, const int32_t* q) const
    {
        constexpr int kU = kAttributeCount - 2;
        uint32_t c = kFiltered ? FetchTexelFiltered(mTexture, q[kU], q[kU + 1]) : FetchTexel(mTexture, q[kU], q[kU + 1]);
        uint32_t sa = 255;
        if constexpr (kBlended) {
            sa = c >> 24;
            if (sa <= 8)
                return;
        }
        if constexpr (kVertexColours || kModulated) {
            uint32_t f[4];
            for (int i = 0; i < 4; ++i) {
                if constexpr (kVertexColours && kModulated)
                    f[i] = (mColor[i] * ReadChannel(q[i])) >> 24;
                else if constexpr (kVertexColours)
                    f[i] = ReadChannel(q[i]) >> 16;
                else
                    f[i] = mColor[i];
            }
            sa = (sa * f[0]) >> 8;
            c = ModulateChannels(c, f[1], f[2], f[3]);
            if constexpr (kFiltered)
                c = ModulateChannels(c, f[0], f[0], f[0]);
        }
        if (sa >= 240)
            *p = Layout::Opaque(c);
        else if constexpr (kFiltered)
            Layout::BlendPremultiplied(p, c, sa);
        else
            Layout::BlendStraight(p, c, sa);
    }

    // A row's first pixels at once where a vector form exists (SpanRows.h);
    // how many were drawn. With `added` each pixel is drawn onto a clear
    // one and added (AdditiveStage).
    static constexpr bool kHasRows = sizeof(Pixel) == 4 && !kVertexColours;
    int64_t Rows(Pixel* p, int64_t n, const int32_t* q, const int32_t* dq, bool added = false) const
    {
        if constexpr (kHasRows) {
            const SpanColor color{int32_t(mColor[0]), int32_t(mColor[1]), int32_t(mColor[2]), int32_t(mColor[3])};
            return TexturedRowAvx2(SpanRowKind{std::is_same_v<Layout, Argb8888Layout>, kBlended, kModulated, kFiltered,
                                               added},
                                   p, n, q[0], q[1], dq[0], dq[1], mTexture, color);
        }
        return 0;
    }
};

// A pixel the argb8888 channel sum adds in: c's channels weighted by its
// alpha (x a / 255, exact) added to d's, each held to 255; d's alpha stays.
inline uint32_t AddWeighted(uint32_t d, uint32_t c)
{
    const uint32_t a = c >> 24;
    auto channel = [&](int shift) {
        const uint32_t sum = ((d >> shift) & 0xFFu) + ((c >> shift) & 0xFFu) * a / 255u;
        return (sum < 255u ? sum : 255u) << shift;
    };
    return (d & 0xFF000000u) | channel(16) | channel(8) | channel(0);
}

// An argb8888 stage drawn additively: each pixel is what the stage makes
// of a clear pixel, added to the destination by AddWeighted. The same as
// drawing the triangle into a clear picture and adding the picture, since
// the walk visits a pixel once.
template <class Inner>
struct AdditiveStage {
    using Pixel = uint32_t;
    static_assert(std::is_same_v<typename Inner::Pixel, uint32_t>);
    static constexpr int kFirstAttribute = Inner::kFirstAttribute;
    static constexpr int kAttributeCount = Inner::kAttributeCount;
    static constexpr bool kScalesVertexColours = Inner::kScalesVertexColours;

    Inner mInner;

    AdditiveStage(const SpanTexture* texture, const SpanColor* color) : mInner(texture, color) {}

    void operator()(Pixel* p, const int32_t* q) const
    {
        uint32_t drawn = 0;
        mInner(&drawn, q);
        *p = AddWeighted(*p, drawn);
    }

    int64_t Rows(Pixel* p, int64_t n, const int32_t* q, const int32_t* dq) const
    {
        if constexpr (requires { Inner::kHasRows; })
            return mInner.Rows(p, n, q, dq, true);
        return 0;
    }
};

} // namespace Jorl
