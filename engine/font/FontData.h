#pragma once
// The parsed form of one font descriptor: named layers, each a glyph image
// with per-character rectangles, widths, offsets, draw orders and kerning,
// plus the colour transform, draw mode, metrics and the conditions (point
// sizes, tags) under which the layer takes part. Image fonts share one
// FontData by reference count and only read it once it is loaded.
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "engine/font/DescParser.h"
#include "engine/image/SharedImage.h"
#include "engine/util/Color.h"
#include "engine/util/Geometry.h"

namespace Jorl {

class FontData;
class FontHost;

struct FontCharData {
    Rect mImageRect;        // the glyph in the layer image
    Point mOffset;          // on top of the layer's offset
    std::map<wchar_t, int8_t> mKerningOffsets; // advance change when the key follows
    int mWidth = 0;         // advance in pixels
    int mOrder = 0;         // draw order, added to the layer's base order
};

struct FontLayer {
    FontData* mFontData = nullptr;
    // Upper-cased; all must be set on the font / none may be.
    std::vector<std::string> mRequiredTags;
    std::vector<std::string> mExcludedTags;
    // Keyed by the 16-bit code unit.
    std::map<wchar_t, FontCharData> mCharData;
    // channel = min(255, channel * mult / 255 + add), each held to 0..255.
    Color mColorMult{255, 255, 255, 255};
    Color mColorAdd{0, 0, 0, 0};
    SharedImageHandle mImage;
    int mDrawMode = -1; // -1 keeps the drawing context's
    Point mOffset;
    int mSpacing = 0;   // added after every character that has a follower
    int mMinPointSize = -1;
    int mMaxPointSize = -1; // -1: no upper bound
    // The size the lengths are given at; 0: never scaled for point size.
    int mPointSize = 0;
    int mAscent = 0;
    int mAscentPadding = 0;
    int mHeight = 0;        // 0: mDefaultHeight stands in
    int mDefaultHeight = 0; // tallest glyph of codes 0..255, from the image map
    int mLineSpacingOffset = 0;
    int mBaseOrder = 0;

    explicit FontLayer(FontData* owner) : mFontData(owner) {}
    // Shares the image; copies tags and characters.
    FontLayer(const FontLayer& other) = default;
    FontLayer& operator=(const FontLayer&) = delete;
};

class FontData : public DescParser {
public:
    // Per-character entries, kerning entries, tag characters and layers that
    // one descriptor may build; copies of layers count in full.
    static constexpr size_t kMaxStoredSize = size_t(1) << 21;

    bool mLoaded = false;
    int mRefCount = 0;
    FontHost* mApp = nullptr;
    int mDefaultPointSize = 0;
    // Creation order; layers never move.
    std::list<FontLayer> mLayers;
    // Upper-cased narrow name to its layer.
    std::map<std::string, FontLayer*> mLayerMap;
    std::string mSourcePath;
    std::wstring mErrorPrefix;

    FontData() = default;
    ~FontData() override;

    // Reads the descriptor once; later calls do nothing.
    void Load(FontHost* app, const std::string& path);
    void AddRef() { ++mRefCount; }
    // The last release deletes the object.
    void Release();

    // Shows the message, with the file, line and command, in the host's
    // fatal error box (nothing without a host); does not store it.
    bool Error(const std::wstring& message) override;
    bool HandleCommand(ListDataElement* command) override;

    bool GetLayer(const DataElement* element, FontLayer*& layer);
    bool GetColor(const DataElement* element, Color& color);

    // Appends a layer under the upper-cased, narrowed name; null when the
    // size limit is reached.
    FontLayer* AddLayer(const std::string& key, const FontLayer& layer);

private:
    bool CountStored(size_t units);
    // The entry for c, made when missing; null (after the report) when the
    // size limit is reached.
    FontCharData* CharData(FontLayer& layer, wchar_t c);

    size_t mStoredSize = 0;
};

} // namespace Jorl
