#include "game/ui/Controller.h"

#include "engine/app/AppBase.h"
#include "engine/display/DDImage.h"
#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "engine/widget/WidgetManager.h"
#include "game/app/AppFlags.h"
#include "game/app/Fonts.h"
#include "game/app/TextTable.h"
#include "game/audio/MusicManager.h"
#include "game/audio/SoundBank.h"
#include "game/profile/ProfileManager.h"
#include "game/sprite/ExtSprite.h"
#include "game/sprite/ExtSpriteActions.h"
#include "game/ui/AnimatedIntro.h"
#include "game/ui/CreditsMenu.h"
#include "game/ui/Cursors.h"
#include "game/ui/Diary.h"
#include "game/ui/Guide.h"
#include "game/ui/InterfacePanel.h"
#include "game/ui/GameMenu.h"
#include "game/ui/GameView.h"
#include "game/ui/Inventory.h"
#include "game/ui/LoadingScreen.h"
#include "game/ui/MainMenu.h"
#include "game/ui/OptionsMenu.h"
#include "game/ui/ProfilesMenu.h"
#include "game/ui/SaveFailedDlg.h"
#include "game/ui/SplashScreen.h"

namespace {

Controller* gController = nullptr;
Controller::GameWidgetMaker gGameWidgetMaker = nullptr;
Controller::LevelManagerDeleter gLevelManagerDeleter = nullptr;

Jorl::Image* LoadImage(const char* path)
{
    return Jorl::gApp ? Jorl::gApp->GetImage(path, true) : nullptr;
}

ExtSprite* MakeSprite(Jorl::Image* image, bool owns, float x, float y, float scaleX, float scaleY)
{
    auto* sprite = new ExtSprite();
    sprite->mImage = image;
    sprite->mOwnsImage = owns && image;
    sprite->mX = x;
    sprite->mY = y;
    sprite->mScaleX = scaleX;
    sprite->mScaleY = scaleY;
    return sprite;
}

float Ratio(float length, Jorl::Image* image, bool height)
{
    if (!image)
        return 1.0f;
    const int size = height ? image->GetHeight() : image->GetWidth();
    return size > 0 ? length / float(size) : 1.0f;
}

// The widget is in the container's tree.
bool InTree(const Jorl::WidgetContainer* container, const Jorl::Widget* widget)
{
    if (!widget)
        return false;
    for (const Jorl::Widget* child : container->mChildren)
        if (child == widget || InTree(child, widget))
            return true;
    return false;
}

} // namespace

void Controller::SetGameWidgetMaker(GameWidgetMaker maker) { gGameWidgetMaker = maker; }

void Controller::SetLevelManagerDeleter(LevelManagerDeleter deleter) { gLevelManagerDeleter = deleter; }

Controller* Controller::GetInstance()
{
    if (!gController)
        gController = new Controller();
    return gController;
}

bool Controller::HasInstance() { return gController != nullptr; }

Controller::Controller()
{
    Resize(0, 0, Jorl::gApp ? Jorl::gApp->mWidth : 1024, Jorl::gApp ? Jorl::gApp->mHeight : 768);
    mLoadingScreen = new LoadingScreen();
    BuildMessageSprite();
    if (gTextTable)
        mMessageText = GetText(L"CORRUPTED_PROFILE");
    LoadCursors();
}

void Controller::BuildMessageSprite()
{
    mMessageSprite = MakeSprite(nullptr, false, 352, 50, 1, 1);
    mMessageSprite->mColor.mAlpha = 0;

    Jorl::Image* box = LoadImage("data/white_rect");
    ExtSprite* boxSprite = MakeSprite(box, true, 0, 0, 3.2f, 1.6f);
    boxSprite->mColor = Jorl::Color(7, 15, 96, 229);
    mMessageSprite->AddChild(boxSprite);

    // Each shared image is owned by the last sprite that shows it.
    Jorl::Image* edgeV = LoadImage("data/border/tile_v");
    const float vScale = Ratio(160.0f, edgeV, true);
    mMessageSprite->AddChild(MakeSprite(edgeV, false, -30, 0, 1, vScale));
    mMessageSprite->AddChild(MakeSprite(edgeV, true, 350, 0, -1, vScale));

    Jorl::Image* edgeH = LoadImage("data/border/tile_h");
    const float hScale = Ratio(320.0f, edgeH, false);
    mMessageSprite->AddChild(MakeSprite(edgeH, false, 0, -15, hScale, 1));
    mMessageSprite->AddChild(MakeSprite(edgeH, true, 0, 175, hScale, -1));

    Jorl::Image* corner = LoadImage("data/border/mg/corner");
    mMessageSprite->AddChild(MakeSprite(corner, false, -13, -13, 1, 1));
    mMessageSprite->AddChild(MakeSprite(corner, false, 333, -13, -1, 1));
    mMessageSprite->AddChild(MakeSprite(corner, false, -13, 173, 1, -1));
    mMessageSprite->AddChild(MakeSprite(corner, true, 333, 173, -1, -1));
}

