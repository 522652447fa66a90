/*
 * Keeps a picture as 32-bit ARGB pixels together with forms derived from it, and rebuilds the
 * pixels through GetPixels whenever only another form (palette, display-format words or textures)
 * holds the picture. Drawing calls reach the pixels through PixelView or GetPixels and hand them
 * to the Draw routines. They then call MarkBitsChanged, which calls MarkContentChanged, bumps the
 * change counter and drops every form derived from the pixels. Blits pick which forms of the
 * source to read and choose a Draw routine from the colour and this image's alpha flags.
 * ScanAlpha, with SIMD block scans and a scalar tail, supplies those flags, and the registry is
 * told of each image when it is built and when it is destroyed.
 */
#include "engine/image/MemoryImage.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "engine/draw/Blit.h"
#include "engine/draw/CoverageSpans.h"
#include "engine/draw/Lines.h"
#include "engine/image/AlphaSpread.h"
#include "engine/image/DrawRecorder.h"
#include "engine/image/ImageRegistry.h"
#include "engine/image/NativeDisplay.h"
#include "engine/util/CpuFeatures.h"

namespace Jorl {

namespace {

// Returns null for a null source, so an absent form stays absent in a copy; otherwise copies
// exactly count elements, which callers size to include any guard word.
template <typename T>
std::unique_ptr<T[]> CopyArray(const T* source, size_t count)
{
    if (!source)
        return nullptr;
    auto copy = std::make_unique<T[]>(count);
    std::copy(source, source + count, copy.get());
    return copy;
}

// Allocates one word past the picture for the guard: a 4 x 3 image gets 13 words, with index 12
// holding kGuardWord.
std::unique_ptr<uint32_t[]> AllocatePixels(size_t count)
{
    auto pixels = std::make_unique<uint32_t[]>(count + 1); // zeroed
    pixels[count] = MemoryImage::kGuardWord;
    return pixels;
}

// For pixels about to be written whole.
std::unique_ptr<uint32_t[]> AllocatePixelsUncleared(size_t count)
{
    // Plain new[] leaves the picture words indeterminate, so only callers that overwrite every one
    // of them may use this; the guard word is still set.
    std::unique_ptr<uint32_t[]> pixels(new uint32_t[count + 1]);
    pixels[count] = MemoryImage::kGuardWord;
    return pixels;
}

// The scan goes in blocks of 64 colours, so that it stops soon after both
// flags are known.
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) size_t ScanAlphaBlocksAvx2(const uint32_t* colors, size_t count, bool& transparent,
                                                            bool& partial)
{
    // Each pass reads eight 32-byte loads of eight colours (64), alternating between two
    // accumulators that are merged before Flags is read. The loop ends at the last whole block or
    // once both flags are set, and the returned index is where ScanAlpha's scalar tail resumes;
    // 150 colours scan 128 here and return 128.
    constexpr size_t kBlock = 64;
    size_t i = 0;
    for (; i + kBlock <= count && !(transparent && partial); i += kBlock) {
        const __m256i* p = reinterpret_cast<const __m256i*>(colors + i);
        AlphaSpread256 a, b;
        for (int j = 0; j < 8; j += 2) {
            a.Add(_mm256_loadu_si256(p + j));
            b.Add(_mm256_loadu_si256(p + j + 1));
        }
        a.Merge(b);
        a.Flags(transparent, partial);
    }
    return i;
}
#endif

// The same 64-colour blocks use sixteen 16-byte loads of four colours; without SSE2 nothing is
// scanned and 0 is returned, leaving every colour to the scalar loop.
size_t ScanAlphaBlocks(const uint32_t* colors, size_t count, bool& transparent, bool& partial)
{
    constexpr size_t kBlock = 64;
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + kBlock <= count && !(transparent && partial); i += kBlock) {
        const __m128i* p = reinterpret_cast<const __m128i*>(colors + i);
        AlphaSpread128 a, b;
        for (int j = 0; j < 16; j += 2) {
            a.Add(_mm_loadu_si128(p + j));
            b.Add(_mm_loadu_si128(p + j + 1));
        }
        a.Merge(b);
        a.Flags(transparent, partial);
    }
#else
    (void)kBlock, (void)colors, (void)count, (void)transparent, (void)partial;
#endif
    return i;
}

} // namespace

