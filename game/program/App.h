#pragma once
// The game's application object: the company, product and version, the
// window title from the text table, the players' profiles and screen mode,
// the front-end controller, and the loading procedure that the engine's
// loading thread runs.
#include "engine/app/AppBase.h"
#include "game/app/AppFlags.h"
#include "game/app/Fonts.h"
#include "game/app/TextTable.h"

#include <cstdint>
#include <memory>

// The window icon's picture, in the program's folder.
inline constexpr const char* kWindowIconFile = "icon.png";

// The program's exit status when its last save could not be written: the
// progress since the last good save is not on disk.
inline constexpr int kExitSaveFailed = 2;
// The program's exit status when it ran out of memory (and said so).
inline constexpr int kExitOutOfMemory = 3;
// The exit status once the application is gone: kExitSaveFailed when the
// last write of the player files failed, else 0.
int GameExitStatus();

class App : public Jorl::JorlAppBase {
public:
    explicit App(std::unique_ptr<Jorl::Platform::Backend> backend);
    ~App() override;

    void OnLoadingCompleted() override;
    void OnShutdownStart() override;
    // The game is saved first, while the window still shows; when that
    // fails, the player is told and the program ends once the notice is
    // answered (the controller asks again). At the end of the user's
    // session, and outside the main loop, it ends at once.
    void Shutdown() override;
    void LoadingThreadProc() override;
    void Init() override;
    void OnGotFocus() override;
    void OnLostFocus() override;
    void DrawCursor(Jorl::Graphics* graphics) override;
    // The main loop's first frame (the loading screen) is drawn before the
    // loading starts: it needs nothing the loading makes, and the loading
    // would only slow it. Should an update come first, it starts the
    // loading instead.
    bool DrawFrame() override;
    void UpdateFrame() override;
    // The engine's developer keys, and F6, which opens the strategy guide
    // (nothing in play does).
    bool DebugKeyDown(int key) override;

    // List.xml did not exist at this start (the process-wide flag).
    bool& mFirstRun = gAppFirstRun;
    // The start-up check found damaged profile data.
    bool mProfileCheckFailed = false;

private:
    void StartFirstLoading();

    bool mFirstLoadingStarted = false;
    // The text table Init made, when none was there; gone with the application.
    std::unique_ptr<TextTable> mTextTable;
};
