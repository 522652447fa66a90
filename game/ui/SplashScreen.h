#pragma once
// The start-up logos: two pictures one after the other, each fading in
// from black, holding and fading out. Any click or key cuts the sequence
// short. The controller updates, draws and feeds it only while it is
// active, and deletes it in the update that finds it done.
#include "engine/widget/Widget.h"

class SplashScreen : public Jorl::Widget {
public:
    enum Phase { PHASE_IDLE = 0, PHASE_FADE_IN = 1, PHASE_HOLD = 2, PHASE_FADE_OUT = 3 };

    bool mDone = false;
    bool mActive = false;
    Jorl::Image* mFirstLogo = nullptr;  // owned
    Jorl::Image* mSecondLogo = nullptr; // owned
    int mPhase = PHASE_IDLE;
    float mTimer = 0.0f; // seconds in the current phase
    float mFadeInTime = 1.0f;
    float mFadeOutTime = 1.0f;
    float mHoldTime = 0.5f;
    bool mSecondLogoShown = false;

    SplashScreen();
    ~SplashScreen() override;

    void Update() override;
    void Draw(Jorl::Graphics* g) override;
    void KeyDown(int key) override;
    void MouseDown(int x, int y, int button, int clickCount) override;

    // The logo's opacity for the phase and timer, 0..1.
    float LogoAlpha() const;
};
