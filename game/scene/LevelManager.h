#pragma once
// The level manager: the process-wide keeper of the loaded scenes. It
// changes scenes with a fade over the whole canvas, starting the loading
// thread when the next scene is not loaded and switching at the fade's
// midpoint once that scene is ready; it passes the tick, the drawing and
// the pointer on to the current scene.
//
// The loading thread runs LoadLevel; everything else runs on the main
// thread. The loaded and the pending maps are shared and kept under one
// lock; a scene under way is registered as loading, so that a main-thread
// look-up waits for it instead of reading it a second time, and a save, a
// reset or a read of saved states waits for it to be whole.
#include "game/fx/FxStage.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

class Level;
class LevelState;

namespace Jorl {
template <class T>
class Singleton;
class Graphics;
class XMLParser;
class XMLWriter;
struct XMLToken;
} // namespace Jorl

// It is the stage of the effects that move scene objects: the current scene.
class LevelManager : public FxStage {
public:
    static LevelManager* GetInstance();
    // Deletes the instance; the next GetInstance makes a new one.
    static void DeleteInstance();

    // One 10 ms tick: starts a load, updates the current scene, runs the fade
    // and switches at its midpoint.
    void Update();
    // The current scene and the fade over it.
    void Draw(Jorl::Graphics* g);
    // The pointer: the pointer cursor while loading; the current scene gets
    // it only while no change is pending.
    void MouseMove(int x, int y);
    // Requests a change; dropped while another is pending.
    void ChangeLevel(const std::wstring& name);

    // Loads and registers a scene when it is neither loaded nor under way.
    void LoadLevel(const std::wstring& name);
    // Deletes a loaded scene, keeping what the player did there: its live
    // state becomes its pending one, and a save writes it where the scene
    // stood among the loaded ones, so the save reads as had it stayed; a
    // scene loaded again gets it back. The current scene, or any scene
    // while a block runs, is deleted later, once it is safe (see
    // UnloadLevel in the .cpp).
    void UnloadLevel(const std::wstring& name);
    // Both wait while the scene is under way on the loading thread.
    bool IsLevelLoaded(const std::wstring& name);
    // The scene of that name; when it is not loaded, LoadLevel runs at once
    // on the calling thread.
    Level* GetLevel(const std::wstring& name);
    Level* GetCurrentLevel() const { return mCurrentLevel; }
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
    // Applies the pending states of the loaded scenes and drops them.
    void ApplyPendingStates();
    // Back to the state before a game: no scene, no target, nothing pending;
    // the loaded scenes stay, back at their initial states.
    void Reset();
    // The player left the game for the main menu: the scene's ambient loop
    // stops there and starts again once the game is updated again.
    void HoldAmbient();
    // The current scene's name, else the target's.
    std::wstring GetCurrentLevelName();
    void DeactivateAll();

    std::wstring GetSceneName() const override;
    FxActor* FindActor(const std::wstring& name) const override;

    // The fade's alpha (0..1) and colour as Draw uses them; white for the
    // credits scenes.
    float OverlayAlpha() const;
    bool OverlayIsWhite() const;
    bool IsChangePending() const { return !mNextLevelName.empty(); }

    // Set while the loading thread loads the target; cleared by the
    // application's completion step once that thread has ended.
    std::atomic<bool> mLoading{false};
    // The scene being changed to; empty when no change is pending.
    std::wstring mNextLevelName;
    // The loading thread's own copy of the target, set before the thread
    // starts: a reset on the main thread may clear the target meanwhile.
    std::wstring mLoadTarget;
    // One of mLevels, or none.
    Level* mCurrentLevel = nullptr;
    // -1 when idle, else 0 up to 1.2; the switch happens after 0.6.
    float mTimer = -1.0f;
    // The sound-bank channel of the current scene's ambient loop, or -1.
    int mAmbientChannel = -1;
    // The loop was stopped by HoldAmbient and waits for the next update.
    bool mAmbientHeld = false;
    // Saved states of scenes, applied when the scene is loaded. Guarded by mLock.
    std::map<std::wstring, std::unique_ptr<LevelState>> mPendingStates;
    // The loaded scenes by name. Guarded by mLock; the main thread may walk
    // it without the lock only while no load runs.
    std::map<std::wstring, std::unique_ptr<Level>> mLevels;
    // Scenes unloaded since the game began, not loaded again: their pending
    // states hold what they held live, and a save writes them in the order
    // of the loaded scenes. Guarded by mLock.
    std::set<std::wstring> mUnloadedLive;

private:
    friend class Jorl::Singleton<LevelManager>;
    LevelManager();
    ~LevelManager() override;

    void StartLoad();
    // With mLock held: removes and returns the scene's pending state.
    std::unique_ptr<LevelState> TakePendingState(const std::wstring& name);
    // With mLock held: waits until no load of that name (of any name, for
    // null) is under way.
    void WaitWhileLoading(std::unique_lock<std::mutex>& lock, const std::wstring* name);
    void WaitForLoads(std::unique_lock<std::mutex>& lock);
    void SwitchTo(Level* level);
    void RunDeferredUnloads();
    // Without the lock: removes and deletes a loaded scene.
    void DeleteLevel(const std::wstring& name);

    // One lock for both maps and the names under way.
    std::mutex mLock;
    std::condition_variable mLoaded;
    std::set<std::wstring> mLoadingNames;
    // Unloads asked for while the scene was in use.
    std::set<std::wstring> mDeferredUnloads;
};
