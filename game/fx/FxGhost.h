#pragma once
// A ghost coming or going in a cloud of a thousand blue stars: coming, the
// stars fly from a wide cloud round the middle of the screen onto the
// ghost's shape and glitter there; going, they leave the shape for the
// cloud. The shape is a mask picture whose opaque pixels, shifted to where
// the ghost stands, are the stars' places on it. Six scenes have a ghost,
// each one class per direction; they differ only in the table below.
#include "game/fx/FxBaseClass.h"

#include <memory>
#include <vector>

namespace Jorl {
class Image;
}

class FxGhost : public FxBaseClass {
public:
    struct Member {
        int mKind;
        const wchar_t* mFactoryName;
        const char* mMask;
        int mOffsetX, mOffsetY;
        bool mIn; // gathering onto the ghost, else scattering from it
    };
    // The twelve, in kind order: L10, L26, CE05, L35, L32, L22, each in then out.
    static const Member kMembers[12];

    struct Star {
        float mT; // from -1 to 0 at the start
        float mDuration;
        float mStartX, mStartY;
        float mEndX, mEndY;
        float mX, mY;
        float mScale;
        float mAngle;
        float mSpin; // degrees per second
    };
    static constexpr int kStars = 1000;

    explicit FxGhost(const Member& member);
    ~FxGhost() override;
    void Draw(Jorl::Graphics* g) override;
    void Update() override;
    bool IsFinished() override { return mTime >= 3.0f; }

    const Member& mMember;
    float mTime = 0;
    std::vector<Star> mStars;

private:
    // The star picture is the instance's own.
    std::unique_ptr<Jorl::Image> mStarImage;
};
