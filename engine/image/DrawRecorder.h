#pragma once
// Stands between a frame's drawing and the image it draws into (the screen),
// so that a frame costs what it changes: a frame that draws exactly what the
// frame before drew draws nothing, and one that differs in places draws
// only there. A still screen then costs its updates and the recording of
// its calls; a screen with a small animation, that animation's area.
//
// Every drawing call of the frame is kept with its arguments, the area of
// the target it can touch and, for the picture it draws, that picture's
// content stamp and draw attributes. When the last frame began with an
// opaque fill of the whole target (nothing after it then depends on what
// the target held before) and the target holds what it drew, the next
// frame's calls are held back and compared with the last frame's at its
// end. Calls that are the same in both, in the same order, leave their
// pixels as they are; the areas of the others, in either frame, are what
// changed, and only there is the new frame drawn (clipped by the target
// itself where it can, else call by call). A call that a clip would make
// draw other pixels inside it (a stretch, say) is drawn whole: the part it
// reaches into grows to hold it. A frame that does not begin whole,
// changes most of the target, or goes to a target that cannot draw in
// parts (DrawsInParts) is drawn whole. Drawn in parts, a frame leaves the
// target as drawn whole, pixel for pixel (RedrawLastFrame checks it).
//
// Pictures a held-back call draws must stay as they were until the calls
// are drawn: a picture that is about to be deleted or changed tells the
// recorder (Image::MarkContentChanged and the image classes' destructors),
// which then draws what it held, whole, first. Anything that draws into
// the target besides the recorder must say so (Invalidate).
//
// One thread records; other threads' pictures are not its concern.
#include "engine/image/Image.h"

#include <cstdint>
#include <vector>

namespace Jorl {

class DrawRecorder final : public Image {
public:
    DrawRecorder() = default;
    ~DrawRecorder() override;
    DrawRecorder(const DrawRecorder&) = delete;
    DrawRecorder& operator=(const DrawRecorder&) = delete;

    // A frame of drawing into the target begins; draw into this image, which
    // has the target's size, until EndFrame.
    void BeginFrame(Image* target);
    // Whether anything reached the target in this frame.
    bool EndFrame();
    // The part of the target the last frame drew (empty when it drew
    // nothing): whole, or around what changed.
    Rect LastFrameArea() const { return mLastArea; }
    // The rectangles the last frame drew within, when it drew in part.
    const std::vector<Rect>& LastFrameParts() const { return mLastParts; }
    // The target's pixels may differ from what the last frame left (drawn
    // into from elsewhere, or made anew): the next frame passes through.
    void Invalidate();
    Image* GetTarget() const { return mTarget; }
    // The last frame drew nothing: its calls were those of the one before.
    bool LastFrameHeldBack() const { return mLastHeldBack; }
    // The last frame was drawn only where it differed from the one before.
    bool LastFrameDrawnInPart() const { return mLastInPart; }
    // Whether the last frame can be drawn again whole (RedrawLastFrame): it
    // had calls of its own, began with an opaque fill of the whole target,
    // and no picture it drew changed or went while it was drawn.
    bool LastFrameRedrawable() const { return mRedrawable; }
    // Draws the last frame's calls again into the target, whole and
    // unclipped, as if nothing had been held back: what the frame left must
    // be what this leaves. Only before anything else is drawn or a picture
    // changes; false (nothing drawn) unless LastFrameRedrawable.
    bool RedrawLastFrame();

    // A picture is about to change or go (Image calls this): calls holding
    // it that are not drawn yet are drawn now.
    static void NoteImageChanging(Image* image);
    // A picture's last destructor runs and nobody told the recorder before:
    // its held calls are dropped (drawing them is no longer possible).
    static void NoteImageGone(Image* image);
    // The image a drawing context draws into: the target behind a recorder.
    static Image* DrawTargetOf(Image* image);

    bool FillPolygonHardware(const Point* points, int pointCount, const Rect* clipRect, const Color& color,
                             int drawMode, int offsetX, int offsetY) override;
    void FillRect(const Rect& rect, const Color& color, int drawMode) override;
    void DrawRect(const Rect& rect, const Color& color, int drawMode) override;
    void ClearRect(const Rect& rect) override;
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void DrawLineAntiAliased(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void FillSpans(const Span* spans, int spanCount, const Color& color, int drawMode) override;
    void FillSpansWithCoverage(const Span* spans, int spanCount, const Color& color, int drawMode,
                               const uint8_t* coverage, int coverageLeft, int coverageTop,
                               int coverageStride) override;
    void BlitImage(Image* source, int x, int y, const Rect& sourceRect, const Color& color, int drawMode) override;
    void BlitImageAtFloat(Image* source, float x, float y, const Rect& sourceRect, const Rect& clipRect,
                          const Color& color, int drawMode) override;
    void BlitImageRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clipRect,
                          const Color& color, int drawMode, double angle, float centreX, float centreY) override;
    void BlitImageStretched(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clipRect,
                            const Color& color, int drawMode, bool quickStretch) override;
    void BlitImageMatrix(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clipRect,
                         const Color& color, int drawMode, const Rect& sourceRect, bool smooth) override;
    void BlitTexturedTriangles(Image* source, const TriVertex (*triangles)[3], int triangleCount,
                               const Rect& clipRect, const Color& color, int drawMode, float offsetX, float offsetY,
                               bool smooth) override;
    void BlitImageMirrored(Image* source, int x, int y, const Rect& sourceRect, const Color& color,
                           int drawMode) override;
    void BlitImageStretchedMirrored(Image* source, const Rect& destRect, const Rect& sourceRect,
                                    const Rect& clipRect, const Color& color, int drawMode,
                                    bool quickStretch) override;

private:
    enum Op : uint32_t {
        kNone = 0, // a call whose picture went before it was drawn
        kFillPolygon,
        kFillRect,
        kDrawRect,
        kClearRect,
        kDrawLine,
        kDrawLineAntiAliased,
        kFillSpans,
        kFillSpansWithCoverage,
        kBlitImage,
        kBlitImageAtFloat,
        kBlitImageRotated,
        kBlitImageStretched,
        kBlitImageMatrix,
        kBlitTexturedTriangles,
        kBlitImageMirrored,
        kBlitImageStretchedMirrored,
    };

