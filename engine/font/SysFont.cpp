/*
 * Measures and draws text with a platform text face opened from a face name, size and style, with
 * the size turned into a pixel height when the face opens. Each line of text is rendered into an
 * 8-bit coverage mask, with a margin of a quarter of the cell height plus one on each side. It is
 * then drawn in one, two or four passes: an optional black shadow one pixel right and down, then
 * the face colour, each repeated one pixel further right when double drawing is on. On a display
 * surface the mask's covered spans are filled straight onto it, clipped. Otherwise the passes are
 * baked into a picture that is drawn through the context. Masks and pictures are kept in small
 * most-recent-first caches, used under mLinesLock.
 */
#include "engine/font/SysFont.h"

#include <algorithm>

#include "engine/display/DDImage.h"
#include "engine/image/DrawRecorder.h"
#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "engine/platform/text/TextFace.h"

namespace Jorl {

// Opens the face at once; if it fails to open, mTextFace stays empty, so measuring gives 0 and
// drawing does nothing.
SysFont::SysFont(JorlAppBase* application, const std::string& face, int pointSize, int charSet, bool bold,
                 bool italic, bool underline)
    : mApplication(application), mFace(face), mPointSize(pointSize), mCharSet(charSet), mBold(bold),
      mItalic(italic), mUnderline(underline)
{
    OpenFace();
}

SysFont::SysFont(const std::string& face, int pointSize, bool bold, bool italic, bool underline)
    : SysFont(nullptr, face, pointSize, kAnsiCharset, bold, italic, underline)
{
}

SysFont::SysFont(const SysFont& other)
    : Font(other), mApplication(other.mApplication), mFace(other.mFace), mPointSize(other.mPointSize),
      mCharSet(other.mCharSet), mBold(other.mBold), mItalic(other.mItalic), mUnderline(other.mUnderline)
{
    // Reopens the other's face file at the height its size gives, so each copy holds its own face;
    // a copy of a font without a face stays without one.
    if (other.mTextFace)
        mTextFace = Platform::TextFace::OpenFile(other.mTextFace->GetFile(), CharacterHeight(mPointSize, kPixelsPerInch),
                                                 mUnderline);
}

SysFont::~SysFont() = default;

Font* SysFont::Duplicate() const { return new SysFont(*this); }

// Rounds pointSize x pixelsPerInch / 72 half away from zero, in 64 bits so the product cannot
// overflow: at 96 pixels per inch, 11 points gives (1056 + 36) / 72 = 15, and -11 gives -15.
int SysFont::CharacterHeight(int pointSize, int pixelsPerInch)
{
    const int64_t product = int64_t(pointSize) * pixelsPerInch;
    const int64_t half = product >= 0 ? 36 : -36;
    return int((product + half) / 72);
}

void SysFont::OpenFace()
{
    mTextFace = Platform::TextFace::Open(mFace, CharacterHeight(mPointSize, kPixelsPerInch), mBold, mItalic,
                                         mUnderline);
    // The cell's metrics; padding and line-spacing offset stay 0.
    mHeight = mTextFace ? mTextFace->GetHeight() : 0;
    mAscent = mTextFace ? mTextFace->GetAscent() : 0;
}

int SysFont::StringWidth(const std::wstring& text)
{
    return mTextFace ? mTextFace->TextWidth(text) : 0;
}

std::vector<SysFont::Pass> SysFont::Passes(const Color& color) const
{
    // Packs the colour as 0xRRGGBB and ignores its alpha, so channel 0 in the loops below is blue.
    const uint32_t rgb = uint32_t(color.mRed & 0xFF) << 16 | uint32_t(color.mGreen & 0xFF) << 8 |
                         uint32_t(color.mBlue & 0xFF);
    std::vector<Pass> passes;
    // Shadow passes come first so that the face passes land over them; the double of the shadow
    // sits at (2,1).
    if (mShadow) {
        passes.push_back({1, 1, 0});
        if (mDoubleDraw)
            passes.push_back({2, 1, 0});
    }
    passes.push_back({0, 0, rgb});
    // Double drawing repeats the face one pixel to the right.
    if (mDoubleDraw)
        passes.push_back({1, 0, rgb});
    return passes;
}

int SysFont::LineMargin() const
{
    // The room left and right of the text, where the pass offsets of up to two pixels land: a cell
    // 16 high gets 16 / 4 + 1 = 5.
    return mHeight / 4 + 1;
}

MemoryImage* SysFont::RenderText(const std::wstring& text, const Color& color)
{
    const int textWidth = StringWidth(text), height = mHeight, margin = LineMargin();
    // Returns null for a face that did not open, text of no width or a cell of no height;
    // otherwise the caller owns the new picture.
    if (!mTextFace || textWidth <= 0 || height <= 0)
        return nullptr;
    const int width = textWidth + 2 * margin;
    std::vector<uint8_t> mask(size_t(width) * size_t(height), 0);
    // The pen starts at the margin, and the cell's top is row 0; the mask uses one byte per pixel
    // and a stride of the full width.
    mTextFace->RenderLine(text, margin, 0, mask.data(), width, height, width);
    const std::vector<Pass> passes = Passes(color);

    auto* image = new MemoryImage();
    image->CreateEmpty(width, height);
    uint32_t* out = image->GetPixels();
    if (passes.size() == 1) {
        // One pass: over white p = 255 - a + q and over black q =
        // round(c x a / 255), so the recovered coverage is a itself and the
        // colour depends on a alone: a table per coverage value.
        const uint32_t rgb = passes[0].mRgb;
        // For channel 200 at a = 128: q = (25600 + 127) / 255 = 100, then 100 x 255 / 128 = 199,
        // stored unpremultiplied under alpha 128.
        uint32_t byCoverage[256];
        byCoverage[0] = 0;
        byCoverage[255] = 0xFF000000u | rgb;
        for (int a = 1; a < 255; ++a) {
            uint32_t pixel = uint32_t(a) << 24;
            for (int c = 0; c < 3; ++c) {
                const int q = (int((rgb >> (8 * c)) & 0xFF) * a + 127) / 255;
                pixel |= uint32_t(std::min(255, q * 255 / a)) << (8 * c);
            }
            byCoverage[a] = pixel;
        }
        for (size_t i = 0; i < mask.size(); ++i)
            out[i] = byCoverage[mask[i]];
        image->MarkBitsChanged();
        return image;
    }
    // Each pass blends its colour at the mask value under its offset, in pass order, once over
    // white and once over black, so a later pass covers an earlier one.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The pixel as the passes would leave it over white (p) and over
            // black (q); the pair gives colour and coverage back.
            int p[3] = {255, 255, 255}, q[3] = {0, 0, 0};
            for (const Pass& pass : passes) {
                const int mx = x - pass.mX, my = y - pass.mY;
                if (mx < 0 || my < 0)
                    continue;
                const int a = mask[size_t(my) * size_t(width) + size_t(mx)];
                if (a == 0)
                    continue;
                for (int c = 0; c < 3; ++c) {
                    const int value = int((pass.mRgb >> (8 * c)) & 0xFF);
                    p[c] = (value * a + p[c] * (255 - a) + 127) / 255;
                    q[c] = (value * a + q[c] * (255 - a) + 127) / 255;
                }
            }
            uint32_t pixel;
            // Equal results mean full coverage: a black shadow at 255 under a white face at 128
            // gives 128 over both, an opaque grey.
            if (p[0] == q[0] && p[1] == q[1] && p[2] == q[2]) {
                pixel = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[0]);
            } else if (p[0] == 255 && p[1] == 255 && p[2] == 255 && q[0] == 0 && q[1] == 0 && q[2] == 0) {
                pixel = 0;
            } else {
                // Over white p = 255(1 - α) + Cα and over black q = Cα, so q + 255 - p is 255α for
                // each channel; the smallest is kept as alpha, and each colour is unpremultiplied
                // by its own channel's value.
                int alpha = 255;
                uint32_t v[3];
                for (int c = 0; c < 3; ++c) {
                    const int a = q[c] + 255 - p[c];
                    alpha = std::min(alpha, a);
                    // A channel without coverage has no colour to recover.
                    v[c] = a > 0 ? uint32_t(std::min(255, q[c] * 255 / a)) : 0;
                }
                pixel = uint32_t(alpha) << 24 | v[2] << 16 | v[1] << 8 | v[0];
            }
            out[size_t(y) * size_t(width) + size_t(x)] = pixel;
        }
    }
    image->MarkBitsChanged();
    return image;
}

