/*
 * Turns a shape's coverage mask and a material into per-pixel shading, and picks a material when
 * the data names none. MakeSurfaceField runs in two passes: the first gives each covered pixel a
 * Texel (tone per channel and a bump height) from seeded Fractal, Hash or CellNoise patterns, plus
 * a rounded rim height taken from EdgeDistance. The second lights those heights from the upper
 * left into a colour factor and an added light per pixel. ShadePixel then applies the field to a
 * flat or gradient colour and rounds the change to the field's step. The size thresholds below set
 * both the grain step and the noise octaves.
 */
#include "tools/mkdata/Surface.h"

#include "tools/mkdata/Noise.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace MkData {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Pixels above which a surface keeps to broad grain.
constexpr size_t kLargeSurface = 65536;
// Together with kLargeSurface, these pixel counts pick mStep (1 up to 2000, then 2, 3 above 65536,
// 4 above 200000) and the octaves (3 up to 8000, 2 above, 1 above 65536) in MakeSurfaceField.
constexpr size_t kHugeSurface = 200000;
constexpr size_t kMediumSurface = 8000;
constexpr size_t kSmallSurface = 2000;

struct Named {
    const char* mName;
    Look mLook;
};
// The words ParseLook accepts; Auto has no word, so the data can only reach it by naming none.
constexpr Named kLooks[] = {
    {"flat", Look::Flat},       {"painted", Look::Painted}, {"sky", Look::Sky},     {"cobbles", Look::Cobbles},
    {"stone", Look::Stone},     {"wood", Look::Wood},       {"cloth", Look::Cloth}, {"foliage", Look::Foliage},
    {"water", Look::Water},     {"metal", Look::Metal},     {"glass", Look::Glass}, {"paper", Look::Paper},
    {"moulding", Look::Moulding}, {"smooth", Look::Smooth},
};

double Smoothstep(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Squared distances to the nearest zero along one line (Felzenszwalb and
// Huttenlocher's lower envelope of parabolas).
void DistanceLine(const double* f, double* d, int n, std::vector<int>& v, std::vector<double>& z)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // v holds the sample positions whose parabolas form the lower envelope and z the points where
    // one parabola takes over from the next; the caller provides v with n slots and z with n + 1.
    int k = 0;
    v[0] = 0;
    z[0] = -kInf;
    z[1] = kInf;
    for (int q = 1; q < n; ++q) {
        double s;
        for (;;) {
            const int p = v[size_t(k)];
            // Where the parabola rooted at q crosses the one rooted at p; if that lies before the
            // last boundary, p is hidden and is dropped from the envelope.
            s = ((f[q] + double(q) * q) - (f[p] + double(p) * p)) / (2.0 * q - 2.0 * p);
            if (s > z[size_t(k)] || k == 0)
                break;
            --k;
        }
        if (s <= z[size_t(k)] && k == 0) {
            v[0] = q;
            z[0] = -kInf;
            z[1] = kInf;
            continue;
        }
        ++k;
        v[size_t(k)] = q;
        z[size_t(k)] = s;
        z[size_t(k) + 1] = kInf;
    }
    k = 0;
    // Second pass walks the envelope left to right and reads off, for each q, the parabola in
    // charge there.
    for (int q = 0; q < n; ++q) {
        while (z[size_t(k) + 1] < q)
            ++k;
        const int p = v[size_t(k)];
        // For example, a pixel 3 samples from the nearest zero gets (3)^2 + 0 = 9, which
        // EdgeDistance later turns into 3 by its square root.
        d[q] = (q - p) * double(q - p) + f[p];
    }
}

// Each pixel's distance to the nearest pixel outside the shape, the ring
// of pixels around the picture counted as outside.
std::vector<double> EdgeDistance(const std::vector<float>& coverage, int width, int height)
{
    // The picture is padded by a ring of zeros, so a covered pixel on the picture's border is 1
    // away from outside rather than far from it.
    const int w = width + 2, h = height + 2;
    constexpr double kFar = 1e12;
    std::vector<double> grid(size_t(w) * size_t(h), 0.0);
    // A pixel at least half covered counts as inside and starts at kFar; the rest are the zeros
    // distances are measured to. kFar is large but finite, so the parabola arithmetic stays
    // finite.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            grid[size_t(y + 1) * size_t(w) + size_t(x + 1)] =
                coverage[size_t(y) * size_t(width) + size_t(x)] >= 0.5f ? kFar : 0.0;
    const int longest = std::max(w, h);
    // One set of buffers serves both passes, sized for the longer padded side; z needs one more
    // slot than v.
    std::vector<double> f(size_t(longest) + 1), d(size_t(longest) + 1), z(size_t(longest) + 2);
    std::vector<int> v(size_t(longest) + 1);
    // Columns first, then rows: squared distances separate by axis, so the second pass over the
    // column results gives the exact squared distance in two dimensions.
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y)
            f[size_t(y)] = grid[size_t(y) * size_t(w) + size_t(x)];
        DistanceLine(f.data(), d.data(), h, v, z);
        for (int y = 0; y < h; ++y)
            grid[size_t(y) * size_t(w) + size_t(x)] = d[size_t(y)];
    }
    std::vector<double> out(size_t(width) * size_t(height));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            f[size_t(x)] = grid[size_t(y) * size_t(w) + size_t(x)];
        DistanceLine(f.data(), d.data(), w, v, z);
        // The padding rows and columns are still run, since they feed the column results, but they
        // are not written out. For example, the middle pixel of a fully covered 3-pixel-wide strip
        // gets distance 2.
        if (y == 0 || y == h - 1)
            continue;
        for (int x = 1; x < w - 1; ++x)
            out[size_t(y - 1) * size_t(width) + size_t(x - 1)] = std::sqrt(d[size_t(x)]);
    }
    return out;
}

