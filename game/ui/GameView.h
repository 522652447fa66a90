#pragma once
// The in-game root widget as the front end sees it. The widget itself is
// the scene engine's, above this folder: the controller holds it through
// this interface and gets it from the maker the application installs.
#include "engine/widget/Widget.h"

class GameView : public Jorl::Widget {
public:
    // A press without the widget's button convention; the controller calls
    // it directly.
    virtual void HandleMouseDown(int x, int y, bool right) = 0;
    // The main menu's start fade: the current scene, when there is one,
    // waits behind the full scene-change fade and fades in from it once the
    // game shows.
    virtual void HoldSceneBehindFade() = 0;
    // The end of the story: the first scene is requested and taken up, the
    // inventory emptied and the level manager set back to before a game.
    virtual void RestartAtFirstScene() = 0;
    // The player leaves play for the main menu, after the save: the scene's
    // ambient loop stops, and starts again when the game is next updated;
    // the item on the pointer goes (the save has it); the scene forgets
    // where it last saw the pointer.
    virtual void LeavePlay() = 0;

    // Set by the controller while play goes on; only then does the widget
    // take part.
    bool mInGame = false;
};
