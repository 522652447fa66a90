#pragma once
// Threads of the engine (loading, cursor) and what it asks of their
// operating-system side: ids, priority, names.
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace Jorl::Platform {

// The calling thread's id as the system numbers threads.
uint32_t CurrentThreadId();

enum class ThreadPriority { Normal, AboveNormal };
// Best effort: an unprivileged process may not raise a priority, and then
// the thread runs on as it was. True when the change was made.
bool SetCurrentThreadPriority(ThreadPriority priority);

// A thread that is joined when the object goes, so none outlives its owner.
class Thread {
public:
    Thread() = default;
    // The name shows in debuggers and process lists (15 characters at most).
    Thread(std::string name, std::function<void()> body);
    ~Thread() { Join(); }
    Thread(Thread&& other) noexcept = default;
    // Joins the thread this object held before taking the other's.
    Thread& operator=(Thread&& other) noexcept;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    bool Joinable() const { return mThread.joinable(); }
    void Join();

private:
    std::thread mThread;
};

} // namespace Jorl::Platform
