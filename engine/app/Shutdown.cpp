// Ending the application: the orderly shutdown any thread may request, the
// immediate exit, the teardown in its fixed order, and the small services
// the crash report and the web links ask of the application.
#include "engine/app/AppBase.h"

#include "engine/app/ResourceManager.h"
#include "engine/app/RunProbe.h"
#include "engine/image/ImageLib.h"
#include "engine/pak/PakFile.h"
#include "engine/platform/system/Browser.h"
#include "engine/platform/audio/AudioDevice.h"
#include "engine/platform/video/DisplayDriver.h"
#include "engine/platform/window/MessageBox.h"
#include "engine/platform/settings/SettingsStore.h"
#include "engine/platform/system/SingleInstance.h"
#include "engine/platform/system/Time.h"
#include "engine/sound/MusicInterface.h"
#include "engine/sound/SoundManager.h"
#include "engine/util/Format.h"
#include "engine/widget/Dialog.h"
#include "engine/widget/WidgetManager.h"

#include <cstdlib>

namespace Jorl {

void JorlAppBase::Shutdown()
{
    if (mMainThreadId != 0 && !IsMainThread()) {
        // Only the main thread touches the window and the display; its
        // frame pacer picks this up at its next step, which comes now.
        mShutdownRequested = true;
        mBackend->WakeWaiting();
        return;
    }
    if (mClosing)
        return;
    if (mRunProbe)
        mRunProbe->AtShutdown(*this);
    mExitLoops = true;
    mClosing = true;
    OnShutdownStart();
    if (mDemo.mPlaying) {
        // What the playback's sound toggle took away; a toggle never used
        // remembered nothing, and the settings keep their volumes.
        if (mDemo.mSavedMusicVolume != 0.0)
            SetMusicVolume(mDemo.mSavedMusicVolume);
        if (mDemo.mSavedSfxVolume != 0.0)
            SetSfxVolume(mDemo.mSavedSfxVolume);
    }
    WakeCursorThread();
    mCursorThread.Join();
    if (mMusicInterface)
        mMusicInterface->StopAllMusic();
    RestoreDisplayMode();
    if (mMainWindow != Platform::kNoWindow)
        mBackend->ShowWindow(mMainWindow, Platform::ShowCommand::Hide);
    RestoreDesktop();
    if (mSettingsRead)
        WriteSettings();
    ImageLib::FreeJ2KCodecLibrary();
}

void JorlAppBase::RestoreDesktop()
{
    // The layer never changes the desktop's mode nor moves other programs'
    // windows, so there is nothing to put back.
    mDesktopFullScreen = false;
}

void JorlAppBase::JoinThreadsForExit()
{
    // Static destructors must not run under threads that still read files
    // or the display: stop them first.
    mClosing = true;
    WakeCursorThread();
    mCursorThread.Join();
    WaitForLoadingThread();
    StopImageBatches();
}

void JorlAppBase::Exit(int code)
{
    RestoreDesktop();
    if (IsMainThread() || mMainThreadId == 0) {
        JoinThreadsForExit();
        std::fflush(nullptr);
        std::exit(code);
    }
    // Off the main thread the others cannot be joined from here: end without
    // running static destructors under them.
    std::fflush(nullptr);
    std::_Exit(code);
}

void JorlAppBase::WaitForLoadingThread()
{
    // A loading thread may be waiting on a box that only this thread shows.
    while (mLoadingThread.Joinable() && mLoadingThreadStarted && !mLoadingDone) {
        ServePendingBoxes();
        Platform::SystemClock().SleepMilliseconds(5);
    }
    mLoadingThread.Join();
}

bool JorlAppBase::OpenUrl(const std::string& url, bool shutdownAfter)
{
    if (mUrlOpenPending && mOpenedUrl == url)
        return true;
    mUrlShutdownAfter = shutdownAfter;
    mUrlOpenPending = true;
    mOpenedUrl = url;
    mUrlOpenTime = Platform::GetTickCount();
    if (!Platform::OpenUrlInBrowser(url)) {
        OnOpenUrlFailed(url);
        return false;
    }
    return true;
}

void JorlAppBase::OnOpenUrlFailed(const std::string&) { mUrlOpenPending = false; }

void JorlAppBase::OnOpenUrlSucceeded(const std::string&)
{
    mUrlOpenPending = false;
    if (mUrlShutdownAfter)
        Shutdown();
}

std::string JorlAppBase::GetProductVersion(const std::string&)
{
    // Program files here carry no version block.
    return std::string();
}

void JorlAppBase::PrepareForCrashReport()
{
    SetMusicVolume(0.0);
    if (mMainWindow != Platform::kNoWindow)
        mBackend->ShowWindow(mMainWindow, Platform::ShowCommand::Hide);
    mCrashing = true;
    UpdateCursor();
}

std::string JorlAppBase::GetCrashInfoText()
{
    uint32_t seconds = (Platform::GetTickCount() - mLoadTime) / 1000;
    std::string text = "Product: " + mProductKey + "\r\n";
    text += "Version: " + mProductVersion + "\r\n";
    text += "Time Loaded: " + FormatString("%02d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60),
                                           int(seconds % 60));
    text += "\r\nFullscreen: ";
    text += mWindowed ? "No" : "Yes";
    text += "\r\nPrimary ThreadId: " + FormatString("%X", unsigned(mMainThreadId.load())) + "\r\n";
    return text;
}

void JorlAppBase::AddCrashReportFields(std::map<std::string, std::string>&) {}

std::string JorlAppBase::GetCrashUploadFile() { return std::string(); }

std::string JorlAppBase::GetProductName() { return mProductKey; }

std::string JorlAppBase::GetProductVersion() { return mProductVersion; }

JorlAppBase::~JorlAppBase()
{
    Shutdown();
    // A loading thread still at work reads what is deleted below.
    WaitForLoadingThread();

    // Hardware acceleration switched during the run: keep it? Not asked
    // when the session ends, where no answer would come.
    bool firstAsked = false;
    if (mThreeDChanged && !mSessionEnding) {
        bool stored3D = false;
        if (RegistryReadBoolean("Is3D", stored3D) || Is3DTestClean()) {
            RegistryWriteBoolean("Is3D", DisplayIs3D());
        } else if (DisplayIs3D()) {
            firstAsked = true;
            int answer = AskWithoutOwner(
                GetString("HARDWARE_ACCEL_SWITCHED_ON",
                          L"Hardware Acceleration was switched on during this session.\r\nIf this resulted in "
                          L"slower performance, it should be switched off.\r\nWould you like to keep Hardware "
                          L"Acceleration switched on?"),
                HardwareQuestionCaption(), Platform::MB_YESNO | Platform::MB_ICONQUESTION);
            SetDisplay3D(answer == Platform::IDYES);
            if (answer == Platform::IDYES)
                RegistryWriteBoolean("Is3D", true);
        }
    }
    if (!firstAsked && DisplayRenderTargetFailed() && !mScreenSaverMode && !mSessionEnding) {
        int answer = AskWithoutOwner(GetString("HARDWARE_ACCEL_NOT_WORKING",
                                 L"Hardware Acceleration may not have been working correctly during this "
                                 L"session.\r\nIf you noticed graphics problems, you may want to turn off "
                                 L"Hardware Acceleration.\r\nWould you like to keep Hardware Acceleration "
                                 L"switched on?"),
                        HardwareQuestionCaption(), Platform::MB_YESNO | Platform::MB_ICONQUESTION);
        if (answer == Platform::IDNO)
            RegistryWriteBoolean("Is3D", false);
    }

    for (auto& [id, dialog] : mDialogMap) {
        mWidgetManager->RemoveWidget(dialog);
        delete dialog;
    }
    mDialogMap.clear();
    mDialogList.clear();

    // Widgets whose deletion was still waiting on a loop.
    for (auto& [depth, widget] : mDeferredDeletions)
        delete widget;
    mDeferredDeletions.clear();

    if (mInvisibleWindow != Platform::kNoWindow) {
        mBackend->SetWindowUserData(mInvisibleWindow, nullptr);
        mBackend->DestroyWindow(mInvisibleWindow);
        mInvisibleWindow = Platform::kNoWindow;
    }

    delete mWidgetManager;
    mWidgetManager = nullptr;
    delete mResourceManager;
    mResourceManager = nullptr;

    DeleteOverlays();
    // The widgets gave up the batches they still waited for.
    ReapImageBatches(true);
    DeleteSharedImages();

    DeleteDisplay();
    delete mMusicInterface;
    mMusicInterface = nullptr;
    delete mSoundManager;
    mSoundManager = nullptr;

    if (mMainWindow != Platform::kNoWindow) {
        mBackend->SetWindowUserData(mMainWindow, nullptr);
        mBackend->DestroyWindow(mMainWindow);
        mMainWindow = Platform::kNoWindow;
    }

    if (gApp == this)
        gApp = nullptr;
    if (GetImageRegistry() == this)
        SetImageRegistry(nullptr);
    if (GetWidgetHost() == this)
        SetWidgetHost(nullptr);
    if (GetCrashApp() == this)
        SetCrashApp(nullptr);
    if (GetSoundHost() == this)
        SetSoundHost(nullptr);
    if (GetDemoChannel() == this)
        SetDemoChannel(nullptr);
    WriteDemoFile();
    if (mInstanceMutex) {
        mBackend->RemoveMessageSource(mInstanceMutex.get());
        mInstanceMutex.reset();
    }
}

} // namespace Jorl
