#pragma once
// Where pixman must sample to draw what one of our drawing calls draws: the
// destination rectangle of the pixels ours can change and the transform and
// filter that put each of them on the same point of the picture.
//
// - A picture at a whole-pixel position without a transform is composited
//   at its offset (pixman's plain fast paths).
// - The rotated and fractional-position blits mix the four texels around
//   the point under each pixel's top-left corner: bilinear. Only the pixels
//   ours draws are composited: at a turn of 0 its row cut leaves out the
//   part's last column and row (and a column sampled exactly on the first).
// - The matrix blits sample at pixel centres through the rasteriser, which
//   draws up to its clip's edges: nearest, or bilinear when filtered.
// - Quick stretches take the texel under each pixel's left and top edge:
//   nearest. Smooth stretches average the area under a pixel along a
//   shrinking axis (box over box) and interpolate along a growing one, its
//   first and last pixels on the first and last texels.
#include <pixman.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/draw/PixelViews.h"
#include "engine/draw/Rotated.h"
#include "engine/image/Image.h"
#include "engine/util/Matrix3x3.h"

namespace Bench {

// One drawing call on an image, as the image's drawing operation got it.
struct DrawCall {
    enum class Kind { Blit, Mirrored, Rotated, Stretched, StretchedMirrored, Matrix, Fill };
    Kind kind = Kind::Blit;
    Jorl::Image* source = nullptr;
    Jorl::Rect sourceRect, destRect, clip;
    float x = 0, y = 0, centreX = 0, centreY = 0;
    double angle = 0;
    Jorl::Matrix3x3 matrix;
    Jorl::Color color;
    int mode = 0;
    bool quick = false, smooth = false;
};

// Where and how pixman draws a call's picture.
struct Placement {
    int x = 0, y = 0, w = 0, h = 0; // the destination pixels
    int sx = 0, sy = 0;             // untransformed: the picture's pixel under (x, y)
    bool transformed = false;
    pixman_transform_t transform{}; // destination pixel centres to picture coordinates
    pixman_filter_t filter = PIXMAN_FILTER_NEAREST;
    std::vector<pixman_fixed_t> kernel;

    // False when the call draws nothing.
    static bool Of(const DrawCall& c, int destWidth, int destHeight, Placement& op)
    {
        using Kind = DrawCall::Kind;
        switch (c.kind) {
        case Kind::Blit:
        case Kind::Fill: {
            const Jorl::Rect r = c.kind == Kind::Fill ? c.destRect
                                                      : Jorl::Rect(int(c.x), int(c.y), c.sourceRect.mWidth,
                                                                   c.sourceRect.mHeight);
            op.x = r.mX, op.y = r.mY, op.w = r.mWidth, op.h = r.mHeight;
            op.sx = c.sourceRect.mX, op.sy = c.sourceRect.mY;
            break;
        }
        case Kind::Mirrored:
            // Destination column x + i shows source column right - i.
            op.x = int(c.x), op.y = int(c.y), op.w = c.sourceRect.mWidth, op.h = c.sourceRect.mHeight;
            SetAffine(op, -1, 0, 0, 1, c.sourceRect.mX + c.sourceRect.mWidth - 1 + c.x + 0.5,
                      c.sourceRect.mY - c.y + 0.5, PIXMAN_FILTER_NEAREST, true);
            break;
        case Kind::Rotated:
            PlaceRotated(op, c, destWidth, destHeight);
            break;
        case Kind::Stretched:
        case Kind::StretchedMirrored:
            if (!PlaceStretched(op, c, destWidth, destHeight))
                return false;
            break;
        case Kind::Matrix:
            PlaceMatrix(op, c, destWidth, destHeight);
            break;
        }
        return op.w > 0 && op.h > 0;
    }

private:
    // dest (X, Y) samples source (a X + b Y + e, c X + d Y + f) in ours'
    // convention: bilinear between the texels around that point with texel
    // centres on whole numbers less a half, nearest the texel it falls in.
    // pixman maps a pixel's centre and samples around the point less a half
    // (bilinear) or in the texel below it (nearest, minus its epsilon).
    static void SetAffine(Placement& op, double a, double b, double c, double d, double e, double f, pixman_filter_t filter,
                   bool nearest)
    {
        // p(X + 1/2) = S(X) + 1/2 for bilinear; S(X) + epsilon for nearest.
        const double shift = nearest ? 0.0 : 0.5;
        const double tx = e + shift - (a + b) * 0.5 + (nearest ? 1.0 / 65536 : 0);
        const double ty = f + shift - (c + d) * 0.5 + (nearest ? 1.0 / 65536 : 0);
        op.transform = {{{pixman_double_to_fixed(a), pixman_double_to_fixed(b), pixman_double_to_fixed(tx)},
                         {pixman_double_to_fixed(c), pixman_double_to_fixed(d), pixman_double_to_fixed(ty)},
                         {0, 0, pixman_fixed_1}}};
        op.transformed = true;
        op.filter = filter;
    }

