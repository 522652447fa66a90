#include "engine/image/DrawRecorder.h"

#include "engine/image/Graphics.h"
#include "engine/util/Matrix3x3.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Jorl {

namespace {

// The recorder in a frame on this thread.
thread_local DrawRecorder* tRecording = nullptr;

uint64_t Bits(double value) { return std::bit_cast<uint64_t>(value); }
uint64_t Bits(float value) { return std::bit_cast<uint32_t>(value); }
double DoubleOf(uint64_t bits) { return std::bit_cast<double>(bits); }
float FloatOf(uint64_t bits) { return std::bit_cast<float>(uint32_t(bits)); }

// Writes the rectangle into four words from `at`.
void PutRect(int32_t* at, const Rect& r)
{
    at[0] = r.mX;
    at[1] = r.mY;
    at[2] = r.mWidth;
    at[3] = r.mHeight;
}

Rect GetRect(const int32_t* at) { return Rect(at[0], at[1], at[2], at[3]); }

void PutColor(int32_t* at, const Color& c)
{
    at[0] = c.mRed;
    at[1] = c.mGreen;
    at[2] = c.mBlue;
    at[3] = c.mAlpha;
}

Color GetColor(const int32_t* at) { return Color(at[0], at[1], at[2], at[3]); }

} // namespace

DrawRecorder::~DrawRecorder()
{
    if (tRecording == this)
        tRecording = nullptr;
}

Image* DrawRecorder::DrawTargetOf(Image* image)
{
    auto* recorder = dynamic_cast<DrawRecorder*>(image);
    return recorder && recorder->mTarget ? recorder->mTarget : image;
}

void DrawRecorder::BeginFrame(Image* target)
{
    mTarget = target;
    mWidth = target ? target->mWidth : 0;
    mHeight = target ? target->mHeight : 0;
    if (target != mLastTarget)
        mInvalid = true;
    mLastTarget = target;
    std::swap(mFrame, mLast);
    mFrame.Clear();
    ++mFrameNumber;
    if (mFrameNumber == 0)
        mFrameNumber = 1; // 0 marks a picture no frame holds
    mHolding = target && mRepeatable && !mInvalid;
    mDrew = false;
    mPolygonsInHardware = Is3DDrawTargetImage(target);
    mInFrame = true;
    tRecording = this;
}

bool DrawRecorder::EndFrame()
{
    if (mHolding && mFrame.calls.size() != mLast.calls.size())
        Release();
    mLastHeldBack = mHolding;
    mHolding = false;
    mInFrame = false;
    if (tRecording == this)
        tRecording = nullptr;
    // The next frame may be held back when this one drew what the last drew
    // (then the target holds this frame whatever it held before) and was
    // drawn onto what the last frame left.
    const bool same = mLastHeldBack ||
                      (mFrame.calls.size() == mLast.calls.size() && mFrame.data == mLast.data &&
                       (mFrame.calls.empty() ||
                        std::memcmp(mFrame.calls.data(), mLast.calls.data(), mFrame.calls.size() * sizeof(Call)) == 0));
    mRepeatable = same && !mFrame.calls.empty() && StartsWhole(mFrame);
    mInvalid = false;
    return mDrew;
}

void DrawRecorder::Invalidate()
{
    mInvalid = true;
    mRepeatable = false;
    if (mHolding)
        Release();
}

void DrawRecorder::NoteImageChanging(Image* image)
{
    DrawRecorder* recorder = tRecording;
    if (recorder && recorder->mHolding && image && image->mRecordedFrame == recorder->mFrameNumber &&
        image != recorder)
        recorder->Release();
}

void DrawRecorder::NoteImageGone(Image* image)
{
    DrawRecorder* recorder = tRecording;
    if (!recorder || !recorder->mHolding || !image || image->mRecordedFrame != recorder->mFrameNumber)
        return;
    const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(image));
    for (Call& call : recorder->mFrame.calls)
        if (call.source == address)
            call.op = kNone;
    recorder->Release();
}