void ScanAlpha(const uint32_t* colors, size_t count, bool& transparent, bool& partial)
{
#if defined(__x86_64__) || defined(__i386__)
    // The AVX2 routine is compiled for that instruction set alone, so it is called only after the
    // run-time check CpuHasAvx2 says the processor has it.
    size_t i = CpuHasAvx2() ? ScanAlphaBlocksAvx2(colors, count, transparent, partial)
                            : ScanAlphaBlocks(colors, count, transparent, partial);
#else
    size_t i = ScanAlphaBlocks(colors, count, transparent, partial);
#endif
    // Finishes the colours after the last whole block (all of them when no block scan ran), still
    // stopping early once both flags are set.
    for (; i < count && !(transparent && partial); ++i)
        AddAlphaOf(colors[i], transparent, partial);
}

MemoryImage::MemoryImage() : MemoryImage(GetImageRegistry()) {}

// A null registry leaves the image unregistered, and the destructor then has nothing to remove
// either.
MemoryImage::MemoryImage(ImageRegistry* application) : mApplication(application)
{
    if (mApplication)
        mApplication->AddMemoryImage(this);
}

// The flags, change counter and wishes are copied. The offered scan, the kept weighted and
// looked-up forms, the texture grid and the drawing period are not, so the copy starts without
// them and registers itself at the end.
MemoryImage::MemoryImage(const MemoryImage& other)
    : Image(other), mChangeCounter(other.mChangeCounter), mTextureFlags(other.mTextureFlags),
      mPaletteColorCount(other.mPaletteColorCount), mExplicitAlphaMode(other.mExplicitAlphaMode),
      mHasTransparency(other.mHasTransparency), mHasAlpha(other.mHasAlpha), mDynamic(other.mDynamic),
      mReleaseBitsWish(other.mReleaseBitsWish), mPalettisedWish(other.mPalettisedWish),
      mBitsChanged(other.mBitsChanged), mApplication(other.mApplication)
{
    const size_t count = other.GetPixelCount();
    // When only a display-format form or textures hold the source's picture, its pixels are built
    // through GetPixels, copied, and reset again, so the source is left released as before;
    // const_cast is needed because GetPixels is not const.
    if (!other.mPixels && !other.mPalette) {
        // The picture is held by a form that cannot be copied as it is:
        // make the source's pixels for the copy and drop them again.
        auto& source = const_cast<MemoryImage&>(other);
        // count + 1 carries the guard word too; an image with no area copies only the guard.
        mPixels = CopyArray(source.GetPixels(), count + 1);
        source.mPixels.reset();
    } else {
        mPixels = CopyArray(other.mPixels.get(), count + 1);
    }
    mPalette = CopyArray(other.mPalette.get(), kPaletteSize);
    mPaletteIndices = CopyArray(other.mPaletteIndices.get(), count);
    // The display form has one word per palette entry while palettised and one per pixel
    // otherwise, so its length follows the source's palette.
    mDisplayFormatData = CopyArray(other.mDisplayFormatData.get(), other.mPalette ? kPaletteSize : count);
    mRunLengthAlphaData = CopyArray(other.mRunLengthAlphaData.get(), count);
    mRunLengthAdditiveData = CopyArray(other.mRunLengthAdditiveData.get(), count);
    mAdditiveRowSpans = CopyArray(other.mAdditiveRowSpans.get(), size_t(other.mHeight) * 2);
    if (mApplication)
        mApplication->AddMemoryImage(this);
}

MemoryImage::~MemoryImage()
{
    // The draw recorder is told before the image leaves the registry and before its members are
    // freed.
    DrawRecorder::NoteImageChanging(this);
    if (mApplication)
        mApplication->RemoveMemoryImage(this);
}

size_t MemoryImage::GetPixelCount() const
{
    // A zero or negative side means no pixels; the product is taken in size_t so that, for
    // instance, 50000 x 50000 does not overflow int.
    if (mWidth <= 0 || mHeight <= 0)
        return 0;
    return size_t(mWidth) * size_t(mHeight);
}

Draw::MemoryView MemoryImage::PixelView()
{
    // GetPixels may build the pixels here, so taking a view can expand and drop the palette form.
    return Draw::MemoryView{GetPixels(), mWidth, mHeight};
}

