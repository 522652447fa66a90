#pragma once
// The front-end controller: the top-level widget of the game, which shows
// the loading screen while the game loads and then the front-end screens
// or the game itself.
//
// The screens come with the game interface; until then the controller
// holds the loading screen's progress, takes it down once loading is done
// and starts the menu's music, and from then on updates the sound bank and
// the music packs.
#include "engine/widget/Widget.h"

#include <atomic>

class Controller : public Jorl::Widget {
public:
    struct LoadingScreen {
        // Written on the loading thread, read by the main thread's drawing.
        std::atomic<float> mProgress{0.0f};
        std::atomic<bool> mDone{false};
    };

    static Controller* GetInstance();
    // Deletes the singleton (the widget manager deletes it at exit).
    ~Controller() override;

    void Update() override;

    // Loading thread: stores the progress and marks the controller dirty.
    void SetLoadingProgress(float progress);
    void CreateGameWidget();
    void CreateSplashScreen();
    void CreateIntro();
    void CreateProfilesAndOptionsMenus();
    void CreateMenus();
    void ShowCorruptedProfileMessage();
    // Leaves the game for the main menu. The menus come with the game
    // interface; until then nothing happens.
    void ExitToMenu();

    // Present from construction until loading is done.
    std::atomic<LoadingScreen*> mLoadingScreen{nullptr};
    float mPauseOverlayAlpha = 0.0f;
    std::atomic<bool> mCorruptedProfileMessage{false};
    std::atomic<int> mCreatedScreens{0};
    // The progress last drawn; a new one marks the controller for redrawing.
    float mShownProgress = -1.0f;
    // The player has watched the animated intro to its end; kept in the save.
    bool mIntroWatched = false;

private:
    Controller();
};