bool DrawRecorder::StartsWhole(const Frame& frame) const
{
    const Call& first = frame.calls.front();
    if (first.op != kFillRect || first.whole[4 + 3] < 255 || first.whole[8] != DRAWMODE_NORMAL)
        return false;
    const Rect r = GetRect(first.whole);
    return r.mX <= 0 && r.mY <= 0 && r.mX + r.mWidth >= mWidth && r.mY + r.mHeight >= mHeight;
}

DrawRecorder::Call DrawRecorder::Start(Op op, Image* source)
{
    Call call;
    call.op = op;
    // Each call's arrays start on a boundary fit for any of them.
    mFrame.data.resize((mFrame.data.size() + 7) & ~size_t(7));
    call.dataOffset = uint32_t(mFrame.data.size());
    if (source) {
        call.source = uint64_t(reinterpret_cast<uintptr_t>(source));
        call.stamp = source->mContentStamp;
        call.attributes = source->DrawAttributes();
        source->mRecordedFrame = mFrameNumber;
        source->mUsedAsSource = true;
    }
    return call;
}

void DrawRecorder::AddData(Call& call, const void* bytes, size_t size)
{
    if (size == 0)
        return;
    const auto* p = static_cast<const uint8_t*>(bytes);
    mFrame.data.insert(mFrame.data.end(), p, p + size);
    call.dataSize += uint32_t(size);
}

bool DrawRecorder::SameCall(size_t index) const
{
    if (index >= mLast.calls.size())
        return false;
    const Call& now = mFrame.calls[index];
    const Call& then = mLast.calls[index];
    return std::memcmp(&now, &then, sizeof(Call)) == 0 &&
           (now.dataSize == 0 ||
            std::memcmp(mFrame.data.data() + now.dataOffset, mLast.data.data() + then.dataOffset, now.dataSize) == 0);
}

void DrawRecorder::Record(const Call& call)
{
    if (!mInFrame || !mTarget)
        return;
    mFrame.calls.push_back(call);
    if (mHolding) {
        if (SameCall(mFrame.calls.size() - 1))
            return;
        Release();
        return;
    }
    Play(call, mFrame.data.data() + call.dataOffset);
}

void DrawRecorder::Release()
{
    mHolding = false;
    // Playing may delete nothing, but a played call may still change a
    // picture a later one draws; the list does not change meanwhile.
    for (const Call& call : mFrame.calls)
        Play(call, mFrame.data.data() + call.dataOffset);
}

