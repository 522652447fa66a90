#pragma once
// Builds an image font from a face file: the glyphs rendered white with
// their coverage as alpha, side by side in rows of a glyph strip, and a
// font descriptor that maps each character to its rectangle, width and
// offset, with the face's kerning pairs, its cell metrics and, when asked,
// a shadow layer drawn under the face layer.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/util/Geometry.h"

namespace Jorl {

struct ImageFontSpec {
    std::string mName;     // the files' stem: "<name>.txt" and "<name>.png"
    std::string mTitle;    // the descriptor's first comment line
    std::string mFaceFile; // a face file FreeType reads
    int mPixelSize = 0;    // em height in pixels; also the default point size
    std::wstring mCharacters;
    bool mShadow = false;
    Point mShadowOffset{1, 1};
    double mShadowAlpha = 0.5;
    int mGlyphsPerRow = 32;
};

struct BuiltImageFont {
    int mWidth = 0;
    int mHeight = 0;
    std::vector<uint32_t> mPixels; // 0xAARRGGBB, mWidth x mHeight
    std::wstring mDescriptor;
    int mGlyphCount = 0;
    int mKerningPairs = 0;
};

// Characters 32 to 126 and 160 to 255.
std::wstring Latin1Characters();
// Latin-1 with the Latin Extended-A and -B, Greek and Cyrillic blocks: what
// the game's fonts are asked for.
std::wstring GameCharacters();

// False with an error text when the face cannot be read or the size is
// out of range. Characters the face lacks are left out.
bool BuildImageFont(const ImageFontSpec& spec, BuiltImageFont* out, std::string* error);

// Writes "<folder>/<name>.txt" (16-bit little-endian with a byte-order
// mark) and "<folder>/<name>.png", each whole or not at all.
bool WriteImageFont(const BuiltImageFont& font, const std::string& folder, const std::string& name,
                    std::string* error);

// A descriptor token for a non-empty text, quoted and escaped so that the
// reader gives the text back.
std::wstring QuoteDescriptorText(const std::wstring& text);

// The sample game's three fonts, from the DejaVu faces in the folder.
std::vector<ImageFontSpec> GameFontSpecs(const std::string& dejaVuFolder);

} // namespace Jorl
