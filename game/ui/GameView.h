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

    // Set by the controller while play goes on; only then does the widget
    // take part.
    bool mInGame = false;
};