Controller::~Controller()
{
    // Quitting keeps the player's progress (unless the save was made as the
    // program was asked to end). Before loading has finished the game holds
    // no progress of its own yet: a save then would write the first scene
    // over the player's file.
    if (!mLoadingScreen.load() && !mSavedForQuit)
        ProfileManager::GetInstance()->SaveGame(false);
    delete mSplashScreen;
    delete mIntro;
    delete mMainMenu;
    delete mGameWidget;
    mGameWidget = nullptr;
    delete mProfilesMenu;
    delete mOptionsMenu;
    delete mCreditsMenu;
    delete mGameMenu;
    delete mPauseImage;
    delete mLoadingScreen.exchange(nullptr);
    FreeCursors();
    if (gLevelManagerDeleter)
        gLevelManagerDeleter();
    delete mMessageSprite;
    mMessageSprite = nullptr;
    Diary::DeleteInstance();
    Guide::DeleteInstance();
    // The panel's pictures belong to the application that goes with us.
    InterfacePanel::DeleteInstance();
    mMessageText.clear();
    if (gController == this)
        gController = nullptr;
}

// --- Creation steps (loading thread) ---

void Controller::SetLoadingProgress(float progress)
{
    if (LoadingScreen* screen = mLoadingScreen.load())
        screen->mProgress.store(progress, std::memory_order_relaxed);
    // Marking for redrawing is left to the main thread's next update.
}

void Controller::CreateGameWidget()
{
    if (gGameWidgetMaker && !mGameWidget)
        mGameWidget = gGameWidgetMaker();
}

void Controller::CreateSplashScreen()
{
    mSplashScreen = new SplashScreen();
    mSplashScreen->mActive = true;
    mSplashScreen->mPhase = SplashScreen::PHASE_FADE_IN;
    mPauseImage = LoadImage("data/menu/pause_screen");
}

void Controller::ApplyPlayerVolumes()
{
    if (!Jorl::gApp)
        return;
    ProfileManager* profiles = ProfileManager::GetInstance();
    Jorl::gApp->SetSfxVolume(double(profiles->GetSoundVolume()) * 0.01);
    Jorl::gApp->SetMusicVolume(double(profiles->GetMusicVolume()) * 0.01);
}

void Controller::CreateIntro()
{
    // The player's volumes are applied by the main thread as loading ends:
    // the sound and music interfaces are the main thread's.
    mIntro = new AnimatedIntro();
    if (mIntroWatched)
        mIntro->mWatched = true;
}

void Controller::CreateProfilesAndOptionsMenus()
{
    mProfilesMenu = new ProfilesMenu();
    mOptionsMenu = new OptionsMenu();
}

void Controller::CreateMenus()
{
    mCreditsMenu = new CreditsMenu();
    mGameMenu = new GameMenu();
    mMainMenu = new MainMenu();
    SoundBank* bank = SoundBank::GetInstance();
    bank->LoadSound(L"mmenu_thunder_1");
    bank->LoadSound(L"mmenu_thunder_2");
    bank->LoadSound(L"mmenu_thunder_3");
}

void Controller::ShowCorruptedProfileMessage()
{
    mMessageSprite->SetAction(new ExtSprite_Action_FadeTo(1.0f, 0.5f));
}

// --- Flow ---

