#pragma once
// The ending's credits: the text "CREDITS" scrolls up the screen in a
// centred column for forty seconds.
#include "game/fx/FxBaseClass.h"

class FxCreditsText : public FxBaseClass {
public:
    static constexpr int kKind = 1;

    FxCreditsText();
    void Draw(Jorl::Graphics* g) override;
    void Update() override { mTime += 0.01; }
    bool IsFinished() override { return mTime > mDuration; }

    float mTime = 0;
    float mDuration = 40.0f;
    std::wstring mText;
};
