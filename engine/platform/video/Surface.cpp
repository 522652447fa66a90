/*
 * Implements in-memory display surfaces: pixels come from calloc at a 4-byte-aligned pitch, Lock
 * hands out a pointer into that buffer, and Blt checks its arguments, clips, then dispatches on
 * bytes per pixel, key and stretch to a templated row copier. A primary surface that holds a
 * DriverState and a window hands each written area to that state's presenter; other surfaces only
 * change memory. Every public operation that can fail asks the shared DriverState first through
 * Check, so an injected failure wins over later argument checks.
 */
#include "engine/platform/video/Surface.h"

#include "engine/platform/window/Backend.h"
#include "engine/platform/video/DisplayDriver.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Jorl::Platform {

namespace {

// Right and bottom are exclusive, so a rectangle flush with the bounds' far edges still counts as
// inside.
bool Inside(const WinRect& r, const WinRect& bounds)
{
    return r.left >= bounds.left && r.top >= bounds.top && r.right <= bounds.right && r.bottom <= bounds.bottom;
}

// Example: {0,0,10,10} and {5,5,20,20} give {5,5,10,10}; rectangles that only touch give the empty
// default, whose width is zero, which callers test for.
WinRect Intersect(const WinRect& a, const WinRect& b)
{
    WinRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top)
        return {};
    return r;
}

// Builds one pixel value of B bytes; memcpy avoids unaligned reads, and a 3-byte pixel is
// assembled with its first byte lowest.
template <int B>
uint32_t ReadPixel(const uint8_t* p)
{
    if constexpr (B == 1) {
        return *p;
    } else if constexpr (B == 2) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    } else if constexpr (B == 3) {
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    } else {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
}

// One Blt's inputs after validation; for a copy within one surface src, srcPitch and srcRect point
// at a private copy instead.
struct BltJob {
    uint8_t* dst;
    int dstPitch;
    const uint8_t* src;
    int srcPitch;
    WinRect dstRect; // as asked, before clipping
    WinRect visible; // the part of dstRect that is written
    WinRect srcRect;
    ColorKey key;
};

// The source coordinate for a destination coordinate: pixel centres map
// onto pixel centres, so a stretch picks the nearest source pixel.
inline int SourceAt(int d, int dstStart, int dstSize, int srcStart, int srcSize, bool stretch)
{
    if (!stretch)
        return srcStart + (d - dstStart);
    // The int64 product cannot overflow. Example: dstSize 4, srcSize 2 gives (1*2)/8=0, (3*2)/8=0,
    // (5*2)/8=1, (7*2)/8=1, so source columns 0,0,1,1.
    return srcStart + int((int64_t(2 * (d - dstStart) + 1) * srcSize) / (int64_t(2) * dstSize));
}

// The keyed copy of one row without stretching: a source pixel whose value
// lies in the key's range leaves the destination as it was. Eight 16-bit or
// four 32-bit pixels at a time; the same result as pixel by pixel.
template <int B>
void KeyedRow(uint8_t* dst, const uint8_t* src, int count, uint32_t low, uint32_t high)
{
    // Shared by the vector loops and the scalar loop below, which finishes whatever pixels the
    // vector loops left.
    int x = 0;
#if defined(__SSE2__)
    if constexpr (B == 2) {
        // When low exceeds high or lies above 16 bits, the vector loop is skipped and the whole
        // row goes through the scalar loop.
        if (low <= high && low <= 0xFFFF) {
            // In range when (v - low), unsigned, is at most high - low.
            const uint32_t top = std::min<uint32_t>(high, 0xFFFF);
            const __m128i lowV = _mm_set1_epi16(short(low));
            const __m128i span = _mm_set1_epi16(short(top - low));
            const __m128i zero = _mm_setzero_si128();
            for (; x + 8 <= count; x += 8) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x * 2));
                const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x * 2));
                // Wrapping subtract then saturating subtract of the span gives zero only in range.
                // Example low 0x10, high 0x20: 0x15 gives 5, then 0 (keyed); 0x05 wraps to 0xFFF5,
                // stays nonzero (copied).
                const __m128i keyed = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(v, lowV), span), zero);
                // Keyed lanes keep the destination word, the rest take the source word.
                const __m128i out = _mm_or_si128(_mm_and_si128(keyed, d), _mm_andnot_si128(keyed, v));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x * 2), out);
            }
        }
    } else if constexpr (B == 4) {
        // Unsigned order through the signed compare, with the top bit flipped.
        const __m128i flip = _mm_set1_epi32(int(0x80000000u));
        // Flipping the top bit of both sides makes the signed compare order values as unsigned
        // ones.
        const __m128i lowV = _mm_set1_epi32(int(low ^ 0x80000000u));
        const __m128i highV = _mm_set1_epi32(int(high ^ 0x80000000u));
        for (; x + 4 <= count; x += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x * 4));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x * 4));
            const __m128i f = _mm_xor_si128(v, flip);
            // A lane is outside when below low or above high; when low exceeds high every lane is
            // outside, as in the scalar test.
            const __m128i outside = _mm_or_si128(_mm_cmpgt_epi32(lowV, f), _mm_cmpgt_epi32(f, highV));
            const __m128i out = _mm_or_si128(_mm_andnot_si128(outside, d), _mm_and_si128(outside, v));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x * 4), out);
        }
    }
