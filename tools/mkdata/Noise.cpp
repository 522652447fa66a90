/*
 * Deterministic noise built on one integer hash. Lattice turns the hash into values in [0, 1],
 * ValueNoise blends four lattice corners with a smooth fade, Fractal sums octaves of it, and
 * CellNoise finds the two nearest jittered points among the nine surrounding cells. DitherOffset
 * and PackDithered round colour channels against an 8x8 ordered threshold.
 */
#include "tools/mkdata/Noise.h"
#include "engine/util/Fnv1a.h"

#include <algorithm>
#include <cmath>

namespace MkData {

uint32_t Hash(uint32_t a, uint32_t b, uint32_t c)
{
    // The three inputs are combined, then mixed by alternating shifts and multiplies so each input
    // bit reaches all output bits.
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

uint32_t SeedOf(const std::string& text)
{
    return Hash(Jorl::Fnv1a32().Add(text).Value());
}

namespace {

// Dividing by 2^32 - 1 gives a value in [0, 1], both ends included.
double Lattice(uint32_t seed, int x, int y) { return Hash(seed, uint32_t(x), uint32_t(y)) / 4294967295.0; }

// 6t^5 - 15t^4 + 10t^3: 0 at 0, 1 at 1, flat at both ends so cells join without creases; 0.5 maps
// to 0.5.
double Smooth(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

} // namespace

double ValueNoise(uint32_t seed, double x, double y)
{
    // Floor, not truncation, so x = -0.3 lands in cell -1 with a fraction of 0.7.
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const double tx = Smooth(x - fx), ty = Smooth(y - fy);
    const double top = Lattice(seed, ix, iy) + (Lattice(seed, ix + 1, iy) - Lattice(seed, ix, iy)) * tx;
    const double bottom =
        Lattice(seed, ix, iy + 1) + (Lattice(seed, ix + 1, iy + 1) - Lattice(seed, ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
}

double Fractal(uint32_t seed, double x, double y, double scale, int octaves)
{
    // The scale is floored at 1e-6 to avoid dividing by zero.
    double sum = 0, weight = 0.5, total = 0, frequency = 1.0 / std::max(scale, 1e-6);
    for (int i = 0; i < octaves; ++i) {
        // Each octave is shifted so their lattices do not line up.
        sum += weight * ValueNoise(Hash(seed, uint32_t(i)), x * frequency + i * 17.31, y * frequency + i * 5.77);
        total += weight;
        weight *= 0.5;
        frequency *= 2;
    }
    // Four octaves weigh 0.5 + 0.25 + 0.125 + 0.0625 = 0.9375; dividing by that total keeps the
    // result in [0, 1].
    return sum / total;
}

Cells CellNoise(uint32_t seed, double x, double y, double scale)
{
    const double px = x / scale, py = y / scale;
    const int cx = int(std::floor(px)), cy = int(std::floor(py));
    // 9 exceeds any distance possible within the 3x3 neighbourhood, so the first point always
    // replaces it.
    Cells cells{9, 9, 0};
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            const uint32_t h = Hash(seed, uint32_t(cx + i), uint32_t(cy + j));
            // Each point is jittered within 0.15 to 0.85 of its cell.
            const double jx = cx + i + 0.15 + 0.7 * ((h & 0xFFFF) / 65535.0);
            const double jy = cy + j + 0.15 + 0.7 * ((h >> 16) / 65535.0);
            const double d = std::hypot(px - jx, py - jy);
            if (d < cells.mNearest) {
                cells.mSecond = cells.mNearest;
                cells.mNearest = d;
                cells.mId = Hash(h) / 4294967296.0;
            } else if (d < cells.mSecond) {
                cells.mSecond = d;
            }
        }
    return cells;
}

double DitherOffset(int x, int y)
{
    // The 8x8 Bayer matrix.
    static constexpr uint8_t kBayer[8][8] = {
        {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
        {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
        {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21}};
    // Cell values 0..63 become -0.4921875..0.4921875.
    return (kBayer[y & 7][x & 7] + 0.5) / 64.0 - 0.5;
}

uint32_t PackDithered(uint32_t alpha, double r, double g, double b, int x, int y)
{
    const double offset = DitherOffset(x, y);
    auto byte = [&](double v) { return uint32_t(std::clamp(std::floor(v + 0.5 + offset), 0.0, 255.0)); };
    return (std::min(alpha, 255u) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

} // namespace MkData
