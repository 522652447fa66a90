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
class LevelState;
namespace Jorl {
class XMLParser;
class XMLWriter;
struct XMLToken;
} // namespace Jorl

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
    // An object state for a scene that is not loaded, applied when it is
    // (LevelManagerEpisode.cpp).
    void SetPendingObjectState(const std::wstring& level, const std::wstring& object, const std::wstring& state);
    // The pending state of that scene, or null.
    LevelState* FindLevelState(const std::wstring& name);
    // The save file's "episode" element: the scene to go back to and the
    // saved states of the scenes (LevelManagerEpisode.cpp).
    void WriteEpisode(Jorl::XMLWriter& writer);
    // Reads an "episode" element from its start tag on, then changes to
    // the saved scene.
    void ReadEpisode(Jorl::XMLParser* parser, const Jorl::XMLToken* start);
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
    // Saved states of scenes, applied when the scene is loaded.
    std::map<std::wstring, std::unique_ptr<LevelState>> mPendingStates;

private:
    LevelManager();
    ~LevelManager() override;

    // The loaded scenes, written on the loading thread and read on the main one.
    Jorl::CriticalSection mLevelsLock;
    std::set<std::wstring> mLoadedLevels;
};
