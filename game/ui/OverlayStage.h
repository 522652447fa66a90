#pragma once
// What the diary, the tutorial, the interface panel and the inventory,
// shown over the scene, need of it. The scene sits above them (it draws
// them and feeds them the pointer, its root widget owns the tutorial), so
// the scene engine implements these and
// registers the stage when its root widget is made; with none registered
// there is no scene to act on.
#include <string>

class InventoryItem;

class OverlayStage {
public:
    virtual ~OverlayStage() = default;
    // A scene is current and no scene loads or is about to replace it.
    virtual bool IsSceneSettled() const = 0;
    // The name of the current state of the current scene's object; empty
    // without a scene, the object or a state.
    virtual std::wstring GetObjectStateName(const std::wstring& object) const = 0;
    // Switches the current scene's object, when both exist, to the state.
    virtual void SetObjectState(const std::wstring& object, const std::wstring& state) = 0;
    // A pointer move as the level manager passes it on (none while a scene
    // loads or changes).
    virtual void ScenePointerMove(int x, int y) = 0;
    // A press and a mouse-up for the current scene itself.
    virtual void ScenePress(int x, int y, bool right) = 0;
    virtual void SceneRelease(int x, int y) = 0;
    // A scene is current and no change of scene runs: the transition's
    // clock is stopped and no change is pending.
    virtual bool IsSceneSteady() const = 0;
    // Puts the item on the current scene's cursor, as a click on its
    // inventory slot does.
    virtual void SetSceneCursorItem(InventoryItem* item) = 0;
    // The current scene's name; empty without a scene.
    virtual std::wstring GetSceneName() const = 0;
    // The current scene has a mini-game opening or open.
    virtual bool IsMiniGameOpen() const = 0;
    // That mini-game's help starts fading in.
    virtual void ShowMiniGameHelp() = 0;
    // The panel's hint, with a current scene and no mini-game current in
    // it: the clue list's while clues are left to find (with "hint_fx"),
    // else the scene's "OnHint" procedure and its own hint.
    virtual void UseHint() = 0;

    static void Register(OverlayStage* stage);
    // The registered stage, or null.
    static OverlayStage* Get();
};