// Hue in degrees 0..360, saturation and value 0..1, from the low 24 bits of an ARGB value; a grey
// has hue 0 and saturation 0.
void ToHsv(uint32_t argb, double* hue, double* saturation, double* value)
{
    const double r = ((argb >> 16) & 0xFF) / 255.0, g = ((argb >> 8) & 0xFF) / 255.0, b = (argb & 0xFF) / 255.0;
    const double high = std::max({r, g, b}), low = std::min({r, g, b});
    *value = high;
    *saturation = high > 0 ? (high - low) / high : 0;
    double h = 0;
    if (high > low) {
        if (high == r)
            h = 60 * std::fmod((g - b) / (high - low) + 6, 6.0);
        else if (high == g)
            h = 60 * ((b - r) / (high - low) + 2);
        else
            h = 60 * ((r - g) / (high - low) + 4);
    }
    *hue = h;
}

// What the material makes of one pixel: a tone per channel multiplying
// the colour, a height added to the rim's, and how glossy it is.
struct Texel {
    // The neutral texel: factor 1 on every channel and no bump, so Flat, Smooth and Auto keep the
    // named colour.
    double mRed = 1, mGreen = 1, mBlue = 1;
    double mBump = 0;
};

// Used only in the lighting pass: mStrength scales the highlight, mShininess is its exponent (a
// higher value gives a tighter spot), and mRelief scales how far the diffuse light strays from 1.
struct Gloss {
    double mStrength = 0;
    double mShininess = 1;
    double mRelief = 1; // how deep the light and shade of the rim go
};

Gloss GlossOf(Look look)
{
    switch (look) {
    case Look::Metal:
        return {0.55, 24, 1.25};
    case Look::Glass:
        return {0.8, 48, 0.8};
    case Look::Water:
        return {0.45, 30, 0.6};
    case Look::Foliage:
        return {0.05, 8, 0.9};
    case Look::Paper:
    case Look::Cloth:
        return {0, 1, 0.7};
    default:
        // Every look not listed, stone and wood included, gets a faint broad highlight and full
        // relief.
        return {0.08, 10, 1};
    }
}

// An untinted texel: the same factor on all three channels.
Texel Gray(double tone, double bump = 0)
{
    Texel t;
    t.mRed = t.mGreen = t.mBlue = tone;
    t.mBump = bump;
    return t;
}