    // The rotated and fractional-position blit: each pixel's top-left corner
    // turned back into the part, the four texels around it mixed.
    static void PlaceRotated(Placement& op, const DrawCall& c, int destWidth, int destHeight)
    {
        Jorl::DoubleRect area;
        const Jorl::Draw::RotatedPlace place{c.sourceRect, c.x, c.y, c.angle, c.centreX, c.centreY};
        const Jorl::Rect clip = c.clip.Intersection(Jorl::Rect(0, 0, destWidth, destHeight));
        if (!Jorl::Draw::RotatedArea(place, clip, area))
            return;
        const double cs = std::cos(c.angle), sn = std::sin(c.angle);
        const double px = double(c.x) + c.centreX, py = double(c.y) + c.centreY;
        // S(X, Y) = R (X - px, Y - py) + centre + part origin.
        const double e = -cs * px + sn * py + c.centreX + c.sourceRect.mX;
        const double f = -sn * px - cs * py + c.centreY + c.sourceRect.mY;
        const int left = Jorl::Draw::Trunc(area.mX), top = Jorl::Draw::Trunc(area.mY);
        int right = left + Jorl::Draw::Trunc(area.mWidth - 1.0), bottom = top + int(std::ceil(area.mHeight)) - 1;
        int l = left, t = top;
        if (c.angle == 0) {
            // Only the pixels ours draws: those its row cut keeps (the
            // cut's own rule, which also drops a column sampled exactly on
            // the part's first texel).
            const double cx = c.centreX, cy = c.centreY;
            const int64_t sx = Jorl::Draw::Trunc((double(float(double(left) - cx - double(c.x))) + cx) * 65536.0);
            int64_t first = 0, last = right - left;
            const int64_t w = c.sourceRect.mWidth, step = 65536;
            if ((sx >> 16) >= w - 1)
                return;
            first = std::max(first, (0x10000 - sx) / step);
            last = std::min(last, (w * 65536 - 0x17FFF - sx) / step);
            int rowFirst = INT32_MAX, rowLast = INT32_MIN;
            for (int y = top; y <= bottom; ++y) {
                const int64_t sy = Jorl::Draw::Trunc((double(float(double(y) - cy - double(c.y))) + cy) * 65536.0);
                if (sy >= 0 && sy < int64_t(c.sourceRect.mHeight - 1) * 65536)
                    rowFirst = std::min(rowFirst, y), rowLast = std::max(rowLast, y);
            }
            l = left + int(first), right = left + int(last), t = rowFirst, bottom = rowLast;
        }
        op.x = l, op.y = t, op.w = right - l + 1, op.h = bottom - t + 1;
        SetAffine(op, cs, -sn, sn, cs, e, f, PIXMAN_FILTER_BILINEAR, false);
    }

    // The matrix blit through the rasteriser: the part centred on the
    // origin through the matrix, moved to (x, y) less half a pixel; a pixel
    // centre samples the texel under it (or the four around it, filtered).
    static void PlaceMatrix(Placement& op, const DrawCall& c, int destWidth, int destHeight)
    {
        const auto& m = c.matrix.m;
        const double hw = c.sourceRect.mWidth / 2.0, hh = c.sourceRect.mHeight / 2.0;
        const double ox = double(m[0][2]) + c.x - 0.5, oy = double(m[1][2]) + c.y - 0.5;
        // D = M (s - origin - half) + o, so s = M^-1 (D - o) + origin + half.
        const double a = m[0][0], b = m[0][1], cc = m[1][0], d = m[1][1];
        const double det = a * d - b * cc;
        if (det == 0)
            return;
        const double ia = d / det, ib = -b / det, ic = -cc / det, id = a / det;
        const double e = -(ia * ox + ib * oy) + c.sourceRect.mX + hw;
        const double f = -(ic * ox + id * oy) + c.sourceRect.mY + hh;
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (int k = 0; k < 4; ++k) {
            const double u = (k & 1 ? hw : -hw), v = (k & 2 ? hh : -hh);
            const double X = a * u + b * v + ox, Y = cc * u + d * v + oy;
            x0 = std::min(x0, X), x1 = std::max(x1, X), y0 = std::min(y0, Y), y1 = std::max(y1, Y);
        }
        const Jorl::Rect clip = c.clip.Intersection(Jorl::Rect(0, 0, destWidth, destHeight));
        // The rasteriser draws the pixel centres from the left edge on and
        // short of the right one, the edges cut to the clip's.
        const int l = std::max(clip.mX, int(std::ceil(x0))), t = std::max(clip.mY, int(std::ceil(y0)));
        const int r = int(std::ceil(std::min(x1, double(clip.mX + clip.mWidth)))) - 1;
        const int btm = int(std::ceil(std::min(y1, double(clip.mY + clip.mHeight)))) - 1;
        op.x = l, op.y = t, op.w = r - l + 1, op.h = btm - t + 1;
        // The filtered rasteriser samples around the point less a half, as
        // pixman's bilinear does: its centre convention needs no shift.
        if (c.smooth)
            SetAffine(op, ia, ib, ic, id, e - 0.5, f - 0.5, PIXMAN_FILTER_BILINEAR, false);
        else
            SetAffine(op, ia, ib, ic, id, e, f, PIXMAN_FILTER_NEAREST, true);
    }

