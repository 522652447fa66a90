#include "game/ui/Controller.h"

#include "game/audio/MusicManager.h"
#include "game/audio/SoundBank.h"
#include "game/ui/Cursors.h"

namespace {
Controller* gController = nullptr;
}

Controller* Controller::GetInstance()
{
    if (!gController)
        gController = new Controller();
    return gController;
}

Controller::Controller()
{
    Resize(0, 0, 1024, 768);
    mLoadingScreen = new LoadingScreen();
    LoadCursors();
}

Controller::~Controller()
{
    delete mLoadingScreen.exchange(nullptr);
    FreeCursors();
    if (gController == this)
        gController = nullptr;
}

void Controller::Update()
{
    Widget::Update();
    LoadingScreen* screen = mLoadingScreen.load();
    if (screen && screen->mProgress != mShownProgress) {
        mShownProgress = screen->mProgress;
        MarkDirty();
    }
    if (screen && screen->mDone) {
        mLoadingScreen = nullptr;
        delete screen;
        MarkDirty();
        // Until the front-end screens exist, the menu's music stands for them.
        MusicManager::GetInstance()->PlayPack(L"Menu");
    }
    if (!mLoadingScreen.load()) {
        SoundBank::GetInstance()->Update();
        MusicManager::GetInstance()->Update();
    }
    if (mPauseOverlayAlpha > 0.0f)
        mPauseOverlayAlpha = mPauseOverlayAlpha > 0.02f ? mPauseOverlayAlpha - 0.02f : 0.0f;
}

void Controller::SetLoadingProgress(float progress)
{
    if (LoadingScreen* screen = mLoadingScreen.load())
        screen->mProgress = progress;
    // Marking is the main thread's: the next update finds the new value.
}

void Controller::CreateGameWidget() { ++mCreatedScreens; }
void Controller::CreateSplashScreen() { ++mCreatedScreens; }
void Controller::CreateIntro() { ++mCreatedScreens; }
void Controller::CreateProfilesAndOptionsMenus() { ++mCreatedScreens; }
void Controller::CreateMenus() { ++mCreatedScreens; }
void Controller::ShowCorruptedProfileMessage() { mCorruptedProfileMessage = true; }

void Controller::ExitToMenu() {}
