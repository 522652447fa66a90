#pragma once
// An image whose picture lives in memory as 32-bit ARGB words (alpha in the
// top byte, then red, green, blue). Around those pixels it keeps other forms
// of the same picture, each made on demand and dropped when the pixels
// change: a 256-colour palette form, a premultiplied display-format form,
// two run-length tables for the software drawing routines, and the 3-D
// device's texture pieces. The pixels may be released once another form
// holds the picture; GetPixels rebuilds them.
//
// Whoever writes into the array from GetPixels calls MarkBitsChanged after.
// An image is used by one thread at a time.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/draw/Blit.h"
#include "engine/draw/PixelViews.h"
#include "engine/image/Image.h"

namespace Jorl {

class ImageRegistry;
class NativeDisplay;
class TexturePieceGrid;

class MemoryImage : public Image {
public:
    static constexpr uint32_t kGuardWord = 0x4BEEFADE;
    static constexpr int kPaletteSize = 256;

    enum TextureFlag {
        TEXTURE_MIN_SUBDIVIDE = 1, // one power-of-two texture, no subdivision
        TEXTURE_A4R4G4B4 = 4,      // 4-4-4-4 textures allowed
        TEXTURE_A8R8G8B8 = 8,      // never the opaque 5-6-5 texture format
    };

    // width x height words followed by kGuardWord; null while released.
    std::unique_ptr<uint32_t[]> mPixels;
    int mChangeCounter = 0;
    // The 3-D device's texture pieces; the device makes and deletes them
    // (ImageRegistry::ReleaseImageTextures).
    TexturePieceGrid* mTextureGrid = nullptr;
    int mTextureFlags = 0;
    // Palette form: 256 colours (entries from mPaletteColorCount on are
    // unused and hold 0) and one index per pixel.
    std::unique_ptr<uint32_t[]> mPalette;
    std::unique_ptr<uint8_t[]> mPaletteIndices;
    int mPaletteColorCount = 0;
    bool mExplicitAlphaMode = false; // the two alpha flags were set, not scanned
    bool mHasTransparency = false;   // some pixel has alpha 0
    bool mHasAlpha = false;          // some pixel has alpha 1 to 254
    bool mDynamic = false;           // changes often: blit from the 32-bit pixels
    bool mReleaseBitsWish = false;
    bool mPalettisedWish = false;
    // Premultiplied display-format words: one per pixel, or one per palette
    // entry while the palette form exists.
    std::unique_ptr<uint32_t[]> mDisplayFormatData;
    std::unique_ptr<uint8_t[]> mRunLengthAlphaData;
    std::unique_ptr<uint8_t[]> mRunLengthAdditiveData;
    // Beside the additive runs, made and dropped with them: each row's first
    // non-black column and the column after its last (0, 0 for a black row).
    std::unique_ptr<int32_t[]> mAdditiveRowSpans;
    bool mBitsChanged = false; // the alpha flags must be rescanned
    // The drawing period (DropIdleForms) in which the image was last drawn
    // from its display-format or run-length forms.
    uint32_t mFormsUsedInPeriod = 0;
    ImageRegistry* mApplication = nullptr;

    // Joins the published registry (GetImageRegistry), when there is one.
    MemoryImage();
    explicit MemoryImage(ImageRegistry* application);
    MemoryImage(const MemoryImage& other);
    MemoryImage& operator=(const MemoryImage&) = delete;
    ~MemoryImage() override;

