#include "game/program/App.h"

#include "engine/font/ImageFont.h"
#include "engine/image/ImageLib.h"
#include "engine/pak/PakFile.h"
#include "engine/platform/files/AppFolders.h"
#include "engine/platform/window/MessageBox.h"
#include "engine/platform/window/VirtualKeys.h"
#include "engine/util/StringUtil.h"
#include "engine/widget/Dialog.h"
#include "engine/widget/WidgetManager.h"
#include "game/program/GameSaveParts.h"
#include "game/app/ProfileCheck.h"
#include "game/program/RunProbeState.h"
#include "game/app/TextTable.h"
#include "game/audio/MusicManager.h"
#include "game/audio/SoundBank.h"
#include "game/profile/ProfileManager.h"
#include "game/scene/GameWidget.h"
#include "game/scene/LevelManager.h"
#include "game/ui/Controller.h"
#include "game/ui/Cursors.h"
#include "game/ui/Guide.h"
#include "game/ui/Inventory.h"
#include "game/ui/Tutorial.h"


namespace {

// A missing text key is reported in a box (or the log where none can show).
void ShowMissingText(const std::wstring& text, const std::wstring& caption)
{
    if (Jorl::gApp)
        Jorl::gApp->ShowMessageBox(text, caption, Jorl::Platform::MB_OK);
}

// The files read before the program moves to its own folder (the text
// table, the survey mark) are found relative to the start folder when it
// holds the text table, else beside the program, so that a start from any
// folder reads the same texts.
std::string StartFilesFolder()
{
    if (PakFile* table = PakFOpen("data/locbase.xml", "r")) {
        PakFClose(table);
        return std::string();
    }
    return Jorl::Platform::ProgramFolder();
}

} // namespace

App::App(std::unique_ptr<Jorl::Platform::Backend> backend) : JorlAppBase(std::move(backend))
{
    mCompanyName = "Quillfen Productions";
    mCompanyKey = "Quillfen";
    mProductKey = "Umbrafold_Harrowmere";
    // A survey start keeps its files, lock and notify message apart. The
    // program has not moved to its folder yet.
    if (PakFile* survey = PakFOpen(StartFilesFolder() + "data/srv.xml", "r")) {
        PakFClose(survey);
        mProductKey += "_Survey";
    }
    mProductVersion = "v0.67";
    mTitle = Jorl::StringToWString("Umbrafold: Harrowmere");
    mMusicVolume = 0.0;
    mSfxVolume = 0.0;
    mWindowed = true;
    mMuteWhenMinimised = true;
    mRefreshLockedUpdates = true;
    // Started after the main loop's first frame instead (StartFirstLoading).
    mAutoStartLoadingThread = false;
    Controller::SetGameWidgetMaker(&MakeGameWidget);
    Controller::SetLevelManagerDeleter(&LevelManager::DeleteInstance);
}

App::~App()
{
    // The loading thread reads the fonts, sounds and screens deleted here and
    // in the base: it is told to stop and has ended before they go.
    Shutdown();
    WaitForLoadingThread();
    delete gDiaryFont;
    gDiaryFont = nullptr;
    delete gMediumFont;
    gMediumFont = nullptr;
    delete gSmallFont;
    gSmallFont = nullptr;
    if (mWidgetManager) {
        // Open dialogs belong to the base, which deletes them next: take them
        // out first so they are not deleted twice.
        for (auto& [id, dialog] : mDialogMap)
            mWidgetManager->RemoveWidget(dialog);
        mWidgetManager->RemoveAllWidgets(true, false);
    }
    // What the game keeps process-wide belongs to this application: its
    // sounds and music to the sound manager and the music interface the
    // base deletes next, the items' pictures to its image lists. A later
    // application starts from nothing.
    Inventory::DeleteInstance();
    // The game widget deletes the tutorial; one asked for since goes too.
    Tutorial::DeleteInstance();
    SoundBank::GetInstance()->Reset();
    MusicManager::GetInstance()->Reset();
    // Every write asked for ends with the application (the saves above
    // were waited for already; one queued at a scene change may not be).
    ProfileManager::GetInstance()->FinishWrites();
    // A failed write no window of this application is left to tell of.
    std::string untold;
    ProfileManager::GetInstance()->TakeUnreportedWriteFailure(&untold);
    if (gTextTable == mTextTable.get())
        gTextTable = nullptr;
}