const uint8_t* MemoryImage::AdditiveClamp() const
{
    return mApplication ? mApplication->GetAdditiveClampTable() : Draw::DefaultAdditiveClamp();
}

void MemoryImage::FillRect(const Rect& rect, const Color& color, int drawMode)
{
    const Draw::MemoryView view = PixelView();
    if (!view.pixels)
        return; // a display image whose picture cannot be read
    if (drawMode == DRAWMODE_ADDITIVE)
        Draw::MemoryFillRectAdditive(view, AdditiveClamp(), rect, color);
    else
        Draw::MemoryFillRect(view, rect, color);
    // The bits are marked only after a draw; a missing picture returns earlier and leaves every
    // form and flag as it was.
    MarkBitsChanged();
}

void MemoryImage::ClearRect(const Rect& rect)
{
    uint32_t* pixels = GetPixels();
    if (!pixels)
        return;
    // The loop below relies on this intersection to keep every row and column it writes inside the
    // image.
    const Rect r = rect.Intersection(Rect(0, 0, mWidth, mHeight));
    for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
        uint32_t* row = pixels + size_t(y) * size_t(mWidth) + r.mX;
        std::fill(row, row + r.mWidth, 0u);
    }
    MarkBitsChanged();
}

void MemoryImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    // When the helper takes a horizontal or vertical line, this method returns at once, without
    // the MarkBitsChanged below.
    if (FillIfStraightLine(x1, y1, x2, y2, color, drawMode))
        return;
    if (drawMode == DRAWMODE_NORMAL)
        BitsDrawLine(x1, y1, x2, y2, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        BitsDrawLineAdditive(x1, y1, x2, y2, color);
    // Draw modes other than normal and additive draw nothing, yet the bits are still marked
    // changed and the forms dropped.
    MarkBitsChanged();
}

void MemoryImage::BitsDrawLine(double x1, double y1, double x2, double y2, const Color& color)
{
    Draw::MemoryDrawLine(PixelView(), x1, y1, x2, y2, color);
}

void MemoryImage::BitsDrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color)
{
    Draw::MemoryDrawLineAdditive(PixelView(), AdditiveClamp(), x1, y1, x2, y2, color);
}

void MemoryImage::DrawLineAntiAliased(double x1, double y1, double x2, double y2, const Color& color,
                                      int drawMode)
{
    if (FillIfStraightLine(x1, y1, x2, y2, color, drawMode))
        return;
    // Additive anti-aliased lines draw nothing.
    if (drawMode == DRAWMODE_NORMAL)
        BitsDrawLineAntiAliased(x1, y1, x2, y2, color);
    // In normal mode the kernel has already marked the bits, so this second call advances the
    // change counter once more.
    MarkBitsChanged();
}

void MemoryImage::BitsDrawLineAntiAliased(double x1, double y1, double x2, double y2, const Color& color)
{
    Draw::MemoryDrawLineAntiAliased(PixelView(), x1, y1, x2, y2, color);
    MarkBitsChanged();
}

// The draw-mode argument is unnamed and ignored: every mode fills the spans the same way.
void MemoryImage::FillSpansWithCoverage(const Span* spans, int spanCount, const Color& color, int,
                                        const uint8_t* coverage, int coverageLeft, int coverageTop,
                                        int coverageStride)
{
    Draw::MemoryFillSpansWithCoverage(PixelView(), spans, spanCount, color,
                                      Draw::Coverage{coverage, coverageLeft, coverageTop, coverageStride});
    MarkBitsChanged();
}

// Reading the palette and indices directly keeps the palette form alive; going through GetPixels
// would expand it into pixels and free it. The pixel route can still build pixels from a display
// form or textures.
Draw::BlitSource MemoryImage::ColourForms(bool withRuns)
{
    Draw::BlitSource forms;
    forms.width = mWidth;
    forms.height = mHeight;
    if (mPalette && mPaletteIndices) {
        forms.palette = mPalette.get();
        forms.indices = mPaletteIndices.get();
    } else {
        forms.pixels = GetPixels();
    }
    if (withRuns)
        forms.runs = GetRunLengthAlphaData();
    return forms;
}

