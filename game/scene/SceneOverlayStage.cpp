/*
 * Answers the overlay's questions and forwards its input by looking up the level manager's current
 * level on every call, so the stage holds no state of its own and follows whichever level is now
 * current. With no current level, queries give an empty name, false or no object, and actions do
 * nothing. One instance lives in a function-local static and is handed out by
 * GetSceneOverlayStage.
 */
#include "game/scene/SceneOverlayStage.h"

#include "game/audio/SoundBank.h"
#include "game/minigames/MiniGameBase.h"
#include "game/scene/ClueList.h"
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

    // An unknown object and an object with no current state both yield an empty string.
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

    // Differs from IsSceneSettled only in its first test: the manager's timer must be below zero,
    // where IsSceneSettled needs loading to be off.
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

    std::wstring GetSceneName() const override
    {
        Level* level = LevelManager::GetInstance()->GetCurrentLevel();
        return level ? level->mName : std::wstring();
    }

    bool IsMiniGameOpen() const override
    {
        Level* level = LevelManager::GetInstance()->GetCurrentLevel();
        return level && level->IsMiniGameOpen();
    }

    // The help is set to fade in from time zero, so a help already showing starts its fade again.
    void ShowMiniGameHelp() override
    {
        Level* level = LevelManager::GetInstance()->GetCurrentLevel();
        if (!level || !level->IsMiniGameOpen())
            return;
        MiniGameBase* game = level->GetCurrentMiniGame();
        game->mHelpState = MiniGameBase::kHelpFadingIn;
        game->mHelpTimer = 0;
    }

    // Does nothing while a mini-game is current. Unfound clues come first: the hint sound plays
    // and the clue list shows a hint. Only when there is no clue list, or every clue is found,
    // does the level run its OnHint procedure and then show its own hint.
    void UseHint() override
    {
        Level* level = LevelManager::GetInstance()->GetCurrentLevel();
        if (!level || level->GetCurrentMiniGame())
            return;
        if (level->mClueList && !level->mClueList->AllFound()) {
            SoundBank::GetInstance()->PlaySound(L"hint_fx");
            level->mClueList->ShowHint();
            return;
        }
        level->RunProcedure(L"OnHint");
        level->ShowHint();
    }

private:
    static SceneObject* FindObject(const std::wstring& name)
    {
        Level* level = LevelManager::GetInstance()->GetCurrentLevel();
        return level ? level->FindObject(name) : nullptr;
    }
};

} // namespace

// The static is built on the first call, and every call returns the same address.
OverlayStage* GetSceneOverlayStage()
{
    static SceneOverlayStage stage;
    return &stage;
}
