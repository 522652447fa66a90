// The saved state and the live scene: taking a scene's state for the save,
// and putting a saved state back into a newly loaded scene.
#include "game/minigames/MiniGameBase.h"
#include "game/scene/ClueList.h"
#include "game/scene/Level.h"
#include "game/scene/LevelState.h"
#include "game/scene/ObjectState.h"
#include "game/scene/TextLayer.h"
#include "game/ui/FoundItemWindow.h"
#include "game/ui/Inventory.h"
#include "game/ui/InventoryItem.h"

#include <algorithm>

LevelState LevelState::Capture(const Level& level)
{
    LevelState state;
    state.mLevelName = level.mName;
    if (level.mCursorItem)
        state.mCursorItem = level.mCursorItem->mName;
    for (const auto& object : level.mObjects) {
        ObjectState* current = object->GetCurrentState();
        if (object->NeedsSaving() && current)
            state.mObjects.push_back({object->mName, current->mName, int(object->mTimeInState * 1000)});
    }
    for (const auto& game : level.mMiniGames)
        if (game)
            state.mMiniGames.push_back({game->GetSpecData(), game->mState, game->mName, game->mOnWin});
    if (level.mClueList)
        level.mClueList->ExportSaved(state.mClues);
    if (const TextLayer* layer = level.mTextLayer.get()) {
        for (size_t i = 0; i < layer->mKeys.size() && i < layer->mDelays.size(); ++i) {
            // A text waiting for a press keeps waiting; a timed one keeps
            // what is left of its time, never turned into a wait.
            const float delay = layer->mDelays[i];
            const int left = delay < 0 ? -1000 : std::max(0, int((delay - layer->mTime) * 1000));
            state.mTexts.push_back({layer->mKeys[i], left});
        }
    }
    if (const FoundItemWindow* window = level.mFoundItemWindow.get()) {
        if (window->mState == FoundItemWindow::kFadingIn || window->mState == FoundItemWindow::kShown) {
            state.mWindowItem = window->GetItemName();
            state.mWindowText = window->mTextKey;
        }
    }
    return state;
}

void Level::WriteState(Jorl::XMLWriter& writer) { LevelState::Write(writer, LevelState::Capture(*this)); }

void LevelState::ApplyTo(Level& level)
{
    if (!mCursorItem.empty())
        if (InventoryItem* item = Inventory::GetInstance()->FindItem(mCursorItem)) {
            if (!item->mImagesLoaded)
                item->LoadImages();
            level.SetCursorItem(item, false);
        }

    for (const SavedObjectState& saved : mObjects) {
        if (SceneObject* object = level.FindObject(saved.mObjectName)) {
            object->SetState(saved.mStateName);
            object->mTimeInState = saved.mTime * 0.001f;
        }
    }
    mObjects.clear();

    if (level.mClueList)
        for (const SavedClue& saved : mClues)
            if (Clue* clue = level.mClueList->FindClue(saved.mName)) {
                clue->mFound = saved.mAmount;
                clue->UpdateLabel();
            }
    mClues.clear();

    // Creating a mini-game takes its entry out of this list (RestoreMiniGame):
    // go over a copy. One saved open is opened only when the scene has no
    // open one already; it is created either way.
    const std::vector<SavedMiniGame> games = mMiniGames;
    for (const SavedMiniGame& saved : games) {
        level.AddMiniGame(saved.mName, saved.mOnWin, this);
        if (saved.mState == MiniGameBase::kOpen && !level.GetCurrentMiniGame()) {
            const std::wstring name = saved.mName, onWin = saved.mOnWin;
            Level* scene = &level;
            level.RunOnMainThread([scene, name, onWin] {
                if (!scene->GetCurrentMiniGame())
                    scene->OpenMiniGame(name, onWin);
            });
        }
    }

    if (level.mTextLayer)
        for (const SavedText& saved : mTexts)
            level.mTextLayer->AddText(saved.mKey, saved.mDelay * 0.001f);
    mTexts.clear();

    if (!mWindowItem.empty()) {
        const std::wstring item = mWindowItem, text = mWindowText;
        Level* scene = &level;
        level.RunOnMainThread([scene, item, text] { scene->ShowFoundItemWindow(item, text); });
    }
}

void LevelState::RestoreMiniGame(MiniGameBase* game)
{
    if (!game)
        return;
    auto it = std::find_if(mMiniGames.begin(), mMiniGames.end(),
                           [&](const SavedMiniGame& saved) { return saved.mName == game->mName; });
    if (it == mMiniGames.end())
        return;
    game->SetSpecData(it->mSpecData);
    mMiniGames.erase(it);
}
