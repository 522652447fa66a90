/*
 * Records each frame's drawing calls into a compact list and plays them on a target image, either
 * at once or held back. Each call is a Call with its numbers packed into whole and real words and
 * any arrays in a shared byte buffer. BeginFrame sets the last frame's list aside and starts a new
 * one. While holding, calls are only kept, and EndFrame compares them with the last frame's,
 * merges the areas of the calls that differ into a few regions, and replays the frame only within
 * those, or whole when that does not pay. The thread-local recorder lets NoteImageChanging and
 * NoteImageGone find the current frame from just an image. Drawing calls must come between
 * BeginFrame and EndFrame; RedrawLastFrame replays the ended frame afterwards.
 */
#include "engine/image/DrawRecorder.h"

#include "engine/image/Graphics.h"
#include "engine/util/Matrix3x3.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

namespace Jorl {

namespace {

// The recorder in a frame on this thread.
thread_local DrawRecorder* tRecording = nullptr;

// A value's bit pattern in a 64-bit word, so that a call's numbers compare exactly in SameCall. A
// float takes the low 32 bits, which FloatOf reads back.
uint64_t Bits(double value) { return std::bit_cast<uint64_t>(value); }
uint64_t Bits(float value) { return std::bit_cast<uint32_t>(value); }
double DoubleOf(uint64_t bits) { return std::bit_cast<double>(bits); }
float FloatOf(uint64_t bits) { return std::bit_cast<float>(uint32_t(bits)); }

// Rectangles and colours as four words from `at`.
void PutFour(int32_t* at, int a, int b, int c, int d)
{
    at[0] = a;
    at[1] = b;
    at[2] = c;
    at[3] = d;
}

void PutRect(int32_t* at, const Rect& r) { PutFour(at, r.mX, r.mY, r.mWidth, r.mHeight); }
void PutColor(int32_t* at, const Color& c) { PutFour(at, c.mRed, c.mGreen, c.mBlue, c.mAlpha); }
Rect GetRect(const int32_t* at) { return Rect(at[0], at[1], at[2], at[3]); }
Color GetColor(const int32_t* at) { return Color(at[0], at[1], at[2], at[3]); }

// The smallest rectangle holding both.
Rect Joined(const Rect& a, const Rect& b)
{
    // Right and bottom edges come from position plus size; for example (0,0,10,10) and (20,5,5,5)
    // join to (0,0,25,10).
    const int left = std::min(a.mX, b.mX), top = std::min(a.mY, b.mY);
    return Rect(left, top, std::max(a.mX + a.mWidth, b.mX + b.mWidth) - left,
                std::max(a.mY + a.mHeight, b.mY + b.mHeight) - top);
}

// The two overlap or share an edge.
bool Touch(const Rect& a, const Rect& b)
{
    // Unlike Overlap, shared edges count: (0,0,10,10) and (10,0,5,5) touch but share no pixel, so
    // neighbouring areas end up merged into one region.
    return a.mX <= b.mX + b.mWidth && b.mX <= a.mX + a.mWidth && a.mY <= b.mY + b.mHeight &&
           b.mY <= a.mY + a.mHeight;
}

// The two share a pixel.
bool Overlap(const Rect& a, const Rect& b)
{
    return a.mX < b.mX + b.mWidth && b.mX < a.mX + a.mWidth && a.mY < b.mY + b.mHeight && b.mY < a.mY + a.mHeight;
}

// Every pixel of b is one of a.
bool Holds(const Rect& a, const Rect& b)
{
    return a.mX <= b.mX && a.mY <= b.mY && b.mX + b.mWidth <= a.mX + a.mWidth && b.mY + b.mHeight <= a.mY + a.mHeight;
}

} // namespace

DrawRecorder::~DrawRecorder()
{
    // tRecording must not outlive the recorder, which NoteImageChanging and NoteImageGone would
    // otherwise reach through it.
    if (tRecording == this)
        tRecording = nullptr;
}

Image* DrawRecorder::DrawTargetOf(Image* image)
{
    auto* recorder = dynamic_cast<DrawRecorder*>(image);
    // A recorder with a target stands for that target. Any other image, or a recorder with no
    // target, is returned as given.
    return recorder && recorder->mTarget ? recorder->mTarget : image;
}

void DrawRecorder::BeginFrame(Image* target)
{
    mTarget = target;
    mWidth = target ? target->mWidth : 0;
    mHeight = target ? target->mHeight : 0;
    // A new target has never held the last frame, so nothing can be held back against it.
    if (target != mLastTarget)
        mInvalid = true;
    mLastTarget = target;
    // mLast becomes the frame just ended, for Differences to compare with. The older list is
    // reused and emptied for the new frame.
    std::swap(mFrame, mLast);
    mFrame.Clear();
    // The number marks the pictures this frame draws from (Start sets mRecordedFrame), so a
    // picture used only in earlier frames is not taken as a source of this one.
    ++mFrameNumber;
    if (mFrameNumber == 0)
        mFrameNumber = 1; // 0 marks a picture no frame holds
    // Held back when the target holds the last frame and that frame made
    // every pixel it holds.
    mHolding = target && mLastWhole && !mInvalid;
    // Per-frame results start over: whether anything was played, the area and regions played, and
    // whether a source picture changed.
    mDrew = false;
    mLastArea = Rect();
    mLastParts.clear();
    mLastInPart = false;
    mSourceChanged = false;
    mRedrawable = false;
    mPolygonsInHardware = Is3DDrawTargetImage(target);
    mInFrame = true;
    tRecording = this;
}

bool DrawRecorder::EndFrame()
{
    // Set only when the whole frame turns out to match the last one.
    mLastHeldBack = false;
    if (mFrame.calls.empty()) {
        // Nothing was drawn: the target holds what it held, and the frame
        // before stays the one the next is compared with.
        std::swap(mFrame, mLast);
        mHolding = false;
        mInFrame = false;
        if (tRecording == this)
            tRecording = nullptr;
        return false;
    }
    if (mHolding) {
        mHolding = false;
        if (!StartsWhole(mFrame)) {
            // What it draws depends on what lies under it: drawn whole.
            Release();
        } else {
            // Each region's width times height is summed in 64 bits, to weigh the change against
            // the target's size.
            const std::vector<Rect> regions = Differences();
            int64_t changed = 0;
            for (const Rect& r : regions)
                changed += int64_t(r.mWidth) * r.mHeight;
            if (regions.empty()) {
                // Nothing differs: the target already shows this frame, and nothing is drawn.
                mLastHeldBack = true;
            } else if (changed * 10 >= int64_t(mWidth) * mHeight * 7 || !mTarget->DrawsInParts()) {
                Release(); // most of it, or a target that cannot draw parts: drawn whole
            } else {
                PlayWithin(regions);
            }
        }
    }
    mInFrame = false;
    if (tRecording == this)
        tRecording = nullptr;
    // The next BeginFrame holds back only if this frame starts with an opaque fill of the whole
    // target. Replaying it is allowed only if no picture it drew from changed during the frame.
    mLastWhole = StartsWhole(mFrame);
    mRedrawable = mLastWhole && !mSourceChanged;
    mInvalid = false;
    // A partial play has already set mLastArea to its regions' bounds; any other drawing counts as
    // the whole target.
    if (mDrew && !mLastInPart)
        mLastArea = Rect(0, 0, mWidth, mHeight);
    return mDrew;
}

void DrawRecorder::Invalidate()
{
    mInvalid = true;
    // A held frame can no longer be matched against what the target shows, so it is played whole
    // now.
    if (mHolding)
        Release();
}

bool DrawRecorder::RedrawLastFrame()
{
    // Replays the ended frame's calls; after an empty frame, EndFrame swapped the one before back
    // into mFrame. This runs only outside a frame, and only when that frame starts whole and none
    // of its sources changed.
    if (!mRedrawable || mInFrame || !mTarget)
        return false;
    for (const Call& call : mFrame.calls)
        Play(call, mFrame.data.data() + call.dataOffset);
    return true;
}

void DrawRecorder::NoteImageChanging(Image* image)
{
    DrawRecorder* recorder = tRecording;
    // Only a picture drawn from in this thread's current frame matters, and the recorder's own
    // notes are ignored.
    if (!recorder || !image || image->mRecordedFrame != recorder->mFrameNumber || image == recorder)
        return;
    // The picture no longer matches what this frame drew from it, so RedrawLastFrame will refuse.
    // Held calls are played at once, drawing from the picture as it is at this call.
    recorder->mSourceChanged = true;
    if (recorder->mHolding)
        recorder->Release();
}

void DrawRecorder::NoteImageGone(Image* image)
{
    DrawRecorder* recorder = tRecording;
    if (!recorder || !image || image->mRecordedFrame != recorder->mFrameNumber)
        return;
    recorder->mSourceChanged = true;
    if (!recorder->mHolding)
        return;
    // Calls keep their source only as an address. Those naming the gone picture become kNone, so
    // Release skips them instead of drawing from it.
    const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(image));
    for (Call& call : recorder->mFrame.calls)
        if (call.source == address)
            call.op = kNone;
    recorder->Release();
}

