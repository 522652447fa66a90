/*
 * Builds resolution-free drawings from Forms, each a point-inside predicate with a bounding box,
 * and paints them onto a Canvas. The constructors make primitive forms, and the operators and
 * transforms combine or move them, composing both the predicate and the box. A Sketch collects
 * Parts (form, material, colour, rounding, dark edge, optional tint) in drawing order. Draw fits
 * what the parts actually cover into a target box at a turn, then paints each part in order: ink
 * and light flat, others with a darkened edge, a Surface field for depth and grain, and, for wood,
 * a grain of its own.
 */
#include "tools/mkdata/ThingSketch.h"

#include "tools/mkdata/Noise.h"
#include "tools/mkdata/Surface.h"

#include <algorithm>
#include <cmath>

namespace MkData {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Pairs a predicate with its box; callers test the box before calling the predicate, as Draw does.
Form Boxed(Shape inside, double left, double top, double right, double bottom)
{
    return Form{std::move(inside), left, top, right, bottom};
}

} // namespace

Form Disc(double cx, double cy, double r) { return Boxed(Circle(cx, cy, r), cx - r, cy - r, cx + r, cy + r); }

Form Oval(double cx, double cy, double rx, double ry)
{
    return Boxed(Ellipse(cx, cy, rx, ry), cx - rx, cy - ry, cx + rx, cy + ry);
}

Form Rect(double x, double y, double width, double height, double radius)
{
    // The corner radius is capped at half the smaller side; a radius of 0 or less gives a plain
    // box.
    return Boxed(radius > 0 ? RoundedBox(x, y, width, height, std::min({radius, width / 2, height / 2}))
                            : Box(x, y, width, height),
                 x, y, x + width, y + height);
}

Form Poly(const Points& points)
{
    // The box starts inverted so the first point sets it; with no points it stays inverted and no
    // sample can fall inside it.
    Form form{Polygon(points), 1e9, 1e9, -1e9, -1e9};
    for (const auto& [x, y] : points) {
        form.left = std::min(form.left, x);
        form.top = std::min(form.top, y);
        form.right = std::max(form.right, x);
        form.bottom = std::max(form.bottom, y);
    }
    return form;
}

Form Stick(double x0, double y0, double x1, double y1, double halfWidth)
{
    return Boxed(Capsule(x0, y0, x1, y1, halfWidth), std::min(x0, x1) - halfWidth, std::min(y0, y1) - halfWidth,
                 std::max(x0, x1) + halfWidth, std::max(y0, y1) + halfWidth);
}

Form Path(const Points& points, double halfWidth)
{
    // Starts as a zero-length stick, a dot at the first point, so a single point still draws;
    // points must not be empty.
    Form form = Stick(points[0].first, points[0].second, points[0].first, points[0].second, halfWidth);
    for (size_t i = 1; i < points.size(); ++i)
        form = form | Stick(points[i - 1].first, points[i - 1].second, points[i].first, points[i].second, halfWidth);
    return form;
}

Form Band(double cx, double cy, double inner, double outer, double fromDeg, double toDeg)
{
    const double span = toDeg - fromDeg;
    const Shape ring = Ring(cx, cy, inner, outer);
    Shape inside = ring;
    if (span < 360) {
        inside = [=](double x, double y) {
            if (!ring(x, y))
                return false;
            const double angle = std::atan2(y - cy, x - cx) * 180 / kPi;
            // Both angles are brought into 0..360 from the start angle. For example, from 30 to
            // 120 (span 90), a point at 60 degrees gives fmod(750, 360) = 30, which is at most 90,
            // so it is inside. A span of 360 or more keeps the whole ring.
            return std::fmod(angle - fromDeg + 720.0, 360.0) <= std::fmod(span + 720.0, 360.0);
        };
    }
    return Boxed(inside, cx - outer, cy - outer, cx + outer, cy + outer);
}

