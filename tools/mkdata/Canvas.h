#pragma once
// A small painter for the sample game's generated pictures: shapes given as
// inside tests, filled with a paint and laid over what is there, with each
// pixel's coverage taken from a fixed grid of samples. The same calls give
// the same pixels on every run.
#include "engine/image/ImageLib.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace MkData {

// Whether a point (in pixels, 0,0 the top left corner of the picture) lies
// inside a shape.
using Shape = std::function<bool(double x, double y)>;
// The colour of a shape at a point, as 0xAARRGGBB with straight alpha.
using Paint = std::function<uint32_t(double x, double y)>;

Shape Circle(double centreX, double centreY, double radius);
Shape Ellipse(double centreX, double centreY, double radiusX, double radiusY);
// The rectangle from (x, y), width by height.
Shape Box(double x, double y, double width, double height);
Shape Ring(double centreX, double centreY, double innerRadius, double outerRadius);
// A line of the given half-width with round ends.
Shape Capsule(double x0, double y0, double x1, double y1, double radius);
// A closed polygon (even-odd rule), grown by `grow` pixels all round when
// that is above zero.
using Points = std::vector<std::pair<double, double>>;
Shape Polygon(const Points& points, double grow = 0);
// The rectangle from (x, y) with corners rounded to the radius.
Shape RoundedBox(double x, double y, double width, double height, double radius);

Paint Solid(uint32_t argb);
// From `from` at the first point to `to` at the second, constant across.
Paint LinearGradient(double x0, double y0, uint32_t from, double x1, double y1, uint32_t to);
// From `inner` at the centre to `outer` at the radius and beyond.
Paint RadialGradient(double centreX, double centreY, double radius, uint32_t inner, uint32_t outer);

// Each channel of a and b mixed by t (0 gives a, 1 gives b).
uint32_t Mix(uint32_t a, uint32_t b, double t);

class Canvas {
public:
    // Samples per pixel along each axis.
    static constexpr int kSamples = 4;

    Canvas(int width, int height); // fully transparent
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    uint32_t At(int x, int y) const { return mPixels[size_t(y) * size_t(mWidth) + size_t(x)]; }

    // Lays the paint over the picture where the shape covers it, each
    // pixel in proportion to the share of its samples inside the shape.
    void Fill(const Shape& shape, const Paint& paint);
    // The same, for a shape known to lie inside the rectangle from (left,
    // top), width by height: only the pixels that meet it are sampled.
    void Fill(const Shape& shape, const Paint& paint, double left, double top, double width, double height);
    // The same pixels as Fill(Box(left, top, width, height), paint), found
    // row by row and column by column: a box's samples are those inside
    // along x times those inside along y.
    void FillBox(double left, double top, double width, double height, const Paint& paint);

    // The share of each pixel's samples inside the shape, for the pixels of
    // the rectangle given (row by row), as Fill counts them.
    std::vector<float> Coverage(const Shape& shape, int left, int top, int width, int height) const;
    // The same for the box from (boxLeft, boxTop), counted row by row and
    // column by column as FillBox counts it.
    static std::vector<float> BoxCoverage(double boxLeft, double boxTop, double boxWidth, double boxHeight, int left,
                                          int top, int width, int height);
    // Fill with the coverage counted beforehand for that rectangle.
    void FillCoverage(const std::vector<float>& coverage, int left, int top, int width, int height,
                      const Paint& paint);

    // Lays the colour over one pixel with the given coverage (0..1);
    // nothing outside the picture.
    void Blend(int x, int y, uint32_t argb, double coverage);

    // The picture as a file reader would give it.
    std::unique_ptr<ImageLib::Image> ToImage() const;

private:
    int mWidth;
    int mHeight;
    std::vector<uint32_t> mPixels;
};

} // namespace MkData