    // One call, in words of fixed width with no gaps between them, so that
    // two calls compare as bytes. Floats and doubles are kept as their bits.
    struct Call {
        uint32_t op = 0;
        uint32_t attributes = 0; // the source's draw attributes
        uint32_t dataOffset = 0; // the call's arrays in mData
        uint32_t dataSize = 0;
        uint64_t source = 0; // the source picture's address
        uint64_t stamp = 0;  // and its content stamp
        uint64_t real[5] = {};
        int32_t whole[20] = {};
        // The part of the target the call can touch: left, top, right,
        // bottom, within the target.
        int32_t area[4] = {};
    };
    static_assert(sizeof(Call) == 168);

    struct Frame {
        std::vector<Call> calls;
        std::vector<uint8_t> data;
        void Clear()
        {
            calls.clear();
            data.clear();
        }
    };

    // Fills the call's source fields and starts it.
    Call Start(Op op, Image* source);
    void AddData(Call& call, const void* bytes, size_t size);
    // Sets the call's area from a rectangle, held to the target and, when
    // given, to a clip rectangle.
    void SetArea(Call& call, const Rect& rect, const Rect* clip = nullptr) const;
    // A call placing the source at (x, y) within a clip rectangle.
    Call StartPlaced(Op op, Image* source, float x, float y, const Rect& sourceRect, const Rect& clipRect,
                     const Color& color, int drawMode);
    // A call drawing the source through a shape (a matrix, triangles) moved
    // by (x, y) within a clip rectangle.
    Call StartShaped(Op op, Image* source, float x, float y, const Rect& clipRect, const Color& color, int drawMode,
                     bool smooth);
    // The calls that differ only in their kind.
    void RecordRect(Op op, const Rect& rect, const Color& color, int drawMode, const Rect& area);
    void RecordLine(Op op, double x1, double y1, double x2, double y2, const Color& color, int drawMode);
    void RecordBlit(Op op, Image* source, int x, int y, const Rect& sourceRect, const Color& color, int drawMode);
    void RecordStretch(Op op, Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clipRect,
                       const Color& color, int drawMode, bool quickStretch);
    // Keeps the call; draws it now unless the frame is held back.
    void Record(Call call);
    // Draws the calls held so far and lets the rest of the frame through.
    void Release();
    void Play(const Call& call, const uint8_t* data);
    // Draws the part of the call inside the rectangle, clipping it call by
    // call; false for a call that cannot be clipped so (drawn nowhere).
    bool PlayClipped(const Call& call, const uint8_t* data, const Rect& clip);
    // Calls of this kind cut to a rectangle draw inside it exactly the
    // pixels they draw whole; the others are drawn whole or not at all.
    static bool CutsExactly(uint32_t op);
    static Rect AreaOf(const Call& call)
    {
        return Rect(call.area[0], call.area[1], call.area[2] - call.area[0], call.area[3] - call.area[1]);
    }
    // Call a of this frame and call b of the last draw the same.
    bool SameCall(size_t a, size_t b) const;
    // The frame starts with an opaque fill of the whole target.
    bool StartsWhole(const Frame& frame) const;
    // The areas where this frame and the last differ, merged into a few
    // rectangles (Regions).
    std::vector<Rect> Differences() const;
    // Areas as a few rectangles, each holding whole every call of this
    // frame it reaches into that cannot be cut exactly.
    std::vector<Rect> Regions(const std::vector<Rect>& areas) const;
    // Draws the frame's calls within the rectangles only.
    void PlayWithin(const std::vector<Rect>& regions);

    Image* mTarget = nullptr;
    Image* mLastTarget = nullptr;
    bool mInFrame = false;
    bool mHolding = false;   // this frame's calls are held back
    bool mLastWhole = false; // the last frame began with an opaque fill of the target
    bool mInvalid = true;    // the target's pixels are not the last frame's
    bool mDrew = false;
    bool mLastHeldBack = false;
    bool mLastInPart = false;
    // A picture this frame drew changed or went during the frame.
    bool mSourceChanged = false;
    bool mRedrawable = false;
    Rect mLastArea;
    std::vector<Rect> mLastParts;
    bool mPolygonsInHardware = false;
    uint32_t mFrameNumber = 0;
    Frame mFrame;
    Frame mLast;
    // Scratch for the coverage of a call being played.
    std::vector<uint8_t> mCoverage;
};

} // namespace Jorl
