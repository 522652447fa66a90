#pragma once
// One scene of the game: its objects in drawing order, its named script
// blocks, its clue list, its mini-games, and the parts of the heads-up
// display it owns (text layer, caption bar, found-item window, effects,
// ambient sounds). The level manager loads, activates, updates and draws
// the current one; scripts, effects and the heads-up display find its
// objects and blocks by name.
//
// Load and Activate may run on the loading thread; the ready flag, set
// last, hands the scene over. Everything else runs on the main thread.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/util/CriticalSection.h"
#include "game/scene/SceneObject.h"

class AmbientTrack;
class ClueList;
class FoundItemWindow;
class FxList;
class InventoryItem;
class MiniGameBase;
class MiniGameStage;
class Procedure;
class TextLayer;
class TopTextBar;

namespace Jorl {
class Graphics;
class XMLWriter;
} // namespace Jorl

class LevelState;

class Level {
public:
    Level();
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    ~Level();

    // Reads "data/<name>.xml", then the scene's ambient timetable.
    void Load(const std::string& name);
    // Reads a scene file: objects, blocks and the clue list, then links the
    // parents. A file that cannot be read leaves the scene as it was.
    void ReadSceneFile(const std::string& path);
    void Activate();
    void Deactivate();
    void ResetObjects();
    void Update();
    void Draw(Jorl::Graphics* g);
    // The scene has just become current behind the change's opaque fade,
    // its entry block run: story bars opening now would rise over a
    // heads-up display the player had just seen come in, so it waits under
    // them until they are in.
    void EnteredBehindFade();

    SceneObject* FindObject(const std::wstring& name) const;
    // The topmost object hit at the point, or null.
    SceneObject* ObjectAt(int x, int y) const;
    bool HasProcedure(const std::wstring& name) const;
    void RunProcedure(const std::wstring& name);
    void SetHintObject(const std::wstring& name);
    void ShowHint();
    void ShowFoundItemWindow(const std::wstring& itemName, const std::wstring& textKey);
    void PenalizeMultiClick();
    MiniGameBase* GetCurrentMiniGame() const;
    // Opens the mini-game of that name over the scene, made on first use;
    // onWin names the procedure run when it is won.
    void OpenMiniGame(const std::wstring& name, const std::wstring& onWin);
    // Stops its sounds and deletes it; a later open makes it anew.
    void UnloadMiniGame(const std::wstring& name);
    // The current mini-game is opening or open.
    bool IsMiniGameOpen() const;
    // Makes the mini-game of that name without opening it, with its saved
    // data when the scene's saved state holds some.
    // Its saved data comes from `saved` when given (a state being applied),
    // else from the scene's pending state.
    void AddMiniGame(const std::wstring& name, const std::wstring& onWin, LevelState* saved = nullptr);
    // Writes the scene's live state into the save (LevelStateLive.cpp).
    void WriteState(Jorl::XMLWriter& writer);
    // Work that plays sounds or sets the cursor: done at once on the main
    // thread, else by the next Update there.
    void RunOnMainThread(std::function<void()> work);
    // The item held on the cursor, or none. The inventory owns the items.
    void SetCursorItem(InventoryItem* item, bool keepImages);
    // Sends the held item back into the inventory, flying from (x, y).
    void ReturnCursorItem(int x, int y, bool immediate);
    // The pointer's hover, press and release in canvas coordinates.
    void MouseMove(int x, int y);
    void MouseDown(int x, int y, bool right);
    void MouseUp(int x, int y);

    std::wstring mName;
    std::vector<std::unique_ptr<SceneObject>> mObjects;
    std::map<std::wstring, int> mObjectIndex;
    std::vector<std::unique_ptr<Procedure>> mProcedures;
    std::map<std::wstring, int> mProcedureIndex;
    // Given to every mini-game the scene makes; it outlives them.
    std::unique_ptr<MiniGameStage> mMiniGameStage;
    // An entry is null once its mini-game is unloaded.
    std::vector<std::unique_ptr<MiniGameBase>> mMiniGames;
    std::map<std::wstring, int> mMiniGameIndex;
    std::unique_ptr<TextLayer> mTextLayer;
    std::unique_ptr<TopTextBar> mTopTextBar;
    std::unique_ptr<ClueList> mClueList;
    // The inventory owns its items.
    InventoryItem* mCursorItem = nullptr;
    std::unique_ptr<AmbientTrack> mAmbientTrack;
    int mCurrentMiniGame = -1;
    std::unique_ptr<FoundItemWindow> mFoundItemWindow;
    std::wstring mHintObjectName;
    int mLastMouseX = 0;
    int mLastMouseY = 0;
    bool mCursorItemUsed = false;
    // Deleted by Deactivate.
    std::unique_ptr<FxList> mEffects;
    std::wstring mHoverObjectName;
    // Set (with release) as Activate's last step.
    std::atomic<bool> mReady{false};
    // A developer switch: draws the navigation-hint overlays.
    bool mNavHints = false;
    float mMultiClickTimer = 0;
    int mMultiClickCount = 0;
    float mPenaltyTimer = -1.0f;
    // The heads-up display is not drawn while the story bars it waits for
    // open (EnteredBehindFade).
    bool mHudWaitsForBars = false;
    Jorl::CriticalSection mMainThreadLock;
    std::vector<std::function<void()>> mMainThreadWork;
    // The objects' hit boxes in drawing order, made on the first hit test;
    // an object marks its own stale when its placement changes.
    mutable std::vector<SceneHitBox> mHitBoxes;

private:
    void LinkParents();
    // Moves steps after the penalty and found-item checks: the cursor, the
    // caption and the enter and leave blocks.
    void HoverAt(int x, int y);
    void UpdateInterfacePanel();
    void UpdateMiniGame();
    // Makes the mini-game, gives it its saved data and appends it; its
    // position, or -1 when none was made.
    int CreateMiniGameEntry(const std::wstring& name, const std::wstring& onWin, LevelState* saved);
    void DrawDebugText(Jorl::Graphics* g);
};
