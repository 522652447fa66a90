#include "game/scene/GameWidget.h"

#include "engine/app/AppBase.h"
#include "engine/image/Graphics.h"
#include "game/scene/Level.h"
#include "game/scene/LevelManager.h"
#include "game/scene/SceneOverlayStage.h"
#include "game/ui/Cursors.h"
#include "game/ui/Inventory.h"
#include "game/ui/OverlayStage.h"
#include "game/ui/Tutorial.h"

namespace {

// The tutorial's window takes the pointer; under the navigation tip the
// scene still gets moves and presses.
bool TutorialKeepsInput(Tutorial* tutorial)
{
    return tutorial->IsWindowUp() && tutorial->mTip != Tutorial::kNavigationAreaTip;
}

// No input reaches the scene while a scene loads or a change is pending.
bool SceneTakesInput(LevelManager* levels) { return !levels->mLoading && !levels->IsChangePending(); }

} // namespace

GameView* MakeGameWidget() { return new GameWidget(); }

GameWidget::GameWidget()
{
    Resize(0, 0, Jorl::gApp ? Jorl::gApp->mWidth : 1024, Jorl::gApp ? Jorl::gApp->mHeight : 768);
    // The diary and the tutorial reach the scene through the level manager.
    OverlayStage::Register(GetSceneOverlayStage());
    // In this order: the level manager's scenes reach the other two.
    Tutorial::GetInstance();
    LevelManager::GetInstance();
    // Read on the first build only; later builds keep that set.
    Inventory::GetInstance()->LoadDefinitions("data/inventory.xml");
}

GameWidget::~GameWidget() { Tutorial::DeleteInstance(); }

void GameWidget::Update()
{
    Widget::Update();
    LevelManager::GetInstance()->Update();
    Tutorial::GetInstance()->Update();
    // Redrawn after every update, changed or not.
    MarkDirty();
}

void GameWidget::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    g->SetColor(Jorl::Color(0, 0, 0, 255));
    g->FillRect(0, 0, mWidth, mHeight);
    LevelManager::GetInstance()->Draw(g);
    // Once more above the fade (the scene draws it under its panel).
    Tutorial* tutorial = Tutorial::GetInstance();
    if (tutorial->HasTip())
        tutorial->Draw(g);
}

void GameWidget::MouseMove(int x, int y)
{
    SetCursorType(CURSOR_POINTER);
    Tutorial* tutorial = Tutorial::GetInstance();
    if (tutorial->IsWindowUp()) {
        tutorial->MouseMove(x, y);
        if (TutorialKeepsInput(tutorial))
            return;
    }
    LevelManager::GetInstance()->MouseMove(x, y);
}

void GameWidget::MouseDown(int x, int y, int button, int)
{
    HandleMouseDown(x, y, button == Jorl::MOUSE_BUTTON_RIGHT);
}

void GameWidget::HandleMouseDown(int x, int y, bool right)
{
    Tutorial* tutorial = Tutorial::GetInstance();
    if (tutorial->IsWindowUp()) {
        tutorial->MouseDown(x, y, right);
        if (TutorialKeepsInput(tutorial))
            return;
    }
    LevelManager* levels = LevelManager::GetInstance();
    if (!SceneTakesInput(levels))
        return;
    if (Level* level = levels->GetCurrentLevel())
        level->MouseDown(x, y, right);
}

void GameWidget::MouseUpAt(int x, int y)
{
    Tutorial* tutorial = Tutorial::GetInstance();
    if (tutorial->IsWindowUp()) {
        // Also under the navigation tip: mouse-ups stay with the tutorial.
        tutorial->MouseUp(x, y);
        return;
    }
    LevelManager* levels = LevelManager::GetInstance();
    if (!SceneTakesInput(levels))
        return;
    if (Level* level = levels->GetCurrentLevel())
        level->MouseUp(x, y);
}

void GameWidget::HoldSceneBehindFade()
{
    // The fade's midpoint: fully covered, the second half uncovers the scene.
    LevelManager* levels = LevelManager::GetInstance();
    if (levels->GetCurrentLevel())
        levels->mTimer = 0.6f;
}

void GameWidget::LeavePlay()
{
    LevelManager* levels = LevelManager::GetInstance();
    levels->HoldAmbient();
    // The save just written holds the piece on the pointer; the game read
    // back from it puts that piece there again. Kept on the scene, it would
    // come back a second time. The scene judges hover anew on every update
    // at the last place it saw the pointer: back in play, that place would
    // light what the pointer left for the menu (the panel's Menu button)
    // until the pointer moved.
    if (Level* level = levels->GetCurrentLevel()) {
        level->mCursorItem = nullptr;
        level->mLastMouseX = level->mLastMouseY = -1;
    }
}

void GameWidget::RestartAtFirstScene()
{
    LevelManager* levels = LevelManager::GetInstance();
    levels->ChangeLevel(L"L01");
    levels->Update();
    Inventory::GetInstance()->Clear();
    levels->Reset();
}
