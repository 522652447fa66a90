#pragma once
// A point where other threads stop until the test opens it; the test can
// wait for one to get there, and shut it again for the next round.
#include <condition_variable>
#include <mutex>

namespace Jorl::Platform::Testing {

class ThreadGate {
public:
    // Waits here while the gate is shut.
    void Arrive()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mArrived = true;
        mChanged.notify_all();
        mChanged.wait(lock, [this] { return mOpen; });
    }
    void WaitForArrival()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait(lock, [this] { return mArrived; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mOpen = true;
        mChanged.notify_all();
    }
    // Shut again, with nobody arrived.
    void Reset()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mArrived = mOpen = false;
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mArrived = false;
    bool mOpen = false;
};

} // namespace Jorl::Platform::Testing
