// Presenting frames and the display's software cursor.
//
// The primary covers the window's client area (windowed) or the display
// mode (full screen), so the client origin that a desktop-wide primary
// would need added is always (0, 0) here, and the cursor's screen and
// window coordinates are the same.
#include "engine/display/DDInterface.h"

#include "engine/display/D3DInterface.h"
#include "engine/display/DDImage.h"
#include "engine/display/DisplayHost.h"

#include <algorithm>

namespace Jorl {

using namespace Platform;

namespace {

WinRect ToWinRect(const Rect& r)
{
    return {r.mX, r.mY, r.mX + r.mWidth, r.mY + r.mHeight};
}

// The rectangles without those another one holds (the same part of two
// frames running is copied once).
std::vector<WinRect> WithoutHeld(std::vector<WinRect> rects)
{
    auto holds = [](const WinRect& a, const WinRect& b) {
        return a.left <= b.left && a.top <= b.top && a.right >= b.right && a.bottom >= b.bottom;
    };
    std::vector<WinRect> kept;
    for (size_t i = 0; i < rects.size(); ++i) {
        bool held = rects[i].Width() <= 0 || rects[i].Height() <= 0;
        for (size_t j = 0; j < rects.size() && !held; ++j)
            held = j != i && holds(rects[j], rects[i]) && (!(rects[j] == rects[i]) || j < i);
        if (!held)
            kept.push_back(rects[i]);
    }
    return kept;
}

WinRect Intersect(const WinRect& a, const WinRect& b)
{
    WinRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top)
        return {};
    return r;
}

} // namespace

bool DDInterface::Redraw(const Rect* rect, std::span<const Rect> parts)
{
    SectionLock lock(mDisplayLock);
    if (!mInitialised)
        return false;
    // The 3-D device keeps its frame itself, and a cursor picture may have
    // to move over the frame: those frames go as drawn.
    const bool unchanged = rect && (rect->mWidth <= 0 || rect->mHeight <= 0);
    if (unchanged && mWindowHoldsFrame && !m3DOn && !mCursorImage)
        mWindowHoldsFrame = ShowFrameAgain();
    else
        mWindowHoldsFrame = PresentFrame(unchanged ? nullptr : rect, parts);
    return mWindowHoldsFrame;
}

bool DDInterface::ShowFrameAgain()
{
    const bool flip = !mWindowed && !mApplication->IsPopupOpen() && mApplication->IsPageFlipping();
    // Windowed without a copy, the window shows the draw surface's frame;
    // otherwise the primary holds what the window shows.
    const Surface& frame = mPrimaryBehind ? *mDrawSurface : *mPrimarySurface;
    mPresenting = true;
    const Platform::Result result = mPrimarySurface->ShowAgain(frame, int(flip ? DisplayOp::Flip : DisplayOp::Blt));
    mPresenting = false;
    return !CheckResult(result, mWindowed ? "Redraw Windowed"
                                          : (flip ? "Redraw FullScreen Flip" : "Redraw FullScreen Blt"));
}

