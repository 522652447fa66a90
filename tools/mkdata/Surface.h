#pragma once
// The look of a generated picture's surface: what it is made of (stone,
// wood, cloth, leaves, water, metal, glass, paper, a painted backdrop, a
// smooth one, sky, cobbles, a carved moulding) and how the light falls on it. A shape is
// given depth by its distance from its own edge, so every shape, the ones
// to come included, is lit from the upper left with a rounded rim; the
// material adds grain from seeded noise. The colours the data names stay
// the colours of the flat middle of each surface, and the shape's alpha is
// never touched, so pixel hit tests stay as they were.
#include <cstdint>
#include <string>
#include <vector>

namespace MkData {

enum class Look {
    Auto, // chosen from the shape and its colour
    Flat,   // one colour, as the data names it
    Smooth, // a dithered gradient, no grain
    Painted,
    Sky,
    Cobbles,
    Stone,
    Wood,
    Cloth,
    Foliage,
    Water,
    Metal,
    Glass,
    Paper,
    Moulding,
};

// "flat", "stone", ... ; false for a word that names no look.
bool ParseLook(const std::string& word, Look* look);

// The look a shape of this colour and size gets when the data names none.
Look ChooseLook(const std::string& shape, uint32_t argb, double width, double height);

// What a surface needs to know of the picture it is drawn in. The colours
// play no part in the grain or the light, so surfaces that differ only in
// colour (a button's states, the diary's pages, the scenes' backdrops)
// share one field, made once.
struct SurfaceInput {
    Look mLook = Look::Flat;
    std::string mShape;
    uint32_t mSeed = 0;
    int mWidth = 0, mHeight = 0;  // the pixels shaded (one cel)
    std::vector<float> mCoverage; // of the shape, per pixel, 0..1
    double mBevel = 0;            // the width of the rounded rim, in pixels; 0 for none
    bool mVertical = true;        // which way a moulding's profile runs
    // The band a moulding's profile spans, rows from mBandTop or columns
    // from mBandLeft; 0 for the whole picture. Both for a corner, where the
    // two profiles meet on the mitre.
    double mBandRows = 0, mBandColumns = 0;
    double mBandTop = 0, mBandLeft = 0;
};

// Per pixel: the factor on each channel of the colour (grain times
// light), and the light added on top (gloss, and a lift on lit rims).
struct SurfaceField {
    int mWidth = 0, mHeight = 0;
    std::vector<float> mCoverage;
    std::vector<float> mFactor; // three a pixel
    std::vector<float> mAdded;
    double mStep = 1; // the grain's steps: coarser on a large surface
};

SurfaceField MakeSurfaceField(const SurfaceInput& input);

// The colour at a pixel of the field, 0x00RRGGBB in channels of 0..255,
// from a colour at `start` to one at `end` along the gradient's way (the
// same colour twice for none). Only the gradient is left to dither; the
// light and grain are rounded to whole steps (of two or three on a large
// surface), so they lie in even patches that the picture files keep small.
void ShadePixel(const SurfaceField& field, int x, int y, uint32_t from, uint32_t to, bool vertical, double start,
                double end, double rgb[3]);

} // namespace MkData
