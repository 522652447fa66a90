/*
 * Draws anti-aliased pictures into a canvas of 32-bit ARGB pixels. Shapes are point tests over
 * continuous coordinates and paints give a colour at a point. Each fill tests a
 * kSamples-by-kSamples grid of points inside every pixel, turns the share of points inside into
 * coverage, and lays the paint, read once at the pixel's centre, over the pixel with
 * straight-alpha Over. Coverage can also be computed apart and applied later with FillCoverage,
 * and ToImage copies the finished pixels out.
 */
#include "tools/mkdata/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace MkData {

namespace {

// Channels sit at bit shifts 24 (alpha), 16 (red), 8 (green) and 0 (blue).
double Channel(uint32_t argb, int shift) { return double((argb >> shift) & 0xFF); }

uint32_t Pack(double a, double r, double g, double b)
{
    // Each channel is clamped to 0..255 and rounded, so out-of-range mixes saturate instead of
    // wrapping.
    auto byte = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 255.0))); };
    return (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

// Straight-alpha "over": the source, with its alpha scaled by coverage,
// laid over the destination.
uint32_t Over(uint32_t dest, uint32_t source, double coverage)
{
    const double sa = Channel(source, 24) / 255.0 * coverage;
    const double da = Channel(dest, 24) / 255.0;
    const double oa = sa + da * (1.0 - sa);
    // When both are transparent the result is transparent black, and the division below is
    // avoided.
    if (oa <= 0.0)
        return 0;
    // Colours are weighted by their alpha and divided by the result's alpha; e.g. an opaque source
    // at coverage 0.5 over an opaque pixel gives alpha 1 and an even blend of the two colours.
    auto mix = [&](int shift) { return (Channel(source, shift) * sa + Channel(dest, shift) * da * (1.0 - sa)) / oa; };
    return Pack(oa * 255.0, mix(16), mix(8), mix(0));
}

} // namespace

Shape Circle(double cx, double cy, double r)
{
    // Points on the edge count as inside.
    return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

Shape Ellipse(double cx, double cy, double rx, double ry)
{
    return [=](double x, double y) {
        const double dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
    };
}

Shape Box(double left, double top, double width, double height)
{
    // Left and top edges are inside, right and bottom ones outside, so boxes that touch share no
    // sample point.
    return [=](double x, double y) { return x >= left && y >= top && x < left + width && y < top + height; };
}

Shape Ring(double cx, double cy, double inner, double outer)
{
    return [=](double x, double y) {
        const double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        // Both the inner and the outer circle count as inside.
        return d >= inner * inner && d <= outer * outer;
    };
}

Shape Capsule(double x0, double y0, double x1, double y1, double radius)
{
    return [=](double x, double y) {
        const double dx = x1 - x0, dy = y1 - y0;
        const double length = dx * dx + dy * dy;
        // Projects the point onto the segment, clamped to its ends, and tests the distance to that
        // nearest point; a zero-length segment gives a circle around (x0, y0).
        const double t = length > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / length, 0.0, 1.0) : 0.0;
        const double px = x0 + t * dx - x, py = y0 + t * dy - y;
        return px * px + py * py <= radius * radius;
    };
}

Shape Polygon(const Points& points, double grow)
{
    return [=](double x, double y) {
        bool inside = false;
        double nearest = 1e300;
        // j trails i by one, so the first pass pairs the last point with the first and closes the
        // outline.
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const auto [xi, yi] = points[i];
            const auto [xj, yj] = points[j];
            // Even-odd rule: each edge crossed by a ray running to the right flips `inside`, so
            // overlapping loops cancel.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
                inside = !inside;
            // With grow, points within that distance of any edge count too, which widens the
            // polygon outward by grow with rounded corners.
            if (grow > 0) {
                const double dx = xj - xi, dy = yj - yi, length = dx * dx + dy * dy;
                const double t = length > 0 ? std::clamp(((x - xi) * dx + (y - yi) * dy) / length, 0.0, 1.0) : 0.0;
                const double px = xi + t * dx - x, py = yi + t * dy - y;
                nearest = std::min(nearest, px * px + py * py);
            }
        }
        return inside || (grow > 0 && nearest <= grow * grow);
    };
}