void Controller::EnterGame()
{
    MusicManager* music = MusicManager::GetInstance();
    if (!music->mPackToResume.empty())
        music->PlayPack(music->mPackToResume);
    if (mGameWidget)
        mGameWidget->mInGame = true;
}

void Controller::PrepareIntro()
{
    if (mIntro)
        mIntro->StartLoadingPictures();
}

void Controller::StartIntroOrGame()
{
    if (mIntro) {
        MusicManager::GetInstance()->PlayPack(L"Intro");
        mIntro->mActive = true;
        if (mMainMenu)
            mMainMenu->mShown = false;
    } else {
        if (mMainMenu)
            mMainMenu->mShown = false;
        EnterGame();
    }
    // The next screen gets its first update within this one.
    Update();
}

void Controller::EnsureIntro()
{
    if (!mIntro)
        mIntro = new AnimatedIntro();
}

void Controller::ReturnToMainMenu()
{
    // The save keeps the scene's pack, not the menu's: saved after the
    // menu's pack began, a resumed game would play the menu's music.
    ProfileManager* profiles = ProfileManager::GetInstance();
    if (mGameWidget)
        profiles->SaveGame(false);
    MusicManager::GetInstance()->PlayPack(L"Menu");
    if (!mGameWidget)
        return;
    // The menu has its own sounds: the scene's loop waits for the game.
    mGameWidget->LeavePlay();
    // A fresh game widget, out of play until the next start.
    delete mGameWidget;
    mGameWidget = gGameWidgetMaker ? gGameWidgetMaker() : nullptr;
    Inventory::GetInstance()->Clear();
    if (mMainMenu) {
        mMainMenu->Show();
        // Read back at once: the scene states return and the saved scene
        // is requested again.
        profiles->LoadGame();
    }
}

void Controller::ExitToMenu()
{
    MusicManager::GetInstance()->PlayPack(L"Menu");
    if (mGameWidget)
        mGameWidget->mInGame = false;
    if (mMainMenu)
        mMainMenu->Show();
    Diary::GetInstance()->Reset();
    Guide::GetInstance()->Reset();
    if (mGameWidget)
        mGameWidget->RestartAtFirstScene();
    // The player starts again from the first scene.
    ProfileManager::GetInstance()->SaveGame(true);
}

void Controller::ShowProfilesMenu()
{
    if (mMainMenu)
        mMainMenu->MouseMove(0, 0);
    if (mProfilesMenu)
        mProfilesMenu->Open();
}

void Controller::ShowFirstRunProfiles()
{
    ShowProfilesMenu();
    if (mProfilesMenu)
        mProfilesMenu->OnButton(0);
}

void Controller::ShowCredits()
{
    if (mMainMenu)
        mMainMenu->MouseMove(0, 0);
    if (mCreditsMenu)
        mCreditsMenu->StartFadeIn();
}

// --- Toolkit ---

bool Controller::ProfilesOpen() const { return mProfilesMenu && !mProfilesMenu->IsHidden(); }
bool Controller::OptionsOpen() const { return mOptionsMenu && !mOptionsMenu->IsHidden(); }
bool Controller::CreditsOpen() const { return mCreditsMenu && !mCreditsMenu->IsHidden(); }
bool Controller::GameMenuOpen() const { return mGameMenu && !mGameMenu->IsHidden(); }

bool Controller::InGame() const { return mGameWidget && mGameWidget->mInGame; }

int Controller::OpenWindows() const
{
    return int(ProfilesOpen()) + int(OptionsOpen()) + int(CreditsOpen()) + int(GameMenuOpen());
}

void Controller::HandBackPointer()
{
    Jorl::WidgetManager* manager = Jorl::gApp ? Jorl::gApp->mWidgetManager : nullptr;
    if (!manager || !manager->mMouseInWindow)
        return;
    const int x = manager->mLastMouseX, y = manager->mLastMouseY;
    // Over a dialog the pointer is the dialog's.
    if (manager->GetWidgetAt(x, y, nullptr, nullptr) != this)
        return;
    // The release of a press that opened the window went to the window;
    // a button still held brings its own.
    if (manager->mHeldButtons == 0)
        MouseUpAt(x - mX, y - mY);
    MouseMove(x - mX, y - mY);
}

