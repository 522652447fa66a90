#pragma once
// Stands between a frame's drawing and the image it draws into (the screen),
// so that a frame that would draw exactly what the frame before drew, onto
// a picture that frame made whole, is not drawn at all: a still screen then
// costs its updates and the recording of its calls, not its pixels.
//
// Every drawing call of the frame is kept with its arguments and, for the
// picture it draws, that picture's content stamp and draw attributes. A
// frame is drawn as it comes (each call passed on at once) until two frames
// in a row were the same and the frame begins with an opaque fill of the
// whole target, after which nothing after it depends on what the target
// held. The next frame is then held back: its calls are kept and compared
// with the last frame's as they come. At the first call that differs, the
// calls kept so far are drawn and the rest of the frame passes through; a
// frame that ends the same as the last draws nothing.
//
// Pictures a held-back call draws must stay as they were until the calls
// are drawn: a picture that is about to be deleted or changed tells the
// recorder (Image::MarkContentChanged and the image classes' destructors),
// which then draws what it held first. Anything that draws into the target
// besides the recorder must say so (Invalidate).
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
    // The target's pixels may differ from what the last frame left (drawn
    // into from elsewhere, or made anew): the next frame passes through.
    void Invalidate();
    Image* GetTarget() const { return mTarget; }
    // The last frame drew nothing: its calls were those of the one before.
    bool LastFrameHeldBack() const { return mLastHeldBack; }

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
    };
    static_assert(sizeof(Call) == 152);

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
    // Keeps the call; draws it, or compares it with the last frame's.
    void Record(const Call& call);
    // Draws the calls held so far and lets the rest of the frame through.
    void Release();
    void Play(const Call& call, const uint8_t* data);
    bool SameCall(size_t index) const;
    // The frame starts with an opaque fill of the whole target.
    bool StartsWhole(const Frame& frame) const;

    Image* mTarget = nullptr;
    Image* mLastTarget = nullptr;
    bool mInFrame = false;
    bool mHolding = false;     // this frame's calls are held back
    bool mRepeatable = false;  // the last two frames were the same and whole
    bool mInvalid = true;      // the target's pixels are not the last frame's
    bool mDrew = false;
    bool mLastHeldBack = false;
    bool mPolygonsInHardware = false;
    uint32_t mFrameNumber = 0;
    Frame mFrame;
    Frame mLast;
    // Scratch for the coverage of a call being played.
    std::vector<uint8_t> mCoverage;
};

} // namespace Jorl
