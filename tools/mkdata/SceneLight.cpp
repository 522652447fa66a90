/*
 * Paints the shadows and lamplight a scene's objects cast into its backdrop pictures. FindCastings
 * walks the placements in drawing order and keeps the backdrops met so far. Each later backdrop
 * adds its rectangle as hidden to the earlier ones, each small warm additive glow adds a light to
 * all of them, and each large opaque object that stays adds a shadow. ApplyCastings then takes one
 * drawn backdrop and gathers a blurred, offset alpha mask of every shadowing object into a shade
 * map. It darkens and lights each pixel that no later backdrop hides, using the Castings that
 * FindCastings keyed by the backdrop's image path.
 */
#include "tools/mkdata/SceneLight.h"

#include <algorithm>
#include <cmath>

namespace MkData {

namespace {

// A backdrop's picture must be at least this wide.
constexpr int kFullWidth = 1024;
// Objects smaller than this many pixels cast none; nor do those that leave
// the scene (taken, opened, gone), whose shadow would stay behind.
constexpr int kShadowArea = 4000;
// The mask is padded by three times this radius, because each of Blur's three box passes spreads a
// value this far.
constexpr int kShadowBlur = 4;
// Shade is rounded to sixths before it darkens anything.
constexpr double kShadowSteps = 6;
// A light's glow is rounded to 32nds.
constexpr double kLightSteps = 32;
// A shadow falls 7 pixels right and 9 down of its object.
constexpr int kShadowX = 7, kShadowY = 9;
// A fully shaded pixel keeps half its colour: dark = 1 - 0.5 * 1.
constexpr double kShadowDepth = 0.5;
// A flame's glow is no larger than this on either side.
constexpr int kLampSize = 128;

// Clamps, then rounds to the nearest integer: 300.4 gives 255 and 12.6 gives 13.
uint32_t Round(double channel) { return uint32_t(std::lround(std::clamp(channel, 0.0, 255.0))); }

// A ghost, non-additive picture at the left edge and not above the top, at least full width, with
// both colours fully opaque, drawn as a gradient or a plain rect.
bool IsBackdrop(const ScenePlacement& placed, const PictureSpec& spec)
{
    return placed.mGhost && !placed.mAdditive && placed.mLeft == 0 && placed.mTop >= 0 &&
           spec.mWidth >= kFullWidth && (spec.mColor >> 24) == 0xFF && (spec.mColor2 >> 24) == 0xFF &&
           (spec.mShape == "vgrad" || spec.mShape == "hgrad" || spec.mShape == "rect");
}

// A warm, bright glow of a lamp or candle's size.
bool IsFlame(const PictureSpec& spec)
{
    if (spec.mShape != "glow" || spec.mWidth > kLampSize || spec.mHeight > kLampSize)
        return false;
    // For #ffcc66, r=255, g=204 and b=102, which passes every test (r-b=153). A white glow fails g
    // > b.
    const int r = int((spec.mColor >> 16) & 0xFF), g = int((spec.mColor >> 8) & 0xFF), b = int(spec.mColor & 0xFF);
    return r >= 0xC0 && r >= g && g > b && r - b >= 0x60;
}

// Three box blurs of the radius, along rows then columns: close to a
// gaussian.
std::vector<float> Blur(std::vector<float> values, int width, int height, int radius)
{
    // Scratch space for one row or column, reused so each average reads unblurred values.
    std::vector<float> line;
    for (int pass = 0; pass < 3; ++pass) {
        for (int axis = 0; axis < 2; ++axis) {
            // Axis 0 runs along rows (height lines of width values), and axis 1 runs down columns.
            const int lines = axis == 0 ? height : width, length = axis == 0 ? width : height;
            line.assign(size_t(length), 0.0f);
            for (int l = 0; l < lines; ++l) {
                // A reference, so the same accessor both reads and writes back the l-th line along
                // the current axis.
                auto at = [&](int i) -> float& {
                    return axis == 0 ? values[size_t(l) * size_t(width) + size_t(i)]
                                     : values[size_t(i) * size_t(width) + size_t(l)];
                };
                // The window for i=0 covers -radius..radius, with values outside the line counted
                // as zero. Edges therefore fade towards zero, which is why callers pad.
                double sum = 0;
                for (int i = -radius; i <= radius; ++i)
                    sum += i >= 0 && i < length ? at(i) : 0.0f;
                for (int i = 0; i < length; ++i) {
                    // Always divided by the full window of 2r+1, even at the ends.
                    line[size_t(i)] = float(sum / (2 * radius + 1));
                    // Slides the window: the value at i+r+1 enters and the one at i-r leaves.
                    const int out = i - radius, in = i + radius + 1;
                    sum += (in < length ? at(in) : 0.0f) - (out >= 0 ? at(out) : 0.0f);
                }
                for (int i = 0; i < length; ++i)
                    at(i) = line[size_t(i)];
            }
        }
    }
    return values;
}

} // namespace

void FindCastings(const std::vector<ScenePlacement>& scene, const SpecOf& specOf,
                  std::map<std::string, Castings>* castings)
{
    // Backdrops seen so far in scene order. Only they collect what a later placement casts.
    std::vector<std::string> backdrops;
    for (const ScenePlacement& placed : scene) {
        // Placements without a shown first picture, such as hit zones, cast nothing.
        if (placed.mImage.empty())
            continue;
        const PictureSpec* spec = specOf(placed.mImage);
        if (!spec)
            continue;
        if (IsBackdrop(placed, *spec)) {
            // The rectangle in canvas coordinates goes to every earlier backdrop, not to this one.
            const std::array<int, 4> rect = {placed.mLeft, placed.mTop, placed.mLeft + spec->mWidth,
                                             placed.mTop + spec->mHeight};
            for (const std::string& path : backdrops)
                (*castings)[path].mHidden.push_back(rect);
            // Creates the entry if needed and records where the backdrop lies on the canvas.
            Castings& backdrop = (*castings)[placed.mImage];
            backdrop.mLeft = placed.mLeft;
            backdrop.mTop = placed.mTop;
            backdrops.push_back(placed.mImage);
            continue;
        }
        if (placed.mAdditive && IsFlame(*spec)) {
            // Centred on the glow, with twice its larger side as radius: a 40x40 glow at (100,200)
            // lights a disc round (120,220) of radius 80.
            const CastLight light{placed.mLeft + spec->mWidth / 2.0, placed.mTop + spec->mHeight / 2.0,
                                  std::max(spec->mWidth, spec->mHeight) * 2.0, spec->mColor};
            for (const std::string& path : backdrops)
                (*castings)[path].mLights.push_back(light);
            continue;
        }
        // No shadow for additive pictures, glows, holes, mostly clear colours (alpha below 0x80),
        // small pictures (60x60 = 3600 < 4000) or objects that leave.
        if (placed.mAdditive || spec->mShape == "glow" || spec->mShape == "hole" || (spec->mColor >> 24) < 0x80 ||
            spec->mWidth * spec->mHeight < kShadowArea || placed.mLeaves)
            continue;
        for (const std::string& path : backdrops)
            (*castings)[path].mShadows.push_back({placed.mImage, placed.mLeft, placed.mTop});
    }
}

void ApplyCastings(ImageLib::Image& backdrop, const Castings& castings, const ScenePicture& picture)
{
    const int width = backdrop.mWidth, height = backdrop.mHeight;
    // How dark and how lit each pixel is, gathered before the colours change.
    std::vector<float> shade(size_t(width) * size_t(height), 0.0f);
    for (const CastShadow& shadow : castings.mShadows) {
        // Objects the callback cannot draw cast nothing.
        const std::unique_ptr<ImageLib::Image> object = picture(shadow.mImage);
        if (!object)
            continue;
        const int pad = kShadowBlur * 3;
        const int w = object->mWidth + 2 * pad, h = object->mHeight + 2 * pad;
        std::vector<float> mask(size_t(w) * size_t(h), 0.0f);
        // Only the object's alpha goes into the mask, inset by pad on each side.
        for (int y = 0; y < object->mHeight; ++y)
            for (int x = 0; x < object->mWidth; ++x)
                mask[size_t(y + pad) * size_t(w) + size_t(x + pad)] =
                    float(object->mBits[size_t(y) * size_t(object->mWidth) + size_t(x)] >> 24) / 255.0f;
        mask = Blur(std::move(mask), w, h, kShadowBlur);
        // Mask origin in backdrop coordinates: an object at (300,400) on a backdrop at (0,0) gives
        // left = 300 - 12 + 7 = 295.
        const int left = shadow.mLeft - castings.mLeft - pad + kShadowX;
        const int top = shadow.mTop - castings.mTop - pad + kShadowY;
        for (int y = 0; y < h; ++y) {
            const int by = top + y;
            if (by < 0 || by >= height)
                continue;
            for (int x = 0; x < w; ++x) {
                const int bx = left + x;
                if (bx < 0 || bx >= width)
                    continue;
                float& s = shade[size_t(by) * size_t(width) + size_t(bx)];
                s = std::max(s, mask[size_t(y) * size_t(w) + size_t(x)]);
            }
        }
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Canvas coordinates, for testing against the hidden rectangles.
            const int cx = x + castings.mLeft, cy = y + castings.mTop;
            // Pixels under a later backdrop are left exactly as drawn.
            if (std::any_of(castings.mHidden.begin(), castings.mHidden.end(), [&](const std::array<int, 4>& r) {
                    return cx >= r[0] && cy >= r[1] && cx < r[2] && cy < r[3];
                }))
                continue;
            uint32_t& pixel = backdrop.mBits[size_t(y) * size_t(width) + size_t(x)];
            // The shade in a few even steps: inside each, the backdrop's
            // dither pattern stays regular, which its file keeps small.
            const double steps = std::round(shade[size_t(y) * size_t(width) + size_t(x)] * kShadowSteps) / kShadowSteps;
            const double dark = 1 - kShadowDepth * steps;
            double rgb[3] = {double((pixel >> 16) & 0xFF) * dark, double((pixel >> 8) & 0xFF) * dark,
                             double(pixel & 0xFF) * dark};
            // Pixels neither shaded nor reached by a light keep their bits unchanged.
            bool changed = dark < 1;
            for (const CastLight& light : castings.mLights) {
                const double dx = x + 0.5 + castings.mLeft - light.mX, dy = y + 0.5 + castings.mTop - light.mY;
                // Distance from the pixel's centre in canvas coordinates, as a fraction of the
                // light's radius.
                const double d = std::sqrt(dx * dx + dy * dy) / light.mRadius;
                if (d >= 1)
                    continue;
                // In even steps too, fine enough that no ring shows.
                const double glow = std::round((1 - d) * (1 - d) * kLightSteps) / kLightSteps * 0.45;
                for (int c = 0; c < 3; ++c) {
                    const double tint = double((light.mColor >> (16 - 8 * c)) & 0xFF) / 255.0;
                    // Adds a brightened channel scaled by the light's channel, so even black gains
                    // 40 * tint * glow. With rgb 100, tint 1 and glow 0.11, the result is about
                    // 118.
                    rgb[c] += (rgb[c] * 1.2 + 40) * tint * glow;
                }
                changed = true;
            }
            // The backdrop's own dither shows through the even steps.
            if (changed)
                pixel = (pixel & 0xFF000000u) | (Round(rgb[0]) << 16) | (Round(rgb[1]) << 8) | Round(rgb[2]);
        }
    }
}

} // namespace MkData
