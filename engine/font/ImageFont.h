#pragma once
// The font of the game's own text, built from a font descriptor file
// (FontData). A font chooses its active layers from its point size, scale
// and tags, keeps for each a ready image (the layer's own, or a copy
// scaled once), measures with per-layer widths and kerning, and draws a
// string by queuing one record per character and active layer into 256
// order buckets, then drawing the buckets in order through the drawing
// context: so a whole shadow layer lies under a whole face layer.
//
// The queue is process-wide and guarded by one lock for the whole of a
// draw call; measuring takes no lock, and one font is measured or rebuilt
// by one thread at a time. Copies share the FontData, never active layers.
#include "engine/font/Font.h"

#include <cstdint>
#include <list>
#include <array>
#include <map>
#include <string>
#include <vector>

namespace Jorl {

class FontData;
class FontHost;
class MemoryImage;
struct FontCharData;
struct FontLayer;

class ActiveFontLayer {
public:
    FontLayer* mLayer = nullptr;
    // The layer's own image, or a scaled copy that this record owns.
    MemoryImage* mImage = nullptr;
    bool mOwnsImage = false;
    // Where each character lies in mImage.
    std::map<wchar_t, Rect> mSourceRects;
    // Lengths of the layer are scaled by mMult / mDiv.
    double mMult = 1.0;
    int mDiv = 1;

    ActiveFontLayer() = default;
    // The layer's data of a character and where it lies in mImage (empty
    // when the layer has none), looked up ahead for the characters below
    // 256 (every character the game's fonts hold) once the layer is built.
    const FontCharData* Char(wchar_t c) const;
    Rect SourceRect(wchar_t c) const;
    void LookUpAhead();
    // Where a character's visible pixels lie in mImage: its source
    // rectangle cut to the rows and columns holding a pixel of any alpha
    // (empty when it has none). The rectangle stands uncut for characters
    // from 256 on, for a rectangle not wholly inside the picture, and for
    // a picture whose alpha cannot be read without rebuilding its pixels.
    // Refreshed by RefreshInk when the picture changed.
    Rect InkRect(wchar_t c) const;
    void RefreshInk();
    // An owned image is copied whole, so each record deletes its own.
    ActiveFontLayer(const ActiveFontLayer& other);
    ActiveFontLayer& operator=(const ActiveFontLayer&) = delete;
    virtual ~ActiveFontLayer();

    // trunc(value x mult / div) in double precision, held to int's range;
    // unchanged at a factor of exactly 1.
    int Scale(int64_t value) const;

private:
    static constexpr int kAhead = 256;
    bool mAhead = false;
    std::array<const FontCharData*, kAhead> mAheadChars{};
    std::array<Rect, kAhead> mAheadRects{};
    std::array<Rect, kAhead> mAheadInk{};
    // The picture's content stamp the ink rectangles were found for.
    uint64_t mInkStamp = 0;
    bool mInkFound = false;
};

class ImageFont : public Font {
public:
    // Records one draw call can queue; the rest of the string is skipped.
    static constexpr int kRenderCommandPoolSize = 4096;
    static constexpr int kOrderBucketCount = 256;

    // Reads the descriptor (its errors go to the application's error box)
    // and builds the active layers.
    ImageFont(FontHost* application, const std::string& descriptorPath);
    // A font of one unnamed layer using the image, which it does not own;
    // counts as loaded and defines no characters.
    explicit ImageFont(MemoryImage* image);
    ImageFont(const ImageFont& other);
    ImageFont& operator=(const ImageFont&) = delete;
    ~ImageFont() override;

    int StringWidth(const std::wstring& text) override;
    int CharWidth(wchar_t c) override;
    int CharWidthKern(wchar_t c, wchar_t previous) override;
    void DrawString(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                    const Rect& clip) override;
    Font* Duplicate() const override;

    void BuildActiveLayers();
    // x is the pen start and y the baseline, before g's translation; clip is
    // not used (g clips). rectangles, when given, receive one rectangle per
    // character and active layer in queuing order; width the advance.
    void DrawStringLayered(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                           const Rect& clip, std::vector<Rect>* rectangles, int* width);
    void SetPointSize(int pointSize);
    int GetPointSize() const { return mPointSize; }
    void SetScale(double scale);
    int GetDefaultPointSize() const;
    // Tags are stored upper-cased (a to z), in the order added.
    bool AddTag(const std::string& tag);
    bool RemoveTag(const std::string& tag);
    bool HasTag(const std::string& tag) const;
    // A define's value as display text, or empty.
    std::wstring GetDefine(const std::wstring& name);
    // Rebuilds the active layers when they are stale.
    void Prepare();
    // Whether an active layer holds a picture for the character.
    bool HasCharacter(wchar_t c);
    // The rows about the baseline that drawing any text can touch: from
    // *top (negative above the baseline) up to *bottom, exclusive; the
    // pieces of every character of every active layer. False when no
    // character draws anything. Lets a caller skip text that cannot reach
    // its clip without laying it out.
    bool GlyphRows(int* top, int* bottom);

    FontData* mFontData = nullptr;
    int mPointSize = 0;
    std::vector<std::string> mTags;
    bool mActiveLayersValid = false;
    std::list<ActiveFontLayer> mActiveLayers;
    double mScale = 1.0;
};

} // namespace Jorl
