#pragma once
// The level manager: the process-wide keeper of the loaded scenes, which
// loads a scene on the loading thread and starts a loading run itself when
// the next scene is not loaded.
//
// The fade, the switch and the saved states come with the level-manager
// work; until then loading a scene registers its name only, and the scenes
// that exist are the ones put into mLevels, one of them current.
#include "engine/util/CriticalSection.h"
#include "game/fx/FxStage.h"

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>

class Level;

// It is the stage of the effects that move scene objects: the current scene.
class LevelManager : public FxStage {
public:
    static LevelManager* GetInstance();

    // Loading thread: when the scene is not loaded yet, loads and registers it.
    void LoadLevel(const std::wstring& name);
    bool IsLevelLoaded(const std::wstring& name);
    // The scene of that name; when it is not loaded, LoadLevel runs at once
    // on the calling thread.
    Level* GetLevel(const std::wstring& name);
    Level* GetCurrentLevel() const { return mCurrentLevel; }
    // Names the scene to change to; the current scene's own name names none.
    void ChangeLevel(const std::wstring& name);
    // Deletes a loaded scene; never the current one, whose blocks may be
    // running.
    void UnloadLevel(const std::wstring& name);
    // An object state for a scene that is not loaded, applied when it is.
    void SetPendingObjectState(const std::wstring& level, const std::wstring& object, const std::wstring& state);
    // Back to the state before a game: no scene, no target, nothing pending.
    void Reset();
    // The current scene's name, else the next scene's, else empty.
    std::wstring GetCurrentLevelName();
    // Starts a loading run when the next scene is named and not loaded.
    void Update();
    // The pointer over the current scene. Hovering comes with the scene's
    // input; until then nothing reacts.
    void MouseMove(int x, int y);

    std::wstring GetSceneName() const override;
    FxActor* FindActor(const std::wstring& name) const override;

    // Set when a loading run for a scene was started; cleared by the
    // application once the controller no longer shows its loading screen.
    std::atomic<bool> mLoading{false};
    std::wstring mCurrentLevelName;
    std::wstring mNextLevelName;
    // One of mLevels, or none.
    Level* mCurrentLevel = nullptr;
    // The scenes that exist, by name.
    std::map<std::wstring, std::unique_ptr<Level>> mLevels;
    // Scene name -> object name -> state name.
    std::map<std::wstring, std::map<std::wstring, std::wstring>> mPendingStates;

private:
    LevelManager();
    ~LevelManager() override;

    // The loaded scenes, written on the loading thread and read on the main one.
    Jorl::CriticalSection mLevelsLock;
    std::set<std::wstring> mLoadedLevels;
};