bool Controller::MainMenuUncovered() const
{
    return mMainMenu && mMainMenu->mShown && !ProfilesOpen() && !OptionsOpen() && !CreditsOpen();
}

void Controller::Update()
{
    MarkDirty();
    if (gAppFocusLost) {
        if (mPauseOverlayAlpha < 1.0f)
            mPauseOverlayAlpha += 0.03f;
        if (mPauseOverlayAlpha > 1.0f)
            mPauseOverlayAlpha = 1.0f;
        return;
    }
    if (mPauseOverlayAlpha > 0.0f)
        mPauseOverlayAlpha -= 0.01f;
    if (mPauseOverlayAlpha < 0.0f)
        mPauseOverlayAlpha = 0.0f;

    if (LoadingScreen* screen = mLoadingScreen.load()) {
        // Acquire: the screens the loading thread made before it set the
        // flag are complete once the flag is seen. The front end takes over
        // at the application's completion step, not at the flag alone: a
        // recorded run plays that step back at the update it came in, so
        // every playback leaves the loading screen at the same update.
        const bool completed = !Jorl::gApp || Jorl::gApp->mLoadingCompleted.load();
        if (screen->mDone.load(std::memory_order_acquire) && completed) {
            mLoadingScreen = nullptr;
            delete screen;
            ApplyPlayerVolumes();
        }
        return;
    }

    TellFailedSaves();
    mMessageSprite->Update();
    // The message stays while the splash or the profiles menu shows, and
    // fades out, holding the front end, once the main menu shows alone.
    if (mMainMenu && mMainMenu->mShown && !ProfilesOpen()) {
        const float alpha = float(mMessageSprite->mColor.mAlpha) / 255.0f;
        if (alpha > 0.01f) {
            if (alpha <= 0.99f)
                return;
            mMessageSprite->SetAction(new ExtSprite_Action_FadeTo(0.0f, 0.5f));
            return;
        }
    }

    if (mSplashScreen && mSplashScreen->mActive) {
        mSplashScreen->Update();
        if (mSplashScreen->mDone) {
            mSplashScreen->mActive = false;
            delete mSplashScreen;
            mSplashScreen = nullptr;
            MusicManager::GetInstance()->PlayPack(L"Menu");
            if (mMainMenu)
                mMainMenu->Show();
            if (gAppFirstRun)
                ShowFirstRunProfiles();
        }
    }

    if (mIntro && mIntro->mActive) {
        mIntro->Update();
        if (mIntro->mFinished) {
            mIntroWatched = mIntro->mWatched;
            mIntro->mActive = false;
            delete mIntro;
            mIntro = nullptr;
            EnterGame();
        }
    }

    if (mMainMenu && mMainMenu->mShown)
        mMainMenu->Update();

    // The game stands still while the in-game menu is open.
    if (GameMenuOpen())
        mGameMenu->Update();
    else if (InGame())
        mGameWidget->Update();

    if (ProfilesOpen())
        mProfilesMenu->Update();
    if (OptionsOpen())
        mOptionsMenu->Update();
    if (CreditsOpen())
        mCreditsMenu->Update();

    // The moves went to the window while it was open: once it has closed,
    // every button under it shows what the pointer gives it.
    const int open = OpenWindows();
    if (open < mOpenWindows)
        HandBackPointer();
    mOpenWindows = open;

    MusicManager::GetInstance()->Update();
    SoundBank::GetInstance()->Update();
}

void Controller::Draw(Jorl::Graphics* g)
{
    g->SetColor(Jorl::Color(96, 0, 96, 255));
    g->FillRect(0, 0, mWidth, mHeight);
    if (LoadingScreen* screen = mLoadingScreen.load()) {
        screen->Draw(g);
        return;
    }
    if (mMainMenu && mMainMenu->mShown)
        mMainMenu->Draw(g);
    if (InGame())
        mGameWidget->Draw(g);
    // Drawn while hidden too, at alpha 0.
    if (mGameMenu)
        mGameMenu->Draw(g);
    if (ProfilesOpen())
        mProfilesMenu->Draw(g);
    // The logos go below the message: their black fill would hide it, and
    // the message shows from the logos on. Nothing else is open with them.
    if (mSplashScreen && mSplashScreen->mActive)
        mSplashScreen->Draw(g);
    DrawMessage(g);
    if (OptionsOpen())
        mOptionsMenu->Draw(g);
    if (CreditsOpen())
        mCreditsMenu->Draw(g);
    if (mIntro && mIntro->mActive)
        mIntro->Draw(g);

    if (mPauseOverlayAlpha > 0.0f && mPauseImage) {
        g->SetColor(Jorl::Color(255, 255, 255, int(mPauseOverlayAlpha * 255.0f)));
        g->SetTintImages(true);
        g->DrawImage(mPauseImage, 0, 0);
        g->SetTintImages(false);
    }
}

