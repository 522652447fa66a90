/*
 * A scalar model of the span fillers that works pixel by pixel. The filler index packs the
 * pixel-format group times 32, then textured (16), blended (8), vertex colours (4),
 * constant-colour modulation (2) and filtering (1). DrawStrip turns a strip of floating-point
 * vertices into 16.16 triangles and hands each to Fill. Fill walks the triangle with Walk and
 * passes every covered pixel's interpolated attributes to Pixel32 or Pixel16. The arithmetic
 * helpers wrap to 32 bits as two's complement, so overflow wraps instead of being undefined.
 */
#include "RasterReference.h"

#include <algorithm>

using Jorl::SpanColor;
using Jorl::SpanTexture;
using Jorl::SpanVertex;

namespace RasterReference {

namespace {

int64_t widen(int32_t a) { return a; }
int64_t Q(int32_t d) { return (int64_t(1) << 48) / widen(d); }
int32_t low32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }
// Multiplies through uint64_t so the product wraps instead of overflowing a signed type.
int64_t low64product(int64_t a, int64_t b) { return int64_t(uint64_t(a) * uint64_t(b)); }
int32_t mul32(int32_t a, int64_t r) { return low32(low64product(widen(a), r) >> 32); }
// 16.16 times 16.16, computed in 64 bits and shifted back down by 16.
int32_t mul16(int32_t a, int32_t b) { return low32((widen(a) * widen(b)) >> 16); }
int32_t add(int32_t a, int32_t b) { return low32(widen(a) + widen(b)); }
int32_t sub(int32_t a, int32_t b) { return low32(widen(a) - widen(b)); }

// Offsets from x of the six interpolated fields. The SpanVertex fields are read as consecutive
// int32_t values after x and y, and Attributes is filled in this same order.
const int kAttributeFields[6] = {2, 3, 4, 5, 6, 7};
int32_t field(const SpanVertex& v, int i) { return (&v.x)[i]; }

// Any flat index at or past texelCount reads as 0, and so does a negative index, because it is
// unsigned.
uint32_t texel(const SpanTexture& t, uint32_t i) { return i < uint32_t(t.texelCount) ? t.pixels[i] : 0; }

// For positive values this clears the fraction, which is the floor. For zero and negative values
// it goes one whole texel lower still: 0 gives -0x10000 and -0x8000 gives -0x20000.
int32_t filterBase(int32_t v)
{
    const int32_t cleared = int32_t(uint32_t(v) & 0xFFFF0000u);
    return v > 0 ? cleared : sub(cleared, 0x10000);
}

// An interpolated channel held to 0..255.99 (the mended reading).
uint32_t channel(int32_t q) { return uint32_t(std::clamp<int32_t>(q, 0, 0xFFFFFF)); }

// Scales each colour channel by its factor/256 and drops alpha; channel 255 with factor 255 gives
// 254.
uint32_t modulate(uint32_t c, uint32_t fr, uint32_t fg, uint32_t fb)
{
    return ((((c & 0xFF0000) * fr) >> 8) & 0xFF0000) | ((((c & 0xFF00) * fg) >> 8) & 0xFF00) |
           ((((c & 0xFF) * fb) >> 8) & 0xFF);
}

// --- 32-bit composition ---

uint32_t over(uint32_t d, uint32_t sR, uint32_t sG, uint32_t sB, uint32_t sa)
{
    // Destination channels are premultiplied by the destination alpha. The source channels arrive
    // already premultiplied and sit 8 bits above their slots.
    const uint32_t da = d >> 24;
    const uint32_t dR = (((d & 0xFF0000) * da) >> 8) & 0xFF0000;
    const uint32_t dG = (((d & 0xFF00) * da) >> 8) & 0xFF00;
    const uint32_t dB = (((d & 0xFF) * da) >> 8) & 0xFF;
    // Combined coverage. With sa = da = 255 it is 256, giving alpha 255. With sa = 128 and da = 0
    // it is 128, giving alpha 127.
    const uint32_t k = 0x100 - (((0x100 - sa) * (0x100 - da)) >> 8);
    // k is zero only when both alphas are zero; the destination is then left as it was.
    if (k == 0)
        return d;
    // Dividing by k (about 256 times the coverage) brings the weighted sum back into each
    // channel's slot and removes the premultiplication.
    return ((k - 1) << 24) | ((((0x100 - sa) * dR + sR) / k) & 0xFF0000) | ((((0x100 - sa) * dG + sG) / k) & 0xFF00) |
           ((((0x100 - sa) * dB + sB) / k) & 0xFF);
}

// Multiplying a channel by sa and masking keeps (channel*sa)>>8, placed 8 bits above the slot as
// over expects.
uint32_t overStraight(uint32_t d, uint32_t c, uint32_t sa)
{
    return over(d, ((c & 0xFF0000) * sa) & 0xFF000000, ((c & 0xFF00) * sa) & 0xFF0000, ((c & 0xFF) * sa) & 0xFF00, sa);
}

// A premultiplied source only needs shifting up 8 bits.
uint32_t overPremultiplied(uint32_t d, uint32_t c, uint32_t sa)
{
    return over(d, (c & 0xFF0000) << 8, (c & 0xFF00) << 8, (c & 0xFF) << 8, sa);
}

uint32_t mixDestination(uint32_t d, uint32_t sa)
{
    // Red and blue share one multiply because their bytes are 16 bits apart; green is done on its
    // own. Alpha is dropped.
    return ((((d & 0xFF00FF) * (0xFF - sa)) >> 8) & 0xFF00FF) | ((((d & 0xFF00) * (0xFF - sa)) >> 8) & 0xFF00);
}

uint32_t mixStraight(uint32_t d, uint32_t c, uint32_t sa)
{
    const uint32_t s = ((((c & 0xFF00FF) * sa) >> 8) & 0xFF00FF) | ((((c & 0xFF00) * sa) >> 8) & 0xFF00);
    // Each channel sum is at most 255*255/256, so nothing carries into the next channel. Alpha is
    // forced to 255.
    return (s + mixDestination(d, sa)) | 0xFF000000;
}

uint32_t mixPremultiplied(uint32_t d, uint32_t c, uint32_t sa)
{
    // Keeps the source's colour bytes unscaled, since they are already premultiplied.
    return (((c & 0xFF00FF) | (c & 0xFF00)) + mixDestination(d, sa)) | 0xFF000000;
}

// --- 16-bit packing and blending ---

struct Layout16 {
    // True for 5-5-5, false for 5-6-5.
    bool is555;
    uint32_t pack(uint32_t c) const
    {
        // Keeps the top 5, 5 and 5 bits (or 5, 6 and 5) of red, green and blue.
        return is555 ? ((c >> 9) & 0x7C00) | ((c >> 6) & 0x03E0) | ((c >> 3) & 0x001F)
                     : ((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F);
    }
    uint32_t destination(uint32_t d, uint32_t A) const
    {
        // The destination weight is reduced to 0..31 and applied as W/32; A = 128 gives W = 15.
        const uint32_t W = (255 - A) >> 3;
        const uint32_t rbMask = is555 ? 0x7C1F : 0xF81F;
        const uint32_t gMask = is555 ? 0x03E0 : 0x07E0;
        return ((((d & rbMask) * W) >> 5) & rbMask) | ((((d & gMask) * W) >> 5) & gMask);
    }
    uint16_t blendScaled(uint32_t d, uint32_t c, uint32_t A) const
    {
        // Scales the source by A/256 and then packs it, the same way pack does.
        const uint32_t rb = (((c & 0x00FF00FF) * A) >> 8) & 0x00FF00FF;
        const uint32_t g = (((c & 0x0000FF00) * A) >> 8) & 0x0000FF00;
        const uint32_t S = is555 ? ((rb >> 9) & 0x7C00) | ((rb >> 3) & 0x001F) | ((g >> 6) & 0x03E0)
                                 : ((rb >> 8) & 0xF800) | ((rb >> 3) & 0x001F) | ((g >> 5) & 0x07E0);
        return uint16_t(S + destination(d, A));
    }
    uint16_t blendPremultiplied(uint32_t d, uint32_t c, uint32_t A) const
    {
        return uint16_t(pack(c) + destination(d, A));
    }
};

} // namespace

// Only the flat index width*row+column is checked. A column past the width lands in a following
// row, and negative coordinates become huge unsigned indices that texel treats as absent.
uint32_t FetchTexel(const SpanTexture& texture, int32_t u, int32_t v)
{
    const uint32_t column = uint32_t(u) >> 16;
    const uint32_t row = uint32_t(v) >> 16;
    return texel(texture, uint32_t(texture.width) * row + column);
}

uint32_t FetchTexelFiltered(const SpanTexture& texture, int32_t u, int32_t v)
{
    // Shifting by half a texel makes texel centres the sample points.
    const int32_t u1 = sub(u, 0x8000);
    const int32_t v1 = sub(v, 0x8000);
    const int32_t bu = filterBase(u1);
    const int32_t bv = filterBase(v1);
    const uint32_t i = uint32_t(texture.width) * uint32_t(bv >> 16) + uint32_t(bu >> 16);
    const uint32_t width = uint32_t(texture.width);
    // The 2x2 neighbourhood: the base texel, its right neighbour, and the two texels one row
    // below.
    const uint32_t t[4] = {texel(texture, i), texel(texture, i + 1), texel(texture, i + width),
                           texel(texture, i + width + 1)};
    // The fraction keeps its low 16 bits and is forced odd, so it lies in 1..65535 and no weight
    // is exactly 0 or 1.
    const uint32_t fu = ((uint32_t(u1) - uint32_t(bu)) & 0xFFFE) + 1;
    const uint32_t fv = ((uint32_t(v1) - uint32_t(bv)) & 0xFFFE) + 1;
    const uint32_t P[4] = {((0x10000 - fu) * (0x10000 - fv)) >> 16, ((0x10000 - fv) * fu) >> 16,
                           ((0x10000 - fu) * fv) >> 16, (fu * fv) >> 16};
    uint32_t w[4];
    uint32_t alpha = 0;
    for (int k = 0; k < 4; ++k) {
        // Each bilinear weight is scaled by its texel's alpha, and colours are summed with these
        // weights. The result is therefore premultiplied by the filtered alpha.
        w[k] = ((t[k] >> 24) * P[k]) >> 16;
        alpha += w[k];
    }
    uint32_t red = 0, green = 0, blue = 0;
    for (int k = 0; k < 4; ++k) {
        red += (t[k] & 0xFF0000) * w[k];
        green += (t[k] & 0xFF00) * w[k];
        blue += (t[k] & 0xFF) * w[k];
    }
    return (alpha << 24) | ((red >> 8) & 0xFF0000) | ((green >> 8) & 0xFF00) | ((blue >> 8) & 0xFF);
}

void Walk(const SpanVertex* vertices, const std::function<void(int, int, const Attributes&)>& visit)
{
    const SpanVertex* top = &vertices[0];
    const SpanVertex* middle = &vertices[1];
    const SpanVertex* bottom = &vertices[2];
    // Three compare-and-swaps sort the vertices by y.
    if (top->y > middle->y)
        std::swap(top, middle);
    if (middle->y > bottom->y)
        std::swap(middle, bottom);
    if (top->y > middle->y)
        std::swap(top, middle);

    // Pixels are sampled at whole y values; this is the first whole row at or below the top. A top
    // at y = 1.5 (0x18000) gives row 2. Rows topRow up to bottomRow-1 are drawn.
    const int32_t topRow = add(top->y, 0xFFFF) >> 16;
    const int32_t bottomRow = add(bottom->y, 0xFFFF) >> 16;
    // No whole row falls inside the triangle. This also keeps Q below from dividing by zero.
    if (topRow == bottomRow)
        return;
    const int32_t middleRow = add(middle->y, 0xFFFF) >> 16;

    const int64_t Ry = Q(sub(bottom->y, top->y));
    // Per-row steps of x and of every attribute along the long edge, from top to bottom.
    const int32_t dx = mul32(sub(bottom->x, top->x), Ry);
    int32_t d[6];
    for (int i = 0; i < 6; ++i)
        d[i] = mul32(sub(field(*bottom, kAttributeFields[i]), field(*top, kAttributeFields[i])), Ry);

    const int32_t D = sub(middle->y, top->y);
    // The long edge's x at the middle vertex's height.
    const int32_t xm = add(top->x, mul16(D, dx));
    // A middle vertex on the long edge gives zero width. Returning here also keeps Rx finite.
    if (middle->x == xm)
        return;

    // Distance from the top vertex down to the first sampled row.
    const int32_t p = sub(int32_t(uint32_t(topRow) << 16), top->y);
    int32_t xL = add(top->x, mul16(dx, p));
    int32_t qL[6];
    for (int i = 0; i < 6; ++i)
        qL[i] = add(field(*top, kAttributeFields[i]), mul16(d[i], p));

    const int64_t Rx = Q(sub(middle->x, xm));
    int32_t g[6];
    for (int i = 0; i < 6; ++i) {
        const int64_t E = widen(field(*top, kAttributeFields[i])) + ((widen(D) * widen(d[i])) >> 16);
        // Horizontal gradient: the attribute at the middle vertex minus the long-edge value at
        // that height, divided by the x distance between them. E is kept in 64 bits.
        g[i] = low32(low64product(widen(field(*middle, kAttributeFields[i])) - E, Rx) >> 32);
    }
    const bool longIsLeft = xm < middle->x;
    const int64_t minX = std::min({top->x, middle->x, bottom->x});
    const int64_t maxX = std::max({top->x, middle->x, bottom->x});
    // The vertices' column range, rounded up to whole pixels. Spans are clipped to it, so edge
    // rounding never reaches past the vertices.
    const int64_t boxFirst = (minX + 0xFFFF) & ~int64_t(0xFFFF);
    const int64_t boxEnd = (maxX + 0xFFFF) & ~int64_t(0xFFFF);

    int32_t row = topRow;
    auto span = [&](int32_t left, int32_t right) {
        // Columns with whole x in [ceil(left), ceil(right)) are drawn. With left = 1.5 and right =
        // 4.0 these are columns 2 and 3; a zero or negative count draws nothing.
        int64_t first = (int64_t(left) + 0xFFFF) & ~int64_t(0xFFFF);
        int64_t end = (int64_t(right) + 0xFFFF) & ~int64_t(0xFFFF);
        first = std::max(first, boxFirst);
        end = std::min(end, boxEnd);
        const int64_t n = (end - first) >> 16;
        int32_t q[6];
        for (int i = 0; i < 6; ++i)
            q[i] = add(qL[i], mul16(g[i], sub(int32_t(first), xL)));
        for (int64_t k = 0; k < n; ++k) {
            visit(int(first >> 16) + int(k), row, Attributes{q[0], q[1], q[2], q[3], q[4], q[5]});
            for (int i = 0; i < 6; ++i)
                q[i] = add(q[i], g[i]);
        }
    };
    auto advance = [&](int32_t& xS, int32_t s) {
        xL = add(xL, dx);
        xS = add(xS, s);
        for (int i = 0; i < 6; ++i)
            qL[i] = add(qL[i], d[i]);
        ++row;
    };

    if (middleRow != topRow) {
        // Short-edge slope from top to middle. middleRow differs from topRow here, so the y
        // difference is not zero.
        const int32_t s = mul32(sub(middle->x, top->x), Q(sub(middle->y, top->y)));
        int32_t xS = add(top->x, mul16(s, p));
        for (int32_t r = topRow; r < middleRow; ++r) {
            longIsLeft ? span(xL, xS) : span(xS, xL);
            advance(xS, s);
        }
    }
    // The lower part has no whole rows.
    if (bottomRow == middleRow)
        return;
    // The lower part's short edge starts from the middle vertex. The long edge keeps stepping on
    // from where the upper part left it.
    const int32_t s = mul32(sub(bottom->x, middle->x), Q(sub(bottom->y, middle->y)));
    const int32_t p1 = sub(int32_t(uint32_t(middleRow) << 16), middle->y);
    int32_t xS = add(middle->x, mul16(s, p1));
    for (int32_t r = middleRow; r < bottomRow; ++r) {
        longIsLeft ? span(xL, xS) : span(xS, xL);
        advance(xS, s);
    }
}

void Pixel32(int index, uint32_t& pixel, const Attributes& q, const SpanTexture& texture, const SpanColor& K)
{
    const bool T = index & 16, B = index & 8, G = index & 4, M = index & 2, F = index & 1;
    // Group 0 composes with the destination alpha through over. The other 32-bit group mixes the
    // colour and writes alpha 255.
    const bool group0 = (index >> 5) == 0;
    if (!T) {
        // Untextured: only the vertex-colour fillers draw anything.
        if (!G)
            return;
        // 16.16 values clamped, so the integer part is 0..255.
        const uint32_t A = channel(q.a), R = channel(q.r), Gc = channel(q.g), Bc = channel(q.b);
        // Above 240.0 the colour is written opaque. At or below 8.0 the pixel is left unchanged.
        if (A > 0xF00000) {
            // The integer parts are moved into their byte slots: red is already there, green moves
            // down 8 bits and blue 16.
            pixel = 0xFF000000 | (R & 0xFF0000) | ((Gc >> 8) & 0xFF00) | ((Bc >> 16) & 0xFF);
        } else if (A > 0x80000) {
            const uint32_t sa = A >> 16;
            if (group0) {
                pixel = over(pixel, (R * sa) & 0xFF000000, ((Gc >> 8) * sa) & 0xFF0000, ((Bc >> 16) * sa) & 0xFF00, sa);
            } else {
                const uint32_t s = (((((R & 0xFF0000) | (Bc >> 16)) * sa) >> 8) & 0xFF00FF) |
                                   ((((Gc & 0xFF0000) * sa) >> 16) & 0xFF00);
                pixel = (s + mixDestination(pixel, sa)) | 0xFF000000;
            }
        }
        return;
    }
    // Textured: fetch, source alpha, threshold, modulation, write.
    uint32_t c = F ? FetchTexelFiltered(texture, q.u, q.v) : FetchTexel(texture, q.u, q.v);
    // Without blending the texel counts as fully opaque.
    uint32_t sa = B ? c >> 24 : 255;
    // Texels with alpha of 8 or less leave the pixel untouched.
    if (sa <= 8)
        return;
    if (M || G) {
        uint32_t fa, fr, fg, fb;
        if (M && G) {
            // A constant channel times a 16.16 channel over 2^24 is K*value/256; K = 255 and 255.0
            // give 254.
            fa = (uint32_t(K.a) * channel(q.a)) >> 24;
            fr = (uint32_t(K.r) * channel(q.r)) >> 24;
            fg = (uint32_t(K.g) * channel(q.g)) >> 24;
            fb = (uint32_t(K.b) * channel(q.b)) >> 24;
        } else if (G) {
            fa = channel(q.a) >> 16;
            fr = channel(q.r) >> 16;
            fg = channel(q.g) >> 16;
            fb = channel(q.b) >> 16;
        } else {
            fa = uint32_t(K.a);
            fr = uint32_t(K.r);
            fg = uint32_t(K.g);
            fb = uint32_t(K.b);
        }
        sa = (sa * fa) >> 8;
        c = modulate(c, fr, fg, fb);
        // A filtered texel is premultiplied, so its colour also takes the alpha factor.
        if (F)
            c = modulate(c, fa, fa, fa);
    }
    // A plain opaque texture is copied without looking at alpha.
    if (!B && !M && !G) {
        pixel = c | 0xFF000000;
        return;
    }
    // Alpha of 240 or more counts as opaque.
    if (sa >= 240) {
        pixel = c | 0xFF000000;
        return;
    }
    // Filtered colours are premultiplied and take the premultiplied compositing path;
    // point-sampled colours are straight.
    if (group0)
        pixel = F ? overPremultiplied(pixel, c, sa) : overStraight(pixel, c, sa);
    else
        pixel = F ? mixPremultiplied(pixel, c, sa) : mixStraight(pixel, c, sa);
}

void Pixel16(int index, uint16_t& pixel, const Attributes& q, const SpanTexture& texture, const SpanColor& K)
{
    const bool T = index & 16, B = index & 8, G = index & 4, M = index & 2, F = index & 1;
    // Group 3 packs 5-5-5 and group 2 packs 5-6-5.
    const Layout16 L{(index >> 5) == 3};
    if (!T) {
        // Untextured 16-bit fillers.
        if (!G)
            return;
        const uint32_t a = channel(q.a), r = channel(q.r), g = channel(q.g), b = channel(q.b);
        const uint32_t c = (r & 0xFF0000) | ((g >> 8) & 0xFF00) | ((b >> 16) & 0xFF);
        if (a > 0xF00000) {
            pixel = uint16_t(L.pack(c));
        } else if (a > 0x80000) {
            const uint32_t A = a >> 16;
            const uint32_t rb = ((((r & 0xFF0000) | (b >> 16)) * A) >> 8) & 0xFF00FF;
            const uint32_t gr = (((g & 0xFF0000) * A) >> 16) & 0xFF00;
            const uint32_t S = L.is555 ? ((rb >> 9) & 0x7C00) | ((rb >> 3) & 0x1F) | ((gr >> 6) & 0x3E0)
                                       : ((rb >> 8) & 0xF800) | ((rb >> 3) & 0x1F) | ((gr >> 5) & 0x7E0);
            pixel = uint16_t(S + L.destination(pixel, A));
        }
        return;
    }
    // The factors of the vertex colours, the constant colour or both.
    auto factors = [&](uint32_t f[4]) {
        const int32_t qs[4] = {q.a, q.r, q.g, q.b};
        const int32_t ks[4] = {K.a, K.r, K.g, K.b};
        for (int i = 0; i < 4; ++i)
            f[i] = G && M ? (uint32_t(ks[i]) * channel(qs[i])) >> 24 : G ? channel(qs[i]) >> 16 : uint32_t(ks[i]);
    };
    if (!B && !F) {
        // Opaque textured, point-sampled.
        const uint32_t c = FetchTexel(texture, q.u, q.v);
        if (!M && !G) {
            pixel = uint16_t(L.pack(c));
            return;
        }
        uint32_t k[4];
        factors(k);
        // Only the factors supply the alpha here, because the texel is treated as opaque. A factor
        // of 255 gives 254, which is drawn opaque.
        const uint32_t A = (255 * k[0]) >> 8;
        const uint32_t m = modulate(c, k[1], k[2], k[3]);
        pixel = A >= 240 ? uint16_t(L.pack(m)) : L.blendScaled(pixel, m, A);
        return;
    }
    if (!B && F) {
        // Opaque filtered, with or without vertex colours.
        const uint32_t s = FetchTexelFiltered(texture, q.u, q.v);
        if (!M && !G) {
            pixel = uint16_t(L.pack(s));
            return;
        }
        uint32_t k[4];
        factors(k);
        const uint32_t A = (255 * k[0]) >> 8;
        // The filtered colour is already premultiplied and is scaled again by the alpha factor,
        // matching the 32-bit path.
        const uint32_t c2 = modulate(modulate(s, k[1], k[2], k[3]), k[0], k[0], k[0]);
        pixel = A >= 240 ? uint16_t(L.pack(c2)) : L.blendPremultiplied(pixel, c2, A);
        return;
    }
    if (B && !F) {
        // Blended, point-sampled.
        const uint32_t t = FetchTexel(texture, q.u, q.v);
        const uint32_t ta = t >> 24;
        // Texels with alpha of 8 or less leave the pixel untouched.
        if (ta <= 8)
            return;
        uint32_t A = ta, c = t;
        if (M || G) {
            uint32_t f[4];
            factors(f);
            A = (ta * f[0]) >> 8;
            c = modulate(t, f[1], f[2], f[3]);
        }
        pixel = A >= 240 ? uint16_t(L.pack(c)) : L.blendScaled(pixel, c, A);
        return;
    }
    // Blended, four-texel filtered.
    const uint32_t s = FetchTexelFiltered(texture, q.u, q.v);
    uint32_t a = s >> 24;
    if (a <= 8)
        return;
    uint32_t c = s;
    if (M || G) {
        uint32_t f[4];
        factors(f);
        a = (a * f[0]) >> 8;
        c = modulate(modulate(s, f[1], f[2], f[3]), f[0], f[0], f[0]);
    }
    pixel = a >= 240 ? uint16_t(L.pack(c)) : L.blendPremultiplied(pixel, c, a);
}

void Fill(int index, const SpanVertex* vertices, uint8_t* destination, int32_t pitch, const SpanTexture& texture,
          const SpanColor& color)
{
    SpanVertex v[3] = {vertices[0], vertices[1], vertices[2]};
    // With both vertex colours and modulation, the vertex colours are scaled by the constant
    // colour/256 before walking. The textured paths then multiply the interpolated values by the
    // constant colour as well.
    if ((index & 4) && (index & 2)) {
        for (SpanVertex& s : v) {
            s.a = int32_t((uint32_t(s.a) * uint32_t(color.a)) >> 8);
            s.r = int32_t((uint32_t(s.r) * uint32_t(color.r)) >> 8);
            s.g = int32_t((uint32_t(s.g) * uint32_t(color.g)) >> 8);
            s.b = int32_t((uint32_t(s.b) * uint32_t(color.b)) >> 8);
        }
    }
    // Groups 0 and 1 use 4 bytes per pixel; groups 2 and 3 use 2.
    const bool wide = (index >> 5) < 2;
    // The byte pitch becomes a pixel count per row.
    const int64_t rowPixels = wide ? (pitch >> 2) : (pitch >> 1);
    Walk(v, [&](int x, int y, const Attributes& q) {
        if (wide) {
            auto* p = reinterpret_cast<uint32_t*>(destination) + int64_t(y) * rowPixels + x;
            Pixel32(index, *p, q, texture, color);
        } else {
            auto* p = reinterpret_cast<uint16_t*>(destination) + int64_t(y) * rowPixels + x;
            Pixel16(index, *p, q, texture, color);
        }
    });
}

void DrawStrip(const Jorl::TriVertex* vertices, int count, const uint32_t* texels, int width, int height,
               bool textureHasAlpha, uint32_t color, uint8_t* destination, int32_t pitch, int32_t format,
               bool filter, bool vertexColours)
{
    const bool textured = texels != nullptr;
    // Filtering always takes the blended path, even for textures without alpha.
    const bool blended = textured && (textureHasAlpha || filter);
    // Only opaque white counts as no modulation.
    const bool modulated = color != 0xFFFFFFFF;
    // Format codes 0x888, 0x565 and 0x555 pick groups 1 to 3; any other value picks group 0.
    const int group = format == 0x888 ? 1 : format == 0x565 ? 2 : format == 0x555 ? 3 : 0;
    // For example, 5-6-5 filtered texturing with no vertex colours and white gives 64+16+8+1 = 89.
    const int index = group * 32 + (textured ? 16 : 0) + (blended ? 8 : 0) + (vertexColours ? 4 : 0) +
                      (modulated ? 2 : 0) + (filter ? 1 : 0);
    const SpanTexture texture{texels, width, width * height};
    const SpanColor K{int32_t(color >> 24), int32_t((color >> 16) & 255), int32_t((color >> 8) & 255),
                      int32_t(color & 255)};
    // Each run of three consecutive vertices is one triangle; fewer than three vertices draw
    // nothing.
    for (int i = 0; i + 3 <= count; ++i) {
        // Odd triangles swap their last two vertices, so i = 1 uses vertices 1, 3, 2.
        const Jorl::TriVertex* t[3] = {&vertices[i], &vertices[i + ((i & 1) ? 2 : 1)],
                                       &vertices[i + ((i & 1) ? 1 : 2)]};
        SpanVertex s[3];
        for (int k = 0; k < 3; ++k) {
            // Converting to int32_t truncates toward zero.
            s[k].x = int32_t(double(t[k]->x) * 65536.0);
            s[k].y = int32_t(double(t[k]->y) * 65536.0);
            if (textured) {
                // Normalised texture coordinates are scaled to texels in 16.16.
                s[k].u = int32_t(double(width) * double(t[k]->u) * 65536.0);
                s[k].v = int32_t(double(height) * double(t[k]->v) * 65536.0);
            }
            if (vertexColours) {
                s[k].a = int32_t(t[k]->color >> 24) << 16;
                s[k].r = int32_t((t[k]->color >> 16) & 255) << 16;
                s[k].g = int32_t((t[k]->color >> 8) & 255) << 16;
                s[k].b = int32_t(t[k]->color & 255) << 16;
            }
        }
        Fill(index, s, destination, pitch, texture, K);
    }
}

} // namespace RasterReference
