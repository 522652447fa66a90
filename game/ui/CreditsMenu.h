#pragma once
// The credits window over the main menu: the credits text in a large frame
// with a close button that acts when the mouse button goes up after a press
// on it, wherever the pointer then is. The close cross and a click outside
// the frame close it too.
#include "game/ui/MenuWindow.h"

#include <string>

class CreditsMenu : public MenuWindow {
public:
    std::wstring mText;

    CreditsMenu();

    void Draw(Jorl::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseUpAt(int x, int y) override;
    void HandleClick(int x, int y);
};