Form Lathe(double cx, double top, double bottom, const std::function<double(double t)>& halfWidth)
{
    double widest = 0;
    // halfWidth is sampled at 257 points over 0..1 to find the widest part; the half pixel added
    // covers widths missed between samples.
    for (int i = 0; i <= 256; ++i)
        widest = std::max(widest, halfWidth(i / 256.0));
    widest += 0.5;
    const double height = bottom - top;
    return Boxed(
        [=](double x, double y) {
            if (y < top || y > bottom)
                return false;
            // t runs 0 at the top to 1 at the bottom; the form is symmetric about cx.
            return std::fabs(x - cx) <= halfWidth((y - top) / height);
        },
        cx - widest, top, cx + widest, bottom);
}

namespace {

// The form's box grown to take in the point.
void Widen(Form& form, double x, double y)
{
    form.left = std::min(form.left, x);
    form.top = std::min(form.top, y);
    form.right = std::max(form.right, x);
    form.bottom = std::max(form.bottom, y);
}

} // namespace

Form OnFace(const Form& unit, double ox, double oy, double e1x, double e1y, double e2x, double e2y)
{
    const double det = e1x * e2y - e1y * e2x;
    const Shape shape = unit.inside;
    Form form{[=](double x, double y) {
                  const double dx = x - ox, dy = y - oy;
                  // Cramer's rule solves (dx, dy) = a * e1 + b * e2 for a and b, so the unit form
                  // is sampled in its own coordinates.
                  const double a = (dx * e2y - dy * e2x) / det, b = (e1x * dy - e1y * dx) / det;
                  return shape(a, b);
              },
              1e9, 1e9, -1e9, -1e9};
    // The box is the four corners of the unit form's box mapped forward, which contains the whole
    // parallelogram.
    for (const double a : {unit.left, unit.right})
        for (const double b : {unit.top, unit.bottom})
            Widen(form, ox + a * e1x + b * e2x, oy + a * e1y + b * e2y);
    return form;
}

Form Turned(const Form& form, double cx, double cy, double degrees)
{
    const double t = degrees * kPi / 180, c = std::cos(t), s = std::sin(t);
    const Shape shape = form.inside;
    Form turned{[=](double x, double y) {
                    const double dx = x - cx, dy = y - cy;
                    // The sample point is turned back by the angle and tested against the original
                    // form.
                    return shape(cx + dx * c + dy * s, cy - dx * s + dy * c);
                },
                1e9, 1e9, -1e9, -1e9};
    // The new box holds the four turned corners, so it can be larger than the turned shape itself.
    for (const double x : {form.left, form.right})
        for (const double y : {form.top, form.bottom}) {
            const double dx = x - cx, dy = y - cy;
            Widen(turned, cx + dx * c - dy * s, cy + dx * s + dy * c);
        }
    return turned;
}

Form Placed(const Form& form, double dx, double dy, double scale)
{
    const Shape shape = form.inside;
    // Scales about the origin, then shifts; the predicate undoes both, and the box is mapped
    // forward.
    return Boxed([=](double x, double y) { return shape((x - dx) / scale, (y - dy) / scale); },
                 form.left * scale + dx, form.top * scale + dy, form.right * scale + dx, form.bottom * scale + dy);
}

Form operator|(const Form& a, const Form& b)
{
    const Shape first = a.inside, second = b.inside;
    // The union's box holds both boxes.
    return Boxed([=](double x, double y) { return first(x, y) || second(x, y); }, std::min(a.left, b.left),
                 std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom));
}

Form operator-(const Form& a, const Form& b)
{
    const Shape first = a.inside, second = b.inside;
    // Taking away cannot grow the shape, so a's box is kept.
    return Boxed([=](double x, double y) { return first(x, y) && !second(x, y); }, a.left, a.top, a.right, a.bottom);
}

Form operator&(const Form& a, const Form& b)
{
    const Shape first = a.inside, second = b.inside;
    // The box is the overlap of both; when they do not overlap it ends up inverted.
    return Boxed([=](double x, double y) { return first(x, y) && second(x, y); }, std::max(a.left, b.left),
                 std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom));
}

Sketch::Sketch(double width, double height) : mWidth(width), mHeight(height) {}

Part& Sketch::Add(const Form& form, Stuff stuff, uint32_t color, double round, double edge)
{
    // Parts keep the order they were added in, which is the order Draw paints them.
    mParts.push_back(Part{form, stuff, color, round, edge, {}});
    return mParts.back();
}

