#pragma once
// The scan conversion that every span filler shares. It orders the three
// vertices by y, follows the long edge (top to bottom) and the two short
// edges down the pixel rows and hands each covered pixel, left to right, to
// the filler's pixel stage with the interpolated attributes.
//
// Pixel centres lie on whole coordinates: a pixel exactly on the top or left
// edge is drawn, one on the bottom or right edge is not, so two triangles
// sharing an edge cover each pixel along it once.
//
// A pixel stage is a class with
//   using Pixel                         uint32_t or uint16_t
//   kFirstAttribute, kAttributeCount    the SpanVertex fields it carries,
//                                       a run of the fields a, r, g, b, u, v
//   kScalesVertexColours                the colour channels are multiplied by
//                                       the constant colour before the walk
//   Stage(const SpanTexture*, const SpanColor*)
//   void operator()(Pixel*, const int32_t* attributes) const
// and may have
//   int64_t Rows(Pixel*, int64_t n, const int32_t* attributes, const int32_t* steps) const
//                                       draws up to n pixels of a row at once
//                                       and says how many (0: none)
#include "engine/raster/SpanTypes.h"

#include <algorithm>
#include <cstddef>

namespace Jorl {

// Field numbers of SpanVertex when read as eight 32-bit values.
inline constexpr int kSpanFieldA = 2;
inline constexpr int kSpanFieldU = 6;

namespace SpanFixed {

// 32-bit additions wrap, as the walk's arithmetic is defined modulo 2^32.
constexpr int32_t Add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
constexpr int32_t Sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
// 2^48 / d: for a distance of k pixels, 2^32 / k.
constexpr int64_t Inverse(int32_t d) { return (int64_t(1) << 48) / int64_t(d); }
// The low 64 bits of a times r, shifted right arithmetically by 32.
constexpr int32_t Mul32(int64_t a, int64_t r)
{
    return int32_t(uint32_t(uint64_t(int64_t(uint64_t(a) * uint64_t(r)) >> 32)));
}
constexpr int32_t Mul16(int32_t a, int32_t b) { return int32_t(uint32_t(uint64_t((int64_t(a) * int64_t(b)) >> 16))); }
// The ceiling of a 16.16 value as a whole pixel.
constexpr int32_t CeilPixel(int32_t v) { return Add(v, 0xFFFF) >> 16; }
constexpr int64_t CeilFixed(int64_t v) { return (v + 0xFFFF) & ~int64_t(0xFFFF); }

inline int32_t Field(const SpanVertex& v, int i) { return (&v.x)[i]; }
inline int32_t& Field(SpanVertex& v, int i) { return (&v.x)[i]; }

} // namespace SpanFixed

template <class Stage>
void SpanWalk(const SpanVertex* records, uint8_t* destination, int32_t pitch, const SpanTexture* texture,
              const SpanColor* color)
{
    using namespace SpanFixed;
    using Pixel = typename Stage::Pixel;
    constexpr int kFirst = Stage::kFirstAttribute;
    constexpr int kCount = Stage::kAttributeCount;
    static_assert(kCount >= 0 && kFirst + kCount <= 8);

    const SpanVertex* top = &records[0];
    const SpanVertex* middle = &records[1];
    const SpanVertex* bottom = &records[2];
    SpanVertex scaled[3];
    if constexpr (Stage::kScalesVertexColours) {
        // On a copy: the caller hands the same records to the next triangle
        // of a fan, which must start from the unscaled colours again.
        const uint32_t k[4] = {uint32_t(color->a), uint32_t(color->r), uint32_t(color->g), uint32_t(color->b)};
        for (int i = 0; i < 3; ++i) {
            scaled[i] = records[i];
            for (int c = 0; c < 4; ++c)
                Field(scaled[i], kSpanFieldA + c) = int32_t((uint32_t(Field(records[i], kSpanFieldA + c)) * k[c]) >> 8);
        }
        top = &scaled[0];
        middle = &scaled[1];
        bottom = &scaled[2];
    }
    // Swaps only on a strictly greater y, so equal rows keep their order.
    if (top->y > middle->y)
        std::swap(top, middle);
    if (middle->y > bottom->y)
        std::swap(middle, bottom);
    if (top->y > middle->y)
        std::swap(top, middle);

    const int32_t firstRow = CeilPixel(top->y);
    const int32_t endRow = CeilPixel(bottom->y);
    if (firstRow == endRow)
        return;
    const int32_t midRow = CeilPixel(middle->y);

    // The long edge's change per row, for x and each attribute.
    const int64_t longInverse = Inverse(Sub(bottom->y, top->y));
    const int32_t dxLong = Mul32(Sub(bottom->x, top->x), longInverse);
    int32_t dqLong[kCount > 0 ? kCount : 1];
    for (int i = 0; i < kCount; ++i)
        dqLong[i] = Mul32(Sub(Field(*bottom, kFirst + i), Field(*top, kFirst + i)), longInverse);

    // Where the long edge passes the middle vertex's height; no width there
    // means the three vertices lie on one line.
    const int32_t toMiddle = Sub(middle->y, top->y);
    const int32_t xMid = Add(top->x, Mul16(toMiddle, dxLong));
    if (xMid == middle->x)
        return;

    const int32_t preStep = Sub(int32_t(uint32_t(firstRow) << 16), top->y);
    int32_t xLong = Add(top->x, Mul16(dxLong, preStep));
    int32_t qLong[kCount > 0 ? kCount : 1];
    int32_t dqPixel[kCount > 0 ? kCount : 1];
    const int64_t widthInverse = Inverse(Sub(middle->x, xMid));
    for (int i = 0; i < kCount; ++i) {
        const int32_t topQ = Field(*top, kFirst + i);
        qLong[i] = Add(topQ, Mul16(dqLong[i], preStep));
        const int64_t longAtMiddle = int64_t(topQ) + ((int64_t(toMiddle) * int64_t(dqLong[i])) >> 16);
        dqPixel[i] = Mul32(int64_t(uint64_t(int64_t(Field(*middle, kFirst + i))) - uint64_t(longAtMiddle)),
                           widthInverse);
    }

    // Rows are pitch bytes apart, a negative pitch going upwards; the low
    // bits that do not make a whole pixel are dropped.
    constexpr int kPixelShift = sizeof(Pixel) == 4 ? 2 : 1;
    const ptrdiff_t rowBytes = ptrdiff_t(pitch >> kPixelShift) * ptrdiff_t(sizeof(Pixel));
    uint8_t* row = destination + ptrdiff_t(firstRow) * rowBytes;
    const bool longIsLeft = xMid < middle->x;

    // Spans never leave the vertices' x range: for slivers the edge steps
    // can overflow, and this keeps their pixels inside the triangle's box.
    const int64_t boxLeft = CeilFixed(std::min({top->x, middle->x, bottom->x}));
    const int64_t boxRight = CeilFixed(std::max({top->x, middle->x, bottom->x}));

    const Stage stage(texture, color);
    auto drawRows = [&](int64_t rows, int32_t xShort, int32_t dxShort) {
        for (; rows > 0; --rows) {
            const int32_t left = longIsLeft ? xLong : xShort;
            const int32_t right = longIsLeft ? xShort : xLong;
            const int64_t first = std::max(CeilFixed(left), boxLeft);
            const int64_t end = std::min(CeilFixed(right), boxRight);
            const int64_t n = (end - first) >> 16;
            if (n > 0) {
                int32_t q[kCount > 0 ? kCount : 1];
                const int32_t distance = Sub(int32_t(first), xLong);
                for (int i = 0; i < kCount; ++i)
                    q[i] = Add(qLong[i], Mul16(dqPixel[i], distance));
                Pixel* pixel = reinterpret_cast<Pixel*>(row) + (first >> 16);
                // A stage may draw the row's first pixels at once.
                int64_t done = 0;
                if constexpr (requires { stage.Rows(pixel, n, q, dqPixel); }) {
                    done = stage.Rows(pixel, n, q, dqPixel);
                    for (int i = 0; i < kCount; ++i)
                        q[i] = int32_t(uint32_t(q[i]) + uint32_t(dqPixel[i]) * uint32_t(done));
                    pixel += done;
                }
                for (int64_t k = done; k < n; ++k, ++pixel) {
                    stage(pixel, q);
                    for (int i = 0; i < kCount; ++i)
                        q[i] = Add(q[i], dqPixel[i]);
                }
            }
            xLong = Add(xLong, dxLong);
            xShort = Add(xShort, dxShort);
            for (int i = 0; i < kCount; ++i)
                qLong[i] = Add(qLong[i], dqLong[i]);
            row += rowBytes;
        }
    };

    if (midRow != firstRow) {
        const int32_t dxShort = Mul32(Sub(middle->x, top->x), Inverse(Sub(middle->y, top->y)));
        drawRows(int64_t(midRow) - firstRow, Add(top->x, Mul16(dxShort, preStep)), dxShort);
    }
    if (endRow == midRow)
        return;
    const int32_t dxShort = Mul32(Sub(bottom->x, middle->x), Inverse(Sub(bottom->y, middle->y)));
    const int32_t preStepLower = Sub(int32_t(uint32_t(midRow) << 16), middle->y);
    drawRows(int64_t(endRow) - midRow, Add(middle->x, Mul16(dxShort, preStepLower)), dxShort);
}

} // namespace Jorl
