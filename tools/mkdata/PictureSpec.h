#pragma once
// The sample game's pictures as the data describes them: "shape WxH colour"
// with an optional second colour after a comma, an optional "cels:N" and an
// optional "look:<material>" (see Surface.h; without one the shape and its
// colour choose, and "look:flat" keeps the colour plain),
// e.g. "ellipse 160x50 #3a4c66", "vgrad 1024x768 #34405c,#59627a",
// "glow 40x40 #ffcc66 cels:4" (the scene files' reader drops "=" from attribute
// values). Colours are "#RRGGBB" or "#RRGGBBAA". Any words after them are a
// label, written across the middle of each cel in the game's medium font.
//
// Shapes: rect (filled), frame (a 6-pixel outline), ellipse, arch (a
// rectangle under a half disc), triangle (pointing up), vgrad and hgrad
// (opaque gradients from the first colour to the second), glow (a disc
// fading out from its middle), hole (the colour all over but for a clear
// disc that fades in towards its rim), arrow (a triangle pointing right),
// spread (the two sheets of an open book with a gutter between them), tray
// (a vertical gradient under a clear top quarter). Outside its shape a picture is clear, so
// the game's pixel hit tests follow the shape; its edges are as soft as the
// painter's coverage makes them. A strip of cels repeats the shape side by
// side, every other cel a little smaller and the colour moving to the
// second colour along the strip. Surfaces are shaded and textured with
// noise seeded by the description, gradients dithered, lights given a hot
// core: the same description always gives the same pixels.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/image/ImageLib.h"
#include "tools/mkdata/Surface.h"

namespace MkData {

struct PictureSpec {
    std::string mShape;
    int mWidth = 0;  // of one cel
    int mHeight = 0;
    uint32_t mColor = 0;  // 0xAARRGGBB
    uint32_t mColor2 = 0; // the first colour when none is given
    int mCels = 1;
    Look mLook = Look::Auto;
    std::string mLabel; // UTF-8; empty for none
};

// False with the reason for any text that is not a spec.
bool ParsePictureSpec(const std::string& text, PictureSpec* spec, std::string* error);

class LabelFont;

// The whole strip, mCels x mWidth by mHeight; the label needs the font
// (without one it is left out).
std::unique_ptr<ImageLib::Image> RenderPicture(const PictureSpec& spec, const LabelFont* font = nullptr);

} // namespace MkData