bool DDInterface::PresentFrame(const Rect* rect, std::span<const Rect> parts)
{
    BltFx fx;
    mPresenting = true;
    if (m3DOn) {
        if (!D3DInterface::GetLastErrorText().empty()) {
            mPresenting = false;
            m3DOn = false;
            return false;
        }
        // A device that lost its render target draws nothing more: report
        // the present as failed so the application restarts the display,
        // rather than showing the last frame for ever.
        if (D3DInterface::GetRenderTargetFailed()) {
            mPresenting = false;
            return false;
        }
        m3DDevice->EndScene();
    }
    WinRect source, dest;
    if (!rect || mAspectCorrected) {
        source = {0, 0, mDrawWidth, mDrawHeight};
        dest = ToWinRect(mPresentationRect);
    } else {
        source = dest = ToWinRect(*rect);
    }
    if (mAspectCorrected)
        fx.fx |= DDBLTFX_ARITHSTRETCHY;
    // A frame drawn in parts goes to the window only there, unscaled.
    const WinRect whole{0, 0, mDrawWidth, mDrawHeight};
    const bool inParts = rect && !mAspectCorrected && !mDrawInVideoMemory && !m3DOn;
    std::vector<WinRect> changed;
    if (inParts) {
        for (const Rect& part : parts)
            if (const WinRect r = Intersect(ToWinRect(part), whole); r.Width() > 0)
                changed.push_back(r);
        if (parts.empty())
            changed.push_back(Intersect(dest, whole));
    }
    if (m3DOn)
        mBackStaleWhole = true;

    Platform::Result result;
    if (m3DOn) {
        // The device's frame goes to the window as it stands; it is read
        // back only for a software cursor, which is drawn into a copy.
        const bool blt = mWindowed || mApplication->IsPopupOpen() || !mApplication->IsPageFlipping();
        if (!mCursorImage && m3DDevice->GetDevice()) {
            const WinRect whole{0, 0, mDrawWidth, mDrawHeight};
            result = mPrimarySurface->ShowRenderTarget(*m3DDevice->GetDevice(), ToWinRect(mPresentationRect), whole,
                                                       int(blt ? DisplayOp::Blt : DisplayOp::Flip));
            if (result != DDERR_UNSUPPORTED) {
                mPresenting = false;
                return !CheckResult(result, mWindowed ? "Redraw Windowed"
                                                      : (blt ? "Redraw FullScreen Blt" : "Redraw FullScreen Flip"));
            }
        }
        ReadBackFrame();
    }
    if (mWindowed) {
        RememberCursorPosition(GetCursorX(), GetCursorY());
        if (!mDrawInVideoMemory && !mCursorImage && !m3DOn && source == dest &&
            mPrimarySurface->Bounds() == whole && mDrawSurface->Bounds() == whole &&
            mPrimarySurface->GetPixelFormat() == mDrawSurface->GetPixelFormat()) {
            // Nothing goes over the frame on the primary: the window shows
            // the draw surface itself, without a copy of the frame.
            mCursorDrawn = false;
            result = mPrimarySurface->PresentFrom(*mDrawSurface, inParts ? std::span<const WinRect>(changed)
                                                                         : std::span<const WinRect>(&dest, 1));
            mPrimaryBehind = mPrimaryBehind || !Failed(result);
            mPresenting = false;
            return !CheckResult(result, "Redraw Windowed");
        }
        if (mPrimaryBehind) {
            // The primary catches up with the frame before the cursor is
            // drawn there or a part of a frame is copied in.
            mPrimaryBehind = Failed(mPrimarySurface->Blt(&whole, mDrawSurface.get(), &whole, DDBLT_WAIT, nullptr));
        }
        if (!mDrawInVideoMemory) {
            // The cursor's old place on the primary goes with the parts, and its new one.
            const WinRect oldCursor = mCursorDrawn ? mCursorDrawnRect : WinRect{};
            DrawCursor(mDrawSurface.get(), false);
            if (inParts) {
                changed.push_back(oldCursor);
                if (mCursorDrawn)
                    changed.push_back(mCursorDrawnRect);
                result = mPrimarySurface->CopyAreas(*mDrawSurface, WithoutHeld(std::move(changed)));
            } else {
                result = mPrimarySurface->Blt(&dest, mDrawSurface.get(), &source, DDBLT_WAIT, &fx);
            }
            if (mCursorDrawn) {
                // The cursor stays on the screen; the draw surface is clean
                // for the next frame.
                RestoreCursorArea(mDrawSurface.get(), false);
                mCursorDrawn = true;
            }
        } else {
            DrawCursor(mSecondSurface.get(), true);
            result = mPrimarySurface->Blt(&dest, mSecondSurface.get(), &source, DDBLT_WAIT, &fx);
        }
        mPresenting = false;
        return !CheckResult(result, "Redraw Windowed");
    }
    if (mApplication->IsPopupOpen() || !mApplication->IsPageFlipping()) {
        mBackStaleWhole = true;
        result = mPrimarySurface->Blt(&dest, mDrawSurface.get(), &source, DDBLT_WAIT, &fx);
        mPresenting = false;
        return !CheckResult(result, "Redraw FullScreen Blt");
    }
    // The back buffer holds the frame before last with the cursor where it
    // was: a frame drawn in parts is copied in where that differs from it.
    if (inParts && !mBackStaleWhole) {
        std::vector<WinRect> copy = mBackStale;
        copy.insert(copy.end(), changed.begin(), changed.end());
        mSecondSurface->CopyAreas(*mDrawSurface, WithoutHeld(std::move(copy)));
    } else if (inParts) {
        mSecondSurface->Blt(&whole, mDrawSurface.get(), &whole, DDBLT_WAIT, &fx);
    } else if (!mDrawInVideoMemory) {
        mSecondSurface->Blt(&dest, mDrawSurface.get(), &source, DDBLT_WAIT, &fx);
    }
    RememberCursorPosition(GetCursorX(), GetCursorY());
    const WinRect oldCursor = mCursorDrawn ? mCursorDrawnRect : WinRect{};
    DrawCursor(mSecondSurface.get(), true);
    std::vector<WinRect> shown;
    if (inParts) {
        shown = changed;
        shown.push_back(oldCursor);
        if (mCursorDrawn)
            shown.push_back(mCursorDrawnRect);
        shown = WithoutHeld(std::move(shown));
    }
    // Nothing changed and the cursor stayed away: the whole frame is shown again.
    result = mPrimarySurface->Flip(nullptr, DDFLIP_WAIT, shown);
    // The new back buffer is the old front: it lacks this frame's parts and
    // holds the cursor where the front had it.
    mBackStaleWhole = !inParts || Failed(result);
    if (inParts) {
        mBackStale = changed;
        if (oldCursor.Width() > 0 && oldCursor.Height() > 0)
            mBackStale.push_back(oldCursor);
    }
    mPresenting = false;
    return !CheckResult(result, "Redraw FullScreen Flip");
}

