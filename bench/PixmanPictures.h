/*
 * Holds pictures, each copied to premultiplied words with its own pixman image, inverse transform
 * and nearest filter, plus full-screen solid fills, and composites them in the order added onto
 * one a8r8g8b8 destination. Add builds each entry; the shorter Add first finds the screen
 * rectangle from the transformed corners. DrawnPixels totals the rectangles for a rate, and
 * PictureAt walks entries back to front through the same inverse transform. Each entry's image
 * reads its own mPixels buffer, and the destructor releases every image and mask.
 */
#pragma once
// Pictures as pixman composites them for the scene and effect benchmarks:
// each one premultiplied, through the inverse of the transform our drawing
// placed it with (centred on the origin, as transformed drawing takes a
// picture), nearest-neighbour, tinted through a component-alpha solid
// colour, over or added, within its rectangle on the screen.
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/image/MemoryImage.h"
#include "engine/util/Color.h"
#include "engine/util/Matrix3x3.h"

namespace Bench {

class PixmanPictures {
public:
    PixmanPictures(int width, int height)
    {
        // Null bits let pixman allocate and own the destination pixels, four bytes a pixel.
        mDest = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, nullptr, width * 4);
    }
    PixmanPictures(const PixmanPictures&) = delete;
    PixmanPictures& operator=(const PixmanPictures&) = delete;

    ~PixmanPictures()
    {
        for (Entry& e : mEntries) {
            pixman_image_unref(e.mImage);
            if (e.mMask)
                pixman_image_unref(e.mMask);
        }
        pixman_image_unref(mDest);
    }

