#pragma once
// One named thing of a scene: it shows one of its states at a time, keeps
// that state's clock, and may hang from a parent object whose position,
// rotation, scale and colour it inherits.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/scene/ObjectState.h"

namespace Jorl {
class XMLParser;
struct XMLToken;
}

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
    bool HitTest(int x, int y);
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
};