bool DDInterface::SetPresentVSync(bool on)
{
    SectionLock lock(mDisplayLock);
    return mInitialised && mPrimarySurface && mPrimarySurface->WaitForVerticalBlank(on);
}

void DDInterface::RememberCursorPosition(int x, int y)
{
    mPreviousCursorX = x;
    mPreviousCursorY = y;
}

int DDInterface::GetCursorX() const
{
    return int32_t(uint32_t(mCursorPosition.load() >> 32));
}

int DDInterface::GetCursorY() const
{
    return int32_t(uint32_t(mCursorPosition.load()));
}

bool DDInterface::SetCursorImage(Image* image)
{
    SectionLock lock(mDisplayLock);
    const bool changed = image != mCursorImage;
    mCursorImage = image;
    if (changed)
        mWindowHoldsFrame = false;
    return changed;
}

void DDInterface::StoreCursorPosition(int x, int y)
{
    mCursorPosition.store((uint64_t(uint32_t(x)) << 32) | uint32_t(y));
}

Point DDInterface::GetPreviousCursorPosition()
{
    SectionLock lock(mDisplayLock);
    return Point(mPreviousCursorX, mPreviousCursorY);
}

void DDInterface::MoveCursor(int x, int y)
{
    StoreCursorPosition(x, y);
    if (mPresenting)
        return; // the present under way draws the cursor at the new place
    SectionLock lock(mDisplayLock);
    if (mPrimaryBehind) {
        // The primary does not hold the frame shown: the next present,
        // which copies it in, draws the cursor.
        RememberCursorPosition(x, y);
        return;
    }
    if (mCursorDrawn) {
        MoveCursorArea(mPrimarySurface.get(), true, x, y);
    } else {
        RememberCursorPosition(x, y);
        DrawCursor(mPrimarySurface.get(), true);
    }
}

void DDInterface::DrawCursor(Surface* surface, bool)
{
    SectionLock lock(mDisplayLock);
    auto* image = dynamic_cast<DDImage*>(mCursorImage);
    Surface* picture = (image && mPrimarySurface && surface) ? image->GetSurface() : nullptr;
    if (!picture || !mOldCursorAreaSurface) {
        mCursorDrawn = false;
        return;
    }
    const WinRect wanted{mPreviousCursorX, mPreviousCursorY,
                         mPreviousCursorX + std::min(picture->GetWidth(), mCursorAreaWidth),
                         mPreviousCursorY + std::min(picture->GetHeight(), mCursorAreaHeight)};
    const WinRect area = Intersect(wanted, surface->Bounds());
    const WinRect saved{0, 0, area.Width(), area.Height()};
    if (area.Width() <= 0 || Failed(mOldCursorAreaSurface->Blt(&saved, surface, &area, DDBLT_WAIT, nullptr))) {
        mCursorDrawn = false;
        return;
    }
    const WinRect from{area.left - wanted.left, area.top - wanted.top, area.right - wanted.left,
                       area.bottom - wanted.top};
    surface->Blt(&area, picture, &from, DDBLT_WAIT | (image->mHasTransparency ? DDBLT_KEYSRC : 0), nullptr);
    mCursorDrawnRect = area;
    mCursorDrawn = true;
}

void DDInterface::RestoreCursorArea(Surface* surface, bool)
{
    SectionLock lock(mDisplayLock);
    if (!mCursorImage || !mCursorDrawn || !mPrimarySurface || !surface || !mOldCursorAreaSurface)
        return;
    const WinRect saved{0, 0, mCursorDrawnRect.Width(), mCursorDrawnRect.Height()};
    surface->Blt(&mCursorDrawnRect, mOldCursorAreaSurface.get(), &saved, DDBLT_WAIT, nullptr);
    mCursorDrawn = false;
}

void DDInterface::MoveCursorArea(Surface* surface, bool screenCoordinates, int x, int y)
{
    SectionLock lock(mDisplayLock);
    if (!mCursorImage || !mPrimarySurface) {
        mCursorDrawn = false;
        return;
    }
    RestoreCursorArea(surface, screenCoordinates);
    RememberCursorPosition(x, y);
    DrawCursor(surface, screenCoordinates);
}

} // namespace Jorl