bool DrawRecorder::StartsWhole(const Frame& frame) const
{
    if (frame.calls.empty())
        return false;
    const Call& first = frame.calls.front();
    // The first call must be a normal-mode fill with alpha (word 7) of 255 covering every pixel of
    // the target. The frame then does not depend on what the target held before.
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
    // For example, after 12 bytes the buffer is padded to 16, and the call's arrays start there.
    call.dataOffset = uint32_t(mFrame.data.size());
    if (source) {
        call.source = uint64_t(reinterpret_cast<uintptr_t>(source));
        // The stamp goes into the call, so a different content stamp makes SameCall treat this
        // call as differing from last frame's.
        call.stamp = source->mContentStamp;
        call.attributes = source->DrawAttributes();
        // These mark the picture as a source of this frame, which NoteImageChanging and
        // NoteImageGone check.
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
    // The bytes follow the call's aligned offset. dataSize grows with each piece, so a call may
    // add several arrays in turn, as FillSpansWithCoverage does.
    mFrame.data.insert(mFrame.data.end(), p, p + size);
    call.dataSize += uint32_t(size);
}


void DrawRecorder::Record(Call call)
{
    // Calls outside BeginFrame and EndFrame, or with no target, are dropped unrecorded.
    if (!mInFrame || !mTarget)
        return;
    mFrame.calls.push_back(call);
    // While holding, the call is only kept; EndFrame decides what of it is played.
    if (!mHolding)
        Play(call, mFrame.data.data() + call.dataOffset);
}

void DrawRecorder::Release()
{
    mHolding = false;
    mLastInPart = false;
    // Every kept call is played in recording order, so the target ends up as if nothing had been
    // held.
    for (const Call& call : mFrame.calls)
        Play(call, mFrame.data.data() + call.dataOffset);
}

bool DrawRecorder::SameCall(size_t a, size_t b) const
{
    Call now = mFrame.calls[a];
    Call then = mLast.calls[b];
    if (now.dataSize != then.dataSize)
        return false;
    const uint8_t* nowData = mFrame.data.data() + now.dataOffset;
    const uint8_t* thenData = mLast.data.data() + then.dataOffset;
    // Offsets differ between the two buffers even for equal calls, so they are zeroed in these
    // copies before the byte comparison. Everything else must match, the stamp and area included,
    // and so must the array bytes.
    now.dataOffset = then.dataOffset = 0;
    return std::memcmp(&now, &then, sizeof(Call)) == 0 &&
           (now.dataSize == 0 || std::memcmp(nowData, thenData, now.dataSize) == 0);
}

std::vector<Rect> DrawRecorder::Differences() const
{
    std::vector<Rect> areas;
    auto add = [&](const Call& call) {
        const Rect r = AreaOf(call);
        if (r.mWidth > 0 && r.mHeight > 0)
            areas.push_back(r);
    };
    // Calls of the same kind share op and source picture, which pairs a call whose numbers changed
    // with the one it replaces.
    auto sameKind = [](const Call& a, const Call& b) { return a.op == b.op && a.source == b.source; };
    // The two lists side by side, in order. A call drawing the same kind
    // and picture as its partner is paired with it; a call with no partner
    // near is an added or a dropped one. Outside the areas of the calls
    // that differ, both frames draw the same calls in the same order.
    constexpr size_t kLookAhead = 8;
    const std::vector<Call>& now = mFrame.calls;
    const std::vector<Call>& then = mLast.calls;
    size_t i = 0, j = 0;
    // Each pass moves at least one of i and j forward, so the walk ends within the two lists'
    // combined length.
    while (i < now.size() || j < then.size()) {
        if (i < now.size() && j < then.size()) {
            if (SameCall(i, j)) {
                ++i;
                ++j;
                continue;
            }
            // Both areas are redrawn: the old one to uncover what it drew, and the new one to draw
            // it.
            if (sameKind(now[i], then[j])) {
                add(now[i++]);
                add(then[j++]);
                continue;
            }
            size_t added = 0, dropped = 0;
            // For example, with last frame A B C and now A X B C, where X is of another kind: at
            // X, now[i+1] is B like then[j], so X alone is counted as added.
            for (size_t k = 1; k <= kLookAhead && !added && !dropped; ++k) {
                if (i + k < now.size() && sameKind(now[i + k], then[j]))
                    added = k;
                else if (j + k < then.size() && sameKind(now[i], then[j + k]))
                    dropped = k;
            }
            if (added) {
                while (added--)
                    add(now[i++]);
                continue;
            }
            if (dropped) {
                while (dropped--)
                    add(then[j++]);
                continue;
            }
            // With no partner within eight calls, both are taken as replaced.
            add(now[i++]);
            add(then[j++]);
            continue;
        }
        // Tails left on one side only were added or dropped.
        if (i < now.size())
            add(now[i++]);
        else
            add(then[j++]);
    }
    return Regions(areas);
}

std::vector<Rect> DrawRecorder::Regions(const std::vector<Rect>& areas) const
{
    // A few rectangles: each area joins the first it overlaps or touches.
    std::vector<Rect> regions;
    // r keeps swallowing any region it touches until none is left, so no two regions touch and
    // touching areas end up as one rectangle.
    auto merge = [&](Rect r) {
        for (bool grew = true; grew;) {
            grew = false;
            for (size_t k = 0; k < regions.size(); ++k) {
                if (Touch(regions[k], r)) {
                    r = Joined(regions[k], r);
                    regions.erase(regions.begin() + ptrdiff_t(k));
                    grew = true;
                    break;
                }
            }
        }
        regions.push_back(r);
    };
    for (const Rect& r : areas)
        merge(r);
    // A call that cannot be cut to a region without drawing other pixels
    // inside it is drawn whole: a region it reaches into grows to hold it.
    // When too many regions are left, the two that grow least together
    // merge, which may reach into more such calls.
    constexpr size_t kMaxRegions = 8;
    auto size = [](const Rect& r) { return int64_t(r.mWidth) * r.mHeight; };
    // Growth is retried after each change, and pairs are merged only once no call needs growth.
    for (;;) {
        bool grew = false;
        for (const Call& call : mFrame.calls) {
            const Rect area = AreaOf(call);
            if (CutsExactly(call.op) || area.mWidth <= 0 || area.mHeight <= 0)
                continue;
            // Only the first region such a call reaches partly into is grown. The scan then
            // restarts, since merging may have changed any region.
            for (size_t k = 0; k < regions.size() && !grew; ++k) {
                if (Overlap(regions[k], area) && !Holds(regions[k], area)) {
                    const Rect grown = Joined(regions[k], area);
                    regions.erase(regions.begin() + ptrdiff_t(k));
                    merge(grown);
                    grew = true;
                }
            }
        }
        if (grew)
            continue;
        if (regions.size() <= kMaxRegions)
            return regions;
        // Growth is the area the joined rectangle adds beyond the two. For (0,0,10,10) and
        // (20,0,10,10) it is 300 - 200 = 100.
        size_t bestA = 0, bestB = 1;
        int64_t bestGrowth = INT64_MAX;
        for (size_t a = 0; a < regions.size(); ++a)
            for (size_t b = a + 1; b < regions.size(); ++b) {
                const int64_t growth = size(Joined(regions[a], regions[b])) - size(regions[a]) - size(regions[b]);
                if (growth < bestGrowth) {
                    bestGrowth = growth;
                    bestA = a;
                    bestB = b;
                }
            }
        const Rect joined = Joined(regions[bestA], regions[bestB]);
        // bestB is always above bestA, so erasing it first leaves bestA's index valid.
        regions.erase(regions.begin() + ptrdiff_t(bestB));
        regions.erase(regions.begin() + ptrdiff_t(bestA));
        merge(joined);
    }
}

bool DrawRecorder::CutsExactly(uint32_t op)
{
    // Fills and spans keep their pixels; straight blits copy pixel for
    // pixel; turned blits find each pixel's texels from its own place. A
    // stretch spreads its texels over what the clip leaves of it, matrix
    // and triangle blits cut their shapes to the clip and step from the
    // cut, and lines and outlines take no clip.
    switch (Op(op)) {
    case kNone:
    case kFillRect:
    case kClearRect:
    case kFillSpans:
    case kFillSpansWithCoverage:
    case kBlitImage:
    case kBlitImageMirrored:
    case kBlitImageAtFloat:
    case kBlitImageRotated:
        return true;
    default:
        return false;
    }
}

void DrawRecorder::PlayWithin(const std::vector<Rect>& regions)
{
    // The target clips its own drawing where it can; else each call is cut
    // to the region. A call the region holds whole is drawn as it is.
    const bool targetClips = mTarget->ClipDrawing(&regions.front());
    Rect bounds = regions.front();
    for (const Rect& r : regions) {
        // The first region's clip was already set by the call above.
        if (targetClips && &r != &regions.front())
            mTarget->ClipDrawing(&r);
        for (const Call& call : mFrame.calls) {
            const Rect area = AreaOf(call);
            // A call with an empty area overlaps nothing and is skipped.
            if (!Overlap(area, r))
                continue;
            const uint8_t* data = mFrame.data.data() + call.dataOffset;
            // Regions grew each region so that every call which cannot be cut exactly, and reaches
            // into it, lies wholly inside. Such calls take the Play branch here.
            if (targetClips || Holds(r, area))
                Play(call, data);
            else
                PlayClipped(call, data, r);
        }
        bounds = Joined(bounds, r);
    }
    // The target's clip is cleared so that later drawing is not cut to the last region.
    if (targetClips)
        mTarget->ClipDrawing(nullptr);
    mDrew = true;
    mLastInPart = true;
    mLastArea = bounds;
    mLastParts = regions;
}

void DrawRecorder::Play(const Call& call, const uint8_t* data)
{
    Image* target = mTarget;
    // Set for every call played, kNone included, so EndFrame reports the frame as drawn.
    mDrew = true;
    // The source address is turned back into a pointer. Held calls whose picture went have already
    // become kNone.
    auto* source = reinterpret_cast<Image*>(uintptr_t(call.source));
    const int32_t* w = call.whole;
    const uint64_t* r = call.real;
    switch (Op(call.op)) {
    case kNone: break;
    case kFillPolygon: {
        const Rect clip = GetRect(w + 8);
        // Word 12 says whether a clip rectangle was given; without one, words 8 to 11 are not
        // read.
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
        // For example, spans (y 10, x 5, width 3) and (y 11, x 4, width 4) have bounds at (4,10),
        // a width of 4 (the stride) and a height of 2. The first span's 3 bytes land in row 0 from
        // column 1 of the 8-byte buffer.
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
        // The matrix was stored as the call's data, byte for byte.
        std::memcpy(matrix.m, data, sizeof matrix.m);
        target->BlitImageMatrix(source, FloatOf(r[0]), FloatOf(r[1]), matrix, GetRect(w), GetColor(w + 4), w[8],
                                GetRect(w + 10), w[9] != 0);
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

void DrawRecorder::SetArea(Call& call, const Rect& rect, const Rect* clip) const
{
    // The call's area is kept as left, top, right and bottom edges: the rectangle cut to the
    // target and then to any clip. It is worked in 64 bits so that edges far out of range do not
    // wrap, and nothing left makes all four zero.
    int64_t left = rect.mX, top = rect.mY;
    int64_t right = left + int64_t(rect.mWidth), bottom = top + int64_t(rect.mHeight);
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    right = std::min<int64_t>(right, mWidth);
    bottom = std::min<int64_t>(bottom, mHeight);
    if (clip) {
        left = std::max<int64_t>(left, clip->mX);
        top = std::max<int64_t>(top, clip->mY);
        right = std::min<int64_t>(right, int64_t(clip->mX) + clip->mWidth);
        bottom = std::min<int64_t>(bottom, int64_t(clip->mY) + clip->mHeight);
    }
    if (right <= left || bottom <= top)
        left = top = right = bottom = 0;
    call.area[0] = int32_t(left);
    call.area[1] = int32_t(top);
    call.area[2] = int32_t(right);
    call.area[3] = int32_t(bottom);
}

namespace {

// The rectangle around points, grown by a margin for filtering and
// anti-aliasing, as whole pixels; empty for none or beyond int's range.
Rect AroundPoints(const double* xs, const double* ys, int count, double margin)
{
    if (count <= 0)
        return Rect();
    double left = xs[0], right = xs[0], top = ys[0], bottom = ys[0];
    for (int i = 1; i < count; ++i) {
        left = std::min(left, xs[i]);
        right = std::max(right, xs[i]);
        top = std::min(top, ys[i]);
        bottom = std::max(bottom, ys[i]);
    }
    // For example, x from 1.5 to 10.2 with a margin of 1 gives edges 0 and 12, a width of 12.
    left = std::floor(left - margin);
    top = std::floor(top - margin);
    right = std::ceil(right + margin);
    bottom = std::ceil(bottom + margin);
    constexpr double kLimit = 1 << 28;
    // Written as a negation so that a NaN coordinate also takes this branch and counts as reaching
    // anywhere.
    if (!(left > -kLimit && top > -kLimit && right < kLimit && bottom < kLimit))
        return Rect(-(1 << 28), -(1 << 28), 1 << 29, 1 << 29); // anywhere
    return Rect(int(left), int(top), int(right - left), int(bottom - top));
}

// The rectangle holding the spans (widths below 0 count as 0).
Rect SpansBounds(const Span* spans, int count)
{
    // count must be at least 1, since the first span seeds the edges; each span covers one row.
    int left = spans[0].mX, right = left, top = spans[0].mY, bottom = top;
    for (int i = 0; i < count; ++i) {
        left = std::min(left, spans[i].mX);
        right = std::max(right, spans[i].mX + std::max(spans[i].mWidth, 0));
        top = std::min(top, spans[i].mY);
        bottom = std::max(bottom, spans[i].mY + 1);
    }
    return Rect(left, top, right - left, bottom - top);
}

} // namespace

bool DrawRecorder::PlayClipped(const Call& call, const uint8_t* data, const Rect& clip)
{
    // The copy's words are narrowed to the clip and played. The recorded call itself stays
    // unchanged for the next frame's comparison.
    Call cut = call;
    int32_t* w = cut.whole;
    std::vector<Span> spans;
    switch (Op(call.op)) {
    case kNone: return true;
    case kFillRect:
    case kClearRect: {
        const Rect r = GetRect(w).Intersection(clip);
        // Returns true with nothing drawn: the call has no pixel in this region.
        if (r.mWidth <= 0 || r.mHeight <= 0)
            return true;
        PutRect(w, r);
        break;
    }
    case kFillSpans:
    case kFillSpansWithCoverage: {
        // A plain span fill keeps its count in dataSize; the coverage fill records it in word 5.
        const int count = call.op == kFillSpans ? int(call.dataSize / sizeof(Span)) : w[5];
        const auto* from = reinterpret_cast<const Span*>(data);
        const int left = clip.mX, right = clip.mX + clip.mWidth;
        for (int i = 0; i < count; ++i) {
            Span span = from[i];
            if (span.mY < clip.mY || span.mY >= clip.mY + clip.mHeight)
                continue;
            // A span is kept only on the clip's rows and cut to its columns. A span at x 2 of
            // width 10, in a clip from x 5 to 9, becomes x 5 with width 4.
            const int x0 = std::max(span.mX, left), x1 = std::min(span.mX + span.mWidth, right);
            if (x1 > x0)
                spans.push_back(Span{span.mY, x0, x1 - x0});
        }
        if (spans.empty())
            return true;
        // Cut spans are drawn straight to the target, since the call's recorded array is read-only
        // here.
        if (call.op == kFillSpans) {
            mTarget->FillSpans(spans.data(), int(spans.size()), GetColor(w), w[4]);
            mDrew = true;
            return true;
        }
        // The coverage is laid out again over the kept spans' bytes.
        const int coverLeft = w[6], coverTop = w[7], stride = w[8], height = w[9];
        // All the original spans' bytes are laid out as in Play, and only the cut spans are drawn.
        // Each reads the coverage at its own position, so the cut needs no other change.
        mCoverage.assign(size_t(stride) * size_t(height), 0);
        const uint8_t* bytes = data + size_t(count) * sizeof(Span);
        for (int i = 0; i < count; ++i) {
            std::memcpy(mCoverage.data() + size_t(from[i].mY - coverTop) * size_t(stride) +
                            size_t(from[i].mX - coverLeft),
                        bytes, size_t(from[i].mWidth));
            bytes += from[i].mWidth;
        }
        mTarget->FillSpansWithCoverage(spans.data(), int(spans.size()), GetColor(w), w[4], mCoverage.data(),
                                       coverLeft, coverTop, stride);
        mDrew = true;
        return true;
    }
    case kBlitImage:
    case kBlitImageMirrored: {
        // The destination rectangle cut to the region, the source with it;
        // a mirrored source runs right to left.
        const Rect source = GetRect(w + 2);
        const Rect dest = Rect(w[0], w[1], source.mWidth, source.mHeight).Intersection(clip);
        if (dest.mWidth <= 0 || dest.mHeight <= 0)
            return true;
        // For example, a mirrored blit at x 10 of width 20, cut to x 15 to 25, gives fromLeft =
        // (10 + 20) - (15 + 10) = 5. The cut's right edge is 5 columns in from the destination's
        // right, which shows the source's left.
        const int fromLeft = call.op == kBlitImage ? dest.mX - w[0] : (w[0] + source.mWidth) - (dest.mX + dest.mWidth);
        PutRect(w + 2, Rect(source.mX + fromLeft, source.mY + (dest.mY - w[1]), dest.mWidth, dest.mHeight));
        w[0] = dest.mX;
        w[1] = dest.mY;
        break;
    }
    case kBlitImageAtFloat:
    case kBlitImageRotated:
        // These calls carry their own clip rectangle. It is narrowed to the region, and the
        // drawing code cuts to it.
        PutRect(w + 4, GetRect(w + 4).Intersection(clip));
        break;
    case kBlitImageStretched:
    case kBlitImageStretchedMirrored:
        PutRect(w + 8, GetRect(w + 8).Intersection(clip));
        break;
    case kBlitImageMatrix:
    case kBlitTexturedTriangles:
        PutRect(w, GetRect(w).Intersection(clip));
        break;
    // Lines, outlines and polygons have no clip here to narrow, so any other op is left undrawn
    // and reported with false.
    default: return false;
    }
    Play(cut, data);
    return true;
}

bool DrawRecorder::FillPolygonHardware(const Point* points, int pointCount, const Rect* clipRect, const Color& color,
                                       int drawMode, int offsetX, int offsetY)
{
    // The target's answer, known without asking it: only the 3-D draw
    // target fills polygons itself.
    if (!mPolygonsInHardware)
        return false;
    // Layout: colour in words 0 to 3, mode in 4, offset in 5 and 6, and clip in 8 to 11 with word
    // 12 set when one is given. The points go in the data.
    Call call = Start(kFillPolygon, nullptr);
    PutColor(call.whole, color);
    call.whole[4] = drawMode;
    call.whole[5] = offsetX;
    call.whole[6] = offsetY;
    if (clipRect) {
        PutRect(call.whole + 8, *clipRect);
        call.whole[12] = 1;
    }
    if (points && pointCount > 0) {
        AddData(call, points, size_t(pointCount) * sizeof(Point));
        std::vector<double> xs, ys;
        for (int i = 0; i < pointCount; ++i) {
            xs.push_back(double(points[i].mX) + offsetX);
            ys.push_back(double(points[i].mY) + offsetY);
        }
        // The points are offset as they are drawn, and the box around them is grown by one pixel
        // and cut to any clip.
        SetArea(call, AroundPoints(xs.data(), ys.data(), pointCount, 1.0), clipRect);
    }
    Record(call);
    return true;
}

void DrawRecorder::FillRect(const Rect& rect, const Color& color, int drawMode)
{
    RecordRect(kFillRect, rect, color, drawMode, rect);
}

void DrawRecorder::DrawRect(const Rect& rect, const Color& color, int drawMode)
{
    // The outline takes the right column and the bottom row too.
    RecordRect(kDrawRect, rect, color, drawMode, Rect(rect.mX, rect.mY, rect.mWidth + 1, rect.mHeight + 1));
}

void DrawRecorder::RecordRect(Op op, const Rect& rect, const Color& color, int drawMode, const Rect& area)
{
    // Layout: rectangle in words 0 to 3, colour in 4 to 7, mode in 8. The area given may be larger
    // than the rectangle, as it is for outlines.
    Call call = Start(op, nullptr);
    PutRect(call.whole, rect);
    PutColor(call.whole + 4, color);
    call.whole[8] = drawMode;
    SetArea(call, area);
    Record(call);
}

void DrawRecorder::ClearRect(const Rect& rect)
{
    Call call = Start(kClearRect, nullptr);
    PutRect(call.whole, rect);
    SetArea(call, rect);
    Record(call);
}

void DrawRecorder::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    RecordLine(kDrawLine, x1, y1, x2, y2, color, drawMode);
}

void DrawRecorder::DrawLineAntiAliased(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    RecordLine(kDrawLineAntiAliased, x1, y1, x2, y2, color, drawMode);
}

void DrawRecorder::RecordLine(Op op, double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    // The end points keep their full double bits in real words 0 to 3. The area is their box grown
    // by 2 pixels.
    Call call = Start(op, nullptr);
    call.real[0] = Bits(x1);
    call.real[1] = Bits(y1);
    call.real[2] = Bits(x2);
    call.real[3] = Bits(y2);
    PutColor(call.whole, color);
    call.whole[4] = drawMode;
    const double xs[2] = {x1, x2}, ys[2] = {y1, y2};
    SetArea(call, AroundPoints(xs, ys, 2, 2.0));
    Record(call);
}

void DrawRecorder::FillSpans(const Span* spans, int spanCount, const Color& color, int drawMode)
{
    Call call = Start(kFillSpans, nullptr);
    PutColor(call.whole, color);
    call.whole[4] = drawMode;
    // With no spans, the call is recorded with no data and no area set here.
    if (spans && spanCount > 0) {
        AddData(call, spans, size_t(spanCount) * sizeof(Span));
        SetArea(call, SpansBounds(spans, spanCount));
    }
    Record(call);
}

void DrawRecorder::FillSpansWithCoverage(const Span* spans, int spanCount, const Color& color, int drawMode,
                                         const uint8_t* coverage, int coverageLeft, int coverageTop,
                                         int coverageStride)
{
    if (!spans || spanCount <= 0 || !coverage)
        return;
    // Only the coverage under the spans is read; it is kept span by span.
    const Rect bounds = SpansBounds(spans, spanCount);
    Call call = Start(kFillSpansWithCoverage, nullptr);
    PutColor(call.whole, color);
    call.whole[4] = drawMode;
    call.whole[5] = spanCount;
    PutRect(call.whole + 6, bounds);
    SetArea(call, bounds);
    // Negative widths become 0 in the kept copy, so no span's byte count below is negative, and
    // Play reads back exactly what was kept.
    std::vector<Span> kept(spans, spans + spanCount);
    for (Span& span : kept)
        span.mWidth = std::max(span.mWidth, 0);
    AddData(call, kept.data(), kept.size() * sizeof(Span));
    // Each span's bytes are copied from its own row and column of the caller's coverage, so
    // coverage of any stride is stored packed.
    for (const Span& span : kept)
        AddData(call,
                coverage + ptrdiff_t(span.mX - coverageLeft) + ptrdiff_t(span.mY - coverageTop) * coverageStride,
                size_t(span.mWidth));
    Record(call);
}

void DrawRecorder::BlitImage(Image* source, int x, int y, const Rect& sourceRect, const Color& color, int drawMode)
{
    RecordBlit(kBlitImage, source, x, y, sourceRect, color, drawMode);
}

void DrawRecorder::RecordBlit(Op op, Image* source, int x, int y, const Rect& sourceRect, const Color& color,
                              int drawMode)
{
    // Layout, shared with the mirrored blit: position in words 0 and 1, source rectangle in 2 to
    // 5, colour in 6 to 9, mode in 10. The area is the source's size placed at the position.
    Call call = Start(op, source);
    call.whole[0] = x;
    call.whole[1] = y;
    PutRect(call.whole + 2, sourceRect);
    PutColor(call.whole + 6, color);
    call.whole[10] = drawMode;
    SetArea(call, Rect(x, y, sourceRect.mWidth, sourceRect.mHeight));
    Record(call);
}

DrawRecorder::Call DrawRecorder::StartPlaced(Op op, Image* source, float x, float y, const Rect& sourceRect,
                                             const Rect& clipRect, const Color& color, int drawMode)
{
    // Layout, shared with the rotated blit: float position in real words 0 and 1, source rectangle
    // in words 0 to 3, clip in 4 to 7, colour in 8 to 11, mode in 12.
    Call call = Start(op, source);
    call.real[0] = Bits(x);
    call.real[1] = Bits(y);
    PutRect(call.whole, sourceRect);
    PutRect(call.whole + 4, clipRect);
    PutColor(call.whole + 8, color);
    call.whole[12] = drawMode;
    return call;
}

void DrawRecorder::BlitImageAtFloat(Image* source, float x, float y, const Rect& sourceRect, const Rect& clipRect,
                                    const Color& color, int drawMode)
{
    Call call = StartPlaced(kBlitImageAtFloat, source, x, y, sourceRect, clipRect, color, drawMode);
    // The picture's extent at its float position, grown by one pixel and cut to the clip.
    const double xs[2] = {x, double(x) + sourceRect.mWidth}, ys[2] = {y, double(y) + sourceRect.mHeight};
    SetArea(call, AroundPoints(xs, ys, 2, 1.0), &clipRect);
    Record(call);
}

void DrawRecorder::BlitImageRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clipRect,
                                    const Color& color, int drawMode, double angle, float centreX, float centreY)
{
    Call call = StartPlaced(kBlitImageRotated, source, x, y, sourceRect, clipRect, color, drawMode);
    call.real[2] = Bits(angle);
    call.real[3] = Bits(centreX);
    call.real[4] = Bits(centreY);
    // Turned about its centre, the picture stays within the circle through
    // its farthest corner.
    const double reachX = std::max<double>(centreX, sourceRect.mWidth - centreX);
    const double reachY = std::max<double>(centreY, sourceRect.mHeight - centreY);
    // For example, a 40 by 30 source turned about (10,15) reaches 30 and 15, a radius of about
    // 33.5. The box is the centre plus and minus that, grown by 2.
    const double radius = std::sqrt(reachX * reachX + reachY * reachY);
    const double cx = double(x) + centreX, cy = double(y) + centreY;
    const double xs[2] = {cx - radius, cx + radius}, ys[2] = {cy - radius, cy + radius};
    SetArea(call, AroundPoints(xs, ys, 2, 2.0), &clipRect);
    Record(call);
}

void DrawRecorder::BlitImageStretched(Image* source, const Rect& destRect, const Rect& sourceRect,
                                      const Rect& clipRect, const Color& color, int drawMode, bool quickStretch)
{
    RecordStretch(kBlitImageStretched, source, destRect, sourceRect, clipRect, color, drawMode, quickStretch);
}

void DrawRecorder::RecordStretch(Op op, Image* source, const Rect& destRect, const Rect& sourceRect,
                                 const Rect& clipRect, const Color& color, int drawMode, bool quickStretch)
{
    // Layout, shared with the mirrored stretch: destination in words 0 to 3, source in 4 to 7,
    // clip in 8 to 11, colour in 12 to 15, mode in 16, quick stretch in 17.
    Call call = Start(op, source);
    PutRect(call.whole, destRect);
    PutRect(call.whole + 4, sourceRect);
    PutRect(call.whole + 8, clipRect);
    PutColor(call.whole + 12, color);
    call.whole[16] = drawMode;
    call.whole[17] = quickStretch ? 1 : 0;
    // A filtered edge may reach a pixel beyond the rectangle. A negative
    // size draws the picture flipped on the other side of its corner.
    const double xs[2] = {double(destRect.mX), double(destRect.mX) + destRect.mWidth};
    const double ys[2] = {double(destRect.mY), double(destRect.mY) + destRect.mHeight};
    // AroundPoints orders the two edges by minimum and maximum, which gives a proper box even for
    // a negative size.
    SetArea(call, AroundPoints(xs, ys, 2, 1.0), &clipRect);
    Record(call);
}

DrawRecorder::Call DrawRecorder::StartShaped(Op op, Image* source, float x, float y, const Rect& clipRect,
                                             const Color& color, int drawMode, bool smooth)
{
    // Layout, shared by matrix and triangle blits: position or offset in real words 0 and 1, clip
    // in words 0 to 3, colour in 4 to 7, mode in 8, smoothing flag in 9.
    Call call = Start(op, source);
    call.real[0] = Bits(x);
    call.real[1] = Bits(y);
    PutRect(call.whole, clipRect);
    PutColor(call.whole + 4, color);
    call.whole[8] = drawMode;
    call.whole[9] = smooth ? 1 : 0;
    return call;
}

void DrawRecorder::BlitImageMatrix(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clipRect,
                                   const Color& color, int drawMode, const Rect& sourceRect, bool smooth)
{
    Call call = StartShaped(kBlitImageMatrix, source, x, y, clipRect, color, drawMode, smooth);
    // The source rectangle follows in words 10 to 13, and the 3 by 3 matrix goes into the data
    // byte for byte.
    PutRect(call.whole + 10, sourceRect);
    AddData(call, matrix.m, sizeof matrix.m);
    // The source's corners, centred on the origin, through the matrix.
    const double hw = sourceRect.mWidth / 2.0, hh = sourceRect.mHeight / 2.0;
    const auto& m = matrix.m;
    // A bottom row of 0 0 1 makes the matrix affine, so the four corners bound the picture. Any
    // other matrix may spread it anywhere, so the area becomes the whole target cut to the clip.
    if (m[2][0] == 0.0f && m[2][1] == 0.0f && m[2][2] == 1.0f) {
        double xs[4], ys[4];
        const double corners[4][2] = {{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}};
        for (int k = 0; k < 4; ++k) {
            xs[k] = m[0][0] * corners[k][0] + m[0][1] * corners[k][1] + m[0][2] + x;
            ys[k] = m[1][0] * corners[k][0] + m[1][1] * corners[k][1] + m[1][2] + y;
        }
        SetArea(call, AroundPoints(xs, ys, 4, 2.0), &clipRect);
    } else {
        SetArea(call, Rect(0, 0, mWidth, mHeight), &clipRect);
    }
    Record(call);
}

void DrawRecorder::BlitTexturedTriangles(Image* source, const TriVertex (*triangles)[3], int triangleCount,
                                         const Rect& clipRect, const Color& color, int drawMode, float offsetX,
                                         float offsetY, bool smooth)
{
    Call call = StartShaped(kBlitTexturedTriangles, source, offsetX, offsetY, clipRect, color, drawMode, smooth);
    if (triangles && triangleCount > 0) {
        // Three vertices per triangle. Each is offset as drawn, and the box around all of them,
        // grown by 2, is cut to the clip.
        AddData(call, triangles, size_t(triangleCount) * sizeof(TriVertex[3]));
        std::vector<double> xs, ys;
        for (int t = 0; t < triangleCount; ++t)
            for (const TriVertex& v : triangles[t]) {
                xs.push_back(double(v.x) + offsetX);
                ys.push_back(double(v.y) + offsetY);
            }
        SetArea(call, AroundPoints(xs.data(), ys.data(), int(xs.size()), 2.0), &clipRect);
    }
    Record(call);
}

void DrawRecorder::BlitImageMirrored(Image* source, int x, int y, const Rect& sourceRect, const Color& color,
                                     int drawMode)
{
    RecordBlit(kBlitImageMirrored, source, x, y, sourceRect, color, drawMode);
}

void DrawRecorder::BlitImageStretchedMirrored(Image* source, const Rect& destRect, const Rect& sourceRect,
                                              const Rect& clipRect, const Color& color, int drawMode,
                                              bool quickStretch)
{
    RecordStretch(kBlitImageStretchedMirrored, source, destRect, sourceRect, clipRect, color, drawMode,
                  quickStretch);
}

} // namespace Jorl