// Blocks of masonry in courses, every other course shifted by half a block.
Texel Masonry(uint32_t seed, double x, double y, double course, int octaves)
{
    // Each course is `course` pixels high and each block 2.1 courses long. Odd rows, negative ones
    // included since fmod keeps the sign, are shifted by half a block; for course 20 a block is 42
    // long and odd rows are shifted 21.
    const double row = std::floor(y / course);
    const double length = course * 2.1;
    const double shift = std::fmod(row, 2.0) != 0 ? length / 2 : 0;
    const double column = std::floor((x + shift) / length);
    const double inX = x + shift - column * length, inY = y - row * course;
    // The mortar line is at least 1.2 pixels, wider on large courses (course / 14).
    const double mortar = std::max(1.2, course / 14);
    const double edge = std::min({inX, length - inX, inY, course - inY});
    // A large wall keeps its grain faint, which its file keeps small.
    const double grain = (Fractal(seed, x, y, 6, octaves) - 0.5) * (octaves > 1 ? 1 : 0.5);
    // Mortar is a flat mid grey with no bump, so it reads as a groove once the block edges rise.
    if (edge < mortar)
        return Gray(0.72 + grain * 0.2, 0);
    // One value in 0..1 for each block, from its row and column, so a block keeps one tone and
    // warmth all over.
    const double block = Hash(seed, uint32_t(int(row)), uint32_t(int(column))) / 4294967295.0;
    const double blotch = Fractal(seed + 7, x, y, course * 0.8, octaves > 1 ? 3 : 1) - 0.5;
    // The bump rises over 3 pixels past the mortar, so each block gets a bevelled face.
    Texel t = Gray(1.0 + block * 0.16 + grain * 0.32 + blotch * 0.18, 1.8 * Smoothstep(mortar, mortar + 3, edge));
    t.mRed *= 1 + (block - 0.5) * 0.04; // a little warmer or colder, block by block
    t.mBlue *= 1 - (block - 0.5) * 0.04;
    return t;
}

Texel Grain(uint32_t seed, double x, double y, int octaves)
{
    const double grain = Fractal(seed, x, y, 5, octaves) - 0.5;
    const double weather = Fractal(seed + 11, x, y, 30, 2) - 0.5;
    // A dark speck where the pixel's hash is a multiple of 23, so about one pixel in 23.
    const double speck = Hash(seed, uint32_t(int(x)), uint32_t(int(y))) % 23 == 0 ? -0.08 : 0;
    return Gray(1 + grain * 0.35 + weather * 0.3 + speck, grain * 1.5);
}

Texel WoodAt(uint32_t seed, double along, double across, double width, int octaves)
{
    // Planks across a wide surface, their seams dark.
    double plank = 0, inPlank = across;
    // A face at least 36 wide is split into planks of about 26; for width 80, count = lround(3.08)
    // = 3 and each plank is 26.67. The first 1.3 and last 0.7 of each plank form the seam.
    if (width >= 36) {
        const int count = std::max(2, int(std::lround(width / 26)));
        const double each = width / count;
        plank = std::floor(across / each);
        inPlank = across - plank * each;
        if (inPlank < 1.3 || each - inPlank < 0.7)
            return Gray(0.5, -1.5);
    }
    // Each plank gets its own seed, so its rings, warp and tone differ from its neighbours'.
    const uint32_t s = Hash(seed, uint32_t(int(plank)));
    const double warp = (Fractal(s, along * 0.12, across, 14, 3) - 0.5) * 9;
    // Rings 5.2 pixels apart across the grain, bent by the warp; ring cubed keeps the dark bands
    // narrow.
    const double ring = 0.5 + 0.5 * std::sin((across + warp) * 2 * kPi / 5.2);
    const double fine = octaves > 1 ? Fractal(s + 1, along * 0.07, across, 2.2, 2) - 0.5 : 0.0;
    const double tone = 0.86 + (Hash(s) % 100) / 100.0 * 0.1 + std::pow(ring, 3) * 0.12 + fine * 0.22;
    Texel t = Gray(tone, ring * 0.8);
    t.mBlue *= 0.97;
    return t;
}

