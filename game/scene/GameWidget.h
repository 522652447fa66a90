#pragma once
// The in-game root widget: covers the canvas and passes the tick, the
// drawing and the pointer on to the level manager, the current scene and
// the tutorial, which sits in front of the scene and may keep input from
// it. Building it brings the game's singletons into being.
//
// The controller makes it on the loading thread and drives it itself; it
// is never a top-level widget of the widget manager.
#include "game/ui/GameView.h"

class GameWidget : public GameView {
public:
    GameWidget();
    // Deletes the tutorial, which a new widget builds afresh.
    ~GameWidget() override;

    void Update() override;
    void Draw(Jorl::Graphics* g) override;
    // Keys never move the focus away from the game.
    void KeyDown(int) override {}
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void HandleMouseDown(int x, int y, bool right) override;
    void MouseUpAt(int x, int y) override;
    // A drag is a move.
    void MouseDrag(int x, int y) override { MouseMove(x, y); }
    void HoldSceneBehindFade() override;
    void RestartAtFirstScene() override;
    void LeavePlay() override;
};

// The maker the application installs in the controller.
GameView* MakeGameWidget();
