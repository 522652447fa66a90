#pragma once
// What the effects that move scene objects need of the scene they play in.
// The scene sits above the effects (it owns their list and starts them from
// its scripts), so it implements these and registers its stage when its
// level manager is made; with none registered there is no scene to act on.
#include <string>

// One look of a scene object, as an effect poses it. Values an effect sets
// are held, start and final alike, so the look's own clock does not undo them.
class FxPose {
public:
    virtual ~FxPose() = default;
    virtual float GetX() const = 0;
    virtual float GetY() const = 0;
    virtual void SetPosition(float x, float y) = 0;
    virtual void SetAlpha(int alpha) = 0;
    virtual void HoldScale(float scale) = 0;
    virtual void HoldRotation(float degrees) = 0;
};

// A scene object an effect moves.
class FxActor {
public:
    virtual ~FxActor() = default;
    // Loads / frees the pictures of the object and its children.
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
    // The look shown now, or the named one; null with none.
    virtual FxPose* GetCurrentPose() const = 0;
    virtual FxPose* FindPose(const std::wstring& name) const = 0;
};

class FxStage {
public:
    virtual ~FxStage() = default;
    // The current scene's name; empty with none.
    virtual std::wstring GetSceneName() const = 0;
    // The current scene's object of that name, or null.
    virtual FxActor* FindActor(const std::wstring& name) const = 0;

    static void Register(FxStage* stage);
    // The registered stage, or null.
    static FxStage* Get();
};