Texel ClothAt(uint32_t seed, double x, double y, double width, double height, int octaves)
{
    const bool tall = height > width;
    // Folds run along the longer side and repeat across the shorter.
    const double along = tall ? y : x, across = tall ? x : y;
    // The fold spacing divides the shorter side into whole folds of about 40, at least 8; for a
    // 100-pixel side, round(2.5) = 3 folds of 33.3.
    const double span = std::max(8.0, std::min(width, height) / std::max(1.0, std::round(std::min(width, height) / 40)));
    const double warp = (Fractal(seed, along, across, 60, 2) - 0.5) * span * 0.6;
    const double fold = std::sin((across + warp) * 2 * kPi / span);
    // A fine crosshatch from the product of two sines, nearly a pixel in period, for the threads.
    const double weave = 0.5 * (std::sin(x * kPi * 0.95) * std::sin(y * kPi * 0.95));
    const double fuzz = octaves > 1 ? Fractal(seed + 3, x, y, 3, 2) - 0.5 : 0.0;
    // A large cloth falls in gentler folds, which its file keeps small.
    return Gray(1 + weave * 0.05 + fuzz * 0.12, fold * span * (octaves > 1 ? 0.12 : 0.06));
}

Texel FoliageAt(uint32_t seed, double x, double y)
{
    const Cells leaf = CellNoise(seed, x * 1.1, y, 7);
    // Small where a pixel is about as near the second cell as the nearest, that is, on a border
    // between leaves, which is darkened by 0.25.
    const double edge = leaf.mSecond - leaf.mNearest;
    const double clump = Fractal(seed + 5, x, y, 45, 3) - 0.5;
    const double tone = 0.72 + leaf.mId * 0.42 + clump * 0.5 - (edge < 0.12 ? 0.25 : 0);
    Texel t = Gray(tone, 2.5 * std::sqrt(std::max(0.0, 1 - leaf.mNearest)));
    // The lit leaves a little yellower.
    t.mRed *= 1 + (leaf.mId - 0.5) * 0.16;
    t.mBlue *= 1 - (leaf.mId - 0.5) * 0.1;
    return t;
}

Texel WaterAt(uint32_t seed, double x, double y, double height, int octaves)
{
    const double ripple = Fractal(seed, x * 0.22, y, 6, octaves);
    const double streak = Smoothstep(0.56, 0.72, ripple);
    // The tone falls by up to 0.2 from top to bottom; a zero height uses the middle.
    const double depth = height > 0 ? y / height : 0.5;
    Texel t = Gray(1.08 - depth * 0.2 + streak * 0.3, ripple * 3);
    t.mBlue *= 1.04;
    return t;
}

Texel PaperAt(uint32_t seed, double x, double y, double edge, bool large)
{
    // A large sheet (a diary page, and there are many) keeps to its
    // browned rim, which its file keeps small; a small one shows stains
    // and fibres too.
    const double mottle = large ? 0 : Fractal(seed, x, y, 40, 3) - 0.5;
    const double fibre = large ? 0 : Fractal(seed + 9, x * 0.35, y, 3, 2) - 0.5;
    // The rim browns: tone 0.84 on the edge, rising to full over 24 pixels on a large sheet and 10
    // on a small one. This needs the real edge distance, which is why MakeSurfaceField computes it
    // for paper even without a bevel.
    const double burn = 0.84 + 0.16 * Smoothstep(0, large ? 24 : 10, edge);
    Texel t = Gray((1 + mottle * 0.16 + fibre * 0.05) * burn, large ? 0 : mottle);
    t.mBlue *= 0.98 + 0.02 * burn;
    return t;
}

Texel CobblesAt(uint32_t seed, double x, double y)
{
    const Cells stone = CellNoise(seed, x * 0.7, y, 22);
    // Gap is small near the border between two cells; below 0.09 it is the joint, a darker flat
    // grey, and above it the stone's bump climbs up to 0.45.
    const double gap = stone.mSecond - stone.mNearest;
    const double grain = Fractal(seed + 2, x, y, 4, 2) - 0.5;
    if (gap < 0.09)
        return Gray(0.55 + grain * 0.2, 0);
    return Gray(0.85 + stone.mId * 0.3 + grain * 0.25, 5 * Smoothstep(0.09, 0.45, gap));
}

} // namespace

