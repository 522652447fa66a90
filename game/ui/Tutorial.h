#pragma once
// The tutorial's tips over the scene.
//
// The tips come with the tutorial work; until then none is ever shown.
namespace Jorl {
class Graphics;
}

class Tutorial {
public:
    static Tutorial* GetInstance();

    void Draw(Jorl::Graphics* g);
    // A tip is current (it is drawn).
    bool HasTip() const { return mTip != 0; }
    // The tip window is not hidden (it takes the pointer).
    bool IsWindowUp() const { return mWindowState != 0; }

    int mTip = 0;
    // 0 hidden, 1 fading in, 2 shown, 3 fading out.
    int mWindowState = 0;

private:
    Tutorial() = default;
};
