#pragma once
// The sample game's pictures as the data describes them: "shape WxH colour"
// with an optional second colour after a comma and an optional "cels:N" (a
// strip) or "cels:CxR" (a grid of C columns and R rows, filled row by row),
// e.g. "ellipse 160x50 #3a4c66", "vgrad 1024x768 #34405c,#59627a",
// "glow 40x40 #ffcc66 cels:4", "rect 64x64 #8a6a40 cels:5x7" (the scene
// files' reader drops "=" from attribute values). Colours are "#RRGGBB" or
// "#RRGGBBAA". Options follow the size and colours, in any order:
// - "look:<material>" chooses the surface (see Surface.h); without one the
//   shape and its colour choose, and "look:flat" keeps the colour plain;
// - "outline:#RRGGBB" rims the shape inside its edge with two pixels of that
//   colour, so a pointer shows on any ground;
// - each "layer:SHAPE/WxH/COLOUR/X/Y/DEG" (with "/#OUTLINE" at its end when
//   rimmed, then "/look:LOOK" when the piece has a material of its own) lays
//   a piece of that shape over each cel, centred on X,Y and turned DEG
//   degrees clockwise: a sign on a background, say. Under layers,
//   a shape whose colours are both clear is painted whole but left clear in
//   the alpha, which the layers alone fill: a backdrop whose alpha marks only
//   its foreground;
// - "labely:N" puts the label's middle on row N instead of the picture's
//   middle;
// - each "mark:X/Y/TEXT" writes one more short text, centred on X,Y of each
//   cel, as the label is written: the digits on a block's edges, say;
// - "shadow" draws the shape's silhouette in the first colour (give it an
//   alpha), softened at its rim;
// - "steps:A/B", for a gradient, fits its alpha to drawing that leaves
//   alphas up to A and writes those from B on opaque: across either step
//   the alpha is dithered between the step's ends, so that a slow fade
//   shows no edge where it crosses one (a sweep drawn in software);
// - "series:I/N" makes member I (from 0) of a numbered series of N
//   pictures, coloured that far from the first colour to the second, as
//   the cels of a strip are;
// - for a thing (below), "n:N" gives the number it takes (a gear's teeth,
//   a die's pips, 0 for an uncorked bottle), "turn:DEG" turns it DEG
//   degrees clockwise in its picture (a hammer laid on its side) and
//   "inset:N" fits it in the picture less N pixels on every side (a gear
//   turned about the picture's middle that must keep clear of what lies
//   around it).
// Any words after them are a label, written across the middle of each cel
// in the game's medium font.
//
// Shapes: rect (filled), frame (a 6-pixel outline), ellipse, arch (a
// rectangle under a half disc), triangle (pointing up), vgrad and hgrad
// (opaque gradients from the first colour to the second), glow (a disc
// fading out from its middle), hole (the colour all over but for a clear
// disc that fades in towards its rim), arrow (a triangle pointing right),
// spread (the two sheets of an open book with a gutter between them), tray
// (a vertical gradient under a clear top quarter), button (a plaque with
// rounded corners); the pieces of the frames around the game's boxes, whose
// pictures reach past the box's edge and carry their band on the side that
// meets it: ledge (a vertical gradient over the lower 13 of every 15 rows,
// clear above), wall (a horizontal gradient over the right 13 of every 30
// columns, clear to the left) and bracket (where the two bands cross,
// rounded outside, for a frame's corner). The cursors' shapes are
// drawn light on a dark outline, so they show on any ground: pointer (its
// tip on the picture's middle pixel, where the game holds the mouse), hand,
// loupe, gear, and go_up, go_down, go_left, go_right. The things a player
// looks for and carries are shapes too, drawn by their names (Things.h:
// key, lantern, die, hammer, glove, ...). Outside its shape a picture is clear, so
// the game's pixel hit tests follow the shape; its edges are as soft as the
// painter's coverage makes them. A strip of cels repeats the shape side by
// side, every other cel a little smaller and the colour moving to the
// second colour along the strip. Surfaces are shaded and textured with
// noise seeded by the description, gradients dithered, lights given a hot
// core: the same description always gives the same pixels (layers are laid
// plain unless they name a look).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/image/ImageLib.h"
#include "tools/mkdata/Surface.h"

namespace MkData {

struct PictureLayer;

struct PictureSpec {
    std::string mShape;
    int mWidth = 0;  // of one cel
    int mHeight = 0;
    uint32_t mColor = 0;  // 0xAARRGGBB
    uint32_t mColor2 = 0; // the first colour when none is given
    bool mSecondGiven = false;
    int mCels = 1; // columns of cels
    int mRows = 1; // rows of cels
    Look mLook = Look::Auto;
    bool mShadow = false;
    int mClearTo = -1;     // a gradient's alpha steps ("steps:"); -1 for none
    int mOpaqueFrom = 256;
    uint32_t mOutline = 0; // 0xAARRGGBB; 0 for none
    std::vector<PictureLayer> mLayers;
    int mLabelY = -1;   // the label's middle row; -1 for the picture's middle
    std::string mLabel; // UTF-8; empty for none
    struct Mark {
        int x, y;
        std::string text;
    };
    std::vector<Mark> mMarks;
    int mCount = -1;   // a thing's number; -1 for its own
    double mTurn = 0;  // a thing's turn, degrees clockwise
    int mInset = 0;    // pixels a thing keeps clear of each side of its cel
};

// A piece laid over each cel, centred on (mX, mY) of the cel and turned
// clockwise by mTurn degrees about that point.
struct PictureLayer {
    PictureSpec mSpec;
    double mX = 0;
    double mY = 0;
    double mTurn = 0;
};

// False with the reason for any text that is not a spec.
bool ParsePictureSpec(const std::string& text, PictureSpec* spec, std::string* error);

class LabelFont;

// True for a grained surface large enough that its file may be smaller as a
// JPEG (the colour) beside a PNG of its alpha than as one PNG (the game
// finds either under the same name). Lights, smooth gradients, shadows and
// plain colours stay PNG, where they are small and keep every step.
bool MayBePhoto(const PictureSpec& spec);

// The whole strip or grid, mCels x mWidth by mRows x mHeight; the label needs the font
// (without one it is left out).
std::unique_ptr<ImageLib::Image> RenderPicture(const PictureSpec& spec, const LabelFont* font = nullptr);

} // namespace MkData