void App::Init()
{
    // The text table is read before the base moves to the program's folder
    // and adds the archive: always a loose file.
    if (!gTextTable) {
        mTextTable = std::make_unique<TextTable>();
        gTextTable = mTextTable.get();
    }
    SetTextMessageHook(&ShowMissingText);
    LoadTextTable(Jorl::StringToWString(StartFilesFolder() + "data/locbase.xml"));
    mTitle = GetText(L"APP_TITLE");

    JorlAppBase::Init();
    mRunProbeGame = std::make_unique<GameRunProbe>();

    // What a killed save left goes first, and only in the copy that holds
    // the lock: in any other, a save in progress may be another copy's.
    if (HoldsInstanceLock())
        RemoveUnfinishedSaves();
    // The list the check reads is the one the manager keeps: read once.
    CheckedPlayerList checked;
    mProfileCheckFailed = !CheckProfilesAndSaves(&checked);
    RegisterGameSaveParts();
    ProfileManager* profiles = ProfileManager::GetInstance();
    // A player without a save file gets a new game when chosen, not here:
    // a long list would cost a synced write per player before the window
    // answers.
    mFirstRun = profiles->LoadProfileList(checked);
    SwitchScreenMode(profiles->mWindowed, true, false);

    // The window's icon, drawn at build time beside the program; without it
    // the window keeps the system's.
    if (std::unique_ptr<ImageLib::Image> icon = ImageLib::LoadImageFile(kWindowIconFile, false))
        GetBackend().SetWindowIcon(mMainWindow, icon->GetBits(), icon->GetWidth(), icon->GetHeight());

    if (mWidgetManager) {
        Controller* controller = Controller::GetInstance();
        controller->mDisabled = false;
        controller->mVisible = true;
        mWidgetManager->AddWidget(controller);
        mWidgetManager->BringToFront(controller);
        mWidgetManager->SetFocus(controller);
        mWidgetManager->AppGotFocus();
    }

    // The player's choice, applied with the pointer: its picture and no
    // system cursor (11) when on, the system arrow (0) when off.
    mCustomCursors = profiles->GetCustomCursors();
    SetCursorType(CURSOR_POINTER);
}

void App::OnLoadingCompleted()
{
    if (!Controller::GetInstance()->mLoadingScreen.load())
        LevelManager::GetInstance()->mLoading = false;
}

void App::OnShutdownStart() {}

bool App::DrawFrame()
{
    const bool drew = JorlAppBase::DrawFrame();
    StartFirstLoading();
    return drew;
}

void App::UpdateFrame()
{
    StartFirstLoading();
    JorlAppBase::UpdateFrame();
}

void App::StartFirstLoading()
{
    // Only the main loop's: a caller driving frames by hand starts the
    // loading itself, when it wants it.
    if (mFirstLoadingStarted || !mInMainLoop)
        return;
    mFirstLoadingStarted = true;
    if (!mClosing)
        StartLoadingThread();
}

void App::Shutdown()
{
    if (!mClosing && !mSessionEnding && mInMainLoop && IsMainThread() && Controller::HasInstance() &&
        !Controller::GetInstance()->SaveBeforeQuitting()) {
        // Asked for again once the notice is answered.
        mShutdownRequested = false;
        return;
    }
    JorlAppBase::Shutdown();
}

int GameExitStatus() { return ProfileManager::GetInstance()->GetLastWriteError().empty() ? 0 : kExitSaveFailed; }

void App::DrawCursor(Jorl::Graphics* graphics) { ::DrawCursor(graphics); }

void App::OnLostFocus()
{
    JorlAppBase::OnLostFocus();
    gAppFocusLost = 1;
}

void App::OnGotFocus()
{
    JorlAppBase::OnGotFocus();
    Controller::GetInstance()->mPauseOverlayAlpha = 1.0f;
    gAppFocusLost = 0;
}

bool App::DebugKeyDown(int key)
{
    if (key == int(Jorl::Platform::VK_F6)) {
        Guide::GetInstance()->mOpen = true;
        return true;
    }
    return JorlAppBase::DebugKeyDown(key);
}
