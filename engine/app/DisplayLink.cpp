// Where the application base meets the display device: every call the base
// makes of the display goes through here.
#include "engine/app/AppBase.h"

#include "engine/display/D3DInterface.h"
#include "engine/display/D3DTester.h"
#include "engine/display/DDImage.h"
#include "engine/display/DDInterface.h"
#include "engine/platform/video/DisplayDriver.h"
#include "engine/platform/video/DisplaySurfaces.h"
#include "engine/platform/settings/SettingsStore.h"

namespace Jorl {

void JorlAppBase::CreateDisplay() { mDisplay = new DDInterface(this); }

void JorlAppBase::DeleteDisplay()
{
    delete mDisplay;
    mDisplay = nullptr;
}

int JorlAppBase::StartDisplay()
{
    // With no display there is nothing to start, which counts as success.
    if (!mDisplay)
        return kDisplayResultOk;
    return mDisplay->Init(mMainWindow, mWindowIsWindowed);
}

bool JorlAppBase::PresentFrame(const Rect* clip, std::span<const Rect> parts)
{
    // With no display, presenting counts as done.
    return !mDisplay || mDisplay->Redraw(clip, parts);
}

std::string JorlAppBase::DisplayFailureText(int result)
{
    // The result's name, followed by the display's own error text when there is a display.
    return DDInterface::ResultName(result) + " " + (mDisplay ? mDisplay->mErrorText : std::string());
}

// These getters fall back to the application's own canvas size and refresh rate while no display
// exists.
int JorlAppBase::DisplayWidth() { return mDisplay ? mDisplay->mDisplayWidth : mWidth; }

int JorlAppBase::DisplayHeight() { return mDisplay ? mDisplay->mDisplayHeight : mHeight; }

int JorlAppBase::DisplayDrawWidth() { return mDisplay ? mDisplay->mDrawWidth : mWidth; }

int JorlAppBase::DisplayDrawHeight() { return mDisplay ? mDisplay->mDrawHeight : mHeight; }

Rect JorlAppBase::DisplaySourceRect() { return mDisplay ? mDisplay->mPresentationRect : Rect(0, 0, mWidth, mHeight); }

int JorlAppBase::DisplayRefreshRate() { return mDisplay ? int(mDisplay->mRefreshRate) : mRefreshRate; }

int JorlAppBase::DisplayMsPerRefresh() { return mMsPerRefresh.load(); }

bool JorlAppBase::DisplayIs3D() { return mDisplay && mDisplay->m3DOn; }

bool JorlAppBase::DisplayCanStart3D()
{
    // With no display, 3D is not ruled out, so this returns true.
    return !mDisplay || mDisplay->m3DDevice->CanStart(mDisplay, mMainWindow);
}

void JorlAppBase::SetDisplay3D(bool on)
{
    if (mDisplay)
        mDisplay->m3DOn = on;
}

bool JorlAppBase::DisplayTestedFresh() { return mDisplay && mDisplay->mNew3DTestResults; }

bool JorlAppBase::SetDisplayCursorImage(Image* image)
{
    const bool changed = mDisplay && mDisplay->SetCursorImage(image);
    // The exchange wakes the cursor thread only on the change from no picture to a picture. Later
    // images do not wake it again, and a null image clears the flag so the next picture wakes it.
    if (mDisplay && image && !mCursorPictureSet.exchange(true))
        WakeCursorThread();
    else if (!image)
        mCursorPictureSet = false;
    return changed;
}

void JorlAppBase::MoveDisplayCursor(int x, int y)
{
    if (DDInterface* display = mDisplay)
        display->MoveCursor(x, y);
}

void JorlAppBase::StoreDisplayCursorPosition(int x, int y)
{
    if (DDInterface* display = mDisplay)
        display->StoreCursorPosition(x, y);
}

Point JorlAppBase::DisplayLastCursorPosition()
{
    DDInterface* display = mDisplay;
    return display ? display->GetPreviousCursorPosition() : Point();
}

bool JorlAppBase::DisplaySetPresentVSync(bool on) { return mDisplay && mDisplay->SetPresentVSync(on); }

bool JorlAppBase::DisplayHasCursorPicture() { return mDisplay && mDisplay->mCursorImage; }

Image* JorlAppBase::DisplayScreenImage() { return mDisplay ? mDisplay->GetScreenImage() : nullptr; }

// Exclusive means a DirectDraw object is present and the window is not windowed. Both popup calls
// and the display mode restore depend on it.
bool JorlAppBase::DisplayInExclusiveMode() { return mDisplay && mDisplay->mDirectDraw && !mWindowIsWindowed; }

void JorlAppBase::ShowSystemSurface()
{
    if (mDisplay && mDisplay->mDirectDraw)
        mDisplay->mDirectDraw->FlipToGDISurface();
}

void JorlAppBase::RestoreDisplayMode()
{
    if (mDisplay && mDisplay->mDirectDraw && !mWindowIsWindowed)
        mDisplay->mDirectDraw->RestoreDisplayMode();
}

// A lock is always returned: the display's own, or the application's fallback lock when there is
// no display.
CriticalSection& JorlAppBase::DisplayLock() { return mDisplay ? mDisplay->mDisplayLock : mNoDisplayLock; }

bool JorlAppBase::DisplayRenderTargetFailed() { return D3DInterface::GetRenderTargetFailed(); }

void JorlAppBase::ClearDisplayRenderTargetFailure() { D3DInterface::SetRenderTargetFailed(false); }

void JorlAppBase::ApplyDrawInVideoMemory(bool on)
{
    if (mDisplay)
        mDisplay->SetDrawInVideoMemory(on);
}

DDImage* JorlAppBase::NewScreenImage() { return new DDImage(mDisplay); }

void JorlAppBase::ReleaseDisplayTextures(MemoryImage* image)
{
    if (mDisplay)
        mDisplay->ReleaseImageTextures(image);
}

bool JorlAppBase::ReadDisplayTextures(MemoryImage* image)
{
    // Reading back textures needs both a display and its 3D device.
    return mDisplay && mDisplay->m3DDevice && mDisplay->m3DDevice->ReadTextureIntoBits(image);
}

NativeDisplay* JorlAppBase::GetNativeDisplay() { return mDisplay; }

Platform::DisplayDriver* JorlAppBase::GetDisplayDriver() { return mDisplayDriver.get(); }

DDInterface* JorlAppBase::GetDisplay() { return mDisplay; }

int JorlAppBase::GetWidth() { return mWidth; }

int JorlAppBase::GetHeight() { return mHeight; }

Ratio JorlAppBase::GetAspectRatio() { return mAspectRatio; }

int JorlAppBase::GetFullScreenBitDepth() { return mFullScreenBitDepth; }

bool JorlAppBase::IsPageFlipping() { return mPageFlipping; }

bool JorlAppBase::IsPopupOpen() { return mPopupOpen; }

void JorlAppBase::SetVSyncBroken() { mVsyncBroken = true; }

bool JorlAppBase::IsTest3DOn() { return mTest3D; }

bool JorlAppBase::IsAutoEnable3DOn() { return mAutoEnable3D; }

int JorlAppBase::GetMinVidMemory3D() { return mMinVidMemory3D; }

int JorlAppBase::GetRecVidMemory3D() { return mRecVidMemory3D; }

Platform::SettingsStore* JorlAppBase::GetSettingsStore()
{
    // Created on first use: an empty default settings path gives a store kept only in memory, and
    // otherwise a store backed by that file.
    if (!mSettingsStore) {
        const std::string file = Platform::DefaultSettingsFile();
        if (file.empty())
            mSettingsStore = std::make_unique<Platform::MemorySettingsStore>();
        else
            mSettingsStore = std::make_unique<Platform::FileSettingsStore>(file);
    }
    return mSettingsStore.get();
}

std::string JorlAppBase::GetRegistryKey() { return mRegistryKey; }

bool JorlAppBase::IsPlayingDemo() { return mDemo.mPlaying; }

bool JorlAppBase::WriteSettingString(const std::string& name, const std::string& value)
{
    return RegistryWriteString(name, value);
}

// Both calls forward to the demo's sync, so the values pass through the record or playback stream.
void JorlAppBase::DemoSyncString(std::string& text) { SyncDemoString(text); }

void JorlAppBase::DemoSyncBool(bool& value) { SyncDemoBool(value); }

// A test record exists (the test ran on this display) without a failure,
// and without a warning either.
bool JorlAppBase::Is3DTestPassed() { return mDisplay && mDisplay->m3DTester && mDisplay->m3DTester->Passed(); }

bool JorlAppBase::Is3DTestClean()
{
    return mDisplay && mDisplay->m3DTester && mDisplay->m3DTester->PassedCleanly();
}

} // namespace Jorl