    // The picture drawn through m; its rectangle on the screen as given.
    void Add(Jorl::MemoryImage* picture, const Jorl::Matrix3x3& m, const Jorl::Color& tint, bool additive, int left,
             int top, int width, int height)
    {
        Entry e;
        const int w = picture->mWidth, h = picture->mHeight;
        e.mPixels.resize(size_t(w) * h);
        const uint32_t* from = picture->GetPixels();
        for (size_t i = 0; i < e.mPixels.size(); ++i) {
            // Each colour channel is scaled by alpha with truncating division: red 200 at alpha
            // 128 gives 25600 / 255 = 100.
            const uint32_t p = from[i], a = p >> 24;
            e.mPixels[i] = a << 24 | ((p >> 16 & 255) * a / 255) << 16 | ((p >> 8 & 255) * a / 255) << 8 |
                           (p & 255) * a / 255;
        }
        e.mImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, e.mPixels.data(), w * 4);
        // dest -> centre-relative source -> source pixels.
        const double a = m.m[0][0], b = m.m[0][1], c = m.m[0][2], d = m.m[1][0], f = m.m[1][1], g = m.m[1][2];
        // Inverts the 2x2 part of m, then the translation, so a screen point maps back into the
        // picture.
        const double det = a * f - b * d;
        const double ia = f / det, ib = -b / det, id = -d / det, ie = a / det;
        // Adding half the size moves the origin from the picture's centre to its top-left texel:
        // for identity m with c = 100 and w = 40, ic = -100 + 20 = -80, so screen x 100 samples
        // texel 20, the middle column.
        const double ic = -(ia * c + ib * g) + w * 0.5, ig = -(id * c + ie * g) + h * 0.5;
        e.mInverse = {{{pixman_double_to_fixed(ia), pixman_double_to_fixed(ib), pixman_double_to_fixed(ic)},
                       {pixman_double_to_fixed(id), pixman_double_to_fixed(ie), pixman_double_to_fixed(ig)},
                       {0, 0, pixman_fixed_1}}};
        pixman_image_set_transform(e.mImage, &e.mInverse);
        pixman_image_set_filter(e.mImage, PIXMAN_FILTER_NEAREST, nullptr, 0);
        // A white tint leaves mMask null, so the picture composites without a mask.
        if (tint != Jorl::WhiteColor) {
            // Multiplying by 257 spreads 0..255 over pixman's 16-bit range: 255 * 257 = 65535.
            pixman_color_t color = {uint16_t(tint.mRed * 257), uint16_t(tint.mGreen * 257),
                                    uint16_t(tint.mBlue * 257), uint16_t(tint.mAlpha * 257)};
            e.mMask = pixman_image_create_solid_fill(&color);
            pixman_image_set_component_alpha(e.mMask, true);
        }
        e.mOp = additive ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
        e.mLeft = left, e.mTop = top, e.mWidth = width, e.mHeight = height;
        e.mSource = picture;
        mEntries.push_back(std::move(e));
    }

    // As above, the rectangle found from the picture's corners.
    void Add(Jorl::MemoryImage* picture, const Jorl::Matrix3x3& m, const Jorl::Color& tint, bool additive)
    {
        // The corners are taken at plus or minus half the size, the same centring the inverse
        // transform undoes.
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (int corner = 0; corner < 4; ++corner) {
            const double u = (corner & 1 ? 0.5 : -0.5) * picture->mWidth;
            const double v = (corner & 2 ? 0.5 : -0.5) * picture->mHeight;
            const double x = m.m[0][0] * u + m.m[0][1] * v + m.m[0][2];
            const double y = m.m[1][0] * u + m.m[1][1] * v + m.m[1][2];
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
        // Floor and ceil cover every partly touched pixel: x from 10.3 to 49.7 gives left 10,
        // width 50 - 10 = 40.
        const int left = int(std::floor(x0)), top = int(std::floor(y0));
        Add(picture, m, tint, additive, left, top, int(std::ceil(x1)) - left, int(std::ceil(y1)) - top);
    }

    // A colour over the whole screen.
    void AddFill(const Jorl::Color& colour, int width, int height)
    {
        const int a = colour.mAlpha;
        // The fill colour is premultiplied: red 255 at alpha 128 gives 255 * 128 * 257 / 255 =
        // 32896.
        pixman_color_t c = {uint16_t(colour.mRed * a * 257 / 255), uint16_t(colour.mGreen * a * 257 / 255),
                            uint16_t(colour.mBlue * a * 257 / 255), uint16_t(a * 257)};
        Entry e;
        e.mImage = pixman_image_create_solid_fill(&c);
        e.mFill = true;
        e.mWidth = width, e.mHeight = height;
        mEntries.push_back(std::move(e));
    }

    void Draw()
    {
        for (Entry& e : mEntries) {
            if (e.mFill)
                pixman_image_composite32(PIXMAN_OP_OVER, e.mImage, nullptr, mDest, 0, 0, 0, 0, 0, 0, e.mWidth,
                                         e.mHeight);
            else
                pixman_image_composite32(e.mOp, e.mImage, e.mMask, mDest, e.mLeft - 1, e.mTop - 1, 0, 0,
                                         e.mLeft - 1, e.mTop - 1, e.mWidth + 2, e.mHeight + 2);
        }
    }

    // The pixels the pictures cover on the screen.
    double DrawnPixels() const
    {
        double pixels = 0;
        for (const Entry& e : mEntries)
            pixels += double(e.mWidth) * double(e.mHeight);
        return pixels;
    }

    // The topmost picture whose pixel under the point is not clear.
    int PictureAt(int x, int y)
    {
        // Back to front, because later entries are drawn over earlier ones.
        for (size_t i = mEntries.size(); i-- > 0;) {
            Entry& e = mEntries[i];
            // Fills cover everything and have no picture to test, so they are never reported.
            if (e.mFill)
                continue;
            pixman_vector_t v = {{pixman_int_to_fixed(x), pixman_int_to_fixed(y), pixman_fixed_1}};
            if (!pixman_transform_point_3d(&e.mInverse, &v))
                continue;
            // pixman_fixed_to_int floors, so a point just left of the picture gives -1 and fails
            // the range test.
            const int u = pixman_fixed_to_int(v.vector[0]), w = pixman_fixed_to_int(v.vector[1]);
            if (u >= 0 && w >= 0 && u < e.mSource->mWidth && w < e.mSource->mHeight &&
                e.mPixels[size_t(w) * size_t(e.mSource->mWidth) + size_t(u)] >> 24)
                return int(i);
        }
        return -1;
    }

private:
    // One composite: either a solid fill over (0, 0, mWidth, mHeight), or a picture whose mImage
    // reads mPixels, with an optional tint mask, its operator and its screen rectangle.
    struct Entry {
        std::vector<uint32_t> mPixels;
        pixman_image_t* mImage = nullptr;
        pixman_image_t* mMask = nullptr;
        pixman_transform_t mInverse;
        pixman_op_t mOp = PIXMAN_OP_OVER;
        Jorl::MemoryImage* mSource = nullptr;
        bool mFill = false;
        // The picture's rectangle on the screen.
        int mLeft = 0, mTop = 0, mWidth = 0, mHeight = 0;
    };
    pixman_image_t* mDest;
    std::vector<Entry> mEntries;
};

} // namespace Bench
