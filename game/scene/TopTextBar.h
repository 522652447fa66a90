#pragma once
// The caption bar at the top of the scene: a black band grows down from the
// top edge with the message centred in it, stays about four seconds and
// fades away. A new message replaces the current one at once. Callers pass
// text that is already localised.
#include <string>

namespace Jorl {
class Graphics;
}

// The fade-out of every caption bar.
inline constexpr float kTopTextBarFadeOutTime = 0.3f;

class TopTextBar {
public:
    // The band's width, the canvas's: the message is centred in it on one
    // line, never wrapped.
    static constexpr int kWidth = 1024;

    void SetText(std::wstring text);
    void Update();
    void Draw(Jorl::Graphics* g);
    // Ends the hold, so the fade-out starts at the next step.
    void SkipHold();
    void Clear();
    // 0 hidden .. 1 fully shown, at the current time.
    float Visibility() const;

    std::wstring mText;
    float mTime = 0;
    const float mFadeInTime = 0.4f;
    const float mHoldTime = 4.0f;
    const float mFadeOutTime = kTopTextBarFadeOutTime;
};
