#include "game/ui/AnimatedIntro.h"

#include "engine/app/AppBase.h"

AnimatedIntro::AnimatedIntro()
{
    Resize(0, 0, Jorl::gApp ? Jorl::gApp->mWidth : 1024, Jorl::gApp ? Jorl::gApp->mHeight : 768);
}

void AnimatedIntro::Update()
{
    mClock += 0.01f;
    if (mClock > mLength) {
        mFinished = true;
        mWatched = true;
    }
}

void AnimatedIntro::TrySkip(int) {}
