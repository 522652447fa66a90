#pragma once
#include <atomic>
#include <mutex>
#include <thread>

namespace Jorl {

// The engine's one lock type: recursive, so a holder may re-enter it.
class CriticalSection {
public:
    void Enter()
    {
        mMutex.lock();
        Took();
    }
    void Leave()
    {
        Letting();
        mMutex.unlock();
    }
    bool TryEnter()
    {
        if (!mMutex.try_lock())
            return false;
        Took();
        return true;
    }
    // Whether the calling thread holds the section: for checks that a
    // thread about to wait for another does not keep it from the lock.
    bool HeldByThisThread() const { return mOwner.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

private:
    // The owner is written only by the holder, and cleared before the
    // mutex is let go: no other thread ever reads its own id there.
    void Took()
    {
        if (mDepth++ == 0)
            mOwner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    void Letting()
    {
        if (--mDepth == 0)
            mOwner.store(std::thread::id(), std::memory_order_relaxed);
    }

    std::recursive_mutex mMutex;
    std::atomic<std::thread::id> mOwner{};
    int mDepth = 0; // guarded by mMutex
};

// Holds a CriticalSection for the life of the scope.
class SectionLock {
public:
    explicit SectionLock(CriticalSection& section) : mSection(section) { mSection.Enter(); }
    ~SectionLock() { mSection.Leave(); }
    SectionLock(const SectionLock&) = delete;
    SectionLock& operator=(const SectionLock&) = delete;

private:
    CriticalSection& mSection;
};

} // namespace Jorl