const SysFont::LineMask* SysFont::CachedMask(const std::wstring& text)
{
    // A hit is rotated to the front, so the back holds the least recently used line. The returned
    // pointer stays valid only until the next lookup reorders the cache.
    for (size_t i = 0; i < mMasks.size(); ++i)
        if (mMasks[i].mText == text) {
            std::rotate(mMasks.begin(), mMasks.begin() + ptrdiff_t(i), mMasks.begin() + ptrdiff_t(i) + 1);
            return &mMasks.front();
        }
    // Relies on mTextFace being open, which DrawString checks before calling.
    const int width = StringWidth(text), height = mHeight;
    if (width <= 0 || height <= 0)
        return nullptr;
    LineMask line;
    line.mText = text;
    line.mMargin = LineMargin();
    line.mWidth = width + 2 * line.mMargin;
    line.mCoverage.assign(size_t(line.mWidth) * size_t(height), 0);
    mTextFace->RenderLine(text, line.mMargin, 0, line.mCoverage.data(), line.mWidth, height, line.mWidth);
    // Each row's covered stretch: the spans skip what no glyph touches.
    line.mCovered.assign(size_t(height), {0, 0});
    for (int row = 0; row < height; ++row) {
        const uint8_t* bytes = line.mCoverage.data() + size_t(row) * size_t(line.mWidth);
        // A row with no coverage ends as {width, width}, an empty stretch that DrawString's span
        // test skips.
        int first = 0, last = line.mWidth;
        while (first < last && bytes[first] == 0)
            ++first;
        while (last > first && bytes[last - 1] == 0)
            --last;
        line.mCovered[size_t(row)] = {first, last};
    }
    // At kKeptLines entries the least recently used line is dropped before the new one goes to the
    // front.
    if (mMasks.size() == kKeptLines)
        mMasks.pop_back();
    mMasks.insert(mMasks.begin(), std::move(line));
    return &mMasks.front();
}

