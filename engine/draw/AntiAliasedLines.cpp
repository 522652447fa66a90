// Anti-aliased lines: stepped along the major axis in 16.16 fixed point; at
// every step the main pixel gets a coverage weight and its neighbour across
// the line the complementary weight.
#include <cmath>
#include <cstdlib>
#include <utility>

#include "engine/draw/Lines.h"

namespace Jorl::Draw {

namespace {

uint32_t Weight(uint32_t h)
{
    return 255 - ((h >> 8) & 0xFF);
}

// Walks the line and calls plot(x, y, weight). The neighbour guards use the
// row stride for columns and the height for rows; a plot outside the view
// is dropped by the caller's plot.
template <typename Plot>
void StepAntiAliased(double x1, double y1, double x2, double y2, int stride, int height, Plot&& plot)
{
    int tx1 = Trunc(x1), ty1 = Trunc(y1), tx2 = Trunc(x2), ty2 = Trunc(y2);
    if (ty1 > ty2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
        std::swap(tx1, tx2);
        std::swap(ty1, ty2);
    }
    int dxi = tx2 - tx1;
    const int dyi = ty2 - ty1;
    double dxd = x2 - x1;
    const double dyd = y2 - y1;
    int columnStep = 1;
    if (dxi < 0) {
        dxi = -dxi;
        dxd = -dxd;
        columnStep = -1;
    }
    int x = tx1, y = ty1;
    uint32_t h = uint32_t(int64_t(std::fabs(x1 - tx1) * std::fabs(y1 - ty1) * 65536.0));
    plot(x, y, Weight(h));
    if (dxi < dyi) {
        const uint32_t step = uint32_t(Trunc(dxd / dyd * 65536.0));
        for (int i = 0; i + 1 < dyi; ++i) {
            h += step;
            if (h > 0xFFFF) {
                h &= 0xFFFF;
                x += columnStep;
            }
            ++y;
            const uint32_t w = Weight(h);
            plot(x, y, w);
            if (x < stride - 1 && (columnStep > 0 || x > 0))
                plot(x + columnStep, y, 255 - w);
        }
    } else if (dxi >= 2) {
        const uint32_t step = uint32_t(Trunc(dyd / dxd * 65536.0));
        for (int i = 0; i + 1 < dxi; ++i) {
            h += step;
            if (h > 0xFFFF) {
                h &= 0xFFFF;
                ++y;
            }
            x += columnStep;
            const uint32_t w = Weight(h);
            plot(x, y, w);
            if (y < height - 1)
                plot(x, y + 1, 255 - w);
        }
    }
    plot(tx2, ty2, Weight(h));
}

// The weight of a translucent colour; 255 stays for an opaque one.
uint32_t Translucent(uint32_t w, uint32_t alpha)
{
    return alpha == 255 ? w : (w * (alpha + 1)) >> 8;
}

// 16-bit blend on the spread word: all three channels in one multiply each
// for source and destination, with 5-bit weights.
template <uint32_t Spread>
uint16_t SpreadBlend(uint32_t p, uint32_t d, uint32_t w, uint32_t alpha)
{
    uint32_t ws, wd;
    if (alpha == 255) {
        ws = w >> 3;
        wd = (256 - w) >> 3;
    } else {
        const uint32_t v = w * (alpha + 1);
        ws = v >> 11;
        wd = (256 - (v >> 8)) >> 3;
    }
    const uint32_t sp = ((p << 16) | p) & Spread, dp = ((d << 16) | d) & Spread;
    uint32_t s = ((sp * ws) >> 5) & Spread, t = ((dp * wd) >> 5) & Spread;
    s = (s >> 16) | s;
    t = (t >> 16) | t;
    return uint16_t(s + t);
}

template <typename Pixel, typename Blend>
void DrawOnSurface(const SurfaceView& view, double x1, double y1, double x2, double y2, Blend&& blend)
{
    const int stride = view.pitch / int(sizeof(Pixel));
    StepAntiAliased(x1, y1, x2, y2, stride, view.height, [&](int x, int y, uint32_t w) {
        if (x < 0 || y < 0 || x >= view.width || y >= view.height)
            return;
        Pixel& p = reinterpret_cast<Pixel*>(view.Row(y))[x];
        p = Pixel(blend(uint32_t(p), w));
    });
}

} // namespace

void SurfaceDrawLineAntiAliased(const SurfaceView& view, double x1, double y1, double x2, double y2,
                                const Color& color)
{
    if (!(std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2)))
        return;
    const Color c = Clamped(color);
    const uint32_t alpha = uint32_t(c.mAlpha);
    const uint32_t p = ScaleToMask(c.mRed, view.redMask, 0) | ScaleToMask(c.mGreen, view.greenMask, 0) |
                       ScaleToMask(c.mBlue, view.blueMask, 0);
    if (view.bitsPerPixel == 32) {
        // Fixed masks whatever the surface's: the colour sits where the surface put it.
        DrawOnSurface<uint32_t>(view, x1, y1, x2, y2, [&](uint32_t d, uint32_t w) {
            w = Translucent(w, alpha);
            return ((((p & 0xFF00FF) * w + (d & 0xFF00FF) * (256 - w)) >> 8) & 0xFF00FF) |
                   ((((p & 0xFF00) * w + (d & 0xFF00) * (256 - w)) >> 8) & 0xFF00);
        });
    } else if (view.bitsPerPixel == 16) {
        const uint32_t masks[3] = {view.redMask, view.greenMask, view.blueMask};
        auto generic = [&](uint32_t d, uint32_t w) {
            w = Translucent(w, alpha);
            uint32_t out = 0;
            for (uint32_t m : masks)
                out |= (((p & m) * w + (d & m) * (256 - w)) >> 8) & m;
            return out;
        };
        if (view.greenMask == 0x7E0)
            DrawOnSurface<uint16_t>(view, x1, y1, x2, y2,
                                    [&](uint32_t d, uint32_t w) { return SpreadBlend<0x7E0F81F>(p, d, w, alpha); });
        else if (view.greenMask == 0x3E0)
            DrawOnSurface<uint16_t>(view, x1, y1, x2, y2,
                                    [&](uint32_t d, uint32_t w) { return SpreadBlend<0x3E07C1F>(p, d, w, alpha); });
        else
            DrawOnSurface<uint16_t>(view, x1, y1, x2, y2, generic);
    }
}

void MemoryDrawLineAntiAliased(const MemoryView& view, double x1, double y1, double x2, double y2,
                               const Color& color)
{
    if (!view.pixels || !(std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2)))
        return;
    const Color c = Clamped(color);
    const uint32_t alpha = uint32_t(c.mAlpha);
    const uint32_t packed = c.ToInt();
    StepAntiAliased(x1, y1, x2, y2, view.width, view.height, [&](int x, int y, uint32_t w) {
        if (x < 0 || y < 0 || x >= view.width || y >= view.height)
            return;
        uint32_t& d = view.Row(y)[x];
        d = CompositeOver(d, packed, Translucent(w, alpha));
    });
}

} // namespace Jorl::Draw