    // Stretches: the part of the source the clipped destination shows.
    static bool PlaceStretched(Placement& op, const DrawCall& c, int destWidth, int destHeight)
    {
        const bool mirrored = c.kind == DrawCall::Kind::StretchedMirrored;
        bool flipX = mirrored, flipY = false;
        Jorl::Rect dest = c.destRect;
        if (dest.mWidth < 0)
            dest.mX += dest.mWidth, dest.mWidth = -dest.mWidth, flipX = !flipX;
        if (dest.mHeight < 0)
            dest.mY += dest.mHeight, dest.mHeight = -dest.mHeight, flipY = true;
        const Jorl::Rect clip = c.clip.Intersection(Jorl::Rect(0, 0, destWidth, destHeight));
        const Jorl::Rect r = dest.Intersection(clip);
        if (r.mWidth <= 0 || r.mHeight <= 0 || dest.mWidth <= 0 || dest.mHeight <= 0)
            return false;
        op.x = r.mX, op.y = r.mY, op.w = r.mWidth, op.h = r.mHeight;
        const double sw = c.sourceRect.mWidth, sh = c.sourceRect.mHeight;
        // Along each axis, X -> scale X + offset: the texel under a pixel's
        // left edge (quick), the middle of the area a pixel averages
        // (shrinking) or the point it interpolates at plus a half (growing,
        // the first and last pixels on the first and last texels), for the
        // pixel's centre.
        auto axis = [&](bool shrink, double size, int cells, double start, bool flip, int first, double& scale,
                        double& offset) {
            if (c.quick) {
                scale = size / cells;
                offset = flip ? start + scale * (cells - 1 + first) : start - scale * first;
                scale = flip ? -scale : scale;
                return;
            }
            double t;
            if (shrink)
                scale = size / cells, t = start;
            else
                scale = cells == 1 ? size / cells : (size - 1.0) / (cells - 1), t = start + 0.5 - 0.5 * scale;
            offset = flip ? t + scale * (first + cells) : t - scale * first;
            scale = flip ? -scale : scale;
        };
        const bool shrinkX = double(dest.mWidth) <= sw, shrinkY = double(dest.mHeight) <= sh;
        double ax, ex, ay, ey;
        axis(shrinkX, sw, dest.mWidth, c.sourceRect.mX, flipX, dest.mX, ax, ex);
        axis(shrinkY, sh, dest.mHeight, c.sourceRect.mY, flipY, dest.mY, ay, ey);
        if (c.quick) {
            SetAffine(op, ax, 0, 0, ay, ex, ey, PIXMAN_FILTER_NEAREST, true);
            return true;
        }
        op.transform = {{{pixman_double_to_fixed(ax), 0, pixman_double_to_fixed(ex)},
                         {0, pixman_double_to_fixed(ay), pixman_double_to_fixed(ey)},
                         {0, 0, pixman_fixed_1}}};
        op.transformed = true;
        if (!shrinkX && !shrinkY) {
            op.filter = PIXMAN_FILTER_BILINEAR;
            return true;
        }
        op.filter = PIXMAN_FILTER_SEPARABLE_CONVOLUTION;
        // An axis kept at its size takes one texel a pixel: a box
        // reconstruction would leak a share of each neighbour through the
        // kernel's phases.
        const bool keepX = double(dest.mWidth) == sw, keepY = double(dest.mHeight) == sh;
        auto reconstruct = [](bool keep, bool shrink) {
            return keep ? PIXMAN_KERNEL_IMPULSE : shrink ? PIXMAN_KERNEL_BOX : PIXMAN_KERNEL_LINEAR;
        };
        auto sample = [](bool shrink) { return shrink ? PIXMAN_KERNEL_BOX : PIXMAN_KERNEL_IMPULSE; };
        int count = 0;
        pixman_fixed_t* kernel = pixman_filter_create_separable_convolution(
            &count, pixman_double_to_fixed(std::fabs(ax)), pixman_double_to_fixed(std::fabs(ay)),
            reconstruct(keepX, shrinkX), reconstruct(keepY, shrinkY), sample(shrinkX), sample(shrinkY),
            4, 4);
        op.kernel.assign(kernel, kernel + count);
        free(kernel);
        return true;
    }

};

} // namespace Bench
