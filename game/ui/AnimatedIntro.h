#pragma once
// The opening film between the main menu's start and the first scene.
//
// The film comes with the intro work; until then it has no length: it runs
// to its end in its first update, which counts as watched.
#include "engine/widget/Widget.h"

class AnimatedIntro : public Jorl::Widget {
public:
    // The film ran out or was skipped; the controller polls it.
    bool mFinished = false;
    // Set by the controller when the intro starts.
    bool mActive = false;
    float mClock = 0;
    float mLength = 0;
    // The player has seen the whole film; handed in from the save and set
    // when the film runs to its end.
    bool mWatched = false;

    AnimatedIntro();
    void Update() override;
    // A click at that height skips the film where it may be skipped.
    void TrySkip(int y);
};