Part& Sketch::Ink(const Form& form, uint32_t color) { return Add(form, Stuff::Ink, color, 0, 0); }

Part& Sketch::Glow(double cx, double cy, double rx, double ry, uint32_t color)
{
    Part& part = Add(Oval(cx, cy, rx, ry), Stuff::Light, color, 0, 0);
    // A bright light is whiter in its middle.
    const int high = std::max({int((color >> 16) & 0xFF), int((color >> 8) & 0xFF), int(color & 0xFF)});
    // A light is hot when any of its channels reaches 0xC0.
    const bool hot = high >= 0xC0;
    part.tint = [=](double x, double y) {
        const double d = std::min(std::hypot((x - cx) / rx, (y - cy) / ry), 1.0);
        // Alpha fades as (1 - d)^2 from the centre to the oval's rim, where d is the distance as a
        // fraction of the radii, capped at 1.
        const double fade = (1 - d) * (1 - d);
        // On a hot light the weight given to Mix with white falls from 0.8 at the centre to 0 at d
        // of about 0.45.
        const uint32_t lit = hot ? Mix(color, 0xFFFFFFFFu, std::max(0.0, 1 - d * 2.2) * 0.8) : color;
        const uint32_t alpha = uint32_t(std::lround(double(color >> 24) * fade));
        return (lit & 0xFFFFFFu) | (alpha << 24);
    };
    return part;
}

void Sketch::Include(const Sketch& other, double dx, double dy, double scale)
{
    // Each part is taken by value and moved into this sketch's units; its colour, material and
    // edge darkness stay the same, while the rounding scales with it.
    for (Part part : other.mParts) {
        part.form = Placed(part.form, dx, dy, scale);
        part.round *= scale;
        // The tint is wrapped to read the other sketch's coordinates, so gradients and glows move
        // with the part.
        if (const Tint tint = part.tint)
            part.tint = [=](double x, double y) { return tint((x - dx) / scale, (y - dy) / scale); };
        mParts.push_back(part);
    }
}

namespace {

// Wood maps to Smooth, so the field gives only light and bevel and Draw adds the grain itself;
// glaze, light and ink have no grain.
Look LookOf(Stuff stuff)
{
    switch (stuff) {
    case Stuff::Metal:
        return Look::Metal;
    case Stuff::Glass:
        return Look::Glass;
    case Stuff::Paper:
        return Look::Paper;
    case Stuff::Cloth:
        return Look::Cloth;
    case Stuff::Stone:
        return Look::Stone;
    case Stuff::Wood: // its grain is the part's own, along its length
    case Stuff::Glaze:
    case Stuff::Light:
    case Stuff::Ink:
        break;
    }
    return Look::Smooth;
}

// Each colour channel times factor, rounded and held to 0..255; alpha is kept.
uint32_t Scaled(uint32_t argb, double factor)
{
    auto channel = [&](int shift) {
        return uint32_t(std::clamp(std::lround(double((argb >> shift) & 0xFF) * factor), 0L, 255L)) << shift;
    };
    return (argb & 0xFF000000u) | channel(16) | channel(8) | channel(0);
}

} // namespace