// A linear search over kLooks; *look is left unchanged when the word is not found.
bool ParseLook(const std::string& word, Look* look)
{
    for (const Named& named : kLooks)
        if (word == named.mName) {
            *look = named.mLook;
            return true;
        }
    return false;
}

// Shape names decide first; otherwise the colour's hue, saturation and value do. For example
// 0xFF8B5A2B has value 0.55, saturation 0.69 and hue 29: it falls in 15..58, is too saturated for
// paper and too dark for brass, so it is Wood.
Look ChooseLook(const std::string& shape, uint32_t argb, double width, double height)
{
    if (shape == "vgrad" || shape == "hgrad" || shape == "hole")
        return Look::Painted;
    if (shape == "tray")
        return Look::Wood;
    if (shape == "spread")
        return Look::Paper;
    if (shape == "button")
        return Look::Painted; // a lacquered plaque
    if (shape == "glow")
        return Look::Flat; // drawn as a light, not a surface
    if (shape == "ledge" || shape == "wall" || shape == "bracket")
        return Look::Moulding; // a frame's carved bars
    double hue, saturation, value;
    ToHsv(argb, &hue, &saturation, &value);
    // Checked before the grey test, so a dark grey is Painted, not Stone.
    if (value < 0.18 && saturation < 0.3)
        return Look::Painted; // a dark opening, a shadow: no grain to see
    if (saturation < 0.2)
        return value > 0.7 ? Look::Metal : Look::Stone;
    // Inside the warm band the order matters: a pale, weakly coloured yellow is paper before a
    // bright, strongly coloured one can be metal.
    if (hue >= 15 && hue < 58) {
        if (value > 0.72 && saturation < 0.45)
            return Look::Paper;
        if (value >= 0.65 && saturation >= 0.5)
            return Look::Metal; // gold and brass
        return Look::Wood;
    }
    if (hue >= 58 && hue < 170)
        return Look::Foliage;
    if (hue >= 170 && hue < 260) {
        // Only a wide ellipse, more than 1.8 times as wide as high, reads as water; other blues
        // are glass when light and stone when dark.
        if (shape == "ellipse" && width > 1.8 * height)
            return Look::Water;
        return value > 0.55 ? Look::Glass : Look::Stone;
    }
    return Look::Cloth;
}

