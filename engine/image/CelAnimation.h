#pragma once
// How the cels of an image follow each other in time. Times are in the
// caller's units; the class only adds, subtracts and divides them.
#include <vector>

namespace Jorl {

class CelAnimation {
public:
    enum Kind { KIND_NONE = 0, KIND_ONCE = 1, KIND_PING_PONG = 2, KIND_LOOP = 3 };

    int mKind = KIND_NONE;
    int mFrameDelay = 1;
    int mFrameCount = 1;
    std::vector<int> mPerFrameDelays;
    std::vector<int> mFrameMap; // cel shown by each frame; empty: frame i shows cel i
    int mTotal = 0;             // sum of one cycle's delays, set by Build

    CelAnimation() = default;
    CelAnimation(const CelAnimation&) = default;
    CelAnimation& operator=(const CelAnimation&) = default;

    // Grows the per-frame delays with zeros up to the index.
    void SetFrameDelay(int frameIndex, int delay);
    // Completes the animation once kind, delays and frame map are set. False
    // (and a total of 0) when one cycle is too long for an int.
    bool Build(int frameCount, int beginDelay, int endDelay);
    // Frame index for a time within one cycle (0 .. total - 1).
    int FrameAtTime(int time) const;
    int CelAtTime(int time) const;
};

} // namespace Jorl