void Controller::DrawMessage(Jorl::Graphics* g)
{
    mMessageSprite->Draw(g);
    if (!gSmallFont)
        return;
    g->SetFont(gSmallFont);
    const int x = int(mMessageSprite->mX);
    const int y = int(mMessageSprite->mY);
    g->SetColor(Jorl::Color(255, 212, 96, mMessageSprite->mColor.mAlpha));
    // Hidden, the text would draw nothing: it is not laid out.
    if (mMessageSprite->mColor.mAlpha <= 0)
        return;
    const int h = g->GetWordWrappedHeight(300, mMessageText, -1);
    g->WriteWordWrapped(Jorl::Rect(int(float(x) + 10.0f), int(float(y) + 10.0f + float((100 - h) / 2)), 300, 100),
                        mMessageText, -1, 0);
}

void Controller::TellFailedSaves()
{
    Jorl::WidgetManager* manager = Jorl::gApp ? Jorl::gApp->mWidgetManager : nullptr;
    if (!manager)
        return;
    if (mSaveFailedDialog && !mSaveFailedDialog->mVisible) {
        manager->RemoveWidget(mSaveFailedDialog);
        // The keyboard goes back where it was (a name being typed), or to
        // the front end.
        manager->SetFocus(InTree(manager, mFocusBeforeNotice) ? mFocusBeforeNotice : this);
        mFocusBeforeNotice = nullptr;
        delete mSaveFailedDialog;
        mSaveFailedDialog = nullptr;
        // Saves that failed while it was open are what it told of.
        std::string told;
        ProfileManager::GetInstance()->TakeUnreportedWriteFailure(&told);
        // The player has read why the last save failed: the end asked for.
        if (mQuitAfterNotice && Jorl::gApp) {
            Jorl::gApp->Shutdown();
            return;
        }
    }
    // One notice at a time, for every save that fails while it is open.
    std::string why;
    if (!mSaveFailedDialog && ProfileManager::GetInstance()->TakeUnreportedWriteFailure(&why)) {
        mSaveFailedDialog = new SaveFailedDlg(why);
        manager->AddWidget(mSaveFailedDialog);
    }
    // Above whatever screen is up, also windows opened after it (the new
    // player's name, the quit question), which work again once it is
    // answered.
    if (mSaveFailedDialog && !manager->mChildren.empty() && manager->mChildren.back() != mSaveFailedDialog) {
        manager->BringToFront(mSaveFailedDialog);
        mSaveFailedDialog->MarkAllDirty();
    }
    // The keys too: none reaches a window below it.
    if (mSaveFailedDialog && manager->mFocusWidget != mSaveFailedDialog) {
        if (!InTree(mSaveFailedDialog, manager->mFocusWidget))
            mFocusBeforeNotice = manager->mFocusWidget;
        manager->SetFocus(mSaveFailedDialog);
    }
}

bool Controller::SaveBeforeQuitting()
{
    if (mQuitAfterNotice)
        return true; // asked again while the notice shows
    mSavedForQuit = true;
    if (mLoadingScreen.load())
        return true;
    ProfileManager* profiles = ProfileManager::GetInstance();
    // No player to save for is no failure; any write of the save failing
    // is, the player list's as much as the save file's.
    if (profiles->SaveGame(false) || profiles->GetLastWriteError().empty())
        return true;
    TellFailedSaves();
    if (!mSaveFailedDialog)
        return true;
    mQuitAfterNotice = true;
    mSaveFailedDialog->TellTheGameEnds();
    return false;
}

