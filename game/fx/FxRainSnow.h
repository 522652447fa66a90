#pragma once
// Fifteen seconds of rain or snow: 500 particles, each starting within the
// first twelve seconds and falling along a straight line. Rain drops stop at
// their end, below the screen; flakes keep going past theirs.
#include "game/fx/FxBaseClass.h"

#include <vector>

namespace Jorl {
class Image;
}

class FxFalling : public FxBaseClass {
public:
    struct Particle {
        float mT; // negative: not started yet
        float mLife;
        float mStartX, mStartY;
        float mEndX, mEndY;
        float mX, mY; // the drawn image's top left corner
        float mScale; // 0.5 or 1.0
        int mAlpha;   // the big ones are the fainter
    };
    static constexpr int kParticles = 500;

    void Update() override;
    bool IsFinished() override { return mTime >= 15.0f; }

    float mTime = 0;
    std::vector<Particle> mParticles;

protected:
    FxFalling(int kind, bool stopAtEnd) : FxBaseClass(kind), mStopAtEnd(stopAtEnd) {}
    static void SetScale(Particle& p, float scale);
    // The started particles, stretched to their scale and tinted by their alpha.
    void DrawParticles(Jorl::Graphics* g, Jorl::Image* image);

private:
    bool mStopAtEnd;
};

class FxRain : public FxFalling {
public:
    static constexpr int kKind = 6;
    FxRain();
    void Draw(Jorl::Graphics* g) override;
};

class FxSnow : public FxFalling {
public:
    static constexpr int kKind = 26;
    // A flake's size comes from the C library's rand, not the game's
    // generator, whose draws stay as they are.
    FxSnow();
    void Draw(Jorl::Graphics* g) override;
};
