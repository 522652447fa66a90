#pragma once
// Time sources of the platform layer: a monotonic clock that every timing in
// the engine reads, replaceable by a virtual clock so tests drive time.
#include <atomic>
#include <cstdint>

namespace Jorl::Platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic time in nanoseconds from an arbitrary origin.
    virtual uint64_t NowNanoseconds() = 0;
    virtual void SleepMilliseconds(uint32_t ms) = 0;
    // Returns once NowNanoseconds has reached the deadline (at once when it has).
    virtual void SleepUntilNanoseconds(uint64_t deadline) = 0;
    // A virtual clock never moves by itself: busy-waits on it must not spin.
    virtual bool IsVirtual() const { return false; }
};

// The real monotonic clock (CLOCK_MONOTONIC).
Clock& SystemClock();

// The clock in use; SetClock(nullptr) goes back to the system clock.
Clock& CurrentClock();
void SetClock(Clock* clock);

// Milliseconds since an arbitrary origin, wrapping at 2^32 (the tick count).
uint32_t GetTickCount();
// The multimedia time: the same millisecond clock as the tick count.
uint32_t GetMultimediaTime();
// A high-resolution counter and its frequency in counts per second.
int64_t QueryPerformanceCounter();
int64_t QueryPerformanceFrequency();
// The processor's time-stamp counter; on a virtual clock, nanoseconds.
uint64_t ReadTimeStampCounter();
void Sleep(uint32_t ms);
// Sleeps until the millisecond clock (GetTickCount) reads `tick`, to the
// nanosecond; at once when it has got there. Ticks wrap: a tick more than
// half the range ahead counts as passed.
void SleepUntilTick(uint32_t tick);
// The clock's time in nanoseconds at which the tick count reaches `tick`,
// with `now` (the clock's time) when it has got there already.
uint64_t TickDeadline(uint32_t tick, uint64_t now);

// A clock that moves only when told to; Sleep advances it by the slept time
// so code that sleeps in a loop still makes progress under test.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(uint64_t startNs = 1'000'000'000ull) : now_(startNs) {}
    uint64_t NowNanoseconds() override { return now_.load(); }
    void SleepMilliseconds(uint32_t ms) override { AdvanceMilliseconds(ms); }
    void SleepUntilNanoseconds(uint64_t deadline) override
    {
        uint64_t now = now_.load();
        while (now < deadline && !now_.compare_exchange_weak(now, deadline)) {
        }
    }
    bool IsVirtual() const override { return true; }
    void AdvanceNanoseconds(uint64_t ns) { now_.fetch_add(ns); }
    void AdvanceMilliseconds(uint64_t ms) { now_.fetch_add(ms * 1'000'000ull); }

private:
    std::atomic<uint64_t> now_;
};

// Installs a clock for the lifetime of the scope (tests).
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock) { SetClock(&clock); }
    ~ScopedClock() { SetClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

} // namespace Jorl::Platform
