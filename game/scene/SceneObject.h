#pragma once
// One named thing of a scene: it shows one of its states at a time, keeps
// that state's clock, and may hang from a parent object whose position,
// rotation, scale and colour it inherits.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/scene/ObjectState.h"

namespace Jorl {
class XMLParser;
struct XMLToken;
}

// An object's screen box as the scene's hit test keeps it, inclusive: a
// point outside cannot hit the object. Empty where nothing can be hit; a
// stale box holds every point, so that the test that finds a point inside
// is the one that sees it must be made again.
struct SceneHitBox {
    int left = INT32_MIN, top = INT32_MIN, right = INT32_MAX, bottom = INT32_MAX;
    bool stale = true;
};

class SceneObject : public FxActor {
public:
    SceneObject() = default;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject() override;

    // Reads the attributes and the states up to the "object" end tag.
    void Read(const Jorl::XMLToken* start, Jorl::XMLParser* parser);
    const std::wstring& GetName() const { return mName; }
    // Loads the current state's picture, then the children's.
    void Activate() override;
    // Frees every state's picture, then the children's.
    void Deactivate() override;
    void Update();
    void SetState(const std::wstring& name);
    ObjectState* GetCurrentState() const;
    int FindStateIndex(const std::wstring& name) const;
    ObjectState* FindState(const std::wstring& name) const;
    FxPose* GetCurrentPose() const override { return GetCurrentState(); }
    FxPose* FindPose(const std::wstring& name) const override { return FindState(name); }
    std::wstring GetText() const;
    int GetCursorType() const;
    bool HasOnDown() const;
    // The current state's pixel under the point, unless the ancestors'
    // alphas together fall below 32.
    bool HitTest(int x, int y);
    // Every state's kept hit placement is forgotten, and every child's:
    // called by whatever changes the object's placement (its current state,
    // that state's position, scale, turn, alpha or picture, its parent).
    void PlacementChanged();
    void MouseOver(int x, int y);
    void Click();
    void RunOnEnter();
    void RunOnLeave();
    void RunOnHint();
    // The alpha the object and its ancestors could reach in their current
    // states; 0 means the object can never be seen and loads no picture.
    int GetVisibleAlpha() const;
    // Whether the save file must keep this object's state and clock.
    bool NeedsSaving() const;

    // Linked after the whole scene file is read; not owned.
    SceneObject* mParent = nullptr;
    std::wstring mParentName;
    std::wstring mName;
    std::vector<std::unique_ptr<ObjectState>> mStates;
    std::map<std::wstring, int> mStateIndex;
    int mCurrentState = -1;
    float mTimeInState = 0;
    std::wstring mInitialStateName;
    float mStartTime = 0;
    // Not owned: the scene owns every object.
    std::vector<SceneObject*> mChildren;
    // The scene's slot of this object's hit box (Level::ObjectAt), marked
    // stale with the placement; none until the scene first looks.
    std::vector<SceneHitBox>* mHitBoxes = nullptr;
    size_t mHitSlot = 0;
};