#endif
    // A keyed pixel is skipped without touching the destination.
    for (; x < count; ++x) {
        const uint32_t v = ReadPixel<B>(src + size_t(x) * B);
        if (v >= low && v <= high)
            continue;
        std::memcpy(dst + size_t(x) * B, src + size_t(x) * B, B);
    }
}

template <int B, bool Keyed, bool Stretch>
void RunBlt(const BltJob& j)
{
    const int dw = j.dstRect.Width(), dh = j.dstRect.Height();
    const int sw = j.srcRect.Width(), sh = j.srcRect.Height();
    // The source column of every visible destination column, worked out once.
    std::vector<int> columns;
    // Each visible column's source column is computed once here, not once per row.
    if constexpr (Stretch) {
        columns.resize(size_t(j.visible.Width()));
        for (int x = j.visible.left; x < j.visible.right; ++x)
            columns[size_t(x - j.visible.left)] = SourceAt(x, j.dstRect.left, dw, j.srcRect.left, sw, Stretch);
    }
    for (int y = j.visible.top; y < j.visible.bottom; ++y) {
        // Without stretch this is a plain offset from the source rectangle's top.
        const int sy = SourceAt(y, j.dstRect.top, dh, j.srcRect.top, sh, Stretch);
        const uint8_t* srow = j.src + size_t(sy) * size_t(j.srcPitch);
        uint8_t* drow = j.dst + size_t(y) * size_t(j.dstPitch);
        if constexpr (!Stretch) {
            // A destination clipped on the left starts the source that many columns further in.
            const int sx = j.srcRect.left + (j.visible.left - j.dstRect.left);
            if constexpr (Keyed)
                KeyedRow<B>(drow + size_t(j.visible.left) * B, srow + size_t(sx) * B, j.visible.Width(), j.key.low,
                            j.key.high);
            else
                std::memcpy(drow + size_t(j.visible.left) * B, srow + size_t(sx) * B, size_t(j.visible.Width()) * B);
            continue;
        }
        for (int x = j.visible.left; x < j.visible.right; ++x) {
            const uint8_t* s = srow + size_t(columns[size_t(x - j.visible.left)]) * B;
            if constexpr (Keyed) {
                const uint32_t v = ReadPixel<B>(s);
                if (v >= j.key.low && v <= j.key.high)
                    continue;
            }
            std::memcpy(drow + size_t(x) * B, s, B);
        }
    }
}

// Turns the run-time key and stretch choices into one of four instantiations, so the per-pixel
// loops carry no branches on them.
template <int B>
void RunBlt(const BltJob& j, bool keyed, bool stretch)
{
    if (keyed)
        stretch ? RunBlt<B, true, true>(j) : RunBlt<B, true, false>(j);
    else
        stretch ? RunBlt<B, false, true>(j) : RunBlt<B, false, false>(j);
}

} // namespace

// Index of the lowest set bit, or 0 for an empty mask; 0x07E0 gives 5.
uint32_t MaskShift(uint32_t mask)
{
    if (mask == 0)
        return 0;
    uint32_t shift = 0;
    while (!(mask & (1u << shift)))
        ++shift;
    return shift;
}

// Counts from the lowest to the highest set bit inclusive: 0x07E0 shifts by 5 and stays nonzero up
// to n=5, giving 6; an empty mask gives 0.
uint32_t MaskBits(uint32_t mask)
{
    const uint32_t shift = MaskShift(mask);
    uint32_t bits = 0;
    for (uint32_t n = 0; shift + n < 32; ++n)
        if (mask >> (shift + n))
            bits = n + 1;
    return bits;
}

