// The main window, the display start and what each start-up result leads
// to, switching between windowed and full screen and between 3-D and
// software drawing, and the mouse cursor.
#include "engine/app/AppBase.h"

#include "engine/display/DDInterface.h"
#include "engine/platform/window/Cursors.h"
#include "engine/platform/window/MessageBox.h"
#include "engine/platform/system/Time.h"
#include "engine/sound/SoundManager.h"
#include "engine/util/StringUtil.h"
#include "engine/widget/WidgetManager.h"

#include <algorithm>

namespace Jorl {

namespace {

// Keeps a window of `size` at least 4 pixels inside [low, high).
int KeepInside(int position, int size, int low, int high)
{
    if (position + size > high - 4)
        position = high - 4 - size;
    if (position < low + 4)
        position = low + 4;
    return position;
}

} // namespace

void JorlAppBase::MakeWindow()
{
    if (mMainWindow != Platform::kNoWindow) {
        mBackend->SetWindowUserData(mMainWindow, nullptr);
        Platform::WindowHandle old = mMainWindow;
        mMainWindow = Platform::kNoWindow;
        mBackend->DestroyWindow(old);
        mWidgetManager->mScreenImage = nullptr;
    }

    Platform::WindowParams params;
    params.title = mTitle;
    params.proc = &JorlAppBase::WndProc;
    params.clientWidth = mWidth;
    params.clientHeight = mHeight;
    if (mDemo.mPlaying || (mWindowed && !mDesktopFullScreen)) {
        Platform::WinRect work = mBackend->GetWorkArea();
        params.kind = Platform::WindowKind::Framed;
        params.x = 64;
        params.y = 64;
        if (mPreferredX != -1) {
            params.x = mPreferredX;
            params.y = mPreferredY;
        }
        mMainWindow = mBackend->CreateWindow(params);
        if (mMainWindow != Platform::kNoWindow) {
            Platform::WinRect outer = mBackend->GetWindowRect(mMainWindow);
            int x, y;
            if (mPreferredX != -1) {
                x = KeepInside(mPreferredX, outer.Width(), work.left, work.right);
                y = KeepInside(mPreferredY, outer.Height(), work.top, work.bottom);
            } else {
                x = work.left + (work.Width() - outer.Width()) / 2;
                y = work.top + int((work.Height() - outer.Height()) * 0.382);
            }
            if (x != outer.left || y != outer.top)
                mBackend->MoveWindow(mMainWindow, x, y);
        }
        mWindowIsWindowed = true;
    } else {
        params.kind = Platform::WindowKind::FullScreen;
        params.visible = true;
        mMainWindow = mBackend->CreateWindow(params);
        mWindowIsWindowed = false;
    }
    mBackend->SetWindowUserData(mMainWindow, this);

    if (!mDisplay) {
        CreateDisplay();
        bool stored3D = false;
        if (RegistryReadBoolean("Is3D", stored3D))
            SetDisplay3D(stored3D);
    }

    // A 3-D start the platform refuses outright would fail at its end and be
    // made again in software: the display starts in software at once.
    if (DisplayIs3D() && !DisplayCanStart3D())
        SetDisplay3D(false);
    int result = ReinitDisplay();
    // A fresh verdict of the 3-D test outweighs the stored choice.
    if (DisplayTestedFresh())
        RegistryEraseValue(L"Is3D");
    if (result == kDisplayResultInvalidColorDepth && mWindowed) {
        if (mFullScreenFailed) {
            FailDisplay(result);
            return;
        }
        mForcedFullScreen = true;
        SetWindowedMode(false);
        return;
    }
    if (!mWindowed && (result == kDisplayResultExclusiveFail || result == kDisplayResultDisplayChangeFail)) {
        // Full screen was forced (the window failed with its colour depth,
        // or does not fit the desktop) and fails as well: neither mode can
        // start, so say why and stop rather than switching back and forth.
        if (mForcedFullScreen) {
            FailDisplay(kDisplayResultInvalidColorDepth);
            return;
        }
        mFullScreenFailed = true;
        SetWindowedMode(true);
        return; // the window made by that switch is set up completely
    }
    if (result != kDisplayResultOk) {
        if (result != kDisplayResult3DFail && !DisplayIs3D()) {
            FailDisplay(result);
            return;
        }
        // Software drawing instead (a failure there ends the program); the
        // window still needs its focus state and timer below.
        Set3DAcceleration(false, true);
    }

    bool wasActive = mActive;
    mActive = mBackend->GetActiveWindow() == mMainWindow;
    mMinimisedForDrawing = false;
    bool focusChanged = mActive != wasActive;
    if (mMinimised) {
        if (mMuteWhenMinimised)
            Unmute(true);
        mMinimised = false;
        focusChanged = true;
    }
    if (focusChanged)
        UpdateFocus();

    RefreshAllImages();
    mWidgetManager->mScreenImage = DisplayScreenImage();
    mWidgetManager->MarkAllDirty();
    mBackend->SetTimer(mMainWindow, kFrameTimerId, uint32_t(mFrameTime));
}

void JorlAppBase::FailDisplay(int result)
{
    if (result == kDisplayResultInvalidColorDepth) {
        ShowFatalErrorBox(GetString("PLEASE_SET_COLOR_DEPTH", L"Please set your desktop color depth to 16 bit."));
    } else {
        ShowFatalErrorBox(GetString("FAILED_INIT_DIRECTDRAW", L"Failed to initialize DirectDraw: ") +
                          StringToWString(DisplayFailureText(result)));
    }
    Exit(1);
}

int JorlAppBase::ReinitDisplay()
{
    OnBeforeDisplayReinit();
    DropAllImageDisplayData();
    int result = StartDisplay();
    UpdateRefreshRate();
    if (result == kDisplayResultOk) {
        // The canvas is the display's draw buffer; the display shows it in
        // its presentation rectangle. (Centring by the display's own size
        // would put the canvas off the buffer, and the mouse off the
        // picture, once a full-screen display is widened to the desktop's
        // aspect; without that the two sizes are the same.)
        int w = DisplayDrawWidth();
        int h = DisplayDrawHeight();
        mViewRect = Rect((mWidth - w) / 2, (mHeight - h) / 2, w, h);
        mWidgetManager->SetViewRects(mViewRect, DisplaySourceRect());
        OnAfterDisplayReinit();
    }
    return result;
}

void JorlAppBase::SwitchScreenMode(bool windowed, bool use3D, bool force)
{
    if (mForcedFullScreen)
        windowed = false;
    if (windowed == mWindowed && !force) {
        Set3DAcceleration(use3D, true);
        return;
    }
    Set3DAcceleration(use3D, false);
    mWindowed = windowed;
    mDesktopFullScreen = !windowed;
    if (mDesktopFullScreen)
        ApplyDesktopFullScreen();
    MakeWindow();
    if (mUrlOpenPending) {
        mBackend->ShowWindow(mMainWindow, Platform::ShowCommand::ShowNoActivate);
    } else {
        mBackend->ShowWindow(mMainWindow, Platform::ShowCommand::Show);
        mBackend->SetForegroundWindow(mMainWindow);
    }
    if (mSoundManager)
        mSoundManager->SetCooperativeWindow(mMainWindow, mWindowed);
    mLastDisplayReinitTime = Platform::GetTickCount();
}

void JorlAppBase::SetWindowedMode(bool windowed) { SwitchScreenMode(windowed, Is3DAccelerated(), false); }

void JorlAppBase::ReapplyScreenMode() { SwitchScreenMode(mWindowed, Is3DAccelerated(), true); }

void JorlAppBase::SetDrawInVideoMemory(bool on)
{
    if (on == mDrawInVideoMemory)
        return;
    mDrawInVideoMemory = on;
    ApplyDrawInVideoMemory(on);
    mWidgetManager->mScreenImage = DisplayScreenImage();
    mWidgetManager->MarkAllDirty();
}

void JorlAppBase::Set3DAcceleration(bool on, bool restart)
{
    if (on == DisplayIs3D())
        return;
    mThreeDChanged = true;
    // Where the platform refuses 3-D outright, the 3-D start would fail and
    // the display be started in software again: a display running in
    // software goes on as it is.
    if (on && restart && mDisplay && mDisplay->mInitialised && !DisplayCanStart3D())
        return;
    SetDisplay3D(on);
    if (!restart)
        return;
    int result = ReinitDisplay();
    if (on && result != kDisplayResultOk) {
        Set3DAcceleration(false, restart);
        return;
    }
    if (result != kDisplayResultOk) {
        FailDisplay(result);
        return;
    }
    RefreshAllImages();
    mWidgetManager->mScreenImage = DisplayScreenImage();
    mWidgetManager->MarkAllDirty();
}

bool JorlAppBase::Is3DAccelerated() { return DisplayIs3D(); }

void JorlAppBase::UpdateRefreshRate()
{
    mRefreshRate = DisplayRefreshRate();
    mMsPerRefresh = mDisplay ? int(mDisplay->mMillisecondsPerRefresh) : 1000 / std::max(mRefreshRate, 1);
    if (mDemo.mRecording)
        RecordRefreshRate();
}

void JorlAppBase::SetCursor(int type)
{
    if (mMainThreadId != 0 && !IsMainThread()) {
        // The cursor belongs to the main thread's window.
        mPendingCursorType = type;
        return;
    }
    mCursorType = type;
    UpdateCursor();
}

void JorlAppBase::DrawCursor(Graphics*) {}

void JorlAppBase::EnableCustomCursors(bool on)
{
    mCustomCursors = on;
    UpdateCursor();
}

void JorlAppBase::UpdateCursor()
{
    // Nothing before the main window (and its display) exists.
    if (mMainWindow == Platform::kNoWindow)
        return;
    Image* picture = mCursorType >= 0 && mCursorType < kCursorImageCount ? mCursorImages[mCursorType] : nullptr;
    if (mCrashing || !mMouseInWindow) {
        mBackend->SetCursor(Platform::CursorShape::Arrow);
        mBackend->ShowCursor(true);
        if (SetDisplayCursorImage(nullptr))
            mForceRedraw = true;
        mSystemCursorShown = true;
    } else if (picture && (mDemo.mPlaying || mCustomCursors || mCursorType == 12)) {
        if (SetDisplayCursorImage(picture))
            mForceRedraw = true;
        if (mDemo.mPlaying) {
            Platform::WinPoint p = mBackend->GetCursorPos();
            bool overCanvas = mViewRect.Contains(p.x, p.y);
            mBackend->SetCursor(overCanvas ? Platform::CursorShape::No : Platform::CursorShape::Arrow);
            mBackend->ShowCursor(true);
        } else {
            mBackend->ShowCursor(false);
        }
        mSystemCursorShown = mDemo.mPlaying;
    } else {
        int type = mOverrideCursor >= 0 ? mOverrideCursor : mCursorType;
        Platform::CursorShape shape = Platform::CursorShapeForType(type);
        if (shape == Platform::CursorShape::None) {
            mBackend->ShowCursor(false);
        } else {
            mBackend->SetCursor(shape);
            mBackend->ShowCursor(true);
        }
        if (SetDisplayCursorImage(nullptr))
            mForceRedraw = true;
        mSystemCursorShown = shape != Platform::CursorShape::None;
    }
}

} // namespace Jorl
