#pragma once
#include <mutex>

namespace Jorl {

// The engine's one lock type: recursive, so a holder may re-enter it.
class CriticalSection {
public:
    void Enter() { mMutex.lock(); }
    void Leave() { mMutex.unlock(); }
    bool TryEnter() { return mMutex.try_lock(); }

private:
    std::recursive_mutex mMutex;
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