// Both passes skip uncovered pixels, which keep factor 1 and no added light. in.mCoverage must
// hold mWidth * mHeight values.
SurfaceField MakeSurfaceField(const SurfaceInput& in)
{
    const int w = in.mWidth, h = in.mHeight;
    const size_t count = size_t(w) * size_t(h);
    SurfaceField field;
    field.mWidth = w;
    field.mHeight = h;
    field.mCoverage = in.mCoverage;
    // Neutral factors and no added light, which a zero-sized input returns as is.
    field.mFactor.assign(count * 3, 1.0f);
    field.mAdded.assign(count, 0.0f);
    if (w <= 0 || h <= 0)
        return field;

    // Edge distances are needed only for a bevel or for paper's browned rim; otherwise every pixel
    // gets 1e9, which neither use reads.
    const std::vector<double> edge = in.mBevel > 0 || in.mLook == Look::Paper ? EdgeDistance(in.mCoverage, w, h)
                                                                                : std::vector<double>(count, 1e9);
    // The rim's height: rising over the bevel's width, flat beyond.
    std::vector<double> height(count, 0.0);
    std::vector<Texel> texels(count);
    const double side = std::min(w, h);
    const bool large = count > kLargeSurface;
    // The larger the surface, the coarser the steps of its grain.
    field.mStep = count > kHugeSurface ? 4 : large ? 3 : count > kSmallSurface ? 2 : 1;
    // The larger the surface, the broader its grain, which its file keeps
    // small (the pictures together are held to a budget).
    const int octaves = large ? 1 : count > kMediumSurface ? 2 : 3;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            if (in.mCoverage[i] <= 0.0f)
                continue;
            // Noise is sampled at the pixel's centre.
            const double px = x + 0.5, py = y + 0.5;
            Texel t;
            switch (in.mLook) {
            case Look::Smooth:
                break;
            case Look::Painted: {
                // Faint, and left out on a backdrop, where it would hardly
                // show and would weigh most in the files.
                const double mottle = large ? 0.0 : Fractal(in.mSeed, px, py, 300, 2) - 0.5;
                t = Gray(1 + mottle * 0.05);
                break;
            }
            case Look::Sky: {
                const double cloud = Smoothstep(0.5, 0.78, Fractal(in.mSeed, px * 0.45, py, 70, 5));
                t = Gray(1 + cloud * 0.22 + (Fractal(in.mSeed + 1, px, py, 200, 2) - 0.5) * 0.1);
                break;
            }
            case Look::Cobbles:
                t = CobblesAt(in.mSeed, px, py);
                break;
            case Look::Stone:
                // Walls and gates are built of blocks; a smaller stone is one piece.
                t = w >= 250 && h >= 120 ? Masonry(in.mSeed, px, py, std::clamp(std::round(std::min(h, 400) / 9.0), 12.0, 34.0), octaves)
                               : Grain(in.mSeed, px, py, octaves);
                break;
            case Look::Wood:
                // WoodAt takes its arguments along, then across, so x and y are swapped on a tall
                // surface to keep the grain along the longer side.
                t = w >= h ? WoodAt(in.mSeed, px, py, h, octaves) : WoodAt(in.mSeed, py, px, w, octaves);
                break;
            case Look::Cloth:
                t = ClothAt(in.mSeed, px, py, w, h, octaves);
                break;
            case Look::Foliage:
                t = FoliageAt(in.mSeed, px, py);
                break;
            case Look::Water:
                t = WaterAt(in.mSeed, px, py, h, octaves);
                break;
            case Look::Metal: {
                const double brush = Fractal(in.mSeed, px * 0.08, py, 2.5, std::min(octaves, 2)) - 0.5;
                t = Gray(1 + brush * 0.14, brush * 0.4);
                break;
            }
            case Look::Glass: {
                // Two bands of sheen across the pane, as a window shows the sky.
                const double band = std::fmod((px + py * 0.8) / std::max(side, 8.0) + 10, 1.0);
                t = Gray(1 + 0.16 * Smoothstep(0.08, 0.14, band) * (1 - Smoothstep(0.22, 0.26, band)) +
                         0.1 * Smoothstep(0.34, 0.37, band) * (1 - Smoothstep(0.40, 0.43, band)));
                break;
            }
            case Look::Paper:
                t = PaperAt(in.mSeed, px, py, edge[i], large);
                break;
            case Look::Moulding: {
                // A carved bar across the strip: two rounded ridges with a
                // bright bead between them.
                const double across = in.mBandRows > 0 ? (py - in.mBandTop) / in.mBandRows : py / h;
                const double along = in.mBandColumns > 0 ? (px - in.mBandLeft) / in.mBandColumns : px / w;
                const double a = std::clamp(in.mBandRows > 0 && in.mBandColumns > 0 ? std::min(across, along)
                                            : in.mVertical                          ? across
                                                                                    : along,
                                            0.0, 1.0);
                const double ridge = std::sin(a * kPi);
                // A narrow bright bead at the middle of the profile, about 0.07 of the band wide.
                const double bead = std::exp(-std::pow((a - 0.5) / 0.07, 2));
                // The bump scales with the shorter side, so a thick frame carves as deep for its
                // size as a thin one.
                t = Gray(0.8 + 0.25 * ridge + 0.35 * bead, (ridge * 3 + bead * 2) * side / 15);
                break;
            }
            case Look::Auto:
            case Look::Flat:
                break;
            }
            texels[i] = t;
            double rim = 0;
            if (in.mBevel > 0) {
                const double d = std::max(edge[i] - 0.5, 0.0);
                const double r = std::min(d / in.mBevel, 1.0);
                // The rim rises as 1 - (1 - r)^2, steep at the edge and flat at the bevel's width.
                // For example, bevel 4 and an edge distance of 2.5 give d = 2, r = 0.5 and a rim
                // of 3.
                rim = in.mBevel * (1 - (1 - r) * (1 - r));
            }
            height[i] = rim + t.mBump;
        }
    }

    // Lit from the upper left; a flat surface keeps its own colour.
    const double lx = -0.5, ly = -0.7, lz = 0.9;
    const double ll = std::sqrt(lx * lx + ly * ly + lz * lz);
    const double Lx = lx / ll, Ly = ly / ll, Lz = lz / ll;
    // The half vector between the light and a viewer straight above, used for the highlight.
    const double hx = Lx, hy = Ly, hz = Lz + 1;
    const double hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    const Gloss gloss = GlossOf(in.mLook);
    // The highlight a flat pixel would get; it is subtracted below, so a flat middle keeps its
    // colour and only slopes shine.
    const double flatSpecular = std::pow(hz / hl, gloss.mShininess);
    // Height lookup for the slope: a neighbour outside the picture takes the pixel's own height,
    // and an uncovered neighbour counts as height 0, so shapes slope down at their edges.
    auto at = [&](int x, int y, size_t fallback) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return height[fallback];
        const size_t i = size_t(y) * size_t(w) + size_t(x);
        return in.mCoverage[i] > 0.0f ? height[i] : 0.0;
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            if (in.mCoverage[i] <= 0.0f)
                continue;
            // Central differences over two pixels give the slope; the normal (-dx, -dy, 1) is
            // normalised next.
            const double dx = (at(x + 1, y, i) - at(x - 1, y, i)) / 2;
            const double dy = (at(x, y + 1, i) - at(x, y - 1, i)) / 2;
            const double nl = std::sqrt(dx * dx + dy * dy + 1);
            const double nx = -dx / nl, ny = -dy / nl, nz = 1 / nl;
            // Divided by Lz, so a flat normal gives exactly 1 and a slope facing the light gives
            // more.
            const double diffuse = (nx * Lx + ny * Ly + nz * Lz) / Lz;
            // Relief deepens or softens the shading around 1; no pixel falls below 0.35 of its
            // colour.
            const double light = std::max(0.35, 1 + (diffuse - 1) * gloss.mRelief);
            double specular = 0;
            if (gloss.mStrength > 0) {
                const double nh = std::max(0.0, (nx * hx + ny * hy + nz * hz) / hl);
                specular = std::max(0.0, std::pow(nh, gloss.mShininess) - flatSpecular) * gloss.mStrength * 255;
            }
            if (in.mLook == Look::Glass)
                specular += (1 - nz) * 90; // the rim catches more light
            const Texel& tx = texels[i];
            field.mFactor[i * 3] = float(tx.mRed * light);
            field.mFactor[i * 3 + 1] = float(tx.mGreen * light);
            field.mFactor[i * 3 + 2] = float(tx.mBlue * light);
            // Lit slopes (light above 1) also get a small lift of 10 per unit, added after the
            // colour factor.
            field.mAdded[i] = float(specular + std::max(0.0, light - 1) * 10);
        }
    }
    return field;
}

