#pragma once
// What the things a player looks for are drawn from (Things.cpp), and how
// they are laid on a picture. A thing is sketched in units of its own, in
// a frame of its own proportions; each part is a form (where it lies, with
// the box it keeps within) of some stuff (metal, wood, glass, ...) in a
// colour. Drawn, the frame is fitted into the picture's box, centred and
// turned as asked, and the parts are laid in order: each gets a dark edge
// that keeps it apart from the part behind and the ground, then its body,
// lit from the upper left over a rounded rim as wide as the part asks and
// grained as its stuff is. Lights are laid as soft glows, inks plainly.
// The same sketch always gives the same pixels.
#include "tools/mkdata/Canvas.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace MkData {

// Where a part lies, in the thing's units, and the box it keeps within
// (drawing looks no further).
struct Form {
    Shape inside;
    double left = 0, top = 0, right = 0, bottom = 0;
};

Form Disc(double cx, double cy, double r);
Form Oval(double cx, double cy, double rx, double ry);
// The box from (x, y), its corners rounded to the radius.
Form Rect(double x, double y, double width, double height, double radius = 0);
Form Poly(const Points& points);
// A line of the given half-width with round ends.
Form Stick(double x0, double y0, double x1, double y1, double halfWidth);
// A line through the points, round at its joints and ends.
Form Path(const Points& points, double halfWidth);
// A ring between two radii, or the arc of it from one angle to another
// (degrees, clockwise from three o'clock, the arc running clockwise).
Form Band(double cx, double cy, double inner, double outer, double fromDeg = 0, double toDeg = 360);
// A turned body standing on the axis x = cx from `top` to `bottom`: its
// half-width at each height, given the height's share t (0 at the top).
Form Lathe(double cx, double top, double bottom, const std::function<double(double t)>& halfWidth);
// The unit square's form (0..1 each way) laid on the parallelogram from
// `origin` along the two edges: a face of a box seen from aside.
Form OnFace(const Form& unit, double ox, double oy, double e1x, double e1y, double e2x, double e2y);
Form Turned(const Form& form, double cx, double cy, double degrees);
// The form scaled about the origin, then moved by (dx, dy).
Form Placed(const Form& form, double dx, double dy, double scale);

Form operator|(const Form& a, const Form& b); // either
Form operator-(const Form& a, const Form& b); // the first without the second
Form operator&(const Form& a, const Form& b); // both

enum class Stuff {
    Metal, // brushed, glossy
    Wood,  // grain along the part's length
    Glass, // sheen, the colour's alpha kept
    Paper,
    Cloth, // leather too
    Stone,
    Glaze, // smooth: porcelain, enamel, paint
    Light, // a glow fading out from the form's middle; no rim, no edge
    Ink,   // flat, no rim, no edge: print, pips, marks
};

// The colour at a point of the thing (its units), where a part's colour
// varies.
using Tint = std::function<uint32_t(double x, double y)>;

struct Part {
    Form form;
    Stuff stuff = Stuff::Metal;
    uint32_t color = 0xFF000000u; // 0xAARRGGBB
    double round = 2;             // the rim's width, in the thing's units
    double edge = 0.6;            // how dark its edge is (0: none)
    Tint tint; // overrides the colour when set
};

class Sketch {
public:
    Sketch(double width, double height);
    double Width() const { return mWidth; }
    double Height() const { return mHeight; }

    // A part; its colour's alpha is kept (glass).
    Part& Add(const Form& form, Stuff stuff, uint32_t color, double round = 2, double edge = 0.6);
    // Printed, painted or cut in: flat, without rim or edge.
    Part& Ink(const Form& form, uint32_t color);
    // A light: the colour at the middle of the oval, fading out to its rim.
    Part& Glow(double cx, double cy, double rx, double ry, uint32_t color);
    // Another thing's parts, scaled and moved (Placed): a thing seen inside
    // this one.
    void Include(const Sketch& other, double dx, double dy, double scale);

    // Lays the thing in the box (pixels of the canvas), as large as fits
    // with a pixel to spare, turned clockwise by `turn` degrees about its
    // middle; `seed` picks its grain.
    void Draw(Canvas& canvas, double x, double y, double width, double height, double turn, uint32_t seed) const;

private:
    double mWidth, mHeight;
    std::vector<Part> mParts;
};

} // namespace MkData