Surface::Surface(std::shared_ptr<DriverState> state, int width, int height, const PixelFormat& format,
                 uint32_t caps, WindowHandle window)
    : mState(std::move(state)), mWidth(width), mHeight(height), mFormat(format), mCaps(caps), mWindow(window)
{
    // Rows start on 4-byte boundaries, as display memory rows do.
    mPitch = (mWidth * mFormat.BytesPerPixel() + 3) & ~3;
    // Pitch example: 3 pixels of 2 bytes give (6+3)&~3 = 8. At least one byte is asked for, so an
    // empty surface still gets a buffer; a failed allocation throws.
    mPixels.reset(static_cast<uint8_t*>(std::calloc(std::max<size_t>(size_t(mPitch) * size_t(mHeight), 1), 1)));
    if (!mPixels)
        throw std::bad_alloc();
}

Surface::~Surface() = default;

// A free-standing surface, with no state, never fails here.
Result Surface::Check(int op) const
{
    return mState ? mState->Check(DisplayOp(op)) : DD_OK;
}

void Surface::Present(const WinRect& area) const
{
    Present(std::span<const WinRect>(&area, 1));
}

// Only a primary with state and a window presents; areas are clipped to the surface, empty ones
// dropped, and nothing is sent when none remain.
void Surface::Present(std::span<const WinRect> areas) const
{
    if (!(mCaps & DDSCAPS_PRIMARYSURFACE) || !mState || mWindow == kNoWindow)
        return;
    std::vector<WinRect> visible;
    for (const WinRect& area : areas)
        if (const WinRect r = Intersect(area, Bounds()); r.Width() > 0)
            visible.push_back(r);
    if (!visible.empty())
        mState->Present(mWindow, *this, visible);
}

// With a clipper the limit is the cached client area, not the window as it stands now.
WinRect Surface::ClipBounds() const
{
    if (!mClipper)
        return Bounds();
    return Intersect(Bounds(), mClipper->ClientBounds());
}

Result Surface::GetSurfaceDesc(SurfaceDesc& out) const
{
    // Reset first so fields not filled below keep their defaults.
    out = SurfaceDesc{};
    out.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    out.width = mWidth;
    out.height = mHeight;
    out.pitch = mPitch;
    out.caps = mCaps;
    out.format = mFormat;
    if (mHasSrcKey) {
        out.flags |= DDSD_CKSRCBLT;
        out.srcBltKey = mSrcKey;
    }
    return DD_OK;
}

Result Surface::Lock(const WinRect* rect, SurfaceDesc& out, uint32_t flags)
{
    if (Result r = Check(int(DisplayOp::Lock)); Failed(r))
        return r;
    if (mLocked)
        return DDERR_SURFACEBUSY;
    const WinRect area = rect ? *rect : Bounds();
    if (area.Width() <= 0 || area.Height() <= 0 || !Inside(area, Bounds()))
        return DDERR_INVALIDRECT;
    GetSurfaceDesc(out);
    out.flags |= DDSD_LPSURFACE;
    // Example: rect left 2, top 1, pitch 8, 2 bytes per pixel gives offset 1*8+2*2 = 12.
    out.pixels = mPixels.get() + size_t(area.top) * size_t(mPitch) + size_t(area.left) * size_t(mFormat.BytesPerPixel());
    mLocked = true;
    // A read-only lock is remembered so Unlock shows nothing for it.
    mLockedForReading = (flags & DDLOCK_READONLY) != 0;
    mLockRect = area;
    return DD_OK;
}

Result Surface::Unlock()
{
    if (!mLocked)
        return DDERR_NOTLOCKED;
    mLocked = false;
    // Only the locked rectangle is shown, not the whole surface.
    if (!mLockedForReading)
        Present(mLockRect);
    return DD_OK;
}

Result Surface::SetColorKey(uint32_t flags, const ColorKey* key)
{
    if (!(flags & DDCKEY_SRCBLT))
        return DDERR_UNSUPPORTED;
    // A null key clears the key; the stored value goes back to the default too.
    mHasSrcKey = key != nullptr;
    mSrcKey = key ? *key : ColorKey{};
    return DD_OK;
}

Result Surface::GetColorKey(uint32_t flags, ColorKey& out) const
{
    if (!(flags & DDCKEY_SRCBLT))
        return DDERR_UNSUPPORTED;
    if (!mHasSrcKey)
        return DDERR_NOCOLORKEY;
    out = mSrcKey;
    return DD_OK;
}