// x, y, width and height are the target box on the canvas, turn is in degrees, and seed makes the
// grain repeatable.
void Sketch::Draw(Canvas& canvas, double x, double y, double width, double height, double turn, uint32_t seed) const
{
    const double t = turn * kPi / 180, c = std::cos(t), s = std::sin(t);
    // What the parts cover, turned, found on a fine grid over the frame
    // (and past it, where a part reaches out), so the thing itself, not its
    // frame, fills the box.
    double fromU = 0, fromV = 0, toU = mWidth, toV = mHeight;
    // The search area is the sketch's frame widened to every part's box, since a part may reach
    // past the frame.
    for (const Part& part : mParts) {
        fromU = std::min(fromU, part.form.left);
        fromV = std::min(fromV, part.form.top);
        toU = std::max(toU, part.form.right);
        toV = std::max(toV, part.form.bottom);
    }
    double spanLeft = 1e9, spanTop = 1e9, spanRight = -1e9, spanBottom = -1e9;
    constexpr int kGrid = 160;
    // 161 x 161 samples; those inside any part are turned and their extents kept, so the fit
    // follows the covered area rather than the boxes.
    for (int j = 0; j <= kGrid; ++j)
        for (int i = 0; i <= kGrid; ++i) {
            const double u = fromU + (toU - fromU) * i / kGrid, v = fromV + (toV - fromV) * j / kGrid;
            if (std::none_of(mParts.begin(), mParts.end(), [&](const Part& part) {
                    return u >= part.form.left && u <= part.form.right && v >= part.form.top &&
                           v <= part.form.bottom && part.form.inside(u, v);
                }))
                continue;
            const double tu = u * c - v * s, tv = u * s + v * c;
            spanLeft = std::min(spanLeft, tu);
            spanTop = std::min(spanTop, tv);
            spanRight = std::max(spanRight, tu);
            spanBottom = std::max(spanBottom, tv);
        }
    // Nothing covered: nothing is drawn.
    if (spanRight < spanLeft)
        return;
    // A grid step's slack each side, then a pixel to spare all round, for
    // the edges' softness.
    const double slack = std::max(toU - fromU, toV - fromV) / kGrid;
    spanLeft -= slack;
    spanTop -= slack;
    spanRight += slack;
    spanBottom += slack;
    // The scale fits the covered span into the box, less a pixel on each side, keeping the aspect;
    // 0.01 is the floor.
    const double scale = std::max(0.01, std::min((width - 2) / (spanRight - spanLeft), (height - 2) / (spanBottom - spanTop)));
    // The middle of what is covered, back in the thing's own units.
    const double mu = (spanLeft + spanRight) / 2, mv = (spanTop + spanBottom) / 2;
    // (ux, uy) is the covered span's middle turned back into the sketch's units; it lands on the
    // box's centre (ox, oy).
    const double ox = x + width / 2, oy = y + height / 2, ux = mu * c + mv * s, uy = -mu * s + mv * c;
    // Canvas to sketch: offset from the box centre, divided by the scale, turned back by the
    // angle, then placed around (ux, uy).
    auto toThing = [=](double px, double py) {
        const double dx = (px - ox) / scale, dy = (py - oy) / scale;
        return std::pair<double, double>{ux + dx * c + dy * s, uy - dx * s + dy * c};
    };
    // The dark edge: about a pixel, a little less on a small picture.
    const double edge = std::clamp(std::min(width, height) / 60.0, 0.7, 1.4);
    const int boxLeft = int(std::floor(x)), boxTop = int(std::floor(y));
    const int boxRight = int(std::ceil(x + width)), boxBottom = int(std::ceil(y + height));

    for (size_t index = 0; index < mParts.size(); ++index) {
        const Part& part = mParts[index];
        const Form& form = part.form;
        // The part's box on the canvas, with room for the soft edge.
        double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
        for (const double u : {form.left, form.right})
            for (const double v : {form.top, form.bottom}) {
                const double du = u - ux, dv = v - uy;
                const double px = ox + scale * (du * c - dv * s), py = oy + scale * (du * s + dv * c);
                left = std::min(left, px);
                top = std::min(top, py);
                right = std::max(right, px);
                bottom = std::max(bottom, py);
            }
        // The part's box gets a pixel of margin for the soft edge and is clipped to the target
        // box, so no part draws outside it.
        const int l = std::max(boxLeft, int(std::floor(left)) - 1), tp = std::max(boxTop, int(std::floor(top)) - 1);
        const int r = std::min(boxRight, int(std::ceil(right)) + 1), b = std::min(boxBottom, int(std::ceil(bottom)) + 1);
        const int w = r - l, h = b - tp;
        if (w <= 0 || h <= 0)
            continue;
        const Shape inside = form.inside;
        const Shape outer = [=](double px, double py) {
            const auto [u, v] = toThing(px, py);
            return inside(u, v);
        };
        const Tint tint = part.tint;
        const uint32_t color = part.color;
        // The colour before shading: the part's colour, or its tint read in sketch units.
        auto base = [=](double px, double py) {
            if (!tint)
                return color;
            const auto [u, v] = toThing(px, py);
            return tint(u, v);
        };
        const std::vector<float> cover = canvas.Coverage(outer, l, tp, w, h);
        // Ink and light are filled flat with their colour or tint, with no edge or surface.
        if (part.stuff == Stuff::Ink || part.stuff == Stuff::Light) {
            canvas.FillCoverage(cover, l, tp, w, h, base);
            continue;
        }
        std::vector<float> body = cover;
        if (part.edge > 0) {
            // The diagonal probes sit at edge / sqrt(2) on each axis.
            const double d = edge * 0.7071;
            const Shape worn = [=](double px, double py) {
                return outer(px, py) && outer(px - edge, py) && outer(px + edge, py) && outer(px, py - edge) &&
                       outer(px, py + edge) && outer(px - d, py - d) && outer(px + d, py - d) &&
                       outer(px - d, py + d) && outer(px + d, py + d);
            };
            // A pixel is in the body only if it and its eight probes at about `edge` away are all
            // inside, which shrinks the shape by about that much.
            body = canvas.Coverage(worn, l, tp, w, h);
            const double dark = part.edge;
            // The full coverage is painted first with the colour darkened toward black by
            // part.edge; the body painted over it leaves only a dark rim.
            canvas.FillCoverage(cover, l, tp, w, h, [=](double px, double py) {
                const uint32_t own = base(px, py);
                // The rim gets 0x50 more alpha, capped at 255, so the outline stays visible on a
                // translucent part.
                const uint32_t alpha = std::min(255u, (own >> 24) + 0x50u);
                return (Mix(own, 0xFF000000u, dark) & 0xFFFFFFu) | (alpha << 24);
            });
        }
        SurfaceInput surface;
        surface.mLook = LookOf(part.stuff);
        surface.mShape = "thing";
        // Each part's seed comes from the sketch seed and the part's index, so parts of one thing
        // differ but repeat from draw to draw.
        surface.mSeed = Hash(seed, uint32_t(index));
        surface.mWidth = w;
        surface.mHeight = h;
        surface.mCoverage = body;
        // Rounding is in sketch units; times the scale it becomes the bevel in pixels.
        surface.mBevel = std::max(0.0, part.round * scale);
        const SurfaceField field = MakeSurfaceField(surface);
        // Wood's grain runs along the part's longer side, a few pixels
        // from ring to ring whatever the part's size.
        const bool wood = part.stuff == Stuff::Wood;
        // Grain runs along the part's longer side, judged by its box in sketch units.
        const bool lengthwise = form.right - form.left >= form.bottom - form.top;
        const uint32_t grainSeed = surface.mSeed;
        canvas.FillCoverage(body, l, tp, w, h, [&, wood, lengthwise, grainSeed](double px, double py) {
            uint32_t own = base(px, py);
            if (wood) {
                const auto [u, v] = toThing(px, py);
                // Positions in pixels (sketch units times scale), so the ring spacing of 3.4
                // pixels stays the same at any size.
                const double along = (lengthwise ? u : v) * scale, across = (lengthwise ? v : u) * scale;
                const double warp = (Fractal(grainSeed, along * 0.08, across, 6, 2) - 0.5) * 5;
                const double ring = 0.5 + 0.5 * std::sin((across + warp) * 2 * kPi / 3.4);
                const double fine = Fractal(grainSeed + 1, along * 0.2, across, 2, 2) - 0.5;
                own = Scaled(own, 0.9 + ring * ring * 0.16 + fine * 0.12);
            }
            const int ix = int(px), iy = int(py);
            double rgb[3];
            // The same colour as both ends means no gradient; subtracting the part's corner gives
            // the field's local coordinates.
            ShadePixel(field, ix - l, iy - tp, own, own, true, 0, 0, rgb);
            // Alpha is the own colour's; PackDithered gets the canvas pixel so the dither is tied
            // to the canvas position.
            return PackDithered(own >> 24, rgb[0], rgb[1], rgb[2], ix, iy);
        });
    }
}

} // namespace MkData
