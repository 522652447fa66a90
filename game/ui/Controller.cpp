#include "game/ui/Controller.h"

#include "engine/app/AppBase.h"
#include "game/audio/MusicManager.h"
#include "game/audio/SoundBank.h"
#include "game/ui/Cursors.h"
#include "game/ui/GameView.h"

namespace {
Controller* gController = nullptr;
Controller::GameWidgetMaker gGameWidgetMaker = nullptr;

bool TakesPart(const GameView* game) { return game && game->mInGame; }
} // namespace

void Controller::SetGameWidgetMaker(GameWidgetMaker maker) { gGameWidgetMaker = maker; }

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
    delete mGameWidget;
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
    // The game takes over at the application's completion step, not when the
    // loading thread says it is done: a recorded run plays that step back at
    // the update it came in, so the game starts there on every playback.
    const bool completed = !Jorl::gApp || Jorl::gApp->mLoadingCompleted.load();
    if (screen && screen->mDone && completed) {
        mLoadingScreen = nullptr;
        delete screen;
        MarkDirty();
        // Until the front-end screens exist the game starts straight into
        // the saved scene, with the menu's music.
        MusicManager::GetInstance()->PlayPack(L"Menu");
        if (mGameWidget)
            mGameWidget->mInGame = true;
    }
    if (TakesPart(mGameWidget)) {
        mGameWidget->Update();
        // The game widget is not in the tree: its redraw is the controller's.
        MarkDirty();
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

void Controller::CreateGameWidget()
{
    ++mCreatedScreens;
    if (gGameWidgetMaker && !mGameWidget)
        mGameWidget = gGameWidgetMaker();
}
void Controller::CreateSplashScreen() { ++mCreatedScreens; }
void Controller::CreateIntro() { ++mCreatedScreens; }
void Controller::CreateProfilesAndOptionsMenus() { ++mCreatedScreens; }
void Controller::CreateMenus() { ++mCreatedScreens; }
void Controller::ShowCorruptedProfileMessage() { mCorruptedProfileMessage = true; }

void Controller::ExitToMenu() {}

void Controller::Draw(Jorl::Graphics* g)
{
    if (TakesPart(mGameWidget))
        mGameWidget->Draw(g);
}

void Controller::MouseMove(int x, int y)
{
    if (!mLoadingScreen.load() && TakesPart(mGameWidget))
        mGameWidget->MouseMove(x, y);
}

void Controller::MouseDown(int x, int y, int button, int)
{
    if (!mLoadingScreen.load() && TakesPart(mGameWidget))
        mGameWidget->HandleMouseDown(x, y, button == Jorl::MOUSE_BUTTON_RIGHT);
}

void Controller::MouseUpAt(int x, int y)
{
    if (!mLoadingScreen.load() && TakesPart(mGameWidget))
        mGameWidget->MouseUpAt(x, y);
}

void Controller::MouseDrag(int x, int y)
{
    if (!mLoadingScreen.load() && TakesPart(mGameWidget))
        mGameWidget->MouseDrag(x, y);
}