void DrawRecorder::Play(const Call& call, const uint8_t* data)
{
    Image* target = mTarget;
    mDrew = true;
    auto* source = reinterpret_cast<Image*>(uintptr_t(call.source));
    const int32_t* w = call.whole;
    const uint64_t* r = call.real;
    switch (Op(call.op)) {
    case kNone: break;
    case kFillPolygon: {
        const Rect clip = GetRect(w + 8);
        target->FillPolygonHardware(reinterpret_cast<const Point*>(data), int(call.dataSize / sizeof(Point)),
                                    w[12] ? &clip : nullptr, GetColor(w), w[4], w[5], w[6]);
        break;
    }
    case kFillRect: target->FillRect(GetRect(w), GetColor(w + 4), w[8]); break;
    case kDrawRect: target->DrawRect(GetRect(w), GetColor(w + 4), w[8]); break;
    case kClearRect: target->ClearRect(GetRect(w)); break;
    case kDrawLine:
        target->DrawLine(DoubleOf(r[0]), DoubleOf(r[1]), DoubleOf(r[2]), DoubleOf(r[3]), GetColor(w), w[4]);
        break;
    case kDrawLineAntiAliased:
        target->DrawLineAntiAliased(DoubleOf(r[0]), DoubleOf(r[1]), DoubleOf(r[2]), DoubleOf(r[3]), GetColor(w),
                                    w[4]);
        break;
    case kFillSpans:
        target->FillSpans(reinterpret_cast<const Span*>(data), int(call.dataSize / sizeof(Span)), GetColor(w), w[4]);
        break;
    case kFillSpansWithCoverage: {
        // The spans, then each span's coverage bytes in order; the coverage
        // is laid out again over the spans' bounds.
        const int count = w[5];
        const auto* spans = reinterpret_cast<const Span*>(data);
        const uint8_t* bytes = data + size_t(count) * sizeof(Span);
        const int left = w[6], top = w[7], stride = w[8], height = w[9];
        mCoverage.assign(size_t(stride) * size_t(height), 0);
        for (int i = 0; i < count; ++i) {
            std::memcpy(mCoverage.data() + size_t(spans[i].mY - top) * size_t(stride) + size_t(spans[i].mX - left),
                        bytes, size_t(spans[i].mWidth));
            bytes += spans[i].mWidth;
        }
        target->FillSpansWithCoverage(spans, count, GetColor(w), w[4], mCoverage.data(), left, top, stride);
        break;
    }
    case kBlitImage: target->BlitImage(source, w[0], w[1], GetRect(w + 2), GetColor(w + 6), w[10]); break;
    case kBlitImageAtFloat:
        target->BlitImageAtFloat(source, FloatOf(r[0]), FloatOf(r[1]), GetRect(w), GetRect(w + 4), GetColor(w + 8),
                                 w[12]);
        break;
    case kBlitImageRotated:
        target->BlitImageRotated(source, FloatOf(r[0]), FloatOf(r[1]), GetRect(w), GetRect(w + 4), GetColor(w + 8),
                                 w[12], DoubleOf(r[2]), FloatOf(r[3]), FloatOf(r[4]));
        break;
    case kBlitImageStretched:
        target->BlitImageStretched(source, GetRect(w), GetRect(w + 4), GetRect(w + 8), GetColor(w + 12), w[16],
                                   w[17] != 0);
        break;
    case kBlitImageMatrix: {
        Matrix3x3 matrix(false);
        std::memcpy(matrix.m, data, sizeof matrix.m);
        target->BlitImageMatrix(source, FloatOf(r[0]), FloatOf(r[1]), matrix, GetRect(w), GetColor(w + 4), w[8],
                                GetRect(w + 9), w[13] != 0);
        break;
    }
    case kBlitTexturedTriangles:
        target->BlitTexturedTriangles(source, reinterpret_cast<const TriVertex(*)[3]>(data),
                                      int(call.dataSize / (3 * sizeof(TriVertex))), GetRect(w), GetColor(w + 4), w[8],
                                      FloatOf(r[0]), FloatOf(r[1]), w[9] != 0);
        break;
    case kBlitImageMirrored:
        target->BlitImageMirrored(source, w[0], w[1], GetRect(w + 2), GetColor(w + 6), w[10]);
        break;
    case kBlitImageStretchedMirrored:
        target->BlitImageStretchedMirrored(source, GetRect(w), GetRect(w + 4), GetRect(w + 8), GetColor(w + 12),
                                           w[16], w[17] != 0);
        break;
    }
}

bool DrawRecorder::FillPolygonHardware(const Point* points, int pointCount, const Rect* clipRect, const Color& color,
                                       int drawMode, int offsetX, int offsetY)
{
    // The target's answer, known without asking it: only the 3-D draw
    // target fills polygons itself.
    if (!mPolygonsInHardware)
        return false;
    Call call = Start(kFillPolygon, nullptr);
    PutColor(call.whole, color);
    call.whole[4] = drawMode;
    call.whole[5] = offsetX;
    call.whole[6] = offsetY;
    if (clipRect) {
        PutRect(call.whole + 8, *clipRect);
        call.whole[12] = 1;
    }
    if (points && pointCount > 0)
        AddData(call, points, size_t(pointCount) * sizeof(Point));
    Record(call);
    return true;
}

