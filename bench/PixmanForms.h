#pragma once
// What pixman is handed for our pictures and colours, in the forms a pixman
// program would use: premultiplied words, premultiplied solid colours, and
// a tint as a real colour multiply in its cheapest exact form.
#include <pixman.h>

#include <cstdint>
#include <vector>

#include "engine/draw/PixelViews.h"
#include "engine/util/Color.h"

namespace Bench {

// Straight 0xAARRGGBB words premultiplied as pixman rounds; `opaque` reads
// every alpha as 255 (a picture whose alpha ours does not consult).
inline std::vector<uint32_t> PremultipliedWords(const uint32_t* straight, size_t count, bool opaque = false)
{
    std::vector<uint32_t> out(count);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = straight[i], a = opaque ? 255 : p >> 24;
        auto mul = [a](uint32_t c) {
            const uint32_t t = c * a + 128;
            return (t + (t >> 8)) >> 8;
        };
        out[i] = a << 24 | mul(p >> 16 & 255) << 16 | mul(p >> 8 & 255) << 8 | mul(p & 255);
    }
    return out;
}

// Straight words with the rasteriser's own steps on each alpha, for a
// nearest draw: from 240 up written opaque, 8 and below skipped (clear).
// pixman, handed the picture so, draws the pixels ours does.
inline std::vector<uint32_t> AlphaStepped(const uint32_t* straight, size_t count)
{
    std::vector<uint32_t> out(straight, straight + count);
    for (uint32_t& p : out) {
        const uint32_t a = p >> 24;
        p = a >= 240 ? (p | 0xFF000000u) : a <= 8 ? 0u : p;
    }
    return out;
}

inline pixman_color_t PremultipliedColor(const Jorl::Color& color)
{
    const Jorl::Color c = Jorl::Draw::Clamped(color);
    auto channel = [&](int v) { return uint16_t(v * c.mAlpha * 257 / 255); };
    return pixman_color_t{channel(c.mRed), channel(c.mGreen), channel(c.mBlue), uint16_t(c.mAlpha * 257)};
}

// A tint of a picture's part: white needs nothing; a fade (white at some
// alpha) is a solid alpha mask; black is a solid colour drawn through the
// picture's alpha; an additive tint is a component-alpha mask (ADD has no
// blend factor for the mask to spoil); any other colour is the part IN a
// component-alpha colour into a scratch picture, which is then laid over.
class PixmanTint {
public:
    PixmanTint(const Jorl::Color& color, bool additive, int partWidth, int partHeight, bool throughAlpha = true)
    {
        const Jorl::Color c = Jorl::Draw::Clamped(color);
        if (c == Jorl::WhiteColor)
            return;
        if (additive) {
            const pixman_color_t k = {uint16_t(c.mRed * c.mAlpha * 257 / 255), uint16_t(c.mGreen * c.mAlpha * 257 / 255),
                                      uint16_t(c.mBlue * c.mAlpha * 257 / 255), 0xFFFF};
            mMask = pixman_image_create_solid_fill(&k);
            pixman_image_set_component_alpha(mMask, true);
        } else if (c.mRed == 255 && c.mGreen == 255 && c.mBlue == 255) {
            const pixman_color_t k = {0, 0, 0, uint16_t(c.mAlpha * 257)};
            mMask = pixman_image_create_solid_fill(&k);
        } else if (c.mRed == 0 && c.mGreen == 0 && c.mBlue == 0 && throughAlpha) {
            const pixman_color_t k = {0, 0, 0, uint16_t(c.mAlpha * 257)};
            mSolid = pixman_image_create_solid_fill(&k);
        } else {
            const pixman_color_t k = PremultipliedColor(c);
            mMask = pixman_image_create_solid_fill(&k);
            pixman_image_set_component_alpha(mMask, true);
            mScratch = pixman_image_create_bits(PIXMAN_a8r8g8b8, partWidth, partHeight, nullptr, 0);
        }
    }
    ~PixmanTint()
    {
        for (pixman_image_t* image : {mMask, mSolid, mScratch})
            if (image)
                pixman_image_unref(image);
    }
    PixmanTint(const PixmanTint&) = delete;
    PixmanTint& operator=(const PixmanTint&) = delete;

    // The scratch picture (its origin at the part's corner), or null.
    pixman_image_t* Scratch() const { return mScratch; }
    // The mask to composite the picture (or the scratch) through.
    pixman_image_t* Mask() const { return mScratch ? nullptr : mMask; }
    // The colour to draw through the picture's alpha instead, or null.
    pixman_image_t* Solid() const { return mSolid; }

    // Makes the scratch picture from the picture's part; nothing without one.
    void Prepare(pixman_image_t* picture, int partX, int partY, int width, int height) const
    {
        if (mScratch)
            pixman_image_composite32(PIXMAN_OP_SRC, picture, mMask, mScratch, partX, partY, 0, 0, 0, 0, width, height);
    }

    // The picture's part at (sx, sy) untransformed onto the destination.
    void Composite(pixman_op_t op, pixman_image_t* picture, int sx, int sy, pixman_image_t* dest, int dx, int dy, int w,
                   int h) const
    {
        if (mScratch) {
            Prepare(picture, sx, sy, w, h);
            pixman_image_composite32(op, mScratch, nullptr, dest, 0, 0, 0, 0, dx, dy, w, h);
        } else if (mSolid) {
            pixman_image_composite32(op, mSolid, picture, dest, 0, 0, sx, sy, dx, dy, w, h);
        } else {
            pixman_image_composite32(op, picture, mMask, dest, sx, sy, 0, 0, dx, dy, w, h);
        }
    }

private:
    pixman_image_t* mMask = nullptr;
    pixman_image_t* mSolid = nullptr;
    pixman_image_t* mScratch = nullptr;
};

} // namespace Bench