Draw::BlitSource MemoryImage::AdditiveForms(const Color& color)
{
    // The weighted form is tried only for the pixel route, a picture with partial alpha that is
    // not dynamic, and a colour that clamps to white; AlphaWeightedData may still give null, and
    // then no spans are set either.
    Draw::BlitSource forms = ColourForms(false);
    if (forms.pixels && mHasAlpha && !mDynamic && Draw::Clamped(color) == WhiteColor) {
        forms.alphaWeighted = AlphaWeightedData();
        if (forms.alphaWeighted)
            forms.alphaWeightedSpans = mAlphaWeighted.spans.get();
    }
    return forms;
}

// Expands the palette indices through a 256-word table into one word per pixel, reusing the last
// result when the indices array, the content stamp and the table's words all match. Null comes
// back with no table, no indices or an empty image.
const uint32_t* MemoryImage::LookedUpData(std::unique_ptr<LookedUp>& form, const uint32_t* table)
{
    const size_t count = GetPixelCount();
    const uint8_t* indices = mPaletteIndices.get();
    if (!table || !indices || count == 0)
        return nullptr;
    // A table made again (another display) may land where the old one lay:
    // its words are compared, not its address.
    if (form && form->indices == indices && form->stamp == mContentStamp &&
        std::equal(table, table + kPaletteSize, form->table))
        return form->words.get();
    // A new form and words array are made only when the indices or the stamp differ; when just the
    // table changed, the existing words array of count entries is rewritten in place.
    if (!form || form->indices != indices || form->stamp != mContentStamp) {
        form = std::make_unique<LookedUp>();
        form->words.reset(new uint32_t[count]);
    }
    std::copy_n(table, kPaletteSize, form->table);
    form->indices = indices;
    form->stamp = mContentStamp;
    for (size_t i = 0; i < count; ++i)
        form->words[i] = table[indices[i]];
    return form->words.get();
}

Draw::BlitSource MemoryImage::StraightForms(const Draw::BlitSource& forms)
{
    Draw::BlitSource out = forms;
    // Forms without indices are already straight and return untouched; when the lookup fails, the
    // palettised forms also come back as they are.
    if (!forms.indices)
        return out;
    if (forms.palette) {
        if (const uint32_t* words = LookedUpData(mLookedUpColours, forms.palette)) {
            // The palette route becomes a plain pixel route, so the palette and indices are
            // cleared from the copy.
            out.pixels = words;
            out.palette = nullptr;
            out.indices = nullptr;
        }
    } else if (forms.display) {
        if (const uint32_t* words = LookedUpData(mLookedUpDisplay, forms.display)) {
            // The display words stay display words, now one per pixel, so only the indices are
            // cleared.
            out.display = words;
            out.indices = nullptr;
        }
    }
    return out;
}

Draw::BlitSource MemoryImage::DisplayForms(NativeDisplay* display, bool additiveRuns, bool withRuns)
{
    Draw::BlitSource forms;
    forms.width = mWidth;
    forms.height = mHeight;
    // GetDisplayAlphaData builds the form for this display on first use.
    forms.display = GetDisplayAlphaData(display);
    // A palettised picture's display words are one a palette entry.
    if (mPalette) {
        forms.indices = mPaletteIndices.get();
        // Per-entry display words cannot be read as per-pixel words, so without indices the
        // display form is withheld.
        if (!forms.indices)
            forms.display = nullptr;
    }
    if (withRuns)
        forms.runs = additiveRuns ? GetRunLengthAdditiveData(display) : GetRunLengthAlphaData();
    // The row spans travel only with additive runs that exist.
    if (withRuns && additiveRuns && forms.runs)
        forms.rowSpans = mAdditiveRowSpans.get();
    return forms;
}