void DrawRecorder::FillRect(const Rect& rect, const Color& color, int drawMode)
{
    Call call = Start(kFillRect, nullptr);
    PutRect(call.whole, rect);
    PutColor(call.whole + 4, color);
    call.whole[8] = drawMode;
    Record(call);
}

void DrawRecorder::DrawRect(const Rect& rect, const Color& color, int drawMode)
{
    Call call = Start(kDrawRect, nullptr);
    PutRect(call.whole, rect);
    PutColor(call.whole + 4, color);
    call.whole[8] = drawMode;
    Record(call);
}

void DrawRecorder::ClearRect(const Rect& rect)
{
    Call call = Start(kClearRect, nullptr);
    PutRect(call.whole, rect);
    Record(call);
}

void DrawRecorder::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    Call call = Start(kDrawLine, nullptr);
    call.real[0] = Bits(x1);
    call.real[1] = Bits(y1);
    call.real[2] = Bits(x2);
    call.real[3] = Bits(y2);
    PutColor(call.whole, color);
    call.whole[4] = drawMode;
    Record(call);
}

void DrawRecorder::DrawLineAntiAliased(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    Call call = Start(kDrawLineAntiAliased, nullptr);
    call.real[0] = Bits(x1);
    call.real[1] = Bits(y1);
    call.real[2] = Bits(x2);
    call.real[3] = Bits(y2);
    PutColor(call.whole, color);
    call.whole[4] = drawMode;
    Record(call);
}

void DrawRecorder::FillSpans(const Span* spans, int spanCount, const Color& color, int drawMode)
{
    Call call = Start(kFillSpans, nullptr);
    PutColor(call.whole, color);
    call.whole[4] = drawMode;
    if (spans && spanCount > 0)
        AddData(call, spans, size_t(spanCount) * sizeof(Span));
    Record(call);
}

void DrawRecorder::FillSpansWithCoverage(const Span* spans, int spanCount, const Color& color, int drawMode,
                                         const uint8_t* coverage, int coverageLeft, int coverageTop,
                                         int coverageStride)
{
    if (!spans || spanCount <= 0 || !coverage)
        return;
    // Only the coverage under the spans is read; it is kept span by span.
    int left = spans[0].mX, right = left, top = spans[0].mY, bottom = top;
    for (int i = 0; i < spanCount; ++i) {
        left = std::min(left, spans[i].mX);
        right = std::max(right, spans[i].mX + std::max(spans[i].mWidth, 0));
        top = std::min(top, spans[i].mY);
        bottom = std::max(bottom, spans[i].mY + 1);
    }
    Call call = Start(kFillSpansWithCoverage, nullptr);
    PutColor(call.whole, color);
    call.whole[4] = drawMode;
    call.whole[5] = spanCount;
    call.whole[6] = left;
    call.whole[7] = top;
    call.whole[8] = right - left;
    call.whole[9] = bottom - top;
    std::vector<Span> kept(spans, spans + spanCount);
    for (Span& span : kept)
        span.mWidth = std::max(span.mWidth, 0);
    AddData(call, kept.data(), kept.size() * sizeof(Span));
    for (const Span& span : kept)
        AddData(call,
                coverage + ptrdiff_t(span.mX - coverageLeft) + ptrdiff_t(span.mY - coverageTop) * coverageStride,
                size_t(span.mWidth));
    Record(call);
}

void DrawRecorder::BlitImage(Image* source, int x, int y, const Rect& sourceRect, const Color& color, int drawMode)
{
    Call call = Start(kBlitImage, source);
    call.whole[0] = x;
    call.whole[1] = y;
    PutRect(call.whole + 2, sourceRect);
    PutColor(call.whole + 6, color);
    call.whole[10] = drawMode;
    Record(call);
}