MemoryImage* SysFont::CachedPicture(const std::wstring& text, const Color& color)
{
    const uint32_t rgb = uint32_t(color.mRed & 0xFF) << 16 | uint32_t(color.mGreen & 0xFF) << 8 |
                         uint32_t(color.mBlue & 0xFF);
    // Pictures are keyed by text, packed colour and the shadow and double-draw flags, all of which
    // decide the pixels; the cache owns every picture it returns.
    for (size_t i = 0; i < mPictures.size(); ++i) {
        const LinePicture& p = mPictures[i];
        if (p.mRgb == rgb && p.mShadow == mShadow && p.mDoubleDraw == mDoubleDraw && p.mText == text) {
            std::rotate(mPictures.begin(), mPictures.begin() + ptrdiff_t(i), mPictures.begin() + ptrdiff_t(i) + 1);
            return mPictures.front().mPicture.get();
        }
    }
    std::unique_ptr<MemoryImage> picture(RenderText(text, color));
    // Text that renders nothing is never cached, so it is measured again on each call.
    if (!picture)
        return nullptr;
    if (mPictures.size() == kKeptLines)
        mPictures.pop_back();
    mPictures.insert(mPictures.begin(), LinePicture{text, rgb, mShadow, mDoubleDraw, std::move(picture)});
    return mPictures.front().mPicture.get();
}

void SysFont::DrawString(Graphics* g, int x, int y, const std::wstring& text, const Color& color, const Rect& clip)
{
    if (!g || !mTextFace || text.empty())
        return;
    Image* destination = g->mDestination;
    if (!destination || destination == &EmptyDrawTarget)
        return;

    // The text goes the way of the picture drawn into (behind a recorder),
    // through the context's destination.
    auto* display = dynamic_cast<DDImage*>(DrawRecorder::DrawTargetOf(destination));
    // One lock covers both caches, and the pointers they return, for the whole draw.
    std::lock_guard lock(mLinesLock);
    if (!display) {
        // y is the baseline, so the picture's top sits mAscent above it and its left one margin
        // before x, matching the display path below.
        if (MemoryImage* image = CachedPicture(text, color))
            g->DrawImage(image, x - LineMargin(), y - mAscent);
        return;
    }

    // Onto the surface: the clip is honoured, the context's scale and tint
    // are not. The cell lies where the memory path puts it, so that text
    // reads the same on every display.
    if (!display->GetSurface())
        return;
    const LineMask* line = CachedMask(text);
    if (!line)
        return;
    const int height = mHeight, margin = line->mMargin, maskWidth = line->mWidth;
    const std::vector<std::pair<int, int>>& covered = line->mCovered;

    // The context's translation is added as a float and truncated; left and top give the mask's
    // origin on the surface.
    const int left = int(float(x) + g->mTranslationX) - margin;
    const int top = int(float(y - mAscent) + g->mTranslationY);
    const Rect bounds = clip.Intersection(Rect(0, 0, display->mWidth, display->mHeight));
    std::vector<Span> spans;
    for (const Pass& pass : Passes(color)) {
        const int passLeft = left + pass.mX, passTop = top + pass.mY;
        spans.clear();
        for (int row = 0; row < height; ++row) {
            const int py = passTop + row;
            // With passLeft 10, a covered stretch {5, 20} and bounds from x 0 to 18, the span runs
            // from 15 to 18, length 3.
            const int x0 = std::max(bounds.mX, passLeft + covered[size_t(row)].first);
            const int x1 = std::min(bounds.mX + bounds.mWidth, passLeft + covered[size_t(row)].second);
            if (x0 < x1 && py >= bounds.mY && py < bounds.mY + bounds.mHeight)
                spans.push_back(Span{py, x0, x1 - x0});
        }
        if (spans.empty())
            continue;
        // The pass colour goes in opaque, together with the mask, its origin at the pass's left
        // and top, and its row stride maskWidth, so that each pixel is weighed by its coverage.
        const Color passColor(int(pass.mRgb >> 16), int((pass.mRgb >> 8) & 0xFF), int(pass.mRgb & 0xFF), 255);
        destination->FillSpansWithCoverage(spans.data(), int(spans.size()), passColor, DRAWMODE_NORMAL,
                                           line->mCoverage.data(), passLeft, passTop, maskWidth);
    }
}

} // namespace Jorl
