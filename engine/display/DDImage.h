#pragma once
// The image that the engine and the game draw with: a memory image whose
// picture may also live in a surface of the display device (16 or 32 bits,
// with a source colour key for transparency). Each drawing operation picks
// where it draws: the 3-D device when the image is the display's draw
// surface in 3-D mode; the memory pixels when the image has alpha or
// transparency or the display runs in 3-D mode; otherwise the locked surface
// with the software drawing routines.
//
// The display's screen image and its cursor-area images adopt surfaces of
// the display; an adopted surface stays with the image until it goes.
#include "engine/draw/Blit.h"
#include "engine/draw/PixelViews.h"
#include "engine/draw/Stretched.h"
#include "engine/image/MemoryImage.h"
#include "engine/platform/video/Surface.h"

namespace Jorl {

class DDInterface;

class DDImage : public MemoryImage {
public:
    DDInterface* mDisplay;
    Platform::SurfacePtr mSurface;
    bool mAdopted = false;
    // The picture cannot be read back from the surface (the display sets it
    // on its screen image while drawing into video memory).
    bool mSurfaceOnly = false;
    bool mWantVideoMemory = false;
    // All drawing into the image takes the memory path.
    bool mForceMemory = false;
    // The image's transparency is carried by the surface's source colour
    // key (SetColourKeyFromCorner): fills and blits may draw on the surface.
    bool mColourKeyed = false;
    // The image is to stay a surface (BuildSurface, resource lists).
    bool mSurfaceWanted = false;
    int mLockCount = 0;
    // Filled by the outermost LockSurface: pixel pointer, pitch, format.
    Platform::SurfaceDesc mLockedDesc;

    // On the given display (null: none) and its application.
    explicit DDImage(DDInterface* display);
    // On the published application's display.
    DDImage();
    ~DDImage() override;
    DDImage(const DDImage&) = delete;
    DDImage& operator=(const DDImage&) = delete;

    // Drawing operations.
    bool FillPolygonHardware(const Point* points, int pointCount, const Rect* clipRect, const Color& color,
                             int drawMode, int offsetX, int offsetY) override;
    void FillRect(const Rect& rect, const Color& color, int drawMode) override;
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
    void BlitImageMirrored(Image* source, int x, int y, const Rect& sourceRect, const Color& color,
                           int drawMode) override;
    void BlitImageStretchedMirrored(Image* source, const Rect& destRect, const Rect& sourceRect,
                                    const Rect& clipRect, const Color& color, int drawMode,
                                    bool quickStretch) override;

    // Memory image operations with the surface in mind.
    void ReleaseBits() override;
    void FreeDerivedDataAndTextures() override;
    void ReapplyCompaction() override;
    void MarkBitsChanged() override;
    void ScanAlphaFlags() override;
    uint32_t DrawAttributes() const override;
    // The 3-D draw target clips through the device; other images cannot.
    bool ClipDrawing(const Rect* clip) override;
    // Not on a 3-D draw target whose device clips inexactly.
    bool DrawsInParts() const override;
    void FreeDisplayData() override;
    void CreateEmpty(int width, int height) override;
    // Null for a surface-only image or when the surface cannot be locked.
    uint32_t* GetPixels() override;
    bool ConvertToPalette() override;