Shape RoundedBox(double left, double top, double width, double height, double radius)
{
    return [=](double x, double y) {
        if (x < left || y < top || x >= left + width || y >= top + height)
            return false;
        // Clamps the point into the box shrunk by radius; away from the corners the clamped point
        // is the point itself, so only the corner quarter-circles cut anything away.
        const double cx = std::clamp(x, left + radius, left + width - radius);
        const double cy = std::clamp(y, top + radius, top + height - radius);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
    };
}

uint32_t Mix(uint32_t a, uint32_t b, double t)
{
    // Interpolates all four channels, alpha included; t 0 gives a and t 1 gives b.
    auto mix = [&](int shift) { return Channel(a, shift) + (Channel(b, shift) - Channel(a, shift)) * t; };
    return Pack(mix(24), mix(16), mix(8), mix(0));
}

Paint Solid(uint32_t argb)
{
    return [=](double, double) { return argb; };
}

Paint LinearGradient(double x0, double y0, uint32_t from, double x1, double y1, uint32_t to)
{
    return [=](double x, double y) {
        const double dx = x1 - x0, dy = y1 - y0;
        const double length = dx * dx + dy * dy;
        // t is the point's projection along the line from the first point to the second, clamped
        // so the end colours hold beyond it; a zero-length line paints `from` throughout.
        const double t = length > 0 ? ((x - x0) * dx + (y - y0) * dy) / length : 0.0;
        return Mix(from, to, std::clamp(t, 0.0, 1.0));
    };
}

Paint RadialGradient(double cx, double cy, double radius, uint32_t inner, uint32_t outer)
{
    return [=](double x, double y) {
        const double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
        // Distance over radius, capped at 1 so everything beyond the radius is `outer`; a radius
        // of zero or less paints `outer` everywhere.
        return Mix(inner, outer, radius > 0 ? std::min(d / radius, 1.0) : 1.0);
    };
}

// Negative sizes become 0, and every pixel starts as transparent black.
Canvas::Canvas(int width, int height)
    : mWidth(std::max(width, 0)), mHeight(std::max(height, 0)), mPixels(size_t(mWidth) * size_t(mHeight), 0)
{
}

void Canvas::Fill(const Shape& shape, const Paint& paint)
{
    Fill(shape, paint, 0, 0, mWidth, mHeight);
}

void Canvas::Fill(const Shape& shape, const Paint& paint, double left, double top, double width, double height)
{
    // The sample points sit at the centres of a kSamples-by-kSamples grid within each pixel.
    constexpr double kStep = 1.0 / kSamples;
    // A pixel beside the rectangle has none of its samples inside the shape;
    // a pixel's width of margin keeps rounding on the rectangle's side.
    auto from = [](double at, int size) { return int(std::clamp(std::floor(at) - 1, 0.0, double(size))); };
    auto to = [](double at, int size) { return int(std::clamp(std::ceil(at) + 1, 0.0, double(size))); };
    // The rectangle only bounds the scan; e.g. left 3.5 and width 2 scan columns 2 to 6. Any part
    // of the shape beyond the rectangle and its margin is not drawn.
    const int x0 = from(left, mWidth), y0 = from(top, mHeight);
    const int x1 = to(left + width, mWidth), y1 = to(top + height, mHeight);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            int inside = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx)
                    inside += shape(x + (sx + 0.5) * kStep, y + (sy + 0.5) * kStep) ? 1 : 0;
            // A pixel with no sample inside skips the blend, so a fill leaves untouched every
            // pixel the shape misses.
            if (inside == 0)
                continue;
            uint32_t& pixel = mPixels[size_t(y) * size_t(mWidth) + size_t(x)];
            // The paint is read once at the pixel centre, not at each sample.
            pixel = Over(pixel, paint(x + 0.5, y + 0.5), double(inside) / (kSamples * kSamples));
        }
    }
}

// Leaves the canvas alone: the coverage of a width-by-height block from (left, top), row by row,
// each value the share of samples inside from 0 to 1; the block may reach off the canvas.
std::vector<float> Canvas::Coverage(const Shape& shape, int left, int top, int width, int height) const
{
    constexpr double kStep = 1.0 / kSamples;
    std::vector<float> coverage(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 0.0f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int inside = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx)
                    inside += shape(left + x + (sx + 0.5) * kStep, top + y + (sy + 0.5) * kStep) ? 1 : 0;
            coverage[size_t(y) * size_t(width) + size_t(x)] = float(inside) / (kSamples * kSamples);
        }
    return coverage;
}

