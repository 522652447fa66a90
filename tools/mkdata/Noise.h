#pragma once
// Seeded noise for the painter's textures and the dither that hides the
// steps of its gradients. Everything is a pure function of its arguments,
// so a picture is the same on every run and on every machine.
#include <cstdint>
#include <string>

namespace MkData {

// A well-mixed 32-bit hash of the numbers given.
uint32_t Hash(uint32_t a, uint32_t b = 0, uint32_t c = 0);
// A seed from a text, e.g. a picture's description.
uint32_t SeedOf(const std::string& text);

// Smooth value noise in [0, 1]: one lattice value per whole point, blended
// smoothly between them.
double ValueNoise(uint32_t seed, double x, double y);
// Octaves of value noise, each twice the frequency and half the weight of
// the one before, in [0, 1] around 0.5; the first has features `scale`
// pixels apart.
double Fractal(uint32_t seed, double x, double y, double scale, int octaves = 4);

// Cells of jittered points `scale` pixels apart: the distance to the
// nearest point and to the second nearest (in units of `scale`), and a
// number in [0, 1) that names the nearest point's cell.
struct Cells {
    double mNearest;
    double mSecond;
    double mId;
};
Cells CellNoise(uint32_t seed, double x, double y, double scale);

// Ordered dither: a threshold in (-0.5, 0.5) for the pixel, to add before
// rounding a channel, so a slow gradient becomes a fine pattern instead of
// bands (a repeating pattern, which the PNG files squeeze well).
double DitherOffset(int x, int y);

// Rounds a colour given in channels of 0..255 to 0xRRGGBB with the pixel's
// dither, under the alpha given as it is (the alpha is never dithered, so
// which pixels are clear, and so the hit tests, do not change).
uint32_t PackDithered(uint32_t alpha, double r, double g, double b, int x, int y);

} // namespace MkData