Result Surface::Blt(const WinRect* destRect, Surface* source, const WinRect* sourceRect, uint32_t flags,
                    const BltFx*)
{
    if (Result r = Check(int(DisplayOp::Blt)); Failed(r))
        return r;
    if (!source)
        return DDERR_INVALIDPARAMS;
    // Either side locked blocks the copy, so a pointer from Lock is never written under its
    // holder.
    if (mLocked || source->mLocked)
        return DDERR_SURFACEBUSY;
    if (!(source->mFormat == mFormat))
        return DDERR_INVALIDPIXELFORMAT;
    const WinRect src = sourceRect ? *sourceRect : source->Bounds();
    const WinRect dst = destRect ? *destRect : Bounds();
    if (src.Width() <= 0 || src.Height() <= 0 || dst.Width() <= 0 || dst.Height() <= 0 ||
        !Inside(src, source->Bounds()))
        return DDERR_INVALIDRECT;
    // Only without a clipper must the destination lie inside; with one it is clipped below
    // instead.
    if (!mClipper && !Inside(dst, Bounds()))
        return DDERR_INVALIDRECT;
    const WinRect visible = Intersect(dst, ClipBounds());
    // A destination clipped away entirely succeeds with nothing written or shown.
    if (visible.Width() <= 0)
        return DD_OK;

    // The source's key is passed even when unset; the keyed flag below decides whether it is used.
    BltJob job{mPixels.get(), mPitch, source->mPixels.get(), source->mPitch, dst, visible, src, source->mSrcKey};
    // A copy within one surface reads from a copy of the source rectangle,
    // so overlapping rectangles come out as they were before the Blt.
    std::vector<uint8_t> copy;
    const int bytes = mFormat.BytesPerPixel();
    if (source == this) {
        const size_t rowBytes = size_t(src.Width()) * size_t(bytes);
        copy.resize(rowBytes * size_t(src.Height()));
        for (int y = 0; y < src.Height(); ++y)
            std::memcpy(copy.data() + size_t(y) * rowBytes,
                        mPixels.get() + size_t(src.top + y) * size_t(mPitch) + size_t(src.left) * size_t(bytes),
                        rowBytes);
        job.src = copy.data();
        job.srcPitch = int(rowBytes);
        // The copy starts at its own origin, so the source rectangle is moved there.
        job.srcRect = {0, 0, src.Width(), src.Height()};
    }
    const bool keyed = (flags & DDBLT_KEYSRC) && source->mHasSrcKey;
    // Stretching when either dimension differs; SourceAt then maps both axes.
    const bool stretch = src.Width() != dst.Width() || src.Height() != dst.Height();
    switch (bytes) {
    case 1: RunBlt<1>(job, keyed, stretch); break;
    case 2: RunBlt<2>(job, keyed, stretch); break;
    case 3: RunBlt<3>(job, keyed, stretch); break;
    case 4: RunBlt<4>(job, keyed, stretch); break;
    // Only 1 to 4 bytes per pixel have copiers; other formats fail after the checks above.
    default: return DDERR_INVALIDPIXELFORMAT;
    }
    Present(visible);
    return DD_OK;
}

Result Surface::CheckAreas(const Surface& other, std::span<const WinRect> areas, std::vector<WinRect>& visible) const
{
    if (Result r = Check(int(DisplayOp::Blt)); Failed(r))
        return r;
    if (other.mWidth != mWidth || other.mHeight != mHeight || !(other.mFormat == mFormat))
        return DDERR_INVALIDPARAMS;
    if (mLocked || other.mLocked)
        return DDERR_SURFACEBUSY;
    // Every area must lie inside the surface even though only its clipped part is kept; on failure
    // visible may already hold earlier areas.
    for (const WinRect& area : areas) {
        if (area.Width() <= 0 || area.Height() <= 0 || !Inside(area, Bounds()))
            return DDERR_INVALIDRECT;
        if (const WinRect r = Intersect(area, ClipBounds()); r.Width() > 0)
            visible.push_back(r);
    }
    return DD_OK;
}

Result Surface::PresentFrom(const Surface& frame, std::span<const WinRect> areas) const
{
    std::vector<WinRect> visible;
    if (Result r = CheckAreas(frame, areas, visible); Failed(r))
        return r;
    // Checked after CheckAreas, so an injected failure or bad area is reported before a surface
    // that is not a primary.
    if (!(mCaps & DDSCAPS_PRIMARYSURFACE))
        return DDERR_INVALIDPARAMS;
    if (!visible.empty() && mState && mWindow != kNoWindow)
        mState->Present(mWindow, frame, visible);
    return DD_OK;
}