    // Added operations, in their fixed order.
    virtual void SetWantVideoMemory(bool want);
    virtual void EnsureSurface();
    // The surface's top-left pixel becomes its source colour key and the
    // image's transparency is taken to be carried by the key from then on.
    virtual void SetColourKeyFromCorner();
    virtual void SurfaceFillRect(const Rect& rect, const Color& color);
    virtual void SurfaceFillRectAdditive(const Rect& rect, const Color& color);
    virtual void SurfaceBlit(Image* source, int x, int y, const Rect& sourceRect, const Color& color);
    virtual void SurfaceBlitAdditive(Image* source, int x, int y, const Rect& sourceRect, const Color& color);
    virtual void SurfaceDrawLine(double x1, double y1, double x2, double y2, const Color& color);
    virtual void SurfaceDrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color);
    virtual void SurfaceDrawLineAntiAliased(double x1, double y1, double x2, double y2, const Color& color);
    virtual void SurfaceDrawLineAntiAliasedAdditive(double x1, double y1, double x2, double y2,
                                                    const Color& color);
    virtual void SurfaceBlitMirrored(Image* source, int x, int y, const Rect& sourceRect, const Color& color);
    virtual void SurfaceBlitMirroredAdditive(Image* source, int x, int y, const Rect& sourceRect,
                                             const Color& color);
    // The parts onto the surface, locked once. False, with nothing drawn,
    // when BlitImage would take another route than the run-length one.
    bool BlitImageParts(MemoryImage* source, const Draw::BlitPlace* parts, int count, const Rect& clip,
                        const Color& color) override;
    // Nested: the surface is locked by the outermost call only.
    virtual bool LockSurface();
    virtual bool UnlockSurface();
    // Adopts a surface of the display: the image takes its size.
    virtual void AttachSurface(Platform::SurfacePtr surface);

    // The surface, built when there is none; null when it cannot be.
    Platform::Surface* GetSurface();
    // Puts the picture into a new surface; false for images with partial
    // alpha, when the display cannot make or lock the surface, and when a
    // transparent image leaves no colour free for its key.
    bool BuildSurface();
    // Reads the picture back when nothing else holds it, then lets the
    // surface go.
    void DeleteSurface();
    // Drops the memory forms after software drawing onto the surface made
    // them stale.
    void FreeMemoryCopies();
    bool Is3DDrawTarget() const;
    static bool Is3DDrawTargetImage(const Image* image);
    // The destination format code of the locked surface for the matrix and
    // triangle routines: 0x888 for 32 bits, 0x565 and 0x555 for those 16-bit
    // layouts, else 0.
    int DestinationFormatCode() const;
    // The locked surface as the drawing routines take it; valid while
    // locked.
    Draw::SurfaceView LockedView() const;

private:
    // The memory-path tests. The full form lets a colour key keep a
    // transparent image on the surface; `threeD` false leaves the display's
    // 3-D mode out of it. The short form (lines) counts any transparency.
    bool FullFormMemoryPath(bool threeD = true) const;
    bool ShortFormMemoryPath() const;
    // Draws the quick stretch onto the locked surface from the source's
    // display-format words. False when the surface could not be locked.
    bool SurfaceStretchQuick(MemoryImage* source, const Draw::StretchPlace& place, const Color& color, int drawMode);
    // The surface's pixels under the rectangle as ARGB words (opaque), each
    // channel's top bits kept; false when it cannot be locked or read.
    bool ReadSurfaceRect(const Rect& rect, std::vector<uint32_t>& out);
    // The software rotated blit onto the surface once the dispatch chose it.
    void SurfaceBlitRotated(MemoryImage* source, float x, float y, const Rect& sourceRect, const Rect& clipRect,
                            const Color& color, int drawMode, double angle, float centreX, float centreY);
    // The additive blit, plain or mirrored, over the source's additive runs.
    void DrawAdditiveBlit(Image* source, const Draw::BlitPlace& place, const Color& color);
    // The plain copy between surfaces, with the source's key when it has
    // transparency; an outer lock is let go around it.
    void CopyBetweenSurfaces(Platform::Surface* source, const Platform::WinRect& dest,
                             const Platform::WinRect& from, bool keyed);
    void ReleaseSurface();
    // Converts the pixels into the locked new surface and sets its colour
    // key; false when a transparent picture leaves no value for the key.
    bool WritePicture(const uint32_t* pixels);
    // Framing of a software routine on the surface: false draws nothing.
    bool BeginSurfaceRoutine(bool refuseSurfaceOnly);
    void EndSurfaceRoutine();
    bool IsCursorAreaImage() const;
};

} // namespace Jorl
