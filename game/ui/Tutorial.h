#pragma once
// The tutorial's tips over the scene.
//
// The tips come with the tutorial work; until then none is ever shown and
// a tip asked for by name is passed over.
#include <string>

namespace Jorl {
class Graphics;
}

class Tutorial {
public:
    static Tutorial* GetInstance();

    void Draw(Jorl::Graphics* g);
    void ShowTip(const std::wstring& name);
    void Update() {}
    void MouseMove(int, int) {}
    void MouseDown(int, int, bool) {}
    void MouseUp(int, int) {}

    // The tip under which the scene still gets moves and presses.
    static constexpr int kNavigationAreaTip = 14;
    // A tip is current (it is drawn).
    bool HasTip() const { return mTip != 0; }
    // The tip window is not hidden (it takes the pointer).
    bool IsWindowUp() const { return mWindowState != 0; }

    int mTip = 0;
    // 0 hidden, 1 fading in, 2 shown, 3 fading out.
    int mWindowState = 0;
    // The player's answer to the first tip; scripts test it.
    bool mEnabled = false;

private:
    Tutorial() = default;
};
