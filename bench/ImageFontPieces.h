/*
 * Turns a line of text drawn by an image font into pixman composites that reproduce it. The
 * constructor lets the font draw the line once into a default-made Graphics to learn each
 * character's destination rectangle in every active layer. It pairs each with the glyph's source
 * rectangle in that layer's picture. Each layer's picture is copied into a mask and given a solid
 * fill of the text colour times the layer's multiplier. The pieces are stably sorted by layer base
 * order, and Composite draws them with OVER, optionally moved down.
 */
#pragma once
// An image font's line of text as pixman draws it: each glyph piece of each
// layer a solid colour through the layer's picture as a mask, in the order
// the font's buckets draw them. Shared by the benchmarks that set text
// beside pixman.
#include <pixman.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/font/FontData.h"
#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "tools/mkfont/FileFontHost.h"

namespace Bench {

inline pixman_color_t PremultipliedColor(const Jorl::Color& c)
{
    // Scaled to 16 bits and premultiplied: channel 255 at alpha 128 gives 255 * 128 * 257 / 255 =
    // 32896.
    auto channel = [&](int v) { return uint16_t(v * c.mAlpha * 257 / 255); };
    return pixman_color_t{channel(c.mRed), channel(c.mGreen), channel(c.mBlue), uint16_t(c.mAlpha * 257)};
}

// One glyph piece: a solid colour through a mask.
struct Piece {
    pixman_image_t* fill;
    pixman_image_t* mask;
    // sx, sy is the glyph's place in the mask picture; dx, dy where it lands.
    int sx, sy, dx, dy, w, h;
};

// The pieces moved down by `dy`.
inline void Composite(const std::vector<Piece>& pieces, pixman_image_t* destination, int dy = 0)
{
    for (const Piece& p : pieces)
        pixman_image_composite32(PIXMAN_OP_OVER, p.fill, p.mask, destination, 0, 0, p.sx, p.sy, p.dx, p.dy + dy, p.w,
                                 p.h);
}

class ImageFontLine {
public:
    ImageFontLine(const std::string& descriptor, const std::wstring& line, int x, int baseline,
                  const Jorl::Color& color)
        : mFont(&mHost, descriptor), mLine(line)
    {
        using namespace Jorl;
        Graphics g;
        std::vector<Rect> rects;
        // rects receives one rectangle per character per active layer, character by character.
        mFont.DrawStringLayered(&g, x, baseline, line, color, Rect(), &rects, nullptr);
        const size_t layers = mFont.mActiveLayers.size();
        struct Ordered {
            int order;
            Piece piece;
        };
        std::vector<Ordered> ordered;
        size_t index = 0;
        for (const ActiveFontLayer& active : mFont.mActiveLayers) {
            const FontLayer& layer = *active.mLayer;
            MemoryImage* picture = active.mImage;
            // The copied pixels stay in mMasks because pixman reads the buffer it is given; a
            // reallocation of mMasks moves the inner vectors without moving their buffers.
            mMasks.emplace_back(picture->GetPixels(), picture->GetPixels() + picture->GetPixelCount());
            pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8r8g8b8, picture->mWidth, picture->mHeight,
                                                            mMasks.back().data(), picture->mWidth * 4);
            // Multipliers scale the colour: red 200 with a multiplier of 128 gives 200 * 128 / 255
            // = 100.
            const Color c(color.mRed * layer.mColorMult.mRed / 255, color.mGreen * layer.mColorMult.mGreen / 255,
                          color.mBlue * layer.mColorMult.mBlue / 255, color.mAlpha * layer.mColorMult.mAlpha / 255);
            const pixman_color_t premultiplied = PremultipliedColor(c);
            pixman_image_t* fill = pixman_image_create_solid_fill(&premultiplied);
            mImages.push_back(mask);
            mImages.push_back(fill);
            for (size_t i = 0; i < line.size(); ++i) {
                // With 3 layers, character 2's rectangle in layer 1 is rects[2 * 3 + 1] =
                // rects[7].
                const Rect& r = rects[i * layers + index];
                // at throws when a character has no source rectangle in this layer.
                const Rect& s = active.mSourceRects.at(line[i]);
                ordered.push_back({layer.mBaseOrder, Piece{fill, mask, s.mX, s.mY, r.mX, r.mY, r.mWidth, r.mHeight}});
            }
            ++index;
        }
        // Stable, so pieces of equal order keep their layer and character order.
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const Ordered& a, const Ordered& b) { return a.order < b.order; });
        for (const Ordered& o : ordered)
            mPieces.push_back(o.piece);
    }
    ~ImageFontLine()
    {
        // mMasks is destroyed only after this body, so each mask's buffer outlives its image.
        for (pixman_image_t* image : mImages)
            pixman_image_unref(image);
    }
    ImageFontLine(const ImageFontLine&) = delete;
    ImageFontLine& operator=(const ImageFontLine&) = delete;

    Jorl::ImageFont& Font() { return mFont; }
    const std::wstring& Text() const { return mLine; }
    const std::vector<Piece>& Pieces() const { return mPieces; }

private:
    Jorl::FileFontHost mHost;
    Jorl::ImageFont mFont;
    std::wstring mLine;
    std::vector<std::vector<uint32_t>> mMasks;
    std::vector<pixman_image_t*> mImages;
    std::vector<Piece> mPieces;
};

} // namespace Bench