// Every step that applies runs for the same click, in this order.
void Controller::MouseDown(int x, int y, int button, int)
{
    if (gAppFocusLost || mPauseOverlayAlpha > 0.0f || mLoadingScreen.load())
        return;
    if (mSplashScreen && mSplashScreen->mActive)
        mSplashScreen->mDone = true;
    if (mIntro && mIntro->mActive)
        mIntro->TrySkip(y);
    if (MainMenuUncovered() && !mMainMenu->mStartFadeRunning)
        mMainMenu->HandleClick(x, y);
    if (GameMenuOpen()) {
        if (!OptionsOpen())
            mGameMenu->HandleClick(x, y);
    } else if (!OptionsOpen() && InGame()) {
        mGameWidget->HandleMouseDown(x, y, button == Jorl::MOUSE_BUTTON_RIGHT);
    }
    if (ProfilesOpen()) {
        if (mProfilesMenu->mState == MENU_SHOWN)
            mProfilesMenu->HandleClick(x, y);
        if (mProfilesMenu->mPlayerChosen && mMainMenu)
            mMainMenu->InvalidatePlayerName();
    }
    if (OptionsOpen())
        mOptionsMenu->HandleClick(x, y);
    if (mCreditsMenu && mCreditsMenu->mState == MENU_SHOWN)
        mCreditsMenu->HandleClick(x, y);
}

void Controller::MouseMove(int x, int y)
{
    if (gAppFocusLost || mLoadingScreen.load())
        return;
    // The plain pointer; a screen that wants another sets it below.
    SetCursorType(CURSOR_POINTER);
    if (mSplashScreen && mSplashScreen->mActive)
        mSplashScreen->MouseMove(x, y);
    if (mIntro && mIntro->mActive)
        mIntro->MouseMove(x, y);
    if (MainMenuUncovered())
        mMainMenu->MouseMove(x, y);
    if (GameMenuOpen()) {
        if (!OptionsOpen())
            mGameMenu->MouseMove(x, y);
    } else if (OptionsOpen()) {
        mOptionsMenu->MouseMove(x, y);
    } else if (InGame()) {
        mGameWidget->MouseMove(x, y);
    }
    if (ProfilesOpen())
        mProfilesMenu->MouseMove(x, y);
    if (CreditsOpen())
        mCreditsMenu->MouseMove(x, y);
}

void Controller::MouseUpAt(int x, int y)
{
    if (gAppFocusLost || mLoadingScreen.load())
        return;
    if (mSplashScreen && mSplashScreen->mActive)
        mSplashScreen->MouseUpAt(x, y);
    if (mIntro && mIntro->mActive)
        mIntro->MouseUpAt(x, y);
    if (MainMenuUncovered())
        mMainMenu->MouseUpAt(x, y);
    if (GameMenuOpen()) {
        if (!OptionsOpen())
            mGameMenu->MouseUpAt(x, y);
    } else if (!OptionsOpen() && InGame()) {
        mGameWidget->MouseUpAt(x, y);
    }
    if (ProfilesOpen())
        mProfilesMenu->MouseUpAt(x, y);
    if (OptionsOpen())
        mOptionsMenu->MouseUpAt(x, y);
    if (CreditsOpen())
        mCreditsMenu->MouseUpAt(x, y);
}

void Controller::MouseDrag(int x, int y)
{
    if (gAppFocusLost || mLoadingScreen.load())
        return;
    if (OptionsOpen())
        mOptionsMenu->MouseDrag(x, y);
    if (GameMenuOpen())
        mGameMenu->MouseDrag(x, y);
    if (InGame() && !OptionsOpen() && !GameMenuOpen())
        mGameWidget->MouseDrag(x, y);
}

void Controller::KeyDown(int key)
{
    if (gAppFocusLost || mLoadingScreen.load())
        return;
    if (mSplashScreen && mSplashScreen->mActive)
        mSplashScreen->KeyDown(key);
    if (mIntro && mIntro->mActive)
        mIntro->KeyDown(key);
    if (mMainMenu && mMainMenu->mShown)
        mMainMenu->KeyDown(key);
    if (GameMenuOpen())
        mGameMenu->KeyDown(key);
    else if (InGame())
        mGameWidget->KeyDown(key);
}
