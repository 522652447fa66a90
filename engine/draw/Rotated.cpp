// The rotated blit: the covered area, the inverse mapping from destination
// pixels to 16.16 source positions with each row cut to the part, the
// four-texel sample, and the writers onto memory and surface pixels.
#include "engine/draw/Rotated.h"

#include <algorithm>
#include <cmath>

#include "engine/draw/BlitWalk.h"
#include "engine/draw/MemoryPixels.h"
#include "engine/draw/RotatedSample.h"
#include "engine/draw/RowKernels.h"
#include "engine/draw/Simd.h"
#include "engine/draw/SurfacePixels.h"
#include "engine/raster/PixelFormats.h"

namespace Jorl::Draw {

using namespace detail;

namespace {

using Sample = RotatedSample;
template <typename Words>
using Texels = RotatedTexels<Words>;

// One axis of a row's cut against the part: keeps both texels of every
// sample between 0 and size - 1 along it, raising first and lowering last
// (offsets along the row); false skips the row. In 64 bits, so that no
// start position makes the bounds overflow. The end bound of a falling
// position differs by axis: `fallingEnd` is 0x7FFF across and 0 down.
bool CutAxis(int64_t position, int64_t step, int64_t size, int64_t fallingEnd, int64_t& first, int64_t& last)
{
    auto raise = [&](int64_t q) { first = std::max(first, q); };
    auto lower = [&](int64_t q) { last = std::min(last, q); };
    if (step < 0) {
        if (position < 0)
            return false;
        raise((size * 65536 - 0x27FFF - position) / step);
        lower((fallingEnd - position) / step);
    } else if (step == 0) {
        if (position < 0 || position >= (size - 1) * 65536)
            return false;
    } else {
        if ((position >> 16) >= size - 1)
            return false;
        raise((0x10000 - position) / step);
        lower((size * 65536 - 0x17FFF - position) / step);
    }
    return true;
}

// The whole pixels the turned part covers, before any clip: its first
// column and row those the corner nearest them touches; false when it
// covers none (a position or angle that is not a number).
bool CoveredPixels(const RotatedPlace& place, double& left, double& top, double& right, double& bottom)
{
    const float angle = float(place.angle);
    const float c = float(std::cos(double(angle))), s = float(std::sin(double(angle)));
    const float w = float(place.part.mWidth), h = float(place.part.mHeight);
    const float corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    float minX = 10000000.0f, minY = 10000000.0f, maxX = -10000000.0f, maxY = -10000000.0f;
    for (const auto& corner : corners) {
        const float dx = corner[0] - place.centreX, dy = corner[1] - place.centreY;
        const float X = float(double(dx) * c + place.centreX + double(dy) * s + place.x);
        const float Y = float(double(dy) * c + place.centreY - double(dx) * s + place.y);
        minX = X < minX ? X : minX;
        maxX = X > maxX ? X : maxX;
        minY = Y < minY ? Y : minY;
        maxY = Y > maxY ? Y : maxY;
    }
    // Not a number compares false.
    if (!(maxX > minX && maxY > minY && std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX) &&
          std::isfinite(maxY)))
        return false;
    left = std::floor(double(minX));
    top = std::floor(double(minY));
    right = left + std::trunc(double(maxX) - double(minX) - 1.0);
    bottom = top + std::ceil(double(maxY) - double(minY)) - 1.0;
    return true;
}

// The inverse mapping over the area: for each row with something to draw,
// row(y, x, n, sx, sy, a, b) with the first destination pixel (x, y), the
// count, its source position and the steps per pixel. Rows and columns
// outside the view are left out as the part's edges are.
template <typename Row>
void WalkRotated(const RotatedPlace& p, const DoubleRect& m, int viewWidth, int viewHeight, Row&& row)
{
    const double c = std::cos(p.angle), s = std::sin(p.angle);
    if (!std::isfinite(c) || !std::isfinite(s))
        return;
    const int32_t a = int32_t(c * 65536.0), b = int32_t(s * 65536.0);
    const int left = Trunc(m.mX), top = Trunc(m.mY), lastOffset = Trunc(m.mWidth - 1.0);
    // Each row steps from the part's own first column, wherever the area
    // starts: a pixel samples the same place however the blit is clipped.
    double coveredLeft = 0, coveredTop = 0, coveredRight = 0, coveredBottom = 0;
    if (!CoveredPixels(p, coveredLeft, coveredTop, coveredRight, coveredBottom))
        return;
    const int origin = Trunc(coveredLeft);
    if (left == INT32_MIN || top == INT32_MIN || lastOffset == INT32_MIN || origin == INT32_MIN)
        return;
    const double cx = p.centreX, cy = p.centreY;
    const float ox = float(double(origin) - cx - double(p.x));
    for (int i = 0; double(i) < m.mHeight; ++i) {
        const int64_t y = int64_t(top) + i;
        if (y < 0)
            continue;
        if (y >= viewHeight)
            break;
        const float oy = float(double(y) - cy - double(p.y));
        const int sx = Trunc((double(ox) * c - double(oy) * s + cx) * 65536.0);
        const int sy = Trunc((double(oy) * c + double(ox) * s + cy) * 65536.0);
        if (sx == INT32_MIN || sy == INT32_MIN)
            continue; // no position to step from
        int64_t first = std::max<int64_t>(0, int64_t(left)) - origin;
        int64_t last = std::min<int64_t>(int64_t(left) + lastOffset, int64_t(viewWidth) - 1) - origin;
        if (!CutAxis(sx, a, p.part.mWidth, 0x7FFF, first, last) || !CutAxis(sy, b, p.part.mHeight, 0, first, last) ||
            first > last)
            continue;
        row(int(y), int(origin + first), int(last - first + 1), int32_t(sx + first * a), int32_t(sy + first * b), a,
            b);
    }
}

// Every row of the area through write(destination, sample); with
// `skipEmpty` a pixel of no coverage stays as it was. `fast(row, n, ux, uy,
// a, b)` may draw a row's first pixels itself and give back how many.
template <typename Pixel, bool Scaled, bool SkipEmpty, typename Words, typename Write, typename Fast>
void DrawRows(uint8_t* pixels, ptrdiff_t pitch, int width, int height, const Texels<Words>& texels,
              const RotatedPlace& place, const DoubleRect& area, uint32_t ca, const Write& write, const Fast& fast)
{
    WalkRotated(place, area, width, height, [&](int y, int x, int n, int32_t sx, int32_t sy, int32_t a, int32_t b) {
        Pixel* d = reinterpret_cast<Pixel*>(pixels + ptrdiff_t(y) * pitch) + x;
        // Stepped unsigned: the step after the last pixel may leave the int range.
        uint32_t ux = uint32_t(sx), uy = uint32_t(sy);
        const int done = int(fast(d, size_t(n), ux, uy, a, b));
        ux += uint32_t(done) * uint32_t(a), uy += uint32_t(done) * uint32_t(b);
        for (int k = done; k < n; ++k, ux += uint32_t(a), uy += uint32_t(b)) {
            const Sample t = SampleAt<Scaled>(texels, int32_t(ux), int32_t(uy), ca);
            if (SkipEmpty && t.s == 0)
                continue;
            d[k] = Pixel(write(uint32_t(d[k]), t));
        }
    });
}

// No row drawn ahead of the plain loop.
struct NoFastRows {
    template <typename Pixel>
    size_t operator()(Pixel*, size_t, uint32_t, uint32_t, int32_t, int32_t) const
    {
        return 0;
    }
};

// The part must lie inside the source, or a sample could read outside it,
// and be small enough that every position inside it is a 16.16 int.
bool PartInside(const BlitSource& s, const Rect& r)
{
    return (s.pixels || (s.palette && s.indices)) && r.mX >= 0 && r.mY >= 0 && r.mWidth > 0 && r.mHeight > 0 &&
           r.mWidth < 32768 && r.mHeight < 32768 && int64_t(r.mX) + r.mWidth <= s.width &&
           int64_t(r.mY) + r.mHeight <= s.height;
}

template <typename Fn>
void WithTexels(const BlitSource& source, const Rect& part, Fn&& fn)
{
    const size_t stride = size_t(source.width);
    const size_t origin = size_t(part.mY) * stride + size_t(part.mX);
    WithColourWords(source, [&](auto words) { fn(Texels<decltype(words)>{words, origin, stride}); });
}

// A channel of the surface: its mask, width and the place of its lowest bit.
struct Channel {
    uint32_t mask, bits, shift;
    explicit Channel(uint32_t m) : mask(m), bits(MaskBits(m)), shift(MaskShift(m)) {}
    // The weighted sum of a channel (at most 255 x 254) at the channel's width and place.
    uint32_t Place(uint32_t sum, uint32_t down) const { return (sum >> down) << shift; }
};

template <typename Format>
struct Channels {
    Channel r, g, b;
    explicit Channels(Format f) : r(f.R()), g(f.G()), b(f.B()) {}
    // Masks of 1 to 8 contiguous bits: every shift of the writers is in range.
    bool Usable() const
    {
        auto fits = [](const Channel& c) { return c.bits >= 1 && c.bits <= 8 && (c.mask >> c.shift) == (1u << c.bits) - 1; };
        return fits(r) && fits(g) && fits(b);
    }
};

// The vector rows of a rule for DrawRows, where they can run (the fastest
// loops asked for, AVX2 there, straight texels and whatever the caller
// adds); elsewhere rows that draw nothing, left to the plain loops.
template <class Texels>
auto VectorRows(bool fits, Loops loops, const BlitSource& source, const Texels& texels, RotatedRule rule,
                uint32_t ca, uint32_t r, uint32_t g, uint32_t b)
{
    const bool on = fits && loops == Loops::Fastest && SimdLevel() >= 2 && !source.indices;
    const uint32_t* part = on ? source.pixels + texels.origin : nullptr;
    const size_t stride = texels.stride;
    return [=](uint32_t* d, size_t n, uint32_t ux, uint32_t uy, int32_t a, int32_t bStep) -> size_t {
        return on ? RotatedRowAvx2(rule, part, stride, d, n, ux, uy, a, bStep, ca, r, g, b) : 0;
    };
}

} // namespace

