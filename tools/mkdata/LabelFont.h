#pragma once
// Labels on the generated pictures, written with one of the game's own
// image fonts: each glyph's coverage (the alpha of the font's face layer)
// laid over the picture in the label colour, spaced as the font spaces it.
#include <cstdint>
#include <memory>
#include <string>

namespace Jorl {
class FileFontHost;
class ImageFont;
} // namespace Jorl

namespace MkData {

class Canvas;

class LabelFont {
public:
    LabelFont();
    ~LabelFont();
    LabelFont(const LabelFont&) = delete;
    LabelFont& operator=(const LabelFont&) = delete;

    // Reads the font's descriptor and glyph picture; false with the reason.
    bool Load(const std::string& descriptor, std::string* error);

    int TextWidth(const std::wstring& text) const;
    // Writes the text centred on (centreX, centreY), in `argb`, with a
    // one-pixel shadow in `shadow` below and to the right; with `halo`, a
    // fainter ring of the shadow all round as well, for text on a grain.
    void Write(Canvas& canvas, const std::wstring& text, int centreX, int centreY, uint32_t argb, uint32_t shadow,
               bool halo = false) const;

private:
    std::unique_ptr<Jorl::FileFontHost> mHost;
    std::unique_ptr<Jorl::ImageFont> mFont;
};

} // namespace MkData
