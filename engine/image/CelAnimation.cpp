/*
 * Turns a time into the cel to show. Build lays out the frame order and each frame's delay and
 * sums one cycle; CelAtTime folds a time into that cycle and maps its frame to a cel. Build must
 * run after the kind, delays and frame map are set, and before CelAtTime is used.
 */
#include "engine/image/CelAnimation.h"

#include <climits>
#include <cstdint>

namespace Jorl {

void CelAnimation::SetFrameDelay(int frameIndex, int delay)
{
    // A negative index is ignored. The zeros it grows with are replaced by the frame delay in
    // Build.
    if (frameIndex < 0)
        return;
    if (static_cast<int>(mPerFrameDelays.size()) < frameIndex + 1)
        mPerFrameDelays.resize(frameIndex + 1, 0);
    mPerFrameDelays[frameIndex] = delay;
}

bool CelAnimation::Build(int frameCount, int beginDelay, int endDelay)
{
    mFrameCount = frameCount > 0 ? frameCount : 1;
    if (mFrameDelay <= 0)
        mFrameDelay = 1;

    if (mKind == KIND_PING_PONG && mFrameCount > 1) {
        // 0 1 .. n-1 n-2 .. 1: the cycle returns to the start without
        // showing either end twice.
        mFrameMap.clear();
        // With 4 frames the map is 0 1 2 3 2 1: six frames a cycle, which then sets mFrameCount
        // below.
        for (int i = 0; i < mFrameCount; ++i)
            mFrameMap.push_back(i);
        for (int i = mFrameCount - 2; i >= 1; --i)
            mFrameMap.push_back(i);
    }
    if (!mFrameMap.empty())
        mFrameCount = static_cast<int>(mFrameMap.size());

    if (beginDelay > 0)
        SetFrameDelay(0, beginDelay);
    if (endDelay > 0)
        SetFrameDelay(mFrameCount - 1, endDelay);

    // Summed in 64 bits: large delays or many frames must not wrap round.
    int64_t total = 0;
    if (mPerFrameDelays.empty()) {
        total = int64_t(mFrameDelay) * mFrameCount;
    } else {
        // Cut or padded to the frame count. A delay below 1 takes mFrameDelay, so delays 0 and 5
        // with mFrameDelay 2 give a total of 7.
        mPerFrameDelays.resize(mFrameCount, 0);
        for (int& delay : mPerFrameDelays) {
            if (delay < 1)
                delay = mFrameDelay;
            total += delay;
        }
    }
    if (total > INT_MAX) {
        mTotal = 0;
        return false;
    }
    mTotal = int(total);
    return true;
}

int CelAnimation::FrameAtTime(int time) const
{
    // Each delay is taken off in turn: delays 3 and 5 at time 4 leave 1, then -4, so frame 1.
    for (int i = 0; i < static_cast<int>(mPerFrameDelays.size()); ++i) {
        time -= mPerFrameDelays[i];
        if (time < 0)
            return i;
    }
    return mFrameCount - 1;
}

int CelAnimation::CelAtTime(int time) const
{
    if (time < 0)
        time = 0;
    int frame;
    if (mKind == KIND_ONCE && time >= mTotal) {
        if (!mFrameMap.empty())
            return mFrameMap.back();
        frame = mFrameCount - 1;
    } else if (mTotal <= 0) {
        // Not built: nothing to divide by; stay on the first frame.
        frame = 0;
    } else {
        int t = time % mTotal;
        if (mPerFrameDelays.empty())
            frame = (t / (mFrameDelay > 0 ? mFrameDelay : 1)) % (mFrameCount > 0 ? mFrameCount : 1);
        else
            frame = FrameAtTime(t);
    }
    if (frame < 0)
        frame = 0;
    if (!mFrameMap.empty())
        return frame < static_cast<int>(mFrameMap.size()) ? mFrameMap[frame] : mFrameMap.back();
    return frame;
}

} // namespace Jorl