void MemoryImage::BlitImage(Image* source, int x, int y, const Rect& sourceRect, const Color& color, int drawMode)
{
    // Any source is flagged as used, even one the workers then ignore; modes other than normal and
    // additive draw nothing, and the bits are marked by the workers, not here.
    if (source)
        source->mUsedAsSource = true;
    if (drawMode == DRAWMODE_NORMAL)
        BitsBlit(source, x, y, sourceRect, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        BitsBlitAdditive(source, x, y, sourceRect, color);
}

void MemoryImage::BlitImageMirrored(Image* source, int x, int y, const Rect& sourceRect, const Color& color,
                                    int drawMode)
{
    auto* image = dynamic_cast<MemoryImage*>(source);
    // Only memory images in the normal or additive mode are mirrored; anything else draws nothing.
    if (!image || (drawMode != DRAWMODE_NORMAL && drawMode != DRAWMODE_ADDITIVE))
        return;
    image->mUsedAsSource = true;
    // The part inside the source; source column i lands on column
    // x + width - 1 - i, so columns cut off at the right move the left edge.
    const Rect part = sourceRect.Intersection(Rect(0, 0, image->mWidth, image->mHeight));
    const uint32_t* pixels = image->GetPixels();
    if (part.mWidth <= 0 || part.mHeight <= 0 || !pixels)
        return;
    // Example: a source rectangle at x 0 and width 10 on an image 8 wide gives a part 8 wide; the
    // two missing right-hand columns would have landed at x and x + 1, so drawing starts at x + 2.
    const int left = x + (sourceRect.mX + sourceRect.mWidth) - (part.mX + part.mWidth);
    // Rows cut at the top move the part down: a source rectangle at y -3, clipped to 0, starts
    // drawing at y + 3.
    const int top = y + part.mY - sourceRect.mY;
    // The memory loops walk forwards only: the part is turned round into a
    // picture of its own (mirrored blits are few and small).
    std::vector<uint32_t> turned(size_t(part.mWidth) * size_t(part.mHeight));
    for (int row = 0; row < part.mHeight; ++row) {
        const uint32_t* from = pixels + size_t(part.mY + row) * size_t(image->mWidth) + size_t(part.mX);
        std::reverse_copy(from, from + part.mWidth, turned.begin() + ptrdiff_t(row) * part.mWidth);
    }
    // The temporary copies the turned rows, scans their alpha, and joins and leaves this image's
    // registry like any other; the qualified call draws it through this class's BlitImage rather
    // than a subclass override.
    MemoryImage mirror(mApplication);
    mirror.AssignPixels(turned.data(), part.mWidth, part.mHeight, true);
    MemoryImage::BlitImage(&mirror, left, top, Rect(0, 0, part.mWidth, part.mHeight), color, drawMode);
}

void MemoryImage::BitsBlit(Image* source, int x, int y, const Rect& sourceRect, const Color& color)
{
    auto* image = dynamic_cast<MemoryImage*>(source);
    if (!image)
        return;
    image->mUsedAsSource = true;
    // The destination first: when it is the source too, its pixels are then
    // what both read.
    const Draw::MemoryView view = PixelView();
    const Draw::BlitPlace place{x, y, sourceRect, false};
    // Any colour other than white takes the colourised route, read from the plain colour forms
    // with no run data.
    if (color != WhiteColor) {
        Draw::MemoryBlitColourised(view, image->ColourForms(false), place, color);
    } else if (!mHasAlpha && !mHasTransparency) {
        // An opaque picture stays opaque.
        // Straight pixels draw without the run data: a picture made for one
        // draw (a line of text) then costs no run scan.
        Draw::MemoryBlitRuns(view, image->ColourForms(image->mPalette && image->mPaletteIndices), place);
    } else {
        // Untinted onto a destination with either alpha flag set: composited from the plain colour
        // forms.
        Draw::MemoryBlitComposite(view, image->ColourForms(false), place);
    }
    MarkBitsChanged();
}

bool MemoryImage::BlitImageParts(MemoryImage* source, const Draw::BlitPlace* parts, int count, const Rect& clip,
                                 const Color& color)
{
    // BitsBlit's choices, once for all the parts.
    if (!source || source == this)
        return false;
    const Draw::MemoryView view = PixelView();
    if (!view.pixels)
        return false;
    source->mUsedAsSource = true;
    // As in BitsBlit, opaque follows this destination's flags, and runs are asked for only when
    // untinted, opaque and the source is palettised; the tint itself goes to MemoryBlitParts.
    // Self-blits returned false above, so the parts never read the pixels they write.
    const bool opaque = !mHasAlpha && !mHasTransparency;
    const bool runs = color == WhiteColor && opaque && source->mPalette && source->mPaletteIndices;
    // StraightForms expands a palettised source into one word per pixel once, so every part reads
    // plain rows.
    Draw::MemoryBlitParts(view, source->StraightForms(source->ColourForms(runs)), parts, count, clip, color, opaque);
    MarkBitsChanged();
    return true;
}

void MemoryImage::BitsBlitAdditive(Image* source, int x, int y, const Rect& sourceRect, const Color& color)
{
    auto* image = dynamic_cast<MemoryImage*>(source);
    if (!image)
        return;
    image->mUsedAsSource = true;
    const Draw::MemoryView view = PixelView();
    // The source's alpha flag as it stands: no scan. A picture added onto
    // itself is read as it is written, not from a form made before.
    Draw::MemoryBlitAdditive(view, AdditiveClamp(), image == this ? ColourForms(false) : image->AdditiveForms(color),
                             Draw::BlitPlace{x, y, sourceRect, false}, color, image->mHasAlpha);
    MarkBitsChanged();
}

void MemoryImage::ReleaseBits()
{
    // The wish is set before any early return, so ReapplyCompaction tries again after later
    // changes.
    mReleaseBitsWish = true;
    const bool threeD = mApplication && mApplication->Is3DAccelerated();
    // With 3-D acceleration the textures must already exist; the palette form is then freed as
    // well, the textures holding the picture.
    if (threeD) {
        // The pixels stay until the textures hold the picture.
        if (!mTextureGrid)
            return;
    } else {
        if (!mPixels && !mPaletteIndices)
            return;
        // Without 3-D, the display form is built before the pixels go so that GetPixels can undo
        // it later; the palette form stays, since the display words are then one per palette entry
        // and need its indices.
        NativeDisplay* display = mApplication ? mApplication->GetNativeDisplay() : nullptr;
        if (!display)
            return; // no other form could hold the picture
        GetDisplayAlphaData(display);
    }
    mPixels.reset();
    FreeKeptForms();
    if (threeD)
        FreePaletteForm();
}

void MemoryImage::FreeDerivedData()
{
    // Pixels are built first when neither pixels nor palette indices hold the picture, since the
    // forms dropped below may be its only copy.
    if (!mPixels && !mPaletteIndices)
        GetPixels();
    mDisplayFormatData.reset();
    mRunLengthAlphaData.reset();
    mRunLengthAdditiveData.reset();
    mAdditiveRowSpans.reset();
    FreeKeptForms();
}

void MemoryImage::ReleaseTextures()
{
    if (mApplication)
        mApplication->ReleaseImageTextures(this);
}

void MemoryImage::FreeDerivedDataAndTextures()
{
    FreeDerivedData();
    ReleaseTextures();
}

void MemoryImage::ReapplyCompaction()
{
    // Palette conversion comes before the release, so the release sees the palettised picture.
    if (mPalettisedWish)
        ConvertToPalette();
    if (mReleaseBitsWish)
        ReleaseBits();
}

uint32_t MemoryImage::DrawAttributes() const
{
    // Example: texture flags 8 with only the alpha flag set pack to 8 | 1 << 10 = 0x408; texture
    // flag bits above the low byte are dropped.
    return uint32_t(mTextureFlags & 0xFF) | uint32_t(mExplicitAlphaMode) << 8 | uint32_t(mHasTransparency) << 9 |
           uint32_t(mHasAlpha) << 10 | uint32_t(mDynamic) << 11;
}

void MemoryImage::MarkBitsChanged()
{
    // Every form made from the pixels is dropped here; the palette form and the textures are not.
    MarkContentChanged();
    mBitsChanged = true;
    ++mChangeCounter;
    mDisplayFormatData.reset();
    mRunLengthAlphaData.reset();
    mRunLengthAdditiveData.reset();
    mAdditiveRowSpans.reset();
    FreeKeptForms();
}

void MemoryImage::OfferAlphaScan(bool hasTransparency, bool hasAlpha)
{
    // The offer is bound to the current change counter, so any MarkBitsChanged before the next
    // scan voids it.
    mOfferedScan = OfferedScan{true, mChangeCounter, hasTransparency, hasAlpha};
}

void MemoryImage::ScanAlphaFlags()
{
    // Nothing to do when the flags are current or were set explicitly; an offer counts only while
    // the pixels exist, and it is used once.
    if (!mBitsChanged || mExplicitAlphaMode)
        return;
    if (mPixels && mOfferedScan.valid && mOfferedScan.changeCounter == mChangeCounter) {
        mHasTransparency = mOfferedScan.hasTransparency;
        mHasAlpha = mOfferedScan.hasAlpha;
        mOfferedScan.valid = false;
        mBitsChanged = false;
        return;
    }
    // Both flags restart at false because ScanAlpha only ever sets them.
    mHasTransparency = false;
    mHasAlpha = false;
    const uint32_t* colors = nullptr;
    size_t count = 0;
    if (mPixels) {
        colors = mPixels.get();
        count = GetPixelCount();
    } else if (mPalette) {
        colors = mPalette.get();
        count = size_t(mPaletteColorCount); // unused entries say nothing about the picture
    } else {
        // With neither pixels nor palette no colour can be read, so transparency is assumed; an
        // image with pixels but no area keeps both flags false.
        mHasTransparency = true;
    }
    if (count > 0)
        ScanAlpha(colors, count, mHasTransparency, mHasAlpha);
    mBitsChanged = false;
}

// Starts at 1 so that a period stamp of 0 can mean never drawn, which DropIdleForms skips.
uint32_t MemoryImage::sFormsPeriod = 1;

void MemoryImage::DropDrawingForms()
{
    // Where only a form holds the picture, that form stays.
    if (!mPixels || mDynamic || (!mDisplayFormatData && !mRunLengthAlphaData && !mRunLengthAdditiveData))
        return;
    mDisplayFormatData.reset();
    mRunLengthAlphaData.reset();
    mRunLengthAdditiveData.reset();
    mAdditiveRowSpans.reset();
    FreeKeptForms();
}

void MemoryImage::FreeDisplayData()
{
    // As in FreeDerivedData, the picture is made into pixels before forms that may hold it are
    // dropped; the kept weighted and looked-up forms stay in place here.
    if (!mPixels && !mPaletteIndices)
        GetPixels();
    mDisplayFormatData.reset();
    mRunLengthAdditiveData.reset();
    mAdditiveRowSpans.reset();
}

void MemoryImage::ClearBits()
{
    uint32_t* pixels = GetPixels();
    if (!pixels)
        return;
    // The alpha flags are not touched here; unless the alpha mode is explicit, the next
    // ScanAlphaFlags finds every pixel transparent.
    std::fill(pixels, pixels + GetPixelCount(), 0u);
    MarkBitsChanged();
}

void MemoryImage::AssignPixels(const uint32_t* pixels, int width, int height, bool scanAlpha)
{
    // Assigning the image its own array does nothing; the copy below would otherwise read the
    // array it writes.
    if (mPixels && pixels == mPixels.get())
        return;
    DrawRecorder::NoteImageChanging(this);
    width = std::max(width, 0);
    height = std::max(height, 0);
    // The palette form is freed because it would still describe the old picture.
    FreePaletteForm();
    // The old array is kept when the size matches; otherwise one is made without clearing, since
    // the copy or fill below writes every word.
    if (!mPixels || width != mWidth || height != mHeight) {
        mWidth = width;
        mHeight = height;
        mPixels = AllocatePixelsUncleared(GetPixelCount());
    }
    if (pixels)
        std::copy(pixels, pixels + GetPixelCount(), mPixels.get());
    else
        std::fill(mPixels.get(), mPixels.get() + GetPixelCount(), 0u);
    // Marking first sets mBitsChanged, without which ScanAlphaFlags would return at once.
    MarkBitsChanged();
    if (scanAlpha)
        ScanAlphaFlags();
}

void MemoryImage::AdoptPixels(std::unique_ptr<uint32_t[]> pixels, int width, int height, bool scanAlpha)
{
    DrawRecorder::NoteImageChanging(this);
    FreePaletteForm();
    // A null array leaves a 0 x 0 image; negative sides clamp to 0.
    mWidth = pixels ? std::max(width, 0) : 0;
    mHeight = pixels ? std::max(height, 0) : 0;
    mPixels = std::move(pixels);
    // The guard goes at index width x height, so the adopted array must hold one word more than
    // the picture.
    if (mPixels)
        mPixels[GetPixelCount()] = kGuardWord;
    MarkBitsChanged();
    if (scanAlpha)
        ScanAlphaFlags();
}

void MemoryImage::CreateEmpty(int width, int height)
{
    DrawRecorder::NoteImageChanging(this);
    mPixels.reset();
    // A palette form of the old size would be read as the new picture.
    FreePaletteForm();
    mWidth = std::max(width, 0);
    mHeight = std::max(height, 0);
    // Both flags start set; since the bits are then marked changed, the next ScanAlphaFlags
    // replaces them unless the alpha mode is explicit.
    mHasTransparency = true;
    mHasAlpha = true;
    MarkBitsChanged();
}

uint32_t* MemoryImage::GetPixels()
{
    // Sources in order: the palette form, the display form when a display exists, then the
    // textures, otherwise a zeroed array. A display form without a display also yields zeros, and
    // the textures are not consulted then.
    if (mPixels)
        return mPixels.get();
    const size_t count = GetPixelCount();
    NativeDisplay* display = mDisplayFormatData && mApplication ? mApplication->GetNativeDisplay() : nullptr;
    // Written whole from the palette or the display's form: not cleared first.
    const bool whole = (mPalette && mPaletteIndices) || display;
    auto pixels = whole ? AllocatePixelsUncleared(count) : AllocatePixels(count);
    if (mPalette && mPaletteIndices) {
        for (size_t i = 0; i < count; ++i)
            pixels[i] = mPalette[mPaletteIndices[i]];
        FreePaletteForm(); // the pixels are the master copy again
    } else if (display) {
        UndoDisplayFormat(pixels.get(), *display);
    } else if (mDisplayFormatData) {
        // No display to undo its form: the picture reads as cleared.
    } else if (mTextureGrid && mApplication) {
        // The zeroed array is installed first, so mPixels already exists when ReadTextureIntoBits
        // is handed the image.
        mPixels = std::move(pixels);
        mApplication->ReadTextureIntoBits(this);
        return mPixels.get();
    }
    mPixels = std::move(pixels);
    return mPixels.get();
}

// Display words are read with alpha in the top byte and premultiplied channels at the display's
// masks. Each channel is moved up 8 bits, divided by alpha + 1, masked, and shifted down by shift
// + bits. For red mask 0xFF0000, shift 16 and 8 bits, alpha 128 and red 64 give 0x40000000 / 129 =
// 0x7F01FC, masked to 0x7F0000, which becomes 127.
void MemoryImage::UndoDisplayFormat(uint32_t* pixels, const NativeDisplay& display) const
{
    struct Channel {
        uint64_t mask;
        uint32_t down; // shift + bits
    };
    const Channel channels[3] = {
        {display.mRedMask, display.mRedShift + display.mRedBits},
        {display.mGreenMask, display.mGreenShift + display.mGreenBits},
        {display.mBlueMask, display.mBlueShift + display.mBlueBits},
    };
    const size_t count = GetPixelCount();
    const uint32_t* words = mDisplayFormatData.get();
    for (size_t i = 0; i < count; ++i) {
        const uint64_t word = words[i];
        // Dividing by alpha + 1 keeps alpha 0 from dividing by zero.
        const uint64_t divisor = (word >> 24) + 1;
        uint32_t value[3];
        for (int c = 0; c < 3; ++c) {
            const Channel& ch = channels[c];
            // Widened so that no mask position can overflow the shifts.
            const uint64_t unmultiplied = (((word & ch.mask) << 8) / divisor) & ch.mask;
            // The shift is capped at 63 because shifting a 64-bit value by 64 or more is
            // undefined.
            value[c] = uint32_t(((unmultiplied << 8) >> std::min<uint32_t>(ch.down, 63)) & 0xFF);
        }
        pixels[i] = (uint32_t(word >> 24) << 24) | (value[0] << 16) | (value[1] << 8) | value[2];
    }
}

void MemoryImage::SetAlphaMode(bool hasTransparency, bool hasAlpha)
{
    // From now on ScanAlphaFlags keeps these flags; nothing in this class clears
    // mExplicitAlphaMode.
    mHasTransparency = hasTransparency;
    mHasAlpha = hasAlpha;
    mExplicitAlphaMode = true;
}

void MemoryImage::SetDynamic(bool dynamic)
{
    // A dynamic image gets no alpha-weighted form in AdditiveForms and keeps its drawing forms
    // through DropDrawingForms.
    mDynamic = dynamic;
}

void MemoryImage::FreePaletteForm()
{
    FreeKeptForms(); // the pixels are dropped or made again around every call
    // Only a palettised image's display form is dropped, because its words are one per palette
    // entry and mean nothing once the indices go; a per-pixel display form is kept.
    if (mPalette)
        mDisplayFormatData.reset();
    mPalette.reset();
    mPaletteIndices.reset();
    mPaletteColorCount = 0;
}

} // namespace Jorl