bool RotatedArea(const RotatedPlace& place, const Rect& clip, DoubleRect& area)
{
    // Cut to the clip, which takes pixels away but never moves the part's
    // last column or row: the part drawn in pieces is the part drawn whole.
    double left = 0, top = 0, right = 0, bottom = 0;
    if (!CoveredPixels(place, left, top, right, bottom))
        return false;
    const double x0 = std::max(left, double(clip.mX)), y0 = std::max(top, double(clip.mY));
    const double x1 = std::min(right, double(clip.mX) + clip.mWidth - 1.0);
    const double y1 = std::min(bottom, double(clip.mY) + clip.mHeight - 1.0);
    if (!(x1 >= x0 && y1 >= y0))
        return false;
    area = DoubleRect(x0, y0, x1 - x0 + 1.0, y1 - y0 + 1.0);
    return true;
}

void MemoryBlitRotated(const MemoryView& view, const uint8_t* clamp, const BlitSource& source,
                       const RotatedPlace& place, const DoubleRect& area, const Color& color, bool additive,
                       Loops loops)
{
    if (!view.pixels || !clamp || !PartInside(source, place.part))
        return;
    const Color c = Clamped(color);
    const bool white = c == WhiteColor;
    const uint32_t ca = uint32_t(c.mAlpha);
    uint8_t* pixels = reinterpret_cast<uint8_t*>(view.pixels);
    const ptrdiff_t pitch = ptrdiff_t(view.width) * 4;
    const uint32_t tr = uint32_t(c.mRed) + 1, tg = uint32_t(c.mGreen) + 1, tb = uint32_t(c.mBlue) + 1;
    const uint32_t kr = ca * uint32_t(c.mRed) / 255, kg = ca * uint32_t(c.mGreen) / 255,
                   kb = ca * uint32_t(c.mBlue) / 255;
    // The vector rows' sums saturate at 255.
    const bool vectorsFit = !additive || IsPlainByteClamp(clamp);
    WithTexels(source, place.part, [&](const auto& texels) {
        auto draw = [&](auto scaled, RotatedRule rule, const auto& write) {
            const bool tintedSum = rule == RotatedRule::TintedAdd;
            DrawRows<uint32_t, decltype(scaled)::value, true>(
                pixels, pitch, view.width, view.height, texels, place, area, ca, write,
                VectorRows(vectorsFit, loops, source, texels, rule, ca, tintedSum ? kr : tr, tintedSum ? kg : tg,
                           tintedSum ? kb : tb));
        };
        if (!additive && white) {
            draw(std::false_type{}, RotatedRule::Over,
                 [](uint32_t D, const Sample& t) { return OverMemory(D, t.Packed(), t.s); });
        } else if (!additive) {
            draw(std::true_type{}, RotatedRule::TintedOver,
                 [tr, tg, tb](uint32_t D, const Sample& t) { return OverMemory(D, TintedPacked(t, tr, tg, tb), t.s); });
        } else if (white) {
            draw(std::false_type{}, RotatedRule::Add, [clamp](uint32_t D, const Sample& t) {
                return (D & 0xFF000000) | uint32_t(clamp[((D >> 16) & 0xFF) + (t.R() >> 8)]) << 16 |
                       uint32_t(clamp[((D >> 8) & 0xFF) + (t.G() >> 8)]) << 8 | clamp[(D & 0xFF) + (t.B() >> 8)];
            });
        } else {
            draw(std::false_type{}, RotatedRule::TintedAdd, [clamp, kr, kg, kb](uint32_t D, const Sample& t) {
                return (D & 0xFF000000) | uint32_t(clamp[((D >> 16) & 0xFF) + (((t.R() >> 8) * kr) >> 8)]) << 16 |
                       uint32_t(clamp[((D >> 8) & 0xFF) + ((t.G() * kg) >> 16)]) << 8 |
                       clamp[(D & 0xFF) + ((t.B() * kb) >> 16)];
            });
        }
    });
}