Result Surface::ShowAgain(const Surface& frame, int op) const
{
    if (Result r = Check(op); Failed(r))
        return r;
    if (!(mCaps & DDSCAPS_PRIMARYSURFACE) || frame.mWidth != mWidth || frame.mHeight != mHeight ||
        !(frame.mFormat == mFormat))
        return DDERR_INVALIDPARAMS;
    // No areas are passed: the presenter is asked to show the frame it already has.
    if (mState && mWindow != kNoWindow)
        mState->Present(mWindow, frame, {});
    return DD_OK;
}

Result Surface::CopyAreas(const Surface& source, std::span<const WinRect> areas)
{
    // A copy onto itself is refused outright.
    if (&source == this)
        return DDERR_INVALIDPARAMS;
    std::vector<WinRect> visible;
    if (Result r = CheckAreas(source, areas, visible); Failed(r))
        return r;
    const size_t bytes = size_t(mFormat.BytesPerPixel());
    // Each row is copied to the same coordinates in both surfaces, each at its own pitch.
    for (const WinRect& r : visible)
        for (int y = r.top; y < r.bottom; ++y)
            std::memcpy(mPixels.get() + size_t(y) * size_t(mPitch) + size_t(r.left) * bytes,
                        source.mPixels.get() + size_t(y) * size_t(source.mPitch) + size_t(r.left) * bytes,
                        size_t(r.Width()) * bytes);
    Present(visible);
    return DD_OK;
}

Result Surface::Flip(Surface*, uint32_t, std::span<const WinRect> changed)
{
    if (Result r = Check(int(DisplayOp::Flip)); Failed(r))
        return r;
    if (!(mCaps & DDSCAPS_FLIP) || !mBackBuffer)
        return DDERR_NOTFLIPPABLE;
    if (mLocked || mBackBuffer->mLocked)
        return DDERR_SURFACEBUSY;
    // Only the pixel buffers change hands: the back buffer then holds the old front, and both
    // objects stay as they are.
    std::swap(mPixels, mBackBuffer->mPixels);
    // No changed areas given means the whole surface is shown.
    if (changed.empty())
        Present(Bounds());
    else
        Present(changed);
    return DD_OK;
}

Result Surface::ShowRenderTarget(RenderDevice& device, const WinRect& destRect, const WinRect& sourceRect, int op)
{
    if (Result r = Check(op); Failed(r))
        return r;
    if (!(mCaps & DDSCAPS_PRIMARYSURFACE) || !mState || mWindow == kNoWindow)
        return DDERR_UNSUPPORTED;
    if (mLocked)
        return DDERR_SURFACEBUSY;
    if (sourceRect.Width() <= 0 || sourceRect.Height() <= 0 || destRect.Width() <= 0 || destRect.Height() <= 0)
        return DDERR_INVALIDRECT;
    // The presenter's false comes back as DDERR_UNSUPPORTED, telling the caller to read the frame
    // back instead.
    return mState->PresentRenderTarget(mWindow, *this, device, sourceRect, destRect) ? DD_OK : DDERR_UNSUPPORTED;
}

bool Surface::WaitForVerticalBlank(bool on)
{
    if (!(mCaps & DDSCAPS_PRIMARYSURFACE) || !mState || mWindow == kNoWindow)
        return false;
    return mState->SetPresentVSync(mWindow, on);
}

Result Surface::GetAttachedSurface(uint32_t caps, SurfacePtr& out)
{
    if (Result r = Check(int(DisplayOp::GetAttachedSurface)); Failed(r))
        return r;
    // The caps must ask for the back buffer; any other request finds nothing.
    if (!(caps & DDSCAPS_BACKBUFFER) || !mBackBuffer)
        return DDERR_NOTFOUND;
    out = mBackBuffer;
    return DD_OK;
}

Result Surface::SetClipper(std::shared_ptr<Clipper> clipper)
{
    mClipper = std::move(clipper);
    // Only a primary takes the clipper's window; a null clipper or one without a window leaves
    // mWindow unchanged.
    if (mClipper && mClipper->GetHWnd() != kNoWindow && (mCaps & DDSCAPS_PRIMARYSURFACE))
        mWindow = mClipper->GetHWnd();
    return DD_OK;
}

Result Clipper::SetHWnd(uint32_t, WindowHandle window)
{
    if (mState)
        if (Result r = mState->Check(DisplayOp::SetClipperWindow); Failed(r))
            return r;
    Backend* backend = mState ? mState->GetBackend() : nullptr;
    if (!backend || !backend->IsWindow(window))
        return DDERR_INVALIDPARAMS;
    mWindow = window;
    // The client area is read once here; later window changes are not seen by ClipBounds.
    mClientBounds = backend->GetClientRect(window);
    return DD_OK;
}

} // namespace Jorl::Platform
