#include "engine/app/AppBase.h"

#include "engine/app/ResourceManager.h"
#include "engine/app/RunProbe.h"
#include "engine/image/ImageLib.h"
#include "engine/pak/PakInterface.h"
#include "engine/platform/audio/AudioDevice.h"
#include "engine/platform/video/DisplayDriver.h"
#include "engine/platform/files/AppFolders.h"
#include "engine/platform/files/FileSystem.h"
#include "engine/platform/window/MessageBox.h"
#include "engine/platform/settings/SettingsStore.h"
#include "engine/platform/system/SingleInstance.h"
#include "engine/platform/system/Time.h"
#include "engine/sound/BassMusicInterface.h"
#include "engine/sound/DSoundManager.h"
#include "engine/sound/FModMusicInterface.h"
#include "engine/sound/MusicInterface.h"
#include "engine/util/DebugOutput.h"
#include "engine/util/Folders.h"
#include "engine/util/MersenneTwister.h"
#include "engine/util/Path.h"
#include "engine/util/StringUtil.h"
#include "engine/widget/Dialog.h"
#include "engine/widget/WidgetManager.h"

#include <cstdlib>
#include <cstring>

namespace Jorl {

namespace {

// The folder the single-instance lock is held on: the one the player files
// go to, which is the application-data folder, or without one the working
// folder.
std::string InstanceLockFolder()
{
    const std::string appData = GetAppDataFolder();
    return RemoveTrailingSlash(appData.empty() ? GetCurrentFolder() : appData);
}

} // namespace

JorlAppBase* gApp = nullptr;

bool gIdle = false;
bool gDisplayLost = false;
uint32_t gLastIdleCheck = 0;
uint32_t gLastDisplayRecovery = 0;
uint32_t gFastForwardDrawTime = 0;

JorlAppBase::JorlAppBase(std::unique_ptr<Platform::Backend> backend) : mBackend(std::move(backend))
{
    mDisplayDriver = std::make_unique<Platform::DisplayDriver>(*mBackend, Platform::DisplayOptionsFromEnvironment());
    mAudioSystem = std::make_unique<Platform::AudioSystem>(*mBackend);
    ImageLib::LoadJ2KCodecLibrary();
    gApp = this;
    gIdle = false;
    gDisplayLost = false;
    gLastIdleCheck = 0;
    gLastDisplayRecovery = 0;
    gFastForwardDrawTime = 0;

    mInstanceMutex.reset();
    mNotifyMessage = 0;
    mSingleInstance = true;

    std::string programPath = Platform::ProgramPath();
    mProductVersion = GetProductVersion(programPath);
    mProgramFolder = Platform::ProgramFolder();

    mLoadTime = Platform::GetTickCount();
    mLastPresentTime = Platform::GetMultimediaTime();
    mNextPresentTime = mLastPresentTime;
    for (int i = 0; i < 512; ++i)
        mAdditiveClamp[i] = uint8_t(i < 256 ? i : 255);

    SetString("DIALOG_BUTTON_OK", L"OK");
    SetString("DIALOG_BUTTON_CANCEL", L"CANCEL");
    SetString("UPDATE_CHECK_TITLE", L"Update Check");
    SetString("UPDATE_CHECK_BODY", L"Checking if there are any updates available for this product ...");
    SetString("UP_TO_DATE_TITLE", L"Up to Date");
    SetString("UP_TO_DATE_BODY", L"There are no updates available for this product at this time.");
    SetString("NEW_VERSION_TITLE", L"New Version");
    SetString("NEW_VERSION_BODY", L"There is an update available for this product.  Would you like to visit the "
                                  L"web site to download it?");

    mDemo.mFilePrefix = "jorlapp";
    mDemo.mFileName = mDemo.mFilePrefix + ".dmo";

    mWidgetManager = new WidgetManager(this);
    mResourceManager = new ResourceManager(this);
    SetImageRegistry(this);
    SetWidgetHost(this);
    SetCrashApp(this);
    SetSoundHost(this);
    SetDemoChannel(this);
}

void JorlAppBase::SetString(const std::string& id, const std::wstring& text) { mStringTable[id] = text; }

std::wstring JorlAppBase::GetString(const std::string& id, const std::wstring& defaultText) const
{
    auto it = mStringTable.find(id);
    return it == mStringTable.end() ? defaultText : it->second;
}

void JorlAppBase::Init()
{
    mMainThreadId = Platform::CurrentThreadId();
    if (mClosing)
        return;

    // The display and sound layers are part of the program, so the check for
    // missing system libraries has nothing to find here.

    OnInitStart();
    ReadSettings();

    // The application-data folder, private to the user.
    std::string appData = Platform::AppDataFolder(mCompanyKey, mProductKey);
    if (!appData.empty()) {
        if (!mCompanyKey.empty()) {
            std::string companyFolder = RemoveTrailingSlash(GetFolderPart(RemoveTrailingSlash(appData), true));
            MakeFolderPath(companyFolder);
            RestrictFolderToUser(companyFolder);
        }
        MakeFolderPath(RemoveTrailingSlash(appData));
        RestrictFolderToUser(RemoveTrailingSlash(appData));
        SetAppDataFolder(appData);
        if (IsRelativeDemoName(mDemo.mFileName))
            mDemo.mFileName = GetAppDataFolder() + mDemo.mFileName;
    }

    if (!mCommandLineDone)
        ParseCommandLine();
    // A screen-saver start takes the lock like any other: a copy beside the
    // running one would write and sweep the same player files.

    if (!OverrideChangeDir(mProgramFolder) && !mProgramFolder.empty())
        Platform::ChangeFolder(mProgramFolder);

    OpenArchive("main.pak");

    mNotifyMessage = mBackend->RegisterWindowMessage("Notify" + mProductKey);

    // One running copy per product. A folder that cannot be locked is not
    // run on: a second copy could not be told apart and would write the
    // same player files.
    {
        const std::string folder = InstanceLockFolder();
        auto instance = std::make_unique<Platform::SingleInstance>();
        switch (instance->Acquire(folder, mProductKey + "Mutex")) {
        case Platform::SingleInstance::Result::First:
            instance->SetNotifyMessage(mNotifyMessage);
            mBackend->AddMessageSource(instance.get());
            mInstanceMutex = std::move(instance);
            break;
        case Platform::SingleInstance::Result::AlreadyRunning:
            mInstanceMutex = std::move(instance);
            HandleSecondInstance();
            break;
        case Platform::SingleInstance::Result::Failed:
            if (mSingleInstance) {
                ShowFatalErrorBoxNarrow("The folder for the saved games cannot be locked against a second\n"
                                        "copy of the game, so the game does not start.\n\nFolder: " +
                                        folder + "\nReason: " + std::strerror(instance->Error()));
                Exit(1);
            }
            break;
        }
    }

    mRandomSeed = int(Platform::GetTickCount());
    SeedRandom(mRandomSeed);

    // Read before the sound starts: a steady run plays none.
    mRunProbe = RunProbe::FromEnvironment();
    if (mRunProbe && mRunProbe->mSteady)
        mNoSound = true;
    if (mRunProbe && mRunProbe->mNoThreads)
        Platform::SetThreadStartsRefusedForTests(true);

    if (mDemo.mPlaying) {
        std::string error;
        if (!ReadDemoHeader(error)) {
            mDemo.mPlaying = false;
            ShowFatalErrorBoxNarrow(error);
            // A fatal error: the caller learns of it from the code.
            Exit(1);
        }
    }

    std::srand(Platform::GetTickCount());

    Platform::WindowParams invisible;
    invisible.kind = Platform::WindowKind::MessageOnly;
    invisible.title = mTitle;
    invisible.proc = &JorlAppBase::WndProc;
    mInvisibleWindow = mBackend->CreateWindow(invisible);
    mBackend->SetWindowUserData(mInvisibleWindow, this);

    OnBeforeMakeWindow();
    mWidgetManager->SetViewRects(Rect(0, 0, mWidth, mHeight), Rect(0, 0, mWidth, mHeight));

    if (mWindowed && !mDesktopFullScreen && !FitsDesktop()) {
        mWindowed = false;
        mForcedFullScreen = true;
    }
    if (mDesktopFullScreen)
        ApplyDesktopFullScreen();

    MakeWindow();

    if (mDemo.mPlaying) {
        // The first record holds the recorded screen mode and refresh rate.
        ReadDemoFirstRecord();
    }

    if (!mSoundManager)
        mSoundManager = new DSoundManager(mNoSound ? Platform::kNoWindow : mMainWindow, mUseFMod);
    SetSfxVolume(mSfxVolume);
    mMusicInterface = CreateMusicInterface(mInvisibleWindow);
    SetMusicVolume(mMusicVolume);

    if (mScreenSaverMode)
        SetCursor(11);

    if (mRunProbe)
        mRunProbe->Start(*this);
    OnInitDone();
    mInitialised = true;
}

void JorlAppBase::OpenArchive(const std::string& name)
{
    // A missing archive leaves the loose files only.
    if (gPakInterface)
        gPakInterface->AddPakFile(name);
}

bool JorlAppBase::FitsDesktop() const
{
    Platform::DisplayMode desktop = mBackend->GetDesktopMode();
    return mWidth < desktop.width && mHeight < desktop.height;
}

void JorlAppBase::ApplyDesktopFullScreen()
{
    // The layer shows full screen over the desktop at its own resolution: a
    // display-mode change is always already in place, so it never fails.
}

void JorlAppBase::HandleSecondInstance()
{
    if (!mSingleInstance)
        return;
    // A screen saver starting is nobody asking for the game: the running
    // copy stays where it is.
    if (mNotifyMessage != 0 && mInstanceMutex && !mScreenSaverMode)
        mInstanceMutex->NotifyRunningInstance(0, 0);
    Exit(0);
}

bool JorlAppBase::HoldsInstanceLock() const { return mInstanceMutex && mInstanceMutex->IsFirst(); }

MusicInterface* JorlAppBase::CreateMusicInterface(Platform::WindowHandle window)
{
    (void)window;
    if (mNoSound)
        return new MusicInterface();
    if (mUseFMod)
        return new FModMusicInterface(mInvisibleWindow);
    return new BassMusicInterface(mInvisibleWindow);
}

Platform::AudioSystem* JorlAppBase::GetAudioSystem() { return mAudioSystem.get(); }

void JorlAppBase::ExitOnSoundError(const std::wstring& text, const std::wstring& caption)
{
    AskWithoutOwner(text, caption, Platform::MB_OK);
    Exit(EXIT_FAILURE);
}

bool JorlAppBase::OverrideChangeDir(const std::string&) { return false; }

void JorlAppBase::OnLoadingCompleted() {}
void JorlAppBase::OnInitDone() {}
void JorlAppBase::OnShutdownStart() {}
void JorlAppBase::OnRunDone() {}
void JorlAppBase::LoadingThreadProc() {}
void JorlAppBase::OnBeforeMakeWindow() {}
void JorlAppBase::OnBeforeDisplayReinit() {}
void JorlAppBase::OnAfterDisplayReinit() {}
void JorlAppBase::OnModalDialogAdded() {}
void JorlAppBase::OnModalDialogRemoved() {}
void JorlAppBase::OnGotFocus() {}
void JorlAppBase::OnLostFocus() {}
void JorlAppBase::OnCloseRequested() {}
void JorlAppBase::OnNew3DTestResults() {}
void JorlAppBase::OnInitStart() {}
bool JorlAppBase::SpareHook(int, int) { return false; }

} // namespace Jorl