    // Drawing operations on the pixels, by the software drawing routines.
    // Nothing is clipped but to the image itself: the drawing context clips
    // first. FillRect draws additively in draw mode 1 and normally in every
    // other mode; horizontal and vertical lines are fills.
    void FillRect(const Rect& rect, const Color& color, int drawMode) override;
    void ClearRect(const Rect& rect) override;
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void DrawLineAntiAliased(double x1, double y1, double x2, double y2, const Color& color,
                             int drawMode) override;
    void FillSpansWithCoverage(const Span* spans, int spanCount, const Color& color, int drawMode,
                               const uint8_t* coverage, int coverageLeft, int coverageTop,
                               int coverageStride) override;
    void BlitImage(Image* source, int x, int y, const Rect& sourceRect, const Color& color,
                   int drawMode) override;
    void BlitImageAtFloat(Image* source, float x, float y, const Rect& sourceRect, const Rect& clipRect,
                          const Color& color, int drawMode) override;
    void BlitImageRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clipRect,
                          const Color& color, int drawMode, double angle, float centreX,
                          float centreY) override;
    void BlitImageStretched(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clipRect,
                            const Color& color, int drawMode, bool quickStretch) override;
    void BlitImageMatrix(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clipRect,
                         const Color& color, int drawMode, const Rect& sourceRect, bool smooth) override;
    void BlitTexturedTriangles(Image* source, const TriVertex (*triangles)[3], int triangleCount,
                               const Rect& clipRect, const Color& color, int drawMode, float offsetX,
                               float offsetY, bool smooth) override;
    // Mirrored as on the display's surfaces: the source's columns right to left.
    void BlitImageMirrored(Image* source, int x, int y, const Rect& sourceRect, const Color& color,
                           int drawMode) override;
    // Parts of one picture drawn one after another in the normal mode with
    // one colour (the glyphs of a line of text), each given as the drawing
    // context would hand it to BlitImage before its clip: at whole pixels,
    // its source rectangle inside the picture. Each is cut to `clip` and
    // drawn as BlitImage draws it, the route and forms found once. False,
    // with nothing drawn, when the parts must go one by one: the caller
    // then draws them so.
    virtual bool BlitImageParts(MemoryImage* source, const Draw::BlitPlace* parts, int count, const Rect& clip,
                                const Color& color);
    void BlitImageStretchedMirrored(Image* source, const Rect& destRect, const Rect& sourceRect,
                                    const Rect& clipRect, const Color& color, int drawMode,
                                    bool quickStretch) override;

    // Added operations, in their fixed order.
    // The premultiplied display-format form for a display, built once.
    virtual uint32_t* GetDisplayAlphaData(NativeDisplay* display);
    // One byte per pixel: pixels to the end of the run of transparent,
    // opaque or partly transparent pixels within the row, at most 255.
    virtual uint8_t* GetRunLengthAlphaData();
    // As above with the runs of black (nothing to add) and non-black
    // display-format words.
    virtual uint8_t* GetRunLengthAdditiveData(NativeDisplay* display);
    // Frees the pixels once another form holds the picture, and keeps
    // wishing so after later changes (ReapplyCompaction).
    virtual void ReleaseBits();
    virtual void FreeDerivedData();
    virtual void ReleaseTextures();
    virtual void FreeDerivedDataAndTextures();
    virtual void ReapplyCompaction();
    virtual void MarkBitsChanged();
    uint32_t DrawAttributes() const override;
    virtual void ScanAlphaFlags();
    // The alpha flags of the pixels as they are, found by whoever read them
    // all anyway (a texture upload): the next ScanAlphaFlags takes them
    // instead of reading the pixels again, unless they changed since.
    void OfferAlphaScan(bool hasTransparency, bool hasAlpha);
    // As FreeDerivedData, but the run-length alpha table stays: it does not
    // depend on the display.
    virtual void FreeDisplayData();
    virtual void ClearBits();
    virtual void AssignPixels(const uint32_t* pixels, int width, int height, bool scanAlpha);
    // As AssignPixels with the array itself, which holds width x height
    // words and one more for the guard word (ImageLib::Image::TakeBits).
    void AdoptPixels(std::unique_ptr<uint32_t[]> pixels, int width, int height, bool scanAlpha);
    // Pixels appear, all 0, on the first GetPixels.
    virtual void CreateEmpty(int width, int height);
    // The pixels, made from the palette form, the display-format form, the
    // textures or as all 0 when missing. Never null here; a display image
    // answers null when its picture cannot be read back from its surface.
    virtual uint32_t* GetPixels();
    virtual void SetAlphaMode(bool hasTransparency, bool hasAlpha);
    virtual void SetDynamic(bool dynamic);
    // False, with the pixels untouched, for more than 256 colours.
    virtual bool ConvertToPalette();

