/*
 * Loads one image font through a file host and writes text by laying the alpha of each glyph in
 * the font's MAIN layer over a Canvas. Load must succeed first: until then, or after it fails,
 * TextWidth gives 0 and Write draws nothing. Write draws in passes (an optional faint halo, the
 * shadow, then the text), each walking the text with the same pen advance and kerning.
 */
#include "tools/mkdata/LabelFont.h"

#include "engine/font/FontData.h"
#include "engine/font/ImageFont.h"
#include "engine/image/MemoryImage.h"
#include "engine/util/StringUtil.h"
#include "tools/mkdata/Canvas.h"
#include "tools/mkfont/FileFontHost.h"

#include <utility>
#include <vector>

namespace MkData {

LabelFont::LabelFont() = default;

LabelFont::~LabelFont()
{
    // The font goes before the host that holds its pictures.
    mFont.reset();
    mHost.reset();
}

bool LabelFont::Load(const std::string& descriptor, std::string* error)
{
    // The old font is dropped before its host is replaced, since its pictures live in that host.
    mFont.reset();
    mHost = std::make_unique<Jorl::FileFontHost>();
    mFont = std::make_unique<Jorl::ImageFont>(mHost.get(), descriptor);
    const auto& layers = mFont->mFontData->mLayerMap;
    // On failure the font is reset, so TextWidth and Write fall back to doing nothing.
    if (!mFont->mFontData->mLoaded || !layers.count("MAIN") || !layers.at("MAIN")->mImage.GetImage()) {
        *error = "cannot read the font " + descriptor +
                 (mHost->mErrors.empty() ? std::string() : ": " + Jorl::WStringToUtf8(mHost->mErrors[0]));
        mFont.reset();
        return false;
    }
    // The glyphs' pixels are made on first use; made here, before the
    // drawing threads share the font, they are only read from then on.
    layers.at("MAIN")->mImage.GetImage()->GetPixels();
    return true;
}

int LabelFont::TextWidth(const std::wstring& text) const { return mFont ? mFont->StringWidth(text) : 0; }

void LabelFont::Write(Canvas& canvas, const std::wstring& text, int centreX, int centreY, uint32_t argb,
                      uint32_t shadow, bool halo) const
{
    if (!mFont)
        return;
    const Jorl::FontLayer& layer = *mFont->mFontData->mLayerMap.at("MAIN");
    Jorl::MemoryImage* glyphs = layer.mImage.GetImage();
    const uint32_t* pixels = glyphs->GetPixels();
    const int top = centreY - mFont->GetHeight() / 2;
    struct Pass {
        uint32_t mColour;
        int mX, mY;
    };
    std::vector<Pass> passes;
    if (halo) {
        // The halo keeps the shadow's colour at two fifths of its alpha, in whole steps: an alpha
        // of 0xFF gives 255 * 2 / 5 = 102.
        const uint32_t faint = (((shadow >> 24) * 2 / 5) << 24) | (shadow & 0xFFFFFFu);
        // Seven of the eight neighbours; (1, 1) is left to the full shadow pass.
        for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}})
            passes.push_back({faint, x, y});
    }
    passes.push_back({shadow, 1, 1});
    passes.push_back({argb, 0, 0});
    // Later passes blend over earlier ones, so the text lands on top of shadow and halo.
    for (const auto& [colour, dx, dy] : passes) {
        int pen = centreX - TextWidth(text) / 2;
        wchar_t previous = 0;
        for (wchar_t c : text) {
            // Adds the kerning between the previous character and this one; the first character
            // has none.
            if (previous)
                pen += mFont->CharWidthKern(c, previous) - mFont->CharWidth(c);
            auto it = layer.mCharData.find(c);
            // A character with no glyph still moves the pen by its width.
            if (it != layer.mCharData.end()) {
                const Jorl::Rect& r = it->second.mImageRect;
                const int x0 = pen + layer.mOffset.mX + it->second.mOffset.mX + dx;
                const int y0 = top + layer.mOffset.mY + it->second.mOffset.mY + dy;
                for (int y = 0; y < r.mHeight; ++y)
                    for (int x = 0; x < r.mWidth; ++x) {
                        const int sx = r.mX + x, sy = r.mY + y;
                        // Glyph rectangles reaching past the glyph picture are clipped here.
                        if (sx < 0 || sy < 0 || sx >= glyphs->mWidth || sy >= glyphs->mHeight)
                            continue;
                        const uint32_t cover = pixels[size_t(sy) * size_t(glyphs->mWidth) + size_t(sx)] >> 24;
                        if (cover)
                            canvas.Blend(x0 + x, y0 + y, colour, cover / 255.0);
                    }
            }
            pen += mFont->CharWidth(c);
            previous = c;
        }
    }
}

} // namespace MkData
