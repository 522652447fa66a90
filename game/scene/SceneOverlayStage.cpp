#include "game/scene/SceneOverlayStage.h"

#include "game/scene/Level.h"
#include "game/scene/LevelManager.h"
#include "game/scene/ObjectState.h"
#include "game/scene/SceneObject.h"
#include "game/ui/OverlayStage.h"

namespace {

class SceneOverlayStage : public OverlayStage {
public:
    bool IsSceneSettled() const override
    {
        LevelManager* levels = LevelManager::GetInstance();
        return !levels->mLoading && !levels->IsChangePending() && levels->GetCurrentLevel();
    }

    std::wstring GetObjectStateName(const std::wstring& object) const override
    {
        SceneObject* found = FindObject(object);
        ObjectState* state = found ? found->GetCurrentState() : nullptr;
        return state ? state->mName : std::wstring();
    }

    void SetObjectState(const std::wstring& object, const std::wstring& state) override
    {
        if (SceneObject* found = FindObject(object))
            found->SetState(state);
    }

    void ScenePointerMove(int x, int y) override { LevelManager::GetInstance()->MouseMove(x, y); }

    void ScenePress(int x, int y, bool right) override
    {
        if (Level* level = LevelManager::GetInstance()->GetCurrentLevel())
            level->MouseDown(x, y, right);
    }

    void SceneRelease(int x, int y) override
    {
        if (Level* level = LevelManager::GetInstance()->GetCurrentLevel())
            level->MouseUp(x, y);
    }

    bool IsSceneSteady() const override
    {
        LevelManager* levels = LevelManager::GetInstance();
        return levels->mTimer < 0.0f && !levels->IsChangePending() && levels->GetCurrentLevel();
    }

    void SetSceneCursorItem(InventoryItem* item) override
    {
        if (Level* level = LevelManager::GetInstance()->GetCurrentLevel())
            level->SetCursorItem(item, false);
    }

private:
    static SceneObject* FindObject(const std::wstring& name)
    {
        Level* level = LevelManager::GetInstance()->GetCurrentLevel();
        return level ? level->FindObject(name) : nullptr;
    }
};

} // namespace

OverlayStage* GetSceneOverlayStage()
{
    static SceneOverlayStage stage;
    return &stage;
}
