#pragma once
// The front-end controller: the one full-screen widget of the game. It owns
// the front-end screens, the pause overlay and the corrupted-profile
// message, updates and draws whichever screens are showing, routes input to
// the screens that may take it, and carries the flow between them.
//
// The screens are not children in the widget tree: the widget manager only
// knows the controller (and the dialogs the screens add above it).
//
// The in-game root widget is the scene engine's, above this folder: the
// controller holds it as a GameView and gets it from the maker the
// application installs before loading starts.
#include "engine/widget/Widget.h"

#include <atomic>
#include <string>

class AnimatedIntro;
class CreditsMenu;
class ExtSprite;
class GameMenu;
class GameView;
class LoadingScreen;
class MainMenu;
class OptionsMenu;
class ProfilesMenu;
class SaveFailedDlg;
class SplashScreen;

class Controller : public Jorl::Widget {
public:
    static Controller* GetInstance();
    // Whether one was made: the heads-up display reaches the in-game menu
    // through it and must not make one.
    static bool HasInstance();
    // Saves the game and deletes the screens (the widget manager deletes
    // the controller at exit).
    ~Controller() override;

    // Creation steps, run by the loading procedure on the loading thread.
    void SetLoadingProgress(float progress);
    void CreateGameWidget();
    void CreateSplashScreen();
    void CreateIntro();
    void CreateProfilesAndOptionsMenus();
    void CreateMenus();
    void ShowCorruptedProfileMessage();

    // The flow between the screens, on the main thread.
    void EnterGame();
    // Start was pressed: the intro, when it will play, asks for its
    // pictures now, to have them when its film begins.
    void PrepareIntro();
    void StartIntroOrGame();
    void EnsureIntro();
    void ReturnToMainMenu();
    // The end of the story: back to the menu with a new game saved.
    void ExitToMenu();
    void ShowProfilesMenu();
    void ShowFirstRunProfiles();
    void ShowCredits();

    void Update() override;
    void Draw(Jorl::Graphics* g) override;
    void KeyDown(int key) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseUpAt(int x, int y) override;
    void MouseDrag(int x, int y) override;

    using GameWidgetMaker = GameView* (*)();
    static void SetGameWidgetMaker(GameWidgetMaker maker);
    // The level manager, like the game widget, belongs to the scene engine
    // above this folder: the application installs how to delete it.
    using LevelManagerDeleter = void (*)();
    static void SetLevelManagerDeleter(LevelManagerDeleter deleter);

    // The loading screen lives from construction until the first update
    // that finds it done; the loading thread reads the pointer to tell a
    // first run from a later one.
    std::atomic<LoadingScreen*> mLoadingScreen{nullptr};
    SplashScreen* mSplashScreen = nullptr; // owned
    AnimatedIntro* mIntro = nullptr;       // owned
    MainMenu* mMainMenu = nullptr;         // owned
    GameView* mGameWidget = nullptr;       // owned; made on the loading thread
    ProfilesMenu* mProfilesMenu = nullptr; // owned
    OptionsMenu* mOptionsMenu = nullptr;   // owned
    CreditsMenu* mCreditsMenu = nullptr;   // owned
    GameMenu* mGameMenu = nullptr;         // owned
    Jorl::Image* mPauseImage = nullptr;    // owned
    // Rises while the application is inactive, then fades out; clicks are
    // ignored while it is above 0.
    float mPauseOverlayAlpha = 0.0f;
    // The current player has watched the intro to its end; kept in the save.
    bool mIntroWatched = false;
    ExtSprite* mMessageSprite = nullptr; // owned, with its children
    std::wstring mMessageText;
    // Open while the player is told that a save failed; the widget
    // manager's while added (it takes it down at exit).
    SaveFailedDlg* mSaveFailedDialog = nullptr;

    // The last save, made as the program is asked to end, while the window
    // still shows. True when the program may end now: the game was saved,
    // there was nothing to save yet, or the player has already been told.
    // False when the save failed: the notice shows, and once the player has
    // answered it the controller asks for the end again.
    bool SaveBeforeQuitting();

private:
    Controller();
    void BuildMessageSprite();
    // The current player's sound and music volumes, on the main thread.
    void ApplyPlayerVolumes();
    void DrawMessage(Jorl::Graphics* g);
    // Shows a save that failed, and takes the notice down once answered.
    void TellFailedSaves();
    // The last save was made by SaveBeforeQuitting: the destructor writes
    // none; the program ends once its notice is answered.
    bool mSavedForQuit = false;
    bool mQuitAfterNotice = false;
    // Where the keyboard was when the notice took it.
    Jorl::Widget* mFocusBeforeNotice = nullptr;
    // The main menu is showing and no window is open over it.
    bool MainMenuUncovered() const;
    bool ProfilesOpen() const;
    bool OptionsOpen() const;
    bool CreditsOpen() const;
    bool GameMenuOpen() const;
    // The game widget exists and play goes on.
    bool InGame() const;
    // How many of the four windows are open (not hidden).
    int OpenWindows() const;
    // What a window covered gets the pointer back once it has closed.
    void HandBackPointer();
    // The windows open at the end of the last update.
    int mOpenWindows = 0;
};