void SurfaceBlitRotated(const SurfaceView& view, const DisplayChannels& channels, const BlitSource& source,
                        const RotatedPlace& place, const DoubleRect& area, const Color& color, bool additive,
                        bool channelOrdered, Loops loops)
{
    if (!view.pixels || (view.bitsPerPixel != 16 && view.bitsPerPixel != 32) || !PartInside(source, place.part))
        return;
    if (!Channels<Generic32>(Generic32{view.redMask, view.greenMask, view.blueMask}).Usable())
        return;
    if (additive && !ChannelsFit(view, channels))
        return;
    const Color c = Clamped(color);
    const bool white = c == WhiteColor;
    const uint32_t ca = uint32_t(c.mAlpha);
    WithTexels(source, place.part, [&](const auto& texels) {
        auto draw = [&](auto pixelTag, auto scaled, const auto& write) {
            DrawRows<decltype(pixelTag), decltype(scaled)::value, false>(view.pixels, view.pitch, view.width,
                                                                          view.height, texels, place, area, ca, write,
                                                                          NoFastRows{});
        };
        // The spread and two-channel blends of untinted normal draws.
        if (!additive && white && channelOrdered) {
            if (view.bitsPerPixel == 32) {
                // Eight pixels at a time where the rows can be, as onto memory.
                DrawRows<uint32_t, false, false>(
                    view.pixels, view.pitch, view.width, view.height, texels, place, area, ca,
                    [](uint32_t D, const Sample& t) { return KeepAndAdd32(D, 256 - t.s, t.Packed()); },
                    VectorRows(true, loops, source, texels, RotatedRule::KeepAndAdd, ca, 0, 0, 0));
                return;
            }
            if (view.greenMask == 0x07E0) {
                draw(uint16_t{}, std::false_type{}, [](uint32_t D, const Sample& t) {
                    return Pack((((Spread<kSpread565>(D) * ((256 - t.s) >> 3)) >> 5) & kSpread565) +
                                SpreadColour565(t.Packed()));
                });
                return;
            }
            if (view.greenMask == 0x03E0) {
                draw(uint16_t{}, std::false_type{}, [](uint32_t D, const Sample& t) {
                    return Pack((((Spread<kSpread555>(D) * ((256 - t.s) >> 3)) >> 5) & kSpread555) +
                                SpreadColour555(t.Packed()));
                });
                return;
            }
        }
        // Channel by channel with the surface's masks.
        WithLoops(view, loops, [&](auto format) {
            using Pixel = typename decltype(format)::Pixel;
            const Channels<decltype(format)> ch(format);
            if (additive) {
                const uint32_t kr = ca * uint32_t(c.mRed) / 255, kg = ca * uint32_t(c.mGreen) / 255,
                               kb = ca * uint32_t(c.mBlue) / 255;
                draw(Pixel{}, std::false_type{}, [&channels, ch, kr, kg, kb](uint32_t D, const Sample& t) {
                    auto add = [D](const Channel& k, const ChannelInfo& info, uint32_t amount) {
                        return uint32_t(info.clamp[((D & k.mask) >> k.shift) + amount]) << k.shift;
                    };
                    return add(ch.r, channels.red, ((t.R() >> (16 - ch.r.bits)) * kr) >> 8) |
                           add(ch.g, channels.green, (t.G() * kg) >> (24 - ch.g.bits)) |
                           add(ch.b, channels.blue, (t.B() * kb) >> (24 - ch.b.bits));
                });
            } else if (white) {
                draw(Pixel{}, std::false_type{}, [ch](uint32_t D, const Sample& t) {
                    return (KeepPart(D, ch.r.mask, t.s, 0) + ch.r.Place(t.R(), 16 - ch.r.bits)) |
                           (KeepPart(D, ch.g.mask, t.s, 0) + ch.g.Place(t.G(), 16 - ch.g.bits)) |
                           (KeepPart(D, ch.b.mask, t.s, 0) + ch.b.Place(t.B(), 16 - ch.b.bits));
                });
            } else {
                const uint32_t r = uint32_t(c.mRed) + 1, g = uint32_t(c.mGreen) + 1, b = uint32_t(c.mBlue) + 1;
                draw(Pixel{}, std::true_type{}, [ch, r, g, b](uint32_t D, const Sample& t) {
                    return (KeepPart(D, ch.r.mask, t.s, 0) + ch.r.Place(t.R() * r, 24 - ch.r.bits)) |
                           (KeepPart(D, ch.g.mask, t.s, 0) + ch.g.Place(t.G() * g, 24 - ch.g.bits)) |
                           (KeepPart(D, ch.b.mask, t.s, 0) + ch.b.Place((t.B() >> 8) * b, 16 - ch.b.bits));
                });
            }
        });
    });
}

} // namespace Jorl::Draw