void ShadePixel(const SurfaceField& field, int x, int y, uint32_t from, uint32_t to, bool vertical, double start,
                double end, double rgb[3])
{
    // x and y are within the field; the field's size must match the picture being shaded.
    const size_t i = size_t(y) * size_t(field.mWidth) + size_t(x);
    const double position = (vertical ? y : x) + 0.5;
    // Gradient position from the pixel centre along its axis; equal start and end, as callers pass
    // for a single colour, give t = 0 and only `from`.
    const double t = end > start ? std::clamp((position - start) / (end - start), 0.0, 1.0) : 0.0;
    for (int c = 0; c < 3; ++c) {
        const int shift = 16 - 8 * c;
        const double a = double((from >> shift) & 0xFF), b = double((to >> shift) & 0xFF);
        const double base = a + (b - a) * t;
        // The change the field makes: the factor's departure from 1 times the base colour, plus
        // the added light.
        const double rest = base * (double(field.mFactor[i * 3 + size_t(c)]) - 1) + double(field.mAdded[i]);
        // A large surface steps its grain two at a time: half the edges
        // between patches, which its file keeps small, and no step to see.
        const double step = field.mStep;
        // The change is rounded to a multiple of the step while the base keeps its fractions; with
        // step 2, a change of 5 becomes 2 * round(2.5) = 6, and the result is held to 0..255.
        rgb[c] = std::clamp(base + step * std::round(rest / step), 0.0, 255.0);
    }
}

} // namespace MkData