std::vector<float> Canvas::BoxCoverage(double boxLeft, double boxTop, double boxWidth, double boxHeight, int left,
                                       int top, int width, int height)
{
    constexpr double kStep = 1.0 / kSamples;
    const Shape box = Box(boxLeft, boxTop, boxWidth, boxHeight);
    // A box's coverage splits by axis: a pixel's share is the share of its x samples inside times
    // that of its y samples, so only (width + height) times kSamples tests are made instead of
    // width times height times kSamples squared.
    std::vector<int> columns(size_t(std::max(width, 0)), 0), rows(size_t(std::max(height, 0)), 0);
    for (int i = 0; i < width; ++i)
        for (int s = 0; s < kSamples; ++s)
            columns[size_t(i)] += box(left + i + (s + 0.5) * kStep, boxTop) ? 1 : 0;
    for (int i = 0; i < height; ++i)
        for (int s = 0; s < kSamples; ++s)
            rows[size_t(i)] += box(boxLeft, top + i + (s + 0.5) * kStep) ? 1 : 0;
    std::vector<float> coverage(columns.size() * rows.size(), 0.0f);
    // An empty box gives a block of the same size, all zeros.
    if (boxWidth <= 0 || boxHeight <= 0)
        return coverage;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            coverage[size_t(y) * size_t(width) + size_t(x)] =
                float(rows[size_t(y)] * columns[size_t(x)]) / (kSamples * kSamples);
    return coverage;
}

void Canvas::FillCoverage(const std::vector<float>& coverage, int left, int top, int width, int height,
                          const Paint& paint)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The coverage must hold width times height values laid out as Coverage returns them;
            // pixels off the canvas or with no share are skipped.
            const float share = coverage[size_t(y) * size_t(width) + size_t(x)];
            const int px = left + x, py = top + y;
            if (share <= 0.0f || px < 0 || py < 0 || px >= mWidth || py >= mHeight)
                continue;
            uint32_t& pixel = mPixels[size_t(py) * size_t(mWidth) + size_t(px)];
            const uint32_t source = paint(px + 0.5, py + 0.5);
            // An opaque colour over the whole pixel replaces it, as Over gives.
            pixel = share >= 1.0f && (source >> 24) == 0xFF ? source : Over(pixel, source, double(share));
        }
}

void Canvas::FillBox(double left, double top, double width, double height, const Paint& paint)
{
    constexpr double kStep = 1.0 / kSamples;
    const Shape box = Box(left, top, width, height);
    // Samples inside along one axis, for each pixel of it (the test is the
    // box's own, one coordinate held inside).
    auto counts = [&](int size, bool alongX) {
        std::vector<int> inside(size_t(size), 0);
        for (int i = 0; i < size; ++i)
            for (int s = 0; s < kSamples; ++s) {
                const double at = i + (s + 0.5) * kStep;
                inside[size_t(i)] += (alongX ? box(at, top) : box(left, at)) ? 1 : 0;
            }
        return inside;
    };
    if (width <= 0 || height <= 0)
        return;
    // The counts cover every column and row of the whole canvas, and a row with no samples inside
    // is skipped whole.
    const std::vector<int> columns = counts(mWidth, true), rows = counts(mHeight, false);
    for (int y = 0; y < mHeight; ++y) {
        if (rows[size_t(y)] == 0)
            continue;
        for (int x = 0; x < mWidth; ++x) {
            // The product of the two axis counts, out of kSamples squared.
            const int inside = rows[size_t(y)] * columns[size_t(x)];
            if (inside == 0)
                continue;
            uint32_t& pixel = mPixels[size_t(y) * size_t(mWidth) + size_t(x)];
            pixel = Over(pixel, paint(x + 0.5, y + 0.5), double(inside) / (kSamples * kSamples));
        }
    }
}

void Canvas::Blend(int x, int y, uint32_t argb, double coverage)
{
    // A pixel off the canvas is ignored.
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return;
    uint32_t& pixel = mPixels[size_t(y) * size_t(mWidth) + size_t(x)];
    pixel = Over(pixel, argb, coverage);
}

std::unique_ptr<ImageLib::Image> Canvas::ToImage() const
{
    auto image = std::make_unique<ImageLib::Image>();
    // Null when the image cannot be allocated; an empty canvas copies nothing.
    if (!image->Allocate(mWidth, mHeight))
        return nullptr;
    if (!mPixels.empty())
        std::memcpy(image->GetBits(), mPixels.data(), mPixels.size() * sizeof(uint32_t));
    return image;
}

} // namespace MkData
