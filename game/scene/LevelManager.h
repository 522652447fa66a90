#pragma once
// The level manager: the process-wide keeper of the loaded scenes, which
// loads a scene on the loading thread and starts a loading run itself when
// the next scene is not loaded.
//
// The scenes themselves come with the scene engine; until then loading a
// scene registers its name only.
#include "engine/util/CriticalSection.h"

#include <atomic>
#include <set>
#include <string>

class LevelManager {
public:
    static LevelManager* GetInstance();

    // Loading thread: when the scene is not loaded yet, loads and registers it.
    void LoadLevel(const std::wstring& name);
    bool IsLevelLoaded(const std::wstring& name);
    // The current scene's name, else the next scene's, else empty.
    std::wstring GetCurrentLevelName();
    // Starts a loading run when the next scene is named and not loaded.
    void Update();
    // The pointer over the current scene. Hovering comes with the scene's
    // input; until then nothing reacts.
    void MouseMove(int x, int y);

    // Set when a loading run for a scene was started; cleared by the
    // application once the controller no longer shows its loading screen.
    std::atomic<bool> mLoading{false};
    std::wstring mCurrentLevelName;
    std::wstring mNextLevelName;

private:
    LevelManager() = default;

    // The loaded scenes, written on the loading thread and read on the main one.
    Jorl::CriticalSection mLevelsLock;
    std::set<std::wstring> mLoadedLevels;
};
