#pragma once
// A puff of falling dust with sparks, as when something is knocked loose:
// five puffs round one random point of an area and twenty sparks over it,
// all made at once, sinking and fading over three seconds each. The effect
// lasts ten seconds.
#include "game/fx/FxBaseClass.h"

#include <string>
#include <vector>

namespace Jorl {
class Image;
}

class FxDust : public FxBaseClass {
public:
    static constexpr int kKind = 19;

    struct Puff {
        float mT; // seconds since the puff started; negative: not yet
        float mX, mY;
        float mSize;
        bool mFirstImage;
    };
    struct Spark {
        float mT;
        float mX, mY;
    };
    // The images of one class: each class loads its own.
    struct Images {
        Jorl::Image* mDust1 = nullptr;
        Jorl::Image* mDust2 = nullptr;
        Jorl::Image* mSpark = nullptr;
        bool mTried[3] = {};
    };

    // Empty until SetParams gives it an area.
    FxDust();
    // "left,top,width,height" of the area the dust falls from. Args that are
    // not four integers, or an empty area, make no dust: the effect only
    // waits out its time.
    void SetParams(std::wstring args) override;
    void Draw(Jorl::Graphics* g) override;
    void Update() override;
    bool IsFinished() override { return mTime > mDuration; }

    float mTime = 0;
    float mDuration = 10.0f;
    std::vector<Puff> mPuffs;
    std::vector<Spark> mSparks;

protected:
    FxDust(int kind, Images& images);
    // Five puffs 0.2 s apart round the base point.
    void MakePuffs(float baseX, float baseY);

private:
    Images& mImages;
};

// The same dust over a fixed stretch of the L09 chest room's ceiling.
class FxDust_L09 : public FxDust {
public:
    static constexpr int kKind = 20;
    FxDust_L09();
};
