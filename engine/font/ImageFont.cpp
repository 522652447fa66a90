/*
 * Implements the image font on top of a shared FontData. From the data's layers it keeps the
 * active ones: those whose point range and tags match the font's. Each active layer carries a
 * scale factor, its own stretched copy of the glyphs when scaled, and cached lookups for the first
 * codes. Metrics and widths combine all active layers; settings only mark them stale, and Prepare
 * rebuilds them on next use. Drawing queues one piece per character per layer into draw-order
 * buckets of a process-wide queue under a lock, then draws the buckets lowest first, cutting
 * pieces to their visible pixels and batching rows onto memory surfaces.
 */
#include "engine/font/ImageFont.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <typeinfo>

#include "engine/display/DDImage.h"
#include "engine/font/FontData.h"
#include "engine/image/DrawRecorder.h"
#include "engine/image/Graphics.h"
#include "engine/image/ImageLib.h"
#include "engine/image/MemoryImage.h"
#include "engine/util/CriticalSection.h"
#include "engine/util/StringUtil.h"

namespace Jorl {

namespace {

// Saturates rather than wraps, so 3e9 becomes INT32_MAX.
int ClampToInt(int64_t value) { return int(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// One glyph piece waiting in its order bucket.
struct FontRenderCommand {
    // Null when the layer has no picture; such a piece still advances the pen but draws nothing.
    MemoryImage* mImage = nullptr;
    int mX = 0;
    int mY = 0;
    Rect mSourceRect;
    Rect mInk; // the part of mSourceRect with visible pixels
    int mDrawMode = -1;
    Color mColor{0, 0, 0, 255};
    // Links the pieces of one bucket in the order they were queued.
    FontRenderCommand* mNext = nullptr;
};

// Head and tail keep each bucket first in, first out. Pieces of equal order therefore draw in
// character order and, within a character, in layer order.
struct FontOrderBucket {
    FontRenderCommand* mHead = nullptr;
    FontRenderCommand* mTail = nullptr;
};

// The process-wide queue: one draw call at a time holds the lock from
// emptying the buckets until the pieces are drawn.
struct FontDrawQueue {
    CriticalSection mLock;
    // Holds the pieces of one draw call; a line needing more stops being queued at this size.
    FontRenderCommand mPool[ImageFont::kRenderCommandPoolSize];
    // A row of pieces drawn together.
    Draw::BlitPlace mParts[ImageFont::kRenderCommandPoolSize];
    // A piece's index is its draw order plus 128, held to the array. Order -128 lands in bucket 0,
    // and orders past either end share the end buckets.
    FontOrderBucket mBuckets[ImageFont::kOrderBucketCount];
    // The buckets the last line filled lie in lowest..highest.
    int mLowest = 0;
    // Starting as the whole range makes the first draw clear every bucket.
    int mHighest = ImageFont::kOrderBucketCount - 1;
};

FontDrawQueue& DrawQueue()
{
    static FontDrawQueue queue;
    return queue;
}

// Made before main, like the other process-wide objects.
[[maybe_unused]] const FontDrawQueue& gQueueMadeEarly = DrawQueue();

// Null when the layer has no entry for c.
const FontCharData* FindChar(const FontLayer& layer, wchar_t c)
{
    auto it = layer.mCharData.find(c);
    return it == layer.mCharData.end() ? nullptr : &it->second;
}

// The advance change when next follows the character of data.
int Kerning(const FontCharData* data, wchar_t next)
{
    // A character the layer lacks has no kerning. A pair stored as -2 narrows the advance by two
    // pixels before scaling.
    if (!data)
        return 0;
    auto it = data->mKerningOffsets.find(next);
    return it == data->mKerningOffsets.end() ? 0 : it->second;
}

// Each channel times the layer's multiplier, plus its addition, held to a
// channel's range: the drawing indexes tables with it.
int LayerChannel(int channel, int mult, int add) { return std::clamp(channel * mult / 255 + add, 0, 255); }

// Every required tag must appear, and an empty list passes. Both sides are upper-cased where they
// are made, so this compares exactly.
bool AllTagsIn(const std::vector<std::string>& required, const std::vector<std::string>& tags)
{
    for (const std::string& tag : required)
        if (std::find(tags.begin(), tags.end(), tag) == tags.end())
            return false;
    return true;
}

// An empty exclusion list never excludes.
bool AnyTagIn(const std::vector<std::string>& excluded, const std::vector<std::string>& tags)
{
    for (const std::string& tag : excluded)
        if (std::find(tags.begin(), tags.end(), tag) != tags.end())
            return true;
    return false;
}

} // namespace

// --- Active layers ---

void ActiveFontLayer::LookUpAhead()
{
    // Fills the cache from the layer and from mSourceRects, so it must run after those rectangles
    // are complete. A missing code caches as null with an empty rectangle.
    for (int c = 0; c < kAhead; ++c) {
        mAheadChars[size_t(c)] = FindChar(*mLayer, wchar_t(c));
        auto source = mSourceRects.find(wchar_t(c));
        mAheadRects[size_t(c)] = source == mSourceRects.end() ? Rect() : source->second;
    }
    mAhead = true;
}

const FontCharData* ActiveFontLayer::Char(wchar_t c) const
{
    // The unsigned compare sends every code unit at or above kAhead to the map lookup.
    if (mAhead && uint32_t(c) < uint32_t(kAhead))
        return mAheadChars[size_t(c)];
    return FindChar(*mLayer, c);
}

Rect ActiveFontLayer::SourceRect(wchar_t c) const
{
    if (mAhead && uint32_t(c) < uint32_t(kAhead))
        return mAheadRects[size_t(c)];
    auto source = mSourceRects.find(c);
    return source == mSourceRects.end() ? Rect() : source->second;
}

Rect ActiveFontLayer::InkRect(wchar_t c) const
{
    // Until RefreshInk has scanned, the ink is the whole source rectangle.
    if (mInkFound && uint32_t(c) < uint32_t(kAhead))
        return mAheadInk[size_t(c)];
    return SourceRect(c);
}

void ActiveFontLayer::RefreshInk()
{
    // Scans again only when the picture's content stamp has changed since the last scan.
    if (!mAhead || !mImage || (mInkFound && mInkStamp == mImage->mContentStamp))
        return;
    mInkStamp = mImage->mContentStamp;
    // Marked found before the checks below, so pictures that are not scanned keep their whole
    // rectangles as ink.
    mInkFound = true;
    mAheadInk = mAheadRects;
    // The alpha is read from whichever form holds the picture, without
    // making another. Alpha flags that were set rather than scanned, or
    // pixels that change often, may send a draw down a route that does not
    // skip transparent pixels: those pictures keep whole rectangles.
    const MemoryImage& image = *mImage;
    const uint32_t* pixels = image.mPixels.get();
    const uint32_t* palette = image.mPalette.get();
    const uint8_t* indices = image.mPaletteIndices.get();
    if ((!pixels && !(palette && indices)) || image.mExplicitAlphaMode || image.mDynamic)
        return;
    auto visible = [&](int x, int y) {
        const size_t i = size_t(y) * size_t(image.mWidth) + size_t(x);
        // Row-major index; a pixel is visible when its top byte, the alpha, is non-zero.
        return ((pixels ? pixels[i] : palette[indices[i]]) >> 24) != 0;
    };
    for (Rect& ink : mAheadInk) {
        const Rect r = ink;
        // A rectangle not wholly inside the picture is left whole.
        if (r.mWidth < 1 || r.mHeight < 1 || r.mX < 0 || r.mY < 0 || int64_t(r.mX) + r.mWidth > image.mWidth ||
            int64_t(r.mY) + r.mHeight > image.mHeight)
            continue;
        // Starts inverted so that the first visible pixel sets all four edges.
        int left = r.mX + r.mWidth, right = r.mX, top = r.mY + r.mHeight, bottom = r.mY;
        for (int y = r.mY; y < r.mY + r.mHeight; ++y)
            for (int x = r.mX; x < r.mX + r.mWidth; ++x)
                if (visible(x, y)) {
                    left = std::min(left, x), right = std::max(right, x + 1);
                    top = std::min(top, y), bottom = std::max(bottom, y + 1);
                }
        // A source (10, 0, 8, 12) with visible pixels in columns 12..15 and rows 2..10 gives ink
        // (12, 2, 4, 9). A fully transparent glyph gets zero size, which the drawing skips.
        ink = left < right ? Rect(left, top, right - left, bottom - top) : Rect(r.mX, r.mY, 0, 0);
    }
}

ActiveFontLayer::ActiveFontLayer(const ActiveFontLayer& other)
    : mLayer(other.mLayer), mImage(other.mImage), mOwnsImage(other.mOwnsImage), mSourceRects(other.mSourceRects),
      mMult(other.mMult), mDiv(other.mDiv), mAhead(other.mAhead), mAheadChars(other.mAheadChars),
      mAheadRects(other.mAheadRects), mAheadInk(other.mAheadInk), mInkStamp(other.mInkStamp),
      mInkFound(other.mInkFound)
{
    // An owned scaled copy is duplicated, so each layer deletes only its own; a borrowed layer
    // picture stays shared.
    if (mOwnsImage && mImage)
        mImage = new MemoryImage(*other.mImage);
}

ActiveFontLayer::~ActiveFontLayer()
{
    // Only the scaled copy is owned; an unscaled layer's picture belongs to the FontData.
    if (mOwnsImage)
        delete mImage;
}

int ActiveFontLayer::Scale(int64_t value) const
{
    // Unscaled layers take this path and are only clamped.
    if (mMult == double(mDiv))
        return ClampToInt(value);
    // Truncated toward zero: 7 at 18/12 is 10.5, which gives 10, and -7 gives -10.
    const double scaled = double(value) * mMult / double(mDiv);
    // NaN, for example from an infinite factor times zero, counts as 0.
    if (std::isnan(scaled))
        return 0;
    return int(std::clamp(std::trunc(scaled), double(INT32_MIN), double(INT32_MAX)));
}

// --- Construction ---

ImageFont::ImageFont(FontHost* application, const std::string& descriptorPath) : mFontData(new FontData())
{
    // The reference is taken before Load so the data outlives this font's use of it.
    mFontData->AddRef();
    mFontData->Load(application, descriptorPath);
    mPointSize = mFontData->mDefaultPointSize;
    BuildActiveLayers();
    mActiveLayersValid = true;
}

ImageFont::ImageFont(MemoryImage* image) : mFontData(new FontData())
{
    mFontData->AddRef();
    // Marked loaded without reading a descriptor: one unnamed layer over the given picture, with
    // no character entries and a default point size of 0.
    mFontData->mLoaded = true;
    mPointSize = mFontData->mDefaultPointSize;
    if (FontLayer* layer = mFontData->AddLayer("", FontLayer(mFontData))) {
        layer->mImage.SetUnshared(image);
        // The layer's height and ascent are both the picture's height, so the baseline falls below
        // its bottom row.
        layer->mDefaultHeight = image ? image->mHeight : 0;
        layer->mAscent = layer->mDefaultHeight;
    }
}

ImageFont::ImageFont(const ImageFont& other)
    : Font(other), mFontData(other.mFontData), mPointSize(other.mPointSize), mTags(other.mTags),
      mActiveLayersValid(other.mActiveLayersValid), mScale(other.mScale)
{
    // Shares the same FontData. The active layers are copied only when current; otherwise the copy
    // rebuilds them on first use.
    mFontData->AddRef();
    if (mActiveLayersValid)
        for (const ActiveFontLayer& active : other.mActiveLayers)
            mActiveLayers.push_back(active);
}

ImageFont::~ImageFont()
{
    // The active layers point into the FontData's layers, so they must go before the release that
    // may delete it.
    mActiveLayers.clear();
    mFontData->Release();
}

Font* ImageFont::Duplicate() const { return new ImageFont(*this); }

// --- Settings ---

void ImageFont::SetPointSize(int pointSize)
{
    mPointSize = pointSize;
    // Only marks the layers stale; Prepare rebuilds them before the next measure or draw.
    mActiveLayersValid = false;
}

void ImageFont::SetScale(double scale)
{
    mScale = scale;
    mActiveLayersValid = false;
}

int ImageFont::GetDefaultPointSize() const { return mFontData->mDefaultPointSize; }

bool ImageFont::AddTag(const std::string& tag)
{
    // Tags compare upper-cased, so adding "bold" after "BOLD" is refused.
    if (HasTag(tag))
        return false;
    mTags.push_back(StringToUpper(tag));
    mActiveLayersValid = false;
    return true;
}

bool ImageFont::RemoveTag(const std::string& tag)
{
    auto it = std::find(mTags.begin(), mTags.end(), StringToUpper(tag));
    if (it == mTags.end())
        return false;
    mTags.erase(it);
    mActiveLayersValid = false;
    return true;
}

bool ImageFont::HasTag(const std::string& tag) const
{
    return std::find(mTags.begin(), mTags.end(), StringToUpper(tag)) != mTags.end();
}

std::wstring ImageFont::GetDefine(const std::wstring& name)
{
    const DataElement* value = mFontData->GetDefine(name);
    // An undefined name gives an empty string.
    return value ? DescParser::DataToDisplayString(value) : std::wstring();
}

bool ImageFont::HasCharacter(wchar_t c)
{
    Prepare();
    // Looks at every entry of the active layers. After an image map, every code 0..255 counts as
    // present, even one with an empty rectangle.
    for (const ActiveFontLayer& layer : mActiveLayers)
        if (layer.mSourceRects.count(c))
            return true;
    return false;
}

bool ImageFont::GlyphRows(int* top, int* bottom)
{
    if (!mFontData->mLoaded)
        return false;
    Prepare();
    // As DrawStringLayered places a piece: its top at the baseline less the
    // layer's scaled ascent, net of the offsets, and as tall as its source.
    int64_t low = INT64_MAX, high = INT64_MIN;
    for (const ActiveFontLayer& active : mActiveLayers) {
        const FontLayer& layer = *active.mLayer;
        for (const auto& [c, source] : active.mSourceRects) {
            if (source.mWidth < 1 || source.mHeight < 1)
                continue;
            const FontCharData* data = active.Char(c);
            const int64_t y = -int64_t(active.Scale(int64_t(layer.mAscent) - layer.mOffset.mY -
                                                    (data ? data->mOffset.mY : 0)));
            // An ascent of 20 with no offsets and a source 25 high gives rows -20 to 5 around the
            // baseline.
            low = std::min(low, y);
            high = std::max(high, y + source.mHeight);
        }
    }
    // No active layer had a non-empty glyph.
    if (low > high)
        return false;
    *top = ClampToInt(low);
    *bottom = ClampToInt(high);
    return true;
}

void ImageFont::Prepare()
{
    if (mActiveLayersValid)
        return;
    BuildActiveLayers();
    mActiveLayersValid = true;
}

// --- Active layers ---

namespace {

// The layer's glyphs side by side in one row, in character order, each
// stretched to its scaled size. A copy past the picture size limit (or 16
// Mpixel, far beyond any font) is not made: the layer then draws nothing.
void BuildScaledCopy(ActiveFontLayer& active, const FontLayer& layer)
{
    // Kept in 64 bits so the sum of widths can pass the int range before the size check refuses
    // it.
    int64_t runningX = 0;
    int maxHeight = 0;
    // Glyphs are laid out in code order. Widths 10 and 6 at scale 1.5 become rectangles at x 0 and
    // 15, 15 and 9 wide, in a copy 24 wide.
    for (const auto& [c, data] : layer.mCharData) {
        const int w = std::max(0, active.Scale(data.mImageRect.mWidth));
        const int h = std::max(0, active.Scale(data.mImageRect.mHeight));
        active.mSourceRects[c] = Rect(ClampToInt(runningX), 0, w, h);
        runningX += w;
        maxHeight = std::max(maxHeight, h);
    }
    constexpr int64_t kMaxCopyPixels = int64_t(1) << 24;
    // The size is checked in 64 bits before anything is cast to int.
    if (runningX > INT32_MAX || runningX * maxHeight > std::min(ImageLib::GetMaxPixels(), kMaxCopyPixels))
        return;

    auto* copy = new MemoryImage();
    copy->CreateEmpty(int(runningX), maxHeight);
    active.mImage = copy;
    active.mOwnsImage = true;
    if (MemoryImage* source = layer.mImage.GetImage()) {
        Graphics g(copy);
        for (const auto& [c, data] : layer.mCharData) {
            const Rect& to = active.mSourceRects[c];
            if (to.mWidth > 0 && to.mHeight > 0)
                g.DrawImagePartStretched(source, to, data.mImageRect);
        }
    }
    // The palette form matches what LAYERSETIMAGE gives a layer's own picture.
    copy->ConvertToPalette();
}

} // namespace

void ImageFont::BuildActiveLayers()
{
    // Without loaded data nothing is rebuilt, and whatever layers and metrics existed stand.
    if (!mFontData->mLoaded)
        return;
    mActiveLayers.clear();
    // Metrics are rebuilt from the layers chosen below; with none, they stay 0.
    mAscent = mAscentPadding = mHeight = mLineSpacingOffset = 0;
    bool first = true;
    for (FontLayer& layer : mFontData->mLayers) {
        // A layer's point range is inclusive, and a maximum of -1 means no upper bound. With the
        // default minimum of -1, every size passes.
        if (mPointSize < layer.mMinPointSize || (mPointSize > layer.mMaxPointSize && layer.mMaxPointSize != -1))
            continue;
        if (!AllTagsIn(layer.mRequiredTags, mTags) || AnyTagIn(layer.mExcludedTags, mTags))
            continue;

        ActiveFontLayer& active = mActiveLayers.emplace_back();
        active.mLayer = &layer;
        active.mMult = mScale;
        active.mDiv = 1;
        // A layer is scaled when the font's scale is not 1, or when the layer gives its own point
        // size and the font's differs. For example, layer size 12, font size 18 and scale 1 give
        // mult 18 and div 12, that is 1.5.
        const bool scaled = mScale != 1.0 || (layer.mPointSize != 0 && layer.mPointSize != mPointSize);
        if (scaled && layer.mPointSize != 0) {
            active.mDiv = layer.mPointSize;
            active.mMult = double(mPointSize) * mScale;
        }
        // Scaled layers draw from their own stretched copy; the others borrow the layer's picture
        // and rectangles.
        if (scaled) {
            BuildScaledCopy(active, layer);
        } else {
            active.mImage = layer.mImage.GetImage();
            for (const auto& [c, data] : layer.mCharData)
                active.mSourceRects.emplace_hint(active.mSourceRects.end(), c, data.mImageRect);
        }

        // Runs only after the rectangles are set, because the cache reads them.
        active.LookUpAhead();
        // A height of 0 falls back to the tallest glyph found by the image map.
        const int layerHeight = layer.mHeight != 0 ? layer.mHeight : layer.mDefaultHeight;
        mAscent = std::max(mAscent, active.Scale(layer.mAscent));
        mHeight = std::max(mHeight, active.Scale(layerHeight));
        const int padding = active.Scale(layer.mAscentPadding);
        const int spacing = active.Scale(layer.mLineSpacingOffset);
        // Ascent and height take the largest layer value, padding the smallest and the spacing
        // offset the largest; the first layer seeds the last two.
        mAscentPadding = first ? padding : std::min(mAscentPadding, padding);
        mLineSpacingOffset = first ? spacing : std::max(mLineSpacingOffset, spacing);
        first = false;
    }
}

// --- Measuring ---

int ImageFont::CharWidth(wchar_t c) { return CharWidthKern(c, 0); }

int ImageFont::CharWidthKern(wchar_t c, wchar_t previous)
{
    Prepare();
    // Each layer's advance is its width plus, after a previous character, the scaled kerning of
    // the pair and the layer's spacing; the widest layer wins. Width 10 with kerning -2 and
    // spacing 1 gives 9, which beats a plain layer 8 wide.
    int64_t best = 0;
    for (const ActiveFontLayer& active : mActiveLayers) {
        const FontLayer& layer = *active.mLayer;
        const FontCharData* data = active.Char(c);
        const int64_t w = active.Scale(data ? data->mWidth : 0);
        int64_t k = 0;
        // A previous of 0 marks the first character, so no kerning or spacing is added.
        if (previous != 0)
            k = active.Scale(int64_t(Kerning(active.Char(previous), c)) + layer.mSpacing);
        best = std::max(best, w + k);
    }
    return ClampToInt(best);
}

int ImageFont::StringWidth(const std::wstring& text)
{
    // Summed in 64 bits and clamped once at the end.
    int64_t width = 0;
    wchar_t previous = 0;
    for (wchar_t c : text) {
        width += CharWidthKern(c, previous);
        previous = c;
    }
    return ClampToInt(width);
}

// --- Drawing ---

void ImageFont::DrawString(Graphics* g, int x, int y, const std::wstring& text, const Color& color, const Rect& clip)
{
    // DrawStringLayered ignores the clip rectangle, so the context's own clip applies.
    DrawStringLayered(g, x, y, text, color, clip, nullptr, nullptr);
}

void ImageFont::DrawStringLayered(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                                  const Rect& /*clip*/, std::vector<Rect>* rectangles, int* width)
{
    FontDrawQueue& queue = DrawQueue();
    // Held for the whole call, because the pool, buckets and parts are shared by every font.
    SectionLock lock(queue.mLock);
    // Only the buckets the last line filled are emptied, and only those
    // this line fills are walked.
    if (queue.mHighest >= queue.mLowest)
        std::fill(queue.mBuckets + queue.mLowest, queue.mBuckets + queue.mHighest + 1, FontOrderBucket());
    int& lowest = queue.mLowest;
    int& highest = queue.mHighest;
    // An inverted range means no bucket has been filled yet.
    lowest = kOrderBucketCount, highest = -1;
    if (rectangles)
        rectangles->clear();
    // The buckets were reset before this return, so the next call still starts clean.
    if (!mFontData->mLoaded) {
        if (width)
            *width = 0;
        return;
    }
    Prepare();
    // Done before queuing so the ink rectangles reflect the pictures' current contents.
    for (ActiveFontLayer& active : mActiveLayers)
        active.RefreshInk();
    const bool tinted = g->GetTintImages();
    // Tinting is forced on so each piece takes its colour; the caller's setting is restored at the
    // end.
    g->SetTintImages(true);

    int64_t pen = x;
    int used = 0;
    bool full = false;
    for (size_t i = 0; i < text.size() && !full; ++i) {
        const wchar_t c = text[i];
        // Kerning is applied at the character before its follower, so the last character gets
        // neither kerning nor spacing.
        const wchar_t next = i + 1 < text.size() ? text[i + 1] : 0;
        // The pen moves to the furthest advance of any layer, matching CharWidthKern.
        int64_t right = pen;
        for (const ActiveFontLayer& active : mActiveLayers) {
            const FontLayer& layer = *active.mLayer;
            const FontCharData* data = active.Char(c);
            const Point offset = data ? data->mOffset : Point();
            // The piece's corner is the pen plus the scaled layer and character offsets; Y places
            // the layer's ascent above the baseline.
            const int X = ClampToInt(pen + active.Scale(int64_t(layer.mOffset.mX) + offset.mX));
            const int Y = ClampToInt(int64_t(y) -
                                     active.Scale(int64_t(layer.mAscent) - layer.mOffset.mY - offset.mY));
            const int W = active.Scale(data ? data->mWidth : 0);
            const int K = next == 0 ? 0 : active.Scale(int64_t(Kerning(data, next)) + layer.mSpacing);
            // A channel of 200 with multiplier 128 and addition 10 gives 200 * 128 / 255 = 100,
            // plus 10, so 110.
            const Color pieceColor(LayerChannel(color.mRed, layer.mColorMult.mRed, layer.mColorAdd.mRed),
                                   LayerChannel(color.mGreen, layer.mColorMult.mGreen, layer.mColorAdd.mGreen),
                                   LayerChannel(color.mBlue, layer.mColorMult.mBlue, layer.mColorAdd.mBlue),
                                   LayerChannel(color.mAlpha, layer.mColorMult.mAlpha, layer.mColorAdd.mAlpha));
            const int order = ClampToInt(int64_t(layer.mBaseOrder) + (data ? data->mOrder : 0));
            // A full pool ends the line here, and the width then covers only what was queued.
            if (used == kRenderCommandPoolSize) {
                full = true;
                break;
            }
            FontRenderCommand& command = queue.mPool[used++];
            command.mImage = active.mImage;
            command.mX = X;
            command.mY = Y;
            command.mSourceRect = active.SourceRect(c);
            command.mInk = active.InkRect(c);
            command.mDrawMode = layer.mDrawMode;
            command.mColor = pieceColor;
            // Pool entries are reused from call to call, so the link must be reset.
            command.mNext = nullptr;

            const int index = std::clamp(order + 128, 0, kOrderBucketCount - 1);
            lowest = std::min(lowest, index), highest = std::max(highest, index);
            FontOrderBucket& bucket = queue.mBuckets[index];
            if (bucket.mTail)
                bucket.mTail->mNext = &command;
            else
                bucket.mHead = &command;
            bucket.mTail = &command;

            // The reported rectangles have the whole source size, not the ink cut.
            if (rectangles)
                rectangles->emplace_back(X, Y, command.mSourceRect.mWidth, command.mSourceRect.mHeight);
            const int64_t advanced = pen + int64_t(W) + K;
            right = std::max(right, advanced);
        }
        pen = right;
    }
    if (width)
        *width = ClampToInt(pen - x);

    // A piece drawn normally leaves the destination as it is under its
    // transparent pixels, so it is drawn from its ink rectangle alone: the
    // same pixels, fewer of them. Moving the corner by the cut moves the
    // drawn pixels alike only at whole-pixel translations without scaling,
    // and a 3-D target samples textures: there the whole piece is drawn.
    constexpr float kNear = float(1 << 28);
    // True for a whole number below 2^28 in size, so it converts to int without loss.
    const auto whole = [](float t) { return t == std::trunc(t) && std::fabs(t) < kNear; };
    Image* target = g->mDestination ? DrawRecorder::DrawTargetOf(g->mDestination) : nullptr;
    const bool inkOnly = g->mScaleX == 1.0f && g->mScaleY == 1.0f && whole(g->mTranslationX) &&
                         whole(g->mTranslationY) && !DDImage::Is3DDrawTargetImage(target);
    // Onto a memory or display image itself, cut pieces of one picture and
    // colour in a row go to it together: their route is chosen (and a
    // surface locked) once. The pieces lie in the picture and at whole
    // pixels. An image of another kind may draw or note each blit its own
    // way: it is given each piece.
    Image* const destination = g->mDestination;
    // An exact type match, so a class derived from either is treated as another kind.
    auto* surface = destination && (typeid(*destination) == typeid(DDImage) ||
                                    typeid(*destination) == typeid(MemoryImage))
                        ? static_cast<MemoryImage*>(destination)
                        : nullptr;
    // Row parts are placed with the translation added, since the surface takes destination
    // coordinates. The fallback subtracts it again because DrawImagePart applies it.
    const int tx = inkOnly ? int(g->mTranslationX) : 0, ty = inkOnly ? int(g->mTranslationY) : 0;
    const FontRenderCommand* run = nullptr;
    int runLength = 0;
    auto drawRun = [&] {
        if (runLength == 0)
            return;
        // When the surface declines the row, each part is drawn through the context in normal mode
        // with the row's colour.
        if (!surface->BlitImageParts(run->mImage, queue.mParts, runLength, g->mClipRect, run->mColor)) {
            g->SetDrawMode(DRAWMODE_NORMAL);
            g->SetColor(run->mColor);
            for (int i = 0; i < runLength; ++i) {
                const Draw::BlitPlace& p = queue.mParts[i];
                g->DrawImagePart(run->mImage, p.x - tx, p.y - ty, p.source);
            }
        }
        runLength = 0;
    };

    const Color savedColor = g->GetColor();
    const int savedMode = g->GetDrawMode();
    for (int b = lowest; b <= highest; ++b) {
        for (const FontRenderCommand* command = queue.mBuckets[b].mHead; command; command = command->mNext) {
            // A mode of -1 keeps the mode the context had when the call began.
            const int mode = command->mDrawMode != -1 ? command->mDrawMode : savedMode;
            int X = command->mX, Y = command->mY;
            Rect part = command->mSourceRect;
            // A piece is cut only where moving its corner keeps the pixels in place: in the
            // inkOnly case, in normal mode, and with coordinates small enough to be placed
            // exactly.
            const bool cut = inkOnly && mode == DRAWMODE_NORMAL && std::abs(int64_t(X)) < int64_t(kNear) &&
                             std::abs(int64_t(Y)) < int64_t(kNear);
            if (cut) {
                // A fully transparent piece draws nothing and is skipped.
                if (command->mInk.mWidth < 1 || command->mInk.mHeight < 1)
                    continue;
                // The corner moves by the cut: source (10, 0, 8, 12) with ink (12, 2, 4, 9),
                // placed at (100, 50), draws at (102, 52).
                X += command->mInk.mX - part.mX;
                Y += command->mInk.mY - part.mY;
                part = command->mInk;
            }
            if (surface && cut && command->mImage) {
                // A change of picture or colour closes the current row.
                if (runLength > 0 && (run->mImage != command->mImage || !(run->mColor == command->mColor)))
                    drawRun();
                run = command;
                queue.mParts[runLength++] = Draw::BlitPlace{X + tx, Y + ty, part, false};
                continue;
            }
            // Any open row is drawn first, so this piece stays above it in order.
            drawRun();
            g->SetDrawMode(mode);
            g->SetColor(command->mColor);
            if (command->mImage)
                g->DrawImagePart(command->mImage, X, Y, part);
            g->SetDrawMode(savedMode);
        }
    }
    // Draws the last row, then restores the context's mode, colour and tint as they were.
    drawRun();
    g->SetDrawMode(savedMode);
    g->SetColor(savedColor);
    g->SetTintImages(tinted);
}

} // namespace Jorl