    size_t GetPixelCount() const;

    // Drawing forms are made at an image's first draw and kept while it is
    // drawn. Those of the images not drawn from during the period that
    // ends now, nor since, are dropped (they are made again at the next
    // draw), and a new period begins: a screen left behind, such as a
    // scene or a menu, gives back its forms one period later. Main thread,
    // with the registry's images.
    template <class Images>
    static void DropIdleForms(const Images& images)
    {
        // An image never drawn may still be in the making on another thread.
        for (MemoryImage* image : images)
            if (image->mFormsUsedInPeriod != 0 && image->mFormsUsedInPeriod < sFormsPeriod)
                image->DropDrawingForms();
        ++sFormsPeriod;
    }
    // The forms DropIdleForms lets go, where the pixels hold the picture.
    void DropDrawingForms();
    static uint32_t sFormsPeriod;

    // The pixels as the drawing routines take them (made when missing; null
    // pixels when a display image cannot read its surface back).
    Draw::MemoryView PixelView();
    // The application's additive clamp table, or the built-in one.
    const uint8_t* AdditiveClamp() const;

    // The forms a blit reads of this image as its source: the 32-bit
    // colours (the palette and indices while palettised, which keeps that
    // form; else the pixels), with the alpha runs when asked for; or the
    // display-format words with the alpha or additive runs. A form that
    // cannot be had is null.
    Draw::BlitSource ColourForms(bool withRuns);
    // The forms an additive blit in the colour reads: the colour forms, and
    // for an untinted blit of pixels with partial alpha the pixels weighted
    // by their alpha, made once and kept while the picture stays as it is
    // (not for a dynamic picture, which changes too often to keep it).
    Draw::BlitSource AdditiveForms(const Color& color);
    Draw::BlitSource DisplayForms(NativeDisplay* display, bool additiveRuns, bool withRuns = true);
    // The forms above as the parts of a line of text read them: a
    // palettised picture's words (colours or display words) looked up
    // through its table once, one a pixel, and kept while the indices, the
    // table and the picture stand, so that every glyph is drawn from
    // straight rows. Any other forms come back as they are.
    Draw::BlitSource StraightForms(const Draw::BlitSource& forms);

    // The blit workers: normal and additive; each marks the bits changed
    // after drawing from a memory image, and draws nothing from any other.
    void BitsBlit(Image* source, int x, int y, const Rect& sourceRect, const Color& color);
    void BitsBlitAdditive(Image* source, int x, int y, const Rect& sourceRect, const Color& color);