void DrawRecorder::BlitImageAtFloat(Image* source, float x, float y, const Rect& sourceRect, const Rect& clipRect,
                                    const Color& color, int drawMode)
{
    Call call = Start(kBlitImageAtFloat, source);
    call.real[0] = Bits(x);
    call.real[1] = Bits(y);
    PutRect(call.whole, sourceRect);
    PutRect(call.whole + 4, clipRect);
    PutColor(call.whole + 8, color);
    call.whole[12] = drawMode;
    Record(call);
}

void DrawRecorder::BlitImageRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clipRect,
                                    const Color& color, int drawMode, double angle, float centreX, float centreY)
{
    Call call = Start(kBlitImageRotated, source);
    call.real[0] = Bits(x);
    call.real[1] = Bits(y);
    call.real[2] = Bits(angle);
    call.real[3] = Bits(centreX);
    call.real[4] = Bits(centreY);
    PutRect(call.whole, sourceRect);
    PutRect(call.whole + 4, clipRect);
    PutColor(call.whole + 8, color);
    call.whole[12] = drawMode;
    Record(call);
}

void DrawRecorder::BlitImageStretched(Image* source, const Rect& destRect, const Rect& sourceRect,
                                      const Rect& clipRect, const Color& color, int drawMode, bool quickStretch)
{
    Call call = Start(kBlitImageStretched, source);
    PutRect(call.whole, destRect);
    PutRect(call.whole + 4, sourceRect);
    PutRect(call.whole + 8, clipRect);
    PutColor(call.whole + 12, color);
    call.whole[16] = drawMode;
    call.whole[17] = quickStretch ? 1 : 0;
    Record(call);
}

void DrawRecorder::BlitImageMatrix(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clipRect,
                                   const Color& color, int drawMode, const Rect& sourceRect, bool smooth)
{
    Call call = Start(kBlitImageMatrix, source);
    call.real[0] = Bits(x);
    call.real[1] = Bits(y);
    PutRect(call.whole, clipRect);
    PutColor(call.whole + 4, color);
    call.whole[8] = drawMode;
    PutRect(call.whole + 9, sourceRect);
    call.whole[13] = smooth ? 1 : 0;
    AddData(call, matrix.m, sizeof matrix.m);
    Record(call);
}

void DrawRecorder::BlitTexturedTriangles(Image* source, const TriVertex (*triangles)[3], int triangleCount,
                                         const Rect& clipRect, const Color& color, int drawMode, float offsetX,
                                         float offsetY, bool smooth)
{
    Call call = Start(kBlitTexturedTriangles, source);
    call.real[0] = Bits(offsetX);
    call.real[1] = Bits(offsetY);
    PutRect(call.whole, clipRect);
    PutColor(call.whole + 4, color);
    call.whole[8] = drawMode;
    call.whole[9] = smooth ? 1 : 0;
    if (triangles && triangleCount > 0)
        AddData(call, triangles, size_t(triangleCount) * sizeof(TriVertex[3]));
    Record(call);
}

void DrawRecorder::BlitImageMirrored(Image* source, int x, int y, const Rect& sourceRect, const Color& color,
                                     int drawMode)
{
    Call call = Start(kBlitImageMirrored, source);
    call.whole[0] = x;
    call.whole[1] = y;
    PutRect(call.whole + 2, sourceRect);
    PutColor(call.whole + 6, color);
    call.whole[10] = drawMode;
    Record(call);
}

void DrawRecorder::BlitImageStretchedMirrored(Image* source, const Rect& destRect, const Rect& sourceRect,
                                              const Rect& clipRect, const Color& color, int drawMode,
                                              bool quickStretch)
{
    Call call = Start(kBlitImageStretchedMirrored, source);
    PutRect(call.whole, destRect);
    PutRect(call.whole + 4, sourceRect);
    PutRect(call.whole + 8, clipRect);
    PutColor(call.whole + 12, color);
    call.whole[16] = drawMode;
    call.whole[17] = quickStretch ? 1 : 0;
    Record(call);
}

} // namespace Jorl