    // The line kernels; they do not mark the bits changed (DrawLine does).
    void BitsDrawLine(double x1, double y1, double x2, double y2, const Color& color);
    void BitsDrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color);
    // Marks the bits changed itself.
    void BitsDrawLineAntiAliased(double x1, double y1, double x2, double y2, const Color& color);

    // Stretch clipping: the destination rectangle cut by the clip and the
    // matching, generally fractional, part of the source; false when nothing
    // is left. The mirrored form skips at the source's left what the clip
    // cuts at the destination's right.
    static bool ClipStretchRects(const Rect& sourceRect, const Rect& clipRect, const Rect& destRect,
                                 DoubleRect& part, Rect& clipped);
    static bool ClipStretchRectsMirrored(const Rect& sourceRect, const Rect& clipRect, const Rect& destRect,
                                         DoubleRect& part, Rect& clipped);
    // The stretchers into the pixels: nearest texel, and the two-pass
    // filter. Every draw mode but normal adds; `mirrored` lands the part's
    // left column on the right, `flipped` its top row at the bottom.
    // The stretch of both forms, mirrored or not.
    void StretchInto(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clipRect,
                     const Color& color, int drawMode, bool quickStretch, bool mirrored);
    void BitsBlitStretchedFast(Image* source, const Rect& clipped, const DoubleRect& part, const Color& color,
                               int drawMode, bool mirrored = false, bool flipped = false);
    void BitsBlitStretchedSmooth(Image* source, const Rect& clipped, const DoubleRect& part, const Color& color,
                                 int drawMode, bool mirrored = false, bool flipped = false);
    // The destination area that the part turned by the angle about the
    // centre and placed at (x, y) covers inside the clip; false when the
    // overlap has no width or height.
    static bool SetUpRotatedBlit(float x, float y, const Rect& sourceRect, const Rect& clipRect, double angle,
                                 DoubleRect& area, float centreX, float centreY);
    // The matrix and triangle blits into given pixels with a destination
    // format code (0x888, 0x565, 0x555, 0x8888 or 0); they read nothing of
    // this image.
    void BitsBlitMatrix(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clipRect,
                        const Color& color, int drawMode, const Rect& sourceRect, uint8_t* pixels, int pitch,
                        int formatCode, bool smooth);
    void BitsBlitTriangles(Image* source, const TriVertex (*triangles)[3], int triangleCount, const Rect& clipRect,
                           const Color& color, int drawMode, uint8_t* pixels, int pitch, int formatCode,
                           float offsetX, float offsetY, bool smooth);
    // 0x888 when the image is known to be opaque (alpha mode set explicitly
    // with neither flag), else 0x8888.
    int MemoryFormatCode() const;

protected:
    // A clip rectangle cut to the image: what the drawing routines may touch.
    Rect InsideImage(const Rect& clipRect) const;
    // Frees the palette, its indices and, when it was the palette's table,
    // the display-format form.
    void FreePaletteForm();

private:
    void UndoDisplayFormat(uint32_t* pixels, const NativeDisplay& display) const;

    struct OfferedScan {
        bool valid = false;
        int changeCounter = 0;
        bool hasTransparency = false;
        bool hasAlpha = false;
    };
    OfferedScan mOfferedScan; // not copied: a copy scans for itself

    // The pixels weighted by their alpha (AdditiveForms), with the pixel
    // array and the content stamp they were made from: kept only while
    // both stand. Not copied: a copy makes its own.
    struct AlphaWeighted {
        std::unique_ptr<uint32_t[]> words;
        std::unique_ptr<int32_t[]> spans; // each row's stretch of words not 0
        const uint32_t* pixels = nullptr;
        uint64_t stamp = 0;
    };
    AlphaWeighted mAlphaWeighted;
    const uint32_t* AlphaWeightedData();

    // The palette's indices looked up through a table (StraightForms), with
    // the table, the indices and the content stamp they were made from.
    // Not copied either.
    struct LookedUp {
        std::unique_ptr<uint32_t[]> words;
        uint32_t table[kPaletteSize] = {};
        const uint8_t* indices = nullptr;
        uint64_t stamp = 0;
    };
    std::unique_ptr<LookedUp> mLookedUpColours, mLookedUpDisplay;
    const uint32_t* LookedUpData(std::unique_ptr<LookedUp>& form, const uint32_t* table);

    // Drops the forms kept beside the others (weighted, looked up).
    void FreeKeptForms()
    {
        mAlphaWeighted = AlphaWeighted{};
        mLookedUpColours.reset();
        mLookedUpDisplay.reset();
    }
};

// Sets `transparent` when some colour has alpha 0 and `partial` when some
// has alpha 1 to 254, leaving each alone otherwise; stops once both are set.
void ScanAlpha(const uint32_t* colors, size_t count, bool& transparent, bool& partial);

// Builds a palette of the distinct colours in order of first appearance and
// one index per pixel. False on the 257th distinct colour. The palette must
// hold 256 entries; entries past the colours found are left as they were.
bool BuildPaletteIndices(const uint32_t* pixels, int width, int height, uint8_t* indices, uint32_t* palette,
                         int* colorCount = nullptr);

} // namespace Jorl
